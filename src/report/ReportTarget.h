#pragma once

#include "analysis/Views.h"
#include "platform/DriveMap.h"
#include "platform/WinFileSystem.h"

#include <QString>

#include <memory>

namespace GauModule {
class PanelReferences;
}

namespace report {

// The folder to analyse as a Windows path, with the drives that path is read through.
struct ReportTarget
{
    platform::DriveMap drives;
    QString windowsFolder;
};

// An empty folder stands for the installation folder recorded in the prefix's registry (a failure
// when none is). A Windows path ("C:\FS98") is read through the prefix's drives; a host path through
// the prefix's drive that covers it, else through a map whose C: stands for "/".
[[nodiscard]] ReportTarget resolveTarget(const QString &folder, const QString &prefixFolder);

// A host path made absolute. A relative one while the current folder is gone is a failure, with
// `operation` for its message: it must never be taken from "/" instead.
[[nodiscard]] QString absoluteHostFolder(const QString &given, const QString &operation);

// The installation a command names (FOLDER as given, or the one the registry records), opened
// through its prefix's drives: the file system, and the folder with its names as stored. A folder
// that is no installation fails, its message naming `operation` ("analyse", "clean").
struct OpenInstallation
{
    std::unique_ptr<platform::WinFileSystem> fs;
    QString folder;
};
[[nodiscard]] OpenInstallation openInstallation(const QString &folder, const QString &prefixFolder,
                                                const QString &operation);

// The window's "&Test" run on that installation, without windows: what it would show as free
// space, and its fields. With `references`, the panel files that name each gauge too.
struct Analysis
{
    QString spaceText;
    GauModule::MainFields fields;
};
Analysis analyseInstallation(const QString &folder, const QString &prefixFolder,
                             GauModule::PanelReferences *references);

// A folder named beside FOLDER (the backup folder), read through the same drives: a Windows path as
// it is, a host path through the drive that covers it. It comes back with the names as stored and no
// backslash at its end except at a drive's root. A failure names `operation` ("back up gauges to").
[[nodiscard]] QString givenFolder(const QString &given, const platform::WinFileSystem &fs, const QString &operation);

} // namespace report
