// Trade, pending-order, ghost-handle and alert lines.

#include "chart/chart_lines.h"
#include "chart/chart_paint_kit.h"
#include "chart/desktop_chart_painter.h"
#include "chart/indicator_painter.h"
#include "chart/paint_area.h"
#include "support/chart_fixture.h"
#include "support/suite_registry.h"

#include <QtTest>

#include <thread>

namespace chart_lines_suite {

using namespace chart;
using testing::near;
using testing::over;

namespace {

const QColor kBlack(0xFF000000u), kGreen(0xFF00FF00u), kRed(0xFFFF0000u), kWhite(0xFFFFFFFFu);
const QColor kTp = QColor::fromRgba(kTakeProfitColor);
const QColor kSl = QColor::fromRgba(kStopLossColor);
const QColor kAlert = QColor::fromRgba(kAlertColor);

// Prices 1 .. 2 on a 200 px plot: 1.5 at y 100, 1.75 at 50, 1.25 at 150. The plot's right edge
// is at 400; the price axis tags span 401 .. 471. The one candle lies below the view.
ChartPaintInputs frame() {
    return testing::probeInputs(testing::probeCandles({{0.9, 0.9, 0.9, 0.9}}));
}

QList<TradeLine> openTrade(const QString& id, double entry = 1.5, double tp = 1.75,
                           double sl = 1.25) {
    return {TradeLine{entry, TradeLineKind::entryBuy, TradeLine::entryLabel(true, 0.1), id, false},
            TradeLine{tp, TradeLineKind::tp, QStringLiteral("TP"), id, false},
            TradeLine{sl, TradeLineKind::sl, QStringLiteral("SL"), id, false}};
}

// The label places of a frame painted at `scale`, as the painter works them out.
LineLabelPlaces placesAt(const ChartPaintInputs& in, double scale) {
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    return placeLineLabels(p, in, in.coords);
}

double tagHeight() {
    return paint::ChartText("1.50000", kWhite, 700, 11).height() + 6;
}

// The contrast of the most legible pixel of `rect` against `fill` (the text's best stroke).
double bestContrast(const QImage& image, const QRect& rect, const QColor& fill) {
    double best = 1;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            best = std::max(best, paint::contrastRatio(image.pixelColor(x, y), fill));
    return best;
}

// A tag seen in the price-axis column: its fill and the middle of its run of rows.
struct SeenTag {
    QColor fill;
    double centre = 0;
};

// The tags of the price-axis column top to bottom, read from the pixels 3 px into it: each run of
// at least 2 px of one of `fills` is a tag.
QList<SeenTag> tagsInColumn(const testing::Probe& p, double height, const QList<QColor>& fills) {
    QList<SeenTag> out;
    const double step = 1 / p.scale;
    qsizetype current = -1;
    double from = 0;
    for (double y = 0; y <= height + step; y += step) {
        qsizetype found = -1;
        for (qsizetype k = 0; y <= height && k < fills.size() && found < 0; ++k) {
            if (near(p.at(403, y), fills[k], 8))
                found = k;
        }
        if (found == current)
            continue;
        if (current >= 0 && y - from >= 2)
            out.append({fills[current], (from + y) / 2});
        current = found;
        from = y;
    }
    return out;
}

} // namespace

// NaN-aware: a label that is not drawn equals another that is not.
bool samePlaces(const QList<double>& a, const QList<double>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](double x, double y) {
        return x == y || (std::isnan(x) && std::isnan(y));
    });
}

// The chips' left edges, where both frames give them (the sorting model below places the chips'
// rows only).
bool sameChipX(const QList<double>& a, const QList<double>& b) {
    return a.isEmpty() || b.isEmpty() || samePlaces(a, b);
}

bool samePlaces(const LineLabelPlaces& a, const LineLabelPlaces& b) {
    const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return samePlaces(a.tradeY, b.tradeY) && samePlaces(a.tradeTag, b.tradeTag) &&
           samePlaces(a.tradeChip, b.tradeChip) && samePlaces(a.alertY, b.alertY) &&
           samePlaces(a.alertTag, b.alertTag) && samePlaces(a.alertBadge, b.alertBadge) &&
           same(a.bidY, b.bidY) && same(a.bidTag, b.bidTag) && same(a.askY, b.askY) &&
           same(a.askTag, b.askTag) && sameChipX(a.tradeChipX, b.tradeChipX) &&
           sameChipX(a.alertBadgeX, b.alertBadgeX);
}

// The places a thread that never placed labels before works out: nothing kept to reuse.
LineLabelPlaces freshPlaces(const QTransform& device, const ChartPaintInputs& in) {
    LineLabelPlaces out;
    std::thread([&] { out = placeLineLabels(device, in, in.coords); }).join();
    return out;
}

