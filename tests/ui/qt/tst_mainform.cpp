/*
 * Drives the main window through Qt Test against a temporary Wine prefix built in a scratch tree.
 * The cases cover start-up from the recorded registry path, folder and drive changes, layout in
 * twips, keyboard handling and full analysis runs. init builds the tree with two installations and
 * drives D and E, then points WINEPREFIX at it. makeForm builds the file system, registry and
 * window in that order, and cleanup removes them in reverse before it restores the working folder.
 * A MsgBoxRecorder catches every message box, and its callback records the gauge list and progress
 * window in m_atBoxes at the moment each box is asked for.
 */
#include "analysis/Views.h"
#include "platform/FaultSeam.h"
#include "platform/wine/DriveMap.h"
#include "platform/wine/PrefixFileSystem.h"
#include "platform/wine/WineRegistry.h"
#include "ui/qt/DirListBox.h"
#include "ui/qt/DriveListBox.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/MsgBox.h"
#include "ui/qt/QtText.h"
#include "ui/qt/Twips.h"
#include "ui/qt/WindowSetup.h"

#include "Controls.h"
#include "Fixtures.h"
#include "MsgBoxRecorder.h"
#include "QtFixtures.h"
#include "TempTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

using namespace Qt::StringLiterals;
using QtText::qt;
using QtText::view;

namespace Msg = GauModule::Msg;

namespace {

// The three texts lblFS98 switches between: the prompt before a valid folder is chosen, the found
// text, and the text for a chosen folder that holds no installation.
const QString kPrompt = u"Please select the directory in wich your Flight Simulator 98 resides..."_s;
const QString kFound = u"Flight Simulator 98 found"_s;
const QString kInvalid = u"Invalid Flight Simulator 98 directory"_s;
// Compared with the prompt the recorder receives, which still holds the \r; the box itself shows
// it as a line break.
const QString kNothingToRemove = u"There aren't gauges to remove...\r"
                                 u"Anyway, if you want to recover some disk space, you can delete me. :-)"_s;
// Adds Radio and ZULU to the Cessna panel so that every sample gauge is used. ZULU still matches
// the gauge listed as zulu. Tests write this over panel.cfg to get a run with nothing to remove.
const std::string kPanelUsingAll = fixtures::cessnaPanel() + "gauge02=Radio,3,3\r\ngauge03=ZULU,4,4\r\n";

// What the window showed as it asked for a message box.
struct AtBox
{
    QStringList gauList;
    // Read through the progress window helpers: whether that window was visible, and its text,
    // when the box was requested.
    bool progressShown = false;
    QString progressText;
};

// One installation under root, made of the Cessna panel and the sample gauges from the shared
// fixtures.
std::vector<TempTree::Entry> installation(std::string_view root)
{
    return fixtures::installation(root, fixtures::cessnaPanel(), fixtures::sampleGauges());
}

} // namespace

// Each private slot is one Qt Test case. A *_data slot feeds rows to the slot of the same name,
// and init and cleanup run around every row.
class tst_MainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startUp_data();
    void startUp();
    void startUpFailureIsReported();
    void everyDirChangeSwitchesLabelAndButtons();
    void driveChange_data();
    void driveChange();
    void gauListOrder_data();
    void gauListOrder();
    void layoutInTwips_data();
    void layoutInTwips();
    void windowCaptionsToolTipsAndFonts();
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
    void setRegistry(const std::string &path);
    // Builds the file system, registry and window from WINEPREFIX. The window is given the first
    // two by reference, so all three are kept as members.
    MainForm &makeForm();
    // Writes recordedPath into the registry first, because makeForm loads the registry when it
    // builds the window, and then calls load.
    [[nodiscard]] MainForm &loadedForm(const std::string &recordedPath);
    template <typename T>
    [[nodiscard]] T *control(const QString &name) const
    {
        return requireChild<T>(m_form.get(), name);
    }
    [[nodiscard]] QString label(const QString &name) const { return control<QLabel>(name)->text(); }
    // cmdTest and cmdClean are checked as a pair; if their states differ, the whole run aborts.
    [[nodiscard]] bool buttonsEnabled() const;
    [[nodiscard]] QStringList gauList() const { return rowsOf(control<QListWidget>(u"GauList"_s)); }
    void clickTest();
    // Clicks "&Test"; the texts the progress window showed as the run went to the disk, in order.
    [[nodiscard]] QStringList clickTestNotingProgress();
    [[nodiscard]] const QList<MsgBoxRecorder::Box> &boxes() const { return m_recorder->boxes(); }

    // Holds the prefix, the drives and the installations. It is reset last in cleanup, since every
    // other member points into it.
    std::unique_ptr<TempTree> m_tree;
    // The working folder before the test. cleanup restores it because startUp may move into
    // d/Start.
    QString m_savedCurrent;
    std::unique_ptr<platform::wine::PrefixFileSystem> m_fs;
    std::unique_ptr<platform::wine::WineRegistry> m_registry;
    std::unique_ptr<MainForm> m_form;
    std::unique_ptr<MsgBoxRecorder> m_recorder;
    QList<AtBox> m_atBoxes; // one for each of the recorder's boxes
};

