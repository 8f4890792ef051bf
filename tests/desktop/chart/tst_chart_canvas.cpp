// The chart canvas against the stand-in back end, offscreen: history loading and the silent
// reload, live prices in the newest candle, the spinner, error and retry, the viewport under the
// wheel, drags and double clicks, and the order in which taps, drags, hovers and secondary
// presses reach the layers.

#include "chart_window_fixture.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"

#include "providers/market_providers.h"
#include "screens/desktop/chart/canvas_layers.h"

#include "chart/chart_settings.h"
#include "chart/desktop_chart_painter.h"

#include <QJsonDocument>
#include <QLabel>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace chart_canvas_suite {

using namespace chart;
using namespace chart_window_testing;
using namespace std::chrono_literals;

namespace {

// A layer that records what reaches it and answers as told.
class ProbeLayer : public CanvasLayer {
public:
    ProbeLayer(DesktopChartCanvas& canvas, QString name, QStringList* log)
        : CanvasLayer(canvas)
        , name_(std::move(name))
        , log_(log) {}

    QMap<CanvasPhase, int> ranks;
    bool takeTap = false;
    bool takeAxisTap = false;
    bool takeEmptyMenu = false;
    std::function<bool(QPointF)> draggableAt;
    std::optional<LayerHit> hit;
    bool startsDrag = false;
    bool dragResizesRows = false;
    std::optional<QPointF> emptyMenuPoint;

    int rank(CanvasPhase phase) const override { return ranks.value(phase, 0); }
    bool isDraggableAt(const CanvasPointer& at) override {
        return draggableAt && draggableAt(at.pos);
    }
    bool tap(const CanvasPointer&) override {
        log_->append(name_ + ":tap");
        return takeTap;
    }
    bool toolTap(const CanvasPointer&) override {
        log_->append(name_ + ":toolTap");
        return true;
    }
    bool axisTap(const CanvasPointer&) override {
        log_->append(name_ + ":axisTap");
        return takeAxisTap;
    }
    void collectHits(const CanvasPointer&, QList<LayerHit>& hits) override {
        if (hit)
            hits.append(*hit);
    }
    void openHitMenu(const LayerHit& h, QPoint) override {
        log_->append(name_ + ":menu:" + QString::number(int(h.kind())));
    }
    bool openEmptyMenu(QPointF point, QPoint) override {
        log_->append(name_ + ":emptyMenu");
        emptyMenuPoint = point;
        return takeEmptyMenu;
    }
    std::unique_ptr<CanvasDrag> startDrag(const CanvasPointer&) override {
        log_->append(name_ + ":startDrag");
        if (!startsDrag)
            return nullptr;
        struct Drag : CanvasDrag {
            ProbeLayer* layer;
            bool update(QPointF, const ChartCoords* view) override {
                layer->log_->append(layer->name_ + (view ? ":update" : ":update-noview"));
                return true;
            }
            void end() override { layer->log_->append(layer->name_ + ":end"); }
            bool showsRowResizeCursor() const override { return layer->dragResizesRows; }
        };
        auto drag = std::make_unique<Drag>();
        drag->layer = this;
        return drag;
    }

private:
    QString name_;
    QStringList* log_;
};

// The canvas is 872 x 400: a plot of 800 x 374 beside the 72 px price axis.
constexpr QSize kCanvasSize{872, 400};
constexpr double kPlotRight = 800;

} // namespace

class TestChartCanvas : public QObject {
    Q_OBJECT

    ChartWindowFixture f;
    DesktopChartCanvas* canvas = nullptr;
    std::unique_ptr<Host> host;
    ChartViewController controller;
    QStringList log;

    // A canvas in its own window; waits for its candles unless told not to.
    void show(const QString& symbol, TF tf = TF::m1, bool waitForCandles = true) {
        DesktopChartCanvas::Params params;
        params.symbol = symbol;
        params.timeframe = tf;
        params.controller = &controller;
        canvas = new DesktopChartCanvas(params);
        host = std::make_unique<Host>(canvas, kCanvasSize);
        if (waitForCandles)
            QTRY_VERIFY_WITH_TIMEOUT(!canvas->state().candles.isEmpty(), 10000);
    }

    ProbeLayer* addProbe(const QString& name) {
        auto layer = std::make_unique<ProbeLayer>(*canvas, name, &log);
        ProbeLayer* raw = layer.get();
        canvas->addLayer(std::move(layer));
        return raw;
    }

