#pragma once

#include "ProgramRun.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/resource.h>
#include <unistd.h>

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
    bool stdoutReaderGone = false; // standard output is a pipe whose reading end is already closed
    qint64 memoryLimit = 0;        // the address space the program may take, in bytes; 0: no limit
    int timeoutSeconds = -1;       // a program still running then is killed and the run fails
};

// Runs it to the end. A window the program should not have opened fails at once instead of
// waiting for a user: the window system named does not exist. A program that dies of a signal
// gives exit code -1, with what it wrote before.
inline ProgramRun run(const Launch &launch)
{
    QProcess process;
    if (launch.stdoutReaderGone || launch.memoryLimit > 0) {
        // In the child between fork and exec, after QProcess has set up its channels.
        process.setChildProcessModifier([stdoutReaderGone = launch.stdoutReaderGone, limit = launch.memoryLimit] {
            if (limit > 0) {
                const rlimit addressSpace{rlim_t(limit), rlim_t(limit)};
                ::setrlimit(RLIMIT_AS, &addressSpace);
            }
            int ends[2];
            if (stdoutReaderGone && ::pipe(ends) == 0) {
                ::dup2(ends[1], STDOUT_FILENO);
                ::close(ends[0]);
                ::close(ends[1]);
            }
        });
    }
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
    if (!process.waitForFinished(launch.timeoutSeconds < 0 ? -1 : launch.timeoutSeconds * 1000)) {
        process.kill();
        process.waitForFinished(-1);
        return {};
    }
    const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {exitCode, process.readAllStandardOutput(), process.readAllStandardError()};
}
