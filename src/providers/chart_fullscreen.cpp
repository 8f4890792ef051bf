/*
 * Defines the one shared provider of the fullscreen flag, which the header only declares.
 */
#include "providers/chart_fullscreen.h"

const state::NotifierProvider<ChartFullscreenNotifier>
    chartFullscreenProvider(QStringLiteral("chartFullscreenProvider"));
