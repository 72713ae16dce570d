#pragma once

#include "FolderIdentity.h"

#include <QString>

#include <memory>

namespace platform {

struct ListedFileState;

// A file as a directory search listed it: the entry of the folder that the search opened, not a
// path to look up again. Copies share what the platform learns of the file (whether it is still the
// one that was measured or copied). A null ListedFile names nothing.
class ListedFile
{
public:
    ListedFile() = default;
    explicit ListedFile(std::shared_ptr<ListedFileState> state) : m_state(std::move(state)) {}

    [[nodiscard]] bool isNull() const noexcept { return !m_state; }
    // The folder part of the search's pattern followed by the listed name.
    [[nodiscard]] QString windowsPath() const;
    [[nodiscard]] QString name() const;
    // The folder the file was listed in (links followed).
    [[nodiscard]] FolderIdentity folderIdentity() const;

    [[nodiscard]] ListedFileState &state() const { return *m_state; }

private:
    std::shared_ptr<ListedFileState> m_state;
};

} // namespace platform
