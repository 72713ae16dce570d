#pragma once

#include "UniqueFd.h"

#include <csignal>
#include <functional>
#include <string>

namespace platform::wine {

// A new file under a temporary name in a folder, for file systems without unnamed files. The name
// never outlives the object: it is removed when the object goes, unless release() says that it was
// given its final name meanwhile, and by any signal that would end the process while it exists.
//
// Every catchable signal whose default action ends the process is caught from before the file is
// made until after its name is gone; the handler removes the name and raises the signal again with
// the disposition it had before. A signal the process ignores stays ignored. Dispositions and the
// signal mask are as they were once the object is gone. One at a time, on one thread: the handler
// knows of one name.
class TemporaryFile
{
public:
    // Creates the file as the first of names(0), names(1), ... (up to a hundred) that is free.
    // On failure fd() is invalid and error() says why.
    TemporaryFile(int folderFd, const std::function<std::string(int attempt)> &names);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    [[nodiscard]] UniqueFd &fd() noexcept { return m_fd; }
    [[nodiscard]] int error() const noexcept { return m_error; }
    [[nodiscard]] const char *name() const noexcept;
    // The name is no longer this file's (it was renamed to its final one): nothing to remove.
    void release() noexcept;

private:
    void createUnderFreeName(const std::function<std::string(int attempt)> &names);

    int m_folderFd;
    UniqueFd m_fd;
    int m_error = 0;
};

} // namespace platform::wine
