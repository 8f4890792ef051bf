#pragma once

// Whether the desktop workspace shows only the selected symbol's chart window. Any chart window's
// toolbar flips it; the workspace watches it. Lives as long as the process.

#include "state/providers.h"

class ChartFullscreenNotifier : public state::Notifier<bool> {
public:
    bool build() override { return false; }
    void set(bool fullscreen) { setState(fullscreen); }
};

extern const state::NotifierProvider<ChartFullscreenNotifier> chartFullscreenProvider;
