/*
 * Drives the main window end to end in a Wine prefix: FS98 with a panel and five gauges on C:, a
 * registry naming C:\FS98, and a Backup and a Start folder. A MsgBoxRecorder answers every box.
 * Tests pick the backup folder through the real dialog and click cmdTest and cmdClean. They then
 * check the boxes asked for, the files left in GAUGES and Backup, that no gauge file is copied
 * elsewhere, and the list and labels. A fault hook makes one file operation fail, so that a
 * stopped run can be seen to lose no gauge.
 */
#include "analysis/Views.h"
#include "platform/FaultSeam.h"
#include "platform/wine/DriveMap.h"
#include "platform/wine/PrefixFileSystem.h"
#include "platform/wine/WineRegistry.h"
#include "ui/qt/BackupDirForm.h"
#include "ui/qt/DirListBox.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/MsgBox.h"
#include "ui/qt/QtText.h"

#include "Controls.h"
#include "Fixtures.h"
#include "MsgBoxRecorder.h"
#include "QtFixtures.h"
#include "TempTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <functional>

#include <unistd.h>

namespace Msg = GauModule::Msg;
using namespace Qt::StringLiterals;
using QtText::qt;

namespace {

const QString kQuestion = u"Are you sure?"_s;
const QString kComplete = u"Operation complete"_s;
const QString kNothingToRemove =
    u"There aren't gauges to remove...\rAnyway, if you want to recover some disk space, you can delete me. :-)"_s;
const std::string kDriveC = "prefix/drive_c";
const std::string kInstallation = "prefix/drive_c/FS98/";
const std::string kBackup = "prefix/drive_c/Backup";

// Adds Radio, ZULU and alpha to the panel in cases unlike the file names, so all five gauges count
// as used.
const std::string kPanelUsingAll =
    fixtures::cessnaPanel() + "gauge02=Radio,3,3\r\ngauge03=ZULU,4,4\r\ngauge04=alpha,5,5\r\n";

// The sample gauges and an unused Alpha.
fixtures::Gauges withAlpha()
{
    // Alpha is ten bytes of 'a' and is named by no panel line.
    fixtures::Gauges gauges = fixtures::sampleGauges();
    gauges.emplace("Alpha.GAU", std::string(10, 'a'));
    return gauges;
}

// The gauge files as installed; Compass and CLOCK are used, Radio is read-only.
const fixtures::Gauges kGauges = withAlpha();
// Expected used and unused gauges, in the same form as the keys of kGauges.
const QStringList kUsed{u"CLOCK.GAU"_s, u"Compass.gau"_s};
const QStringList kUnused{u"Alpha.GAU"_s, u"Radio.gau"_s, u"zulu.gau"_s};

// The backup copy's name for a gauge file: its name with the extension in capitals.
QString backupName(const QString &gaugeFile)
{
    // Drops the last four characters and adds ".GAU": "Radio.gau" -> "Radio.GAU", "zulu.gau" ->
    // "zulu.GAU". Only names with a four-character extension come out right.
    return gaugeFile.left(gaugeFile.size() - 4) + u".GAU"_s;
}

QStringList backupNames(const QStringList &gaugeFiles)
{
    QStringList names;
    for (const QString &file : gaugeFiles)
        names << backupName(file);
    // Sorted so that the expected backup listing does not depend on the order of gaugeFiles.
    names.sort();
    return names;
}

QStringList allGauges()
{
    QStringList names;
    // Names in kGauges' own iteration order, which is the order the GAUGES listing is compared in.
    for (const auto &[name, content] : kGauges)
        names << qtText(name);
    return names;
}

QStringList without(QStringList names, const QStringList &gone)
{
    // removeAll takes every copy of each name; a name that is absent changes nothing.
    for (const QString &name : gone)
        names.removeAll(name);
    return names;
}

} // namespace

class tst_CleanRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanRun_data();
    void cleanRun();
    void backupChoice_data();
    void backupChoice();
    void faultStopsTheRunAndLosesNothing_data();
    void faultStopsTheRunAndLosesNothing();

