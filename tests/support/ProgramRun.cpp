/*
 * Runs a program to its end with WINEPREFIX set to the given prefix and the rest of the
 * environment inherited, and returns its exit code and both outputs.
 */
#include "ProgramRun.h"

#include <QProcess>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

ProgramRun runInPrefix(const QString &program, const QString &prefix, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"WINEPREFIX"_s, prefix);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A wait of -1 has no time limit; when starting or waiting fails, the default result comes
    // back with exit code -1.
    if (!process.waitForFinished(-1))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}
