// On many small random installations: a clean run never deletes a gauge that a panel line refers
// to, nor a hidden one; when it goes through, it deletes every other gauge; and with a backup folder
// every deleted gauge has a byte-identical copy, which a restore from that folder puts back.

#include "FixtureInstallation.h"
#include "RecordingViews.h"

#include "analysis/CleanRun.h"
#include "analysis/RestoreRun.h"

#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <map>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr int kInstallations = 300;

class Generator
{
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    [[nodiscard]] int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    [[nodiscard]] bool chance(int oneIn) { return below(oneIn) == 0; }

    // One of a few names, often in another letter case, sometimes with a space at either end.
    [[nodiscard]] QString name()
    {
        static const QStringList bases{u"Clock"_s, u"Alt"_s, u"Fuel"_s, u"Radio"_s, u"Gps"_s, u"Adf"_s, u"Vor"_s,
                                       u"Nav: 2"_s, u"D\u00fcsseldorf"_s};
        QString text = bases[below(int(bases.size()))];
        switch (below(4)) {
        case 0:
            text = text.toUpper();
            break;
        case 1:
            text = text.toLower();
            break;
        case 2:
            for (QChar &c : text)
                c = chance(2) ? c.toUpper() : c.toLower();
            break;
        default:
            break;
        }
        if (chance(4))
            text.prepend(u' ');
        if (chance(4))
            text.append(u' ');
        return text;
    }

    [[nodiscard]] QByteArray bytes()
    {
        QByteArray data(below(64), Qt::Uninitialized);
        for (char &c : data)
            c = char(below(256));
        return data;
    }

private:
    std::mt19937 m_rng;
};

struct Gauge
{
    QByteArray content;
    bool readOnly = false;
};

// A small installation: gauge files (some hidden, some read-only) and panel files whose lines
// refer to some names, mention others only in lines that are no gauge lines, or hold none.
struct RandomInstallation
{
    std::map<QString, Gauge> gauges; // by file name
    QSet<QString> referenced;        // upper-case names that panel lines refer to
    std::vector<TempTree::Entry> panels;
    bool withBackup = false;
    QString description;

    explicit RandomInstallation(Generator &gen)
    {
        withBackup = gen.chance(2);
        static const QStringList extensions{u".GAU"_s, u".gau"_s, u".Gau"_s};
        for (int n = 1 + gen.below(6); n > 0; --n) {
            QString file = gen.name() + extensions[gen.below(3)];
            if (gen.chance(8))
                file.prepend(u'.'); // hidden
            gauges.insert({file, Gauge{gen.bytes(), gen.chance(4)}});
        }
        for (int p = gen.below(4); p > 0; --p)
            panels.push_back({u"AIRCRAFT/A"_s + QString::number(p) + u"/panel.cfg"_s, panel(gen)});
        for (const auto &[file, gauge] : gauges)
            description += u'[' + file + (gauge.readOnly ? u" ro]"_s : u"]"_s);
        description += withBackup ? u" backup"_s : u" no backup"_s;
    }

    QByteArray panel(Generator &gen)
    {
        QByteArray text;
        for (int line = gen.below(5); line > 0; --line) {
            const QString name = gen.name();
            const QString spaced = QString(gen.below(3), u' ') + name + QString(gen.below(3), u' ');
            QString row;
            switch (gen.below(4)) {
            case 0:
                row = u"gauge0"_s + QString::number(line) + u'=' + spaced + u",1,1"_s;
                referenced.insert(name.trimmed().toUpper());
                break;
            case 1:
                row = u"  GAUGE1"_s + QString::number(line) + u'=' + spaced + u",2"_s;
                referenced.insert(name.trimmed().toUpper());
                break;
            case 2:
                row = u"//gauge00="_s + name + u",1"_s; // commented out: refers to nothing
                break;
            default:
                row = u"[Window00]"_s;
            }
            text += row.toUtf8() + "\r\n";
            description += u" {"_s + row + u'}';
        }
        return text;
    }
};

