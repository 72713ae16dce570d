#pragma once

#include "Views.h"

namespace GauModule {

// The progress window of a run without windows: shows nothing.
class SilentProgress : public ProgressView
{
public:
    void load() override {}
    void showModeless() override {}
    void setText(const QString &) override {}
    void refresh() override {}
    void hide() override {}
    void unload() override {}
};

} // namespace GauModule