    void setTool(DrawingTool tool) {
        DesktopChartCanvas::Params params = canvas->params();
        params.activeTool = tool;
        canvas->setParams(params);
    }

    DesktopChartCanvasState& s() { return canvas->state(); }

private slots:
    void initTestCase() { QVERIFY(f.startSignedIn(111)); }
    void init() {
        log.clear();
        QVERIFY(f.freshSignedIn());
    }
    void cleanup() {
        host.reset();
        canvas = nullptr;
        controller = ChartViewController();
        DesktopChartCanvas::setWallClock(nullptr);
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // ---- data ----------------------------------------------------------------------------

    void loadsTheHistoryAndFollowsTheLivePrice() {
        // Clear of a minute's end, so that the newest candle is still the current one when the
        // first quote arrives.
        while (QDateTime::currentMSecsSinceEpoch() % 60000 > 55000)
            QTest::qWait(250);
        f.sim->setPrice("EURUSD", 1.10000);
        show("EURUSD");
        const QString target = f.sim->lastRequest("/charts/EURUSD").value("target").toString();
        QVERIFY2(target.endsWith("/charts/EURUSD?timeframe=1m&limit=1000"), qPrintable(target));
        QCOMPARE(s().candles.size(), 1000);
        QVERIFY(!canvas->spinner()->isVisible());

        // The newest candle is painted where the coordinates put it.
        const DCandle newest = s().candles.constLast();
        const auto coords = canvas->buildCoords();
        QVERIFY(coords);
        const QImage frame = canvas->grab().toImage();
        const int x = int(coords->candleCenterX(s().candles.size() - 1));
        const QColor bull = canvas->palette()->green;
        const QColor bear = canvas->palette()->red;
        const QColor background = canvas->palette()->bg;
        bool candle = false;
        for (int y = 0; y < int(coords->plotHeight()); ++y) {
            const QColor c = frame.pixelColor(x, y);
            candle |= c == bull || c == bear;
        }
        QVERIFY(candle);
        // Grid lines sit where the prices and the wall clock put them, so look for the
        // background across a corner rather than at one pixel a line may cross.
        int backgroundPixels = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                backgroundPixels += frame.pixelColor(x, y) == background;
        QVERIFY2(backgroundPixels > 16 * 16 / 2, qPrintable(QString::number(backgroundPixels)));

        // A moved price lands in the newest candle while the clock is inside its minute ...
        DesktopChartCanvas::setWallClock([t = newest.time] { return t + 30000; });
        f.sim->setPrice("EURUSD", 1.10200);
        QVERIFY(
            f.feedUntil([&] { return std::abs(s().candles.constLast().close - 1.102) < 5e-5; }));
        QCOMPARE(s().candles.size(), 1000);
        QCOMPARE(s().candles.constLast().time, newest.time);
        QVERIFY(s().candles.constLast().high >= s().candles.constLast().close);
        QVERIFY(std::abs(s().liveBid - 1.10200) < 0.00005);
        QVERIFY(s().liveAsk > s().liveBid);

        // ... and opens a new candle at the last close once the next minute has begun.
        const double lastClose = s().candles.constLast().close;
        DesktopChartCanvas::setWallClock([t = newest.time] { return t + 65000; });
        f.sim->setPrice("EURUSD", 1.10300);
        QVERIFY(f.feedUntil([&] { return s().candles.size() == 1001; }));
        QCOMPARE(s().candles.constLast().time, newest.time + 60000);
        QCOMPARE(s().candles.constLast().open, lastClose);
    }

    // Broken bars of a history answer are left out: the price axis spans the good ones only.
    void brokenBarsStayOffThePriceAxis() {
        const qint64 t0 = QDateTime::currentSecsSinceEpoch() / 60 * 60 - 600;
        QJsonArray rows;
        for (int i = 0; i < 6; ++i)
            rows.append(QJsonObject{{"t", t0 + 60 * i},
                                    {"open", 1.1 + i * 0.001},
                                    {"high", 1.102 + i * 0.001},
                                    {"low", 1.099 + i * 0.001},
                                    {"close", 1.101 + i * 0.001}});
        rows.insert(
            2, QJsonObject{
                   {"t", t0 + 90}, {"open", "NaN"}, {"high", 1.2}, {"low", 1}, {"close", 1.1}});
        rows.insert(
            4, QJsonObject{
                   {"t", t0 + 150}, {"open", 1.1}, {"high", 1e308}, {"low", 1.1}, {"close", 1.1}});
        rows.append(QJsonObject{
            {"t", t0 + 420}, {"open", 1.1}, {"high", "Infinity"}, {"low", -5}, {"close", 1.1}});
        const QString body = QString::fromUtf8(
            QJsonDocument(QJsonObject{{"status", "ok"}, {"data", rows}}).toJson());
        QVERIFY(f.sim->injectFault({{"path", "/charts/EURUSD"}, {"status", 200}, {"body", body}}) >
                0);
        f.sim->setPrice("EURUSD", 1.103);
        show("EURUSD");
        // The six good bars, and a live one at most.
        QVERIFY(s().candles.size() >= 6 && s().candles.size() <= 7);
        for (const DCandle& c : s().candles)
            QVERIFY(c.time != (t0 + 90) * 1000 && c.time != (t0 + 150) * 1000);
        const auto coords = canvas->buildCoords();
        QVERIFY(coords);
        QVERIFY2(coords->minPrice > 1.09 && coords->maxPrice < 1.12,
                 qPrintable(QStringLiteral("%1..%2").arg(coords->minPrice).arg(coords->maxPrice)));
    }

    void badQuotesLeaveTheLastGoodCandle_data() {
        QTest::addColumn<QString>("bid");
        QTest::newRow("Infinity as text") << "\"Infinity\"";
        QTest::newRow("NaN as text") << "\"NaN\"";
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-1.1";
        QTest::newRow("1e308") << "1e308";
        QTest::newRow("a thousandfold") << "1100";
    }

    void badQuotesLeaveTheLastGoodCandle() {
        QFETCH(QString, bid);
        show("EURUSD");
        QVERIFY(f.feedUntil([&] { return s().liveBid > 0; }));
        const DCandle last = s().candles.constLast();
        DesktopChartCanvas::setWallClock([t = last.time] { return t + 30000; });
        const qsizetype count = s().candles.size();
        const double liveBid = s().liveBid;
        const QString marker = QString::number(QDateTime::currentMSecsSinceEpoch() + 12345);
        const QString body =
            QStringLiteral(R"({"status":"ok","data":{"EURUSD":{"symbol":"EURUSD","bid":%1,)"
                           R"("ask":%1,"spread":0,"digits":5,"market_open":true,"time":%2}}})")
                .arg(bid, marker);
        QVERIFY(f.sim->injectFault(
                    {{"path", "/feed/bulk"}, {"status", 200}, {"body", body}, {"count", 1}}) > 0);
        const auto faultTaken = [&] {
            return f.sim->control("GET", "/faults").toObject().value("faults").toArray().isEmpty();
        };
        QVERIFY(f.feedUntil(faultTaken));
        // The feed may pass the bad quote on or drop it; either way it has been handled once a
        // later, good answer arrived.
        const auto goodAgain = [&] {
            const auto quotes = f.scope->read(marketFeedProvider).data;
            return quotes && quotes->value("EURUSD").value("time").toVariant().toString() != marker;
        };
        (void)f.feedUntil(goodAgain, 5);
        QCOMPARE(s().candles.size(), count);
        QCOMPARE(s().candles.constLast().close, last.close);
        QCOMPARE(s().candles.constLast().high, last.high);
        QCOMPARE(s().candles.constLast().low, last.low);
        QCOMPARE(s().liveBid, liveBid);
    }

    void reloadsSilentlyEveryThirtySeconds() {
        show("EURUSD");
        // The clock's periods bring quotes too; they stay in the newest candle, where a minute
        // turning meanwhile would open another one.
        DesktopChartCanvas::setWallClock([t = s().candles.constLast().time] { return t + 30000; });
        const Candles before = s().candles;
        RequestCounter history(*f.sim, "/charts/EURUSD");
        history.answer(500, R"({"status": "error", "error": "down"})");
        history.arm();
        AnswerCounter answers("/charts/EURUSD");

        f.clock->advance(DesktopChartCanvas::reloadPeriod - 1ms);
        QTest::qWait(100);
        QCOMPARE(history.seen(), 0);
        f.clock->advance(1ms);
        // A silent load never shows the spinner, and a failed one changes nothing.
        QVERIFY(!s().loading);
        QVERIFY(!canvas->spinner()->isVisible());
        QTRY_COMPARE(answers.count(), 1);
        testing::drainEvents();
        QCOMPARE(history.seen(), 1);
        QCOMPARE(s().candles, before);
        QVERIFY(!s().error);
        QVERIFY(!canvas->errorView()->isVisible());

        f.clock->advance(DesktopChartCanvas::reloadPeriod);
        QTRY_COMPARE(history.seen(), 2);
    }

    // A tick inside the newest candle that leaves the view as it was repaints the newest
    // candle's column, the live price lines and the live tags on the price axis, not the whole
    // window nor the rest of the axis.
    void aQuoteRepaintsOnlyWhatItMoves() {
        show("EURUSD");
        const DCandle newest = s().candles.constLast();
        DesktopChartCanvas::setWallClock([t = newest.time] { return t + 30000; });
        canvas->repaint();
        testing::PaintLog log(canvas);
        const std::optional<ChartCoords> before = canvas->buildCoords();
        QVERIFY(before);
        QList<double> livePrices{s().liveBid > 0 ? s().liveBid : newest.close};
        if (s().liveAsk > 0)
            livePrices.append(s().liveAsk);
        // A price inside the view that moves the newest candle: just after the minute turns
        // the newest candle can be flat, so its own range may hold no price but its close.
        const DCandle& previous = s().candles.at(s().candles.size() - 2);
        double price = newest.close;
        for (const double candidate :
             {newest.low + (newest.high - newest.low) / 3,
              previous.low + (previous.high - previous.low) / 3, previous.high, previous.low}) {
            if (std::abs(candidate - newest.close) > 1e-9) {
                price = candidate;
                break;
            }
        }
        QVERIFY(price != newest.close);
        canvas->applyLiveTick(price);
        const double bid = price;
        QCOMPARE(canvas->buildCoords(), before);
        QTRY_VERIFY(!log.painted().isEmpty());
        canvas->removeEventFilter(&log);

        // The newest candle's column, at the new close (only the rows its candle and the
        // overlays reach are repainted).
        const QPoint column(int(before->candleCenterX(int(s().candles.size()) - 1)),
                            int(before->priceToY(price)));
        QVERIFY(log.painted().contains(column));
        const int axisX = canvas->width() - 10;
        // The bid tag shows the market's bid, or the newest close without one.
        const double tagPrice = s().liveBid > 0 ? s().liveBid : bid;
        QVERIFY(log.painted().contains(QPoint(axisX, int(before->priceToY(tagPrice)))));
        // A row of the axis well away from the live tags, before and after, keeps its pixels.
        livePrices.append(tagPrice);
        if (s().liveAsk > 0)
            livePrices.append(s().liveAsk);
        QList<double> tags;
        for (const double price : livePrices)
            tags.append(before->priceToY(price));
        const double lowest = *std::max_element(tags.cbegin(), tags.cend());
        const double highest = *std::min_element(tags.cbegin(), tags.cend());
        const int away = highest > 60 ? 10 : int(std::min(lowest + 60, before->plotHeight() - 5));
        QVERIFY2(!log.painted().contains(QPoint(axisX, away)), qPrintable(QString::number(away)));
        qint64 area = 0;
        for (const QRect& r : log.painted())
            area += qint64(r.width()) * r.height();
        QVERIFY2(area < qint64(canvas->width()) * canvas->height() / 3,
                 qPrintable(QString::number(area)));
    }

    // A frozen price does not pass for a live one: while the feed is silent the live tags are
    // drawn faint, and the next answer brings them back.
    void liveTagsFadeWhileTheFeedIsSilent() {
        show("EURUSD");
        QVERIFY(f.feedUntil([&] { return s().liveBid > 0; }));
        const auto bidTagPixels = [&] {
            const QImage frame = canvas->grab().toImage();
            const QColor bid = QColor::fromRgba(kBidLineColor);
            int count = 0;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = frame.width() - 60; x < frame.width(); ++x)
                    count += frame.pixelColor(x, y) == bid;
            return count;
        };
        QVERIFY(bidTagPixels() > 50);
        auto& health = f.scope->notifier(feedHealthProvider);
        for (int i = 0; i < 7; ++i)
            health.polled();
        QVERIFY(!f.scope->read(feedHealthProvider).live);
        QTRY_COMPARE(bidTagPixels(), 0);
        health.answered();
        QTRY_VERIFY(bidTagPixels() > 50);
    }

