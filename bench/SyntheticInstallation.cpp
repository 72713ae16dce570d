/*
 * Lays out a Wine prefix holding a simulator installation inside a temporary folder: a drive C:
 * link, a registry file naming C:\FS98, a program file, the gauge files and one folder per
 * aircraft with aircraft.cfg and panel.cfg. The constructor checks the shape and then calls
 * layOut, which writes the prefix files, then writeGauges, then writeAircraft. That order is
 * required because writeGauges fills m_used, and panelText draws its gauge names from it. Gauge
 * files get their length from ftruncate without any bytes written, and every file marked unused
 * has its path and length recorded for the bench's checks.
 */
#include "SyntheticInstallation.h"

#include <QDir>
#include <QFile>

#include <array>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr std::array kFamilies{"Alt", "Asi", "Vsi", "Hdg", "Rpm", "Fuel", "Oil", "Egt", "Nav",
                               "Com", "Adf", "Dme", "Gps", "Clock", "Flaps", "Gear", "Trim", "Turn"};

// Steps through the used gauges in a scattered order; prime, so every gauge is reached.
constexpr int kStride = 7919;

[[noreturn]] void fail(const QString &what)
{
    // The constructor and the layout steps report every failure through this std::runtime_error,
    // which main catches as std::exception and turns into exit code 1.
    throw std::runtime_error("cannot lay out " + what.toStdString());
}

void makeFolder(const QString &path)
{
    // mkpath also creates missing parent folders and succeeds when the folder already exists, so
    // shared parents such as AIRCRAFT/GroupNN can be made again for each aircraft.
    if (!QDir().mkpath(path))
        fail(path);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure just as a failed open does, and Truncate drops any earlier
    // content.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail(path);
}

// A file of the given length whose bytes are never written: only its length is ever read.
void writeSparseFile(const QByteArray &path, qint64 length)
{
    // O_CLOEXEC keeps the descriptor out of the child processes that the bench starts later.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // ftruncate extends the empty file to `length`, and the new bytes read back as zeros.
    const bool sized = fd >= 0 && ::ftruncate(fd, length) == 0;
    // The descriptor is closed even when ftruncate failed, and the failure is raised only after
    // that.
    if (fd >= 0)
        ::close(fd);
    if (!sized)
        fail(QFile::decodeName(path));
}

QString gaugeName(int gauge)
{
    // The family comes from gauge modulo 18, so gauge 20 gives index 2 and the name "Vsi_20".
    return QString::fromLatin1(kFamilies[std::size_t(gauge) % kFamilies.size()]) + u'_' +
           QString::number(gauge);
}

// Panels name gauges in any letter case.
QString referenceName(int gauge)
{
    const QString name = gaugeName(gauge);
    // The case cycles with the gauge number. Gauge 21 is "Hdg_21" and 21 % 3 is 0, so it becomes
    // "HDG_21". Gauge 20 has remainder 2 and stays "Vsi_20".
    switch (gauge % 3) {
    case 0:
        return name.toUpper();
    case 1:
        return name.toLower();
    default:
        return name;
    }
}

qint64 gaugeLength(int gauge)
{
    // Lengths run from 1 KiB to 61 KiB in 1 KiB steps. Gauge 100 has 100 % 61 = 39, so its length
    // is 1024 + 39 * 1024 = 40960 bytes.
    return 1024 + qint64(gauge % 61) * 1024;
}

QString twoDigits(int n)
{
    // This pads to at least two digits with zeros: 7 gives "07", while 123 stays "123".
    return u"%1"_s.arg(n, 2, 10, QChar(u'0'));
}

QByteArray windowLines(int window)
{
    const QString n = twoDigits(window);
    // This writes five CRLF lines; window 3 gives "[Window03]" and "file=panel_03.bmp".
    return u"[Window%1]\r\nfile=panel_%1.bmp\r\nsize_mm=640,480\r\nposition=7\r\nvisible=1\r\n"_s
        .arg(n)
        .toUtf8();
}

QByteArray gaugeLine(int line, const QString &name)
{
    if (line % 2 == 0)
        return u"gauge%1=%2,%3,%4\r\n"_s.arg(twoDigits(line), name).arg(line * 10).arg(line * 5).toUtf8();
    return u"gauge%1= %2 , %3, %4, 80\r\n"_s.arg(twoDigits(line), name).arg(line * 10).arg(line * 5).toUtf8();
}

} // namespace

SyntheticInstallation::SyntheticInstallation(const InstallationShape &shape, const QString &parentFolder,
                                             Extensions extensions)
    : m_shape(shape), m_extensions(extensions),
      m_dir((parentFolder.isEmpty() ? QDir::tempPath() : parentFolder) + u"/dialtrim-bench-XXXXXX"_s)
{
    // QTemporaryDir replaces the XXXXXX with a unique suffix; isValid is false when that folder
    // could not be created.
    if (!m_dir.isValid())
        fail(m_dir.path());
    // isUnused divides by gaugeFiles / unusedGauges, so that quotient must be a whole, nonzero
    // step before any file is written.
    if (shape.unusedGauges <= 0 || shape.gaugeFiles % shape.unusedGauges != 0)
        throw std::invalid_argument("the unused gauges must divide the gauge files evenly");
    layOut();
}

QString SyntheticInstallation::prefix() const
{
    // Every other host path is built from this one, so all of them live inside the temporary
    // folder.
    return m_dir.path() + u"/prefix"_s;
}

QString SyntheticInstallation::hostFolder() const
{
    return prefix() + u"/drive_c/FS98"_s;
}

