#include "Fixtures.h"

#include <QDir>

namespace fixtures {

QByteArray systemReg(const QByteArray &body, WineArch arch)
{
    const QByteArray archLine = arch == WineArch::Win64 ? "#arch=win64\n" : "#arch=win32\n";
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n" + archLine + "\n" + body;
}

QByteArray fs98Key(WineArch arch)
{
    const QByteArray software = arch == WineArch::Win64 ? "Software\\\\Wow6432Node" : "Software";
    return "[" + software + "\\\\Microsoft\\\\DirectPlay\\\\Applications\\\\FlightSimulator] 1700000000\n";
}

QByteArray registryWithPath(const QString &path, WineArch arch)
{
    if (path.isNull())
        return systemReg({}, arch);
    QByteArray escaped = path.toUtf8();
    escaped.replace("\\", "\\\\");
    return systemReg(fs98Key(arch) + "\"Path\"=\"" + escaped + "\"\n", arch);
}

std::vector<TempTree::Entry> under(const QString &root, const std::vector<TempTree::Entry> &entries)
{
    const QString folder = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    std::vector<TempTree::Entry> moved;
    moved.reserve(entries.size());
    for (const auto &[name, content] : entries)
        moved.emplace_back(folder + name, content);
    return moved;
}

std::vector<TempTree::Entry> installation(const QString &root, const QByteArray &panel, const Gauges &gauges)
{
    std::vector<TempTree::Entry> entries{{QStringLiteral("FLTSIM98.EXE"), "MZ"},
                                         {QStringLiteral("AIRCRAFT/Cessna/panel.cfg"), panel}};
    for (const auto &[name, content] : gauges)
        entries.emplace_back(QStringLiteral("GAUGES/") + name, content);
    return under(root, entries);
}

QByteArray cessnaPanel()
{
    return "[Window00]\r\ngauge00=Compass, 1, 1\r\ngauge01=clock, 2, 2\r\n";
}

Gauges sampleGauges()
{
    return {{QStringLiteral("CLOCK.GAU"), QByteArray(200, 'k')},
            {QStringLiteral("Compass.gau"), QByteArray(100, 'c')},
            {QStringLiteral("Radio.gau"), QByteArray(2048, 'r')},
            {QStringLiteral("zulu.gau"), QByteArray(1024, 'z')}};
}

QStringList filesIn(const QString &hostFolder)
{
    return QDir(hostFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace fixtures
