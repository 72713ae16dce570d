#pragma once

#include "TempTree.h"

#include "platform/WinFileSystem.h"

#include <memory>
#include <string>
#include <string_view>

// A temporary folder tree reached through the platform's own file system, as the programs reach
// it: on Linux through a Wine prefix made inside the tree (drive C: is its "prefix/drive_c"), on
// Windows directly. Tests lay files out with host() and name them to the program with windows().
class TestFileSystem
{
public:
    TestFileSystem();
    ~TestFileSystem();
    TestFileSystem(const TestFileSystem &) = delete;
    TestFileSystem &operator=(const TestFileSystem &) = delete;

    [[nodiscard]] TempTree &tree() noexcept { return m_tree; }
    // A path below drive C:'s root ('/' separates folders): its host path, and its Windows path
    // ("FS98/GAUGES" -> "C:\FS98\GAUGES"; the empty path -> "C:\").
    [[nodiscard]] std::string host(std::string_view relative) const;
    [[nodiscard]] std::u16string windows(std::string_view relative) const;
    // The tree-relative path (for TempTree) of a path below drive C:'s root.
    [[nodiscard]] std::string inTree(std::string_view relative) const;

    // Lays out entries below drive C:'s root, as TempTree::add does.
    void add(const std::vector<TempTree::Entry> &entries);

    [[nodiscard]] platform::WinFileSystem &fs() noexcept { return *m_fs; }
    // Linux: the prefix folder (its system.reg is the registry); Windows: empty.
    [[nodiscard]] const std::string &prefix() const noexcept { return m_prefix; }
    // Makes the file system afresh, as a new run of the program would.
    void reopen();

private:
    TempTree m_tree;
    std::string m_prefix;
    std::unique_ptr<platform::WinFileSystem> m_fs;
};