private:
    void makeForm();
    template <typename T>
    [[nodiscard]] T *control(const QString &name) const
    {
        return requireChild<T>(m_form.get(), name);
    }
    [[nodiscard]] QStringList gauList() const { return rowsOf(control<QListWidget>(u"GauList"_s)); }
    [[nodiscard]] QString label(const QString &name) const { return control<QLabel>(name)->text(); }
    [[nodiscard]] QStringList filesIn(const std::string &folder) const
    {
        return qtTexts(fixtures::filesIn(m_tree->path(folder)));
    }
    [[nodiscard]] QStringList gaugeFiles() const { return filesIn(kInstallation + "GAUGES"); }
    // The bytes of a file below the tree.
    [[nodiscard]] std::string read(const std::string &folder, const QString &name) const
    {
        return m_tree->read(folder + bytes(name));
    }
    // Gauge files on drive C: outside GAUGES and the backup folder, by path below drive_c.
    [[nodiscard]] QStringList strayGaugeFiles() const;
    [[nodiscard]] const QList<MsgBoxRecorder::Box> &boxes() const { return m_recorder->boxes(); }
    void click(const QString &button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
    // clickBackup() that notes where the dialog's Dir stands as it opens.
    bool clickBackup(const std::function<void(BackupDirForm &)> &inDialog);
    void confirmFolder(const QString &folder);

    std::unique_ptr<TempTree> m_tree;
    QString m_savedCurrent;
    std::unique_ptr<platform::wine::PrefixFileSystem> m_fs;
    std::unique_ptr<platform::wine::WineRegistry> m_registry;
    std::unique_ptr<MainForm> m_form;
    std::unique_ptr<MsgBoxRecorder> m_recorder; // answers a question as told, Yes at first
    QStringList m_dialogStarts; // where each dialog's Dir stood when it opened
};

// Each test gets a fresh prefix and installation, and a form built as the program builds it.
void tst_CleanRun::init()
{
    m_savedCurrent = QDir::currentPath();
    m_tree = std::make_unique<TempTree>();
    const std::string prefix = m_tree->makeWinePrefix();
    m_tree->add(fixtures::installation(kInstallation, fixtures::cessnaPanel(), kGauges));
    m_tree->add({{kBackup + "/", {}}, {"prefix/drive_c/Start/", {}}});
    // Radio.gau gets no write permission, so a clean run has to handle a read-only gauge.
    QFile::setPermissions(qtText(m_tree->path(kInstallation + "GAUGES/Radio.gau")), QFile::ReadOwner | QFile::ReadGroup);
    // makeForm() checks that the form reads C:\FS98 from this registry file.
    m_tree->writeFile("prefix/system.reg", fixtures::registryWithPath("C:\\FS98"));
    // makeForm() takes the drive map from the environment, so WINEPREFIX must point at this prefix
    // first.
    qputenv("WINEPREFIX", QByteArray::fromStdString(prefix));
    // The backup dialog opens at the current folder; backupChoice expects C:\Start.
    QVERIFY(QDir::setCurrent(qtText(m_tree->path("prefix/drive_c/Start"))));
    m_dialogStarts.clear();
    // Made before the form so that any box during load() is already answered; it answers Yes until
    // told otherwise.
    m_recorder = std::make_unique<MsgBoxRecorder>();
    makeForm();
}

// The form goes before the registry and file system it was given. The current folder is restored
// and WINEPREFIX unset before the tree is removed.
void tst_CleanRun::cleanup()
{
    m_form.reset();
    m_registry.reset();
    m_fs.reset();
    m_recorder.reset();
    QDir::setCurrent(m_savedCurrent);
    qunsetenv("WINEPREFIX");
    m_tree.reset();
}

