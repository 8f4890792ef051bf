// Trade, pending-order, ghost-handle and alert lines.

#include "chart/chart_lines.h"
#include "chart/chart_paint_kit.h"
#include "chart/desktop_chart_painter.h"
#include "support/chart_fixture.h"
#include "support/suite_registry.h"

#include <QtTest>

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

} // namespace

class TestChartLines : public QObject {
    Q_OBJECT
private slots:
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
        QVERIFY(near(p.at(10, 100), kGreen));                // the chip, filled, from x 8
        QVERIFY(p.contains(QRectF(14, 94, 40, 12), kWhite)); // its label
        QVERIFY(near(p.at(403, 100), kGreen));               // the price tag on the axis
        QVERIFY(p.contains(QRectF(407, 94, 50, 12), kWhite));
        QVERIFY(near(p.at(102, 50), kTp));
        QVERIFY(near(p.at(403, 50), kTp));
        QVERIFY(near(p.at(102, 150), kSl));
        QVERIFY(near(p.at(10, 150), kSl));
        // Width 1.2 without a selection: 0.8 px off the line is not solid.
        QVERIFY(!near(p.at(102, 100.8), kGreen, 40));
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
        QVERIFY(!p.contains(QRectF(14, 68, 40, 12), kWhite, 30));         // dimmed chip text
        QVERIFY(p.contains(QRectF(14, 94, 40, 12), kWhite, 30));          // the selected one's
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
            QVERIFY(p.contains(tag.adjusted(6, 3, -6, -3), kWhite)); // the price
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
            const QList<QRectF> chips = {tradeLineChipRect(in.tradeLines[0], places.tradeChip[0]),
                                         tradeLineChipRect(in.tradeLines[1], places.tradeChip[1]),
                                         tradeLineChipRect(in.tradeLines[2], places.tradeChip[2]),
                                         alertBadgeRect(1.5002, 5, places.alertBadge[0])};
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
            QVERIFY(p.contains(tags[0].adjusted(6, 3, -6, -3), kWhite));
            QVERIFY(p.contains(tags[3].adjusted(6, 3, -6, -3), kBlack));
            QVERIFY(near(p.at(9, chips[0].center().y()), kTp));
            QVERIFY(near(p.at(9, chips[1].center().y()), kSl));
            QVERIFY(near(p.at(9, chips[3].center().y()), kAlert));
            QVERIFY(p.contains(chips[2].adjusted(6, 2, -6, -2), kGreen)); // the pending label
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
            const QRectF chip = tradeLineChipRect(in.tradeLines[i], places.tradeChip[i]);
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
#include "tst_chart_lines.moc"
