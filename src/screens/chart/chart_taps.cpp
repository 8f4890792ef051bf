// Taps on the phone chart: the tap recognizer, the placement of the active drawing tool's
// points, and the selection of a pending order, a drawing, an alert or an open trade.

#include "screens/chart/chart_taps.h"

#include "screens/chart/chart_hit_tests.h"
#include "screens/chart/chart_screen.h"
#include "services/json_util.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <cmath>

namespace chart_screen {

// onTap runs from the timer or from inside move(), release() or cancelPress(), when one of those
// settles an earlier tap. It is called without a check, so it must hold a function.
TapRecognizer::TapRecognizer(std::function<void(const QPointF&)> onTap, QObject* parent)
    : QObject(parent)
    , onTap_(std::move(onTap)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { firePending(); });
}

void TapRecognizer::press(const QPointF& pos) {
    // A tap already waiting stays pending: this press may still turn out to be its second.
    down_ = pos;
}

void TapRecognizer::move(const QPointF& pos) {
    if (!down_)
        return;
    // The Manhattan length adds both directions: with a drag distance of 10, a move of 6 across
    // and 5 down already ends the tap.
    if ((pos - *down_).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance()) {
        down_.reset();
        // The finger moved on: this was no double tap, so the earlier tap stands.
        firePending();
    }
}

void TapRecognizer::release(const QPointF& pos) {
    if (!down_)
        return;
    down_.reset();
    // A second tap that was not a double tap: the first acts now, before it.
    firePending();
    // The new tap is stored only after firePending() has sent the earlier one; stored before, it
    // would overwrite that tap and be sent at once itself.
    pending_ = pos;
    timer_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

// Clearing down_ matters as much as clearing the waiting tap: the release that ends the double tap
// then finds no press and does not start a new wait.
void TapRecognizer::doubleTap() {
    timer_.stop();
    pending_.reset();
    down_.reset();
}

// Without a press under way this does nothing, and a waiting tap keeps waiting for its timer.
void TapRecognizer::cancelPress() {
    if (!down_)
        return;
    down_.reset();
    firePending();
}

void TapRecognizer::firePending() {
    timer_.stop();
    if (!pending_)
        return;
    // The tap is copied and cleared before the callback runs, so hasPendingTap() is already false
    // inside it and a call back into the recognizer cannot deliver the same tap twice.
    const QPointF pos = *pending_;
    pending_.reset();
    onTap_(pos);
}

} // namespace chart_screen

using namespace chart_screen;
using phone_chart::ChartPoint;
using phone_chart::DrawTool;
using phone_chart::SelectedKind;
using phone_chart::SelectedObject;

namespace {

// Vertical distances on the chart. The ghost handles' centres lie 50 from the open line and reach
// less than 25, the line itself less than 20, so the two zones do not overlap.
constexpr double tradeLineReach = 20;
constexpr double tapGhostOffset = 50;
constexpr double tapGhostReach = 25;

// One open trade as the tap reads it, each value leniently.
struct TapTrade {
    // An id of -1 marks a record without a readable id, which selectTradeAt() never offers for
    // selection. A price of 0 means the level is not set.
    qint64 id = -1;
    double open = 0;
    double sl = 0;
    double tp = 0;
    bool buy = true;
};

// A missing side counts as BUY, but a side that is present and not exactly "BUY" counts as a sell.
TapTrade tapTrade(const QJsonObject& trade) {
    TapTrade t;
    t.id = json::integerOf(trade, {QStringLiteral("id")}).value_or(-1);
    t.open = json::numberOf(trade, {QStringLiteral("open_price")}).value_or(0);
    t.sl = json::numberOf(trade, {QStringLiteral("sl")}).value_or(0);
    t.tp = json::numberOf(trade, {QStringLiteral("tp")}).value_or(0);
    t.buy = json::textOf(trade, {QStringLiteral("side")}).value_or(QStringLiteral("BUY")) ==
            QLatin1String("BUY");
    return t;
}

} // namespace