// As the program starts.
void tst_MainForm::initTestCase()
{
    // Set once so that windowCaptionsToolTipsAndFonts can compare the window icon with the
    // application's icon.
    WindowSetup::useProgramIcon();
}

void tst_MainForm::init()
{
    m_savedCurrent = QDir::currentPath();
    m_tree = std::make_unique<TempTree>();
    // The returned prefix folder is exported as WINEPREFIX, where DriveMap::fromEnvironment finds
    // it.
    const std::string prefix = m_tree->makeWinePrefix();
    // Two installations: one on drive C inside the prefix, and one under the tree's d folder,
    // which is mapped as drive D.
    m_tree->add(installation("prefix/drive_c/FS98"));
    m_tree->add(installation("d/FS98"));
    // Other is a folder with no installation; d/Start is a folder that startUp can make current.
    m_tree->add({{"prefix/drive_c/Other/", {}}, {"d/Start/", {}}});
    m_tree->addDrive('d', m_tree->path("d"));
    // Drive E maps to a folder this setup never creates; the tests treat it as a drive not ready.
    m_tree->addDrive('e', m_tree->path("no-medium"));
    qputenv("WINEPREFIX", QByteArray::fromStdString(prefix));
    m_atBoxes.clear();
    // The recorder is made anew for each test. Its callback appends one snapshot per box, so
    // m_atBoxes[i] belongs to boxes()[i].
    m_recorder = std::make_unique<MsgBoxRecorder>([this] { m_atBoxes << AtBox{gauList(), progressShown(), progressText()}; });
}

void tst_MainForm::cleanup()
{
    // Removed in reverse order of building: the window first, then the registry and file system it
    // was given, then the recorder. The tree goes last, after the working folder has left it.
    m_form.reset();
    m_registry.reset();
    m_fs.reset();
    m_recorder.reset();
    QDir::setCurrent(m_savedCurrent);
    qunsetenv("WINEPREFIX");
    m_tree.reset();
}

void tst_MainForm::setRegistry(const std::string &path)
{
    m_tree->writeFile("prefix/system.reg", fixtures::registryWithPath(path));
}

// As the program makes them.
MainForm &tst_MainForm::makeForm()
{
    // fromEnvironment reads the WINEPREFIX set in init. The registry is loaded from that prefix's
    // folder, so system.reg must be written before this call.
    m_fs = std::make_unique<platform::wine::PrefixFileSystem>(platform::wine::DriveMap::fromEnvironment());
    m_registry = std::make_unique<platform::wine::WineRegistry>(
        platform::wine::WineRegistry::load(m_fs->driveMap().prefixFolder()));
    m_form = std::make_unique<MainForm>(*m_fs, *m_registry);
    return *m_form;
}

MainForm &tst_MainForm::loadedForm(const std::string &recordedPath)
{
    setRegistry(recordedPath);
    makeForm().load();
    return *m_form;
}

