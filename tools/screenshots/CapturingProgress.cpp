/*
 * Forwards every progress call to a MsgForm and, after each refresh, saves a PNG of the visible
 * window for each shot whose filter first accepts the last text set. Shots are registered with
 * capture before the run; setText keeps a QString copy for the filters, refresh grabs and checks
 * label fit, and missing and clipped report afterwards.
 */
#include "CapturingProgress.h"

#include "LabelFit.h"
#include "ui/qt/MsgForm.h"
#include "ui/qt/QtText.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The progress window while it is loaded: the top-level widget named after it.
QWidget *progressWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == u"MsgForm"_s)
            return window;
    return nullptr;
}

} // namespace

CapturingProgress::CapturingProgress(MsgForm &window, QDir folder)
    : m_window(window), m_folder(std::move(folder))
{
}

void CapturingProgress::capture(const QString &name, Filter wanted)
{
    m_shots.append({name, std::move(wanted)});
}

QStringList CapturingProgress::missing() const
{
    QStringList names;
    for (const Shot &shot : m_shots)
        if (!shot.saved)
            names.append(shot.name);
    return names;
}

void CapturingProgress::load()
{
    m_window.load();
}

void CapturingProgress::showModeless()
{
    m_window.showModeless();
}

void CapturingProgress::setText(std::u16string_view text)
{
    m_text = QtText::qt(text);
    m_window.setText(text);
}

// The picture is taken once the text has been shown, as the user sees it.
void CapturingProgress::refresh()
{
    m_window.refresh();
    QWidget *window = progressWindow();
    // While the window is hidden or absent nothing is grabbed, so every shot stays pending for a
    // later refresh.
    if (window == nullptr || !window->isVisible())
        return;
    for (Shot &shot : m_shots) {
        if (shot.saved || !shot.wanted(m_text))
            continue;
        // saved stays false if the PNG cannot be written, so the shot is tried again on a later
        // matching text and is reported by missing if never written.
        shot.saved = window->grab().save(m_folder.filePath(shot.name + u".png"_s));
        for (const QString &problem : clippedLabels(window))
            m_clipped.append(shot.name + u": "_s + problem);
    }
}

void CapturingProgress::hide()
{
    m_window.hide();
}

void CapturingProgress::unload()
{
    m_window.unload();
}
