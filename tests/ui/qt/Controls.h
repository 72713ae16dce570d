#pragma once

#include "ui/qt/BackupDirForm.h"
#include "ui/qt/DirListBox.h"
#include "ui/qt/QtText.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// The windows as a user reaches them: controls by their names, what they show, and the steps a
// user takes through them.

// The child of `parent` named `name`. A missing control ends the test program, naming it, so that
// a renamed control fails loudly rather than as a crash.
template <typename T>
[[nodiscard]] T *requireChild(const QObject *parent, const QString &name)
{
    T *found = parent->findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// A list box's rows, top to bottom.
[[nodiscard]] inline QStringList rowsOf(const QListWidget *list)
{
    QStringList rows;
    for (int row = 0; row < list->count(); ++row)
        rows << list->item(row)->text();
    return rows;
}

// The progress window while it is loaded (a window of its own, named MsgForm), else nullptr.
[[nodiscard]] inline QWidget *progressWindow()
{
    using namespace Qt::StringLiterals;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == u"MsgForm"_s)
            return window;
    return nullptr;
}

[[nodiscard]] inline bool progressShown()
{
    const QWidget *window = progressWindow();
    return window != nullptr && window->isVisible();
}

// What the progress window's lblMsg shows; empty while the window is not loaded.
[[nodiscard]] inline QString progressText()
{
    using namespace Qt::StringLiterals;
    const QWidget *window = progressWindow();
    return window != nullptr ? requireChild<QLabel>(window, u"lblMsg"_s)->text() : QString();
}

// Shows the window and makes it the active one, as the user's click on it would.
[[nodiscard]] inline bool showActive(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// The names of `count` widgets in the order Tab takes the focus through them, from the one that has it.
[[nodiscard]] inline QStringList tabOrder(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return names;
}

// Whether the window's client area is centred on its screen's available area, give or take the
// pixel that an odd size leaves over.
[[nodiscard]] inline bool centredOnScreen(const QWidget *window)
{
    const QPoint offset = window->geometry().center() - window->screen()->availableGeometry().center();
    return qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1;
}

// Clicks the main window's chkBackup; when that opens the backup folder dialog, `inDialog` acts in
// it while it is shown modal. Whether the dialog came up.
inline bool clickBackup(QWidget *mainForm, const std::function<void(BackupDirForm &)> &inDialog)
{
    using namespace Qt::StringLiterals;
    bool shown = false;
    QTimer::singleShot(0, mainForm, [&] {
        auto *dialog = qobject_cast<BackupDirForm *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        inDialog(*dialog);
    });
    QTest::mouseClick(requireChild<QCheckBox>(mainForm, u"chkBackup"_s), Qt::LeftButton);
    return shown;
}

// Chooses the backup folder as a user does: checks chkBackup, opens the folder in the dialog and
// presses "Confirm". Whether the dialog came up.
inline bool chooseBackupFolder(QWidget *mainForm, const QString &folder)
{
    using namespace Qt::StringLiterals;
    return clickBackup(mainForm, [&](BackupDirForm &dialog) {
        requireChild<DirListBox>(&dialog, u"Dir"_s)->setPath(QtText::view(folder));
        QTest::mouseClick(requireChild<QPushButton>(&dialog, u"cmdConfirm"_s), Qt::LeftButton);
    });
}
