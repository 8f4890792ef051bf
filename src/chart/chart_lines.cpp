#include "chart/chart_lines.h"

#include "chart/chart_paint_kit.h"
#include "chart/desktop_chart_painter.h"
#include "chart/indicator_painter.h"
#include "chart/paint_area.h"

#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>

namespace chart {

using namespace paint;

namespace {

constexpr const char* kTradeLineKindNames[] = {"entryBuy", "entrySell", "tp", "sl"};
constexpr const char* kGhostKindNames[] = {"tp", "sl"};

// Dimmed lines: 0.35 of full opacity.
constexpr int kDimAlpha = 89;

bool insidePlot(double y, double plotHeight) {
    return y >= 0 && y <= plotHeight;
}

ChartText chipText(const QString& label, const QColor& color) {
    return ChartText(label, color, 700, 10);
}

ChartText alertText(double price, int digits) {
    return ChartText(formatPrice(price, digits), Qt::black, 700, 10);
}

// The chips' and badges' height, which does not depend on their text.
double chipHeight() {
    return ChartText::lineHeight(700, 10) + 4;
}

// The parts of a line across the plot that reach the area being painted: the line itself, its
// chip or badge at the plot's left edge, its tag on the price axis and the tag's leader.
struct LineParts {
    bool line = true;
    bool chip = true;
    bool tag = true;
    bool leader = true;

