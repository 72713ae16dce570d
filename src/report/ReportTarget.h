#pragma once

#include "platform/DriveMap.h"

#include <QString>

namespace report {

// The folder to analyse as a Windows path, with the drives that path is read through.
struct ReportTarget
{
    platform::DriveMap drives;
    QString windowsFolder;
};

// An empty folder stands for the installation folder recorded in the environment's registry (a
// failure when none is). A Windows path ("C:\FS98") is read through the environment's drives; a host path through the
// environment's drive that covers it, else through a map whose C: stands for "/".
[[nodiscard]] ReportTarget resolveTarget(const QString &folder, platform::DriveMap environment);

} // namespace report
