/*
 * Tests MainForm end to end against a temporary prefix that holds the same installation under
 * C:\FS98 and D:\FS98. It also has C:\Other with no installation, and drives D: and E:, where E:'s
 * folder never exists. init points WINEPREFIX at the prefix, and makeForm builds the file system
 * from the environment, so setRegistry must write the recorded path before load reads it. Message
 * boxes go to a MsgBoxRecorder whose callback copies the gauge list and progress window state into
 * m_atBoxes, so a test sees what was on screen at each box.
 */
#include "DirListBox.h"
#include "DriveListBox.h"
#include "MainForm.h"
#include "MsgBox.h"
#include "SortedListBox.h"
#include "Twips.h"

#include "analysis/Views.h"
#include "platform/DriveMap.h"
#include "platform/FaultSeam.h"
#include "platform/WinFileSystem.h"

#include "Controls.h"
#include "Fixtures.h"
#include "MsgBoxRecorder.h"
#include "TempTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

namespace Msg = GauModule::Msg;

namespace {

const QString kPrompt = QStringLiteral("Please select the directory in wich your Flight Simulator 98 resides...");
const QString kFound = QStringLiteral("Flight Simulator 98 found");
const QString kInvalid = QStringLiteral("Invalid Flight Simulator 98 directory");
// The "\r" is part of the expected text, so the comparison needs it exactly.
const QString kNothingToRemove = QStringLiteral("There aren't gauges to remove...\r"
                                                "Anyway, if you want to recover some disk space, you can delete me. :-)");
// The panel gets two more gauge lines naming Radio and ZULU. Together with the Cessna panel's own
// gauges, this makes every sample gauge used, so a run finds nothing to remove.
const QByteArray kPanelUsingAll = fixtures::cessnaPanel() + "gauge02=Radio,3,3\r\ngauge03=ZULU,4,4\r\n";

// What the window showed as it asked for a message box.
struct AtBox
{
    // The gauge list entries at the moment the box was asked for.
    QStringList gauList;
    // True only when the progress form was loaded and its window visible.
    bool progressShown = false;
    QString progressText;
};

std::vector<TempTree::Entry> installation(const QString &root)
{
    return fixtures::installation(root, fixtures::cessnaPanel(), fixtures::sampleGauges());
}

} // namespace

class tst_MainForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startUp_data();
    void startUp();
    void startUpFailureIsReported();
    void everyDirChangeSwitchesLabelAndButtons();
    void driveNotReadyChangesNothing();
    void driveChangeOpensTheDrive();
    void gauListOrder_data();
    void gauListOrder();
    void layoutInTwips_data();
    void layoutInTwips();
    void captionsToolTipsAndFonts();
    void textsFitTheirControls();
    void keyboard();
    void analysisRun();
    void analysisRunWithNothingToRemove_data();
    void analysisRunWithNothingToRemove();
    void analysisRunsDoNotMix();
    void clickDuringARunIsDropped();
    void failureDuringTestLeavesTheProgramRunning_data();
    void failureDuringTestLeavesTheProgramRunning();

private:
    void setRegistry(const QString &path);
    MainForm &makeForm();
    [[nodiscard]] MainForm &loadedForm(const QString &recordedPath);
    template <typename T>
    [[nodiscard]] T *control(const QString &name) const
    {
        return requireChild<T>(m_form.get(), name);
    }
    [[nodiscard]] QString label(const QString &name) const { return control<QLabel>(name)->text(); }
    [[nodiscard]] bool buttonsEnabled() const;
    [[nodiscard]] QStringList gauList() const { return control<SortedListBox>(QStringLiteral("GauList"))->entries(); }
    // Clicks Test with the mouse; the whole run happens inside this call.
    void clickTest();
    [[nodiscard]] const QList<MsgBoxRecorder::Box> &boxes() const { return m_recorder->boxes(); }

    std::unique_ptr<TempTree> m_tree;
    QString m_savedCurrent;
    std::unique_ptr<platform::WinFileSystem> m_fs;
    std::unique_ptr<MainForm> m_form;
    std::unique_ptr<MsgBoxRecorder> m_recorder;
    // Cleared in init so indexes line up with the new recorder's boxes.
    QList<AtBox> m_atBoxes; // one for each of the recorder's boxes
};