QString SyntheticInstallation::windowsFolder()
{
    // This is the path as seen through the dosdevices link, and it matches the Path value written
    // into system.reg.
    return u"C:\\FS98"_s;
}

QString SyntheticInstallation::hostBackupFolder() const
{
    return prefix() + u"/drive_c/Backup"_s;
}

QString SyntheticInstallation::windowsBackupFolder()
{
    return u"C:\\Backup"_s;
}

QString SyntheticInstallation::gaugeFileName(int gauge) const
{
    static const std::array<QString, 3> mixed{u".GAU"_s, u".gau"_s, u".Gau"_s};
    switch (m_extensions) {
    case Extensions::Upper:
        return gaugeName(gauge) + mixed[0];
    case Extensions::Lower:
        return gaugeName(gauge) + mixed[1];
    case Extensions::Mixed:
        break;
    }
    // With Mixed, the extension cycles with the gauge number: gauge 4 gets ".gau" and gauge 5 gets
    // ".Gau".
    return gaugeName(gauge) + mixed[std::size_t(gauge) % mixed.size()];
}

bool SyntheticInstallation::isUnused(int gauge) const
{
    // With 1000 files and 100 unused, every is 10. Gauges 9, 19, …, 999 are then unused, exactly
    // 100 of them, because the constructor required an even division.
    const int every = m_shape.gaugeFiles / m_shape.unusedGauges;
    return gauge % every == every - 1;
}

void SyntheticInstallation::layOut()
{
    makeFolder(prefix() + u"/dosdevices"_s);
    // The link target is relative to dosdevices, so it resolves to prefix/drive_c. That folder
    // only appears when hostFolder is made below, and the link dangles until then.
    if (!QFile::link(u"../drive_c"_s, prefix() + u"/dosdevices/c:"_s))
        fail(prefix() + u"/dosdevices/c:"_s);
    writeFile(prefix() + u"/system.reg"_s,
              "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n"
              "[Software\\\\Microsoft\\\\DirectPlay\\\\Applications\\\\FlightSimulator] 1700000000\n"
              "\"Path\"=\"C:\\\\FS98\"\n");
    makeFolder(hostFolder());
    makeFolder(hostBackupFolder());
    writeFile(hostFolder() + u"/FLTSIM98.EXE"_s, "MZ");
    // The gauges are written first because panelText picks its names from m_used, which
    // writeGauges fills.
    writeGauges();
    writeAircraft();
}

void SyntheticInstallation::writeGauges()
{
    const QString gauges = hostFolder() + u"/GAUGES/"_s;
    makeFolder(gauges);
    for (int gauge = 0; gauge < m_shape.gaugeFiles; ++gauge) {
        // The path is converted to the local 8-bit encoding because writeSparseFile passes it
        // straight to ::open.
        const QByteArray path = QFile::encodeName(gauges + gaugeFileName(gauge));
        writeSparseFile(path, gaugeLength(gauge));
        // Unused files are recorded with their lengths so that unusedGaugePaths and unusedBytes
        // can describe what a clean should remove.
        if (isUnused(gauge)) {
            m_unusedPaths.push_back(path);
            m_unusedBytes += gaugeLength(gauge);
        } else {
            m_used.push_back(gauge);
        }
    }
}

void SyntheticInstallation::writeAircraft()
{
    // A single counter is shared by all panels, so the stride keeps walking through m_used from
    // one aircraft to the next.
    int nextReference = 0;
    for (int group = 0; group < m_shape.groups; ++group) {
        const QString groupFolder = hostFolder() + u"/AIRCRAFT/Group"_s + twoDigits(group);
        for (int a = 0; a < m_shape.aircraftPerGroup; ++a) {
            // Aircraft numbers run on across groups: with 10 aircraft per group, group 2 and a = 3
            // give Aircraft23.
            const int aircraft = group * m_shape.aircraftPerGroup + a;
            const QString folder = groupFolder + u"/Aircraft"_s + QString::number(aircraft);
            makeFolder(folder);
            writeFile(folder + u"/aircraft.cfg"_s,
                      u"[fltsim]\r\ntitle=Aircraft %1\r\n"_s.arg(aircraft).toUtf8());
            writeFile(folder + u"/panel.cfg"_s, panelText(aircraft, nextReference));
        }
    }
    // Each panel holds gaugeLinesPerPanel - 1 references, and together they must number at least
    // as many as there are used gauges.
    if (nextReference < int(m_used.size()))
        throw std::invalid_argument("too few panel lines to name every used gauge");
}

// Windows of ten gauge lines, each after five other lines; the first gauge of every panel is one
// that is not installed.
QByteArray SyntheticInstallation::panelText(int aircraft, int &nextReference) const
{
    QByteArray text;
    // With 40 gauge lines and 20 other lines, perWindow is 40 * 5 / 20 = 10, so the panel has 4
    // windows of 5 other lines each. The max calls guard against zero other lines and against a
    // quotient of zero.
    const int perWindow = std::max(1, m_shape.gaugeLinesPerPanel * 5 / std::max(1, m_shape.otherLinesPerPanel));
    for (int line = 0; line < m_shape.gaugeLinesPerPanel; ++line) {
        if (line % perWindow == 0)
            text += windowLines(line / perWindow);
        const QString name = line == 0
                                 ? u"Missing_"_s + QString::number(aircraft % 97)
                                 : referenceName(m_used[std::size_t(qint64(nextReference++) * kStride % qint64(m_used.size()))]);
        text += gaugeLine(line, name);
    }
    return text;
}