// As the program makes them.
void tst_CleanRun::makeForm()
{
    // Drive map from WINEPREFIX, registry from the map's prefix folder, then load and show. The
    // form must end up at C:\FS98.
    m_fs = std::make_unique<platform::wine::PrefixFileSystem>(platform::wine::DriveMap::fromEnvironment());
    m_registry = std::make_unique<platform::wine::WineRegistry>(
        platform::wine::WineRegistry::load(m_fs->driveMap().prefixFolder()));
    m_form = std::make_unique<MainForm>(*m_fs, *m_registry);
    m_form->load();
    m_form->show();
    QCOMPARE(qt(m_form->dirPath()), u"C:\\FS98"_s);
}

bool tst_CleanRun::clickBackup(const std::function<void(BackupDirForm &)> &inDialog)
{
    // Records Dir's path as the dialog opens, before inDialog changes anything.
    return ::clickBackup(m_form.get(), [&](BackupDirForm &dialog) {
        m_dialogStarts << qt(requireChild<DirListBox>(&dialog, u"Dir"_s)->path());
        inDialog(dialog);
    });
}

// What the clean run then does with the folder, the tests of the run say.
void tst_CleanRun::confirmFolder(const QString &folder)
{
    // Opens the dialog, opens the folder and confirms. The box must stay checked and the label
    // must show the folder.
    QVERIFY(chooseBackupFolder(m_form.get(), folder));
    QVERIFY(control<QCheckBox>(u"chkBackup"_s)->isChecked());
    QCOMPARE(label(u"lblBackupDir"_s), folder);
}

QStringList tst_CleanRun::strayGaugeFiles() const
{
    const QDir driveC(qtText(m_tree->path(kDriveC)));
    QStringList stray;
    // Walks all of C: including hidden files. Without QDir::CaseSensitive the pattern also matches
    // ".GAU" names.
    QDirIterator files(driveC.path(), {u"*.gau"_s}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = driveC.relativeFilePath(files.next());
        // Paths are relative to drive_c with '/' separators, so only the installation's GAUGES and
        // Backup are excluded.
        if (!file.startsWith(u"FS98/GAUGES/"_s) && !file.startsWith(u"Backup/"_s))
            stray << file;
    }
    return stray;
}

// --- the clean run ---------------------------------------------------------------------------------

void tst_CleanRun::cleanRun_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("everyGaugeUsed");
    QTest::addColumn<bool>("withBackup");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QStringList>("expectedPrompts");
    QTest::addColumn<QStringList>("shownAfter");

    // After an analysis, unused gauges show with a leading '*' and come before the used ones.
    const QStringList analysed{u"*Alpha"_s, u"*Radio"_s, u"*zulu"_s, u"CLOCK"_s, u"Compass"_s};
    const QStringList allUsed{u"Alpha"_s, u"CLOCK"_s, u"Compass"_s, u"Radio"_s, u"zulu"_s};
    // Rows give the answer, whether all gauges are used, whether a backup folder is chosen, how
    // many clean runs, which files go, which prompts appear, and what GauList shows after.
    QTest::newRow("No does nothing") << int(Msg::AnswerNo) << false << true << 1 << QStringList{}
                                     << QStringList{kQuestion} << analysed;
    QTest::newRow("Yes with nothing unused") << int(Msg::AnswerYes) << true << true << 1 << QStringList{}
                                             << QStringList{kQuestion, kNothingToRemove} << allUsed;
    QTest::newRow("Yes without backup") << int(Msg::AnswerYes) << false << false << 1 << kUnused
                                        << QStringList{kQuestion, kComplete} << QStringList{};
    QTest::newRow("Yes with backup") << int(Msg::AnswerYes) << false << true << 1 << kUnused
                                     << QStringList{kQuestion, kComplete} << QStringList{};
    // The second run finds nothing unused, so it asks and then reports nothing to remove; only the
    // two used gauges remain listed.
    QTest::newRow("two runs in a row") << int(Msg::AnswerYes) << false << true << 2 << kUnused
                                       << QStringList{kQuestion, kComplete, kQuestion, kNothingToRemove}
                                       << QStringList{u"CLOCK"_s, u"Compass"_s};
}