// The order decides who gets the tap: an active drawing tool first, then pending orders, drawings
// and alerts, then open trades. A tap that hits none of them drops the selection. Taps outside the
// price area are ignored, even while a tool waits for its next point.
void ChartScreen::onTapChart(const QPointF& p) {
    const ChartView v = view();
    if (!viewport_.priceRect(v).contains(p))
        return;
    if (drawings_.drawTool != DrawTool::none) {
        placeDrawingPoint(p);
        return;
    }
    if (selectDrawingAt(p))
        return;
    if (!trading_.openTrades.isEmpty() && selectTradeAt(p) == TradeTap::handled)
        return;
    trading_.selectedTradeId = -1;
    clearSelection();
    rebuild();
}

// Converts the tap to a price and an x index, then either keeps it as an earlier point of the
// active tool or appends a finished object. One-point tools finish on the first tap, two-point
// tools on the second and eqChannel on the third. `created` marks a finished object; only then is
// the tool switched off and the shapes saved.
void ChartScreen::placeDrawingPoint(const QPointF& pos) {
    const ChartView v = view();
    const ChartPoint tap{viewport_.priceFromY(v, pos.y()), viewport_.indexFromX(v, pos.x())};
    DrawingsState& d = drawings_;
    const QColor colour = d.drawColor;
    const double stroke = d.drawStroke;
    bool created = false;
    // The first tap of a multi-point tool only keeps its point.
    auto secondOf = [&](std::optional<ChartPoint>& p1, auto&& create) {
        // p1 refers to the tool's point inside drawings_, so it outlives this call and is there
        // for the next tap. `create` gets that earlier point, while the present tap supplies the
        // other end.
        if (!p1) {
            p1 = tap;
            return;
        }
        create(*p1);
        created = true;
    };
    switch (d.drawTool) {
    case DrawTool::none:
        return;
    case DrawTool::hLine:
        d.hLines.append({tap.price, colour, stroke, false});
        created = true;
        break;
    case DrawTool::vLine:
        d.vLines.append({tap.xIndex, std::nullopt, colour, stroke, false});
        created = true;
        break;
    case DrawTool::trendline:
        secondOf(d.trendP1, [&](const ChartPoint& a) {
            d.trendLines.append({a.xIndex, a.price, tap.xIndex, tap.price, std::nullopt,
                                 std::nullopt, colour, stroke, false});
        });
        break;
    case DrawTool::box:
        secondOf(d.boxP1, [&](const ChartPoint& a) {
            d.boxes.append({a.xIndex, a.price, tap.xIndex, tap.price, std::nullopt, std::nullopt,
                            colour, stroke, false, true});
        });
        break;
    case DrawTool::fib:
        secondOf(d.fibP1, [&](const ChartPoint& a) {
            d.fibs.append({a.xIndex, a.price, tap.xIndex, tap.price, std::nullopt, std::nullopt,
                           colour, false, phone_chart::FibObj::defaultLevels()});
        });
        break;
    case DrawTool::ray:
        secondOf(d.rayP1, [&](const ChartPoint& a) {
            d.rays.append({a.xIndex, a.price, tap.xIndex, tap.price, std::nullopt, std::nullopt,
                           colour, stroke, false});
        });
        break;
    case DrawTool::channel:
        secondOf(d.channelP1, [&](const ChartPoint& a) {
            d.channels.append({a.xIndex, a.price, tap.xIndex, tap.price, 0, std::nullopt,
                               std::nullopt, colour, stroke, false});
        });
        break;
    case DrawTool::ellipse:
        secondOf(d.ellipseP1, [&](const ChartPoint& a) {
            d.ellipses.append({a.xIndex, a.price, tap.xIndex, tap.price, std::nullopt, std::nullopt,
                               colour, stroke, false, true});
        });
        break;
    case DrawTool::text:
        d.textLabels.append(
            {tap.xIndex, tap.price, std::nullopt, QStringLiteral("Label"), colour, 12, false});
        created = true;
        break;
    case DrawTool::arrow:
        // The arrow's head needs a heavier stroke than a plain line to read as one.
        secondOf(d.arrowP1, [&](const ChartPoint& a) {
            d.arrows.append({a.xIndex, a.price, tap.xIndex, tap.price, std::nullopt, std::nullopt,
                             colour, stroke + 0.4, false});
        });
        break;
    case DrawTool::eqChannel:
        // Three taps A, B and C: the first two only fill eqChannelP1 and eqChannelP2, and the
        // third appends the object from all three in that order.
        if (!d.eqChannelP1) {
            d.eqChannelP1 = tap;
        } else if (!d.eqChannelP2) {
            d.eqChannelP2 = tap;
        } else {
            const ChartPoint a = *d.eqChannelP1;
            const ChartPoint b = *d.eqChannelP2;
            d.eqChannels.append({a.xIndex, a.price, b.xIndex, b.price, tap.xIndex, tap.price,
                                 std::nullopt, std::nullopt, std::nullopt, colour, stroke, false,
                                 true});
            created = true;
        }
        break;
    }
    // Worked out before setDrawTool(), because afterwards the active tool no longer tells that a
    // label was placed.
    const bool labelPlaced = created && d.drawTool == DrawTool::text;
    if (created)
        d.setDrawTool(DrawTool::none); // each tool places one object
    rebuild();
    if (created)
        saveShapesForSymbol();
    // The label was appended, so it is the last one: with three labels its index is 2.
    if (labelPlaced)
        editTextLabel(int(drawings_.textLabels.size()) - 1);
}