void tst_MainForm::init()
{
    m_savedCurrent = QDir::currentPath();
    m_tree = std::make_unique<TempTree>();
    const QString prefix = m_tree->makeWinePrefix();
    m_tree->add(installation(QStringLiteral("prefix/drive_c/FS98")));
    m_tree->add(installation(QStringLiteral("d/FS98")));
    m_tree->add({{QStringLiteral("prefix/drive_c/Other/"), {}}, {QStringLiteral("d/Start/"), {}}});
    m_tree->addDrive(QLatin1Char('d'), m_tree->path(QStringLiteral("d")));
    m_tree->addDrive(QLatin1Char('e'), m_tree->path(QStringLiteral("no-medium")));
    // makeForm uses DriveMap::fromEnvironment, which finds the prefix through this variable.
    qputenv("WINEPREFIX", QFile::encodeName(prefix));
    m_atBoxes.clear();
    // The callback runs as each box is asked for. It checks isLoaded before touching window(),
    // because the progress form may not be loaded.
    m_recorder = std::make_unique<MsgBoxRecorder>([this] {
        const MsgForm &progress = m_form->progress();
        m_atBoxes << AtBox{gauList(), progress.isLoaded() && progress.window()->isVisible(), progress.text()};
    });
}

void tst_MainForm::cleanup()
{
    // The form goes first because it holds a reference to *m_fs. The tree goes last, after the
    // working directory and environment are reset.
    m_form.reset();
    m_fs.reset();
    m_recorder.reset();
    QDir::setCurrent(m_savedCurrent);
    qunsetenv("WINEPREFIX");
    m_tree.reset();
}

void tst_MainForm::setRegistry(const QString &path)
{
    // Writes the prefix's system.reg with the recorded installation path. Tests call it before
    // load so the form reads the new value.
    m_tree->writeFile(QStringLiteral("prefix/system.reg"), fixtures::registryWithPath(path));
}

MainForm &tst_MainForm::makeForm()
{
    m_fs = std::make_unique<platform::WinFileSystem>(platform::DriveMap::fromEnvironment());
    m_form = std::make_unique<MainForm>(*m_fs);
    return *m_form;
}

MainForm &tst_MainForm::loadedForm(const QString &recordedPath)
{
    setRegistry(recordedPath);
    // Construction alone does not apply the recorded path; load does.
    makeForm().load();
    return *m_form;
}

bool tst_MainForm::buttonsEnabled() const
{
    const bool test = control<QPushButton>(QStringLiteral("cmdTest"))->isEnabled();
    const bool clean = control<QPushButton>(QStringLiteral("cmdClean"))->isEnabled();
    // Test and Clean must always be enabled together. qFatal stops the whole run rather than just
    // failing one check.
    if (test != clean)
        qFatal("cmdTest and cmdClean differ");
    return test;
}

void tst_MainForm::clickTest()
{
    QTest::mouseClick(control<QPushButton>(QStringLiteral("cmdTest")), Qt::LeftButton);
}

