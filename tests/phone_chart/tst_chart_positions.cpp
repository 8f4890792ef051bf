// Open positions on the phone chart page offscreen at 390 x 844 against the stand-in with a
// frozen market: the rules of the chip, the level hit test and the partial close's field; the
// trade info panel of a tapped position with its close, partial close and level deletion, one
// action per position at a time; and the commit of dragged SL and TP lines.

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "providers/account_overview.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_positions.h"
#include "screens/chart/chart_prices.h"
#include "screens/chart/chart_screen.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "support/resend_pauses.h"
#include "support/short_deadlines.h"
#include "support/suite_registry.h"
#include "widgets/snack_bar.h"
#include "widgets/ui_kit.h"

#include "chart_gallery_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace chart_positions_suite {

using namespace shared_state_testing;
using chart_screen::PartialCloseSheet;
using chart_screen::SlTpHit;

namespace {

// Opens the chart screen's inherited trading state, settings and viewport to the tests, which
// change them in place and then call refresh() to bring the widgets in line. priceAt() is the way
// back from yOf(): one turns a height in the chart into a price, the other a price into a height.
// The tests of the rules further down need no page at all; those of the panel and its actions
// build one with show(), place positions with open() and then tap, drag or click.
class PositionsPage : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    chart_screen::TradingOverlay& overlay() { return trading_; }
    chart_screen::DisplaySettings& settings() { return display_; }
    chart_screen::ViewportState& port() { return viewport_; }
    double yOf(double price) const { return viewport_.yOfPrice(view(), price); }
    double priceAt(double y) const { return viewport_.priceFromY(view(), y); }
    QRectF panel() const { return viewport_.priceRect(view()); }
    void refresh() { rebuild(); }
};

// A position record with the keys the page reads. A level of 0 stands for one that is not set,
// which is how the rows below ask for positions without SL or TP.
QJsonObject position(int id, const QString& side, double lots, double open, double sl, double tp,
                     double profit = 0) {
    return {{"id", id}, {"side", side}, {"volume_lots", lots}, {"open_price", open},
            {"sl", sl}, {"tp", tp},     {"profit", profit}};
}

// Writes a hit as one comparable text, such as "1 tp 1.18750" for a level that is set or "4 tp new
// 1.15625" for a ghost. The field and the " new" suffix go in with a single arg() call, so they
// fill the second and third places together.
QString hitText(const std::optional<SlTpHit>& hit) {
    if (!hit)
        return QStringLiteral("none");
    return QStringLiteral("%1 %2%3 %4")
        .arg(hit->tradeId)
        .arg(hit->field, hit->isNew ? QStringLiteral(" new") : QString())
        .arg(hit->price, 0, 'f', 5);
}

} // namespace