[[nodiscard]] QString stemOf(const QString &file)
{
    return file.left(file.size() - 4);
}

} // namespace

TEST(CleanRunProperty, NeverDeletesAReferencedGaugeAndEveryDeletedOneHasAnIdenticalCopy)
{
    Generator gen(20240611u);
    int deletedGauges = 0;
    int restoredGauges = 0;
    int failedRuns = 0;
    for (int i = 0; i < kInstallations; ++i) {
        const RandomInstallation setup(gen);
        SCOPED_TRACE(QString(QString::number(i) + u": "_s + setup.description).toStdString());

        FixtureInstallation fixture({{u"GAUGES/"_s, {}}, {u"AIRCRAFT/"_s, {}}, {u"Backup/"_s, {}}});
        fixture.add(setup.panels);
        for (const auto &[file, gauge] : setup.gauges) {
            fixture.add({{u"GAUGES/"_s + file, gauge.content}});
            if (gauge.readOnly)
                QFile::setPermissions(fixture.host(u"GAUGES/"_s + file), QFile::ReadOwner);
        }

        RecordingLog log;
        RecordingProgress progress(log);
        RecordingMain main(log);
        GauModule::MainFields fields;
        if (setup.withBackup)
            fields.cPathBackup = u"C:\\FS98\\Backup"_s;
        bool wentThrough = true;
        try {
            GauModule::runClean(fixture.fs(), main, progress, fields, GauModule::Confirmation::Given);
        } catch (const platform::PlatformError &) {
            ++failedRuns; // a stopped run must have lost nothing either
            wentThrough = false;
        }

        for (const auto &[file, gauge] : setup.gauges) {
            const QString stem = stemOf(file);
            const bool mustStay = file.startsWith(u'.') || setup.referenced.contains(stem.trimmed().toUpper());
            QFile installed(fixture.host(u"GAUGES/"_s + file));
            if (installed.open(QIODevice::ReadOnly)) {
                EXPECT_EQ(installed.readAll(), gauge.content) << file.toStdString();
                EXPECT_TRUE(mustStay || !wentThrough) << "kept " << file.toStdString();
                continue;
            }
            ++deletedGauges;
            EXPECT_FALSE(mustStay) << "deleted " << file.toStdString();
            if (!setup.withBackup)
                continue;
            QFile copy(fixture.host(u"Backup/"_s + stem + u".GAU"_s));
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << "no copy of " << file.toStdString();
            EXPECT_EQ(copy.readAll(), gauge.content) << file.toStdString();
        }
        // No half-made copy is left behind.
        for (const QString &name : QDir(fixture.host(u"Backup"_s)).entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(name.endsWith(u".GAU"_s) && !name.startsWith(u'.')) << name.toStdString();
        if (!setup.withBackup)
            continue;

        // Every deleted gauge is back, under its name with ".GAU", with the same bytes.
        GauModule::RestoreLog restoreLog;
        EXPECT_NO_THROW(GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, u"C:\\FS98\\Backup"_s, restoreLog));
        restoredGauges += int(restoreLog.restored.size());
        for (const auto &[file, gauge] : setup.gauges) {
            QFile installed(fixture.host(u"GAUGES/"_s + file));
            QFile restored(fixture.host(u"GAUGES/"_s + stemOf(file) + u".GAU"_s));
            ASSERT_TRUE(installed.open(QIODevice::ReadOnly) || restored.open(QIODevice::ReadOnly))
                << "not restored: " << file.toStdString();
            EXPECT_EQ(installed.isOpen() ? installed.readAll() : restored.readAll(), gauge.content) << file.toStdString();
        }
    }
    // The property says something only if gauges are deleted, and most runs go through.
    EXPECT_GT(deletedGauges, kInstallations / 2);
    EXPECT_GT(restoredGauges, kInstallations / 4);
    EXPECT_LT(failedRuns, kInstallations / 4);
    std::printf("%d gauges deleted, %d restored, %d runs stopped by a failure\n", deletedGauges, restoredGauges,
                failedRuns);
}
