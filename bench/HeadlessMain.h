#pragma once

#include "analysis/Views.h"

#include <QString>

// A main window without widgets that keeps only what the benchmark checks: how many entries the
// gauge list got, the space text and how many message boxes were asked for.
class HeadlessMain : public GauModule::MainView
{
public:
    explicit HeadlessMain(QString dirPath) : m_dirPath(std::move(dirPath)) {}

    [[nodiscard]] QString dirPath() const override { return m_dirPath; }
    void clearGauList() override { m_gauListCount = 0; }
    void addGauListItem(const QString &) override { ++m_gauListCount; }
    void setSpaceText(const QString &text) override { m_spaceText = text; }
    void refresh() override {}
    int msgBox(const QString &, int, const QString &) override
    {
        ++m_messages;
        return GauModule::Msg::AnswerOk;
    }

    [[nodiscard]] int gauListCount() const noexcept { return m_gauListCount; }
    [[nodiscard]] const QString &spaceText() const noexcept { return m_spaceText; }
    [[nodiscard]] int messages() const noexcept { return m_messages; }

private:
    QString m_dirPath;
    int m_gauListCount = 0;
    QString m_spaceText;
    int m_messages = 0;
};