void tst_MainForm::startUp_data()
{
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<bool>("startOnD");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("lblFS98");
    QTest::addColumn<bool>("enabled");
    // How many times Dir emits changed during load.
    QTest::addColumn<int>("dirChanges");

    QTest::newRow("recorded and valid") << QStringLiteral("C:\\FS98") << false << QStringLiteral("C:\\FS98") << kFound << true << 1;
    QTest::newRow("recorded with backslash") << QStringLiteral("c:\\fs98\\") << false << QStringLiteral("C:\\FS98") << kFound << true << 1;
    QTest::newRow("not recorded") << QString() << false << QStringLiteral("C:\\") << kPrompt << true << 0;
    QTest::newRow("recorded empty") << QStringLiteral("") << false << QStringLiteral("C:\\") << kPrompt << true << 0;
    QTest::newRow("recorded but missing") << QStringLiteral("C:\\Gone") << false << QStringLiteral("C:\\") << kPrompt << true << 0;
    QTest::newRow("recorded on a drive not ready") << QStringLiteral("E:\\FS98") << false << QStringLiteral("C:\\") << kPrompt << true << 0;
    // The folder exists but holds no installation. The list still moves there, but the label reads
    // invalid and the buttons are disabled.
    QTest::newRow("recorded, no installation") << QStringLiteral("C:\\Other") << false << QStringLiteral("C:\\Other") << kInvalid << false << 1;
    QTest::newRow("on another drive") << QStringLiteral("D:\\FS98") << false << QStringLiteral("D:\\FS98") << kFound << true << 1;
    // The list starts on D:\Start. Load ends on C:\FS98 after two changed signals, with the drive
    // box on c:.
    QTest::newRow("started on drive D") << QStringLiteral("C:\\FS98") << true << QStringLiteral("C:\\FS98") << kFound << true << 2;
}

void tst_MainForm::startUp()
{
    QFETCH(QString, recorded);
    QFETCH(bool, startOnD);
    QFETCH(QString, dir);
    QFETCH(QString, lblFS98);
    QFETCH(bool, enabled);
    QFETCH(int, dirChanges);

    if (startOnD)
        QVERIFY(QDir::setCurrent(m_tree->path(QStringLiteral("d/Start"))));
    setRegistry(recorded);
    MainForm &form = makeForm();
    auto *dirList = control<DirListBox>(QStringLiteral("Dir"));
    // Before load, the list shows the host's current folder seen through the drive map.
    QCOMPARE(dirList->path(), startOnD ? QStringLiteral("D:\\Start") : QStringLiteral("C:\\"));
    QSignalSpy changes(dirList, &DirListBox::changed);

    form.load();
    QCOMPARE(changes.count(), dirChanges);
    QCOMPARE(dirList->path(), dir);
    QVERIFY(control<DriveListBox>(QStringLiteral("Drive"))->drive().startsWith(QStringLiteral("c:")));
    QCOMPARE(label(QStringLiteral("lblFS98")), lblFS98);
    QCOMPARE(buttonsEnabled(), enabled);
    // load leaves all run results empty; only a run fills them.
    QCOMPARE(form.fields().nGauToClean, qint16(0));
    QCOMPARE(form.fields().cPathBackup, QString());
    QCOMPARE(form.fields().cPathFS98, QString());
    QVERIFY(!control<QCheckBox>(QStringLiteral("chkBackup"))->isChecked());
    QVERIFY(gauList().isEmpty());
    QCOMPARE(label(QStringLiteral("lblSpace")), QString());
    QCOMPARE(label(QStringLiteral("lblBackupDir")), QString());
    QVERIFY(boxes().isEmpty());
}

void tst_MainForm::startUpFailureIsReported()
{
    // A prefix without drive C: cannot select it; the window still opens on what it has.
    QFile::remove(m_tree->path(QStringLiteral("prefix/dosdevices/c:")));
    setRegistry(QStringLiteral("D:\\FS98"));
    MainForm &form = makeForm();
    form.load();
    // Load reports a single critical box naming C:. The form still works afterwards: D:\FS98 is
    // found once it is set.
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes()[0].flags, Msg::Critical);
    QCOMPARE(boxes()[0].title, QStringLiteral("Dialtrim"));
    QVERIFY2(boxes()[0].prompt.contains(QStringLiteral("C:")), qPrintable(boxes()[0].prompt));
    form.show();
    control<DirListBox>(QStringLiteral("Dir"))->setPath(QStringLiteral("D:\\FS98"));
    QCOMPARE(label(QStringLiteral("lblFS98")), kFound);
}