    void newBarsFollowTheAutoFollowSwitch() {
        show("EURUSD");
        auto& settings = f.scope->notifier(chartSettingsProvider);
        const qint64 newest = s().candles.constLast().time;
        const double price = s().candles.constLast().close;
        // Off: a view scrolled back keeps showing the same candles as a new bar opens ...
        settings.setAutoFollow(false);
        s().scrollBars = 20;
        const int first = canvas->buildCoords()->firstIndex;
        DesktopChartCanvas::setWallClock([newest] { return newest + 65000; });
        canvas->applyLiveTick(price + 0.0001);
        QCOMPARE(s().candles.constLast().time, newest + 60000);
        QCOMPARE(s().scrollBars, 21.0);
        QCOMPARE(canvas->buildCoords()->firstIndex, first);
        // ... and a view at the live edge stays there.
        s().scrollBars = 0;
        DesktopChartCanvas::setWallClock([newest] { return newest + 125000; });
        canvas->applyLiveTick(price + 0.0002);
        QCOMPARE(s().scrollBars, 0.0);
        // On: the view goes with the live edge.
        settings.setAutoFollow(true);
        s().scrollBars = 20;
        DesktopChartCanvas::setWallClock([newest] { return newest + 185000; });
        canvas->applyLiveTick(price + 0.0003);
        QCOMPARE(s().scrollBars, 0.0);
    }

