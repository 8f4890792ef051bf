// The alert, pending-order and open-position lines of the phone chart, checked pixel by pixel:
// what shows only while selected, the dimming of the other positions, lenient reading of the
// server's maps, ghost levels, a dragged level and the P&L badges.

#include "chart/chart_paint_kit.h"
#include "phone_probe.h"
#include "support/suite_registry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QJsonObject>
#include <QtTest>

namespace trading_lines_suite {

using namespace phone_probe;
using testing::near;

namespace {

const QColor kOrange = QColor::fromRgba(0xFFFF9800);
const QColor kGreen = QColor::fromRgba(0xFF2ECC71);
const QColor kRed = QColor::fromRgba(0xFFE74C3C);
const QColor kBlue = QColor::fromRgba(0xFF2196F3);

// One candle from 1.1000 to 1.1100, slid to x 200 .. 210 out of the probes' way: the panel shows
// 1.0990 .. 1.1110, labelled every 0.001 (every 63.8 px from y 8). The rows below lie halfway
// between two labels, so an axis badge there is not covered by one.
constexpr double kRowB = 295.5, kRowC = 423.5, kRowD = 551.5, kRowE = 678.5;

ChartPainterInputs scene() {
    ChartPainterInputs in = bareInputs(1.1000, 1.1100);
    in.scroll = -200;
    in.digits = 5;
    return in;
}

double priceOfRow(double y) {
    return priceAt(frameOf(scene()), y);
}

QJsonObject trade(int id, double openRow, const QString& side = QStringLiteral("BUY")) {
    return QJsonObject{{"id", id},
                       {"open_price", priceOfRow(openRow)},
                       {"side", side},
                       {"volume_lots", 0.1},
                       {"profit", 12.34}};
}

PendingOrder order(double row, std::optional<double> tpRow, std::optional<double> slRow) {
    PendingOrder o;
    o.type = PendingType::buyLimit;
    o.price = priceOfRow(row);
    o.lots = 0.1;
    if (tpRow)
        o.tp = priceOfRow(*tpRow);
    if (slRow)
        o.sl = priceOfRow(*slRow);
    return o;
}

// The dark P&L box on row y from P.left + 60: its width along its top rows, and which colour
// its text is (+1 mostly green, -1 mostly red, 0 neither).
struct Badge {
    int width = 0;
    int tone = 0;
};
Badge pnlBadgeAt(const QImage& image, const QColor& bg, double y) {
    const QFontMetricsF fm([] {
        QFont f;
        f.setPixelSize(11);
        f.setWeight(QFont::Bold);
        return f;
    }());
    const double row = y - (fm.height() + 6) / 2 + 2;
    const QColor dark = blend(Qt::black, 0.85, bg);
    // The rounded corner leaves the first column half covered.
    Badge badge;
    for (int x = 61; x < 336 && near(px(image, x, row), dark, 8); ++x)
        badge.width = x - 59;
    int green = 0, red = 0;
    for (int yy = int(y) - 4; yy <= int(y) + 4; ++yy)
        for (int x = 64; x < 60 + badge.width - 4; ++x) {
            const QColor c = px(image, x, yy);
            green += c.green() - c.red() > 60;
            red += c.red() - c.green() > 60;
        }
    badge.tone = green > 10 && red == 0 ? 1 : red > 10 && green == 0 ? -1 : 0;
    return badge;
}

double pnlTextWidth(const QString& text) {
    QFont f;
    f.setPixelSize(11);
    f.setWeight(QFont::Bold);
    return QFontMetricsF(f).horizontalAdvance(text);
}

} // namespace

class TestTradingLines : public QObject {
    Q_OBJECT

private slots:
    void init() {
        if (!frameAvailable())
            QSKIP("the painter's frame layout is not built in");
    }