void tst_MainForm::everyDirChangeSwitchesLabelAndButtons()
{
    (void)loadedForm(QStringLiteral("C:\\FS98"));
    auto *dir = control<DirListBox>(QStringLiteral("Dir"));
    // Each change re-evaluates the folder. GAUGES inside an installation is not one itself, so it
    // counts as invalid.
    const QList<std::pair<QString, bool>> steps{{QStringLiteral("C:\\Other"), false},
                                                {QStringLiteral("C:\\FS98"), true},
                                                {QStringLiteral("C:\\FS98\\GAUGES"), false},
                                                {QStringLiteral("D:\\FS98"), true},
                                                {QStringLiteral("C:\\"), false}};
    for (const auto &[path, found] : steps) {
        dir->setPath(path);
        QCOMPARE(label(QStringLiteral("lblFS98")), found ? kFound : kInvalid);
        QCOMPARE(buttonsEnabled(), found);
    }
}

void tst_MainForm::driveNotReadyChangesNothing()
{
    MainForm &form = loadedForm(QStringLiteral("C:\\FS98"));
    form.show();
    auto *drive = control<DriveListBox>(QStringLiteral("Drive"));
    auto *dir = control<DirListBox>(QStringLiteral("Dir"));
    QSignalSpy changes(dir, &DirListBox::changed);
    // setCurrentIndex goes through the same path as a user pick, not through setDrive.
    drive->setCurrentIndex(drive->findText(QStringLiteral("e:"), Qt::MatchStartsWith)); // as the user picks it
    QVERIFY(drive->drive().startsWith(QStringLiteral("e:")));
    QCOMPARE(dir->path(), QStringLiteral("C:\\FS98"));
    // A drive that is not ready leaves the folder, label and buttons as they were, and shows no
    // message box.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(label(QStringLiteral("lblFS98")), kFound);
    QVERIFY(buttonsEnabled());
    QVERIFY(boxes().isEmpty());
}

void tst_MainForm::driveChangeOpensTheDrive()
{
    (void)loadedForm(QStringLiteral("C:\\FS98"));
    auto *drive = control<DriveListBox>(QStringLiteral("Drive"));
    // Picking D: opens its root, which holds no installation.
    drive->setDrive(QStringLiteral("D:"));
    QCOMPARE(control<DirListBox>(QStringLiteral("Dir"))->path(), QStringLiteral("D:\\"));
    QCOMPARE(label(QStringLiteral("lblFS98")), kInvalid);
    QVERIFY(!buttonsEnabled());
}

void tst_MainForm::gauListOrder_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("shown");
    // Entries marked with "*" come first, then the rest, each group in case-insensitive order.
    const QStringList sorted{QStringLiteral("*Clock"), QStringLiteral("alpha"), QStringLiteral("Zulu")};
    QTest::newRow("in order") << sorted << sorted;
    QTest::newRow("reversed") << QStringList{sorted[2], sorted[1], sorted[0]} << sorted;
    QTest::newRow("mark last") << QStringList{sorted[1], sorted[2], sorted[0]} << sorted;
    QTest::newRow("digits and marks")
        << QStringList{QStringLiteral("747_ADI"), QStringLiteral("*zeta"), QStringLiteral("b"), QStringLiteral("*Alpha")}
        << QStringList{QStringLiteral("*Alpha"), QStringLiteral("*zeta"), QStringLiteral("747_ADI"), QStringLiteral("b")};
}

void tst_MainForm::gauListOrder()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, shown);
    MainForm &form = makeForm();
    for (const QString &item : added)
        form.addGauListItem(item);
    QCOMPARE(gauList(), shown);
    form.clearGauList();
    QVERIFY(gauList().isEmpty());
}