    // `chipRect` is none where the chip lies outside a partial area.
    LineParts(const PaintArea& area, double right, double lineY,
              const std::optional<QRectF>& chipRect, double tagY) {
        // A line whose tag found no room on the axis has neither tag nor leader.
        const bool placed = !std::isnan(tagY);
        tag = leader = placed;
        if (area.isWhole())
            return;
        line = area.touches(QRectF(0, lineY - 4, right, 8));
        chip = chipRect && area.touches(*chipRect);
        if (!placed)
            return;
        tag = area.touches(QRectF(right + 1, tagY - 16, kAxisTagWidth + 3, 32));
        const QRectF strip = leaderReach(right, lineY, tagY);
        leader = !strip.isEmpty() && area.touches(strip);
    }
};

} // namespace

QString toString(TradeLineKind kind) {
    return QStringLiteral("TradeLineKind.") + QLatin1String(kTradeLineKindNames[int(kind)]);
}

QString toString(GhostKind kind) {
    return QStringLiteral("GhostKind.") + QLatin1String(kGhostKindNames[int(kind)]);
}

QString TradeLine::entryLabel(bool isBuy, double volume, const QString& orderType) {
    QString label = isBuy ? QStringLiteral("BUY") : QStringLiteral("SELL");
    if (!orderType.isEmpty())
        label += u' ' + orderType;
    if (volume != 0)
        label += u' ' + QString::number(volume, 'f', 2);
    return label;
}

QPointF ghostHandleCenter(const GhostHandle& handle, const ChartCoords& coords) {
    const double y = coords.priceToY(handle.price);
    return QPointF(kGhostHandleX, handle.above ? y - kGhostHandleOffset : y + kGhostHandleOffset);
}

QRectF tradeLineChipRect(const TradeLine& line, double y, double left) {
    const ChartText text = chipText(line.label, Qt::white);
    return QRectF(left, y - (text.height() + 4) / 2, text.width() + 12, text.height() + 4);
}

QRectF alertBadgeRect(double price, int digits, double y, double left) {
    const ChartText text = alertText(price, digits);
    return QRectF(left, y - (text.height() + 4) / 2, text.width() + 26, text.height() + 4);
}

namespace {

// A chip's rectangle for a partial frame. Its row is checked first, as wide as any chip: a quote
// repaints a band of the plot, and measuring the label of each of hundreds of lines far from it
// cost more than the few lines drawn.
std::optional<QRectF> chipRectIn(const PaintArea& area, const TradeLine& line, double chipY,
                                 double chipX) {
    if (area.isWhole())
        return QRectF();
    const QRectF row(8, chipY - chipHeight() / 2, std::numeric_limits<float>::max(), chipHeight());
    if (!area.touches(row))
        return std::nullopt;
    return tradeLineChipRect(line, chipY, chipX);
}

// Dimmed chips and tags are blended this far towards the background (the look of 0.35 opacity,
// but opaque, so their text can be kept readable on every theme).
constexpr double kDimBlend = 0.65;
// Contrast the text colour of a dimmed label keeps against its fill: with room above the 4.5:1
// that small text needs, since the thin strokes of 10 px glyphs never reach their full colour.
constexpr double kDimTextContrast = 7;
constexpr double kTagGap = 1;
constexpr double kChipGap = 2;
// The share of the plot's width that chips side by side on one row may take.
constexpr double kChipsReach = 0.7;

double livePrice(const ChartPaintInputs& in) {
    return in.livePrice > 0 ? in.livePrice : in.lastClose;
}

QColor baseColorOf(const TradeLine& line, const DesktopChartPalette& pal) {
    switch (line.kind) {
    case TradeLineKind::entryBuy:
        return pal.green;
    case TradeLineKind::entrySell:
        return pal.red;
    case TradeLineKind::tp:
        return QColor::fromRgba(kTakeProfitColor);
    case TradeLineKind::sl:
        break;
    }
    return QColor::fromRgba(kStopLossColor);
}

} // namespace

double axisTagHeight() {
    return ChartText(QStringLiteral("0"), Qt::white, 700, 11).height() + 6;
}

bool tagHasLeader(double lineY, double tagCentre) {
    return std::abs(tagCentre - lineY) > axisTagHeight();
}

namespace {

// Where a leader ends: 3 px short of the plot's edge, so that with its smoothed end and the
// 2 px a repaint's area reaches round it, it never touches the tags on the axis.
constexpr double kLeaderEndInset = 3;

} // namespace

QRectF leaderReach(double right, double lineY, double tagCentre) {
    if (!tagHasLeader(lineY, tagCentre))
        return {};
    return QRectF(QPointF(right - kTagLeaderRun - 2, std::min(lineY, tagCentre) - 2),
                  QPointF(right - kLeaderEndInset + 0.5, std::max(lineY, tagCentre) + 2));
}

namespace {

// The leader from a moved tag to its line: from the line a little inside the plot to the tag's
// row at the plot's edge.
void drawTagLeader(QPainter& p, double right, double lineY, double tagCentre, const QColor& color) {
    if (tagHasLeader(lineY, tagCentre))
        strokeLine(p, QLineF(right - kTagLeaderRun, lineY, right - kLeaderEndInset, tagCentre),
                   color, 1);
}

} // namespace

LineLabelPlaces placeLineLabels(const QPainter& p, const ChartPaintInputs& in,
                                const ChartCoords& c) {
    return placeLineLabels(p.deviceTransform(), in, c);
}

namespace {

// Which entry of a frame's places a label belongs to.
enum class LabelOwner { trade, alert, bid, ask };

struct OwnedLabel {
    LabelOwner owner;
    qsizetype index;
    double price;
    LabelSlot slot;
};

// Labels go top to bottom in the order of the prices, which the device-pixel rows alone do not
// tell apart: lines a fraction of a pixel apart share a row. At one price the live tags go
// inside, towards each other, and the lines at the market outside: a buy opened at the ask above
// the ask's tag, a sell at the bid below the bid's. `liveShareAPrice`: the ask is the bid.
int labelTieRank(const OwnedLabel& l, bool liveShareAPrice) {
    switch (l.owner) {
    case LabelOwner::ask:
        return liveShareAPrice ? -2 : 1;
    case LabelOwner::bid:
        return -1;
    case LabelOwner::trade:
    case LabelOwner::alert:
        break;
    }
    return 0;
}

bool labelGoesAbove(const OwnedLabel& a, const OwnedLabel& b, bool liveShareAPrice) {
    if (a.price != b.price)
        return a.price > b.price;
    return labelTieRank(a, liveShareAPrice) < labelTieRank(b, liveShareAPrice);
}

// Labels of one price and rank keep the order of the list.
void sortLabelsByPrice(QList<OwnedLabel>& labels, bool liveShareAPrice) {
    std::stable_sort(labels.begin(), labels.end(),
                     [liveShareAPrice](const OwnedLabel& a, const OwnedLabel& b) {
                         return labelGoesAbove(a, b, liveShareAPrice);
                     });
}

QList<LabelSlot> slotsOfLabels(const QList<OwnedLabel>& labels) {
    QList<LabelSlot> wanted;
    wanted.reserve(labels.size());
    for (const OwnedLabel& l : labels)
        wanted.append(l.slot);
    return wanted;
}

// What the places of a frame's labels depend on besides the live prices.
struct FixedLabelsKey {
    QTransform device;
    ChartCoords coords;
    QList<TradeLine> tradeLines;
    QList<AlertLine> alertLines;
    std::optional<QString> selectedTradeId;
    double badgesBottom = 0;
    double badgesRight = 0;
    int digits = 0;
    double tagHeight = 0;
    double chipHeight = 0;

