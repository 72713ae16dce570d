#include "platform/FaultSeam.h"
#include "platform/wine/DriveMap.h"
#include "platform/wine/PrefixFileSystem.h"
#include "platform/wine/WineRegistry.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/QtText.h"

#include "Controls.h"
#include "Fixtures.h"
#include "MsgBoxRecorder.h"
#include "QtFixtures.h"
#include "TempTree.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;
using platform::FileOp;

// What the display shows of the progress window while a run waits on the disk. Each file operation
// is held up through the fault seam, and the screen is read while it is held: QScreen::grabWindow
// reads the display (the X server under Xvfb, the flushed backing store offscreen), not the widget.
// Run on the offscreen platform and under Xvfb.
namespace {

const std::string kInstallation = "prefix/drive_c/FS98/";
const std::string kBackup = "prefix/drive_c/Backup";

// Compass and CLOCK are used; Radio alone is not, so each pass has one gauge to name.
fixtures::Gauges gauges()
{
    return {{"CLOCK.GAU", std::string(200, 'k')},
            {"Compass.gau", std::string(100, 'c')},
            {"Radio.gau", std::string(2048, 'r')}};
}

QList<int> ops(std::initializer_list<FileOp> list)
{
    QList<int> values;
    for (const FileOp op : list)
        values << int(op);
    return values;
}

QList<int> everyOp()
{
    return ops({FileOp::List, FileOp::ReadAttributes, FileOp::SetAttributes, FileOp::Length, FileOp::OpenText,
                FileOp::ReadText, FileOp::CopyRead, FileOp::CopyWrite, FileOp::Delete});
}

// lblMsg as the display shows it, against lblMsg rendered on its own with its text; empty when
// they agree, else what went wrong.
QString screenAgainstLabel(QWidget *window)
{
    auto *label = requireChild<QLabel>(window, u"lblMsg"_s);
    const qreal ratio = window->devicePixelRatioF();
    QImage expected((QSizeF(label->size()) * ratio).toSize(), QImage::Format_RGB32);
    expected.setDevicePixelRatio(ratio);
    label->render(&expected, {}, {}, QWidget::DrawWindowBackground | QWidget::DrawChildren);

    const QRect place = label->geometry();
    const QPixmap grabbed = window->screen()->grabWindow(window->winId(), place.x(), place.y(), place.width(), place.height());
    if (grabbed.isNull())
        return u"nothing on screen"_s;
    QImage shown = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(ratio);
    if (shown != expected)
        return u"the screen shows something else"_s;
    return {};
}

} // namespace

class tst_ProgressOnScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lastTextIsOnScreenWhileTheRunWaits_data();
    void lastTextIsOnScreenWhileTheRunWaits();

private:
    std::unique_ptr<TempTree> m_tree;
    QString m_savedCurrent;
    std::unique_ptr<platform::wine::PrefixFileSystem> m_fs;
    std::unique_ptr<platform::wine::WineRegistry> m_registry;
    std::unique_ptr<MainForm> m_form;
    std::unique_ptr<MsgBoxRecorder> m_recorder; // answers Yes to "Are you sure?"
};

void tst_ProgressOnScreen::init()
{
    m_savedCurrent = QDir::currentPath();
    m_tree = std::make_unique<TempTree>();
    const std::string prefix = m_tree->makeWinePrefix();
    m_tree->add(fixtures::installation(kInstallation, fixtures::cessnaPanel(), gauges()));
    m_tree->add({{kBackup + "/", {}}});
    m_tree->writeFile("prefix/system.reg", fixtures::registryWithPath("C:\\FS98"));
    QVERIFY(QDir::setCurrent(qtText(m_tree->path("prefix/drive_c"))));
    m_recorder = std::make_unique<MsgBoxRecorder>();
    m_fs = std::make_unique<platform::wine::PrefixFileSystem>(platform::wine::DriveMap::fromPrefix(prefix));
    m_registry = std::make_unique<platform::wine::WineRegistry>(
        platform::wine::WineRegistry::load(m_fs->driveMap().prefixFolder()));
    m_form = std::make_unique<MainForm>(*m_fs, *m_registry);
    m_form->load();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(QtText::qt(m_form->dirPath()), u"C:\\FS98"_s);
    QVERIFY(chooseBackupFolder(m_form.get(), u"C:\\Backup"_s));
}

void tst_ProgressOnScreen::cleanup()
{
    m_form.reset();
    m_registry.reset();
    m_fs.reset();
    m_recorder.reset();
    QDir::setCurrent(m_savedCurrent);
    m_tree.reset();
}

void tst_ProgressOnScreen::lastTextIsOnScreenWhileTheRunWaits_data()
{
    QTest::addColumn<QList<int>>("held");   // the operations to hold up
    QTest::addColumn<QString>("pathPart");  // in the Windows path they act on
    QTest::addColumn<QString>("text");      // the text set just before; empty: at every such operation

    // Matched loosely: which operations the platform layer asks the seam for may change.
    QTest::newRow("first folder of the scan") << ops({FileOp::List}) << u"\\AIRCRAFT\\"_s << u"C:\\FS98\\AIRCRAFT\\"_s;
    QTest::newRow("listing of GAUGES") << ops({FileOp::List}) << u"\\GAUGES"_s
                                       << u"Retrieving .GAU files information..."_s;
    QTest::newRow("first Checking") << ops({FileOp::Length, FileOp::ReadAttributes}) << u"\\GAUGES\\"_s
                                    << u"Checking Radio"_s;
    QTest::newRow("first Saving gauge") << ops({FileOp::CopyRead}) << u"\\GAUGES\\"_s << u"Saving gauge Radio"_s;
    QTest::newRow("first Deleting gauge") << ops({FileOp::ReadAttributes, FileOp::Delete}) << u"\\GAUGES\\"_s
                                          << u"Deleting gauge Radio"_s;
    QTest::newRow("every file operation") << everyOp() << QString() << QString();
}

void tst_ProgressOnScreen::lastTextIsOnScreenWhileTheRunWaits()
{
    QFETCH(QList<int>, held);
    QFETCH(QString, pathPart);
    QFETCH(QString, text);

    QStringList heldAt;  // the progress text at each held operation
    QStringList unshown; // the texts the screen did not show, and why
    {
        platform::ScopedFaultHook hold([&](FileOp op, std::u16string_view windowsPath) {
            const QString path = QtText::qt(windowsPath);
            if (!held.contains(int(op)) || !path.contains(pathPart, Qt::CaseInsensitive) || !progressShown())
                return 0;
            const QString shown = progressText();
            if (!text.isEmpty() && (shown != text || !heldAt.isEmpty()))
                return 0;
            heldAt << shown;
            if (const QString problem = screenAgainstLabel(progressWindow()); !problem.isEmpty())
                unshown << u"\""_s + shown + u"\" at "_s + path + u": "_s + problem;
            return 0;
        });
        QTest::mouseClick(requireChild<QPushButton>(m_form.get(), u"cmdClean"_s), Qt::LeftButton);
    }
    QCOMPARE(m_recorder->prompts(), (QStringList{u"Are you sure?"_s, u"Operation complete"_s}));
    QVERIFY(!heldAt.isEmpty());
    if (!text.isEmpty())
        QCOMPARE(heldAt, QStringList{text});
    QVERIFY2(unshown.isEmpty(), qPrintable(unshown.join(u'\n')));
    QCOMPARE(qtTexts(fixtures::filesIn(m_tree->path(kBackup))), QStringList{u"Radio.GAU"_s});
}

QTEST_MAIN(tst_ProgressOnScreen)
#include "tst_progressonscreen.moc"
