#pragma once

#include "analysis/Views.h"

#include <QString>
#include <QStringList>

namespace report {

// The main window of a run without windows: keeps what the run shows and prints nothing itself.
// Message boxes are answered with a preset answer and kept.
class CollectingMain : public GauModule::MainView
{
public:
    explicit CollectingMain(QString dirPath, int answer = GauModule::Msg::AnswerOk)
        : m_dirPath(std::move(dirPath)), m_answer(answer)
    {
    }

    [[nodiscard]] QString dirPath() const override { return m_dirPath; }
    void clearGauList() override { m_gauList.clear(); }
    void addGauListItem(const QString &item) override { m_gauList.append(item); }
    void setSpaceText(const QString &text) override { m_spaceText = text; }
    void refresh() override {}
    int msgBox(const QString &prompt, int, const QString &) override
    {
        m_messages.append(prompt);
        return m_answer;
    }

    [[nodiscard]] const QStringList &gauList() const { return m_gauList; }
    [[nodiscard]] const QString &spaceText() const { return m_spaceText; }
    [[nodiscard]] const QStringList &messages() const { return m_messages; }

private:
    QString m_dirPath;
    int m_answer;
    QStringList m_gauList;
    QString m_spaceText;
    QStringList m_messages;
};

} // namespace report