    bool operator==(const FixedLabelsKey&) const = default;
};

// The part of a frame's places that a quote does not move: the lines' rows, the chips and badges
// (the live prices have none) and the order of the lines' tags, into which each quote only
// merges the live tags before the tags are spread. With hundreds of positions on a chart this is
// most of the work, and a quote changes nothing of it.
struct FixedLabels {
    LineLabelPlaces places; // no tag placed yet
    bool room = false;      // the plot has room for labels at all
    double plotHeight = 0;
    double tagHeight = 0;
    // The trades' and alerts' tags, top to bottom, and the places they want in that order.
    QList<OwnedLabel> tags;
    QList<LabelSlot> tagSlots;
    // A NaN price (a flat price range puts every price mid-plot) is neither above nor below any
    // other, and where sorting leaves its label depends on the whole list. Then `tags` keep the
    // order of the lines and each frame sorts them with the live tags, as one list.
    bool tagsSorted = true;
};

FixedLabels fixedLabelsFor(const FixedLabelsKey& key, const ChartPaintInputs& in,
                           const ChartCoords& c) {
    FixedLabels out;
    LineLabelPlaces& places = out.places;
    const double h = c.plotHeight();
    const qsizetype trades = in.tradeLines.size();
    const qsizetype alerts = in.alertLines.size();
    places.tradeY = QList<double>(trades, qQNaN());
    places.tradeTag = places.tradeY;
    places.tradeChip = places.tradeY;
    places.tradeChipX = places.tradeY;
    places.alertY = QList<double>(alerts, qQNaN());
    places.alertTag = places.alertY;
    places.alertBadge = places.alertY;
    places.alertBadgeX = places.alertY;
    if (!(c.plotRect().width() > 0) || !(h > 0))
        return out;
    out.room = true;
    out.plotHeight = h;
    out.tagHeight = key.tagHeight;

    const QTransform& p = key.device;
    struct Chip {
        LabelOwner owner;
        qsizetype index;
        double y;
        double width;
    };
    QList<Chip> chips;
    out.tags.reserve(trades + alerts);
    chips.reserve(trades + alerts);
    for (qsizetype i = 0; i < trades; ++i) {
        const TradeLine& line = in.tradeLines[i];
        const double raw = c.priceToY(line.price);
        if (!insidePlot(raw, h))
            continue;
        const bool selected =
            in.selectedTradeId && line.tradeId && *line.tradeId == *in.selectedTradeId;
        const double y = crispY(p, raw, selected ? 1.8 : 1.2);
        places.tradeY[i] = y;
        out.tags.append({LabelOwner::trade, i, line.price, {y, key.tagHeight, false}});
        chips.append({LabelOwner::trade, i, y, chipText(line.label, Qt::white).width() + 12});
    }
    for (qsizetype i = 0; i < alerts; ++i) {
        const AlertLine& alert = in.alertLines[i];
        const double raw = c.priceToY(alert.price);
        if (!insidePlot(raw, h))
            continue;
        const double y = crispY(p, raw, 1);
        places.alertY[i] = y;
        out.tags.append({LabelOwner::alert, i, alert.price, {y, key.tagHeight, false}});
        chips.append({LabelOwner::alert, i, y, alertText(alert.price, key.digits).width() + 26});
    }
    out.tagsSorted = std::none_of(out.tags.cbegin(), out.tags.cend(),
                                  [](const OwnedLabel& l) { return std::isnan(l.price); });
    // Only the live prices' ranks depend on the live prices.
    if (out.tagsSorted) {
        sortLabelsByPrice(out.tags, false);
        out.tagSlots = slotsOfLabels(out.tags);
    }
    // Each chip stays centred on its own line: a chip moved up or down sits beside another
    // order's line and names the wrong one. One that would cover the indicator legends in the
    // plot's top-left corner, or a chip above it on the same rows, moves right along its row;
    // within the left part of the plot, where many orders at one price then overlap.
    const double chainEnd = c.plotRect().width() * kChipsReach;
    std::stable_sort(chips.begin(), chips.end(),
                     [](const Chip& a, const Chip& b) { return a.y < b.y; });
    QList<double> rights(chips.size());
    for (qsizetype k = 0; k < chips.size(); ++k) {
        const Chip& chip = chips[k];
        double legendsLeft = 8;
        if (key.badgesBottom > 0 && chip.y - key.chipHeight / 2 < key.badgesBottom + kChipGap)
            legendsLeft = key.badgesRight + kChipGap;
        double left = legendsLeft;
        for (qsizetype j = k - 1; j >= 0 && chip.y - chips[j].y < key.chipHeight + kChipGap; --j)
            left = std::max(left, rights[j] + kChipGap);
        left = std::max(legendsLeft, std::min(left, chainEnd - chip.width));
        rights[k] = left + chip.width;
        const bool trade = chip.owner == LabelOwner::trade;
        (trade ? places.tradeChip : places.alertBadge)[chip.index] = chip.y;
        (trade ? places.tradeChipX : places.alertBadgeX)[chip.index] = left;
    }
    return out;
}

// The places of a frame whose lines' part is `fixed`: the live tags merged into the order of the
// lines' tags, and all the tags spread along the axis.
LineLabelPlaces withLiveTags(const FixedLabels& fixed, const QTransform& p,
                             const ChartPaintInputs& in, const ChartCoords& c) {
    LineLabelPlaces out = fixed.places;
    if (!fixed.room)
        return out;
    const double h = fixed.plotHeight;
    const double tagHeight = fixed.tagHeight;
    // Listed after the lines' tags, the ask's before the bid's: that order decides ties.
    QVarLengthArray<OwnedLabel, 2> live;
    if (in.bidAskLine) {
        if (in.ask && *in.ask > 0) {
            const double ask = c.priceToY(*in.ask);
            if (insidePlot(ask, h)) {
                out.askY = crispY(p, ask, 1);
                live.append({LabelOwner::ask, 0, *in.ask, {out.askY, tagHeight, true}});
            }
        }
        const double bid = c.priceToY(livePrice(in));
        if (insidePlot(bid, h)) {
            out.bidY = crispY(p, bid, 1);
            live.append({LabelOwner::bid, 0, livePrice(in), {out.bidY, tagHeight, true}});
        }
    }
    const bool liveShareAPrice = in.ask && *in.ask == livePrice(in);
    const auto goesAbove = [liveShareAPrice](const OwnedLabel& a, const OwnedLabel& b) {
        return labelGoesAbove(a, b, liveShareAPrice);
    };
    const bool ordered =
        fixed.tagsSorted && std::none_of(live.cbegin(), live.cend(),
                                         [](const OwnedLabel& l) { return std::isnan(l.price); });
    const auto placeTag = [&](const OwnedLabel& r, double centre) {
        // More tags than the axis holds spill past the plot's bottom. One wholly past it is not
        // drawn: it would only cover the corner below the axis, and its leader, running down
        // beside the axis to nothing in sight, would join the others' in one solid bar.
        if (centre - tagHeight / 2 >= h)
            return;
        switch (r.owner) {
        case LabelOwner::trade:
            out.tradeTag[r.index] = centre;
            break;
        case LabelOwner::alert:
            out.alertTag[r.index] = centre;
            break;
        case LabelOwner::bid:
            out.bidTag = centre;
            break;
        case LabelOwner::ask:
            out.askTag = centre;
            break;
        }
    };
    if (!ordered) {
        QList<OwnedLabel> labels = fixed.tags;
        std::copy(live.cbegin(), live.cend(), std::back_inserter(labels));
        sortLabelsByPrice(labels, liveShareAPrice);
        const QList<double> centres = spreadLabels(slotsOfLabels(labels), kTagGap, 0, h);
        for (qsizetype k = 0; k < labels.size(); ++k)
            placeTag(labels[k], centres[k]);
        return out;
    }
    // Where a stable sort of the whole list puts them: a live tag listed after the lines' tags
    // goes after each one it does not go above, and the two keep their order unless the later
    // goes above the earlier.
    if (live.size() == 2 && goesAbove(live[1], live[0]))
        std::swap(live[0], live[1]);
    QList<LabelSlot> wanted(fixed.tagSlots.size() + live.size());
    qsizetype liveAt[2] = {-1, -1}; // in `wanted`
    qsizetype lines = 0;            // the lines' tags before the live tag
    for (qsizetype j = 0; j < live.size(); ++j) {
        const qsizetype from = lines;
        lines = std::partition_point(fixed.tags.cbegin() + from, fixed.tags.cend(),
                                     [&](const OwnedLabel& t) { return !goesAbove(live[j], t); }) -
                fixed.tags.cbegin();
        std::copy(fixed.tagSlots.cbegin() + from, fixed.tagSlots.cbegin() + lines,
                  wanted.begin() + from + j);
        liveAt[j] = lines + j;
        wanted[liveAt[j]] = live[j].slot;
    }
    std::copy(fixed.tagSlots.cbegin() + lines, fixed.tagSlots.cend(),
              wanted.begin() + lines + live.size());
    const QList<double> centres = spreadLabels(wanted, kTagGap, 0, h);
    qsizetype line = 0, next = 0;
    for (qsizetype k = 0; k < wanted.size(); ++k) {
        const bool isLive = next < live.size() && k == liveAt[next];
        placeTag(isLive ? live[next++] : fixed.tags[line++], centres[k]);
    }
    return out;
}

// What the places of a frame's labels depend on.
struct LabelPlacesKey {
    FixedLabelsKey fixed;
    bool bidAskLine = true;
    std::optional<double> ask;
    double livePrice = 0;

