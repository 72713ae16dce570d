#pragma once

#include "ReportPlatform.h"

#include "analysis/Views.h"
#include "platform/WinFileSystem.h"

#include <memory>
#include <string>
#include <string_view>

namespace GauModule {
class PanelReferences;
}

namespace report {

// The folder to analyse as a Windows path, with the file system that path is read through.
struct ReportTarget
{
    std::unique_ptr<platform::WinFileSystem> fs;
    std::u16string windowsFolder;
};

// An empty folder stands for the installation folder recorded in the place's registry (a failure
// when none is). A Windows path ("C:\FS98") is read through the place's drives; any other folder
// as the platform takes it (ReportPlace::hostFolder).
[[nodiscard]] ReportTarget resolveTarget(const Argument &folder, const ReportPlace &place);

// The installation a command names (FOLDER as given, or the one the registry records), opened
// through the place's drives: the file system, and the folder with its names as stored. A folder
// that is no installation fails, its message naming `operation` ("analyse", "clean").
struct OpenInstallation
{
    std::unique_ptr<platform::WinFileSystem> fs;
    std::u16string folder;
};
[[nodiscard]] OpenInstallation openInstallation(const Argument &folder, const ReportPlace &place,
                                                std::u16string_view operation);

// The window's "&Test" run on that installation, without windows: what it would show as free
// space, and its fields. With `references`, the panel files that name each gauge too.
struct Analysis
{
    std::u16string spaceText;
    GauModule::MainFields fields;
};
Analysis analyseInstallation(const Argument &folder, const ReportPlace &place,
                             GauModule::PanelReferences *references);

// A folder named beside FOLDER (the backup folder), read through the same drives: a Windows path as
// it is, any other as the platform takes it (ReportPlace::hostFolderIn). It comes back with the
// names as stored and no backslash at its end except at a drive's root. A failure names
// `operation` ("back up gauges to").
[[nodiscard]] std::u16string givenFolder(const Argument &given, const platform::WinFileSystem &fs,
                                         const ReportPlace &place, std::u16string_view operation);

} // namespace report
