#pragma once

#include "ProgramRun.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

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
    environment.remove(QStringLiteral("WINEPREFIX"));
    if (launch.winePrefix)
        environment.insert(QStringLiteral("WINEPREFIX"), *launch.winePrefix);
    if (launch.home)
        environment.insert(QStringLiteral("HOME"), *launch.home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-window-expected"));
    process.setProcessEnvironment(environment);
    if (!launch.stdoutFile.isEmpty())
        process.setStandardOutputFile(launch.stdoutFile, QIODevice::Append);
    if (launch.goneFolder.isEmpty()) {
        process.start(launch.program, launch.arguments);
    } else {
        // The shell leaves the folder it stands in; the program inherits a current folder that is gone.
        process.start(QStringLiteral("/bin/sh"),
                      QStringList{QStringLiteral("-c"), QStringLiteral("cd \"$0\" && rmdir \"$0\" && exec \"$@\""),
                                  launch.goneFolder, launch.program}
                          + launch.arguments);
    }
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}