    bool operator==(const LabelPlacesKey&) const = default;
};

// The entry of `key` in a list of recent entries, most recent first, brought to the front. It
// takes on `key`'s lists: an owner that rebuilt an equal list goes on sharing the new one, and
// later keys find it equal at once instead of line by line.
template <class Key, class Value>
Value* recentEntryFor(QList<std::pair<Key, Value>>& recent, const Key& key) {
    for (qsizetype i = 0; i < recent.size(); ++i) {
        if (recent[i].first == key) {
            recent[i].first = key;
            if (i > 0)
                recent.move(i, 0);
            return &recent.front().second;
        }
    }
    return nullptr;
}

// The places of the last few frames of this thread. A quote works them out for the frame before
// and after it, to find what moved, and the paint then needs the second again; with a few charts
// on screen each takes its turn. The lines' part is kept apart, as each quote brings new places
// over the same lines. The lists of lines are shared between those frames, so a key compares in
// a few steps.
struct LabelPlacesMemo {
    static constexpr qsizetype kKept = 8;
    QList<std::pair<LabelPlacesKey, LineLabelPlaces>> recent;
    QList<std::pair<FixedLabelsKey, FixedLabels>> recentFixed;

    LineLabelPlaces placesFor(LabelPlacesKey key, const ChartPaintInputs& in,
                              const ChartCoords& c) {
        if (const LineLabelPlaces* kept = recentEntryFor(recent, key))
            return *kept;
        const FixedLabels* fixed = recentEntryFor(recentFixed, key.fixed);
        if (!fixed) {
            if (recentFixed.size() == kKept)
                recentFixed.removeLast();
            recentFixed.prepend({key.fixed, fixedLabelsFor(key.fixed, in, c)});
            fixed = &recentFixed.front().second;
        }
        LineLabelPlaces places = withLiveTags(*fixed, key.fixed.device, in, c);
        if (recent.size() == kKept)
            recent.removeLast();
        recent.prepend({std::move(key), places});
        return places;
    }
};

} // namespace

LineLabelPlaces placeLineLabels(const QTransform& p, const ChartPaintInputs& in,
                                const ChartCoords& c) {
    thread_local LabelPlacesMemo memo;
    return memo.placesFor(
        {{p, c, in.tradeLines, in.alertLines, in.selectedTradeId, indicatorBadgesBottom(in, c),
          indicatorBadgesRight(in, c), in.digits, axisTagHeight(), chipHeight()},
         in.bidAskLine,
         in.ask,
         livePrice(in)},
        in, c);
}

namespace {

// Which plain trade lines' dashes a later line paints again, pixel for pixel: the same row, the
// same colour and the same dashes. Positions opened at one price lie on one row, and an opaque
// run covers every pixel of an identical run drawn before it whatever was drawn in between, so
// only the last of them need be drawn.
QList<bool> dashesCoveredLater(const QList<TradeLine>& lines, const QList<double>& rows,
                               const DesktopChartPalette& pal) {
    struct Dashes {
        double y;
        QRgb color;
        bool pendingEntry;
        bool operator==(const Dashes&) const = default;
    };
    struct DashesHash {
        size_t operator()(const Dashes& d) const noexcept {
            return qHashMulti(0, d.y, d.color, d.pendingEntry);
        }
    };
    QList<bool> covered(lines.size(), false);
    std::unordered_set<Dashes, DashesHash> later;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (std::isnan(rows[i]))
            continue;
        const TradeLine& line = lines[i];
        const QRgb color = withAlpha(baseColorOf(line, pal), 255).rgba();
        covered[i] = !later.insert({rows[i], color, line.isPending && line.isEntry()}).second;
    }
    return covered;
}

} // namespace

