#pragma once

// The "Chart Settings" sheet of the phone chart: five switches, the theme choice and, under the
// custom theme, nine colour rows. It edits a working copy taken when it opens and hands the
// whole copy back on every change, so each change reaches the chart and the store at once;
// there is no apply or cancel step.

#include "screens/chart/chart_settings.h"

#include <QWidget>

#include <functional>

class QComboBox;

namespace chart_screen {

class SheetSwitch;
class SwatchButton;

class ChartSettingsSheet : public QWidget {
public:
    using ApplyAll = std::function<void(const SettingsDraft&)>;
    // Shows the colour chooser for a colour; the function receives a picked colour.
    using PickColor = std::function<void(const QColor&, std::function<void(const QColor&)>)>;

    ChartSettingsSheet(const SettingsDraft& draft, ApplyAll onChange, PickColor pickColor,
                       QWidget* parent = nullptr);

    const SettingsDraft& draft() const { return draft_; }

private:
    void addSwitchRow(const QString& title, bool SettingsDraft::*field);
    void addColorRow(const CustomPaletteSlot& slot);
    // A picked colour into the working palette, then applyAll (out of line: GCC misreads the
    // member write when it is inlined into the chooser's callback).
    void takeColour(QColor phone_chart::ChartPalette::*slot, const QColor& colour);
    // Hands the copy to the page, then shows it.
    void applyAll();
    void refresh();

    SettingsDraft draft_;
    ApplyAll applyAll_;
    PickColor pickColor_;
    QComboBox* theme_ = nullptr;
    QWidget* customRows_ = nullptr;
    std::vector<std::function<void()>> refreshers_;
};

} // namespace chart_screen