// show() has to come first in every test that uses the page: it sets page, account and market, and
// the helpers use them without a check. Each test gets a run and a page of its own, while the back
// end stays up for the whole class.
class TestChartPositions : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<PositionsPage> page;
    qint64 account = 0;
    double market = 0;

    // A signed-in user with the STANDARD account selected, the market held at the end of the
    // history, and the page shown with its history.
    bool show() {
        if (!f.signIn())
            return false;
        market = chart_gallery::lastClose("EURUSD").value_or(1.1);
        account = chart_gallery::selectAtMarket(f, market);
        page = std::make_unique<PositionsPage>("EURUSD");
        if (!chart_gallery::showPage(*page, QSize(390, 844), 10000))
            return false;
        // Zoomed out, the market lies well inside the price panel with room around it.
        chart_gallery::widestLiveView(page->port(), *page);
        page->refresh();
        // Asks for at least 100 px above and below the market line, room for the ghost handles 50
        // px from an entry and for the 40 px drag that starts at one of them.
        return page->panel().adjusted(0, 100, 0, -100).contains(at(market));
    }
    // Opens a market position and waits until the page holds it; returns its id.
    int open(const QString& side, double lots, std::optional<double> sl, std::optional<double> tp) {
        // Taken before the request is sent, so that the wait can ask for exactly one position
        // more. That holds as long as no position closes in the meantime.
        const int before = int(page->overlay().openTrades.size());
        try {
            // A refusal can come as an empty result or as an ApiException. Both turn into -1,
            // which is why callers check for id > 0.
            if (!testing::await(
                    ApiService::instance().openTrade(account, "EURUSD", side, lots, sl, tp)))
                return -1;
        } catch (const ApiException& e) {
            qWarning().noquote() << "open refused:" << e.message();
            return -1;
        }
        if (!snapshotUntil([&] { return page->overlay().openTrades.size() == before + 1; }))
            return -1;
        // Takes the last entry of the page's list as the new one, so the id is right only while
        // new positions are listed at the end.
        return chart_screen::positionView(page->overlay().openTrades.last()).id;
    }
    // Moves the clock one overview period at a time until the page shows what is asked (a poll
    // sent before the change may be the one that answers first).
    bool snapshotUntil(const std::function<bool()>& shown) {
        return chart_gallery::snapshotUntil(f, shown);
    }
    QWidget* box() { return page->findChild<QWidget*>("chartBox"); }
    QWidget* panel() { return page->tradeInfoPanel(); }
    // Finds a child by its object name, as a button unless another type is given. The result is
    // null when there is no such child of that type, and callers use it unchecked.
    template <class T = QAbstractButton> T* in(QWidget* parent, const char* name) {
        return parent->findChild<T*>(name);
    }
    QString text(const char* name) { return in<QLabel>(panel(), name)->text(); }
    // Returns once the page no longer holds the tap back, so the selection can be compared right
    // after it.
    void tap(const QPointF& p) {
        QTest::mouseClick(box(), Qt::LeftButton, {}, p.toPoint());
        QTRY_VERIFY(!page->hasPendingTap());
    }
    // button is the one that changed with this event and held those that are down after it: a move
    // has no changed button, and a release of the left button has none held.
    void mouse(QEvent::Type type, const QPointF& p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, p, box()->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(box(), &e);
    }
    void drag(const QPointF& from, const QPointF& to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    QPointF at(double price) { return {page->panel().center().x(), page->yOf(price)}; }
    // value() throws when the page has no position with this id, so the position must already have
    // come in with a snapshot, as it has once open() returned its id.
    double openOf(int id) {
        return chart_screen::findPosition(page->overlay().openTrades, id).value().open;
    }
    SnackBar* snack() { return SnackBar::current(page.get()); }
    // An absent snack bar reads as an empty text, so the retrying comparisons can start before any
    // message has appeared.
    QString snackText() { return snack() ? snack()->message() : QString(); }
    QJsonObject lastBody(const QString& path) {
        return parse(f.sim->lastRequest(path)["body"].toString()).toObject();
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(43));
    }
    void init() { f.freshRun(); }
    void cleanup() {
        // The page goes before the run is finished, so it is no longer there to send requests or
        // take answers while the fixture winds up.
        page.reset();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Rules -------------------------------------------------------------------------------

    void chip_data() {
        QTest::addColumn<QList<QJsonObject>>("records");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("gain");
        // Lots and profits are summed over the records: 0.1 + 0.2 gives 0.30 and 5.5 - 1.3 gives
        // 4.20. A gain carries a plus before the dollar sign, while the next row's loss has its
        // minus after it.
        QTest::newRow("gain") << QList<QJsonObject>{position(1, "BUY", 0.1, 1, 0, 0, 5.5),
                                                    position(2, "SELL", 0.2, 1, 0, 0, -1.3)}
                              << "2 pos · 0.30 lots · +$4.20" << true;
        QTest::newRow("loss") << QList<QJsonObject>{position(1, "BUY", 0.1, 1, 0, 0, -12.5)}
                              << "1 pos · 0.10 lots · $-12.50" << false;
        // Numbers sent as text count, so "0.25" adds to the lots, while "lots" and "x" count as 0.
        // Both records are still counted as positions, and a total of exactly 0 is shown as a
        // gain.
        QTest::newRow("texts and junk")
            << QList<QJsonObject>{{{"volume_lots", "0.25"}, {"profit", "x"}},
                                  {{"volume_lots", "lots"}, {"profit", "0"}}}
            << "2 pos · 0.25 lots · +$0.00" << true;
    }
    void chip() {
        QFETCH(QList<QJsonObject>, records);
        QFETCH(QString, text);
        QFETCH(bool, gain);
        const chart_screen::ChipSummary chip = chart_screen::positionsChip(records);
        QCOMPARE(chip.text, text);
        QCOMPARE(chip.gain, gain);
    }

    // A price panel 500 px tall from 1.25 at the top: 1/1600 per px, so the levels below lie
    // on whole pixels (1.1875 at 100, 1.125 at 200, 1.0625 at 300).
    void levelHitTest_data() {
        QTest::addColumn<QList<QJsonObject>>("records");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("hit");
        const QList<QJsonObject> buy{position(1, "BUY", 0.1, 1.125, 1.0625, 1.1875)};
        // The reach of a level ends just short of 22 px: 21.9 px from the TP at y = 100 still
        // hits, 22 px does not.
        QTest::newRow("tp 21.9 px away") << buy << -1 << QPointF(100, 100 + 21.9) << "1 tp 1.18750";
        QTest::newRow("tp 22 px away") << buy << -1 << QPointF(100, 100 + 22) << "none";
        // The point is 5 px above the SL line at y = 300, and the hit reports the level's own
        // price, not the price under the finger.
        QTest::newRow("sl") << buy << -1 << QPointF(100, 295) << "1 sl 1.06250";
        // Exactly at the TP's height, but at x = 350 in a panel 300 px wide.
        QTest::newRow("outside the panel") << buy << -1 << QPointF(350, 100) << "none";
        const QList<QJsonObject> bare{position(4, "BUY", 0.1, 1.125, 0, 0)};
        // A selected position offers a handle for a level it lacks, 50 px from its entry. The
        // entry 1.125 lies at y = 200, so the TP's handle is at y = 150, and the price there is
        // 1.25 - 150 / 1600 = 1.15625. The SL's handle at y = 250 gives 1.09375.
        QTest::newRow("buy's ghost tp above")
            << bare << 4 << QPointF(100, 150) << "4 tp new 1.15625";
        QTest::newRow("buy's ghost sl below")
            << bare << 4 << QPointF(100, 250) << "4 sl new 1.09375";
        QTest::newRow("no ghost unselected") << bare << -1 << QPointF(100, 150) << "none";
        const QList<QJsonObject> sell{position(5, "sell", 0.1, 1.125, 0, 0)};
        // For a sell the handles change places, with the TP below the entry. The side is written
        // in lower case here and has to be recognised all the same.
        QTest::newRow("sell's ghost tp below")
            << sell << 5 << QPointF(100, 250) << "5 tp new 1.09375";
        const QList<QJsonObject> negative{position(6, "BUY", 0.1, 1.125, 0, -1.15625)};
        // A TP below zero does not count as missing, so no handle is offered at y = 150, where the
        // buy without levels had one.
        QTest::newRow("negative tp: no ghost") << negative << 6 << QPointF(100, 150) << "none";
        // An earlier position's level wins, though another is selected.
        const QList<QJsonObject> two{position(7, "BUY", 0.1, 1.0, 0, 1.1875),
                                     position(8, "BUY", 0.1, 1.125, 0, 1.1874)};
        QTest::newRow("list order") << two << 8 << QPointF(100, 100) << "7 tp 1.18750";
    }
    void levelHitTest() {
        QFETCH(QList<QJsonObject>, records);
        QFETCH(int, selected);
        QFETCH(QPointF, point);
        QFETCH(QString, hit);
        const QRectF rect(0, 0, 300, 500);
        const auto yOf = [](double p) { return (1.25 - p) * 1600; };
        const auto priceAt = [](double y) { return 1.25 - y / 1600; };
        QCOMPARE(
            hitText(chart_screen::hitTestSlTpLines(point, rect, yOf, priceAt, records, selected)),
            hit);
    }

    // A change names one level, and the result carries the other one along when it is set.
    // Deleting the SL is a change to 0.0, which keeps the TP of 1.1 even though it equals the open
    // price. Where the other level is 0 or negative, as with the SL of -1 in the last case, it
    // stays empty instead of being passed on.
    void levelChanges() {
        using chart_screen::levelChange;
        const auto v = [](double sl, double tp) {
            return chart_screen::positionView(position(1, "BUY", 0.1, 1.1, sl, tp));
        };
        const auto deleteSl = levelChange(v(1.09, 1.1), "sl", 0.0);
        QCOMPARE(deleteSl.sl, std::optional<double>(0.0));
        QCOMPARE(deleteSl.tp, std::optional<double>(1.1));
        const auto onlySl = levelChange(v(1.09, 0), "sl", 0.0);
        QCOMPARE(onlySl.sl, std::optional<double>(0.0));
        QVERIFY(!onlySl.tp);
        const auto dragTp = levelChange(v(-1, 0), "tp", 1.12);
        QCOMPARE(dragTp.tp, std::optional<double>(1.12));
        QVERIFY(!dragTp.sl);
    }

    // The sheet starts with half the position, written with two digits: 0.10 gives 0.05, while
    // 0.005 becomes 0.01 and 0.015 becomes 0.01. A chip is lit when its text equals the field's,
    // so with small positions several light up at once. Half of 0.01 is written as the whole of
    // it, hence the label for the full position.
    void partialSheet_data() {
        QTest::addColumn<double>("lots");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("lit");
        QTest::addColumn<QString>("label");
        QTest::newRow("0.10") << 0.10 << "0.05" << QStringList{"0.05"} << "CLOSE 0.05 LOTS";
        QTest::newRow("0.01") << 0.01 << "0.01" << QStringList{"0.01", "0.01", "0.01"}
                              << "CLOSE FULL POSITION";
        QTest::newRow("0.03") << 0.03 << "0.01" << QStringList{"0.01", "0.01"} << "CLOSE 0.01 LOTS";
    }
    void partialSheet() {
        QFETCH(double, lots);
        QFETCH(QString, start);
        QFETCH(QStringList, lit);
        QFETCH(QString, label);
        PartialCloseSheet sheet("EURUSD", lots);
        QCOMPARE(sheet.field()->text(), start);
        QCOMPARE(sheet.litChips(), lit);
        QCOMPARE(sheet.confirmButton()->text(), label);
        QVERIFY(sheet.confirmButton()->isEnabled());
    }

    void partialField() {
        PartialCloseSheet sheet("EURUSD", 0.01);
        QStringList chipValues;
        for (QAbstractButton* chip : sheet.chips())
            chipValues << chip->property("value").toString();
        // All four chips are kept although their texts coincide: for 0.01 lots three of them mean
        // the same volume.
        QCOMPARE(chipValues, (QStringList{"0.00", "0.01", "0.01", "0.01"}));
        // 25 % of 0.01 lots is nothing to close.
        QTest::mouseClick(sheet.chips()[0], Qt::LeftButton);
        QCOMPARE(sheet.field()->text(), QString("0.00"));
        QCOMPARE(sheet.confirmButton()->text(), QString("CLOSE 0.00 LOTS"));
        QVERIFY(!sheet.confirmButton()->isEnabled());

        PartialCloseSheet wide("EURUSD", 0.10);
        // A text that is no number counts as nothing. Plus then steps up to 0.01, and minus ends
        // at 0.01 too, because it does not go below the smallest volume.
        for (const char* step : {"minus", "plus"}) {
            wide.field()->setText("abc");
            QTest::mouseClick(QByteArray(step) == "minus" ? wide.minusButton() : wide.plusButton(),
                              Qt::LeftButton);
            QCOMPARE(wide.field()->text(), QString("0.01"));
        }
        QTest::mouseClick(wide.plusButton(), Qt::LeftButton);
        QCOMPARE(wide.field()->text(), QString("0.02"));
        // Typed "0.1" is the whole position but lights no chip written "0.10".
        wide.field()->setText("0.1");
        QVERIFY(wide.litChips().isEmpty());
        QCOMPARE(wide.confirmButton()->text(), QString("CLOSE FULL POSITION"));
        QVERIFY(wide.confirmButton()->isEnabled());
        // More than the position holds: the label still speaks of the full position, but the
        // button is disabled, so such a volume can't be confirmed.
        wide.field()->setText("0.2");
        QCOMPARE(wide.confirmButton()->text(), QString("CLOSE FULL POSITION"));
        QVERIFY(!wide.confirmButton()->isEnabled());
    }

    // --- Panel and actions -------------------------------------------------------------------

    void tapSelectsAndCloseSendsOnce() {
        QVERIFY(show());
        const int id = open("BUY", 0.10, market - 0.002, market + 0.002);
        QVERIFY(id > 0);
        // The panel exists from the start and is merely hidden while no position is selected, so
        // it can be looked up before the tap.
        QVERIFY(!panel()->isVisible());
        QVERIFY(page->findChild<QWidget*>("positionsChip")->isVisible());
        tap(at(openOf(id)));
        QCOMPARE(page->overlay().selectedTradeId, id);
        QTRY_VERIFY(panel()->isVisible());
        QCOMPARE(text("tradeSideBadge"), QString("BUY"));
        QCOMPARE(text("tradeLots"), QString("0.10 lots"));
        const double profit = chart_screen::positionView(page->overlay().openTrades[0]).profit;
        QCOMPARE(text("tradePnl"), chart_screen::formatPnL(profit));
        QCOMPARE(text("tradeTp"), "TP: " + QString::number(market + 0.002, 'f', 5));

        RequestCounter closes(*f.sim, "/trades/close");
        closes.arm();
        // Holding the answer keeps the close running, so that the second click and the direct call
        // below both come while it is in flight. One action per position at a time means that
        // neither may send a request, which closes.seen() confirms at the end with a count of 1.
        const qint64 held = f.sim->hold("/trades/close");
        auto* close = in<ui_kit::SpinnerButton>(panel(), "tradeCloseButton");
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        QVERIFY(close->isLoading());
        QTest::mouseClick(close, Qt::LeftButton);
        page->closeTradeFromChart(id, 0.10);
        f.sim->release(held);
        QTRY_COMPARE(snackText(), QString("Closed trade #%1 (0.10 lots)").arg(id));
        QCOMPARE(snack()->background(), QColor::fromRgba(0xFFFF5252));
        QCOMPARE(snack()->options().durationMs, 2000);
        QCOMPARE(closes.seen(), 1);
        // A full close sends the id as text and no volume.
        QCOMPARE(lastBody("/trades/close"), (QJsonObject{{"tradeId", QString::number(id)}}));
        // The selection and the panel go as soon as the close is answered, without waiting for the
        // snapshot that drops the position itself.
        QCOMPARE(page->overlay().selectedTradeId, -1);
        QVERIFY(!panel()->isVisible());
        // The lines go with the next snapshot.
        QVERIFY(snapshotUntil([&] { return page->overlay().openTrades.isEmpty(); }));
        QVERIFY(!page->findChild<QWidget*>("positionsChip")->isVisible());
    }

    void closeRefused() {
        QVERIFY(show());
        const int id = open("SELL", 0.10, std::nullopt, std::nullopt);
        QVERIFY(id > 0);
        // Selects without a tap. Writing the id alone leaves the widgets as they were; the refresh
        // that follows brings up the panel.
        page->overlay().selectedTradeId = id;
        page->refresh();
        QCOMPARE(text("tradeSideBadge"), QString("SELL"));
        QCOMPARE(text("tradeTp"), QString("TP: ---"));
        QVERIFY(!in(panel(), "deleteTpButton")->isVisible());
        // The result is checked because without the fault in place the close would go through and
        // the test would look for a message that never comes.
        QVERIFY(f.sim->injectFault({{"path", "/trades/close"},
                                    {"status", 400},
                                    {"body", J("{'error': 'Market closed'}")}}) > 0);
        QTest::mouseClick(in(panel(), "tradeCloseButton"), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QString("Failed to close: Market closed"));
        QCOMPARE(snack()->background(), QColor::fromRgba(0xFFF44336));
        // After a refusal the position is still open, so it stays selected and its button can be
        // used again.
        QCOMPARE(page->overlay().selectedTradeId, id);
        QVERIFY(in(panel(), "tradeCloseButton")->isEnabled());
    }

    // A close whose answers the back end holds past the client's patience: once the positions
    // have been read again, the page keeps saying that the close's result is unknown until the
    // back end answers for it (the terminal sends it again with its key), then says it closed.
    void closeLearnedLaterIsReported() {
        using namespace std::chrono_literals;
        // Set before the page exists and kept to the end of the test, so the pauses also apply to
        // the close that is sent again later.
        const testing::ResendPauses pauses(200ms, 1s);
        QVERIFY(show());
        const int id = open("BUY", 0.10, std::nullopt, std::nullopt);
        QVERIFY(id > 0);
        tap(at(openOf(id)));
        QTRY_VERIFY(panel()->isVisible());

        // The one hold covers the repeated request as well as the first: further down the test
        // waits for the second to be held, and the release has to let go of at least two.
        const qint64 held = f.sim->hold("/trades/close", "POST", 100);
        // The short deadlines are in force when the close is sent and are lifted once the back end
        // holds it. The close runs out of time quickly, while the reads of the positions that come
        // after it have their usual time.
        testing::ShortDeadlines deadlines;
        QTest::mouseClick(in(panel(), "tradeCloseButton"), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        deadlines.restore();
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), outcome::noAnswer("positions"), 10000);
        // Moves the clock on by one poll period, so that the positions are read again. That
        // reading is what turns the first message, that no answer came, into the one that the
        // result is still unknown.
        f.clock->advance(account_overview::pollPeriod);
        const QString unknown = outcome::stillUnknown(QStringLiteral("Close #%1").arg(id));
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), unknown, 10000);
        QVERIFY(snack()->isVisible());
        // The repeated close has reached the back end but has no answer yet, so the message must
        // not have changed.
        QVERIFY(f.sim->waitUntilHeld(held, 2));
        QCOMPARE(snackText(), unknown);

        QVERIFY(f.sim->release(held) >= 2);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(),
                                  QStringLiteral("Closed trade #%1 (0.10 lots)").arg(id), 10000);
        // A close learned late is reported in the positive colour, unlike the one answered at once
        // in tapSelectsAndCloseSendsOnce(), which has a red of its own.
        QCOMPARE(snack()->background(), AppColors::current().positive);
        // Once the result is known no key is left over, so there is nothing more to send again.
        QCOMPARE(ActionKeys::instance().size(), 0);
        QVERIFY(snapshotUntil([&] { return page->overlay().openTrades.isEmpty(); }));
    }

    void chipOfTwo() {
        QVERIFY(show());
        QVERIFY(open("BUY", 0.10, std::nullopt, std::nullopt) > 0);
        QVERIFY(open("SELL", 0.20, std::nullopt, std::nullopt) > 0);
        const auto* chip = page->findChild<QWidget*>("positionsChip");
        QVERIFY(chip->isVisible());
        const QString shown = chip->findChild<QLabel*>()->text();
        // The profit is left open here and is covered by the next comparison, which builds the
        // text from the same records the page holds.
        QVERIFY2(shown.startsWith("2 pos · 0.30 lots · "), qPrintable(shown));
        QCOMPARE(shown, chart_screen::positionsChip(page->overlay().openTrades).text);
        QCOMPARE(chip->geometry().topLeft(), QPoint(12, 16));

        // An entry near the top of the panel: its pill would lie under the chip, which moves to
        // the bottom left corner, and back once the entry is elsewhere.
        const QRectF shownPanel = page->panel();
        const QJsonValue entry = page->overlay().openTrades[0]["open_price"];
        // Changes the page's own copy of the record, not the position at the back end. The next
        // snapshot would overwrite it, so the layout is checked right after the refresh and the
        // old value is put back by hand.
        page->overlay().openTrades[0]["open_price"] = page->priceAt(shownPanel.top() + 20);
        page->refresh();
        // The band covers the full width of the panel and its top 33 px: 20 down to the entry line
        // and 13 more for the lower half of the pill and a small gap.
        const QRectF pillBand(shownPanel.left(), shownPanel.top(), shownPanel.width(), 20 + 11 + 2);
        QVERIFY(!QRectF(chip->geometry()).intersects(pillBand));
        QVERIFY(shownPanel.contains(QRectF(chip->geometry())));
        page->overlay().openTrades[0]["open_price"] = entry;
        page->refresh();
        QCOMPARE(chip->geometry().topLeft(), QPoint(12, 16));
    }

    void partialCloseKeepsLotsOnFailure() {
        QVERIFY(show());
        const int id = open("BUY", 0.10, std::nullopt, std::nullopt);
        QVERIFY(id > 0);
        page->overlay().selectedTradeId = id;
        page->refresh();
        QTest::mouseClick(in(panel(), "tradePartialButton"), Qt::LeftButton);
        // A QPointer turns null when the sheet is destroyed. That lets the test tell a sheet that
        // stayed after the refusal from one that closed after the success, without touching a
        // deleted object.
        QPointer<PartialCloseSheet> sheet = page->partialCloseSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->field()->text(), QString("0.05"));

        // Refused: the sheet stays with what was typed.
        sheet->field()->setText("0.03");
        // The count of 1 limits the fault to the first attempt, so the second one below reaches
        // the back end's normal handling.
        QVERIFY(f.sim->injectFault({{"path", "/trades/close-partial"},
                                    {"status", 400},
                                    {"count", 1},
                                    {"body", J("{'error': 'Too small'}")}}) > 0);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QString("Failed: Too small"));
        QVERIFY(sheet);
        QCOMPARE(sheet->field()->text(), QString("0.03"));
        QVERIFY(sheet->confirmButton()->isEnabled());

        // Accepted: one request while it runs, then the sheet closes.
        sheet->field()->setText("0.05");
        const qint64 held = f.sim->hold("/trades/close-partial");
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        QVERIFY(sheet->confirmButton()->isLoading());
        // The partial close occupies the position, so the panel's full close is locked too while
        // the answer is awaited.
        QVERIFY(!in(panel(), "tradeCloseButton")->isEnabled());
        f.sim->release(held);
        QTRY_COMPARE(snackText(), QString("Partial close: 0.05 lots"));
        QCOMPARE(snack()->background(), AppColors::current().positive);
        QCOMPARE(lastBody("/trades/close-partial"),
                 (QJsonObject{{"tradeId", QString::number(id)}, {"closeVolume", 0.05}}));
        QTRY_VERIFY(!sheet);
        // Half of the position remains open, so unlike after a full close it stays selected.
        QCOMPARE(page->overlay().selectedTradeId, id);
    }

    void deleteLevel() {
        QVERIFY(show());
        const int id = open("BUY", 0.10, market - 0.002, std::nullopt);
        QVERIFY(id > 0);
        page->overlay().selectedTradeId = id;
        page->refresh();
        QVERIFY(in(panel(), "deleteSlButton")->isVisible());
        RequestCounter modifies(*f.sim, "/trades/modify");
        modifies.arm();
        // With the answer held the first deletion is still running when deleteTradeSlTp() is
        // called directly. That call must be ignored, so a single request is counted after the
        // release.
        const qint64 held = f.sim->hold("/trades/modify");
        QTest::mouseClick(in(panel(), "deleteSlButton"), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        QVERIFY(!in(panel(), "deleteSlButton")->isEnabled());
        page->deleteTradeSlTp(id, "sl");
        f.sim->release(held);
        QTRY_COMPARE(snackText(), QString("Removed SL"));
        QCOMPARE(snack()->background(), QColor::fromRgba(0xFFFF9800));
        QCOMPARE(modifies.seen(), 1);
        // An SL of 0.0 asks for its removal. There is no tp in the body because the position has
        // none, in line with what levelChanges() expects.
        QCOMPARE(lastBody("/trades/modify"),
                 (QJsonObject{{"tradeId", QString::number(id)}, {"sl", 0.0}}));
    }

    void dragGhostTp() {
        QVERIFY(show());
        const int id = open("BUY", 0.10, std::nullopt, std::nullopt);
        QVERIFY(id > 0);
        page->overlay().selectedTradeId = id;
        page->refresh();
        // The handle of a buy's missing TP lies 50 px above its entry, the same distance as in
        // levelHitTest(). The drag takes it 40 px further up, so the drop point is 90 px above the
        // entry.
        const QPointF handle = at(openOf(id)) - QPointF(0, 50);
        const QPointF to = handle - QPointF(0, 40);
        // Worked out before the drag, from the view the drag starts in. The request must carry
        // this price as it is, while the message shows it cut to the symbol's digits.
        const double price = page->priceAt(to.y());
        drag(handle, to);
        const QString expected =
            "Set TP to " + QString::number(price, 'f', chart_screen::digitsForSymbol("EURUSD"));
        QTRY_COMPARE(snackText(), expected);
        QCOMPARE(snack()->background(), QColor::fromRgba(0xFF2ECC71));
        const QJsonObject body = lastBody("/trades/modify");
        QCOMPARE(body["tp"].toDouble(), price);
        QVERIFY(!body.contains("sl"));
        QVERIFY(price > openOf(id));
    }

    void dragSlWithOscillators() {
        QVERIFY(show());
        // Each oscillator takes height from the price panel, so heights measured before the
        // refresh no longer hold. The drag must still translate pixels to prices by the smaller
        // panel.
        page->settings().rsiOn = true;
        page->settings().macdOn = true;
        page->settings().atrOn = true;
        page->refresh();
        // The stop lies on the side of the market with more of the shrunken price panel, a
        // buy's below it and a sell's above it, with room to move it further out.
        const QRectF shown = page->panel();
        const double marketY = page->yOf(market);
        const bool buy = marketY < shown.center().y();
        // The stop goes 60 px from the market but stays 30 px inside the panel. In a panel from 0
        // to 200 with the market at y = 80 this is a buy with its SL at min(140, 170) = 140; with
        // the market at y = 150 it is a sell with its SL at max(90, 30) = 90.
        const double slY = buy ? std::min(marketY + 60, shown.bottom() - 30)
                               : std::max(marketY - 60, shown.top() + 30);
        // The limit at the panel's edge may have pulled the stop closer to the market. With less
        // than this distance left, the touch could not be told clearly from one on the entry line.
        QVERIFY(std::abs(slY - marketY) > 40);
        // Rounded to five decimals, so 1.098764 becomes 1.09876, a price at the precision the back
        // end keeps. The line is then drawn where the drag is about to start.
        const double sl = std::round(page->priceAt(slY) * 1e5) / 1e5;
        const double tp = buy ? market + 0.003 : market - 0.003;
        const int id = open(buy ? "BUY" : "SELL", 0.10, sl, tp);
        QVERIFY(id > 0);
        page->overlay().selectedTradeId = id;
        page->refresh();
        const QPointF from = at(sl);
        // Away from the market: down for a buy's stop, up for a sell's.
        const QPointF to = from + QPointF(0, buy ? 17 : -17);
        QVERIFY2(page->panel().contains(to), qPrintable(QStringLiteral("%1 %2 %3")
                                                            .arg(page->panel().top())
                                                            .arg(page->panel().bottom())
                                                            .arg(to.y())));
        // The price difference between two neighbouring pixel rows, positive because prices fall
        // as y grows. It is the tolerance for the dropped price.
        const double perPixel = page->priceAt(1) - page->priceAt(2);
        // The positions are not read again until released: what shows meanwhile is the change.
        const qint64 reads = f.sim->hold("/trades/open", "GET");
        drag(from, to);
        QTRY_VERIFY(snackText().startsWith("Moved SL to "));
        QCOMPARE(snack()->background(), QColor::fromRgba(0xFFE74C3C));
        const QJsonObject body = lastBody("/trades/modify");
        QVERIFY2(std::abs(body["sl"].toDouble() - page->priceAt(to.y())) <= perPixel,
                 qPrintable(compact(body)));
        // Moving the SL has to send the untouched TP along unchanged.
        QCOMPARE(body["tp"].toDouble(), tp);
        // Looks the position up anew at each call, since a snapshot replaces the list that an
        // earlier result came from.
        const auto shownSl = [&] {
            return chart_screen::findPosition(page->overlay().openTrades, id).value().sl;
        };
        QCOMPARE(shownSl(), body["sl"].toDouble());
        f.sim->release(reads);
        // An entry in committed stands for a change the page shows ahead of the back end. Once it
        // is empty, the value on show comes from the snapshot.
        QVERIFY(snapshotUntil([&] { return page->overlay().committed.isEmpty(); }));
        // The back end's own value now, which it keeps to the symbol's digits.
        QVERIFY(std::abs(shownSl() - body["sl"].toDouble()) < 1e-5);
    }
};

BRENVOX_TEST_MAIN(TestChartPositions)

} // namespace chart_positions_suite

#include "tst_chart_positions.moc"