void drawTradeLines(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c) {
    if (!in.tradeLines.isEmpty())
        drawTradeLines(p, in, c, PaintArea(), placeLineLabels(p, in, c));
}

void drawTradeLines(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c,
                    const PaintArea& area, const LineLabelPlaces& places) {
    if (in.tradeLines.isEmpty())
        return;
    const QRectF plot = c.plotRect();
    if (!(plot.width() > 0) || !(plot.height() > 0))
        return;
    const DesktopChartPalette& pal = in.colors();
    const double right = plot.right();
    const QColor bg = withAlpha(pal.bg, 255);
    // With a trade selected the others are dimmed, translucent lines that build up where they
    // meet: only plain lines are left out where another covers them.
    const QList<bool> coveredLater = in.selectedTradeId
                                         ? QList<bool>(in.tradeLines.size(), false)
                                         : dashesCoveredLater(in.tradeLines, places.tradeY, pal);

    for (qsizetype i = 0; i < in.tradeLines.size(); ++i) {
        const TradeLine& line = in.tradeLines[i];
        const double y = places.tradeY[i];
        if (std::isnan(y))
            continue;
        const LineParts parts(area, right, y,
                              chipRectIn(area, line, places.tradeChip[i], places.tradeChipX[i]),
                              places.tradeTag[i]);
        if (!parts.line && !parts.chip && !parts.tag && !parts.leader)
            continue;
        const bool selected =
            in.selectedTradeId && line.tradeId && *line.tradeId == *in.selectedTradeId;
        const bool dimmed = in.selectedTradeId.has_value() && !selected;

        const QColor base = withAlpha(baseColorOf(line, pal), 255);
        const QColor lineColor = withAlpha(base, dimmed ? kDimAlpha : 255);
        const bool pendingEntry = line.isPending && line.isEntry();

        if (parts.line && !coveredLater[i]) {
            drawDashedLine(p, QPointF(0, y), QPointF(right, y), lineColor, selected ? 1.8 : 1.2,
                           pendingEntry ? 2 : 6, pendingEntry ? 3 : 4);
            if (selected && !line.isEntry())
                strokeLine(p, QLineF(0, y, right, y), withAlpha(base, 46), 5);
        }
        if (!parts.chip && !parts.tag && !parts.leader)
            continue;

        // A dimmed label is blended towards the background, opaque, with its text kept readable
        // on it; a pending entry's label is the background outlined in the line's colour.
        const QColor fill = dimmed ? blend(base, bg, kDimBlend) : base;
        const QColor outline = dimmed ? fill : base;
        // The chips' and tags' own text colour where it reads on them (4.5:1), else the
        // theme's text or background colour, whichever reads better.
        QColor textColor;
        if (pendingEntry)
            textColor = dimmed ? readableOn(fill, bg, kDimTextContrast)
                               : textOnFill(base, bg, pal.text, bg);
        else
            textColor = dimmed ? readableOn(blend(Qt::white, fill, 0.5), fill, kDimTextContrast)
                               : textOnFill(Qt::white, fill, pal.text, bg);

        if (parts.chip) {
            const ChartText chip = chipText(line.label, textColor);
            const double chipY = places.tradeChip[i];
            const double chipX = places.tradeChipX[i];
            const QRectF chipRect(chipX, chipY - (chip.height() + 4) / 2, chip.width() + 12,
                                  chip.height() + 4);
            if (pendingEntry) {
                p.setPen(strokePen(outline, 1.1));
                p.setBrush(withAlpha(pal.bg, 179));
                p.drawRoundedRect(chipRect, 3, 3);
            } else {
                fillRoundedRect(p, chipRect, 3, fill);
            }
            chip.paint(p, QPointF(chipX + 6, chipRect.top() + 2));
        }
        if (parts.leader)
            drawTagLeader(p, right, y, places.tradeTag[i], lineColor);
        if (!parts.tag)
            continue;
        const ChartText tag(formatPrice(line.price, in.digits), textColor, 700, 11);
        if (pendingEntry) {
            drawAxisTag(p, right, places.tradeTag[i], tag, withAlpha(pal.bg, 217), &outline, 1);
        } else {
            drawAxisTag(p, right, places.tradeTag[i], tag, fill);
        }
    }
    p.setBrush(Qt::NoBrush);
}

