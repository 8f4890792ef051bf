#pragma once

// One chart window of the desktop workspace: the chart toolbar above the chart canvas for one
// symbol. The window owns its choices — timeframe, chart type, the enabled indicators and their
// parameters, the drawing tool and the symbol's drawings — keeps them in the preference store,
// hands them to the canvas, and stores the symbol's drawings after every change the canvas
// reports. Its texts are fixed English.

#include "chart/chart_settings.h"
#include "chart/drawings.h"
#include "chart/timeframe.h"
#include "screens/desktop/chart/chart_view_controller.h"
#include "screens/desktop/chart/indicator_config_store.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace chart {
class ChartToolbar;
class DesktopChartCanvas;
} // namespace chart

class DesktopChartScreen : public QWidget {
    Q_OBJECT
public:
    explicit DesktopChartScreen(const QString& symbol, QWidget* parent = nullptr);
    ~DesktopChartScreen() override;

    const QString& symbol() const { return symbol_; }
    // The workspace shows another symbol in this window: its stored timeframe and drawings are
    // read; everything else stays.
    void setSymbol(const QString& symbol);

    // The window's choices as they stand.
    chart::TF timeframe() const { return tf_; }
    chart::ChartType chartType() const { return chartType_; }
    const QList<chart::IndicatorKind>& enabledIndicators() const { return enabled_; }
    const chart::IndicatorConfigs& indicatorConfigs() const { return indicatorConfigs_; }
    // The configurations handed to the canvas: enabled kinds in kind order.
    QList<chart::IndicatorConfig> indicators() const;
    chart::DrawingTool tool() const { return tool_; }
    const chart::Drawings& drawings() const { return drawings_; }
    std::optional<double> basePrice() const { return basePrice_; }

    chart::DesktopChartCanvas* canvas() const { return canvas_; }
    chart::ChartToolbar* toolbar() const { return toolbar_; }
    chart::ChartViewController& controller() { return controller_; }

    // "EUR/USD" for EURUSD, a fixed name for the indices, metals, oil, gas and the two big
    // coins, any other symbol unchanged.
    static QString displayName(const QString& symbol);
    // The preference keys of a symbol. The symbol is appended as it is unless it holds
    // characters that the store would read as structure; those are percent-encoded.
    static QString timeframeKey(const QString& symbol);
    static QString drawingsKey(const QString& symbol);
    static const QString chartTypeKey;
    static const QString indicatorsKey;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Reads the quotes and hands the toolbar and the canvas what they show.
    void build();

    void loadTf();
    void loadIndicators();
    void loadIndicatorConfigs();
    void loadDrawings();
    void loadChartType();

    void onTfChanged(chart::TF tf);
    void setChartType(chart::ChartType type);
    void toggleIndicator(chart::IndicatorKind kind, bool on);
    void setIndicatorConfig(const chart::IndicatorConfig& config);
    void setDrawingTool(chart::DrawingTool tool);
    void clearDrawings();
    void addDrawing(const chart::DrawingPtr& drawing);
    void updateDrawing(const chart::DrawingPtr& drawing);
    void deleteDrawing(const QString& id);
    void saveDrawings();

    void showDrawingToolsMenu();
    void showChartTypeMenu();
    void showIndicatorsMenu();
    void showChartSettingsDialog();
    void toggleFullscreen();

    QString symbol_;
    chart::ChartViewController controller_;
    std::optional<double> basePrice_;
    chart::TF tf_ = chart::TF::m1;
    QList<chart::IndicatorKind> enabled_;
    chart::IndicatorConfigs indicatorConfigs_;
    chart::ChartType chartType_ = chart::ChartType::candles;
    chart::DrawingTool tool_ = chart::DrawingTool::cursor;
    chart::Drawings drawings_;

    std::optional<double> bid_;
    bool feedStale_ = false; // the price and its change fade
    bool fullscreen_ = false;
    QObject* subscriptions_ = nullptr;
    chart::ChartToolbar* toolbar_ = nullptr;
    chart::DesktopChartCanvas* canvas_ = nullptr;
};