// Tries one kind after another and keeps the first hit, so the order of the tests is the priority
// where objects overlap: an hLine wins over a box it crosses, and alerts come last. A negative
// index from a hit test means a miss. Returns false without touching the selection when nothing is
// hit.
bool ChartScreen::selectDrawingAt(const QPointF& p) {
    const HitView v = HitView::of(viewport_, view());
    const DrawingsState& d = drawings_;
    std::optional<SelectedObject> found;
    auto byIndex = [&](SelectedKind kind, int index) {
        if (!found && index >= 0)
            found = SelectedObject{kind, index};
    };
    auto byHandle = [&](SelectedKind kind, const HandleHit& hit) { byIndex(kind, hit.index); };
    // A pending order's line comes first: its row (cancel, edit, execute) is only reached by
    // selecting it, and a drawing across it must not take the tap.
    if (const std::optional<PendingHit> line = hitTestPendingAny(p);
        line && line->index < trading_.pendingOrders.size())
        byIndex(SelectedKind::pending, line->index);
    // The outer checks spare the remaining hit tests once something is found; byIndex() would
    // refuse a second hit in any case.
    if (!found)
        byIndex(SelectedKind::hLine, hitTestHLine(d.hLines, p, v));
    if (!found)
        byIndex(SelectedKind::vLine, hitTestVLine(d.vLines, p, v));
    if (!found)
        byHandle(SelectedKind::trendLine, hitTestTrend(d.trendLines, p, v));
    if (!found)
        byHandle(SelectedKind::box, hitTestBox(d.boxes, p, v));
    if (!found)
        byHandle(SelectedKind::fib, hitTestFib(d.fibs, p, v));
    if (!found)
        byHandle(SelectedKind::ray, hitTestRay(d.rays, p, v));
    if (!found)
        byHandle(SelectedKind::channel, hitTestChannel(d.channels, p, v));
    if (!found)
        byHandle(SelectedKind::ellipse, hitTestEllipse(d.ellipses, p, v));
    if (!found)
        byHandle(SelectedKind::arrow, hitTestArrow(d.arrows, p, v));
    if (!found)
        byHandle(SelectedKind::eqChannel, hitTestEqChannel(d.eqChannels, p, v));
    if (!found)
        byIndex(SelectedKind::textLabel, hitTestTextLabel(d.textLabels, p, v));
    if (!found)
        byIndex(SelectedKind::alert, hitTestAlert(p));
    if (!found)
        return false;
    // Locked objects are selected too: their panel is where they are unlocked.
    selectObject(found->kind, found->index);
    return true;
}

