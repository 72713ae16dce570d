#pragma once

#include "Fixtures.h"
#include "ProgramRun.h"
#include "TempTree.h"

#include <string>
#include <vector>

// An installation C:\FS98 in a Wine-style prefix, with an empty folder C:\Backup, for the runs of
// dialtrim-report that copy gauges. Compass is used; Clock and Zulu are not.
class BackupFixture
{
public:
    BackupFixture()
    {
        m_prefix = m_tree.makeWinePrefix();
        m_tree.add(fixtures::installation("prefix/drive_c/FS98", "gauge00=Compass,1\r\n",
                                          {{"Compass.gau", "c"}, {"Clock.gau", "clock"}, {"Zulu.GAU", std::string(3000, 'z')}}));
        m_tree.makeFolder("prefix/drive_c/Backup");
    }

    [[nodiscard]] ProgramRun run(const std::vector<std::string> &arguments) const
    {
        return runInPrefix(DIALTRIM_REPORT_PROGRAM, m_prefix, arguments);
    }
    // Started in a folder of the tree that is deleted before the program runs.
    [[nodiscard]] ProgramRun runWithoutCurrentFolder(const std::vector<std::string> &arguments)
    {
        const std::string gone = m_tree.makeFolder("gone");
        return ::run({.program = DIALTRIM_REPORT_PROGRAM, .arguments = arguments, .winePrefix = m_prefix, .goneFolder = gone});
    }
    [[nodiscard]] ProgramRun runIntoFile(const std::vector<std::string> &arguments, const std::string &file) const
    {
        return ::run({.program = DIALTRIM_REPORT_PROGRAM, .arguments = arguments, .winePrefix = m_prefix, .stdoutFile = file});
    }

    // The files of a folder below drive C:, sorted by name.
    [[nodiscard]] std::vector<std::string> filesIn(const std::string &folder) const { return fixtures::filesIn(host(folder)); }
    [[nodiscard]] std::string host(const std::string &name) const { return m_tree.path("prefix/drive_c/" + name); }
    [[nodiscard]] std::string read(const std::string &name) const { return m_tree.read("prefix/drive_c/" + name); }
    [[nodiscard]] TempTree &tree() { return m_tree; }
    [[nodiscard]] const std::string &prefix() const { return m_prefix; }

private:
    TempTree m_tree;
    std::string m_prefix;
};

using Names = std::vector<std::string>;

inline const Names kAllGauges{"Clock.gau", "Compass.gau", "Zulu.GAU"};