// Radio.gau is read-only and has a lower-case extension: it is deleted, and saved as Radio.GAU.
void tst_CleanRun::cleanRun()
{
    QFETCH(int, answer);
    QFETCH(bool, everyGaugeUsed);
    QFETCH(bool, withBackup);
    QFETCH(int, runs);
    QFETCH(QStringList, deleted);
    QFETCH(QStringList, expectedPrompts);
    QFETCH(QStringList, shownAfter);

    // Written before any analysis, so cmdTest sees every gauge as used.
    if (everyGaugeUsed)
        m_tree->writeFile(kInstallation + "AIRCRAFT/Cessna/panel.cfg", kPanelUsingAll);
    if (withBackup)
        confirmFolder(u"C:\\Backup"_s);
    // cmdTest analyses first, so lblSpace is filled and the clean run has a list to work on.
    click(u"cmdTest"_s);
    const QString spaceBefore = label(u"lblSpace"_s);
    // Forgets any box from setup, so only the clean runs' boxes are compared.
    m_recorder->clear();
    m_recorder->setAnswer(answer);

    for (int run = 0; run < runs; ++run)
        click(u"cmdClean"_s);

    QCOMPARE(m_recorder->prompts(), expectedPrompts);
    for (const MsgBoxRecorder::Box &box : boxes()) {
        QCOMPARE(box.title, u"Dialtrim"_s);
        // 36 for the Yes/No question, 64 for every other box.
        QCOMPARE(box.flags, box.prompt == kQuestion ? 36 : 64);
    }
    QCOMPARE(gaugeFiles(), without(allGauges(), deleted));
    // Backup copies carry ".GAU" names, so the row's deleted files are compared through
    // backupNames.
    QCOMPARE(filesIn(kBackup), withBackup ? backupNames(deleted) : QStringList{});
    QCOMPARE(strayGaugeFiles(), QStringList{});
    for (const QString &file : deleted) {
        // Each backup copy must hold the same bytes as the gauge it replaced.
        if (withBackup)
            QCOMPARE(read(kBackup + "/", backupName(file)), kGauges.at(bytes(file)));
    }
    QCOMPARE(gauList(), shownAfter);
    // lblSpace is left alone when nothing was deleted and emptied after a deletion.
    if (deleted.isEmpty())
        QCOMPARE(label(u"lblSpace"_s), spaceBefore);
    else
        QCOMPARE(label(u"lblSpace"_s), QString());
    // The progress window must be unloaded, not just hidden.
    QVERIFY(!progressWindow());
}

// --- the backup folder choice ----------------------------------------------------------------------

void tst_CleanRun::backupChoice_data()
{
    // Steps are "uncheck", or a dialog session: optional keys, then "confirm", "cancel" or
    // "close", joined by '+'.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("lblBackupDir");
    QTest::addColumn<QString>("cPathBackup"); // where the next clean run copies the gauges; empty: nowhere

    const QString folder = u"C:\\Backup"_s; // kBackup
    QTest::newRow("check, open a folder, Confirm") << QStringList{u"confirm"_s} << true << folder << folder;
    QTest::newRow("check, Cancel") << QStringList{u"cancel"_s} << false << QString() << QString();
    QTest::newRow("uncheck after a Confirm") << QStringList{u"confirm"_s, u"uncheck"_s} << false << folder << QString();
    QTest::newRow("check again after a Confirm, Cancel")
        << QStringList{u"confirm"_s, u"uncheck"_s, u"cancel"_s} << false << QString() << QString();
    // Closed by the window manager, not by a button: no handler runs and the box stays checked.
    QTest::newRow("closed by the window manager") << QStringList{u"close"_s} << true << QString() << QString();
    // Unchecking after a Confirm, then closing the reopened dialog, leaves the box checked and the
    // earlier folder in use.
    QTest::newRow("closed by the window manager after a Confirm")
        << QStringList{u"confirm"_s, u"uncheck"_s, u"close"_s} << true << folder << folder;
    // Enter and Escape do nothing; a button still ends the selection afterwards.
    QTest::newRow("Escape and Enter, then Confirm")
        << QStringList{u"escape+enter+confirm"_s} << true << folder << folder;
    QTest::newRow("Escape and Enter, then Cancel") << QStringList{u"escape+enter+cancel"_s} << false << QString() << QString();
}