bool tst_MainForm::buttonsEnabled() const
{
    const bool test = control<QPushButton>(u"cmdTest"_s)->isEnabled();
    const bool clean = control<QPushButton>(u"cmdClean"_s)->isEnabled();
    if (test != clean)
        qFatal("cmdTest and cmdClean differ");
    return test;
}

void tst_MainForm::clickTest()
{
    QTest::mouseClick(control<QPushButton>(u"cmdTest"_s), Qt::LeftButton);
}

QStringList tst_MainForm::clickTestNotingProgress()
{
    QStringList shown;
    // The hook runs before each file operation and returns 0, so nothing fails. It only samples
    // the progress text, adding it when it is non-empty and differs from the last entry, so
    // repeats collapse. value(-1) on an empty list gives a default QString, so the first non-empty
    // text is always added.
    const platform::ScopedFaultHook watch([&](platform::FileOp, std::u16string_view) {
        if (const QString text = progressText(); !text.isEmpty() && shown.value(shown.size() - 1) != text)
            shown << text;
        return 0;
    });
    clickTest();
    return shown;
}

void tst_MainForm::startUp_data()
{
    // Columns: the path recorded in the registry (a null string for none), whether the test starts
    // with D:\Start current, the folder and label expected after load, whether the buttons are
    // enabled, and how many changed signals load emits.
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<bool>("startOnD");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("lblFS98");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("dirChanges");

    QTest::newRow("recorded and valid") << u"C:\\FS98"_s << false << u"C:\\FS98"_s << kFound << true << 1;
    QTest::newRow("recorded with backslash") << u"c:\\fs98\\"_s << false << u"C:\\FS98"_s << kFound << true << 1;
    QTest::newRow("not recorded") << QString() << false << u"C:\\"_s << kPrompt << true << 0;
    QTest::newRow("recorded empty") << u""_s << false << u"C:\\"_s << kPrompt << true << 0;
    QTest::newRow("recorded but missing") << u"C:\\Gone"_s << false << u"C:\\"_s << kPrompt << true << 0;
    QTest::newRow("recorded on a drive not ready") << u"E:\\FS98"_s << false << u"C:\\"_s << kPrompt << true << 0;
    QTest::newRow("recorded, no installation") << u"C:\\Other"_s << false << u"C:\\Other"_s << kInvalid << false << 1;
    QTest::newRow("on another drive") << u"D:\\FS98"_s << false << u"D:\\FS98"_s << kFound << true << 1;
    // Starting from D:\Start costs one more change than the first row.
    QTest::newRow("started on drive D") << u"C:\\FS98"_s << true << u"C:\\FS98"_s << kFound << true << 2;
}

void tst_MainForm::startUp()
{
    QFETCH(QString, recorded);
    QFETCH(bool, startOnD);
    QFETCH(QString, dir);
    QFETCH(QString, lblFS98);
    QFETCH(bool, enabled);
    QFETCH(int, dirChanges);

    // The window takes its first folder from the current working folder, as the check before load
    // shows.
    if (startOnD)
        QVERIFY(QDir::setCurrent(qtText(m_tree->path("d/Start"))));
    // A null QString means the registry holds no path value at all; the empty-string row records
    // an empty value.
    if (recorded.isNull())
        m_tree->writeFile("prefix/system.reg", fixtures::registryWithoutPath());
    else
        setRegistry(bytes(recorded));
    MainForm &form = makeForm();
    auto *dirList = control<DirListBox>(u"Dir"_s);
    QCOMPARE(qt(dirList->path()), startOnD ? u"D:\\Start"_s : u"C:\\"_s);
    // Created after makeForm, so only the changes made by load are counted.
    QSignalSpy changes(dirList, &DirListBox::changed);

    form.load();
    QCOMPARE(changes.count(), dirChanges);
    QCOMPARE(qt(dirList->path()), dir);
    // In every row, including the one whose folder is D:\FS98, the drive list reports c: after
    // load.
    QVERIFY(control<DriveListBox>(u"Drive"_s)->drive().startsWith(u"c:"_s));
    QCOMPARE(label(u"lblFS98"_s), lblFS98);
    QCOMPARE(buttonsEnabled(), enabled);
    // No backup folder: a clean run started now copies nothing (tst_cleanrun, "Yes without backup").
    QVERIFY(!control<QCheckBox>(u"chkBackup"_s)->isChecked());
    QVERIFY(gauList().isEmpty());
    QCOMPARE(label(u"lblSpace"_s), QString());
    QCOMPARE(label(u"lblBackupDir"_s), QString());
    QVERIFY(boxes().isEmpty());
}