void drawGhostHandles(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c) {
    if (in.ghostHandles.isEmpty())
        return;
    const double h = c.plotHeight();
    for (const GhostHandle& handle : in.ghostHandles) {
        const QPointF centre = ghostHandleCenter(handle, c);
        if (!insidePlot(centre.y(), h))
            continue;
        const QColor color =
            QColor::fromRgba(handle.kind == GhostKind::tp ? kTakeProfitColor : kStopLossColor);
        p.setPen(strokePen(color, 1.2));
        p.setBrush(withAlpha(color, 140));
        p.drawEllipse(centre, kGhostHandleRadius, kGhostHandleRadius);
        const DesktopChartPalette& pal = in.colors();
        const QColor bg = withAlpha(pal.bg, 255);
        const ChartText text(
            handle.kind == GhostKind::tp ? QStringLiteral("TP") : QStringLiteral("SL"),
            textOnFill(Qt::white, flatten(withAlpha(color, 140), bg), pal.text, bg), 800, 8);
        text.paint(p, centre - QPointF(text.width() / 2, text.height() / 2));
    }
    p.setBrush(Qt::NoBrush);
}

void drawAlerts(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c) {
    if (!in.alertLines.isEmpty())
        drawAlerts(p, in, c, PaintArea(), placeLineLabels(p, in, c));
}

