#include "TestFileSystem.h"

#include "platform/Text.h"
#include "platform/wine/DriveMap.h"
#include "platform/wine/PrefixFileSystem.h"

namespace {

constexpr std::string_view kDriveC = "prefix/drive_c";

} // namespace

TestFileSystem::TestFileSystem() : m_prefix(m_tree.makeWinePrefix())
{
    reopen();
}

TestFileSystem::~TestFileSystem() = default;

std::string TestFileSystem::inTree(std::string_view relative) const
{
    std::string path(kDriveC);
    if (!relative.empty())
        (path += '/') += relative;
    return path;
}

std::string TestFileSystem::host(std::string_view relative) const
{
    return m_tree.path(inTree(relative));
}

std::u16string TestFileSystem::windows(std::string_view relative) const
{
    std::u16string path = u"C:\\" + platform::fromUtf8(relative);
    for (char16_t &c : path) {
        if (c == u'/')
            c = u'\\';
    }
    return path;
}

void TestFileSystem::add(const std::vector<TempTree::Entry> &entries)
{
    std::vector<TempTree::Entry> moved;
    moved.reserve(entries.size());
    for (const auto &[name, content] : entries)
        moved.emplace_back(inTree(name), content);
    m_tree.add(moved);
}

void TestFileSystem::reopen()
{
    m_fs.reset();
    m_fs = std::make_unique<platform::wine::PrefixFileSystem>(platform::wine::DriveMap::fromPrefix(m_prefix));
}
