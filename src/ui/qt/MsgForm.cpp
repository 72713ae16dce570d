#include "MsgForm.h"

#include "QtText.h"
#include "Twips.h"
#include "WindowSetup.h"

#include "analysis/Views.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// A display that never puts the window on screen (no window manager to map it, a desktop switched
// away) must not hold the run up for longer than this.
constexpr int kExposureBoundMs = 1000;

} // namespace

MsgForm::MsgForm() = default;

MsgForm::~MsgForm() = default;

void MsgForm::load()
{
    if (!m_window)
        create();
}

void MsgForm::showModeless()
{
    load();
    if (!m_centred) {
        // Shown without an owner: centred on the screen.
        WindowSetup::centreOnScreen(m_window.get());
        m_centred = true;
    }
    const bool wasShown = m_window->isVisible();
    m_window->show();
    if (!wasShown)
        waitUntilExposed();
}

void MsgForm::setText(std::u16string_view text)
{
    load();
    m_lblMsg->setText(QtText::qt(GauModule::withLineFeeds(text)));
}

void MsgForm::refresh()
{
    load();
    if (!m_window->isVisible())
        return;
    // Only the label changes between texts; the rest of the window was painted when it was exposed.
    m_lblMsg->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MsgForm::hide()
{
    if (m_window)
        m_window->hide();
}

void MsgForm::unload()
{
    m_lblMsg = nullptr;
    m_window.reset();
}

void MsgForm::create()
{
    // No owner, no task bar entry, a title but no title-bar buttons, no input.
    m_window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                      | Qt::MSWindowsFixedSizeDialogHint);
    m_window->setObjectName(u"MsgForm"_s);
    m_window->setWindowTitle(u"Dialtrim"_s);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    WindowSetup::useDialogFont(m_window.get());
    m_window->setFixedSize(Twips::size(m_window.get(), 6885, 750));
    m_window->setEnabled(false);

    m_lblMsg = WindowSetup::makeLabel(m_window.get(), u"lblMsg"_s, QString(), {120, 120, 6615, 495});
    m_lblMsg->setWordWrap(true);
    // A run may write tens of thousands of texts, each painted before it goes on: Latin text drawn
    // glyph by glyph, without the shaping that its letters never need, costs a fraction.
    QFont plain = m_lblMsg->font();
    plain.setKerning(false);
    plain.setStyleStrategy(QFont::PreferNoShaping);
    m_lblMsg->setFont(plain);
    // The window is disabled to take no input, but its text must stay readable.
    QPalette palette = m_lblMsg->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Active, QPalette::WindowText));
    m_lblMsg->setPalette(palette);
    m_centred = false;
}

// A repaint of a window that is not exposed yet paints nothing, and the run would go on to the disk
// with a blank window.
void MsgForm::waitUntilExposed()
{
    const QWindow *handle = m_window->windowHandle();
    if (handle == nullptr)
        return;
    const QDeadlineTimer bound(kExposureBoundMs);
    QTimer wake; // ends the wait below at the bound even if the display sends nothing
    wake.setSingleShot(true);
    wake.start(kExposureBoundMs);
    while (!handle->isExposed() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}