// The selection is a kind and a list index, with an id added for pending orders and alerts. The
// old id is cleared first, so going from an order to a drawing leaves no id behind. An index
// outside the list is still stored, only without an id.
void ChartScreen::selectObject(SelectedKind kind, int index) {
    drawings_.selected = SelectedObject{kind, index};
    drawings_.selectedId.reset();
    if (kind == SelectedKind::pending && index >= 0 && index < trading_.pendingOrders.size())
        drawings_.selectedId = trading_.pendingOrders[index].id;
    if (kind == SelectedKind::alert && index >= 0 && index < trading_.alerts.size() &&
        trading_.alerts[index].id)
        drawings_.selectedId = QString::number(*trading_.alerts[index].id);
    rebuild();
}

// Only the height of the tap counts, not its horizontal position. Every trade whose open, sl or tp
// line is less than 20 away is a candidate, and repeated taps on the same spot step through the
// candidates. The ghost handles of the selected trade are checked first and swallow the tap
// without changing the selection.
ChartScreen::TradeTap ChartScreen::selectTradeAt(const QPointF& p) {
    const ChartView v = view();
    auto yOf = [&](double price) { return viewport_.yOfPrice(v, price); };
    const int selected = trading_.selectedTradeId;
    if (selected >= 0) {
        for (const QJsonObject& record : trading_.openTrades) {
            const TapTrade t = tapTrade(record);
            if (t.id != selected)
                continue;
            // The selected trade's missing levels have ghost handles to drag them out from; a
            // tap on one is no selection.
            if (t.open > 0) {
                const double y = yOf(t.open);
                // y grows downwards, so a buy has its tp ghost above the open line and its sl
                // ghost below; a sell has them swapped. For a buy opened at y 300 without a tp,
                // the ghost is at 250 and takes taps between 225 and 275.
                const double ghostTp = t.buy ? y - tapGhostOffset : y + tapGhostOffset;
                const double ghostSl = t.buy ? y + tapGhostOffset : y - tapGhostOffset;
                if ((t.tp == 0 && std::abs(p.y() - ghostTp) < tapGhostReach) ||
                    (t.sl == 0 && std::abs(p.y() - ghostSl) < tapGhostReach))
                    return TradeTap::handled;
            }
            break;
        }
    }
    QList<qint64> candidates;
    for (const QJsonObject& record : trading_.openTrades) {
        const TapTrade t = tapTrade(record);
        if (t.id < 0)
            continue;
        // An unset level is 0 and must not count as a line at price 0.
        auto near = [&](double price) {
            return price > 0 && std::abs(p.y() - yOf(price)) < tradeLineReach;
        };
        if (near(t.open) || near(t.sl) || near(t.tp))
            candidates.append(t.id);
    }
    if (candidates.isEmpty())
        return TradeTap::none;
    // Candidates have ids of 0 or more, so a selection of -1 is never found and the first
    // candidate is taken. A lone candidate that is already selected is deselected. Otherwise the
    // next one follows, wrapping round: with 7, 9 and 12 and 12 selected, (2 + 1) % 3 gives 0, so
    // 7 is next.
    const qsizetype at = candidates.indexOf(selected);
    if (at < 0)
        trading_.selectedTradeId = int(candidates.first());
    else if (candidates.size() == 1)
        trading_.selectedTradeId = -1;
    else
        trading_.selectedTradeId = int(candidates[(at + 1) % candidates.size()]);
    rebuild();
    return TradeTap::handled;
}

bool ChartScreen::hasPendingTap() const {
    return taps_->hasPendingTap();
}