void tst_MainForm::startUpFailureIsReported()
{
    // A prefix without drive C: cannot select it; the window still opens on what it has.
    QVERIFY(QFile::remove(qtText(m_tree->path("prefix/dosdevices/c:"))));
    setRegistry("D:\\FS98");
    MainForm &form = makeForm();
    form.load();
    // load reports the failure with a single critical box whose prompt names C:.
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes()[0].flags, Msg::Critical);
    QCOMPARE(boxes()[0].title, u"Dialtrim"_s);
    QVERIFY2(boxes()[0].prompt.contains(u"C:"_s), qPrintable(boxes()[0].prompt));
    // The window stays usable afterwards: a folder on D is still recognised.
    form.show();
    control<DirListBox>(u"Dir"_s)->setPath(u"D:\\FS98");
    QCOMPARE(label(u"lblFS98"_s), kFound);
}

void tst_MainForm::everyDirChangeSwitchesLabelAndButtons()
{
    (void)loadedForm("C:\\FS98");
    auto *dir = control<DirListBox>(u"Dir"_s);
    // Each step sets a folder and expects the label and both buttons to follow it. Only folders
    // that hold an installation count, so neither the GAUGES subfolder nor a drive root does.
    const QList<std::pair<QString, bool>> steps{{u"C:\\Other"_s, false},
                                                {u"C:\\FS98"_s, true},
                                                {u"C:\\FS98\\GAUGES"_s, false},
                                                {u"D:\\FS98"_s, true},
                                                {u"C:\\"_s, false}};
    for (const auto &[path, found] : steps) {
        dir->setPath(view(path));
        QCOMPARE(label(u"lblFS98"_s), found ? kFound : kInvalid);
        QCOMPARE(buttonsEnabled(), found);
    }
}

void tst_MainForm::driveChange_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("lblFS98");
    QTest::addColumn<bool>("enabled");
    // Picking D opens its root, which has no installation. Picking E, which is not ready, leaves
    // the folder, label and buttons as they were.
    QTest::newRow("another drive opens") << u"d:"_s << u"D:\\"_s << kInvalid << false;
    QTest::newRow("a drive not ready changes nothing") << u"e:"_s << u"C:\\FS98"_s << kFound << true;
}

void tst_MainForm::driveChange()
{
    QFETCH(QString, drive);
    QFETCH(QString, dir);
    QFETCH(QString, lblFS98);
    QFETCH(bool, enabled);
    loadedForm("C:\\FS98").show();
    auto *driveList = control<DriveListBox>(u"Drive"_s);
    auto *dirList = control<DirListBox>(u"Dir"_s);
    QSignalSpy changes(dirList, &DirListBox::changed);
    driveList->setCurrentIndex(driveList->findText(drive, Qt::MatchStartsWith)); // as the user picks it
    QVERIFY(driveList->drive().startsWith(drive));
    QCOMPARE(qt(dirList->path()), dir);
    // A changed signal is expected only when the folder moved away from C:\FS98.
    QCOMPARE(changes.count(), dir == u"C:\\FS98"_s ? 0 : 1);
    QCOMPARE(label(u"lblFS98"_s), lblFS98);
    QCOMPARE(buttonsEnabled(), enabled);
    QVERIFY(boxes().isEmpty());
}

