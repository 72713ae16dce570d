#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class WinFileSystem;
}

namespace GauModule {

// What a directory list shows, whatever draws it: the folders from the drive's root down to the
// open folder, each one step further in, then the open folder's subfolders one step further still.
class DirChain
{
public:
    struct Row
    {
        std::u16string name;
        std::u16string folder; // the full path it opens
        int level = 0;
        bool open = false; // on the path to the open folder, or the open folder itself
    };

    explicit DirChain(platform::WinFileSystem &fs) : m_fs(fs) {}

    // Opens the current folder of the current drive; one that cannot be read leaves no rows.
    void openCurrentDrive();
    // "D:" (or a drive list's value "d: [...]") opens that drive's current folder; a folder path
    // opens that folder. Returns false for the folder already open. Throws platform::PlatformError,
    // changing nothing, when the folder cannot be read.
    bool open(std::u16string_view text);

    [[nodiscard]] const std::u16string &path() const { return m_path; }
    [[nodiscard]] const std::vector<Row> &rows() const { return m_rows; }
    // The row of the open folder itself: the last open one. Only when there are rows.
    [[nodiscard]] std::size_t openRow() const { return m_openRow; }

private:
    [[nodiscard]] std::u16string folderOf(std::u16string_view text) const;
    void show(std::u16string folder, const std::vector<std::u16string> &subfolders);

    platform::WinFileSystem &m_fs; // non-owning: one file system serves the whole program
    std::u16string m_path;
    std::vector<Row> m_rows;
    std::size_t m_openRow = 0;
};

} // namespace GauModule
