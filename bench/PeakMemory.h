#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Peak resident memory, in kilobytes.
[[nodiscard]] long selfPeakKilobytes();

// What a child program took: its exit status, its wall-clock time and its peak memory.
struct ChildRun
{
    int exitStatus = -1; // -1 when it did not exit normally
    double milliseconds = 0;
    long peakKilobytes = 0;
    long long outputBytes = 0; // what it wrote to its standard output
};

// Runs a program with the arguments, one extra environment setting ("NAME=value") and its standard
// output sent to a file of the system's temporary folder (so that it is really written, as a script's
// redirection writes it), counted and thrown away; waits for it. nullopt when it cannot be started.
//
// Linux counts the memory of the process that starts a program into the program's peak, so the
// program is started by a small helper (this program again, see runChildHelper) and not from here.
[[nodiscard]] std::optional<ChildRun> runChild(const QString &program, const QStringList &arguments,
                                               const QString &environmentSetting);

// The helper's option, and what it does: runs argv[0] with the rest of argv, its standard output
// written to a new temporary file, and prints "<exit status> <milliseconds> <peak kilobytes>
// <bytes written>". Returns its own exit status.
inline constexpr char kChildHelperOption[] = "--peak-of";
int runChildHelper(char **argv);