void tst_CleanRun::backupChoice()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, checked);
    QFETCH(QString, lblBackupDir);
    QFETCH(QString, cPathBackup);

    auto *chkBackup = control<QCheckBox>(u"chkBackup"_s);
    int dialogs = 0;
    QStringList keysThatClosed;
    for (const QString &step : std::as_const(steps)) {
        // Unchecking a checked box must open no dialog.
        if (step == u"uncheck"_s) {
            QVERIFY(chkBackup->isChecked());
            QTest::mouseClick(chkBackup, Qt::LeftButton);
            QVERIFY(!QApplication::activeModalWidget());
            continue;
        }
        // Every other step opens one dialog, counted for m_dialogStarts.
        ++dialogs;
        const bool shown = clickBackup([&](BackupDirForm &dialog) {
            auto *dir = dialog.findChild<DirListBox *>(u"Dir"_s);
            dir->setPath(u"C:\\Backup");
            QStringList actions = step.split(u'+');
            // The last '+' part is the exit: "escape+enter+confirm" -> keys Escape and Return,
            // exit Confirm.
            const QString exit = actions.takeLast();
            for (const QString &key : std::as_const(actions)) {
                QTest::keyClick(dir, key == u"escape"_s ? Qt::Key_Escape : Qt::Key_Return);
                // Any key after which the dialog is gone is recorded; none is expected.
                if (!dialog.isVisible())
                    keysThatClosed << key;
            }
            if (exit == u"confirm"_s)
                QTest::mouseClick(dialog.findChild<QPushButton *>(u"cmdConfirm"_s), Qt::LeftButton);
            else if (exit == u"cancel"_s)
                QTest::mouseClick(dialog.findChild<QPushButton *>(u"cmdCancel"_s), Qt::LeftButton);
            else
                dialog.close();
        });
        QVERIFY(shown);
        // After each session no modal dialog is left open.
        QVERIFY(!QApplication::activeModalWidget());
    }
    QCOMPARE(keysThatClosed, QStringList{});
    QCOMPARE(chkBackup->isChecked(), checked);
    QCOMPARE(label(u"lblBackupDir"_s), lblBackupDir);
    // Every selection starts afresh, at the process's current folder.
    QCOMPARE(m_dialogStarts, QStringList(dialogs, u"C:\\Start"_s));
    QVERIFY(boxes().isEmpty());

    // The choice is what the clean run does: the unused gauges copied into cPathBackup, or nowhere.
    click(u"cmdClean"_s);
    QCOMPARE(m_recorder->prompts(), (QStringList{kQuestion, kComplete}));
    QCOMPARE(filesIn(kBackup), cPathBackup.isEmpty() ? QStringList{} : backupNames(kUnused));
    QCOMPARE(strayGaugeFiles(), QStringList{});
}

// --- failures --------------------------------------------------------------------------------------

namespace {

// A fault at the k-th distinct gauge file (a path ending in ".GAU") that an operation touches.
// An error of 0 makes the file vanish just before the operation instead.
struct Fault
{
    // Rows that inject nothing use Fault{}; k counts from 1.
    int op = -1;
    int k = 0;
    int error = 0;
};

} // namespace

// Lets Fault be a QTest data column.
Q_DECLARE_METATYPE(Fault)

