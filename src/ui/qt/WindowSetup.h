#pragma once

#include <QIcon>
#include <QString>

#include <initializer_list>

class QLabel;
class QPushButton;
class QRect;
class QWidget;

// What the windows set up alike: the program's icon, the dialog font, the place on the screen, the
// tab order, and their buttons and labels placed in twips.
namespace WindowSetup {

// Dialtrim's icon, compiled into this library from icons/.
[[nodiscard]] QIcon programIcon();
// Gives every window of the program its icon; called once, before the first window opens.
void useProgramIcon();

// The platform font at 8.25 pt, the size of the dialog font the windows were laid out for.
void useDialogFont(QWidget *window);
// Centres the window on its screen's available area; called before the window is first shown.
void centreOnScreen(QWidget *window);
// Tab moves through the widgets in the given order.
void setTabOrder(std::initializer_list<QWidget *> order);

enum class EnterKey {
    PressesNothing, // Enter presses neither this button nor any other
    PressesButton,  // the window's default button
};

// A button of `parent`, named and placed in twips (left, top, width, height). An empty tool tip
// gives none.
QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption, const QString &toolTip,
                        const QRect &twips, EnterKey enter);
// A label of `parent` showing plain text from its top left corner, named and placed in twips.
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QRect &twips);

} // namespace WindowSetup
