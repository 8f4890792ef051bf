#pragma once

// The three menus of the chart toolbar: drawing tools, chart type and indicators. Each is a small
// panel at the top right of the application window over a dimmed barrier; a click on the
// barrier, or Escape, closes it without a change. The menus keep no state of their own: they
// show what the window gives them and hand every choice back through the window's callbacks.

#include "chart/chart_settings.h"
#include "chart/drawings.h"
#include "screens/desktop/chart/chart_overlay.h"
#include "screens/desktop/chart/indicator_config_store.h"
#include "screens/desktop/chart/indicator_settings_dialog.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace chart {

// Menu labels: "Cursor" ... "Text label"; "Candles", "Line", "Area", "Heikin-Ashi".
QString drawingToolLabel(DrawingTool tool);
QString chartTypeLabel(ChartType type);
// The icon of a drawing tool's row, and of a chart type (the toolbar shows the same one).
ChartGlyph drawingToolGlyph(DrawingTool tool);
ChartGlyph chartTypeGlyph(ChartType type);

// A row of the drawing tools and chart type menus: icon, label and, when selected, a check mark
// on a faint accent fill. A danger row is drawn in the negative colour.
class DrawingToolRow : public QAbstractButton {
    Q_OBJECT
public:
    DrawingToolRow(ChartGlyph icon, const QString& label, bool selected, bool danger,
                   QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    bool isDanger() const { return danger_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChartGlyph icon_;
    bool selected_;
    bool danger_;
};

class DrawingToolsMenu : public QWidget {
    Q_OBJECT
public:
    // Opens the menu over `context`'s window with `current` ticked. A tool's row calls `onPick`
    // with its tool, "Clear all drawings" calls `onClearAll` (without asking); either then
    // closes the menu. Nothing runs once `context` has gone.
    static DrawingToolsMenu* open(QWidget* context, DrawingTool current,
                                  std::function<void(DrawingTool)> onPick,
                                  std::function<void()> onClearAll);

    DrawingToolRow* row(DrawingTool tool) const;
    DrawingToolRow* clearRow() const { return clearRow_; }
    ChartOverlay* overlay() const { return ChartOverlay::of(this); }

private:
    DrawingToolsMenu() = default;
    QList<DrawingToolRow*> rows_;
    DrawingToolRow* clearRow_ = nullptr;
};

class ChartTypeMenu : public QWidget {
    Q_OBJECT
public:
    // Opens the menu over `context`'s window with `current` ticked. A row calls `onPick` with its
    // type (also the current one) and closes the menu.
    static ChartTypeMenu* open(QWidget* context, ChartType current,
                               std::function<void(ChartType)> onPick);

    DrawingToolRow* row(ChartType type) const;
    ChartOverlay* overlay() const { return ChartOverlay::of(this); }

private:
    ChartTypeMenu() = default;
    QList<DrawingToolRow*> rows_;
};

// A row of the indicators menu: the main colour, the configuration's name, a settings button
// and a switch. A click anywhere but on the settings button toggles.
class IndicatorRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit IndicatorRow(QWidget* parent = nullptr);

    void setConfig(const IndicatorConfig& config);
    const IndicatorConfig& config() const { return config_; }
    void setOn(bool on);
    bool isOn() const;
    QAbstractButton* settingsButton() const { return settings_; }
    QString name() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IndicatorConfig config_;
    QWidget* swatch_;
    QLabel* name_;
    QAbstractButton* settings_;
    ChartSwitch* switch_;
};

class IndicatorsMenu : public QWidget {
    Q_OBJECT
public:
    struct Model {
        // The window's configurations (a row per kind present) and its enabled kinds; read at
        // every redraw.
        std::function<IndicatorConfigs()> configs;
        std::function<bool(IndicatorKind)> isEnabled;
        // Switches a kind on or off.
        std::function<void(IndicatorKind, bool)> onToggle;
        // The kind's new configuration after Save or Reset in its settings dialog; the dialog has
        // already stored it.
        std::function<void(const IndicatorConfig&)> onConfigChanged;
    };

    // Opens the menu over `context`'s window. It stays open while indicators are switched and
    // closes by "Done", Escape or a click outside.
    static IndicatorsMenu* open(QWidget* context, Model model);

    // Reads the window's state again and redraws the rows.
    void refresh();

    IndicatorRow* row(IndicatorKind kind) const;
    QAbstractButton* doneButton() const { return done_; }
    // The settings dialog opened from a row, while it is open.
    IndicatorSettingsDialog* settingsDialog() const { return dialog_; }
    ChartOverlay* overlay() const { return ChartOverlay::of(this); }

private:
    IndicatorsMenu(QWidget* context, Model model);
    // False once the window that opened the menu has gone.
    bool windowAlive() const;
    void toggle(IndicatorKind kind);
    void openSettings(IndicatorKind kind);

    QPointer<QWidget> context_;
    Model model_;
    QList<IndicatorRow*> rows_;
    QAbstractButton* done_ = nullptr;
    QPointer<IndicatorSettingsDialog> dialog_;
};

} // namespace chart