void tst_CleanRun::faultStopsTheRunAndLosesNothing_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("backup");      // as chosen in the dialog; empty: none
    QTest::addColumn<QString>("arrangement"); // "remove backup", "backup holds Radio", or nothing
    QTest::addColumn<QString>("inMessage");
    QTest::addColumn<QStringList>("copied");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QString>("vanished");

    using platform::FileOp;
    const QString backup = u"C:\\Backup"_s;
    // The three unused gauges in the order the run touches them: Alpha, then Radio, then zulu.
    const QStringList all{u"Alpha.GAU"_s, u"Radio.gau"_s, u"zulu.gau"_s};
    const QStringList none;
    QTest::newRow("1st copy: disk full") << Fault{int(FileOp::CopyWrite), 1, ENOSPC} << backup << QString()
                                         << u"Cannot copy C:\\Backup\\Alpha.GAU: No space left on device"_s
                                         << none << none << QString();
    // The third copy fails after Alpha and Radio were copied, and nothing is deleted.
    QTest::newRow("3rd copy: disk full") << Fault{int(FileOp::CopyWrite), 3, ENOSPC} << backup << QString()
                                         << u"zulu.GAU: No space left"_s << QStringList{u"Alpha.GAU"_s, u"Radio.gau"_s}
                                         << none << QString();
    QTest::newRow("2nd gauge vanishes before its copy")
        << Fault{int(FileOp::CopyRead), 2, 0} << backup << QString() << u"Radio.gau: No such file"_s
        << QStringList{u"Alpha.GAU"_s} << none << u"Radio.gau"_s;
    // With a backup, all three copies are made before the first deletion fails.
    QTest::newRow("1st deletion: permission denied")
        << Fault{int(FileOp::Delete), 1, EACCES} << backup << QString()
        << u"Cannot delete C:\\FS98\\GAUGES\\Alpha.GAU: Permission denied"_s << all << none << QString();
    QTest::newRow("3rd deletion: permission denied")
        << Fault{int(FileOp::Delete), 3, EACCES} << backup << QString() << u"zulu.gau: Permission denied"_s << all
        << QStringList{u"Alpha.GAU"_s, u"Radio.gau"_s} << QString();
    QTest::newRow("2nd deletion without backup: permission denied")
        << Fault{int(FileOp::Delete), 2, EACCES} << QString() << QString() << u"Radio.gau: Permission denied"_s
        << none << QStringList{u"Alpha.GAU"_s} << QString();
    QTest::newRow("2nd attribute read: permission denied")
        << Fault{int(FileOp::ReadAttributes), 2, EACCES} << backup << QString()
        << u"Cannot read attributes of C:\\FS98\\GAUGES\\Radio.gau"_s << all << QStringList{u"Alpha.GAU"_s} << QString();
    // Radio is the first gauge whose attributes are set, and Alpha is already deleted by then, so
    // Alpha's attributes were never set.
    QTest::newRow("read-only attribute cannot be cleared")
        << Fault{int(FileOp::SetAttributes), 1, EACCES} << QString() << QString()
        << u"Cannot set attributes of C:\\FS98\\GAUGES\\Radio.gau"_s << none << QStringList{u"Alpha.GAU"_s} << QString();
    QTest::newRow("2nd gauge vanishes before its deletion")
        << Fault{int(FileOp::ReadAttributes), 2, 0} << backup << QString() << u"Radio.gau: No such file"_s << all
        << QStringList{u"Alpha.GAU"_s} << u"Radio.gau"_s;
    QTest::newRow("backup folder missing") << Fault{} << backup << u"remove backup"_s << u"C:\\Backup"_s << none
                                           << none << QString();
    QTest::newRow("backup folder is GAUGES") << Fault{} << u"C:\\FS98\\GAUGES"_s << QString()
                                             << u"It is the GAUGES folder itself"_s << none << none << QString();
    // Nothing is copied, not even Alpha, so the clash with the existing name is found before the
    // first copy.
    QTest::newRow("backup folder holds one of the names")
        << Fault{} << backup << u"backup holds Radio"_s << u"Cannot copy C:\\Backup\\Radio.GAU: File exists"_s << none
        << none << QString();
}

