#pragma once

// The 52 px bar at the top of a desktop chart window: the symbol with its display name, the live
// bid with its change since the window first saw a bid, the eight timeframe chips, the buttons of
// the chart type, indicators and drawing tools menus, the zoom group, fullscreen and the chart
// settings. The bar holds no state of its own: the window hands it a model at every build, and
// its chips and buttons keep only their hover flags.

#include "chart/chart_settings.h"
#include "chart/drawings.h"
#include "chart/timeframe.h"
#include "screens/desktop/chart/chart_overlay.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QVariantAnimation;

namespace chart {

// The icons of the toolbar that the chart's icon set does not have.
enum class ToolbarGlyph { zoomOut, centreFocus, zoomIn, fullscreen, fullscreenExit };

struct ChartToolbarModel {
    QString symbol;
    QString displayName;
    std::optional<double> price; // the current bid
    int digits = 5;
    std::optional<double> changePct; // since the first bid the window saw
    bool isUp = true;                // the change (0 when none) is 0 or more
    bool stale = false;              // the quote feed is stale: price and change fade
    std::function<void()> onSettings;
    std::function<void()> onIndicators;
    std::function<void()> onChartType;
    ChartType chartType = ChartType::candles;
    DrawingTool tool = DrawingTool::cursor;
    std::function<void()> onDrawingTools;
    std::function<void()> onZoomIn;
    std::function<void()> onZoomOut;
    std::function<void()> onResetZoom;
    bool isFullscreen = false;
    std::function<void()> onToggleFullscreen;
    QList<TF> timeframes; // the offered ones
    TF timeframe = TF::m1;
    std::function<void(TF)> onTfChanged;
};

// The timeframes the toolbar offers: M1 to W, without the month.
const QList<TF>& toolbarTimeframes();

// Colours of a chip or button moving to a new look over 120 ms.
class LookAnimation : public QObject {
public:
    LookAnimation(QWidget* owner, int durationMs);
    // The colours shown now; `count` colours.
    QList<QColor> current() const;
    // Moves to `target` (at once while the owner is hidden or on the first call).
    void moveTo(const QList<QColor>& target);

private:
    QWidget* owner_;
    QVariantAnimation* animation_;
    QList<QColor> from_;
    QList<QColor> to_;
};

// One timeframe chip.
class TfChip : public QAbstractButton {
    Q_OBJECT
public:
    TfChip(const QString& label, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    bool isHovering() const { return hovering_; }
    // Fill (transparent when none) and text colour as they stand.
    QColor fillColor() const;
    QColor textColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QList<QColor> targetLook() const;
    QFont chipFont() const;
    bool selected_ = false;
    bool hovering_ = false;
    LookAnimation* look_;
};

// A 32 x 32 icon button with a tool tip after 300 ms.
class ToolbarIconButton : public QAbstractButton {
    Q_OBJECT
public:
    using IconPainter = std::function<void(QPainter&, const QRectF&, const QColor&)>;
    ToolbarIconButton(const QString& tip, QWidget* parent = nullptr);
    // `key` names what `icon` draws: the drawing is kept per key, size, colour and screen
    // scale for every toolbar, and the same key again changes nothing.
    void setIcon(const QString& key, IconPainter icon);
    // Each model change sets the tip again; Qt sends a tip change even for the same text.
    void setTip(const QString& tip);
    void setActive(bool active);
    bool isActive() const { return active_; }
    bool isHovering() const { return hovering_; }
    QColor fillColor() const;
    QColor iconColor() const;
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QList<QColor> targetLook() const;
    QString iconKey_;
    IconPainter icon_;
    bool active_ = false;
    bool hovering_ = false;
    LookAnimation* look_;
};

// The symbol, its display name, the price and the change badge.
class ToolbarSymbolBlock : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarSymbolBlock(QWidget* parent = nullptr);
    void setModel(const ChartToolbarModel& model);

    // The price as shown ("—" without one), the badge's text (empty when none is shown), the
    // colour of both (faded while the feed is stale) and the badge's arrow.
    QString priceText() const;
    QString badgeText() const;
    QColor priceColor() const;
    bool arrowUp() const { return isUp_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The rows of the two lines at the block's height.
    struct Lines {
        double line1 = 0, line2 = 0, badgeHeight = 0;
        double top = 0, base1 = 0, top2 = 0;
    };
    Lines lines() const;
    // The fonts' heights and descents, kept between quotes: each QFontMetricsF made for them
    // looks the font up again (the theme's fonts reset them).
    struct Metrics {
        double symbolHeight = 0, nameHeight = 0, priceHeight = 0, badgeHeight = 0;
        double symbolDescent = 0, nameDescent = 0;
    };
    const Metrics& metrics() const;
    // What a change of the price line repaints.
    QRect priceLineArea() const;

    // A text's width, measured again only when the text changes (the theme's fonts reset it).
    struct Advance {
        QString measured;
        double advance = 0;
        bool known = false;
        double of(const QFont& font, const QString& text);
    };

    QString symbol_;
    QString displayName_;
    std::optional<double> price_;
    int digits_ = 5;
    std::optional<double> changePct_;
    bool isUp_ = true;
    bool stale_ = false;
    Advance symbolAdvance_, priceAdvance_, badgeAdvance_;
    mutable std::optional<Metrics> metrics_;
};

class ChartToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;

    explicit ChartToolbar(QWidget* parent = nullptr);
    void setModel(ChartToolbarModel model);
    const ChartToolbarModel& model() const { return model_; }

    ToolbarSymbolBlock* symbolBlock() const { return symbolBlock_; }
    // The chip of an offered timeframe, nothing for another.
    TfChip* chip(TF tf) const { return chips_.value(tf); }
    ToolbarIconButton* chartTypeButton() const { return chartType_; }
    ToolbarIconButton* indicatorsButton() const { return indicators_; }
    ToolbarIconButton* drawingToolsButton() const { return drawingTools_; }
    ToolbarIconButton* zoomOutButton() const { return zoomOut_; }
    ToolbarIconButton* resetZoomButton() const { return resetZoom_; }
    ToolbarIconButton* zoomInButton() const { return zoomIn_; }
    ToolbarIconButton* fullscreenButton() const { return fullscreen_; }
    ToolbarIconButton* settingsButton() const { return settings_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildChips();

    ChartToolbarModel model_;
    ToolbarSymbolBlock* symbolBlock_;
    QScrollArea* strip_;
    QHBoxLayout* chipRow_;
    QList<TF> chipTimeframes_;
    QMap<TF, TfChip*> chips_;
    ToolbarIconButton* chartType_;
    ToolbarIconButton* indicators_;
    ToolbarIconButton* drawingTools_;
    ToolbarIconButton* zoomOut_;
    ToolbarIconButton* resetZoom_;
    ToolbarIconButton* zoomIn_;
    ToolbarIconButton* fullscreen_;
    ToolbarIconButton* settings_;
};

void paintToolbarGlyph(QPainter& painter, const QRectF& box, ToolbarGlyph glyph,
                       const QColor& color);

} // namespace chart