    void anEmptyFirstAnswerOffersRetry() {
        RequestCounter history(*f.sim, "/charts/EURUSD");
        history.answer(200, R"({"status": "ok", "data": []})");
        history.arm();
        show("EURUSD", TF::m1, false);
        QTRY_VERIFY(canvas->errorView()->isVisible());
        QCOMPARE(canvas->errorLabel()->text(), QString("Could not load chart"));
        QVERIFY(!canvas->spinner()->isVisible());

        QTest::mouseClick(canvas->retryButton(), Qt::LeftButton);
        QVERIFY(s().loading);
        QTRY_COMPARE(s().candles.size(), 1000);
        QVERIFY(!canvas->errorView()->isVisible());
        QVERIFY(!s().error);
    }

    void anotherTimeframeDropsTheOldCandlesAndALateAnswer() {
        show("EURUSD");
        s().scrollBars = 20;
        s().candleWidth = 30;
        RequestCounter history(*f.sim, "/charts/EURUSD");
        history.arm();
        AnswerCounter answers("/charts/EURUSD");
        const qint64 hourAnswer = f.sim->hold("/charts/EURUSD", {}, 1);
        DesktopChartCanvas::Params params = canvas->params();
        params.timeframe = TF::h1;
        canvas->setParams(params);
        // The old candles go at once; the spinner shows while the new ones load.
        QVERIFY(s().candles.isEmpty());
        QCOMPARE(s().scrollBars, 0.0);
        QCOMPARE(s().candleWidth, 8.0);
        QVERIFY(canvas->spinner()->isVisible());
        // Back to one minute before the hour's answer arrives: it is dropped.
        QVERIFY(f.sim->waitUntilHeld(hourAnswer));
        params.timeframe = TF::m1;
        canvas->setParams(params);
        QTRY_VERIFY(!s().candles.isEmpty());
        QCOMPARE(answers.count(), 1);
        QCOMPARE(f.sim->release(hourAnswer), 1);
        QTRY_COMPARE(answers.count(), 2);
        testing::drainEvents();
        QCOMPARE(history.seen(), 2);
        QCOMPARE(s().candles[1].time - s().candles[0].time, 60000);
        QVERIFY(!s().loading);
    }