void tst_MainForm::layoutInTwips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    // When true, only the position follows the twips; the size comes from the widget's sizeHint.
    QTest::addColumn<bool>("sizesItself");
    QTest::newRow("lblFS98") << QStringLiteral("lblFS98") << QRect(120, 120, 5355, 255) << false;
    QTest::newRow("Drive") << QStringLiteral("Drive") << QRect(120, 480, 855, 315) << false;
    QTest::newRow("chkBackup") << QStringLiteral("chkBackup") << QRect(1080, 480, 1095, 255) << false;
    QTest::newRow("lblBackupDir") << QStringLiteral("lblBackupDir") << QRect(2160, 480, 3375, 255) << false;
    QTest::newRow("Dir") << QStringLiteral("Dir") << QRect(120, 840, 4095, 1890) << false;
    QTest::newRow("cmdTest") << QStringLiteral("cmdTest") << QRect(4320, 840, 1095, 375) << false;
    QTest::newRow("cmdClean") << QStringLiteral("cmdClean") << QRect(4320, 1320, 1095, 375) << false;
    QTest::newRow("cmdAbout") << QStringLiteral("cmdAbout") << QRect(4320, 2400, 1095, 375) << false;
    QTest::newRow("Label2") << QStringLiteral("Label2") << QRect(120, 2880, 1260, 195) << true;
    QTest::newRow("Label3") << QStringLiteral("Label3") << QRect(1440, 2880, 3210, 195) << true;
    QTest::newRow("GauList") << QStringLiteral("GauList") << QRect(120, 3120, 5295, 1035) << false;
    QTest::newRow("lblSpace") << QStringLiteral("lblSpace") << QRect(120, 4200, 5295, 255) << false;
}

void tst_MainForm::layoutInTwips()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(bool, sizesItself);
    MainForm &form = makeForm();
    const int dpiX = form.logicalDpiX();
    const int dpiY = form.logicalDpiY();
    // The window is 5535 by 4500 twips, converted separately with the horizontal and vertical DPI.
    QCOMPARE(form.size(), QSize(Twips::toPixels(5535, dpiX), Twips::toPixels(4500, dpiY)));
    const QWidget *widget = control<QWidget>(name);
    const QRect expected(Twips::toPixels(twips.left(), dpiX), Twips::toPixels(twips.top(), dpiY),
                         Twips::toPixels(twips.width(), dpiX), Twips::toPixels(twips.height(), dpiY));
    if (sizesItself) {
        QCOMPARE(widget->pos(), expected.topLeft());
        QCOMPARE(widget->size(), widget->sizeHint());
    } else {
        QCOMPARE(widget->geometry(), expected);
    }
    // At 96 DPI a pixel is 15 twips.
    QCOMPARE(Twips::toPixels(5535, 96), 369);
    QCOMPARE(Twips::toPixels(4500, 96), 300);
    // At 144 DPI a pixel is 10 twips, so 1095 gives 109.5, which rounds to 110.
    QCOMPARE(Twips::toPixels(1095, 144), 110);
}

void tst_MainForm::captionsToolTipsAndFonts()
{
    MainForm &form = makeForm();
    QCOMPARE(form.windowTitle(), QStringLiteral("Dialtrim v1.3"));
    QVERIFY(!form.windowIcon().isNull());
    QCOMPARE(label(QStringLiteral("lblFS98")), kPrompt);
    QVERIFY(control<QLabel>(QStringLiteral("lblFS98"))->wordWrap());
    QCOMPARE(label(QStringLiteral("Label2")), QStringLiteral("Gauges found:"));
    QCOMPARE(label(QStringLiteral("Label3")), QStringLiteral("( Gauges marked with a \"*\" will be deleted... )"));
    const auto *test = control<QPushButton>(QStringLiteral("cmdTest"));
    const auto *clean = control<QPushButton>(QStringLiteral("cmdClean"));
    const auto *about = control<QPushButton>(QStringLiteral("cmdAbout"));
    QCOMPARE(test->text(), QStringLiteral("&Test"));
    QCOMPARE(test->toolTip(), QStringLiteral("Search for unused gauges and fill the list below"));
    QCOMPARE(clean->text(), QStringLiteral("&Clean now!!!"));
    QCOMPARE(clean->toolTip(), QStringLiteral("Search for unused guages and delete them"));
    QCOMPARE(about->text(), QStringLiteral("&About"));
    QCOMPARE(control<QCheckBox>(QStringLiteral("chkBackup"))->text(), QStringLiteral("&Backup to"));
    for (const QPushButton *button : {test, clean, about}) {
        // No button is default or auto-default, so Return never presses one; the keyboard test
        // relies on this.
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
        QVERIFY(button->isEnabled());
    }
    const QFont label2 = control<QLabel>(QStringLiteral("Label2"))->font();
    QCOMPARE(label2.weight(), QFont::Bold);
    // 8.25 points, bold.
    QCOMPARE(label2.pointSizeF(), 8.25);
    QCOMPARE(control<QLabel>(QStringLiteral("Label3"))->font().weight(), QFont::Normal);
}