    void alerts_data() {
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("one px above the panel") << 7.0 << false;
        QTest::newRow("in view") << kRowB << true;
    }
    void alerts() {
        QFETCH(double, y);
        QFETCH(bool, drawn);
        ChartPainterInputs in = scene();
        const QImage bare = render(in);
        const double price = priceOfRow(y);
        in.alerts = {AlertObj{42, QStringLiteral("EURUSD"), price, QStringLiteral("BELOW"), {}}};
        const QImage image = render(in);
        if (!drawn) {
            // Nothing at all: no line, no bell and no badge on the axis.
            QCOMPARE(maxDifference(image, bare, image.rect()), 0);
            return;
        }
        const QColor bg = in.palette.bgMain;
        const PaintFrame fr = frameOf(in);
        // Dashes of 6 every 10 px from the left edge, orange at 0.7 (under a faint glow).
        QVERIFY(near(px(image, 102, y), blend(kOrange, 0.7, bg), 16));
        QVERIFY(!near(px(image, 108, y), blend(kOrange, 0.7, bg), 40));
        // The bell badge: an orange square with the white bell in it.
        QVERIFY(near(px(image, 6, y - 7), kOrange, 4));
        QVERIFY(near(px(image, 13, y - 2), Qt::white, 4));
        // Its price waits on the axis, drawn after the clip is closed.
        const QImage badge = referenceBadge(in, fr.A, kOrange, QString::number(price, 'f', 5), y);
        QVERIFY(maxDifference(image, badge, badgeRows(fr.A, y)) <= 20);
    }

    void pendingOrders_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("tpPnlKnown");
        QTest::newRow("not selected, with TP and SL") << false << true;
        QTest::newRow("selected") << true << true;
        QTest::newRow("selected, TP P&L unknown") << true << false;
    }
    void pendingOrders() {
        QFETCH(bool, selected);
        QFETCH(bool, tpPnlKnown);
        ChartPainterInputs in = scene();
        const QColor magenta(0xFF, 0x00, 0xFF);
        in.pendingColorOf = [magenta](const PendingOrder&) { return magenta; };
        in.pendingOrders = {order(kRowC, kRowB, kRowD)};
        in.pendingTpPnl = {tpPnlKnown ? std::optional<double>(25) : std::nullopt};
        in.pendingSlPnl = {-12.5};
        if (selected)
            in.selected = SelectedObject{SelectedKind::pending, 0};
        const QImage image = render(in);
        const QColor bg = in.palette.bgMain;

        // Always: the order's solid line, heavier while selected, and its caption tag.
        QVERIFY(near(px(image, 250, kRowC), blend(magenta, selected ? 0.95 : 0.7, bg), 4));
        QVERIFY(rowHas(image, kRowC - 8, 90, 110, blend(magenta, 0.85, bg), 20));

        // The levels, their handles and big handles only while selected.
        QCOMPARE(near(px(image, 250, kRowB), blend(kGreen, 0.85, bg), 4), selected);
        QCOMPARE(near(px(image, 250, kRowD), blend(kRed, 0.85, bg), 4), selected);
        QCOMPARE(near(px(image, 40, kRowB - 8), blend(kGreen, 0.85, bg), 12), selected);
        QCOMPARE(near(px(image, 322, kRowB), kGreen, 4), selected);
        QCOMPARE(near(px(image, 322, kRowD), kRed, 4), selected);
        QCOMPARE(near(px(image, 322, kRowC), magenta, 4), selected);
        if (!selected) {
            QVERIFY(near(px(image, 40, kRowB - 8), bg, 2));
            QVERIFY(near(px(image, 250, kRowB), bg, 2));
            return;
        }
        // "If hit" badges only where the P&L is known.
        QCOMPARE(pnlBadgeAt(image, bg, kRowD).width > 0, true);
        QCOMPARE(pnlBadgeAt(image, bg, kRowB).width > 0, tpPnlKnown);
        if (!tpPnlKnown)
            QVERIFY(near(px(image, 62, kRowB), blend(kGreen, 0.85, bg), 4));
    }

