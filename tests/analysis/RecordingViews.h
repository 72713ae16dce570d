/*
 * Test doubles for the progress and main views. Each appends one text per call to a shared
 * RecordingLog, so a test can check the exact order of calls across both views. Each event text is
 * either a fixed word or a word and colon followed by the call's text, and only() strips that
 * prefix back off. RecordingMain also keeps the list items and space text it receives, and it
 * answers every message box with AnswerOk.
 */
#pragma once

#include "analysis/Views.h"

#include "platform/Text.h"

#include <string>
#include <string_view>
#include <vector>

// Views that record every call, in order, into one shared log.
class RecordingLog
{
public:
    void add(std::u16string event) { m_events.push_back(std::move(event)); }
    [[nodiscard]] const std::vector<std::u16string> &events() const { return m_events; }
    // Only the events that start with a prefix, without it ("text:" gives the texts).
    [[nodiscard]] std::vector<std::u16string> only(std::u16string_view prefix) const
    {
        // Events are scanned in order, so the result keeps the recorded order; an empty prefix
        // returns every event unchanged.
        std::vector<std::u16string> out;
        for (const std::u16string &event : m_events) {
            if (event.starts_with(prefix))
                out.push_back(event.substr(prefix.size()));
        }
        return out;
    }
    void clear() { m_events.clear(); }

private:
    std::vector<std::u16string> m_events;
};

class RecordingProgress : public GauModule::ProgressView
{
public:
    explicit RecordingProgress(RecordingLog &log) : m_log(log) {}
    void load() override { m_log.add(u"load"); }
    void showModeless() override { m_log.add(u"show"); }
    void setText(std::u16string_view text) override { m_log.add(u"text:" + std::u16string(text)); }
    void refresh() override { m_log.add(u"refresh"); }
    void hide() override { m_log.add(u"hide"); }
    void unload() override { m_log.add(u"unload"); }

private:
    // The log is held by reference and must outlive the view.
    RecordingLog &m_log;
};

class RecordingMain : public GauModule::MainView
{
public:
    explicit RecordingMain(RecordingLog &log, std::u16string dirPath = u"C:\\FS98")
        : m_log(log), m_dirPath(std::move(dirPath))
    {
    }
    [[nodiscard]] std::u16string dirPath() const override { return m_dirPath; }
    // The folder the directory list shows, as an installation's fixture names it.
    void setDirPath(std::u16string dirPath) { m_dirPath = std::move(dirPath); }
    void clearGauList() override
    {
        m_log.add(u"clearList");
        // Clearing is both logged and applied to gauList, so the log and the list stay in step.
        gauList.clear();
    }
    void addGauListItem(std::u16string_view item) override
    {
        m_log.add(u"add:" + std::u16string(item));
        gauList.emplace_back(item);
    }
    void setSpaceText(std::u16string_view text) override
    {
        m_log.add(u"space:" + std::u16string(text));
        spaceText = text;
    }
    void refresh() override { m_log.add(u"mainRefresh"); }
    int msgBox(std::u16string_view prompt, int flags, std::u16string_view title) override
    {
        // Prompt, flags in decimal and title are joined with "|" so that one event records all
        // three.
        m_log.add(u"msg:" + std::u16string(prompt) + u'|' + platform::decimal(flags) + u'|' + std::u16string(title));
        return GauModule::Msg::AnswerOk;
    }

    std::vector<std::u16string> gauList; // in the order added
    std::u16string spaceText;

private:
    RecordingLog &m_log;
    std::u16string m_dirPath;
};