// The places as sorting every tag and every chip by price at once gives them, with no part kept
// from another frame: what placeLineLabels() must give for every frame.
LineLabelPlaces placesBySortingAll(const QTransform& device, const ChartPaintInputs& in) {
    const ChartCoords& c = in.coords;
    LineLabelPlaces out;
    const double h = c.plotHeight();
    out.tradeY = QList<double>(in.tradeLines.size(), qQNaN());
    out.tradeTag = out.tradeChip = out.tradeY;
    out.alertY = QList<double>(in.alertLines.size(), qQNaN());
    out.alertTag = out.alertBadge = out.alertY;
    if (!(c.plotRect().width() > 0) || !(h > 0))
        return out;
    enum class Owner { trade, alert, bid, ask };
    struct Label {
        Owner owner;
        qsizetype index;
        double price;
        paint::LabelSlot slot;
    };
    const auto inside = [h](double y) { return y >= 0 && y <= h; };
    const double tagH = axisTagHeight();
    const double chipH = paint::ChartText::lineHeight(700, 10) + 4;
    QList<Label> tags, chips;
    for (qsizetype i = 0; i < in.tradeLines.size(); ++i) {
        const TradeLine& line = in.tradeLines[i];
        const double raw = c.priceToY(line.price);
        if (!inside(raw))
            continue;
        const bool selected = in.selectedTradeId && line.tradeId == in.selectedTradeId;
        const double y = paint::crispY(device, raw, selected ? 1.8 : 1.2);
        out.tradeY[i] = y;
        tags.append({Owner::trade, i, line.price, {y, tagH, false}});
        chips.append({Owner::trade, i, line.price, {y, chipH, false}});
    }
    for (qsizetype i = 0; i < in.alertLines.size(); ++i) {
        const double price = in.alertLines[i].price;
        const double raw = c.priceToY(price);
        if (!inside(raw))
            continue;
        const double y = paint::crispY(device, raw, 1);
        out.alertY[i] = y;
        tags.append({Owner::alert, i, price, {y, tagH, false}});
        chips.append({Owner::alert, i, price, {y, chipH, false}});
    }
    const double bid = in.livePrice > 0 ? in.livePrice : in.lastClose;
    if (in.bidAskLine) {
        if (in.ask && *in.ask > 0 && inside(c.priceToY(*in.ask))) {
            out.askY = paint::crispY(device, c.priceToY(*in.ask), 1);
            tags.append({Owner::ask, 0, *in.ask, {out.askY, tagH, true}});
        }
        if (inside(c.priceToY(bid))) {
            out.bidY = paint::crispY(device, c.priceToY(bid), 1);
            tags.append({Owner::bid, 0, bid, {out.bidY, tagH, true}});
        }
    }
    const bool liveShareAPrice = in.ask && *in.ask == bid;
    const auto rank = [liveShareAPrice](const Label& l) {
        return l.owner == Owner::ask ? (liveShareAPrice ? -2 : 1) : l.owner == Owner::bid ? -1 : 0;
    };
    const auto spread = [&rank](QList<Label>& labels, double gap, double low, double high) {
        std::stable_sort(labels.begin(), labels.end(), [&rank](const Label& a, const Label& b) {
            return a.price != b.price ? a.price > b.price : rank(a) < rank(b);
        });
        QList<paint::LabelSlot> wanted;
        for (const Label& l : labels)
            wanted.append(l.slot);
        return paint::spreadLabels(wanted, gap, low, high);
    };
    const QList<double> tagCentres = spread(tags, 1, 0, h);
    for (qsizetype k = 0; k < tags.size(); ++k) {
        if (tagCentres[k] - tagH / 2 >= h)
            continue;
        const Label& l = tags[k];
        switch (l.owner) {
        case Owner::trade:
            out.tradeTag[l.index] = tagCentres[k];
            break;
        case Owner::alert:
            out.alertTag[l.index] = tagCentres[k];
            break;
        case Owner::bid:
            out.bidTag = tagCentres[k];
            break;
        case Owner::ask:
            out.askTag = tagCentres[k];
            break;
        }
    }
    // Every chip stays on its own line's row.
    for (const Label& chip : chips)
        (chip.owner == Owner::trade ? out.tradeChip : out.alertBadge)[chip.index] =
            chip.slot.centre;
    return out;
}