    // The projected P&L: sign, two decimals, colour by sign and the "If hit" prefix of orders.
    void pnlBadges_data() {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<double>("pnl");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");
        QTest::newRow("order, zero") << true << 0.0 << "If hit: +$0.00" << 1;
        QTest::newRow("order, rounds to zero") << true << -0.004 << "If hit: -$0.00" << -1;
        QTest::newRow("order, loss") << true << -12.5 << "If hit: -$12.50" << -1;
        QTest::newRow("position, zero") << false << 0.0 << "+$0.00" << 1;
        QTest::newRow("position, rounds to zero") << false << -0.004 << "-$0.00" << -1;
        QTest::newRow("position, profit") << false << 1234.5 << "+$1234.50" << 1;
    }
    void pnlBadges() {
        QFETCH(bool, pending);
        QFETCH(double, pnl);
        QFETCH(QString, text);
        QFETCH(int, tone);
        ChartPainterInputs in = scene();
        if (pending) {
            in.pendingOrders = {order(kRowC, kRowB, std::nullopt)};
            in.pendingTpPnl = {pnl};
            in.selected = SelectedObject{SelectedKind::pending, 0};
        } else {
            QJsonObject t = trade(3, kRowC);
            t.insert("tp", priceOfRow(kRowB));
            in.openTrades = {t};
            in.tradeTpPnl = {{3, pnl}};
            in.selectedTradeId = 3;
        }
        const Badge badge = pnlBadgeAt(render(in), in.palette.bgMain, kRowB);
        QVERIFY2(std::abs(badge.width - (pnlTextWidth(text) + 10)) <= 3,
                 qPrintable(QStringLiteral("badge %1 px wide").arg(badge.width)));
        QCOMPARE(badge.tone, tone);
    }

    // Entry dashes (5 every 9 px) and TP dashes (4 every 8 px) of position 1 (entry row C, TP
    // row B), by what else is selected and how the server wrote the record.
    void positionLines_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<int>("selectedTradeId");
        QTest::addColumn<QColor>("entryColour"); // invalid: nothing drawn
        QTest::addColumn<double>("entryOpacity");
        QTest::addColumn<double>("tpOpacity");

        QJsonObject buy = trade(1, kRowC);
        buy.insert("tp", priceOfRow(kRowB));
        QTest::newRow("nothing selected") << buy << -1 << kBlue << 0.45 << 0.35;
        QTest::newRow("another selected") << buy << 2 << kBlue << 0.45 * 0.12 << 0.35 * 0.12;
        QTest::newRow("this one selected") << buy << 1 << kBlue << 1.0 << 0.9;

        QJsonObject lower = buy;
        lower.insert("side", "buy");
        QTest::newRow("lower-case buy is a sell") << lower << -1 << kOrange << 0.45 << 0.35;
        QJsonObject noSide = buy;
        noSide.remove("side");
        QTest::newRow("no side is a buy") << noSide << -1 << kBlue << 0.45 << 0.35;

        QJsonObject texts = buy;
        texts.insert("id", "1");
        texts.insert("open_price", QString::number(priceOfRow(kRowC), 'g', 17));
        texts.insert("tp", QString::number(priceOfRow(kRowB), 'g', 17));
        QTest::newRow("numbers as texts") << texts << 1 << kBlue << 1.0 << 0.9;

        QJsonObject zero = buy;
        zero.insert("open_price", 0);
        QTest::newRow("open price 0") << zero << -1 << QColor() << 0.0 << 0.0;
        QJsonObject missing = buy;
        missing.remove("open_price");
        QTest::newRow("open price missing") << missing << 1 << QColor() << 0.0 << 0.0;
        QJsonObject garbled = buy;
        garbled.insert("open_price", "n/a");
        QTest::newRow("open price unreadable") << garbled << 1 << QColor() << 0.0 << 0.0;