    // ---- viewport --------------------------------------------------------------------------

    void wheelZoomsAroundThePointer() {
        show("GBPJPY");
        wheel(canvas, {400, 100}, {0, 120});
        QVERIFY(qFuzzyCompare(s().candleWidth, 9.2));
        QVERIFY(std::abs(s().scrollBars - 6.375) < 1e-9);

        // Only the vertical movement counts.
        wheel(canvas, {400, 100}, {120, 0});
        QVERIFY(qFuzzyCompare(s().candleWidth, 9.2));

        // A platform set to scroll the other way still zooms in when the wheel turns away.
        wheel(canvas, {740, 100}, {0, -120}, true);
        QVERIFY(qFuzzyCompare(s().candleWidth, 9.2 * 1.15));
        wheel(canvas, {740, 100}, {0, -120});
        QVERIFY(qFuzzyCompare(s().candleWidth, 9.2));
    }

    void aTouchpadZoomsOncePerNotch() {
        show("GBPJPY");
        wheel(canvas, {400, 100}, {0, 15}, false, Qt::ScrollBegin, {0, 2});
        for (int i = 0; i < 6; ++i)
            wheel(canvas, {400, 100}, {0, 15}, false, Qt::ScrollUpdate, {0, 2});
        QCOMPARE(s().candleWidth, 8.0);
        wheel(canvas, {400, 100}, {0, 15}, false, Qt::ScrollUpdate, {0, 2});
        QVERIFY(qFuzzyCompare(s().candleWidth, 9.2));
        // Turning back starts counting afresh.
        wheel(canvas, {400, 100}, {0, -60}, false, Qt::ScrollUpdate, {0, -8});
        QVERIFY(qFuzzyCompare(s().candleWidth, 9.2));
    }