void tst_MainForm::gauListOrder_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("shown");
    // The expected order ignores case and puts * and digits before letters. For example, alpha
    // comes before Zulu, and 747_ADI before b.
    const QStringList sorted{u"*Clock"_s, u"alpha"_s, u"Zulu"_s};
    QTest::newRow("in order") << sorted << sorted;
    QTest::newRow("reversed") << QStringList{sorted[2], sorted[1], sorted[0]} << sorted;
    QTest::newRow("mark last") << QStringList{sorted[1], sorted[2], sorted[0]} << sorted;
    QTest::newRow("digits and marks")
        << QStringList{u"747_ADI"_s, u"*zeta"_s, u"b"_s, u"*Alpha"_s}
        << QStringList{u"*Alpha"_s, u"*zeta"_s, u"747_ADI"_s, u"b"_s};
}

void tst_MainForm::gauListOrder()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, shown);
    // Items are added straight to a window that was never loaded, so nothing else fills the list.
    MainForm &form = makeForm();
    for (const QString &item : added)
        form.addGauListItem(view(item));
    QCOMPARE(gauList(), shown);
    form.clearGauList();
    QVERIFY(gauList().isEmpty());
}

void tst_MainForm::layoutInTwips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("sizesItself");
    // Rects are left, top, width and height in twips. sizesItself marks labels that keep their own
    // size hint, so only their position is checked.
    QTest::newRow("lblFS98") << u"lblFS98"_s << QRect(120, 120, 5355, 255) << false;
    QTest::newRow("Drive") << u"Drive"_s << QRect(120, 480, 855, 315) << false;
    QTest::newRow("chkBackup") << u"chkBackup"_s << QRect(1080, 480, 1095, 255) << false;
    QTest::newRow("lblBackupDir") << u"lblBackupDir"_s << QRect(2160, 480, 3375, 255) << false;
    QTest::newRow("Dir") << u"Dir"_s << QRect(120, 840, 4095, 1890) << false;
    QTest::newRow("cmdTest") << u"cmdTest"_s << QRect(4320, 840, 1095, 375) << false;
    QTest::newRow("cmdClean") << u"cmdClean"_s << QRect(4320, 1320, 1095, 375) << false;
    QTest::newRow("cmdAbout") << u"cmdAbout"_s << QRect(4320, 2400, 1095, 375) << false;
    QTest::newRow("Label2") << u"Label2"_s << QRect(120, 2880, 1260, 195) << true;
    QTest::newRow("Label3") << u"Label3"_s << QRect(1440, 2880, 3210, 195) << true;
    QTest::newRow("GauList") << u"GauList"_s << QRect(120, 3120, 5295, 1035) << false;
    QTest::newRow("lblSpace") << u"lblSpace"_s << QRect(120, 4200, 5295, 255) << false;
}

void tst_MainForm::layoutInTwips()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(bool, sizesItself);
    MainForm &form = makeForm();
    // Twips are converted per axis with the window's logical DPI, so the expectations hold at any
    // screen density.
    const int dpiX = form.logicalDpiX();
    const int dpiY = form.logicalDpiY();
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
    // At 144 DPI a pixel is 10 twips, so 1095 gives 109.5, which is expected to come out as 110.
    QCOMPARE(Twips::toPixels(1095, 144), 110);
}

void tst_MainForm::windowCaptionsToolTipsAndFonts()
{
    MainForm &form = makeForm();
    QCOMPARE(form.windowTitle(), u"Dialtrim v1.3"_s);
    QVERIFY(centredOnScreen(&form));
    QVERIFY(!form.windowIcon().isNull());
    // Equal cache keys show the window uses the icon that initTestCase set on the application.
    QCOMPARE(form.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    QCOMPARE(label(u"lblFS98"_s), kPrompt);
    QVERIFY(control<QLabel>(u"lblFS98"_s)->wordWrap());
    QCOMPARE(label(u"Label2"_s), u"Gauges found:"_s);
    QCOMPARE(label(u"Label3"_s), u"( Gauges marked with a \"*\" will be deleted... )"_s);
    const auto *test = control<QPushButton>(u"cmdTest"_s);
    const auto *clean = control<QPushButton>(u"cmdClean"_s);
    const auto *about = control<QPushButton>(u"cmdAbout"_s);
    QCOMPARE(test->text(), u"&Test"_s);
    QCOMPARE(test->toolTip(), u"Search for unused gauges and fill the list below"_s);
    QCOMPARE(clean->text(), u"&Clean now!!!"_s);
    QCOMPARE(clean->toolTip(), u"Search for unused guages and delete them"_s);
    QCOMPARE(about->text(), u"&About"_s);
    QCOMPARE(control<QCheckBox>(u"chkBackup"_s)->text(), u"&Backup to"_s);
    // No button is default or auto-default, which is why Enter starts no command in keyboard.
    for (const QPushButton *button : {test, clean, about}) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
        QVERIFY(button->isEnabled());
    }
    const QFont label2 = control<QLabel>(u"Label2"_s)->font();
    QCOMPARE(label2.weight(), QFont::Bold);
    // Compared exactly, so the font must be set to this fractional point size.
    QCOMPARE(label2.pointSizeF(), 8.25);
    QCOMPARE(control<QLabel>(u"Label3"_s)->font().weight(), QFont::Normal);
}

