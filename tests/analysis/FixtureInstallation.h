#pragma once

#include "Fixtures.h"
#include "TempTree.h"
#include "TestFileSystem.h"

#include "platform/WinFileSystem.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include <sys/stat.h>

// An installation FS98 in a temporary tree, with the platform's file system over it: on Linux C:\FS98
// of a Wine prefix made in the tree, on Windows a folder of the temporary folder (folder() names it).
// Entries are relative to the installation folder, their names the host's bytes (UTF-8 on Windows):
// {"AIRCRAFT/A/panel.cfg", "gauge00=Compass,1"}.
class FixtureInstallation
{
public:
    explicit FixtureInstallation(const std::vector<TempTree::Entry> &entries = {})
    {
        m_files.tree().makeFolder(m_files.inTree(onDrive({})));
        add(entries);
    }
    // A list of one entry would read as a range of characters too.
    FixtureInstallation(std::initializer_list<TempTree::Entry> entries)
        : FixtureInstallation(std::vector<TempTree::Entry>(entries))
    {
    }

    void add(const std::vector<TempTree::Entry> &entries) { m_files.add(fixtures::under("FS98", entries)); }
    void add(std::initializer_list<TempTree::Entry> entries) { add(std::vector<TempTree::Entry>(entries)); }
    // The host path of a name inside the installation.
    [[nodiscard]] std::string host(std::string_view name) const { return m_files.host(onDrive(name)); }
    [[nodiscard]] std::string read(std::string_view name) { return m_files.tree().read(relative(name)); }
    void writeFile(std::string_view name, std::string_view content) { m_files.tree().writeFile(relative(name), content); }
    [[nodiscard]] bool exists(std::string_view name) { return m_files.tree().exists(relative(name)); }
    [[nodiscard]] TempTree &tree() { return m_files.tree(); }
    [[nodiscard]] const std::string &prefix() const { return m_files.prefix(); }
    [[nodiscard]] platform::WinFileSystem &fs() { return m_files.fs(); }

    // The installation folder as the program names it, with one backslash at its end, and a name
    // inside it ("GAUGES/Clock.GAU" -> "C:\FS98\GAUGES\Clock.GAU" on Linux).
    [[nodiscard]] std::u16string folder() const { return m_files.windows(onDrive({})); }
    [[nodiscard]] std::u16string root() const { return folder() + u'\\'; }
    [[nodiscard]] std::u16string windows(std::string_view name) const { return m_files.windows(onDrive(name)); }

    // A file of the given length without writing its bytes.
    void sparseFile(std::string_view name, std::int64_t length)
    {
        m_files.tree().writeFile(relative(name), {});
        std::filesystem::resize_file(fixtures::hostPath(host(name)), std::uintmax_t(length));
    }
    // A symbolic link `name` (inside the installation) to `target`, as given. Linux only.
    void link(const std::string &target, std::string_view name) { fixtures::makeLink(target, host(name)); }
    // The permission bits; on Windows the write bits make the read-only attribute.
    void setPermissions(std::string_view name, int mode)
    {
        std::filesystem::permissions(fixtures::hostPath(host(name)), std::filesystem::perms(mode),
                                     std::filesystem::perm_options::replace);
    }
    [[nodiscard]] bool storeAttributes(std::string_view name, std::string_view word)
    {
        return m_files.tree().storeAttributes(relative(name), word);
    }
    // Drive `letter` of the prefix standing for `treeFolder` (a folder of the tree); the file system
    // is made afresh so that it has the drive. Linux only.
    platform::WinFileSystem &addDrive(char letter, std::string_view treeFolder)
    {
        m_files.tree().addDrive(letter, m_files.tree().path(treeFolder));
        m_files.reopen();
        return m_files.fs();
    }

private:
    // The path of a name inside the installation below drive C:'s root, and in the tree.
    [[nodiscard]] static std::string onDrive(std::string_view name)
    {
        return name.empty() ? std::string("FS98") : "FS98/" + std::string(name);
    }
    [[nodiscard]] std::string relative(std::string_view name) const { return m_files.inTree(onDrive(name)); }

    TestFileSystem m_files;
};
