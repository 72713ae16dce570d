// Saves pictures of Dialtrim's windows, driven as a user would drive them, into a folder:
//   main.png      the main window after "&Test"
//   progress-panels.png, progress-gauges.png   the progress window during an analysis run
//   about.png     the About box
// Run it with WINEPREFIX naming the demo installation (examples/make-demo-prefix), on a display.
//   dialtrim_screenshots <folder>
#include "CapturingProgress.h"
#include "LabelFit.h"
#include "MainForm.h"
#include "MsgForm.h"
#include "analysis/AnalysisRun.h"
#include "frmAbout.h"
#include "platform/DriveMap.h"
#include "platform/WinFileSystem.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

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
        fail(name + QStringLiteral(": ") + problem);
}

bool save(QWidget *window, const QDir &folder, const QString &name)
{
    if (window == nullptr) {
        fail(QStringLiteral("no window for %1").arg(name));
        return false;
    }
    if (!QTest::qWaitForWindowExposed(window))
        fail(QStringLiteral("%1 was never shown").arg(name));
    checkLabelsFit(window, name);
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    if (!window->grab().save(path)) {
        fail(QStringLiteral("cannot write %1").arg(path));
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
            save(box, folder, QStringLiteral("unexpected-message"));
            fail(QStringLiteral("a message box came up; see unexpected-message.png"));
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
    progress.capture(QStringLiteral("progress-panels"),
                     [](const QString &text) { return text.endsWith(QStringLiteral("\\panel\\")); });
    progress.capture(QStringLiteral("progress-gauges"),
                     [](const QString &text) { return text.contains(QStringLiteral("Found Compass")); });
    GauModule::MainFields fields;
    GauModule::runAnalysis(fs, mainForm, progress, fields);
    for (const QString &name : progress.missing())
        fail(QStringLiteral("no progress text for %1").arg(name));
    for (const QString &problem : progress.clipped())
        fail(problem);
    for (const QString &name : {QStringLiteral("progress-panels"), QStringLiteral("progress-gauges")})
        if (QFileInfo::exists(folder.filePath(name + QStringLiteral(".png"))))
            std::printf("%s\n", qPrintable(folder.filePath(name + QStringLiteral(".png"))));
}

// The demo has gauges that no panel uses: the picture after "&Test" must show them.
void checkResultShown(const MainForm &mainForm)
{
    const auto *gauList = mainForm.findChild<QListWidget *>(QStringLiteral("GauList"));
    const auto *lblSpace = mainForm.findChild<QLabel *>(QStringLiteral("lblSpace"));
    if (gauList == nullptr || gauList->count() == 0 || !gauList->item(0)->text().startsWith(QLatin1Char('*')))
        fail(QStringLiteral("GauList shows no unused gauge after Test"));
    if (lblSpace == nullptr || lblSpace->text().isEmpty())
        fail(QStringLiteral("lblSpace shows no space estimate after Test"));
}

QPushButton *button(MainForm &mainForm, const char *name)
{
    auto *found = mainForm.findChild<QPushButton *>(QString::fromLatin1(name));
    if (found == nullptr)
        fail(QStringLiteral("the main window has no %1").arg(QString::fromLatin1(name)));
    return found;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dialtrim"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/dialtrim.png")));
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialtrim_screenshots <folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        fail(QStringLiteral("cannot create %1").arg(folder.path()));
        return 1;
    }
    watchForMessageBoxes(folder);

    platform::WinFileSystem fs(platform::DriveMap::fromEnvironment());
    MainForm mainForm(fs);
    mainForm.load();
    mainForm.show();
    if (!QTest::qWaitForWindowExposed(&mainForm))
        fail(QStringLiteral("the main window was never shown"));
    const auto *lblFS98 = mainForm.findChild<QLabel *>(QStringLiteral("lblFS98"));
    if (lblFS98 == nullptr || lblFS98->text() != QStringLiteral("Flight Simulator 98 found"))
        fail(QStringLiteral("the demo installation was not found; is WINEPREFIX set?"));

    mainForm.runCommand([&] { captureProgress(fs, mainForm, folder); });

    if (QPushButton *cmdTest = button(mainForm, "cmdTest"))
        QTest::mouseClick(cmdTest, Qt::LeftButton);
    QApplication::processEvents();
    checkResultShown(mainForm);
    save(&mainForm, folder, QStringLiteral("main"));

    if (QPushButton *cmdAbout = button(mainForm, "cmdAbout"))
        QTest::mouseClick(cmdAbout, Qt::LeftButton);
    save(frmAbout::current(), folder, QStringLiteral("about"));

    return failures == 0 ? 0 : 1;
}
