/*
 * Windows variant of TestFileSystem, where drive C:'s root is the temporary tree itself.
 * Tree-relative paths are therefore the given relative path with trailing slashes removed. Host
 * paths come from the tree, and the Windows path is that host path with each '/' turned into '\'.
 * reopen() builds a fresh Win32FileSystem, and the constructor calls it so that fs() is usable at
 * once.
 */
#include "TestFileSystem.h"

#include "Fixtures.h"

#include "platform/Text.h"
#include "platform/win32/Win32FileSystem.h"

namespace {

std::string_view withoutTrailingSlash(std::string_view relative)
{
    // A loop rather than one check, so "FS98/GAUGES//" becomes "FS98/GAUGES", and "/" alone
    // becomes the empty path.
    while (relative.ends_with('/'))
        relative.remove_suffix(1);
    return relative;
}

} // namespace

// On Windows "drive C:'s root" of the tests is the tree itself: a folder of the real temporary folder.
TestFileSystem::TestFileSystem()
{
    reopen();
}

TestFileSystem::~TestFileSystem() = default;

std::string TestFileSystem::inTree(std::string_view relative) const
{
    return std::string(withoutTrailingSlash(relative));
}

std::string TestFileSystem::host(std::string_view relative) const
{
    return m_tree.path(inTree(relative));
}

std::u16string TestFileSystem::windows(std::string_view relative) const
{
    // The host path is converted from UTF-8 bytes to UTF-16 before its separators are turned.
    std::u16string path = platform::fromUtf8(host(relative));
    for (char16_t &c : path) {
        if (c == u'/')
            c = u'\\';
    }
    return path;
}

void TestFileSystem::add(const std::vector<TempTree::Entry> &entries)
{
    m_tree.add(entries);
}

void TestFileSystem::reopen()
{
    // The old file system is destroyed before the new one is built, so the two never exist side by
    // side, as with two runs of the program.
    m_fs.reset();
    m_fs = std::make_unique<platform::win32::Win32FileSystem>();
}
