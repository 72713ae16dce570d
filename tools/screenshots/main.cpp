// Saves pictures of Dialtrim's windows, driven as a user would drive them, into a folder:
//   main.png      the main window after "&Test"
//   progress-panels.png, progress-gauges.png   the progress window during an analysis run
//   about.png     the About box
// Run it with WINEPREFIX naming the demo installation (examples/make-demo-prefix), on a display.
//   dialtrim_screenshots <folder>
#include "CapturingProgress.h"
#include "LabelFit.h"

#include "analysis/AnalysisRun.h"
#include "platform/wine/DriveMap.h"
#include "platform/wine/PrefixFileSystem.h"
#include "platform/wine/WineRegistry.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/MsgForm.h"
#include "ui/qt/WindowSetup.h"
#include "ui/qt/frmAbout.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int failures = 0;

void fail(const QString &what)
{
    std::fprintf(stderr, "dialtrim_screenshots: %s\n", qPrintable(what));
    ++failures;
}

// Every label's whole text must fit inside it, as the pictures show it.
void checkLabelsFit(const QWidget *window, const QString &name)
{
    for (const QString &problem : clippedLabels(window))
        fail(name + u": "_s + problem);
}

bool save(QWidget *window, const QDir &folder, const QString &name)
{
    if (window == nullptr) {
        fail(u"no window for %1"_s.arg(name));
        return false;
    }
    if (!QTest::qWaitForWindowExposed(window))
        fail(u"%1 was never shown"_s.arg(name));
    checkLabelsFit(window, name);
    const QString path = folder.filePath(name + u".png"_s);
    if (!window->grab().save(path)) {
        fail(u"cannot write %1"_s.arg(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// A message box would wait for a user that is not there: picture it, close it, count a failure.
void watchForMessageBoxes(const QDir &folder)
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [folder] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            save(box, folder, u"unexpected-message"_s);
            fail(u"a message box came up; see unexpected-message.png"_s);
            box->close();
        }
    });
    timer->start(500);
}

void captureProgress(platform::WinFileSystem &fs, MainForm &mainForm, const QDir &folder)
{
    MsgForm window;
    CapturingProgress progress(window, folder);
    // The deepest folder of the panel scan, then the gauge listing with its two-line text.
    progress.capture(u"progress-panels"_s,
                     [](const QString &text) { return text.endsWith(u"\\panel\\"_s); });
    progress.capture(u"progress-gauges"_s,
                     [](const QString &text) { return text.contains(u"Found Compass"_s); });
    GauModule::MainFields fields;
    GauModule::runAnalysis(fs, mainForm, progress, fields);
    for (const QString &name : progress.missing())
        fail(u"no progress text for %1"_s.arg(name));
    for (const QString &problem : progress.clipped())
        fail(problem);
    for (const QString &name : {u"progress-panels"_s, u"progress-gauges"_s})
        if (QFileInfo::exists(folder.filePath(name + u".png"_s)))
            std::printf("%s\n", qPrintable(folder.filePath(name + u".png"_s)));
}

// The demo has gauges that no panel uses: the picture after "&Test" must show them.
void checkResultShown(const MainForm &mainForm)
{
    const auto *gauList = mainForm.findChild<QListWidget *>(u"GauList"_s);
    const auto *lblSpace = mainForm.findChild<QLabel *>(u"lblSpace"_s);
    if (gauList == nullptr || gauList->count() == 0 || !gauList->item(0)->text().startsWith(u'*'))
        fail(u"GauList shows no unused gauge after Test"_s);
    if (lblSpace == nullptr || lblSpace->text().isEmpty())
        fail(u"lblSpace shows no space estimate after Test"_s);
}

QWidget *aboutBox()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (qobject_cast<frmAbout *>(window) != nullptr)
            return window;
    return nullptr;
}

QPushButton *button(MainForm &mainForm, const QString &name)
{
    auto *found = mainForm.findChild<QPushButton *>(name);
    if (found == nullptr)
        fail(u"the main window has no %1"_s.arg(name));
    return found;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Dialtrim"_s);
    WindowSetup::useProgramIcon();
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialtrim_screenshots <folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(u"."_s)) {
        fail(u"cannot create %1"_s.arg(folder.path()));
        return 1;
    }
    watchForMessageBoxes(folder);

    platform::wine::PrefixFileSystem fs(platform::wine::DriveMap::fromEnvironment());
    const platform::wine::WineRegistry registry = platform::wine::WineRegistry::load(fs.driveMap().prefixFolder());
    MainForm mainForm(fs, registry);
    mainForm.load();
    mainForm.show();
    if (!QTest::qWaitForWindowExposed(&mainForm))
        fail(u"the main window was never shown"_s);
    const auto *lblFS98 = mainForm.findChild<QLabel *>(u"lblFS98"_s);
    if (lblFS98 == nullptr || lblFS98->text() != u"Flight Simulator 98 found"_s)
        fail(u"the demo installation was not found; is WINEPREFIX set?"_s);

    mainForm.runCommand([&] { captureProgress(fs, mainForm, folder); });

    if (QPushButton *cmdTest = button(mainForm, u"cmdTest"_s))
        QTest::mouseClick(cmdTest, Qt::LeftButton);
    QApplication::processEvents();
    checkResultShown(mainForm);
    save(&mainForm, folder, u"main"_s);

    if (QPushButton *cmdAbout = button(mainForm, u"cmdAbout"_s))
        QTest::mouseClick(cmdAbout, Qt::LeftButton);
    save(aboutBox(), folder, u"about"_s);

    return failures == 0 ? 0 : 1;
}