    void dragPansAndDoubleClickReturnsLive() {
        show("GBPJPY");
        press(canvas, {400, 200});
        QTest::mouseMove(canvas, QPoint(420, 200));
        QVERIFY(s().panning);
        QCOMPARE(canvas->cursor().shape(), Qt::ClosedHandCursor);
        QTest::mouseMove(canvas, QPoint(440, 200));
        release(canvas, {440, 200});
        QCOMPARE(s().scrollBars, 5.0);
        QVERIFY(!s().panning);
        QCOMPARE(canvas->cursor().shape(), Qt::CrossCursor);

        // With a drawing tool a drag does nothing, but a double click still returns to live.
        setTool(DrawingTool::trendline);
        drag(canvas, {400, 200}, {480, 200});
        QCOMPARE(s().scrollBars, 5.0);
        doubleClick(canvas, {300, 200});
        QCOMPARE(s().scrollBars, 0.0);
    }

    void priceAxisDragStretchesAndDoubleClickResets() {
        show("GBPJPY");
        press(canvas, {830, 200});
        QTest::mouseMove(canvas, QPoint(830, 150));
        QVERIFY(s().priceScaleDragging);
        QCOMPARE(canvas->cursor().shape(), Qt::SplitVCursor);
        QTest::mouseMove(canvas, QPoint(830, 100));
        release(canvas, {830, 100});
        QVERIFY(std::abs(s().priceZoom - std::exp(1.0)) < 1e-9);
        QVERIFY(!s().priceScaleDragging);

        // Below the axis, over the time scale, a drag right of the plot still stretches.
        drag(canvas, {850, 390}, {850, 490});
        QVERIFY(std::abs(s().priceZoom - 1.0) < 1e-9);

        s().priceZoom = 3;
        s().scrollBars = 12;
        doubleClick(canvas, {830, 200});
        QCOMPARE(s().priceZoom, 1.0);
        QCOMPARE(s().scrollBars, 12.0);
    }

