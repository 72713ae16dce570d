#pragma once

#include "Views.h"

namespace GauModule {

// The progress window of a run without windows: shows nothing.
class SilentProgress : public ProgressView
{
public:
    void load() override {}
    void showModeless() override {}
    void setText(std::u16string_view) override {}
    void refresh() override {}
    void hide() override {}
    void unload() override {}
    [[nodiscard]] bool showsTexts() const override { return false; }
};

} // namespace GauModule
