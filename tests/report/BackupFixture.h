#pragma once

#include "Fixtures.h"
#include "Launch.h"
#include "ProgramRun.h"
#include "TempTree.h"

#include <QString>
#include <QStringList>

#include <string>

using namespace Qt::StringLiterals;

// An installation C:\FS98 in a Wine-style prefix, with an empty folder C:\Backup, for the runs of
// dialtrim-report that copy gauges. Compass is used; Clock and Zulu are not.
class BackupFixture
{
public:
    BackupFixture()
    {
        m_prefix = m_tree.makeWinePrefix();
        m_tree.add(fixtures::installation(u"prefix/drive_c/FS98"_s, "gauge00=Compass,1\r\n",
                                          {{u"Compass.gau"_s, "c"},
                                           {u"Clock.gau"_s, "clock"},
                                           {u"Zulu.GAU"_s, QByteArray(3000, 'z')}}));
        m_tree.makeFolder(u"prefix/drive_c/Backup"_s);
    }

    [[nodiscard]] ProgramRun run(const QStringList &arguments) const
    {
        return runInPrefix(QString::fromUtf8(DIALTRIM_REPORT_PROGRAM), m_prefix, arguments);
    }
    // Started in a folder of the tree that is deleted before the program runs.
    [[nodiscard]] ProgramRun runWithoutCurrentFolder(const QStringList &arguments)
    {
        const QString gone = m_tree.makeFolder(u"gone"_s);
        return ::run({.program = QString::fromUtf8(DIALTRIM_REPORT_PROGRAM), .arguments = arguments,
                      .winePrefix = m_prefix, .goneFolder = gone});
    }
    [[nodiscard]] ProgramRun runIntoFile(const QStringList &arguments, const QString &file) const
    {
        return ::run({.program = QString::fromUtf8(DIALTRIM_REPORT_PROGRAM), .arguments = arguments,
                      .winePrefix = m_prefix, .stdoutFile = file});
    }

    [[nodiscard]] QStringList filesIn(const QString &folder) const { return fixtures::filesIn(host(folder)); }
    [[nodiscard]] QString host(const QString &name) const { return m_tree.path(u"prefix/drive_c/"_s + name); }
    [[nodiscard]] QByteArray read(const QString &name) const { return m_tree.read(u"prefix/drive_c/"_s + name); }
    [[nodiscard]] TempTree &tree() { return m_tree; }
    [[nodiscard]] const QString &prefix() const { return m_prefix; }

private:
    TempTree m_tree;
    QString m_prefix;
};

inline const QStringList kAllGauges{u"Clock.gau"_s, u"Compass.gau"_s, u"Zulu.GAU"_s};

inline std::string text(const QByteArray &bytes)
{
    return bytes.toStdString();
}
