// Taps on the phone chart page offscreen at 390 x 844: placing each tool's points with the
// hint's steps and the defaults of new drawings, taps that land outside the price panel, a
// double tap that is no tap, and the selection of drawings and open trades.

#include "app/app_theme.h"
#include "screens/chart/chart_hit_tests.h"
#include "screens/chart/chart_screen.h"
#include "support/suite_registry.h"
#include "widgets/modal_dialogs.h"

#include "shared_state/shared_state_fixture.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QStyleHints>

namespace chart_taps_suite {

using namespace shared_state_testing;
using namespace phone_chart;
using chart_screen::HitView;

namespace {

constexpr qint64 minute = 60'000;

// The page with its candles and trades in the test's hands; the saves are counted.
class TapPage : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    int saves = 0;

    chart_screen::DrawingsState& objects() { return drawings_; }
    chart_screen::TradingOverlay& overlay() { return trading_; }
    chart_screen::DisplaySettings& settings() { return display_; }
    void refresh() { rebuild(); }
    HitView hitView() const { return HitView::of(viewport_, view()); }
    QRectF priceRect() const { return viewport_.priceRect(view()); }
    // 60 candles between 1.10 and 1.20, the oldest in view. The view stays there when the
    // stand-in's live quotes open new candles, so that prices keep their place on screen.
    void setCandles() {
        viewport_.autoFollow = false;
        candles_.candles.clear();
        for (int i = 0; i < 60; ++i) {
            const double mid = 1.15 + 0.04 * std::sin(i / 6.0);
            candles_.candles.append(
                CandleX{1'700'000'000'000 + i * minute, mid, mid + 0.01, mid - 0.01, mid});
        }
        rebuild();
    }

protected:
    void loadHistory() override {}
    QCoro::Task<> saveShapesForSymbol() override {
        ++saves;
        return ChartScreen::saveShapesForSymbol();
    }
};

QJsonObject trade(int id, double open, const char* side = "BUY", double sl = 0, double tp = 0) {
    return {{"id", id}, {"symbol", "EURUSD"}, {"open_price", open}, {"side", side},
            {"sl", sl}, {"tp", tp},           {"volume_lots", 0.1}};
}

} // namespace

