#pragma once

#include "analysis/Views.h"

#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

// Views that record every call, in order, into one shared log.
class RecordingLog
{
public:
    void add(const QString &event) { m_events.append(event); }
    [[nodiscard]] const QStringList &events() const { return m_events; }
    // Only the events that start with a prefix, without it ("text:" gives the texts).
    [[nodiscard]] QStringList only(const QString &prefix) const
    {
        QStringList out;
        for (const QString &event : m_events) {
            if (event.startsWith(prefix))
                out.append(event.mid(prefix.size()));
        }
        return out;
    }
    void clear() { m_events.clear(); }

private:
    QStringList m_events;
};

class RecordingProgress : public GauModule::ProgressView
{
public:
    explicit RecordingProgress(RecordingLog &log) : m_log(log) {}
    void load() override { m_log.add(u"load"_s); }
    void showModeless() override { m_log.add(u"show"_s); }
    void setText(const QString &text) override { m_log.add(u"text:"_s + text); }
    void refresh() override { m_log.add(u"refresh"_s); }
    void hide() override { m_log.add(u"hide"_s); }
    void unload() override { m_log.add(u"unload"_s); }

private:
    RecordingLog &m_log;
};

class RecordingMain : public GauModule::MainView
{
public:
    explicit RecordingMain(RecordingLog &log, QString dirPath = u"C:\\FS98"_s)
        : m_log(log), m_dirPath(std::move(dirPath))
    {
    }
    [[nodiscard]] QString dirPath() const override { return m_dirPath; }
    void clearGauList() override
    {
        m_log.add(u"clearList"_s);
        gauList.clear();
    }
    void addGauListItem(const QString &item) override
    {
        m_log.add(u"add:"_s + item);
        gauList.append(item);
    }
    void setSpaceText(const QString &text) override
    {
        m_log.add(u"space:"_s + text);
        spaceText = text;
    }
    void refresh() override { m_log.add(u"mainRefresh"_s); }
    int msgBox(const QString &prompt, int flags, const QString &title) override
    {
        m_log.add(u"msg:%1|%2|%3"_s.arg(prompt).arg(flags).arg(title));
        return GauModule::Msg::AnswerOk;
    }

    QStringList gauList; // in the order added
    QString spaceText;

private:
    RecordingLog &m_log;
    QString m_dirPath;
};