void tst_MainForm::textsFitTheirControls()
{
    MainForm &form = makeForm();
    const auto fitsOneLine = [](const QWidget *widget, const QString &text, int margin) {
        return widget->fontMetrics().horizontalAdvance(text) + margin <= widget->width();
    };
    // The prompt wraps within its label's height, which holds one line.
    const auto *lblFS98 = control<QLabel>(QStringLiteral("lblFS98"));
    for (const QString &text : {kPrompt, kFound, kInvalid}) {
        // A rectangle as wide as the label and very tall yields the height the text needs when
        // wrapped at that width.
        const QRect needed = lblFS98->fontMetrics().boundingRect(QRect(0, 0, lblFS98->width(), 10000),
                                                                 Qt::TextWordWrap, text);
        QVERIFY2(needed.height() <= lblFS98->height(), qPrintable(text));
    }
    for (const auto &[name, caption] : {std::pair{"cmdTest", "Test"}, {"cmdClean", "Clean now!!!"}, {"cmdAbout", "About"}})
        QVERIFY2(fitsOneLine(control<QWidget>(QString::fromLatin1(name)), QString::fromLatin1(caption), 6), name);
    const auto *chkBackup = control<QWidget>(QStringLiteral("chkBackup"));
    QVERIFY(chkBackup->sizeHint().width() <= chkBackup->width());
    QVERIFY(fitsOneLine(control<QWidget>(QStringLiteral("lblSpace")),
                        QStringLiteral("If you will delete unused gauges, you will free up to 99999 Kb"), 0));
    for (const char *name : {"Label2", "Label3"}) {
        const QWidget *label = control<QWidget>(QString::fromLatin1(name));
        QVERIFY2(label->geometry().right() < form.width(), name);
        // The self-sizing labels are at most 255 twips tall, and Label2 must end before Label3
        // starts.
        QVERIFY2(label->height() <= Twips::toPixels(255, form.logicalDpiY()), name);
    }
    QVERIFY(control<QWidget>(QStringLiteral("Label2"))->geometry().right()
            < control<QWidget>(QStringLiteral("Label3"))->geometry().left());
}

void tst_MainForm::keyboard()
{
    MainForm &form = loadedForm(QStringLiteral("C:\\FS98"));
    form.show();
    // The window is made active so it has keyboard focus, which the Tab and access key checks
    // need.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(QStringLiteral("Drive")));

    QStringList order;
    // Seven Tab presses visit all seven focusable controls and wrap back to Drive.
    for (int i = 0; i < 7; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, (QStringList{QStringLiteral("Drive"), QStringLiteral("Dir"), QStringLiteral("cmdClean"),
                                 QStringLiteral("cmdTest"), QStringLiteral("GauList"), QStringLiteral("cmdAbout"),
                                 QStringLiteral("chkBackup")}));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Drive"));

    // Enter and Escape start no command.
    QSignalSpy tests(control<QPushButton>(QStringLiteral("cmdTest")), &QPushButton::clicked);
    // Return and Escape go to GauList. With no default button, neither one clicks Test.
    QTest::keyClick(control<QWidget>(QStringLiteral("GauList")), Qt::Key_Return);
    QTest::keyClick(control<QWidget>(QStringLiteral("GauList")), Qt::Key_Escape);
    QCOMPARE(tests.count(), 0);

    // Access keys: Alt+T presses "&Test" (the click itself follows the button's press animation).
    auto *test = control<QPushButton>(QStringLiteral("cmdTest"));
    QVERIFY(!test->isDown());
    // The access key works from whichever control has focus. Checking isDown avoids waiting for
    // the delayed clicked signal.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
    QVERIFY(test->isDown());
}