        // An id that does not read is -1, the same as "nothing selected": such a position is
        // never drawn as the selected one.
        QJsonObject noId = buy;
        noId.insert("id", "abc");
        QTest::newRow("unreadable id, nothing selected") << noId << -1 << kBlue << 0.45 << 0.35;
    }
    void positionLines() {
        QFETCH(QJsonObject, record);
        QFETCH(int, selectedTradeId);
        QFETCH(QColor, entryColour);
        QFETCH(double, entryOpacity);
        QFETCH(double, tpOpacity);
        ChartPainterInputs in = scene();
        QJsonObject other = trade(2, kRowE, QStringLiteral("SELL"));
        in.openTrades = {record, other};
        in.selectedTradeId = selectedTradeId;
        in.tradeTpPnl = {{1, 50}, {-1, 50}};
        const QImage image = render(in);
        const QColor bg = in.palette.bgMain;

        if (!entryColour.isValid()) {
            QVERIFY(near(px(image, 254, kRowC), bg, 0));
            QVERIFY(near(px(image, 251, kRowB), bg, 0));
            QVERIFY(near(px(image, 40, kRowB - 8), bg, 0)); // no handle either
            return;
        }
        QVERIFY(near(px(image, 254, kRowC), blend(entryColour, entryOpacity, bg), 2));
        if (entryOpacity < 1) // the selected entry glows into its gaps
            QVERIFY(near(px(image, 258, kRowC), bg, 0));
        QVERIFY(near(px(image, 251, kRowB), blend(kGreen, tpOpacity, bg), 2));
        QVERIFY(near(px(image, 253, kRowB), bg, 0));
        // Every position with a level in view has its handle; only the selected one has a P&L.
        QVERIFY(near(px(image, 40, kRowB - 8), blend(kGreen, 0.85, bg), 12));
        QCOMPARE(pnlBadgeAt(image, bg, kRowB).width > 0, entryOpacity == 1.0);
    }

    void labelsFollowTheApplicationFont() {
        // The labels' fonts and widths are kept from frame to frame; a change of the
        // application's font (here 2 px of letter spacing) is taken up by the next frame, and
        // undoing it brings the first widths back.
        ChartPainterInputs in = scene();
        QJsonObject buy = trade(1, kRowC);
        buy.insert("tp", priceOfRow(kRowB));
        in.openTrades = {buy};
        in.selectedTradeId = 1;
        in.tradeTpPnl = {{1, 50}};
        const QColor bg = in.palette.bgMain;
        const int plain = pnlBadgeAt(render(in), bg, kRowB).width;
        const QFont original = QGuiApplication::font();
        QFont spaced = original;
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        QGuiApplication::setFont(spaced);
        const int wider = pnlBadgeAt(render(in), bg, kRowB).width;
        QGuiApplication::setFont(original);
        // "+$50.00": seven characters, 14 px more.
        QVERIFY2(std::abs(wider - (plain + 14)) <= 1,
                 qPrintable(QStringLiteral("%1 then %2").arg(plain).arg(wider)));
        QCOMPARE(pnlBadgeAt(render(in), bg, kRowB).width, plain);
    }

    // The text of the position pills and the TP and SL handles reads on their fills in both
    // themes, selected or not: white where it reads, else the theme's dark or light text.
    void labelsReadOnTheirFills_data() {
        QTest::addColumn<bool>("light");
        QTest::addColumn<int>("selectedTradeId");
        QTest::newRow("dark") << false << -1;
        QTest::newRow("dark, buy selected") << false << 1;
        QTest::newRow("light") << true << -1;
        QTest::newRow("light, buy selected") << true << 1;
        QTest::newRow("light, sell selected") << true << 2;
    }
    void labelsReadOnTheirFills() {
        QFETCH(bool, light);
        QFETCH(int, selectedTradeId);
        ChartPainterInputs in = scene();
        in.palette = light ? ChartPalette::light() : ChartPalette::dark();
        QJsonObject buy = trade(1, kRowC);
        buy.insert("tp", priceOfRow(kRowB));
        QJsonObject sell = trade(2, kRowE, QStringLiteral("SELL"));
        sell.insert("sl", priceOfRow(kRowD));
        in.openTrades = {buy, sell};
        in.selectedTradeId = selectedTradeId;
        const QImage image = render(in);
        const auto best = [&image](const QRect& text, const QColor& fill) {
            double out = 1;
            for (int y = text.top(); y <= text.bottom(); ++y) {
                for (int x = text.left(); x <= text.right(); ++x)
                    out = std::max(out, chart::paint::contrastRatio(image.pixelColor(x, y), fill));
            }
            return out;
        };
        // The pills from x 6, their text from 13; the handles from x 2, "TP" and "SL" from 20.
        for (const double row : {kRowC, kRowE}) {
            const QColor fill = px(image, 8, row - 7); // above the line under it
            QVERIFY2(best(QRect(13, int(row) - 6, 50, 12), fill) >= 4.5, qPrintable(fill.name()));
        }
        for (const double row : {kRowB, kRowD}) {
            const QColor fill = px(image, 48, row - 7);
            QVERIFY2(best(QRect(20, int(row) - 6, 16, 12), fill) >= 4.5, qPrintable(fill.name()));
        }
    }

    // Ghost levels of a selected position without SL and TP: 50 px from the entry, above it for
    // a buy's TP, below for a sell's; also with the entry itself out of view.
    void ghostLevels_data() {
        QTest::addColumn<QString>("side");
        QTest::addColumn<double>("entryY");
        QTest::addColumn<double>("tpY"); // 0: no ghost
        QTest::addColumn<double>("slY");
        QTest::newRow("buy") << "BUY" << kRowC << kRowC - 50 << kRowC + 50;
        QTest::newRow("sell") << "SELL" << kRowC << kRowC + 50 << kRowC - 50;
        QTest::newRow("buy, entry below the panel") << "BUY" << 794.5 << 744.5 << 0.0;
        QTest::newRow("sell, entry above the panel") << "SELL" << -20.5 << 29.5 << 0.0;
    }
    void ghostLevels() {
        QFETCH(QString, side);
        QFETCH(double, entryY);
        QFETCH(double, tpY);
        QFETCH(double, slY);
        ChartPainterInputs in = scene();
        in.openTrades = {trade(5, entryY, side)};
        in.selectedTradeId = 5;
        in.tradeTpPnl = {{5, 10}};
        const QImage image = render(in);
        const QColor bg = in.palette.bgMain;
        for (const auto& [y, colour] : {std::pair{tpY, kGreen}, std::pair{slY, kRed}}) {
            if (y == 0)
                continue;
            QVERIFY(near(px(image, 45, y - 8), blend(colour, 0.2, bg), 4)); // the box
            QVERIFY(near(px(image, 67, y), blend(colour, 0.25, bg), 4));    // the stub
            QVERIFY(near(px(image, 100, y), bg, 0));                        // no line
            QCOMPARE(pnlBadgeAt(image, bg, y).width, 0);
        }
    }

    // Position 7's TP dragged to 1.2500 while the stored TP is 1.2900: the line at the dragged
    // price, 2.5 px wide and opaque, with its badge; a drag price of 0 drags nothing.
    void draggedLevel_data() {
        QTest::addColumn<int>("dragId");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("dragPrice");
        QTest::addColumn<bool>("dragged");
        QTest::newRow("TP dragged") << 7 << "tp" << 1.25 << true;
        QTest::newRow("drag price 0") << 7 << "tp" << 0.0 << false;
        QTest::newRow("another position dragged") << 8 << "tp" << 1.25 << false;
        QTest::newRow("SL dragged") << 7 << "sl" << 1.25 << false;
    }
    void draggedLevel() {
        QFETCH(int, dragId);
        QFETCH(QString, field);
        QFETCH(double, dragPrice);
        QFETCH(bool, dragged);
        // 1.15 .. 1.35 shows 1.13 .. 1.37 labelled every 0.02: 1.25 and 1.29 lie between labels.
        ChartPainterInputs in = bareInputs(1.15, 1.35);
        in.scroll = -200;
        in.digits = 4;
        in.openTrades = {QJsonObject{
            {"id", 7}, {"open_price", 1.21}, {"side", "BUY"}, {"tp", 1.29}, {"volume_lots", 1}}};
        in.slTpDragTradeId = dragId;
        in.slTpDragField = field;
        in.slTpDragPrice = dragPrice;
        const QImage image = render(in);
        const PaintFrame fr = frameOf(in);
        const QColor bg = in.palette.bgMain;
        const double yDrag = fr.yOf(1.25), yStored = fr.yOf(1.29);
        QCOMPARE(yDrag, 391.0);

        // 2.5 px wide at opacity 1 around y 391: rows 390 and 391 fully green.
        QCOMPARE(near(px(image, 66, 390), kGreen, 4), dragged);
        QCOMPARE(near(px(image, 66, 391), kGreen, 4), dragged);
        QCOMPARE(rowHas(image, yStored, 64, 68, blend(kGreen, 0.35, bg), 30), !dragged);
        if (dragged) {
            const QImage badge = referenceBadge(in, fr.A, kGreen, QStringLiteral("1.2500"), yDrag);
            QVERIFY(maxDifference(image, badge, badgeRows(fr.A, yDrag)) <= 20);
        }
    }
};

BRENVOX_TEST_MAIN(TestTradingLines)

} // namespace trading_lines_suite

#include "tst_trading_lines.moc"
