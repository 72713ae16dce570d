#include "Fixtures.h"

#include <algorithm>

namespace fixtures {

namespace {

std::string replacedAll(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

std::string systemReg(std::string_view body, WineArch arch)
{
    const std::string archLine = arch == WineArch::Win64 ? "#arch=win64\n" : "#arch=win32\n";
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n" + archLine + "\n" + std::string(body);
}

std::string fs98Key(WineArch arch)
{
    const std::string software = arch == WineArch::Win64 ? "Software\\\\Wow6432Node" : "Software";
    return "[" + software + "\\\\Microsoft\\\\DirectPlay\\\\Applications\\\\FlightSimulator] 1700000000\n";
}

std::string registryWithPath(std::string_view path, WineArch arch)
{
    return systemReg(fs98Key(arch) + "\"Path\"=\"" + replacedAll(std::string(path), "\\", "\\\\") + "\"\n", arch);
}

std::string registryWithoutPath(WineArch arch)
{
    return systemReg({}, arch);
}

std::vector<TempTree::Entry> under(std::string_view root, const std::vector<TempTree::Entry> &entries)
{
    std::string folder(root);
    if (!folder.ends_with('/'))
        folder += '/';
    std::vector<TempTree::Entry> moved;
    moved.reserve(entries.size());
    for (const auto &[name, content] : entries)
        moved.emplace_back(folder + name, content);
    return moved;
}

std::vector<TempTree::Entry> installation(std::string_view root, std::string_view panel, const Gauges &gauges)
{
    std::vector<TempTree::Entry> entries{{"FLTSIM98.EXE", "MZ"}, {"AIRCRAFT/Cessna/panel.cfg", std::string(panel)}};
    for (const auto &[name, content] : gauges)
        entries.emplace_back("GAUGES/" + name, content);
    return under(root, entries);
}

std::string cessnaPanel()
{
    return "[Window00]\r\ngauge00=Compass, 1, 1\r\ngauge01=clock, 2, 2\r\n";
}

Gauges sampleGauges()
{
    return {{"CLOCK.GAU", std::string(200, 'k')},
            {"Compass.gau", std::string(100, 'c')},
            {"Radio.gau", std::string(2048, 'r')},
            {"zulu.gau", std::string(1024, 'z')}};
}

} // namespace fixtures
