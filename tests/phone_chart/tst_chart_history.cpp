// The phone chart's candles: the history answer read into candles, the live fold of each bid on
// a fixed clock, the countdown, and the page's history load against the stand-in (its request,
// the jump to the newest candle, the live candles it then grows, and late answers dropped).

#include "app/app_theme.h"
#include "providers/market_providers.h"
#include "screens/chart/chart_screen.h"
#include "services/api_service.h"
#include "support/suite_registry.h"

#include "shared_state/shared_state_fixture.h"

#include <QLabel>
#include <QPushButton>

namespace chart_history_suite {

using namespace shared_state_testing;
using chart::TF;
using chart_screen::CandleState;
using phone_chart::CandleX;

namespace {

// A minute bucket: 1700000040 is a multiple of 60 (and of 300, not of 3600).
constexpr qint64 T0 = 1700000040;

QList<CandleX> minutes(int n, qint64 firstSec = T0) {
    QList<CandleX> out;
    for (int i = 0; i < n; ++i)
        out.append({(firstSec + i * 60) * 1000, 1.10, 1.12, 1.08, 1.11});
    return out;
}

QString describe(const CandleX& c) {
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(c.t)
        .arg(c.open)
        .arg(c.high)
        .arg(c.low)
        .arg(c.close);
}

// The page with its real history load, its parts open to the test.
class HistoryChart : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    void quote(double bid) { takeQuotes({{"EURUSD", QJsonObject{{"bid", bid}}}}); }

    CandleState& series() { return candles_; }
    chart_screen::ViewportState& view() { return viewport_; }
    chart_screen::PriceRange priceRange() const {
        return viewport_.visiblePriceRange(ChartScreen::view());
    }
    void reload() { loadHistory(); }
    double maxScroll() const { return viewport_.maxScroll(chartSize(), candles_.candles.size()); }
};

} // namespace