void tst_MainForm::textsFitTheirControls()
{
    MainForm &form = makeForm();
    // A text fits when its advance plus the margin is within the widget's width. The buttons get a
    // margin of 6 pixels; the space label gets none.
    const auto fitsOneLine = [](const QWidget *widget, const QString &text, int margin) {
        return widget->fontMetrics().horizontalAdvance(text) + margin <= widget->width();
    };
    // The prompt wraps within its label's height, which holds one line.
    const auto *lblFS98 = control<QLabel>(u"lblFS98"_s);
    for (const QString &text : {kPrompt, kFound, kInvalid}) {
        // Wrapping at the label's width with a tall height limit gives the height the text
        // actually needs.
        const QRect needed = lblFS98->fontMetrics().boundingRect(QRect(0, 0, lblFS98->width(), 10000),
                                                                 Qt::TextWordWrap, text);
        QVERIFY2(needed.height() <= lblFS98->height(), qPrintable(text));
    }
    for (const auto &[name, caption] : {std::pair{u"cmdTest"_s, u"Test"_s}, {u"cmdClean"_s, u"Clean now!!!"_s},
                                        {u"cmdAbout"_s, u"About"_s}})
        QVERIFY2(fitsOneLine(control<QWidget>(name), caption, 6), qPrintable(name));
    const auto *chkBackup = control<QWidget>(u"chkBackup"_s);
    QVERIFY(chkBackup->sizeHint().width() <= chkBackup->width());
    // The widest space text, with a five-digit Kb count.
    QVERIFY(fitsOneLine(control<QWidget>(u"lblSpace"_s),
                        u"If you will delete unused gauges, you will free up to 99999 Kb"_s, 0));
    for (const QString &name : {u"Label2"_s, u"Label3"_s}) {
        const QWidget *label = control<QWidget>(name);
        QVERIFY2(label->geometry().right() < form.width(), qPrintable(name));
        // Both labels stay within one 255-twip row, and Label2 ends before Label3 begins.
        QVERIFY2(label->height() <= Twips::toPixels(255, form.logicalDpiY()), qPrintable(name));
    }
    QVERIFY(control<QWidget>(u"Label2"_s)->geometry().right()
            < control<QWidget>(u"Label3"_s)->geometry().left());
}

void tst_MainForm::keyboard()
{
    // The loaded window is shown active first, so focus can be checked; it starts on the drive
    // list.
    QVERIFY(showActive(&loadedForm("C:\\FS98")));
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(u"Drive"_s));
    // The tab order puts cmdClean before cmdTest, although cmdTest sits above cmdClean in the
    // layout.
    QCOMPARE(tabOrder(7), (QStringList{u"Drive"_s, u"Dir"_s, u"cmdClean"_s, u"cmdTest"_s, u"GauList"_s,
                                       u"cmdAbout"_s, u"chkBackup"_s}));
    // After the walk, focus is back on Drive.
    QCOMPARE(QApplication::focusWidget()->objectName(), u"Drive"_s);

    // Enter and Escape start no command.
    QSignalSpy tests(control<QPushButton>(u"cmdTest"_s), &QPushButton::clicked);
    QTest::keyClick(control<QWidget>(u"GauList"_s), Qt::Key_Return);
    QTest::keyClick(control<QWidget>(u"GauList"_s), Qt::Key_Escape);
    QCOMPARE(tests.count(), 0);

    // Access keys: Alt+T presses "&Test" (the click itself follows the button's press animation).
    auto *test = control<QPushButton>(u"cmdTest"_s);
    QVERIFY(!test->isDown());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
    QVERIFY(test->isDown());
}

