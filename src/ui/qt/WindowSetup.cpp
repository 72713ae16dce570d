/*
 * Holds the set-up steps the windows share. makeButton and makeLabel create controls owned by
 * their parent and place them through Twips. The twips rectangles they take are plain QRects whose
 * numbers are twips, not pixels, and they turn into pixels only inside place.
 */
#include "WindowSetup.h"

#include "Twips.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace WindowSetup {

namespace {

// The QRect only carries four twips numbers; Twips::place converts them at the widget's own DPI.
void place(QWidget *widget, const QRect &twips)
{
    Twips::place(widget, twips.left(), twips.top(), twips.width(), twips.height());
}

} // namespace

QIcon programIcon()
{
    // Read from the Qt resource system, as the ":/" prefix says.
    return QIcon(u":/icons/dialtrim.png"_s);
}

void useProgramIcon()
{
    QApplication::setWindowIcon(programIcon());
}

void useDialogFont(QWidget *window)
{
    QFont font = window->font();
    // Only the point size changes; the family stays whatever the window already had.
    font.setPointSizeF(8.25);
    window->setFont(font);
}

void centreOnScreen(QWidget *window)
{
    // The client area, not the frame: before the window is first shown its frame is not known.
    if (const QScreen *screen = window->screen())
        window->setGeometry(QRect(screen->availableGeometry().center() - window->rect().center(), window->size()));
}

void setTabOrder(std::initializer_list<QWidget *> order)
{
    QWidget *previous = nullptr;
    for (QWidget *widget : order) {
        // Each widget is linked to the one before it, so a list of fewer than two widgets changes
        // nothing.
        if (previous != nullptr)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption, const QString &toolTip,
                        const QRect &twips, EnterKey enter)
{
    auto *button = new QPushButton(caption, parent); // the parent owns it
    button->setObjectName(name);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    // Only one button per window is meant to take this role.
    if (enter == EnterKey::PressesButton)
        button->setDefault(true);
    else
        button->setAutoDefault(false); // in a dialog a focused button would take Enter
    place(button, twips);
    return button;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QRect &twips)
{
    auto *label = new QLabel(text, parent); // the parent owns it
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(label, twips);
    return label;
}

} // namespace WindowSetup