class TestChartHistory : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<HistoryChart> page;

    HistoryChart& show(const QString& symbol = "EURUSD") {
        page = std::make_unique<HistoryChart>(symbol);
        page->resize(390, 844);
        page->show();
        return *page;
    }

    // Moves the clock by one feed period and waits until the page has taken that quote.
    bool nextQuote() {
        testing::AnswerCounter feed("/feed/bulk");
        f.clock->advance(market::feedPeriod);
        const bool answered = QTest::qWaitFor([&] { return feed.count() > 0; }, 10000);
        testing::drainEvents();
        return answered;
    }

    // The page, shown while its history answers 500, once that answer is in.
    void showAfterFailedLoad() {
        QVERIFY(f.sim->injectFault({{"path", "/charts/EURUSD"}, {"status", 500}}) > 0);
        testing::AnswerCounter answers("/charts/EURUSD");
        show();
        QTRY_VERIFY(answers.count() > 0);
        testing::drainEvents();
        QVERIFY(page->candles().candles.isEmpty());
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(65));
    }
    void init() { f.freshRun(); }
    void cleanup() {
        page.reset();
        CandleState::setClock(nullptr);
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Reading the answer ---------------------------------------------------------------------

    void readTime_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<qint64>("t");
        const qint64 ms = 1700000000000;
        QTest::newRow("number") << "{'t':1700000000}" << ms;
        QTest::newRow("numeric text") << "{'t':'1700000000'}" << ms;
        QTest::newRow("text of a real") << "{'t':'1700000000.0'}" << ms;
        QTest::newRow("text with spaces") << "{'t':' 1700000000 '}" << ms;
        QTest::newRow("fraction truncated") << "{'t':1700000000.9}" << ms;
        QTest::newRow("negative fraction truncated") << "{'t':-1.9}" << qint64(-1000);
        QTest::newRow("missing") << "{'open':1}" << qint64(0);
        QTest::newRow("null") << "{'t':null}" << qint64(0);
        QTest::newRow("not a number") << "{'t':'soon'}" << qint64(0);
        QTest::newRow("boolean") << "{'t':true}" << qint64(0);
        QTest::newRow("infinite text") << "{'t':'inf'}" << qint64(0);
        QTest::newRow("not-a-number text") << "{'t':'nan'}" << qint64(0);
        QTest::newRow("beyond 64 bits") << "{'t':1e300}" << qint64(0);
        QTest::newRow("text beyond 64 bits") << "{'t':'99999999999999999999'}" << qint64(0);
        QTest::newRow("milliseconds overflow") << "{'t':'9223372036854775807'}" << qint64(0);
        QTest::newRow("largest that fits")
            << "{'t':'9223372036854775'}" << qint64(9223372036854775000);
    }
    void readTime() {
        QFETCH(QString, row);
        QFETCH(qint64, t);
        const auto candles = CandleState::readHistory(QJsonArray{parse(J(row))});
        QCOMPARE(candles.size(), 1);
        QCOMPARE(candles[0].t, t);
    }

    void readPricesAndSort() {
        const auto candles = CandleState::readHistory(
            parse(J("[{'t':180,'open':'1.5','high':' 2 ','low':1,'close':'x'},"
                    "{'t':60,'open':1,'high':2,'low':0.5,'close':1.5},"
                    "{'open':3,'high':true,'close':4},"
                    "{'t':120,'open':1.2,'high':2,'low':0.5,'close':1.5}]"))
                .toArray());
        QStringList seen;
        for (const CandleX& c : candles)
            seen << describe(c);
        // A row without a time sorts first; a missing price or one that is no number is 0.
        QCOMPARE(seen, (QStringList{"0 3 0 0 4", "60000 1 2 0.5 1.5", "120000 1.2 2 0.5 1.5",
                                    "180000 1.5 2 1 0"}));
        QVERIFY(CandleState::readHistory({}).isEmpty());
    }

    // A bar with a broken price would stretch or void the axis of all the others: it is left out.
    void brokenBarsAreLeftOut_data() {
        QTest::addColumn<QString>("price");
        QTest::newRow("not-a-number text") << "'nan'";
        QTest::newRow("infinite text") << "'-Infinity'";
        QTest::newRow("overflowing text") << "'1e400'";
        QTest::newRow("1e308") << "1e308";
        QTest::newRow("beyond the price bound") << "1000000001";
        QTest::newRow("negative") << "-1.5";
    }
    void brokenBarsAreLeftOut() {
        QFETCH(QString, price);
        const QJsonValue broken = parse(J("[" + price + "]")).toArray().at(0);
        const QJsonObject good =
            parse(J("{'t':60,'open':1,'high':2,'low':0.5,'close':1.5}")).toObject();
        for (const char* key : {"open", "high", "low", "close"}) {
            QJsonObject bad = good;
            bad["t"] = 120;
            bad[key] = broken;
            const auto candles = CandleState::readHistory(QJsonArray{bad, good});
            QVERIFY2(candles.size() == 1, key);
            QCOMPARE(candles[0].t, qint64(60000));
        }
    }

    // --- The live fold on a fixed clock --------------------------------------------------------

    void fold_data() {
        QTest::addColumn<TF>("tf");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<double>("bid");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("last");
        // The series holds one M1 (or H1) candle at T0: 1.10 1.12 1.08 1.11.
        const QString at0 = QString::number(T0 * 1000);
        QTest::newRow("inside, above the high")
            << TF::m1 << T0 + 30 << 1.13 << 1 << at0 + " 1.1 1.13 1.08 1.13";
        QTest::newRow("inside, below the low")
            << TF::m1 << T0 + 30 << 1.07 << 1 << at0 + " 1.1 1.12 1.07 1.07";
        QTest::newRow("inside, between")
            << TF::m1 << T0 + 59 << 1.09 << 1 << at0 + " 1.1 1.12 1.08 1.09";
        QTest::newRow("clock behind the candle")
            << TF::m1 << T0 - 500 << 1.09 << 1 << at0 + " 1.1 1.12 1.08 1.09";
        QTest::newRow("next bucket") << TF::m1 << T0 + 60 << 1.2 << 2
                                     << QString::number((T0 + 60) * 1000) + " 1.2 1.2 1.2 1.2";
        QTest::newRow("3 buckets late: one candle at the current bucket")
            << TF::m1 << T0 + 3 * 60 + 17 << 1.2 << 2
            << QString::number((T0 + 180) * 1000) + " 1.2 1.2 1.2 1.2";
        QTest::newRow("H1 inside") << TF::h1 << T0 + 3599 << 1.2 << 1 << at0 + " 1.1 1.2 1.08 1.2";
        // The hour bucket is aligned to the epoch, not to the loaded candle's time.
        QTest::newRow("H1 next") << TF::h1 << T0 + 3600 << 1.2 << 2
                                 << QString::number((T0 + 3600) / 3600 * 3600 * 1000) +
                                        " 1.2 1.2 1.2 1.2";
        QTest::newRow("monthly: 30-day buckets")
            << TF::mn << T0 + 30 * 86400 << 1.2 << 2
            << QString::number((T0 + 30 * 86400) / 2592000 * 2592000 * 1000) + " 1.2 1.2 1.2 1.2";
    }
    void fold() {
        QFETCH(TF, tf);
        QFETCH(qint64, now);
        QFETCH(double, bid);
        QFETCH(int, count);
        QFETCH(QString, last);
        CandleState::setClock([now] { return now; });
        CandleState s;
        s.tf = tf;
        s.candles = minutes(1);
        const auto fold = s.onLivePriceUpdate(bid);
        QCOMPARE(fold, count == 1 ? CandleState::Fold::updated : CandleState::Fold::opened);
        QCOMPARE(s.candles.size(), count);
        QCOMPARE(describe(s.candles.first()), count == 1 ? last : describe(minutes(1)[0]));
        QCOMPARE(describe(s.candles.last()), last);
        QCOMPARE(s.lastPrice, bid);
    }

    void foldCap() {
        CandleState::setClock([] { return T0 + 10 * 86400; });
        CandleState s;
        s.candles = minutes(1999);
        s.onLivePriceUpdate(1.2);
        QCOMPARE(s.candles.size(), 2000);
        QCOMPARE(s.candles.first().t, T0 * 1000);
        s.candles.removeLast();
        s.candles.append(minutes(1, T0 + 1999 * 60));
        s.onLivePriceUpdate(1.3);
        QCOMPARE(s.candles.size(), 2000);
        QCOMPARE(s.candles.first().t, (T0 + 60) * 1000); // the oldest went
        QCOMPARE(s.candles.last().close, 1.3);
    }

    void noCandles() {
        CandleState::setClock([] { return T0; });
        CandleState s;
        QCOMPARE(s.candleRemainingText(), QString("--:--"));
        QCOMPARE(s.onLivePriceUpdate(1.2), CandleState::Fold::ignored);
        QVERIFY(s.candles.isEmpty());
        QCOMPARE(s.lastPrice, 0.0);
    }

    void countdown_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("hours") << qint64(3725) << "01:02:05";
        QTest::newRow("minutes") << qint64(65) << "01:05";
        QTest::newRow("expired") << qint64(-3) << "00:00";
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("one hour") << qint64(3600) << "01:00:00";
        QTest::newRow("a week") << qint64(604800) << "168:00:00";
    }
    void countdown() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(CandleState::fmtRemain(seconds), text);
        // The same through the newest candle: an M1 candle that ends `seconds` from now.
        CandleState::setClock([seconds] { return T0 + 60 - seconds; });
        CandleState s;
        s.candles = minutes(1);
        QCOMPARE(s.candleRemainingText(), text);
    }

    // --- The page's history load ---------------------------------------------------------------

    void loadsAndFollowsTheStandIn() {
        f.sim->setPrice("EURUSD", 1.2345);
        f.scope->notifier(watchlistSymbolsProvider).set({"EURUSD"});
        show();
        QTRY_VERIFY(!page->candles().candles.isEmpty());
        QVERIFY(f.sim->lastRequest("/charts/EURUSD")
                    .value("target")
                    .toString()
                    .endsWith("/charts/EURUSD?timeframe=1m&limit=1000"));
        const auto& candles = page->candles().candles;
        QVERIFY(candles.size() <= 1000);
        for (qsizetype i = 1; i < candles.size(); ++i)
            QVERIFY(candles[i - 1].t < candles[i].t);
        // Opened at the newest candle.
        QTRY_COMPARE(page->viewport().scroll, page->maxScroll());
        QVERIFY(page->viewport().isAtLive(page->chartSize(), candles.size()));
        QVERIFY(!page->findChild<QWidget*>("goLiveButton")->isVisible());

        // A price inside the newest candle's minute moves only that candle.
        const qsizetype count = candles.size();
        const CandleX newest = candles.last();
        CandleState::setClock([&] { return newest.t / 1000 + 5; });
        f.sim->setPrice("EURUSD", 1.31);
        QVERIFY(nextQuote());
        QCOMPARE(candles.size(), count);
        QCOMPARE(candles.last().t, newest.t);
        QCOMPARE(candles.last().open, newest.open);
        const double bid = page->candles().liveBid;
        QVERIFY(std::abs(bid - 1.31) < 0.001);
        QCOMPARE(candles.last().close, bid);
        QCOMPARE(candles.last().high, std::max(newest.high, bid));
        QCOMPARE(candles.last().low, std::min(newest.low, bid));
        QCOMPARE(page->candles().lastPrice, bid);
        QCOMPARE(page->subtitle(), QString("M1 | 00:55"));

        // A price in the next minute opens one candle at that minute, kept in view.
        CandleState::setClock([&] { return newest.t / 1000 + 60 + 20; });
        f.sim->setPrice("EURUSD", 1.32);
        QVERIFY(nextQuote());
        QCOMPARE(candles.size(), std::min<qsizetype>(count + 1, 2000));
        QCOMPARE(candles.last().t, newest.t + 60000);
        const double next = page->candles().liveBid;
        QVERIFY(std::abs(next - 1.32) < 0.001);
        QCOMPARE(candles.last().open, next);
        QCOMPARE(candles.last().high, next);
        QCOMPARE(candles.last().low, next);
        QCOMPARE(candles.last().close, next);
        QCOMPARE(page->viewport().scroll, page->maxScroll());
        QCOMPARE(page->subtitle(), QString("M1 | 00:40"));
    }

    // Broken bars of the stand-in's answer stay off the price axis: it spans the good ones.
    void brokenBarsStayOffThePriceAxis() {
        QJsonArray rows;
        for (int i = 0; i < 8; ++i)
            rows.append(QJsonObject{{"t", T0 + 60 * i},
                                    {"open", 1.1},
                                    {"high", 1.12 + i * 0.001},
                                    {"low", 1.08},
                                    {"close", 1.11}});
        rows.insert(
            3, QJsonObject{
                   {"t", T0 + 150}, {"open", "NaN"}, {"high", 1.2}, {"low", 1}, {"close", 1.1}});
        rows.insert(
            5, QJsonObject{
                   {"t", T0 + 270}, {"open", 1.1}, {"high", 1e308}, {"low", 1.1}, {"close", 1.1}});
        rows.append(QJsonObject{
            {"t", T0 + 600}, {"open", 1.1}, {"high", "Infinity"}, {"low", 1.05}, {"close", 1.1}});
        QVERIFY(f.sim->injectFault(
                    {{"path", "/charts/EURUSD"},
                     {"status", 200},
                     {"body", compact(QJsonObject{{"status", "ok"}, {"data", rows}})}}) > 0);
        // A live quote folds into the newest good bar.
        f.sim->setPrice("EURUSD", 1.11);
        CandleState::setClock([] { return T0 + 420 + 5; });
        show();
        QTRY_VERIFY(!page->candles().candles.isEmpty());
        QCOMPARE(page->candles().candles.size(), 8);
        const auto range = page->priceRange();
        QVERIFY2(range.minP > 1.0 && range.maxP < 1.2,
                 qPrintable(QStringLiteral("%1..%2").arg(range.minP).arg(range.maxP)));
    }

    // The Retry of the page's error state, once it can be seen on top of the blank chart.
    QPushButton* shownRetry() {
        auto* retry = page->findChild<QPushButton*>("historyRetry");
        if (!retry || !retry->isVisible())
            return nullptr;
        const QPoint centre = retry->mapTo(page.get(), retry->rect().center());
        return page->childAt(centre) == retry ? retry : nullptr;
    }

    void failedLoad() {
        showAfterFailedLoad();
        QTRY_VERIFY(shownRetry());
        QCOMPARE(page->findChild<QLabel*>("historyErrorText")->text(),
                 QString("Could not load the chart"));
        QCOMPARE(page->subtitle(), QString("M1 | --:--"));
        page->quote(1.2);
        QVERIFY(page->candles().candles.isEmpty());
        QCOMPARE(page->candles().lastPrice, 0.0);
    }

    // A blank chart reads its history again once the back end serves it: when Retry is pressed,
    // when the same symbol is tapped, or by itself as the quotes come in.
    void blankChartReadsAgain_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Retry pressed") << "retry";
        QTest::newRow("the same symbol tapped") << "tap";
        QTest::newRow("waiting") << "wait";
    }
    void blankChartReadsAgain() {
        QFETCH(QString, how);
        f.scope->notifier(watchlistSymbolsProvider).set({"EURUSD"});
        showAfterFailedLoad();
        QTRY_VERIFY(shownRetry());
        f.sim->clearFaults();
        if (how == "retry") {
            QTest::mouseClick(shownRetry(), Qt::LeftButton);
        } else if (how == "tap") {
            page->setSymbol("EURUSD");
        } else {
            for (int i = 0; i < 12 && page->candles().candles.isEmpty(); ++i) {
                f.sim->setPrice("EURUSD", 1.2 + 0.001 * i);
                QVERIFY(nextQuote());
            }
        }
        QTRY_VERIFY(!page->candles().candles.isEmpty());
        QVERIFY(!page->findChild<QPushButton*>("historyRetry")->isVisible());
    }

    // A slow answer cut by the read limit fails like a 500: the error state, and Retry reads
    // again.
    void slowAnswerCutShowsRetry() {
        ApiClient& client = ApiService::instance().mainClient();
        const ClientTimeouts usual = client.timeouts();
        ClientTimeouts shortLimit = usual;
        shortLimit.total = std::chrono::milliseconds(300);
        client.setTimeouts(shortLimit);
        const qint64 held = f.sim->hold("/charts/EURUSD", "GET", 1);
        show();
        QVERIFY(f.sim->waitUntilHeld(held));
        QTRY_VERIFY(shownRetry());
        client.setTimeouts(usual);
        f.sim->release(held);
        QTest::mouseClick(shownRetry(), Qt::LeftButton);
        QTRY_VERIFY(!page->candles().candles.isEmpty());
    }

    // Following off: a new live candle leaves the view where it is, a history load still opens
    // at the newest candle.
    void autoFollowOff() {
        show();
        QTRY_VERIFY(!page->candles().candles.isEmpty());
        QTRY_COMPARE(page->viewport().scroll, page->maxScroll());
        const CandleX newest = page->candles().candles.last();
        CandleState::setClock([&] { return newest.t / 1000 + 600; });
        page->view().autoFollow = false;
        page->view().scroll = 30;
        page->quote(1.5);
        QCOMPARE(page->candles().candles.last().close, 1.5);
        QCOMPARE(page->viewport().scroll, 30.0);
        QVERIFY(page->findChild<QWidget*>("goLiveButton")->isVisible());

        testing::AnswerCounter answers("/charts/EURUSD");
        page->reload();
        QTRY_VERIFY(answers.count() > 0);
        QTRY_COMPARE(page->viewport().scroll, page->maxScroll());
        QVERIFY(!page->viewport().autoFollow);
    }

    // The page moves to another series while the first one's history is held back: the late
    // answer is dropped, not shown under the new label.
    void lateAnswerDropped_data() {
        QTest::addColumn<bool>("symbolChange"); // else a timeframe change
        QTest::newRow("symbol") << true;
        QTest::newRow("timeframe") << false;
    }
    void lateAnswerDropped() {
        QFETCH(bool, symbolChange);
        const qint64 held = f.sim->hold("/charts/EURUSD", "GET", 1);
        QVERIFY(held > 0);
        show();
        QVERIFY(f.sim->waitUntilHeld(held));
        if (symbolChange) {
            page->setSymbol("USDJPY");
        } else {
            page->series().tf = TF::m5;
            page->series().candles.clear();
            page->reload();
        }
        QTRY_VERIFY(!page->candles().candles.isEmpty());
        const QList<CandleX> taken = page->candles().candles;

        testing::AnswerCounter late("/charts/EURUSD");
        QCOMPARE(f.sim->release(held), 1);
        QTRY_VERIFY(late.count() > 0);
        testing::drainEvents();
        QCOMPARE(page->candles().candles.size(), taken.size());
        QCOMPARE(page->candles().candles.last().t, taken.last().t);
        if (symbolChange) {
            QCOMPARE(page->symbol(), QString("USDJPY"));
            for (const CandleX& c : page->candles().candles)
                QVERIFY2(c.close > 20, "a EURUSD candle under USDJPY");
        } else {
            for (const CandleX& c : page->candles().candles)
                QVERIFY2(c.t % 300000 == 0, "an M1 candle under M5");
        }
    }
};

BRENVOX_TEST_MAIN(TestChartHistory)

} // namespace chart_history_suite

#include "tst_chart_history.moc"
