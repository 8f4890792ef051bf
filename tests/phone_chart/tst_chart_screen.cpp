// The phone chart page offscreen at phone sizes against the stand-in: its frame and chart size,
// its lifecycle order, and the quote feed and account overview it follows.

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "chart/timeframe.h"
#include "platform/app_lifecycle.h"
#include "providers/account_overview.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_screen.h"
#include "support/painted_texts.h"
#include "support/suite_registry.h"

#include "shared_state/shared_state_fixture.h"

#include <QAbstractButton>
#include <QCoro/QCoroSignal>
#include <QWheelEvent>

#include <optional>

namespace chart_screen_suite {

using namespace std::chrono_literals;
using namespace shared_state_testing;

namespace {

// The page with its loads and saves written down in the order they run. The save of the
// drawings waits until the test lets it finish.
class RecordingChart : public ChartScreen {
    Q_OBJECT
public:
    using ChartScreen::ChartScreen;

    // Filled by the overridden loads and saves below. show() empties it, so a test sees what ran
    // after the page had started.
    QStringList steps;
    // Read when a save begins, so it must be set before the call that triggers the save.
    bool holdSave = false;

    // Writes the state without a rebuild, so the painter inputs do not change by this call alone.
    void select(std::optional<phone_chart::SelectedObject> selected) {
        drawings_.selected = selected;
    }
    void setPriceZoom(double zoom) { viewport_.priceZoom = zoom; }
    // The index 3 is not worked out from the position. It merely has to be set, so that
    // doubleTap() can see it cleared.
    void setCross(QPointF pos) {
        viewport_.crossPos = pos;
        viewport_.crossIndex = 3;
    }
    // The view stays where it is when the stand-in's live quotes open a new candle (these
    // candles are long past), so that indices under the pointer keep their place.
    void setCandles(int n) {
        viewport_.autoFollow = false;
        candles_.candles.clear();
        // Candle times start at 0 and lie 60000 apart, so with n = 300 the last one is 299 * 60000
        // = 17940000.
        for (int i = 0; i < n; ++i)
            candles_.candles.append({i * 60000LL, 1.1, 1.101, 1.099, 1.1005});
        rebuild();
    }
    // Auto-follow goes off before the rebuild, so that the pass works on the scroll given here and
    // not on a view tied to the newest candle.
    void setScroll(double scroll) {
        viewport_.scroll = scroll;
        viewport_.autoFollow = false;
        rebuild();
    }

signals:
    // Emitted by a test to let a held save run on to its "saved" entry.
    void saveReleased();

protected:
    // Nothing is loaded, so the page has no candles until setCandles() adds some. The symbol in
    // the entry is the one in force when the step ran.
    void loadHistory() override { steps << "history " + symbol(); }
    void refreshAlertsFromServer() override { steps << "alerts"; }
    void loadShapesForSymbol() override { steps << "shapes " + symbol(); }
    // Writes one entry before the possible wait and one after it. The symbol is read again after
    // the wait, so "saved EURUSD" shows that the page had not switched while the save was pending.
    QCoro::Task<> saveShapesForSymbol() override {
        steps << "save " + symbol();
        if (holdSave)
            co_await qCoro(this, &RecordingChart::saveReleased);
        steps << "saved " + symbol();
    }
};

} // namespace

// Each test builds its own page on a fresh run of the shared fixture, usually through show().
// Server changes are made through the fixture or the API, and nextSnapshot() carries them into the
// page. Most checks look at both the page's state and its painter inputs, since a state change
// that skips the rebuild would not be drawn.
class TestChartScreen : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    // Owned here and not by the test function, so cleanup() can destroy the page even after a
    // failed check.
    std::unique_ptr<RecordingChart> page;

    // Draining the events lets the first loads run and be recorded before the list is emptied. The
    // reference is valid until the next show() or page.reset().
    RecordingChart& show(QSize size, const QString& symbol = "EURUSD") {
        page = std::make_unique<RecordingChart>(symbol);
        page->resize(size);
        page->show();
        testing::drainEvents();
        page->steps.clear();
        return *page;
    }

    // Gives null when no child has that object name, and the callers use the result unchecked, so
    // the names must match those set by the page.
    QWidget* part(const char* name) { return page->findChild<QWidget*>(name); }