void tst_CleanRun::faultStopsTheRunAndLosesNothing()
{
    QFETCH(Fault, fault);
    QFETCH(QString, backup);
    QFETCH(QString, arrangement);
    QFETCH(QString, inMessage);
    QFETCH(QStringList, copied);
    QFETCH(QStringList, deleted);
    QFETCH(QString, vanished);

    // The folder is chosen while it still exists; the arrangements below change it afterwards.
    if (!backup.isEmpty())
        confirmFolder(backup);
    if (arrangement == u"remove backup"_s)
        QVERIFY(QDir(qtText(m_tree->path(kBackup))).removeRecursively());
    if (arrangement == u"backup holds Radio"_s)
        m_tree->writeFile(kBackup + "/RADIO.GAU", "an older radio");
    // Backup contents before the run, to which the copies made are added.
    const QStringList backupBefore = filesIn(kBackup);

    QStringList seen;
    bool fired = false;
    {
        // Returning 0 lets the operation proceed. Only the row's operation on ".GAU" paths is
        // counted, by distinct path, and the hook fires once at the k-th. With k = 2 on CopyWrite,
        // Alpha passes and Radio's copy fails.
        platform::ScopedFaultHook hook([&](platform::FileOp op, std::u16string_view windowsPath) {
            const QString path = qt(windowsPath);
            if (fired || int(op) != fault.op || !path.endsWith(u".GAU"_s, Qt::CaseInsensitive))
                return 0;
            if (!seen.contains(path))
                seen << path;
            if (seen.indexOf(path) + 1 != fault.k)
                return 0;
            fired = true;
            // An error of 0 removes the host file and then lets the operation go ahead on the
            // missing file.
            if (fault.error == 0)
                ::unlink(m_fs->hostPath(windowsPath, u"find").c_str());
            return fault.error;
        });
        // The hook ends with this block, so the cmdTest below runs without faults.
        click(u"cmdClean"_s);
    }

    // The question, then one error box.
    QCOMPARE(boxes().size(), 2);
    // The second box is a critical one, whatever the fault.
    QCOMPARE(boxes()[1].flags, Msg::Critical);
    QCOMPARE(boxes()[1].title, u"Dialtrim"_s);
    QVERIFY2(boxes()[1].prompt.contains(inMessage), qPrintable(boxes()[1].prompt));
    QVERIFY(!progressWindow());

    // Which files are where: no partial or stray copy, nothing else gone.
    QStringList gone = deleted;
    if (!vanished.isEmpty())
        gone << vanished;
    QCOMPARE(gaugeFiles(), without(allGauges(), gone));
    QStringList expectedBackup = backupBefore + backupNames(copied);
    expectedBackup.sort();
    // Backup is checked only when it was chosen and not removed.
    if (arrangement != u"remove backup"_s && backup == u"C:\\Backup"_s)
        QCOMPARE(filesIn(kBackup), expectedBackup);
    if (arrangement == u"backup holds Radio"_s)
        QCOMPARE(m_tree->read(kBackup + "/RADIO.GAU"), std::string("an older radio"));
    // With a backup folder every gauge is still in GAUGES or has an identical copy there; a used
    // gauge always stays.
    for (const auto &[file, content] : kGauges) {
        const QString name = qtText(file);
        // A vanished gauge, and a gauge deleted with no backup, have nothing left to compare.
        if (name == vanished || (backup.isEmpty() && deleted.contains(name)))
            continue;
        const bool kept = m_tree->read(kInstallation + "GAUGES/" + file) == content;
        const bool saved = !backup.isEmpty() && read(kBackup + "/", backupName(name)) == content;
        QVERIFY2(kept || (saved && !kUsed.contains(name)), qPrintable(name));
    }

    // The window still works.
    click(u"cmdTest"_s);
    // Analysing again asks no box.
    QCOMPARE(boxes().size(), 2);
    QCOMPARE(gauList().size(), kGauges.size() - gone.size());
    // The run stopped with an unused gauge still in GAUGES, so a '*' row comes first.
    QVERIFY(gauList().first().startsWith(u'*'));
}

QTEST_MAIN(tst_CleanRun)
#include "tst_cleanrun.moc"
