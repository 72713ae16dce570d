#pragma once

#include "analysis/Views.h"

#include <string>
#include <string_view>

// A main window without widgets that keeps only what the benchmark checks: how many entries the
// gauge list got, the space text and how many message boxes were asked for.
class HeadlessMain : public GauModule::MainView
{
public:
    explicit HeadlessMain(std::u16string dirPath) : m_dirPath(std::move(dirPath)) {}

    [[nodiscard]] std::u16string dirPath() const override { return m_dirPath; }
    void clearGauList() override { m_gauListCount = 0; }
    void addGauListItem(std::u16string_view) override { ++m_gauListCount; }
    void setSpaceText(std::u16string_view text) override { m_spaceText = text; }
    void refresh() override {}
    int msgBox(std::u16string_view, int, std::u16string_view) override
    {
        ++m_messages;
        return GauModule::Msg::AnswerOk;
    }

    [[nodiscard]] int gauListCount() const noexcept { return m_gauListCount; }
    [[nodiscard]] const std::u16string &spaceText() const noexcept { return m_spaceText; }
    [[nodiscard]] int messages() const noexcept { return m_messages; }

private:
    std::u16string m_dirPath;
    int m_gauListCount = 0;
    std::u16string m_spaceText;
    int m_messages = 0;
};