void tst_MainForm::analysisRun()
{
    MainForm &form = loadedForm("C:\\FS98");
    form.show();
    const QStringList progress = clickTestNotingProgress();
    // The scan starts in the installation folder, named with one backslash at its end.
    QCOMPARE(progress.value(0), u"C:\\FS98\\AIRCRAFT\\"_s);
    // Radio and zulu carry the * mark because the Cessna panel does not use them.
    QCOMPARE(gauList(), (QStringList{u"*Radio"_s, u"*zulu"_s, u"CLOCK"_s, u"Compass"_s}));
    // The freed size counts only the two marked gauges.
    QCOMPARE(label(u"lblSpace"_s), u"If you will delete unused gauges, you will free up to 3 Kb"_s);
    QVERIFY(!progressWindow());
    QVERIFY(boxes().isEmpty()); // two gauges to remove, so no "nothing to remove"

    // Another folder afterwards changes nothing of the result.
    control<DirListBox>(u"Dir"_s)->setPath(u"C:\\Other");
    QCOMPARE(gauList().size(), 4);
    QVERIFY(!label(u"lblSpace"_s).isEmpty());
}

void tst_MainForm::analysisRunWithNothingToRemove_data()
{
    QTest::addColumn<bool>("noGaugeFiles");
    QTest::addColumn<QStringList>("shown");
    // With every gauge used, the list shows all gauges unmarked; with no gauge files, it stays
    // empty. Both rows end in the nothing-to-remove box.
    QTest::newRow("every gauge used") << false
                                      << QStringList{u"CLOCK"_s, u"Compass"_s,
                                                     u"Radio"_s, u"zulu"_s};
    QTest::newRow("no gauge files") << true << QStringList{};
}

void tst_MainForm::analysisRunWithNothingToRemove()
{
    QFETCH(bool, noGaugeFiles);
    QFETCH(QStringList, shown);
    // Overwrites the drive C installation's panel so that it uses every sample gauge.
    m_tree->writeFile("prefix/drive_c/FS98/AIRCRAFT/Cessna/panel.cfg", kPanelUsingAll);
    if (noGaugeFiles) {
        QDir gauges(qtText(m_tree->path("prefix/drive_c/FS98/GAUGES")));
        for (const QString &file : gauges.entryList(QDir::Files))
            QVERIFY(gauges.remove(file));
    }
    MainForm &form = loadedForm("C:\\FS98");
    form.show();
    clickTest();
    QCOMPARE(boxes().size(), 1);
    const MsgBoxRecorder::Box &box = boxes()[0];
    QCOMPARE(box.prompt, kNothingToRemove);
    // Flag 64, which the box tests show as an information box with an OK button.
    QCOMPARE(box.flags, 64);
    QCOMPARE(box.title, u"Dialtrim"_s);
    const AtBox &atBox = m_atBoxes[0];
    QCOMPARE(atBox.gauList, shown); // the list is filled before the message
    QVERIFY(atBox.progressShown);   // while the progress window still shows its last text
    QVERIFY(!atBox.progressText.isEmpty());
    QCOMPARE(gauList(), shown);
    // lblSpace stays empty when nothing would be freed.
    QCOMPARE(label(u"lblSpace"_s), QString());
    QVERIFY(!progressWindow());
}

