/*
 * Drives the program's own main window over a prefix. The constructor builds a file system from
 * the prefix's drive map, loads the prefix registry, and then creates, loads and shows MainForm.
 * analyse and the readers reach the window's controls by their object names.
 */
#include "WindowedAnalysis.h"

#include "ui/qt/MainForm.h"
#include "ui/qt/QtText.h"
#include "ui/qt/SortedListBox.h"

#include "analysis/Views.h"
#include "platform/wine/DriveMap.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <stdexcept>

namespace {

template <typename T>
T &control(const MainForm &form, const char *name)
{
    // A missing control throws std::logic_error instead of returning null, so a renamed widget
    // stops the bench.
    T *found = form.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        throw std::logic_error(std::string("the main window has no ") + name);
    return *found;
}

} // namespace

WindowedAnalysis::WindowedAnalysis(const QString &prefix)
    : m_hook([this](const QString &prompt, int, const QString &) {
          m_messages.append(prompt);
          return GauModule::Msg::AnswerOk;
      }),
      m_fs(platform::wine::DriveMap::fromPrefix(QFile::encodeName(prefix).toStdString())),
      m_registry(platform::wine::WineRegistry::load(m_fs.driveMap().prefixFolder())),
      m_form(std::make_unique<MainForm>(m_fs, m_registry))
{
    m_form->load();
    m_form->show();
    // This lets the events queued by show run before anything is timed.
    QCoreApplication::processEvents();
}

WindowedAnalysis::~WindowedAnalysis() = default;

void WindowedAnalysis::analyse()
{
    control<QPushButton>(*m_form, "cmdTest").click();
}

QString WindowedAnalysis::dirPath() const
{
    return QtText::qt(m_form->dirPath());
}

int WindowedAnalysis::gauListCount() const
{
    return control<SortedListBox>(*m_form, "GauList").count();
}

QString WindowedAnalysis::spaceText() const
{
    return control<QLabel>(*m_form, "lblSpace").text();
}
