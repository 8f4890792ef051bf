// The chart page's display settings: their load and save, the settings and indicators sheets and
// the colour chooser they share.

#include "screens/chart/chart_screen.h"

#include "platform/preferences.h"
#include "screens/chart/chart_color_picker.h"
#include "screens/chart/chart_indicators_sheet.h"
#include "screens/chart/chart_settings.h"
#include "screens/chart/chart_settings_sheet.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"

using namespace chart_screen;

// Moves display settings between the store, the page and two sheets. Loading writes the stored
// values into the page's members without suspending; a sheet then gets a copy to work on and hands
// it back through a callback, which updates the members and rebuilds. The settings sheet's
// callback also saves, while the indicators sheet's does not. Both sheets borrow the same colour
// chooser, and their callbacks check that the page still exists before touching it.
QCoro::Task<> ChartScreen::loadChartSettings() {
    const StoredChartSettings stored = readChartSettings(platform::Preferences::instance());
    display_.themePreset = stored.themePreset;
    display_.palette = stored.palette;
    display_.showGrid = stored.showGrid;
    display_.showBidAsk = stored.showBidAsk;
    display_.showCrosshair = stored.showCrosshair;
    display_.oneClick = stored.oneClick;
    display_.showGhost = stored.showGhost;
    // Without a stored timeframe the one already set stays. This must be settled before the first
    // history request, which asks for the candles of candles_.tf.
    if (stored.tf)
        candles_.tf = *stored.tf;
    rebuild();
    co_return;
}

// Loading has no check for a pushed page, so such a chart starts from the stored settings but
// never writes them. A failed write is logged and the page goes on with the values it has.
void ChartScreen::saveChartSettings() {
    // A chart opened from a card keeps its changes to itself: the stored settings and the last
    // symbol are the chart tab's.
    if (pushed_)
        return;
    if (!writeChartSettings(platform::Preferences::instance(), display_, candles_.tf, symbol_))
        qWarning().noquote() << "[chart_screen] swallowed";
}

// The chosen colour arrives through onPicked, not as the task's result; the task just ends when
// the dialog does.
QCoro::Task<> ChartScreen::pickColor(QColor current, std::function<void(const QColor&)> onPicked) {
    QPointer<ui_kit::ModalOverlay> dialog = openColorPicker(this, current, std::move(onPicked));
    co_await ui_kit::ModalOverlay::waitFinished(dialog);
}

void ChartScreen::openSettings() {
    SettingsDraft draft;
    draft.showGrid = display_.showGrid;
    draft.showBidAsk = display_.showBidAsk;
    draft.showCrosshair = display_.showCrosshair;
    // Auto-follow lives in the viewport, unlike the other draft fields, so it is read from there
    // and written back there.
    draft.autoFollow = viewport_.autoFollow;
    draft.oneClick = display_.oneClick;
    draft.showGhost = display_.showGhost;
    draft.themePreset = display_.themePreset;
    draft.palette = display_.palette;
    // The callbacks below can be called long after this method returns. The pointer turns null
    // when the page is destroyed, which makes them do nothing.
    QPointer<ChartScreen> self(this);
    auto* content = new ChartSettingsSheet(
        draft,
        [self](const SettingsDraft& d) {
            if (!self)
                return;
            // One state change for the whole copy, then the store.
            self->display_.showGrid = d.showGrid;
            self->display_.showBidAsk = d.showBidAsk;
            self->display_.showCrosshair = d.showCrosshair;
            self->viewport_.autoFollow = d.autoFollow;
            self->display_.oneClick = d.oneClick;
            self->display_.showGhost = d.showGhost;
            self->display_.themePreset = d.themePreset;
            self->display_.palette = d.palette;
            self->rebuild();
            self->saveChartSettings();
        },
        [self](const QColor& current, std::function<void(const QColor&)> onPicked) {
            if (self)
                self->pickColor(current, std::move(onPicked));
        });
    ui_kit::BottomSheet::Options options;
    options.maxHeightFactor = 1.0;
    ui_kit::BottomSheet::open(this, content, options);
}

void ChartScreen::openIndicators() {
    QPointer<ChartScreen> self(this);
    auto* content = new ChartIndicatorsSheet(
        display_,
        [self](const DisplaySettings& working) {
            if (!self)
                return;
            copyIndicators(working, self->display_);
            // No save follows, unlike in openSettings(). loadChartSettings() fills no indicator
            // field either, so the choices live in display_.
            self->rebuild();
        },
        [self](const QColor& current, std::function<void(const QColor&)> onPicked) {
            if (self)
                self->pickColor(current, std::move(onPicked));
        });
    ui_kit::BottomSheet::Options options;
    options.heightFactor = 0.65;
    options.handle = false;
    ui_kit::BottomSheet::open(this, content, options);
}
