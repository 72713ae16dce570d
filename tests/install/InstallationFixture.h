#pragma once

#include "install/DirView.h"

#include "platform/PlatformError.h"

#include <string>
#include <string_view>
#include <vector>

// What the installation tests of InstallationTest.cpp and of its Linux part share.
namespace installation {

using Texts = std::vector<std::u16string>;

// A directory list that remembers what it was told and can refuse.
class FakeDir : public GauModule::DirView
{
public:
    explicit FakeDir(std::u16string path) : m_path(std::move(path)) {}
    [[nodiscard]] std::u16string path() const override { return m_path; }
    void setPath(std::u16string_view text) override
    {
        assigned.emplace_back(text);
        if (refuse)
            throw platform::PlatformError(u"open", text, u"Path not found");
        m_path = text;
    }
    Texts assigned;
    bool refuse = false;

private:
    std::u16string m_path;
};

} // namespace installation
