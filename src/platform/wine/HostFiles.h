#pragma once

#include "UniqueFd.h"

#include "platform/TextFileReader.h"

#include <cstdint>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace platform {
struct ErrorContext;
}

namespace platform::wine {

// Throws PlatformError in the given context unless the open file is a regular one (links followed):
// "Is a directory", "Not a regular file". `info` receives its stat.
void requireRegularFile(int fd, const ErrorContext &context, struct stat &info);

// The number of bytes read, retrying when a signal interrupts; throws a read failure.
[[nodiscard]] std::size_t readSome(int fd, char *buffer, std::size_t size, std::u16string_view windowsPath);

// Opens a file of a folder for reading without blocking on what is not a regular file, and refuses
// it then (links are followed). Throws PlatformError in the given context. `info`, when given,
// receives the open file's stat.
[[nodiscard]] UniqueFd openRegularFile(int folderFd, const char *hostName, const ErrorContext &context,
                                       struct stat *info = nullptr);

// The bytes of an open file, for a TextFileReader; a failure names the file's Windows path ("read").
class FileByteSource final : public ByteSource
{
public:
    FileByteSource(UniqueFd file, std::u16string_view windowsPath, std::uint64_t size);

    [[nodiscard]] std::size_t read(char *buffer, std::size_t size) override;
    void rewind() override;
    [[nodiscard]] std::uint64_t sizeHint() const override { return m_size; }

private:
    UniqueFd m_file;
    std::u16string m_windowsPath;
    std::uint64_t m_size;
};

} // namespace platform::wine
