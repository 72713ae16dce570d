/*
 * Keeps a progress window that exists only while loaded. load(), and every method that needs the
 * window, creates it hidden on first use, and unload() destroys it together with its label and
 * text. showModeless centres the window once per creation before showing it. refresh limits
 * repaints to at most one per display frame, timed by m_sincePaint, and then lets non-input events
 * run.
 */
#include "MsgForm.h"

#include "LineBreaks.h"
#include "Twips.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace {

qint64 frameMilliseconds()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // A 60 Hz screen gives 1000/60, truncated to 16 ms, and a 144 Hz screen gives 6; with no
    // screen, or a rate of 1 Hz or less, the value is 16.
    const qreal rate = screen ? screen->refreshRate() : 60.0;
    return rate > 1.0 ? static_cast<qint64>(1000.0 / rate) : 16;
}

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
        if (const QScreen *screen = m_window->screen())
            m_window->move(screen->availableGeometry().center() - m_window->rect().center());
        // create() resets the flag, so a window rebuilt after unload is centred again.
        m_centred = true;
    }
    m_window->show();
}

void MsgForm::setText(const QString &text)
{
    load();
    // m_text keeps the text as given; only the label gets the LF form.
    m_text = text;
    m_lblMsg->setText(withLineBreaks(text));
}

void MsgForm::refresh()
{
    load();
    // Nothing is painted while the window is hidden, or when less than a frame has passed since
    // the last paint.
    if (!m_window->isVisible() || !frameDue())
        return;
    m_window->repaint();
    // User input stays queued until the caller returns to the event loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MsgForm::hide()
{
    if (m_window)
        m_window->hide();
}

void MsgForm::unload()
{
    // The label pointer is dropped before the window that owns and deletes the label.
    m_lblMsg = nullptr;
    m_text.clear();
    m_window.reset();
}

QString MsgForm::text() const
{
    return m_text;
}

void MsgForm::create()
{
    // No owner, no task bar entry, a title but no title-bar buttons, no input.
    m_window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                      | Qt::MSWindowsFixedSizeDialogHint);
    m_window->setObjectName(QStringLiteral("MsgForm"));
    m_window->setWindowTitle(QStringLiteral("Dialtrim"));
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    QFont font = m_window->font();
    font.setPointSizeF(8.25);
    m_window->setFont(font);
    m_window->setFixedSize(Twips::size(m_window.get(), 6885, 750));
    m_window->setEnabled(false);

    m_lblMsg = new QLabel(m_window.get()); // the window owns it
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_lblMsg->setTextFormat(Qt::PlainText);
    m_lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblMsg->setWordWrap(true);
    // The window is disabled to take no input, but its text must stay readable.
    QPalette palette = m_lblMsg->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Active, QPalette::WindowText));
    m_lblMsg->setPalette(palette);
    Twips::place(m_lblMsg, 120, 120, 6615, 495);
    m_centred = false;
    // An invalid timer makes the first refresh after creation paint at once.
    m_sincePaint.invalidate();
}

bool MsgForm::frameDue()
{
    if (m_sincePaint.isValid() && m_sincePaint.elapsed() < frameMilliseconds())
        return false;
    m_sincePaint.start();
    return true;
}