void tst_MainForm::analysisRun()
{
    MainForm &form = loadedForm(QStringLiteral("C:\\FS98"));
    form.show();
    // A stale value is set first, to show that the run replaces it with its own count.
    form.fields().nGauToClean = 7;
    clickTest();
    // Radio and zulu are unused: they are marked and sort first. CLOCK and Compass are used.
    QCOMPARE(gauList(), (QStringList{QStringLiteral("*Radio"), QStringLiteral("*zulu"), QStringLiteral("CLOCK"),
                                     QStringLiteral("Compass")}));
    QCOMPARE(label(QStringLiteral("lblSpace")), QStringLiteral("If you will delete unused gauges, you will free up to 3 Kb"));
    QCOMPARE(form.fields().nGauToClean, qint16(2));
    // The run stores the installation path with a trailing backslash.
    QCOMPARE(form.fields().cPathFS98, QStringLiteral("C:\\FS98\\"));
    QVERIFY(!form.progress().isLoaded());
    QVERIFY(boxes().isEmpty());

    // Another folder afterwards changes nothing of the result.
    control<DirListBox>(QStringLiteral("Dir"))->setPath(QStringLiteral("C:\\Other"));
    QCOMPARE(gauList().size(), 4);
    QCOMPARE(form.fields().nGauToClean, qint16(2));
    QVERIFY(!label(QStringLiteral("lblSpace")).isEmpty());
}

void tst_MainForm::analysisRunWithNothingToRemove_data()
{
    QTest::addColumn<bool>("noGaugeFiles");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("every gauge used") << false
                                      << QStringList{QStringLiteral("CLOCK"), QStringLiteral("Compass"),
                                                     QStringLiteral("Radio"), QStringLiteral("zulu")};
    QTest::newRow("no gauge files") << true << QStringList{};
}

void tst_MainForm::analysisRunWithNothingToRemove()
{
    QFETCH(bool, noGaugeFiles);
    QFETCH(QStringList, shown);
    m_tree->writeFile(QStringLiteral("prefix/drive_c/FS98/AIRCRAFT/Cessna/panel.cfg"), kPanelUsingAll);
    if (noGaugeFiles) {
        QDir gauges(m_tree->path(QStringLiteral("prefix/drive_c/FS98/GAUGES")));
        // Deletes every file in GAUGES, so the run finds no gauges to list.
        for (const QString &file : gauges.entryList(QDir::Files))
            QVERIFY(gauges.remove(file));
    }
    MainForm &form = loadedForm(QStringLiteral("C:\\FS98"));
    form.show();
    clickTest();
    QCOMPARE(boxes().size(), 1);
    const MsgBoxRecorder::Box &box = boxes()[0];
    QCOMPARE(box.prompt, kNothingToRemove);
    QCOMPARE(box.flags, 64);
    QCOMPARE(box.title, QStringLiteral("Dialtrim"));
    const AtBox &atBox = m_atBoxes[0];
    // The list is filled before the message is asked for.
    QCOMPARE(atBox.gauList, shown); // the list is filled before the message
    // The progress window is still visible when the message appears, and it is unloaded only
    // afterwards.
    QVERIFY(atBox.progressShown);   // while the progress window still shows its last text
    QVERIFY(!atBox.progressText.isEmpty());
    QCOMPARE(gauList(), shown);
    QCOMPARE(label(QStringLiteral("lblSpace")), QString());
    QCOMPARE(form.fields().nGauToClean, qint16(0));
    QVERIFY(!form.progress().isLoaded());
}