void drawAlerts(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c,
                const PaintArea& area, const LineLabelPlaces& places) {
    if (in.alertLines.isEmpty())
        return;
    const QRectF plot = c.plotRect();
    if (!(plot.width() > 0) || !(plot.height() > 0))
        return;
    const QColor color = QColor::fromRgba(kAlertColor);
    const double right = plot.right();
    for (qsizetype i = 0; i < in.alertLines.size(); ++i) {
        const AlertLine& alert = in.alertLines[i];
        const double lineY = places.alertY[i];
        if (std::isnan(lineY))
            continue;
        const LineParts parts(area, right, lineY,
                              area.isWhole()
                                  ? QRectF()
                                  : alertBadgeRect(alert.price, in.digits, places.alertBadge[i],
                                                   places.alertBadgeX[i]),
                              places.alertTag[i]);
        if (parts.line)
            drawDashedLine(p, QPointF(0, lineY), QPointF(right, lineY), color, 1, 4, 5);
        if (parts.chip) {

            const double y = places.alertBadge[i];
            const double x = places.alertBadgeX[i];
            const ChartText price = alertText(alert.price, in.digits);
            const QRectF badge(x, y - (price.height() + 4) / 2, price.width() + 26,
                               price.height() + 4);
            fillRoundedRect(p, badge, 3, color);
            p.setPen(Qt::NoPen);

            // The bell, for a badge at x 8: a rim from 15 to 23 at y + 1, flanks up to y - 1, a
            // dome of radius 3 over them and the clapper below the rim. The dome runs from
            // (22, y - 1) over the top to (16, y - 1): counter-clockwise on the screen, so it
            // bulges up like a bell's crown instead of dipping through the rim.
            const double dx = x - 8;
            QPainterPath bell;
            bell.moveTo(dx + 15, y + 1);
            bell.lineTo(dx + 23, y + 1);
            bell.lineTo(dx + 22, y - 1);
            bell.arcTo(QRectF(dx + 16, y - 4, 6, 6), 0, 180);
            bell.closeSubpath();
            p.setBrush(Qt::black);
            p.drawPath(bell);
            p.drawEllipse(QPointF(dx + 19, y + 3), 1, 1);

            price.paint(p, QPointF(dx + 29, badge.top() + 2));
        }
        if (parts.leader)
            drawTagLeader(p, right, lineY, places.alertTag[i], color);
        if (parts.tag) {
            const ChartText tag(formatPrice(alert.price, in.digits), Qt::black, 700, 11);
            drawAxisTag(p, right, places.alertTag[i], tag, color);
        }
    }
    p.setBrush(Qt::NoBrush);
}