class TestChartTaps : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<TapPage> page;

    TapPage& show() {
        page = std::make_unique<TapPage>("EURUSD");
        page->resize(390, 844);
        page->show();
        testing::drainEvents();
        page->setCandles();
        page->saves = 0;
        return *page;
    }
    QWidget* box() { return page->findChild<QWidget*>("chartBox"); }
    QAbstractButton* hint() { return page->findChild<QAbstractButton*>("toolHint"); }
    QString hintText() { return hint()->isVisible() ? hint()->text() : QString(); }
    // A point of the price panel at `across` of its width (0 to 1) and at `price`.
    QPoint at(double across, double price) {
        const HitView v = page->hitView();
        return QPointF(v.panel.left() + across * v.panel.width(), v.yOf(price)).toPoint();
    }
    // A tap, waited for until the page has handled it (once the double-click interval has
    // passed without a second tap).
    void tapAndWait(QPoint p) {
        QTest::mouseClick(box(), Qt::LeftButton, {}, p);
        QTRY_VERIFY(!page->hasPendingTap());
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        // Taps act once the double-click interval has passed; a short one keeps the suite quick.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(60);
        QVERIFY(f.start(83));
    }
    void init() {
        f.freshRun();
        show();
    }
    void cleanup() {
        page.reset();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // Two-point tools count their steps in the hint; the second tap creates the object, ends
    // the tool, removes the hint and saves once; the three-point channel counts to 3/3.
    void placementSteps_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QStringList>("hints");
        QTest::newRow("trend line")
            << int(DrawTool::trendline)
            << QStringList{"Trendline (Tap point 1/2)", "Trendline (Tap point 2/2)"};
        QTest::newRow("equidistant channel") << int(DrawTool::eqChannel)
                                             << QStringList{"Equidistant Channel (Tap point 1/3)",
                                                            "Equidistant Channel (Tap point 2/3)",
                                                            "Equidistant Channel (Tap point 3/3)"};
    }
    void placementSteps() {
        QFETCH(int, tool);
        QFETCH(QStringList, hints);
        page->setDrawTool(DrawTool(tool));
        const QList<QPoint> points{at(0.2, 1.18), at(0.6, 1.12), at(0.9, 1.16)};
        for (int i = 0; i < hints.size(); ++i) {
            QCOMPARE(hintText(), hints[i]);
            QCOMPARE(page->saves, 0);
            tapAndWait(points[i]);
        }
        QCOMPARE(page->objects().drawTool, DrawTool::none);
        QVERIFY(!hint()->isVisible());
        QCOMPARE(page->saves, 1);
        const auto& d = page->objects();
        const bool created = DrawTool(tool) == DrawTool::trendline ? d.trendLines.size() == 1
                                                                   : d.eqChannels.size() == 1;
        QVERIFY(created);
        QVERIFY(platform::Preferences::instance()
                    .getString("chart_shapes_guest_EURUSD")
                    .value_or("")
                    .contains(DrawTool(tool) == DrawTool::trendline ? "\"trendLines\":[{"
                                                                    : "\"eqChannels\":[{"));
    }

    // The defaults of new drawings: the label's text and size, the arrow's heavier stroke, a
    // rectangle keeping its corners in the order tapped.
    void newDrawingDefaults() {
        page->setDrawTool(DrawTool::text);
        const QPoint labelAt = at(0.4, 1.15);
        tapAndWait(labelAt);
        QCOMPARE(page->objects().textLabels.size(), 1);
        const TextLabelObj label = page->objects().textLabels[0];
        QCOMPARE(label.text, "Label");
        QCOMPARE(label.fontSize, 12.0);
        QCOMPARE(label.color, QColor(Qt::white));
        QVERIFY(!label.locked);
        // The new label's text is offered for editing at once; cancelling keeps "Label".
        auto* edit = page->window()->findChild<ui_kit::ConfirmDialog*>("editTextDialog");
        QVERIFY(edit && edit->isVisible());
        QTest::mouseClick(edit->actionButton(0), Qt::LeftButton);
        QTRY_VERIFY(!edit->isVisible());
        QCOMPARE(page->objects().textLabels[0].text, "Label");

        page->setDrawTool(DrawTool::arrow);
        tapAndWait(at(0.1, 1.12));
        tapAndWait(at(0.3, 1.17));
        page->setDrawTool(DrawTool::trendline);
        tapAndWait(at(0.1, 1.12));
        tapAndWait(at(0.3, 1.17));
        QCOMPARE(page->objects().arrows[0].strokePx, 1.6);
        QCOMPARE(page->objects().trendLines[0].strokePx, 1.2);

        // Lower right first, then upper left.
        page->setDrawTool(DrawTool::box);
        tapAndWait(at(0.8, 1.11));
        tapAndWait(at(0.4, 1.19));
        const BoxObj box = page->objects().boxes[0];
        QVERIFY(box.x1 > box.x2);
        QVERIFY(box.y1 < box.y2);
        QVERIFY(box.fill);
    }

    // Outside the price panel a tap does nothing, with or without a tool: an oscillator's
    // sub-panel, the price axis, the time axis.
    void tapsOutsideThePricePanel() {
        page->settings().rsiOn = true;
        page->objects().hLines.append({1.15, Qt::white, 1.2, false});
        page->refresh();
        const QRectF panel = page->priceRect();
        const QSize size = box()->size();
        const QList<QPoint> outside{
            QPoint(100, int(panel.bottom()) + 20),              // RSI sub-panel
            QPoint(size.width() - 20, int(panel.center().y())), // price axis
            QPoint(100, size.height() - 10)};                   // time axis
        for (DrawTool tool : {DrawTool::hLine, DrawTool::none}) {
            page->setDrawTool(tool);
            for (const QPoint& p : outside)
                tapAndWait(p);
        }
        page->setDrawTool(DrawTool::vLine);
        tapAndWait(at(0.6, 1.15));
        QCOMPARE(page->objects().hLines.size(), 1);
        QCOMPARE(page->objects().vLines.size(), 1);
        QVERIFY(!page->objects().selected);
    }

    // A double tap with a tool active is no tap: nothing is placed, and the tool waits.
    void doubleTapPlacesNothing() {
        page->setDrawTool(DrawTool::hLine);
        const QPoint p = at(0.4, 1.15);
        QTest::mouseClick(box(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(box(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(box(), Qt::LeftButton, {}, p);
        page->setDrawTool(DrawTool::trendline);
        tapAndWait(at(0.2, 1.12));
        QVERIFY(page->objects().hLines.isEmpty());
        QVERIFY(page->objects().trendP1.has_value());
        QVERIFY(page->objects().trendLines.isEmpty());
    }

    // A press that moves on is a gesture, not a tap.
    void movedPressIsNoTap() {
        page->setDrawTool(DrawTool::hLine);
        const QPoint p = at(0.4, 1.15);
        QTest::mousePress(box(), Qt::LeftButton, {}, p);
        QTest::mouseMove(box(), p + QPoint(40, 0));
        QTest::mouseRelease(box(), Qt::LeftButton, {}, p + QPoint(40, 0));
        page->setDrawTool(DrawTool::vLine);
        tapAndWait(at(0.6, 1.15));
        QVERIFY(page->objects().hLines.isEmpty());
    }

    // Drawings come before trades; a locked drawing is selected; the trade selection stays.
    void drawingBeforeTrade() {
        page->overlay().openTrades = {trade(7, 1.15)};
        page->overlay().selectedTradeId = 7;
        page->objects().hLines.append({1.15, Qt::white, 1.2, true});
        page->refresh();
        tapAndWait(at(0.4, 1.15));
        QVERIFY(page->objects().selected.has_value());
        QCOMPARE(page->objects().selected->kind, SelectedKind::hLine);
        QCOMPARE(page->objects().selected->index, 0);
        QCOMPARE(page->overlay().selectedTradeId, 7);
    }

    // Trades whose lines lie within 20 px of the tap take turns; a single one is deselected by
    // the next tap; a tap on empty chart ends both selections.
    void tradeSelection() {
        const HitView v = page->hitView();
        const double pricePerPx = (v.range.maxP - v.range.minP) / v.panel.height();
        page->overlay().openTrades = {trade(1, 1.15), trade(2, 1.15 + 10 * pricePerPx),
                                      trade(3, 1.11, "SELL", 0, 1.18)};
        page->refresh();
        const QPoint between = at(0.4, 1.15 + 5 * pricePerPx);
        tapAndWait(between);
        QCOMPARE(page->overlay().selectedTradeId, 1);
        tapAndWait(between);
        QCOMPARE(page->overlay().selectedTradeId, 2);
        tapAndWait(between);
        QCOMPARE(page->overlay().selectedTradeId, 1);

        // Trade 3 by its take-profit line only, then deselected.
        tapAndWait(at(0.4, 1.18));
        QCOMPARE(page->overlay().selectedTradeId, 3);
        tapAndWait(at(0.4, 1.18));
        QCOMPARE(page->overlay().selectedTradeId, -1);

        page->overlay().selectedTradeId = 1;
        page->objects().selected = SelectedObject{SelectedKind::hLine, 0};
        page->objects().hLines.append({1.19, Qt::white, 1.2, false});
        page->refresh();
        tapAndWait(at(0.4, 1.125));
        QCOMPARE(page->overlay().selectedTradeId, -1);
        QVERIFY(!page->objects().selected);
    }

    // A buy selected without take-profit: a tap over its ghost handle (25 to 75 px above the
    // entry) changes nothing; just beyond it, the tap on empty chart ends the selection.
    void ghostHandleIsNoTap() {
        page->overlay().openTrades = {trade(5, 1.13)};
        page->overlay().selectedTradeId = 5;
        page->refresh();
        const HitView v = page->hitView();
        const double entryY = v.yOf(1.13);
        const int x = int(v.panel.center().x());
        for (int dy : {26, 50, 74}) {
            tapAndWait(QPoint(x, int(entryY) - dy));
            QCOMPARE(page->overlay().selectedTradeId, 5);
        }
        tapAndWait(QPoint(x, int(entryY) - 80));
        QCOMPARE(page->overlay().selectedTradeId, -1);
    }
};

BRENVOX_TEST_MAIN(TestChartTaps)

} // namespace chart_taps_suite

#include "tst_chart_taps.moc"
