#pragma once

#include "analysis/Views.h"

// A progress window that shows nothing: the analysis without windows.
class SilentProgress : public GauModule::ProgressView
{
public:
    void load() override {}
    void showModeless() override {}
    void setText(const QString &) override {}
    void refresh() override {}
    void hide() override {}
    void unload() override {}
};
