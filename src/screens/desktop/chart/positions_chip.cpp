/*
 * Paints the summary of the open positions as a small chip over the chart and keeps the painted
 * result for the chart's many repaints. New figures come in through setSummary and the staleness
 * of the prices from the feed's health; a change of either schedules a repaint. The picture is
 * kept under a key of figures, staleness and font, and inside it the frame and icon are kept under
 * their colour alone.
 */
#include "screens/desktop/chart/positions_chip.h"

#include "app/app_colors.h"
#include "providers/market_providers.h"
#include "screens/desktop/chart/chart_trading_kit.h"
#include "state/providers.h"

#include <QPainter>

#include <utility>

namespace chart {

namespace {
constexpr int kPadX = 10;
constexpr int kIcon = 14;
constexpr int kGap = 6;
constexpr int kHeight = 26;
} // namespace

PositionsChip::PositionsChip(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("positionsChip"));
    // Presses and moves over the chip go to the chart beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a provider scope the chip still works, in unfaded colours.
    if (state::ProviderScope::hasCurrent())
        state::ProviderScope::current().watch(
            feedHealthProvider, this,
            [this](const FeedHealth& health) { setPricesStale(health.stale); });
}

QColor PositionsChip::color() const {
    return staleFaded(QColor::fromRgba(summary_.profit >= 0 ? kChipProfitColor : kChipLossColor),
                      stale_);
}

void PositionsChip::setPricesStale(bool stale) {
    if (stale == stale_)
        return;
    stale_ = stale;
    update();
}

QFont PositionsChip::textFont() const {
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

void PositionsChip::setSummary(const PositionsSummary& summary) {
    if (summary == summary_)
        return;
    summary_ = summary;
    resize(sizeHint());
    // Needed besides the resize, which repaints nothing when the new text is as wide as the old
    // one.
    update();
}

QSize PositionsChip::sizeHint() const {
    const QFontMetrics fm(textFont());
    // A text 150 px wide gives 10 + 14 + 6 + 150 + 10 = 190 px.
    return {kPadX + kIcon + kGap + fm.horizontalAdvance(text()) + kPadX, kHeight};
}

void PositionsChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The key holds what the text, colour and font come from. A new input of paintChip has to join
    // it, or a change of that input would leave the old picture standing.
    picture_.draw(p, rect(), std::pair(std::pair(summary_, stale_), textFont()),
                  [this](QPainter& chip) { paintChip(chip); });
}

void PositionsChip::paintChip(QPainter& p) {
    const QColor ink = color();
    // The frame and icon change only with the chip's size and tone, the figures every poll.
    body_.draw(p, rect(), ink.rgba(), [this, ink](QPainter& body) {
        body.setRenderHint(QPainter::Antialiasing);
        body.setPen(QPen(QColor(255, 255, 255, 28), 1));
        body.setBrush(QColor(10, 12, 16, 200));
        // Half a pixel inwards puts the 1 px outline on whole pixels.
        body.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        trading::paintTradingGlyph(body, QRectF(kPadX, (height() - kIcon) / 2.0, kIcon, kIcon),
                                   trading::TradingGlyph::chart, ink);
    });
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(textFont());
    p.setPen(ink);
    // The chart reads left to right in every language, and so does its summary.
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(QRect(kPadX + kIcon + kGap, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
               text());
}

} // namespace chart
