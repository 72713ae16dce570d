#pragma once

#include "ProgramRun.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

// A program run with the parts of its surroundings that the command-line tests vary.
struct Launch
{
    QString program{};
    QStringList arguments{};
    std::optional<QString> home{};       // HOME; the tests' own when unset
    std::optional<QString> winePrefix{}; // WINEPREFIX; removed when unset
    QString goneFolder{}; // when set: the program starts in this folder, deleted just before it runs
    QString stdoutFile{}; // when set: standard output goes to this file (such as /dev/full)
};

// Runs it to the end. A window the program should not have opened fails at once instead of
// waiting for a user: the window system named does not exist.
inline ProgramRun run(const Launch &launch)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"WINEPREFIX"_s);
    if (launch.winePrefix)
        environment.insert(u"WINEPREFIX"_s, *launch.winePrefix);
    if (launch.home)
        environment.insert(u"HOME"_s, *launch.home);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"no-window-expected"_s);
    process.setProcessEnvironment(environment);
    if (!launch.stdoutFile.isEmpty())
        process.setStandardOutputFile(launch.stdoutFile, QIODevice::Append);
    if (launch.goneFolder.isEmpty()) {
        process.start(launch.program, launch.arguments);
    } else {
        // The shell leaves the folder it stands in; the program inherits a current folder that is gone.
        process.start(u"/bin/sh"_s,
                      QStringList{u"-c"_s, u"cd \"$0\" && rmdir \"$0\" && exec \"$@\""_s,
                                  launch.goneFolder, launch.program}
                          + launch.arguments);
    }
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}
