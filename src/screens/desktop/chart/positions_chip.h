#pragma once

// The chip at the top right of the chart's plot that sums up the chart symbol's open positions:
// a chart icon and "2 pos · 0.30 lots · +$12.50", green at a profit of 0 or more, red at a loss,
// on a dark translucent background. Its profit moves with the prices: it fades with them while
// the quote feed is stale.

#include "screens/desktop/chart/trade_lines_layer.h"
#include "widgets/kept_picture.h"

#include <QFont>
#include <QWidget>

#include <utility>

namespace chart {

inline constexpr QRgb kChipProfitColor = 0xFF00E676;
inline constexpr QRgb kChipLossColor = 0xFFFF5252;

class PositionsChip : public QWidget {
    Q_OBJECT
public:
    explicit PositionsChip(QWidget* parent = nullptr);

    void setSummary(const PositionsSummary& summary);
    const PositionsSummary& summary() const { return summary_; }
    QString text() const { return positionsChipText(summary_); }
    // The figures' colour as painted, faded while the feed is stale.
    QColor color() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    void paintChip(QPainter& p);
    void setPricesStale(bool stale);

    PositionsSummary summary_;
    bool stale_ = false;
    // The chip as last painted. It lies over the chart's newest candles, so every frame of the
    // chart (a quote, the pointer, a drag) repaints it; its figures change at most once per quote
    // map or positions poll.
    ui_kit::KeptPicture<std::pair<std::pair<PositionsSummary, bool>, QFont>> picture_;
    // Its frame and icon, which a new figure of the same width and tone paints over again.
    ui_kit::KeptPicture<QRgb> body_;
};

} // namespace chart