void tst_MainForm::analysisRunsDoNotMix()
{
    MainForm &form = loadedForm(QStringLiteral("C:\\FS98"));
    clickTest();
    const QStringList first = gauList();
    clickTest();
    // Running again on the same folder gives the same list, not a doubled one.
    QCOMPARE(gauList(), first);

    // An extra gauge makes D:'s installation differ, so the next list shows which folder was read.
    m_tree->writeFile(QStringLiteral("d/FS98/GAUGES/Extra.GAU"), "x");
    control<DirListBox>(QStringLiteral("Dir"))->setPath(QStringLiteral("D:\\FS98"));
    clickTest();
    // The list is replaced, not appended to. Extra is unused, so it is marked and sorts first.
    QCOMPARE(gauList(), (QStringList{QStringLiteral("*Extra"), QStringLiteral("*Radio"), QStringLiteral("*zulu"),
                                     QStringLiteral("CLOCK"), QStringLiteral("Compass")}));
    QCOMPARE(form.fields().cPathFS98, QStringLiteral("D:\\FS98\\"));
    QCOMPARE(form.fields().nGauToClean, qint16(3));
}

void tst_MainForm::clickDuringARunIsDropped()
{
    m_tree->writeFile(QStringLiteral("prefix/drive_c/FS98/AIRCRAFT/Cessna/panel.cfg"), kPanelUsingAll);
    MainForm &form = loadedForm(QStringLiteral("C:\\FS98"));
    form.show();
    int asked = 0;
    // The hook answers every box. On the first box it clicks Test again while the run's box is
    // open.
    MsgBox::ScopedHook clicker([&](const QString &, int, const QString &) {
        if (++asked == 1)
            clickTest(); // inside the run's message box
        return Msg::AnswerOk;
    });
    clickTest();
    // Only one box was asked for, so the nested click started no second run.
    QCOMPARE(asked, 1);
    QVERIFY(!form.progress().isLoaded());
}

void tst_MainForm::failureDuringTestLeavesTheProgramRunning_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("where");
    QTest::newRow("panel file unreadable") << int(platform::FileOp::OpenText) << QStringLiteral("panel.cfg");
    QTest::newRow("aircraft folder unreadable") << int(platform::FileOp::List) << QStringLiteral("Cessna");
    QTest::newRow("gauge length unreadable") << int(platform::FileOp::Length) << QStringLiteral("Radio.gau");
}

void tst_MainForm::failureDuringTestLeavesTheProgramRunning()
{
    QFETCH(int, op);
    QFETCH(QString, where);
    MainForm &form = loadedForm(QStringLiteral("C:\\FS98"));
    form.show();
    {
        // Returns EACCES for the chosen operation on a matching path, which makes that operation
        // fail. Zero lets every other operation proceed.
        platform::ScopedFaultHook fault([&](platform::FileOp seen, const QString &path) {
            return int(seen) == op && path.contains(where, Qt::CaseInsensitive) ? EACCES : 0;
        });
        clickTest();
    }
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes()[0].flags, Msg::Critical);
    QCOMPARE(boxes()[0].title, QStringLiteral("Dialtrim"));
    QVERIFY2(boxes()[0].prompt.contains(where, Qt::CaseInsensitive), qPrintable(boxes()[0].prompt));
    // "Permission denied" is the system's text for EACCES, so the box carries the underlying error
    // as well as the path.
    QVERIFY2(boxes()[0].prompt.contains(QStringLiteral("Permission denied")), qPrintable(boxes()[0].prompt));
    // The error box comes after the progress window has been hidden.
    QVERIFY(!m_atBoxes[0].progressShown);
    QVERIFY(!form.progress().isLoaded());
    QVERIFY(form.isVisible());

    // The program goes on: the next run works.
    clickTest();
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(gauList().size(), 4);
    QCOMPARE(form.fields().nGauToClean, qint16(2));
}

QTEST_MAIN(tst_MainForm)
#include "tst_mainform.moc"
