/*
 * Linux variant of TestFileSystem: drive C: lives at "prefix/drive_c" inside a Wine prefix that
 * the tree makes. inTree() puts that folder in front of the relative path, host() resolves the
 * result through the tree, and windows() builds "C:\" plus the path with '\' separators. add()
 * places entries below drive_c. reopen() rebuilds a PrefixFileSystem from the prefix's drive map,
 * as a fresh run would.
 */
#include "TestFileSystem.h"

#include "Fixtures.h"

#include "platform/Text.h"
#include "platform/wine/DriveMap.h"
#include "platform/wine/PrefixFileSystem.h"

namespace {

constexpr std::string_view kDriveC = "prefix/drive_c";

std::string_view withoutTrailingSlash(std::string_view relative)
{
    // A loop, so any number of trailing slashes goes: "FS98/" and "FS98//" both become "FS98".
    while (relative.ends_with('/'))
        relative.remove_suffix(1);
    return relative;
}

} // namespace

// m_prefix can be taken from m_tree here because m_tree is declared first and so is constructed
// before m_prefix.
TestFileSystem::TestFileSystem() : m_prefix(m_tree.makeWinePrefix())
{
    reopen();
}

TestFileSystem::~TestFileSystem() = default;

std::string TestFileSystem::inTree(std::string_view relative) const
{
    relative = withoutTrailingSlash(relative);
    // An empty path yields drive_c itself rather than "prefix/drive_c/", e.g. "" ->
    // "prefix/drive_c" and "FS98/GAUGES/" -> "prefix/drive_c/FS98/GAUGES".
    return relative.empty() ? std::string(kDriveC) : std::string(kDriveC) + '/' + std::string(relative);
}

std::string TestFileSystem::host(std::string_view relative) const
{
    return m_tree.path(inTree(relative));
}

std::u16string TestFileSystem::windows(std::string_view relative) const
{
    // Built from the relative path, not the host path, so "FS98/GAUGES" -> "C:\FS98\GAUGES" and ""
    // -> "C:\".
    std::u16string path = u"C:\\" + platform::fromUtf8(withoutTrailingSlash(relative));
    for (char16_t &c : path) {
        if (c == u'/')
            c = u'\\';
    }
    return path;
}

void TestFileSystem::add(const std::vector<TempTree::Entry> &entries)
{
    // The entries are rebased below drive_c before the tree lays them out.
    m_tree.add(fixtures::under(kDriveC, entries));
}

void TestFileSystem::reopen()
{
    m_fs.reset();
    // The drive map is derived from the prefix folder on each reopen, so the new file system sees
    // the prefix as it now stands.
    m_fs = std::make_unique<platform::wine::PrefixFileSystem>(platform::wine::DriveMap::fromPrefix(m_prefix));
}