    void livePillAndRightGapHandle() {
        show("GBPJPY");
        s().scrollBars = 0.51;
        canvas->rebuild();
        QVERIFY(!canvas->livePill()->isVisible());
        s().scrollBars = 0.52;
        canvas->rebuild();
        QWidget* pill = canvas->livePill();
        QVERIFY(pill->isVisible());
        QCOMPARE(pill->geometry().right() + 1, kCanvasSize.width() - 84);
        QCOMPARE(pill->geometry().bottom() + 1, kCanvasSize.height() - 38);
        QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
        QCOMPARE(s().scrollBars, 0.0);
        QVERIFY(!pill->isVisible());

        QWidget* handle = canvas->rightGapHandle();
        QVERIFY(handle->isVisible());
        QCOMPARE(handle->geometry(), QRect(int(kPlotRight - 64 - 8), 374, 16, 26));
        // The handle follows the gap, so the pointer is placed on the screen, not on it.
        const QPoint grip = handle->mapToGlobal(handle->rect().center());
        const auto at = [handle](QPoint global) { return handle->mapFromGlobal(global); };
        QTest::mousePress(handle, Qt::LeftButton, {}, at(grip));
        QTest::mouseMove(handle, at(grip - QPoint(10, 0)));
        QVERIFY(s().shiftDragging);
        QTest::mouseMove(handle, at(grip - QPoint(20, 0)));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at(grip - QPoint(20, 0)));
        QCOMPARE(s().rightGap, 84.0);
        QVERIFY(!s().shiftDragging);
        QTest::mouseDClick(handle, Qt::LeftButton, {}, handle->rect().center());
        QCOMPARE(s().rightGap, 64.0);
    }

    void toolbarZoomGoesThroughTheController() {
        show("GBPJPY");
        s().scrollBars = 10;
        controller.zoomIn();
        QVERIFY(qFuzzyCompare(s().candleWidth, 11.2));
        QVERIFY(qFuzzyCompare(s().scrollBars, 14.0));
        controller.zoomOut();
        QVERIFY(qFuzzyCompare(s().candleWidth, 8.0));
        s().priceZoom = 2;
        controller.reset();
        QCOMPARE(s().candleWidth, 8.0);
        QCOMPARE(s().priceZoom, 1.0);
        QCOMPARE(s().scrollBars, 0.0);
        // A controller whose canvas has gone does nothing.
        host.reset();
        canvas = nullptr;
        controller.zoomIn();
    }

    // ---- dispatch --------------------------------------------------------------------------

    void aTapWaitsUntilNoDoubleClickFollows() {
        show("GBPJPY");
        addProbe("layer")->takeTap = true;
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(300, 200));
        QVERIFY(log.isEmpty());
        QTRY_COMPARE(log, QStringList{"layer:tap"});

        log.clear();
        s().scrollBars = 9;
        doubleClick(canvas, {300, 200});
        waitPastDoubleClickInterval();
        QVERIFY(log.isEmpty());
        QCOMPARE(s().scrollBars, 0.0);
    }

    void tapsVisitTheLayersInRankOrder() {
        show("GBPJPY");
        ProbeLayer* drawing = addProbe("drawing");
        drawing->ranks[CanvasPhase::tap] = layer_rank::drawingSelection;
        ProbeLayer* trade = addProbe("trade");
        trade->ranks[CanvasPhase::tap] = layer_rank::tradeSelection;
        trade->ranks[CanvasPhase::axisTap] = layer_rank::tradeMenuOnAxis;
        // Just ahead of the real order menu, which takes every axis tap that reaches it.
        drawing->ranks[CanvasPhase::axisTap] = layer_rank::orderMenuOnAxis - 1;
        // Ahead of the real drawing layer, which places a drawing on every tool tap.
        drawing->ranks[CanvasPhase::toolTap] = -1;

        // In the plot: both selections are asked, the axis is not.
        tap(canvas, {300, 200});
        QCOMPARE(log, (QStringList{"trade:tap", "drawing:tap"}));
        // On the axis: after the selections, the axis handlers in their order.
        log.clear();
        trade->takeAxisTap = false;
        tap(canvas, {840, 200});
        QCOMPARE(log,
                 (QStringList{"trade:tap", "drawing:tap", "trade:axisTap", "drawing:axisTap"}));
        // A selection that takes the tap ends it.
        log.clear();
        trade->takeTap = true;
        tap(canvas, {840, 200});
        QCOMPARE(log, QStringList{"trade:tap"});
        // With a drawing tool only the tool taps are asked.
        log.clear();
        setTool(DrawingTool::horizontalLine);
        tap(canvas, {300, 200});
        QCOMPARE(log, QStringList{"drawing:toolTap"});
    }

    void secondaryPressesCycleThroughStackedLayers() {
        show("GBPJPY");
        qint64 now = 1'000'000;
        DesktopChartCanvas::setWallClock([&now] { return now; });
        // Added in the reverse of their menu order: the ranks decide.
        ProbeLayer* alert = addProbe("alert");
        alert->ranks[CanvasPhase::contextHits] = layer_rank::alertHit;
        alert->hit = LayerHit::alert(AlertLine{7, 1.0, "ABOVE"});
        ProbeLayer* drawing = addProbe("drawing");
        drawing->ranks[CanvasPhase::contextHits] = layer_rank::drawingHit;
        drawing->hit = LayerHit::drawing(nullptr);
        const QPointF at(300, 200);

        QTest::mouseClick(canvas, Qt::RightButton, {}, at.toPoint());
        now += 100;
        QTest::mouseClick(canvas, Qt::RightButton, {}, at.toPoint());
        now += 100;
        QTest::mouseClick(canvas, Qt::RightButton, {}, at.toPoint());
        QCOMPARE(log, (QStringList{"drawing:menu:0", "alert:menu:1", "drawing:menu:0"}));

        // 8 px away, or 700 ms later, starts with the first layer again.
        log.clear();
        QTest::mouseClick(canvas, Qt::RightButton, {}, (at + QPointF(8, 0)).toPoint());
        now += 100;
        QTest::mouseClick(canvas, Qt::RightButton, {}, (at + QPointF(8, 0)).toPoint());
        now += 700;
        QTest::mouseClick(canvas, Qt::RightButton, {}, (at + QPointF(8, 0)).toPoint());
        QCOMPARE(log, (QStringList{"drawing:menu:0", "alert:menu:1", "drawing:menu:0"}));

        // Over nothing: the order menu, at the plot's right edge when pressed on the axis.
        alert->hit.reset();
        drawing->hit.reset();
        drawing->takeEmptyMenu = true;
        log.clear();
        QTest::mouseClick(canvas, Qt::RightButton, {}, QPoint(850, 120));
        QCOMPARE(log, (QStringList{"alert:emptyMenu", "drawing:emptyMenu"}));
        QCOMPARE(*drawing->emptyMenuPoint, QPointF(kPlotRight - 1, 120));
        QTest::mouseClick(canvas, Qt::RightButton, {}, QPoint(300, 120));
        QCOMPARE(*drawing->emptyMenuPoint, QPointF(300, 120));
    }

    void dragsGoToTheFirstLayerThatTakesThem() {
        show("GBPJPY");
        ProbeLayer* pending = addProbe("pending");
        pending->ranks[CanvasPhase::dragStart] = layer_rank::pendingLineDrag;
        pending->startsDrag = true;
        ProbeLayer* alert = addProbe("alert");
        alert->ranks[CanvasPhase::dragStart] = layer_rank::alertDrag;
        ProbeLayer* drawing = addProbe("drawing");
        drawing->ranks[CanvasPhase::dragStart] = layer_rank::drawingHandleDrag;
        drawing->startsDrag = true;
        drawing->dragResizesRows = true;

        press(canvas, {300, 200});
        QTest::mouseMove(canvas, QPoint(300, 220));
        QCOMPARE(canvas->cursor().shape(), Qt::SplitVCursor);
        QTest::mouseMove(canvas, QPoint(300, 240));
        release(canvas, {300, 240});
        QCOMPARE(log, (QStringList{"alert:startDrag", "drawing:startDrag", "drawing:update",
                                   "drawing:update", "drawing:end"}));
        QCOMPARE(s().scrollBars, 0.0);

        // Right of the plot the price axis comes first; with no taker the chart pans.
        log.clear();
        drag(canvas, {830, 200}, {830, 150});
        QVERIFY(log.isEmpty());
        drawing->startsDrag = false;
        pending->startsDrag = false;
        drag(canvas, {300, 200}, {316, 200});
        QCOMPARE(log, (QStringList{"alert:startDrag", "drawing:startDrag", "pending:startDrag"}));
        QCOMPARE(s().scrollBars, 2.0);
    }

    void hoverSetsTheCursorAndRepaintsOnlyOnChange() {
        show("GBPJPY");
        addProbe("lines")->draggableAt = [](QPointF p) { return std::abs(p.y() - 100) <= 8; };
        hover(canvas, {300, 100});
        QVERIFY(s().hoverLineOrHandle);
        QCOMPARE(canvas->cursor().shape(), Qt::SplitVCursor);
        const int rebuilds = canvas->rebuildCount();
        hover(canvas, {300, 100});
        QCOMPARE(canvas->rebuildCount(), rebuilds);

        hover(canvas, {300, 200});
        QVERIFY(!s().hoverLineOrHandle);
        QCOMPARE(*s().hoverPos, QPointF(300, 200));
        QCOMPARE(canvas->cursor().shape(), Qt::CrossCursor);
        hover(canvas, {840, 200});
        QVERIFY(s().hoverPriceScale);
        QCOMPARE(canvas->cursor().shape(), Qt::SplitVCursor);

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(canvas, &leave);
        QVERIFY(!s().hoverPos);
        QVERIFY(!s().hoverPriceScale);

        setTool(DrawingTool::rectangle);
        hover(canvas, {300, 100});
        QVERIFY(canvas->cursor().shape() != Qt::SplitVCursor &&
                canvas->cursor().shape() != Qt::CrossCursor);
    }
};

BRENVOX_TEST_MAIN(TestChartCanvas)

} // namespace chart_canvas_suite

#include "tst_chart_canvas.moc"