void tst_MainForm::analysisRunsDoNotMix()
{
    (void)loadedForm("C:\\FS98");
    // Two runs in a row give the same list, so a run replaces the previous result instead of
    // adding to it.
    clickTest();
    const QStringList first = gauList();
    clickTest();
    QCOMPARE(gauList(), first);

    // A gauge that only D's installation has, and that its panel does not use.
    m_tree->writeFile("d/FS98/GAUGES/Extra.GAU", "x");
    control<DirListBox>(u"Dir"_s)->setPath(u"D:\\FS98");
    QCOMPARE(clickTestNotingProgress().value(0), u"D:\\FS98\\AIRCRAFT\\"_s);
    QCOMPARE(gauList(), (QStringList{u"*Extra"_s, u"*Radio"_s, u"*zulu"_s, u"CLOCK"_s, u"Compass"_s}));
    QVERIFY(boxes().isEmpty());

    // The count of gauges to remove is this run's too: once every gauge is used, there are none.
    m_tree->writeFile("d/FS98/AIRCRAFT/Cessna/panel.cfg", kPanelUsingAll + "gauge04=Extra,5,5\r\n");
    clickTest();
    // prompts() holds every prompt the recorder has seen, so this single entry also shows that the
    // earlier runs raised no box.
    QCOMPARE(m_recorder->prompts(), QStringList{kNothingToRemove});
}

void tst_MainForm::clickDuringARunIsDropped()
{
    // With every gauge used, the run ends in a message box, which gives the hook a point inside
    // the run to act.
    m_tree->writeFile("prefix/drive_c/FS98/AIRCRAFT/Cessna/panel.cfg", kPanelUsingAll);
    MainForm &form = loadedForm("C:\\FS98");
    form.show();
    int asked = 0;
    // Replaces the message box. On the first box it clicks Test from inside the run; had that
    // click started a second run, its own box would raise asked to 2.
    MsgBox::ScopedHook clicker([&](const QString &, int, const QString &) {
        if (++asked == 1)
            clickTest(); // inside the run's message box
        return Msg::AnswerOk;
    });
    clickTest();
    QCOMPARE(asked, 1);
    QVERIFY(!progressWindow());
}

void tst_MainForm::failureDuringTestLeavesTheProgramRunning_data()
{
    // Each row fails one kind of file operation, and only on paths that contain where.
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("where");
    QTest::newRow("panel file unreadable") << int(platform::FileOp::OpenText) << u"panel.cfg"_s;
    QTest::newRow("aircraft folder unreadable") << int(platform::FileOp::List) << u"Cessna"_s;
    QTest::newRow("gauge length unreadable") << int(platform::FileOp::Length) << u"Radio.gau"_s;
}

void tst_MainForm::failureDuringTestLeavesTheProgramRunning()
{
    QFETCH(int, op);
    QFETCH(QString, where);
    MainForm &form = loadedForm("C:\\FS98");
    form.show();
    {
        // Returns EACCES only for the chosen operation on a path containing where, ignoring case;
        // every other operation proceeds. The enclosing scope ends the fault before the next run.
        platform::ScopedFaultHook fault([&](platform::FileOp seen, std::u16string_view path) {
            return int(seen) == op && qt(path).contains(where, Qt::CaseInsensitive) ? EACCES : 0;
        });
        clickTest();
    }
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes()[0].flags, Msg::Critical);
    QCOMPARE(boxes()[0].title, u"Dialtrim"_s);
    QVERIFY2(boxes()[0].prompt.contains(where, Qt::CaseInsensitive), qPrintable(boxes()[0].prompt));
    // The prompt includes the system's text for EACCES.
    QVERIFY2(boxes()[0].prompt.contains(u"Permission denied"_s), qPrintable(boxes()[0].prompt));
    // Unlike a normal ending, the progress window was already hidden when the error box came up.
    QVERIFY(!m_atBoxes[0].progressShown);
    QVERIFY(!progressWindow());
    QVERIFY(form.isVisible());

    // The program goes on: the next run works.
    clickTest();
    // The next run raises no new box, so the count stays at one.
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(gauList(), (QStringList{u"*Radio"_s, u"*zulu"_s, u"CLOCK"_s, u"Compass"_s}));
}

QTEST_MAIN(tst_MainForm)
#include "tst_mainform.moc"