class TestChartLines : public QObject {
    Q_OBJECT
private slots:
    void placesFollowEveryInput_data() {
        QTest::addColumn<int>("change");
        const char* names[] = {"a trade's price",  "the selected trade",
                               "an alert's price", "the ask",
                               "the bid",          "no live lines",
                               "a legend",         "the price range",
                               "the pixel ratio",  "a shift"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }

    void placesFollowEveryInput() {
        // Crowded enough that every change moves some label: lines a few pixels apart around
        // the live price, an alert among them. Each change must reach the places, although the
        // places of recent frames are kept.
        ChartPaintInputs in = frame();
        for (int i = 0; i < 8; ++i)
            in.tradeLines.append(TradeLine{1.5 + i * 0.01, TradeLineKind::entryBuy,
                                           QStringLiteral("BUY 0.01"), QString::number(i), false});
        // A take-profit whose chip sits where a legend would go.
        in.tradeLines.append(TradeLine{1.99, TradeLineKind::tp, "TP", "t-1", false});
        in.alertLines = {AlertLine{7, 1.52, "ABOVE"}};
        in.livePrice = 1.53;
        in.ask = 1.531;
        in.bidAskLine = true;
        QTransform device;
        QFETCH(int, change);
        const ChartPaintInputs before = in;
        const QTransform deviceBefore = device;
        const LineLabelPlaces was = placeLineLabels(device, in, in.coords);
        switch (change) {
        case 0:
            in.tradeLines[3].price = 1.546;
            break;
        case 1:
            in.selectedTradeId = QStringLiteral("2");
            break;
        case 2:
            in.alertLines[0].price = 1.555;
            break;
        case 3:
            in.ask = 1.562;
            break;
        case 4:
            in.livePrice = 1.518;
            break;
        case 5:
            in.bidAskLine = false;
            break;
        case 6:
            in.overlaySeries = {IndicatorSeries{}};
            break;
        case 7:
            in.coords.minPrice = 1.2;
            in.coords.maxPrice = 1.8;
            break;
        case 8:
            device = QTransform::fromScale(1.5, 1.5);
            break;
        case 9:
            device = QTransform::fromTranslate(0, 0.5);
            break;
        }
        const LineLabelPlaces now = placeLineLabels(device, in, in.coords);
        QVERIFY(!samePlaces(now, was));
        QVERIFY(samePlaces(now, freshPlaces(device, in)));
        // Back to the first frame, as a quote's repaint asks for it again.
        QVERIFY(samePlaces(placeLineLabels(deviceBefore, before, before.coords), was));
    }

    // Each quote brings new live prices over the same lines, which have their part of the places
    // kept: every frame must still come out as sorting and spreading all its labels at once does,
    // ties, NaNs and labels left out included.
    void everyQuotePlacesLabelsAsAFreshFrame_data() {
        QTest::addColumn<int>("scene");
        const char* names[] = {
            "ties at the live prices", "lines beyond the plot",   "more tags than the axis holds",
            "a selected trade",        "live lines off",          "no ask",
            "a flat price range",      "a fractional pixel ratio"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }

    void everyQuotePlacesLabelsAsAFreshFrame() {
        QFETCH(int, scene);
        // Several lines at one price, of all kinds, and alerts at the lines' prices.
        QList<double> prices{1.5, 1.5, 1.5, 1.5, 1.52, 1.52, 1.6, 1.4, 1.5001, 1.49995};
        QList<double> alertPrices{1.5, 1.52, 1.45};
        ChartPaintInputs in = frame();
        in.bidAskLine = true;
        QTransform device = QTransform::fromScale(4, 4);
        bool withAsk = true;
        switch (scene) {
        case 1:
            prices += {2.5, 0.5, 2.0, 1.0, 2.0000001};
            alertPrices += {2.2, 0.1};
            break;
        case 2:
            for (int i = 0; i < 40; ++i)
                prices.append(1.3 + i * 0.01);
            break;
        case 3:
            in.selectedTradeId = QStringLiteral("t-1");
            break;
        case 4:
            in.bidAskLine = false;
            break;
        case 5:
            withAsk = false;
            break;
        case 6:
            // Every price lies mid-plot, even one that is not a number.
            in.coords.minPrice = in.coords.maxPrice = 1.5;
            prices += {qQNaN(), qInf(), 1.5, qQNaN()};
            alertPrices.append(qQNaN());
            break;
        case 7:
            device = QTransform::fromScale(1.5, 1.5) * QTransform::fromTranslate(0, 0.25);
            break;
        }
        const TradeLineKind kinds[] = {TradeLineKind::entryBuy, TradeLineKind::tp,
                                       TradeLineKind::entrySell, TradeLineKind::sl};
        for (qsizetype i = 0; i < prices.size(); ++i)
            in.tradeLines.append(TradeLine{prices[i], kinds[i % 4], QStringLiteral("L"),
                                           QStringLiteral("t-%1").arg(i / 3), i % 5 == 4});
        for (qsizetype i = 0; i < alertPrices.size(); ++i)
            in.alertLines.append(AlertLine{i, alertPrices[i], QStringLiteral("ABOVE")});

        // The live prices land on the lines' prices as often as between them.
        QRandomGenerator random(quint32(17 + scene));
        const auto somePrice = [&] {
            if (random.bounded(2) == 0)
                return prices[random.bounded(int(prices.size()))];
            return 0.9 + random.bounded(1.2);
        };
        for (int quote = 0; quote < 300; ++quote) {
            const double bid = somePrice();
            // Now and then the bid comes as the last close alone, as before the first quote.
            const bool fromClose = random.bounded(4) == 0;
            in.livePrice = fromClose ? 0 : bid;
            in.lastClose = fromClose && scene == 6 && random.bounded(2) == 0 ? qQNaN() : bid;
            switch (withAsk ? random.bounded(5) : 4) {
            case 0:
                in.ask = bid;
                break;
            case 1:
                in.ask = bid + 0.0001;
                break;
            case 2:
            case 3:
                in.ask = somePrice();
                break;
            default:
                in.ask = random.bounded(2) == 0 ? std::optional<double>() : 0.0;
                break;
            }
            QVERIFY2(
                samePlaces(placeLineLabels(device, in, in.coords), placesBySortingAll(device, in)),
                qPrintable(QStringLiteral("quote %1: bid %2, ask %3")
                               .arg(quote)
                               .arg(in.livePrice > 0 ? in.livePrice : in.lastClose)
                               .arg(in.ask ? QString::number(*in.ask) : QStringLiteral("-"))));
        }
    }

    void kindsHaveTheirTextForm() {
        QCOMPARE(toString(TradeLineKind::entryBuy), QStringLiteral("TradeLineKind.entryBuy"));
        QCOMPARE(toString(TradeLineKind::sl), QStringLiteral("TradeLineKind.sl"));
        QCOMPARE(toString(GhostKind::tp), QStringLiteral("GhostKind.tp"));
    }

    void entryLabels_data() {
        QTest::addColumn<bool>("buy");
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::newRow("open buy") << true << 0.1 << QString() << "BUY 0.10";
        QTest::newRow("volume 0 shows the side alone") << false << 0.0 << QString() << "SELL";
        QTest::newRow("pending with type") << false << 0.5 << "LIMIT"
                                           << "SELL LIMIT 0.50";
        QTest::newRow("pending without volume") << true << 0.0 << "STOP"
                                                << "BUY STOP";
    }
    void entryLabels() {
        QFETCH(bool, buy);
        QFETCH(double, volume);
        QFETCH(QString, type);
        QFETCH(QString, label);
        QCOMPARE(TradeLine::entryLabel(buy, volume, type), label);
    }

    void ghostHandlesSit14PxFromTheEntry() {
        const ChartCoords c = frame().coords;
        QCOMPARE(ghostHandleCenter(GhostHandle{"t", GhostKind::tp, 1.5, true}, c), QPointF(14, 86));
        QCOMPARE(ghostHandleCenter(GhostHandle{"t", GhostKind::sl, 1.5, false}, c),
                 QPointF(14, 114));
    }

    void tradeLinesShowDashesChipsAndTags() {
        ChartPaintInputs in = frame();
        in.tradeLines = openTrade(QStringLiteral("t-1"));
        const testing::Probe p = testing::renderProbe(in);
        // Entry: 6 px dashes with 4 px gaps from x 0, in the bull colour.
        QVERIFY(near(p.at(102, 100), kGreen));
        QVERIFY(near(p.at(107.5, 100), kBlack));
        QVERIFY(near(p.at(10, 100), kGreen)); // the chip, filled, from x 8
        // Its label and the price tag on the axis, in the theme's dark colour: white would not
        // read on the bright fill.
        QVERIFY(p.contains(QRectF(14, 94, 40, 12), kBlack));
        QVERIFY(near(p.at(403, 100), kGreen));
        QVERIFY(p.contains(QRectF(407, 94, 50, 12), kBlack));
        QVERIFY(near(p.at(102, 50), kTp));
        QVERIFY(near(p.at(403, 50), kTp));
        QVERIFY(near(p.at(102, 150), kSl));
        QVERIFY(near(p.at(10, 150), kSl));
        // Width 1.2 without a selection: 0.8 px off the line is not solid.
        QVERIFY(!near(p.at(102, 100.8), kGreen, 40));
    }

    // A quote repaints a band of the frame: every row of it, across the chips' column, shows
    // the lines as painting the whole frame does.
    void aBandOfTheFrameShowsTheLinesOfTheWhole() {
        ChartPaintInputs in = frame();
        in.tradeLines =
            openTrade(QStringLiteral("t-1")) + openTrade(QStringLiteral("t-2"), 1.62, 1.9, 1.1);
        in.selectedTradeId = QStringLiteral("t-2");
        QImage whole(472, 220, QImage::Format_ARGB32_Premultiplied);
        whole.fill(kBlack);
        LineLabelPlaces places;
        {
            QPainter p(&whole);
            places = placeLineLabels(p, in, in.coords);
            drawTradeLines(p, in, in.coords, PaintArea(), places);
        }
        const double chip = paint::ChartText::lineHeight(700, 10) + 4;
        for (qsizetype i = 0; i < in.tradeLines.size(); ++i) {
            const int top = int(std::floor(places.tradeChip[i] - chip / 2)) - 3;
            for (int y = top; y <= top + int(chip) + 6; ++y) {
                const QRect band(0, y, 120, 1);
                QImage part = whole.copy();
                QPainter p(&part);
                p.setClipRect(band);
                p.fillRect(band, kBlack);
                drawTradeLines(p, in, in.coords, PaintArea(QRegion(band)), places);
                p.end();
                QVERIFY2(part == whole,
                         qPrintable(QStringLiteral("line %1, row %2").arg(i).arg(y)));
            }
        }
    }

    // Lines on one row are drawn as if each were drawn in turn: the last one's colour shows,
    // and translucent dimmed ones build up.
    void linesOnOneRowShowAsDrawnInTurn_data() {
        QTest::addColumn<QStringList>("sides"); // entries at 1.5, in the list's order
        QTest::addColumn<bool>("selectOther");
        QTest::addColumn<QColor>("expected");
        const QColor dim = over(QColor(0, 255, 0, 89), kBlack);
        QTest::newRow("a buy last") << QStringList{"buy", "sell", "buy"} << false << kGreen;
        QTest::newRow("a sell last") << QStringList{"buy", "buy", "sell"} << false << kRed;
        QTest::newRow("buys around sells")
            << QStringList{"sell", "buy", "sell", "buy", "sell", "buy"} << false << kGreen;
        QTest::newRow("two dimmed buys")
            << QStringList{"buy", "buy"} << true << over(QColor(0, 255, 0, 89), dim);
    }
    void linesOnOneRowShowAsDrawnInTurn() {
        QFETCH(QStringList, sides);
        QFETCH(bool, selectOther);
        QFETCH(QColor, expected);
        ChartPaintInputs in = frame();
        for (qsizetype i = 0; i < sides.size(); ++i) {
            const bool buy = sides[i] == "buy";
            in.tradeLines.append(
                TradeLine{1.5, buy ? TradeLineKind::entryBuy : TradeLineKind::entrySell,
                          TradeLine::entryLabel(buy, 0.1), QStringLiteral("t-%1").arg(i), false});
        }
        // The selected trade's lines lie far from the row looked at.
        if (selectOther) {
            in.tradeLines += openTrade(QStringLiteral("s"), 1.9, 1.95, 1.05);
            in.selectedTradeId = QStringLiteral("s");
        }
        const testing::Probe p = testing::renderProbe(in);
        // A dash of every line, right of the chips (side by side on their row, within the left
        // part of the plot) and left of the tags' leaders.
        for (const double x : {302.0, 352.0})
            QVERIFY2(near(p.at(x, 100), expected), qPrintable(QString::number(x)));
    }

    void sellEntryTakesTheBearColour() {
        ChartPaintInputs in = frame();
        in.tradeLines = {TradeLine{1.5, TradeLineKind::entrySell, "SELL", "t-2", false}};
        QVERIFY(near(testing::renderProbe(in).at(102, 100), kRed));
    }

    void selectingATradeEmphasisesItAndDimsTheRest() {
        ChartPaintInputs in = frame();
        in.tradeLines = openTrade(QStringLiteral("t-1")) +
                        openTrade(QStringLiteral("t-2"), 1.63, 1.85, 1.35) +
                        QList<TradeLine>{TradeLine{1.1, TradeLineKind::entrySell,
                                                   TradeLine::entryLabel(false, 1, "LIMIT"),
                                                   QStringLiteral("p-1"), true}};
        in.selectedTradeId = QStringLiteral("t-1");
        const testing::Probe p = testing::renderProbe(in);
        QVERIFY(near(p.at(102, 100.7), kGreen));                                // width 1.8
        QVERIFY(near(p.at(107.5, 50), over(QColor(38, 198, 218, 46), kBlack))); // TP glow in a gap
        QVERIFY(near(p.at(107.5, 100), kBlack));                           // no glow on the entry
        QVERIFY(near(p.at(102, 74), over(QColor(0, 255, 0, 89), kBlack))); // other trade dimmed
        QVERIFY(near(p.at(403, 74), over(QColor(0, 255, 0, 89), kBlack)));
        QVERIFY(near(p.at(1, 180), over(QColor(255, 0, 0, 89), kBlack))); // pending too
        QVERIFY(!p.contains(QRectF(14, 68, 40, 12), kBlack, 30));         // dimmed chip text
        QVERIFY(p.contains(QRectF(14, 94, 40, 12), kBlack, 30));          // the selected one's
    }

    void pendingEntryIsOutlinedWithShortDashes() {
        ChartPaintInputs in = frame();
        in.tradeLines = {TradeLine{1.5, TradeLineKind::entrySell, "SELL LIMIT 0.50", "p-1", true},
                         TradeLine{1.75, TradeLineKind::tp, "TP", "p-1", true}};
        const testing::Probe p = testing::renderProbe(in);
        QVERIFY(near(p.at(0.5, 100), kRed)); // dashes of 2 ...
        QVERIFY(near(p.at(3, 100), kBlack)); // ... and gaps of 3
        QVERIFY(near(p.at(5.5, 100), kRed));
        const QRectF chip = tradeLineChipRect(in.tradeLines[0], 100);
        QVERIFY(near(p.at(chip.left() + 3, chip.top() + 0.1), kRed, 40)); // outlined chip
        QVERIFY(near(p.at(chip.left() + 3, chip.bottom() - 2), kBlack));  // bg inside
        QVERIFY(p.contains(chip.adjusted(6, 2, -6, -2), kRed));           // text in line colour
        // The tag is outlined in the line colour around the background, its text in the line
        // colour.
        const double textHeight = paint::ChartText("1.50000", kRed, 700, 11).height();
        const QRectF tag = paint::axisTagRect(400, 100, textHeight);
        QVERIFY(near(p.at(440, tag.top()), kRed, 40));
        QVERIFY(near(p.at(403, tag.bottom() - 2), kBlack));
        QVERIFY(p.contains(tag.adjusted(6, 3, -6, -3), kRed));
        // Its take-profit looks like an open trade's.
        QVERIFY(near(p.at(102, 50), kTp));
        QVERIFY(near(p.at(10, 50), kTp));
    }

    void linesOutsideThePlotAreSkipped() {
        ChartPaintInputs in = frame();
        in.tradeLines = openTrade(QStringLiteral("t-1"), 2.5, 2.7, 2.2);
        in.alertLines = {AlertLine{1, 0.5, "ABOVE"}};
        const testing::Probe p = testing::renderProbe(in);
        QVERIFY(!p.contains(QRectF(0, 0, 472, 200), kGreen, 30));
        QVERIFY(!p.contains(QRectF(0, 0, 472, 200), kTp, 30));
        QVERIFY(!p.contains(QRectF(0, 0, 472, 200), kAlert, 30));
    }

    void ghostHandlesAreDiscsBesideTheEntry() {
        ChartPaintInputs in = frame();
        // Entry 10 px below the top: its take-profit handle would sit above the plot.
        in.ghostHandles = {GhostHandle{"t-1", GhostKind::tp, 1.95, true},
                           GhostHandle{"t-1", GhostKind::sl, 1.95, false}};
        const testing::Probe p = testing::renderProbe(in);
        const QColor slFill = over(QColor(255, 167, 38, 140), kBlack);
        QVERIFY(near(p.at(14, 29.75), slFill)); // inside the stop-loss disc centred at (14, 24)
        QVERIFY(near(p.at(14, 17.25), kSl));    // its outline at radius 7
        QVERIFY(p.contains(QRectF(9, 20, 10, 8), kWhite, 60)); // "SL"
        QVERIFY(!p.contains(QRectF(0, 0, 30, 10), kTp, 40));
        // With the setting off, nothing.
        in.ghostBadges = false;
        QVERIFY(near(testing::renderProbe(in).at(14, 29.75), kBlack));
    }

    void alertLineHasABellBadgeAndATag() {
        ChartPaintInputs in = frame();
        in.alertLines = {AlertLine{7, 1.5, "ABOVE"}};
        const testing::Probe p = testing::renderProbe(in);
        QVERIFY(near(p.at(1, 100), kAlert));     // dashes of 4 ...
        QVERIFY(near(p.at(5.5, 100), kBlack));   // ... and gaps of 5 (x 4 .. 9)
        QVERIFY(near(p.at(10, 100), kAlert));    // the badge from x 8
        QVERIFY(near(p.at(19, 97), kBlack));     // the bell's crown, over the rim at y + 1
        QVERIFY(near(p.at(19, 100.25), kBlack)); // its body
        QVERIFY(near(p.at(19, 103), kBlack));    // the clapper
        QVERIFY(near(p.at(19, 105), kAlert));
        QVERIFY(p.contains(QRectF(29, 94, 40, 12), kBlack)); // the price in black
        QVERIFY(near(p.at(403, 100), kAlert));
        QVERIFY(p.contains(QRectF(407, 94, 50, 12), kBlack));
        const QRectF badge = alertBadgeRect(1.5, 5, 100);
        QCOMPARE(badge.left(), 8.0);
        QVERIFY(near(p.at(badge.right() - 2, 100), kAlert));

        // The direction does not change the look.
        in.alertLines = {AlertLine{7, 1.5, "BELOW"}};
        QCOMPARE(testing::renderProbe(in).image, p.image);
    }

    void liveTagsStayVisibleOverAPositionAtMarket() {
        // A buy opened at the market: its entry lies on the bid, the ask a fraction above.
        ChartPaintInputs in = frame();
        in.bidAskLine = true;
        in.livePrice = 1.5;
        in.ask = 1.5001;
        in.tradeLines = openTrade(QStringLiteral("t-1"));
        const testing::Probe p = testing::renderProbe(in);
        const LineLabelPlaces places = placesAt(in, p.scale);
        const QColor bid = QColor::fromRgba(kBidLineColor), ask = QColor::fromRgba(kAskLineColor);
        // The live tags stay by their lines (the two share the spot, one tag each side) and are
        // whole: their fill at both ends and corners, their price inside.
        const double h = tagHeight();
        QVERIFY(std::abs(places.bidTag - 100) <= h);
        QVERIFY(std::abs(places.askTag - 99.98) <= h);
        QVERIFY(places.askTag < places.bidTag);
        for (const auto& [centre, color] : {std::pair{places.bidTag, bid}, {places.askTag, ask}}) {
            const QRectF tag = paint::axisTagRect(400, centre, h - 6);
            QVERIFY(near(p.at(tag.left() + 1, tag.top() + 1), color));
            QVERIFY(near(p.at(tag.right() - 1.5, tag.bottom() - 1.5), color));
            QVERIFY(p.contains(tag.adjusted(6, 3, -6, -3), kBlack)); // the price
        }
        // The entry's tag made room beside them, as close as it could.
        const QRectF entry = paint::axisTagRect(400, places.tradeTag[0], h - 6);
        QVERIFY(!entry.intersects(paint::axisTagRect(400, places.bidTag, h - 6)));
        QVERIFY(!entry.intersects(paint::axisTagRect(400, places.askTag, h - 6)));
        QVERIFY(std::abs(places.tradeTag[0] - 100) < 2 * h + 2);
        QVERIFY(near(p.at(entry.left() + 1, entry.center().y()), kGreen));
    }

    void nearlyEqualTagsAreDrawnApart() {
        // A daily chart's view: a take-profit, a stop-loss, a pending entry and an alert within
        // a pixel of each other.
        ChartPaintInputs in = frame();
        in.tradeLines = {
            TradeLine{1.5, TradeLineKind::tp, "TP", "t-1", false},
            TradeLine{1.5004, TradeLineKind::sl, "SL", "t-2", false},
            TradeLine{1.4998, TradeLineKind::entryBuy, "BUY LIMIT 0.10", "p-1", true},
        };
        in.alertLines = {AlertLine{7, 1.5002, "ABOVE"}};
        for (const double scale : {1.0, 4.0}) {
            const testing::Probe p = testing::renderProbe(in, scale);
            const LineLabelPlaces places = placesAt(in, scale);
            const double h = tagHeight() - 6;
            const QList<QRectF> tags = {paint::axisTagRect(400, places.tradeTag[0], h),
                                        paint::axisTagRect(400, places.tradeTag[1], h),
                                        paint::axisTagRect(400, places.tradeTag[2], h),
                                        paint::axisTagRect(400, places.alertTag[0], h)};
            const QList<QRectF> chips = {
                tradeLineChipRect(in.tradeLines[0], places.tradeChip[0], places.tradeChipX[0]),
                tradeLineChipRect(in.tradeLines[1], places.tradeChip[1], places.tradeChipX[1]),
                tradeLineChipRect(in.tradeLines[2], places.tradeChip[2], places.tradeChipX[2]),
                alertBadgeRect(1.5002, 5, places.alertBadge[0], places.alertBadgeX[0])};
            for (qsizetype a = 0; a < tags.size(); ++a) {
                QVERIFY(tags[a].top() >= 0 && tags[a].bottom() <= 200);
                // Each stays next to its line: the four together span about four tags.
                QVERIFY(std::abs(tags[a].center().y() - 100) < 2.5 * tags[a].height());
                for (qsizetype b = a + 1; b < tags.size(); ++b) {
                    QVERIFY(!tags[a].intersects(tags[b]));
                    QVERIFY(!chips[a].intersects(chips[b]));
                }
            }
            // Painted as placed, none covering another: each tag's own fill at its left end and
            // its text inside; the pending tag's outline in the line colour.
            QVERIFY(near(p.at(402, tags[0].center().y()), kTp));
            QVERIFY(near(p.at(402, tags[1].center().y()), kSl));
            if (scale == 4)
                QVERIFY(near(p.at(440, tags[2].top() + 0.25), kGreen, 40));
            QVERIFY(p.contains(tags[2].adjusted(6, 3, -6, -3), kGreen));
            QVERIFY(near(p.at(402, tags[3].center().y()), kAlert));
            QVERIFY(p.contains(tags[0].adjusted(6, 3, -6, -3), kBlack));
            QVERIFY(p.contains(tags[3].adjusted(6, 3, -6, -3), kBlack));
            // (Sampled above the middle: the other lines of the row cross the chips there.)
            QVERIFY(near(p.at(chips[0].left() + 3, chips[0].top() + 3), kTp));
            QVERIFY(near(p.at(chips[1].left() + 3, chips[1].top() + 3), kSl));
            QVERIFY(near(p.at(chips[3].left() + 3, chips[3].top() + 3), kAlert));
            QVERIFY(p.contains(chips[2].adjusted(6, 2, -6, -2), kGreen)); // the pending label
        }
    }

    void tagsKeepTheOrderOfTheirPrices() {
        // A 600 px plot over prices 1 .. 2: y = (2 - price) * 600. Eight tags within 18 px round
        // the market, a sell entry inside the spread among them, and three tags far away.
        ChartPaintInputs in = frame();
        in.coords = ChartCoords(QSizeF(472, 626), 0, 1.0, 2.0, 0, 20);
        in.bidAskLine = true;
        in.livePrice = 1.5;
        in.ask = 1.5015;
        in.tradeLines =
            openTrade("a", 1.503, 1.52, 1.49) + openTrade("c", 1.85, 1.95, 1.15) +
            QList<TradeLine>{TradeLine{1.5005, TradeLineKind::entrySell, "SELL 0.20", "b", false},
                             TradeLine{1.51, TradeLineKind::sl, "SL", "b", false}};
        in.alertLines = {AlertLine{7, 1.495, "ABOVE"}};
        const QColor bid = QColor::fromRgba(kBidLineColor), ask = QColor::fromRgba(kAskLineColor);
        const testing::Probe p = testing::renderProbe(in);
        const QList<SeenTag> seen =
            tagsInColumn(p, 600, {kGreen, kRed, kTp, kSl, kAlert, bid, ask});

        struct Line {
            double price;
            QColor fill;
        };
        QList<Line> lines = {{1.5, bid}, {1.5015, ask}, {1.495, kAlert}};
        for (const TradeLine& t : in.tradeLines) {
            const QColor fill = t.kind == TradeLineKind::entryBuy    ? kGreen
                                : t.kind == TradeLineKind::entrySell ? kRed
                                : t.kind == TradeLineKind::tp        ? kTp
                                                                     : kSl;
            lines.append({t.price, fill});
        }
        std::sort(lines.begin(), lines.end(),
                  [](const Line& a, const Line& b) { return a.price > b.price; });
        QCOMPARE(seen.size(), lines.size());
        const double h = tagHeight();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const double lineY = (2 - lines[i].price) * 600;
            const double offset = seen[i].centre - lineY;
            QVERIFY2(
                near(seen[i].fill, lines[i].fill, 8),
                qPrintable(
                    QStringLiteral("tag %1 is not the line at %2").arg(i).arg(lines[i].price)));
            const bool lone = lines[i].price > 1.8 || lines[i].price < 1.2;
            const bool live = lines[i].fill == bid || lines[i].fill == ask;
            // A lone tag sits on its line, the live ones a tag from theirs (the sell entry in
            // the spread goes between them), and the rest within half the stack of eight.
            const double allowed = lone ? 1.0 : live ? h + 2 : 4 * (h + 1);
            QVERIFY2(std::abs(offset) <= allowed,
                     qPrintable(QStringLiteral("the tag of %1 is %2 px off its line")
                                    .arg(lines[i].price)
                                    .arg(offset)));
            // A tag moved further than its height is tied to its line by a leader, which runs
            // from 10 px inside the plot on the line to 3 px short of the axis on the tag's row;
            // a tag on its line has none.
            const double halfway = lineY + offset / 2;
            if (std::abs(offset) > h)
                QVERIFY(near(p.at(393.5, halfway), lines[i].fill, 60));
            else if (lone)
                QVERIFY(near(p.at(393.5, lineY - 6), kBlack));
        }
        // The chips at the left edge each stay on their own line, side by side where they
        // would meet.
        const LineLabelPlaces places = placesAt(in, p.scale);
        QList<QRectF> chips;
        for (qsizetype i = 0; i < in.tradeLines.size(); ++i) {
            QCOMPARE(places.tradeChip[i], places.tradeY[i]);
            chips.append(
                tradeLineChipRect(in.tradeLines[i], places.tradeChip[i], places.tradeChipX[i]));
        }
        QCOMPARE(places.alertBadge[0], places.alertY[0]);
        chips.append(alertBadgeRect(1.495, 5, places.alertBadge[0], places.alertBadgeX[0]));
        for (qsizetype a = 0; a < chips.size(); ++a)
            for (qsizetype b = a + 1; b < chips.size(); ++b)
                QVERIFY(!chips[a].intersects(chips[b]));
    }

    void tagsWithNoRoomLeftAreNotDrawn() {
        // Twenty buys within two pixels of 1.5: their tags need twice the plot's 200 px, so the
        // stack spills past its bottom.
        ChartPaintInputs in = frame();
        for (int i = 0; i < 20; ++i)
            in.tradeLines.append(TradeLine{1.5 + i * 0.0005, TradeLineKind::entryBuy,
                                           QStringLiteral("BUY 0.01"), QString::number(i), false});
        const testing::Probe p = testing::renderProbe(in);
        const LineLabelPlaces places = placesAt(in, p.scale);
        const double half = tagHeight() / 2;
        int placed = 0;
        double lowest = 0;
        for (qsizetype i = 0; i < in.tradeLines.size(); ++i) {
            const double centre = places.tradeTag[i];
            if (std::isnan(centre))
                continue;
            ++placed;
            lowest = std::max(lowest, centre + half);
            QVERIFY2(centre - half < 200, qPrintable(QString::number(centre)));
        }
        // As many as the plot holds, the top ones, and nothing in the corner below the axis.
        QVERIFY(placed >= 200 / int(tagHeight() + 1) && placed < 20);
        QVERIFY(!std::isnan(places.tradeTag[19]));
        QVERIFY(std::isnan(places.tradeTag[0]));
        QVERIFY(!p.contains(QRectF(403, lowest + 1, 60, 20), kGreen, 30));
        // No leaders run down beside the axis towards the tags that found no room: the placed
        // tags' leaders end within the plot, steeper than these would be.
        QVERIFY(!p.contains(QRectF(390.5, 160, 2, 39), kGreen, 60));
        // The lines and their chips are all still drawn.
        QVERIFY(near(p.at(102, 100), kGreen));
    }

    void chipsStayOnTheirOwnLinesUnderTheLegends() {
        // Two overlay legends in the plot's top-left corner; a take-profit and an alert whose
        // lines cross them, and a buy limit and a sell limit a few pixels apart just below, on a
        // plot 800 px wide.
        ChartPaintInputs in = frame();
        in.coords = ChartCoords(QSizeF(872, 226), 0, 1.0, 2.0, 0, 20);
        IndicatorSeries sma, ema;
        sma.config.kind = IndicatorKind::sma;
        sma.config.color = 0xFFFFFF00u;
        ema.config.kind = IndicatorKind::ema;
        ema.config.color = 0xFF00FFFFu;
        in.overlaySeries = {sma, ema};
        const double legends = indicatorBadgesBottom(in, in.coords);
        const double row = paint::ChartText::lineHeight(700, 11);
        QVERIFY(legends >= 8 + 2 * row);
        // Prices whose lines lie at the given y (200 px for the range 1 .. 2).
        const auto at = [](double y) { return 2 - y / 200; };
        in.tradeLines = {
            TradeLine{at(12), TradeLineKind::tp, "TP", "t-1", false},
            TradeLine{at(legends + 6), TradeLineKind::entryBuy,
                      TradeLine::entryLabel(true, 0.1, "LIMIT"), "p-1", true},
            TradeLine{at(legends + 14), TradeLineKind::entrySell,
                      TradeLine::entryLabel(false, 0.1, "LIMIT"), "p-2", true},
        };
        in.alertLines = {AlertLine{7, at(legends - 4), "ABOVE"}};
        const testing::Probe p = testing::renderProbe(in);
        const LineLabelPlaces places = placesAt(in, p.scale);
        QList<QRectF> chips;
        for (qsizetype i = 0; i < in.tradeLines.size(); ++i)
            chips.append(
                tradeLineChipRect(in.tradeLines[i], places.tradeChip[i], places.tradeChipX[i]));
        chips.append(
            alertBadgeRect(in.alertLines[0].price, 5, places.alertBadge[0], places.alertBadgeX[0]));
        const QList<double> lines = {places.tradeY[0], places.tradeY[1], places.tradeY[2],
                                     places.alertY[0]};
        const QRectF legendBox(8, 6, indicatorBadgesRight(in, in.coords) - 8, legends - 6);
        for (qsizetype a = 0; a < chips.size(); ++a) {
            // Centred on its own line, clear of the legends and of every other chip.
            QVERIFY2(std::abs(chips[a].center().y() - lines[a]) < 1e-9,
                     qPrintable(QStringLiteral("chip %1 is off its line").arg(a)));
            QVERIFY(!chips[a].intersects(legendBox));
            for (qsizetype b = a + 1; b < chips.size(); ++b)
                QVERIFY(!chips[a].intersects(chips[b]));
        }
        // Painted where they were placed: each pending chip with its own side's text.
        QVERIFY(p.contains(chips[1].adjusted(6, 2, -6, -2), kGreen));
        QVERIFY(p.contains(chips[2].adjusted(6, 2, -6, -2), kRed));
        QVERIFY(near(p.at(chips[0].left() + 2, lines[0]), kTp));
        QVERIFY(near(p.at(chips[3].left() + 2, lines[3]), kAlert));
        // Both legends are whole.
        QVERIFY(p.contains(QRectF(10, 8, 50, row), QColor(0xFFFFFF00u), 10));
        QVERIFY(p.contains(QRectF(10, 10 + row, 50, row), QColor(0xFF00FFFFu), 10));
    }

    void textReadsOnEveryFill_data() {
        QTest::addColumn<bool>("light");
        QTest::newRow("dark theme") << false;
        QTest::newRow("light theme") << true;
    }
    void textReadsOnEveryFill() {
        // The live tags, entries of both sides, a take-profit, a stop-loss and an alert, apart.
        QFETCH(bool, light);
        ChartPaintInputs in = frame();
        in.palette = light ? DesktopChartPalette::lightPreset() : DesktopChartPalette::darkPreset();
        in.bidAskLine = true;
        in.livePrice = 1.5;
        in.ask = 1.6;
        in.tradeLines = {TradeLine{1.9, TradeLineKind::entryBuy, "BUY 0.10", "a", false},
                         TradeLine{1.8, TradeLineKind::tp, "TP", "a", false},
                         TradeLine{1.3, TradeLineKind::sl, "SL", "a", false},
                         TradeLine{1.7, TradeLineKind::entrySell, "SELL 0.10", "b", false}};
        in.alertLines = {AlertLine{7, 1.15, "ABOVE"}};
        const testing::Probe p = testing::renderProbe(in, 1);
        const LineLabelPlaces places = placesAt(in, 1);
        QList<double> tags = places.tradeTag + places.alertTag;
        tags << places.bidTag << places.askTag;
        for (const double centre : tags) {
            const QRectF tag = paint::axisTagRect(400, centre, tagHeight() - 6);
            const QColor fill = p.image.pixelColor(402, int(centre));
            QVERIFY2(bestContrast(p.image, tag.adjusted(6, 3, -4, -3).toAlignedRect(), fill) >= 4.5,
                     qPrintable(QStringLiteral("the tag at %1").arg(centre)));
        }
        for (qsizetype i = 0; i < in.tradeLines.size(); ++i) {
            const QRectF chip =
                tradeLineChipRect(in.tradeLines[i], places.tradeChip[i], places.tradeChipX[i]);
            const QColor fill = p.image.pixelColor(int(chip.left()) + 3, int(chip.center().y()));
            QVERIFY2(bestContrast(p.image, chip.adjusted(6, 2, -4, -2).toAlignedRect(), fill) >=
                         4.5,
                     qPrintable(in.tradeLines[i].label));
        }
    }

    void dimmedLabelsStayReadableOnTheLightTheme() {
        ChartPaintInputs in = frame();
        in.palette = DesktopChartPalette::lightPreset();
        in.tradeLines = openTrade(QStringLiteral("t-1")) +
                        openTrade(QStringLiteral("t-2"), 1.63, 1.88, 1.36) +
                        QList<TradeLine>{TradeLine{1.1, TradeLineKind::entrySell,
                                                   TradeLine::entryLabel(false, 1, "LIMIT"),
                                                   QStringLiteral("p-1"), true}};
        in.selectedTradeId = QStringLiteral("t-1");
        const testing::Probe p = testing::renderProbe(in, 1);
        const LineLabelPlaces places = placesAt(in, 1);
        const QColor bg = in.palette->bg;
        // The other trade's entry, take-profit and stop-loss and the pending entry are dimmed.
        for (const int i : {3, 4, 5, 6}) {
            const QRectF chip =
                tradeLineChipRect(in.tradeLines[i], places.tradeChip[i], places.tradeChipX[i]);
            const QColor chipFill =
                p.image.pixelColor(int(chip.left()) + 3, int(chip.center().y()));
            // Dimmed towards the background: lighter than the full colour on the light theme.
            QVERIFY(paint::contrastRatio(chipFill, bg) < 2.5);
            const QRect text = chip.adjusted(6, 2, -4, -2).toAlignedRect();
            QVERIFY2(bestContrast(p.image, text, chipFill) >= 4.5,
                     qPrintable(in.tradeLines[i].label));
            const QRectF tag = paint::axisTagRect(400, places.tradeTag[i], tagHeight() - 6);
            const QColor tagFill = p.image.pixelColor(402, int(tag.center().y()));
            QVERIFY(bestContrast(p.image, tag.adjusted(6, 3, -4, -3).toAlignedRect(), tagFill) >=
                    4.5);
        }
    }

    void thinLinesCoverOneRowAtOneX() {
        // At 1x a line at y 100.3 lies on one device row at full colour, not on two at part of
        // it; so do the trade lines (width 1.2) and the live price's dashes.
        ChartPaintInputs in = frame();
        in.alertLines = {AlertLine{7, 2 - 100.3 / 200, "ABOVE"}};
        in.tradeLines = {TradeLine{2 - 60.6 / 200, TradeLineKind::tp, "TP", "t-1", false}};
        in.bidAskLine = true;
        in.livePrice = 2 - 150.45 / 200;
        const testing::Probe p = testing::renderProbe(in, 1);
        const QColor bidDash = over(withOpacity(QColor::fromRgba(kBidLineColor), 0.55), kBlack);
        const struct {
            int x;
            int row;
            QColor color;
        } lines[] = {{1, 100, kAlert}, {101, 60, kTp}, {97, 150, bidDash}};
        for (const auto& line : lines) {
            QVERIFY(near(p.image.pixelColor(line.x, line.row), line.color, 3));
            QVERIFY(near(p.image.pixelColor(line.x, line.row - 1), kBlack, 3));
            QVERIFY(near(p.image.pixelColor(line.x, line.row + 1), kBlack, 3));
        }
    }
};

BRENVOX_TEST_MAIN(TestChartLines)

} // namespace chart_lines_suite

#include "tst_chart_lines.moc"