void drawLivePriceLines(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c) {
    const QRectF plot = c.plotRect();
    const double h = c.plotHeight();
    const auto dashes = [&](double price, QRgb rgb) {
        const double y = c.priceToY(price);
        if (!insidePlot(y, h))
            return;
        const double crisp = crispY(p, y, 1);
        drawDashedLine(p, QPointF(0, crisp), QPointF(plot.right(), crisp),
                       withOpacity(QColor::fromRgba(rgb), 0.55), 1, 4, 4);
    };
    dashes(livePrice(in), kBidLineColor);
    if (in.ask && *in.ask > 0)
        dashes(*in.ask, kAskLineColor);
}

void drawLivePriceTags(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c) {
    if (in.bidAskLine)
        drawLivePriceTags(p, in, c, placeLineLabels(p, in, c));
}

void drawLivePriceTags(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c,
                       const LineLabelPlaces& places) {
    if (!in.bidAskLine || !(c.plotRect().width() > 0) || !(c.plotHeight() > 0))
        return;
    const double right = c.plotRect().right();
    p.save();
    if (in.stale)
        p.setOpacity(kStaleTagOpacity);
    const DesktopChartPalette& pal = in.colors();
    const QColor bg = withAlpha(pal.bg, 255);
    const auto tag = [&](double price, double lineY, double centre, QRgb rgb) {
        const QColor fill = QColor::fromRgba(rgb);
        drawTagLeader(p, right, lineY, centre, fill);
        const ChartText text(formatPrice(price, in.digits),
                             textOnFill(Qt::white, fill, pal.text, bg), 700, 11);
        drawAxisTag(p, right, centre, text, fill);
    };
    if (!std::isnan(places.bidTag))
        tag(livePrice(in), places.bidY, places.bidTag, kBidLineColor);
    if (!std::isnan(places.askTag) && in.ask)
        tag(*in.ask, places.askY, places.askTag, kAskLineColor);
    p.restore();
}

} // namespace chart