    // Moves the clock by one overview period and waits until that poll has been taken in.
    bool nextSnapshot() {
        // The counters must exist before the clock moves, otherwise an answer could arrive
        // uncounted. All three reads are awaited because the overview, positions and pending
        // orders are answered separately.
        AnswerCounter overviews("/overview");
        AnswerCounter opens("/trades/open");
        AnswerCounter pendings("/trades/pending");
        f.clock->advance(account_overview::pollPeriod);
        // Waits up to ten seconds of real time, although the poll itself was triggered by the test
        // clock. A timeout gives false, which the callers check.
        const bool answered = QTest::qWaitFor(
            [&] { return overviews.count() > 0 && opens.count() > 0 && pendings.count() > 0; },
            10000);
        // An answer can be counted before the page has handled it, so the queued events are run
        // before any check.
        testing::drainEvents();
        return answered;
    }

    // A position and a buy limit at 1.05 on EURUSD; returns the order's id.
    QString trade(qint64 account) {
        // With the price at 1.1, a buy limit at 1.05 lies below the market and stays pending
        // instead of being filled.
        f.sim->setPrice("EURUSD", 1.1);
        auto& api = ApiService::instance();
        // The 1.2 is the take profit; pendingOrdersFollowTheServer() expects one tradeTpPnl entry
        // for it.
        if (!testing::await(api.openTrade(account, "EURUSD", "BUY", 0.1, std::nullopt, 1.2)))
            return {};
        if (!testing::await(api.openTrade(account, "EURUSD", "BUY", 0.2, std::nullopt, std::nullopt,
                                          1.05, "LIMIT")))
            return {};
        const auto orders = testing::await(api.getPendingOrders(account));
        // Takes the first order in the list, so the account should hold no other pending order. An
        // empty string stands for any failed step, and callers test for that.
        return orders && !orders->isEmpty() ? json::idOf((*orders)[0].toObject(), {"id"}).value()
                                            : QString();
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(63));
    }
    void init() { f.freshRun(); }
    // The page goes first because it still follows the fixture's providers and clock until it is
    // destroyed.
    void cleanup() {
        page.reset();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Frame and chart size ----------------------------------------------------------------

    void frame_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("appBar");
        QTest::addColumn<int>("chartHeight");
        QTest::addColumn<int>("drawer");
        // The chart gets what the app bar and drawer leave: 844 - 44 - 56 = 744 here and 390 - 32
        // - 52 = 306 in landscape.
        QTest::newRow("portrait") << QSize(390, 844) << 44 << 844 - 44 - 56 << 56;
        QTest::newRow("landscape") << QSize(844, 390) << 32 << 390 - 32 - 52 << 52;
        QTest::newRow("square counts as portrait") << QSize(500, 500) << 44 << 500 - 44 - 56 << 56;
        // The subtraction would give 95 - 44 - 56 = -5, so the expected height is held at 1
        // instead.
        QTest::newRow("body shorter than the drawer") << QSize(90, 95) << 44 << 1 << 56;
    }
    void frame() {
        QFETCH(QSize, size);
        QFETCH(int, appBar);
        QFETCH(int, chartHeight);
        QFETCH(int, drawer);
        show(size);
        QCOMPARE(part("chartAppBar")->height(), appBar);
        QCOMPARE(part("chartBox")->height(), chartHeight);
        QCOMPARE(part("chartBox")->width(), size.width());
        QCOMPARE(page->chartSize(), QSizeF(size.width(), chartHeight));
        // The drawer's top edge is the chart's bottom edge, also in the row where the chart is
        // just 1 high.
        QCOMPARE(part("tradeDrawer")->geometry(), QRect(0, chartHeight, size.width(), drawer));
        // The price axis takes 64 of the width, which leaves a plot of 326 on a 390 wide page. The
        // pointer tests below choose their x positions by this.
        QCOMPARE(page->viewport().plotWidth, double(size.width() - 64));
        QCOMPARE(page->painterInputs().digits, 5);
        // The window turned: the next pass follows.
        page->resize(size.transposed());
        testing::drainEvents();
        // The expectation uses the size before the turn: 390 x 844 becomes landscape and needs 32,
        // 844 x 390 needs 44, and the square stays at 44.
        QCOMPARE(part("chartAppBar")->height(), size.height() > size.width() ? 32 : 44);
    }

    // The app bar names the instrument and its timeframe from the reading start, clear of its
    // buttons, in both directions (right to left as the terminal sets it for Arabic).
    void appBarReads_data() {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void appBarReads() {
        QFETCH(bool, rightToLeft);
        // Kept in an optional so that the Arabic setting starts before the page is built and lasts
        // until the test returns.
        std::optional<testing::ArabicPages> arabic;
        if (rightToLeft)
            arabic.emplace();
        show({390, 844});
        QWidget* bar = part("chartAppBar");
        const QList<testing::PaintedText> texts = testing::paintedTexts(bar);
        QVERIFY(texts.size() >= 2);
        // The symbol first, then the timeframe with its countdown.
        QCOMPARE(texts[0].text, QString("EURUSD"));
        // The subtitle may be painted in several pieces. Uniting with a null rectangle gives the
        // other one, so starting empty adds no stray corner at 0, 0.
        QRectF subtitle;
        QString subtitleText;
        for (qsizetype i = 1; i < texts.size(); ++i) {
            subtitle |= texts[i].box;
            subtitleText += texts[i].text;
        }
        QVERIFY2(subtitleText.contains(chart::label(page->candles().tf)), qPrintable(subtitleText));
        // The united rectangle also covers any gap between the two buttons, so text between them
        // would fail too.
        const QRect buttons = part("crosshairButton")->geometry() | part("menuButton")->geometry();
        for (const QRectF& box : {texts[0].box, subtitle}) {
            QVERIFY(QRectF(bar->rect()).contains(box));
            QVERIFY(!box.intersects(buttons));
        }
        // Mirrored, the order from the right is symbol, subtitle, buttons. In both directions the
        // symbol must begin within 12 pixels of the reading edge.
        if (rightToLeft) {
            QVERIFY(texts[0].box.left() >= subtitle.right());
            QVERIFY(subtitle.left() >= buttons.right());
            QVERIFY(texts[0].box.right() >= bar->width() - 12);
        } else {
            QVERIFY(texts[0].box.right() <= subtitle.left());
            QVERIFY(subtitle.right() <= buttons.left());
            QVERIFY(texts[0].box.left() <= 12);
        }
        const QStringList faults = testing::paintedTextFaults(bar);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void crosshairButtonAndToolHint() {
        show({390, 844});
        QVERIFY(!page->display().showCrosshair);
        auto* crosshair = page->findChild<QAbstractButton*>("crosshairButton");
        QCOMPARE(crosshair->toolTip(), QString("Crosshair"));
        QCOMPARE(page->findChild<QAbstractButton*>("menuButton")->toolTip(), QString("Menu"));
        QTest::mouseClick(crosshair, Qt::LeftButton);
        QVERIFY(page->display().showCrosshair);
        QVERIFY(page->painterInputs().showCrosshair);
        QVERIFY(!part("toolHint")->isVisible());
    }

    // A double tap on the price axis resets the vertical zoom and keeps the rest; anywhere else
    // it removes the crosshair and the selection.
    void doubleTap() {
        show({390, 844});
        QWidget* box = part("chartBox");
        page->setPriceZoom(2.5);
        page->setCross({50, 50});
        page->select(phone_chart::SelectedObject{phone_chart::SelectedKind::hLine, 0});
        // On a 390 wide page this is x = 370, past the plot's 326 and therefore on the price axis.
        QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(box->width() - 20, 200));
        QCOMPARE(page->viewport().priceZoom, 1.0);
        QVERIFY(page->viewport().crossPos);
        QVERIFY(page->drawings().selected);

        // The first double tap left the zoom at 1.0, so it is set again; otherwise the second
        // could reset it unnoticed.
        page->setPriceZoom(2.5);
        QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(100, 200));
        QCOMPARE(page->viewport().priceZoom, 2.5);
        QVERIFY(!page->viewport().crossPos);
        QVERIFY(!page->viewport().crossIndex);
        QVERIFY(!page->drawings().selected);
        // The painter inputs must lose the selection as well, or the chart would still draw it as
        // selected.
        QVERIFY(!page->painterInputs().selected);
    }

    void wheel_data() {
        QTest::addColumn<QPoint>("delta"); // angle delta of each event
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<int>("events");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<double>("barWidth");
        const QPoint plot(150, 300);
        // The rows start from a bar width of 10, and each full notch of 120 changes it by 1, so
        // -120 gives 9 and -240 gives 8. The narrowest width is 1.5.
        QTest::newRow("towards the user narrows") << QPoint(0, -120) << false << 1 << plot << 9.0;
        QTest::newRow("away widens") << QPoint(0, 120) << false << 1 << plot << 11.0;
        QTest::newRow("inverted scrolling") << QPoint(0, -120) << true << 1 << plot << 11.0;
        QTest::newRow("two notches at once") << QPoint(0, -240) << false << 1 << plot << 8.0;
        QTest::newRow("far past the limit") << QPoint(0, -1200000) << false << 1 << plot << 1.5;
        // A delta of 60 changes nothing yet but must be remembered: the next row sends it twice,
        // and 60 + 60 makes one notch and a width of 11.
        QTest::newRow("half a notch") << QPoint(0, 60) << false << 1 << plot << 10.0;
        QTest::newRow("two halves") << QPoint(0, 60) << false << 2 << plot << 11.0;
        QTest::newRow("sideways") << QPoint(120, 0) << false << 1 << plot << 10.0;
        QTest::newRow("over the price axis")
            << QPoint(0, 120) << false << 1 << QPoint(360, 300) << 10.0;
        QTest::newRow("over the time axis")
            << QPoint(0, 120) << false << 1 << QPoint(150, 735) << 10.0;
    }
    void wheel() {
        QFETCH(QPoint, delta);
        QFETCH(bool, inverted);
        QFETCH(int, events);
        QFETCH(QPoint, pos);
        QFETCH(double, barWidth);
        show({390, 844});
        page->setCandles(300);
        QWidget* box = part("chartBox");
        for (int i = 0; i < events; ++i) {
            // The pixel delta is left empty, so the page has just the angle delta and the inverted
            // flag to go by.
            QWheelEvent e(pos, box->mapToGlobal(pos), {}, delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, inverted);
            // sendEvent() delivers before it returns, so the width can be compared straight after
            // the loop.
            QApplication::sendEvent(box, &e);
        }
        QCOMPARE(page->viewport().barWidth, barWidth);
        QCOMPARE(page->painterInputs().barWidth, barWidth);
    }

    // In crosshair mode the crosshair follows the hovering pointer and a press; it needs candles.
    void crosshairFollowsThePointer() {
        show({390, 844});
        QWidget* box = part("chartBox");
        // Every hover in this test goes to a different point, so each one is a real movement of
        // the pointer.
        QTest::mouseMove(box, QPoint(100, 200));
        QVERIFY(!page->viewport().crossPos); // crosshair mode is off
        QTest::mouseClick(page->findChild<QAbstractButton*>("crosshairButton"), Qt::LeftButton);
        QTest::mouseMove(box, QPoint(101, 200));
        QVERIFY(!page->viewport().crossPos); // no candles
        page->setCandles(50);
        QTest::mouseMove(box, QPoint(102, 200));
        QCOMPARE(page->viewport().crossPos, QPointF(102, 200));
        QCOMPARE(page->painterInputs().crossPos, QPointF(102, 200));
        // Bars are 10 wide and the view starts at candle 0, so x = 102 falls in candle 10 and x =
        // 205, below, in candle 20.
        QCOMPARE(page->painterInputs().crossIndex, 10);
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(205, 250));
        QCOMPARE(page->viewport().crossPos, QPointF(205, 250));
        QCOMPARE(page->painterInputs().crossIndex, 20);
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(205, 250));
        // Over the price axis the crosshair stays where it was.
        QTest::mouseMove(box, QPoint(360, 250));
        // x = 360 is past the plot's 326, so the last position inside the plot must remain.
        QCOMPARE(page->viewport().crossPos, QPointF(205, 250));
    }

    void goLiveButton() {
        show({390, 844});
        page->setCandles(300);
        // Set before setScroll(), whose rebuild then carries the crosshair to the painter inputs
        // as well.
        page->setCross({50, 50});
        // At 10 per bar, 300 candles are far wider than the 326 plot, so scroll 0 shows the oldest
        // ones and the button has a reason to appear.
        page->setScroll(0);
        QVERIFY(part("goLiveButton")->isVisible());
        QTest::mouseClick(page->findChild<QAbstractButton*>("goLiveButton"), Qt::LeftButton);
        QCOMPARE(page->viewport().scroll,
                 page->viewport().maxScroll(page->chartSize(), page->candles().candles.size()));
        QVERIFY(page->viewport().autoFollow);
        QVERIFY(!page->viewport().crossPos);
        QVERIFY(!page->painterInputs().crossPos);
        QVERIFY(!part("goLiveButton")->isVisible());
    }

    // --- Lifecycle ----------------------------------------------------------------------------

    // The drawings load at once; the history waits for the stored settings.
    void startRunsTheLoads() {
        // Built by hand because show() would empty the list that this test is about.
        page = std::make_unique<RecordingChart>("EURUSD");
        page->show();
        testing::drainEvents();
        QCOMPARE(page->steps, (QStringList{"shapes EURUSD", "history EURUSD"}));
    }

    // The recording page never gets candles: the same symbol again only reads its history
    // again, as on any blank chart, and saves nothing.
    void symbolChangeSavesFirst() {
        show({390, 844});
        // Must be set before the change to GBPUSD, or the save would finish without waiting and
        // the state in between could not be seen.
        page->holdSave = true;
        page->steps.clear();
        page->setSymbol("EURUSD");
        QCOMPARE(page->steps, QStringList{"history EURUSD"});
        page->steps.clear();

        page->setSymbol("GBPUSD");
        // setSymbol() has returned while the save is still held. The page keeps its old symbol and
        // has begun no load, so the drawings cannot be saved under the new name.
        QCOMPARE(page->steps, QStringList{"save EURUSD"});
        QCOMPARE(page->symbol(), QString("EURUSD"));
        emit page->saveReleased();
        // The rest runs once the save is released. Both loads carry the new symbol, and the
        // history comes before the drawings, the reverse of the order at start.
        QTRY_COMPARE(page->steps, (QStringList{"save EURUSD", "saved EURUSD", "history GBPUSD",
                                               "shapes GBPUSD"}));
        QCOMPARE(page->symbol(), QString("GBPUSD"));
        page->steps.clear();
        page->setSymbol("GBPUSD");
        QCOMPARE(page->steps, QStringList{"history GBPUSD"});
    }

    void resumeAndAlertTimer() {
        show({390, 844});
        platform::AppLifecycle::instance().resume();
        QCOMPARE(page->steps, (QStringList{"history EURUSD", "alerts"}));
        page->steps.clear();
        // One millisecond short of the period must trigger nothing, and the next step completes
        // it. This pins the interval to exactly 10 s.
        f.clock->advance(10s - 1ms);
        QVERIFY(page->steps.isEmpty());
        f.clock->advance(1ms);
        QCOMPARE(page->steps, QStringList{"alerts"});
        f.clock->advance(10s);
        QCOMPARE(page->steps, (QStringList{"alerts", "alerts"}));
        // Destroying the page must also stop its timers, so none may remain on the test clock.
        page.reset();
        testing::drainEvents();
        QCOMPARE(f.clock->activeTimers(), 0);
        platform::AppLifecycle::instance().resume(); // no page to reach
    }

    // --- Quote feed and account overview -----------------------------------------------------

    void followsTheQuoteFeed() {
        f.sim->setPrice("EURUSD", 1.2345);
        // The symbol is put on the watchlist before the page is shown, so that the quote feed
        // carries it.
        f.scope->notifier(watchlistSymbolsProvider).set({"EURUSD"});
        show({390, 844});
        QTRY_VERIFY(page->candles().liveBid > 0);
        QCOMPARE(page->painterInputs().bid, page->candles().liveBid);
        QVERIFY(page->painterInputs().ask > page->painterInputs().bid);
        QCOMPARE(page->painterInputs().priceOpacity, 1.0);

        // A feed fallen silent fades the live prices; its next answer brings them back.
        auto& health = f.scope->notifier(feedHealthProvider);
        // Seven polls are reported with no answer in between, which is enough for the feed to
        // count as stale. A single answered() then ends that state.
        for (int i = 0; i < 7; ++i)
            health.polled();
        QVERIFY(f.scope->read(feedHealthProvider).stale);
        // Awaited rather than compared at once, since the opacity may take a moment to reach its
        // value.
        QTRY_COMPARE(page->painterInputs().priceOpacity, kStalePriceOpacity);
        health.answered();
        QTRY_COMPARE(page->painterInputs().priceOpacity, 1.0);
    }

    void pendingOrdersFollowTheServer() {
        QVERIFY(f.signIn());
        const qint64 account = f.accountId("STANDARD");
        const QString orderId = trade(account);
        QVERIFY(!orderId.isEmpty());
        f.scope->notifier(selectedAccountProvider).select(account);
        show({390, 844});
        // Selecting the account is not enough to fill the list; the entries come with the next
        // snapshot.
        QVERIFY(page->trading().pendingOrders.isEmpty());
        QVERIFY(nextSnapshot());
        QCOMPARE(page->trading().openTrades.size(), 1);
        QCOMPARE(page->trading().pendingOrders.size(), 1);
        QCOMPARE(page->trading().pendingOrders[0].id, orderId);
        QCOMPARE(page->trading().pendingOrders[0].price, 1.05);
        QCOMPARE(page->painterInputs().pendingOrders.size(), 1);
        QCOMPARE(page->painterInputs().openTrades.size(), 1);
        QCOMPARE(page->painterInputs().tradeTpPnl.size(), 1);

        // Changed elsewhere: the next snapshot brings the new entry.
        QVERIFY(testing::await(
            ApiService::instance().modifyPending(orderId, 1.04, std::nullopt, std::nullopt)));
        // The change went through the API and not through the page, so the new price can reach it
        // just by polling.
        QVERIFY(nextSnapshot());
        QCOMPARE(page->trading().pendingOrders[0].price, 1.04);
        QCOMPARE(page->painterInputs().pendingOrders[0].price, 1.04);
    }

    void failedReadsAndAnotherAccount() {
        QVERIFY(f.signIn());
        const qint64 first = f.accountId("STANDARD");
        const qint64 second = f.accountId("RAW");
        QVERIFY(!trade(first).isEmpty());
        f.scope->notifier(selectedAccountProvider).select(first);
        show({390, 844});
        QVERIFY(nextSnapshot());
        QCOMPARE(page->trading().openTrades.size(), 1);

        // One failed read of the positions: they stay.
        QVERIFY(f.sim->injectFault(
                    {{"path", "/trades/open"}, {"method", "GET"}, {"status", 500}, {"count", 1}}) >
                0);
        QVERIFY(nextSnapshot());
        QCOMPARE(page->trading().openTrades.size(), 1);
        QCOMPARE(page->trading().pendingOrders.size(), 1);

        // Another account: the first one's lists are gone at once and never come back.
        f.scope->notifier(selectedAccountProvider).select(second);
        // Events are drained without moving the clock, so the lists must be emptied by the switch
        // itself and not by a later poll.
        testing::drainEvents();
        QVERIFY(page->trading().openTrades.isEmpty());
        QVERIFY(page->trading().pendingOrders.isEmpty());
        QVERIFY(page->painterInputs().openTrades.isEmpty());
        QVERIFY(page->painterInputs().pendingOrders.isEmpty());
        // The second account's first read fails too. Keeping old positions after a failure must
        // not bring back those of the first account.
        QVERIFY(f.sim->injectFault(
                    {{"path", "/trades/open"}, {"method", "GET"}, {"status", 500}, {"count", 1}}) >
                0);
        QVERIFY(nextSnapshot());
        QVERIFY(page->trading().openTrades.isEmpty());
        QVERIFY(page->trading().pendingOrders.isEmpty());
    }
};

BRENVOX_TEST_MAIN(TestChartScreen)

} // namespace chart_screen_suite

#include "tst_chart_screen.moc"
