#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How a program run ended and what it wrote.
struct ProgramRun
{
    int exitCode = -1; // also when the program did not start or did not finish
    QByteArray out;
    QByteArray err;
};

// Runs `program` to its end with WINEPREFIX set to `prefix`, in the environment of the tests otherwise.
[[nodiscard]] ProgramRun runInPrefix(const QString &program, const QString &prefix, const QStringList &arguments);
