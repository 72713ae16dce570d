#pragma once

#include "analysis/Views.h"

#include <string>
#include <vector>

namespace report {

// The main window of a run without windows: keeps what the run shows and prints nothing itself.
// Message boxes are answered with a preset answer and kept. The gauge list is not kept: the
// report reads the run's own list (colGauFiles).
class CollectingMain : public GauModule::MainView
{
public:
    explicit CollectingMain(std::u16string dirPath, int answer = GauModule::Msg::AnswerOk)
        : m_dirPath(std::move(dirPath)), m_answer(answer)
    {
    }

    [[nodiscard]] std::u16string dirPath() const override { return m_dirPath; }
    void clearGauList() override {}
    void addGauListItem(std::u16string_view) override {}
    void setSpaceText(std::u16string_view text) override { m_spaceText = text; }
    void refresh() override {}
    int msgBox(std::u16string_view prompt, int, std::u16string_view) override
    {
        m_messages.emplace_back(prompt);
        return m_answer;
    }

    [[nodiscard]] const std::u16string &spaceText() const { return m_spaceText; }
    [[nodiscard]] const std::vector<std::u16string> &messages() const { return m_messages; }

private:
    std::u16string m_dirPath;
    int m_answer;
    std::u16string m_spaceText;
    std::vector<std::u16string> m_messages;
};

} // namespace report
