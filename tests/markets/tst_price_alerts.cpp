// The markets tab's price alerts: the rules of one alert (a table through the pure functions),
// and the tab against the stand-in back end at phone size: the read at start and on the tab's
// clock, the in-flight flag, "Manage Alerts" (suggestions, direction against the frozen bid,
// the request's body, the list and its delete) and the quick alert with its messages.

#include "markets_fixture.h"
#include "support/resend_pauses.h"
#include "support/short_deadlines.h"
#include "support/suite_registry.h"

#include "screens/markets/alert_dialogs.h"
#include "screens/markets/price_alerts.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "widgets/modal_dialogs.h"
#include "widgets/snack_bar.h"
#include "widgets/ui_kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace price_alerts_suite {

using namespace std::chrono_literals;
using namespace markets_testing;
using markets::ManageAlertsForm;

namespace {

// The answers the main connection received on one path, reads and actions alike (the shared
// counter watches the read managers only).
class AlertAnswers {
public:
    // Counting starts at construction, so an answer that finished earlier is not included. The
    // tests that count on "/app/alerts" therefore let the tab's read at start finish and drain the
    // events first; otherwise that read could land in their totals.
    explicit AlertAnswers(QString path)
        : path_(std::move(path)) {
        ApiClient& client = ApiService::instance().mainClient();
        for (QNetworkAccessManager* manager : {&client.manager(), &client.actionManager()}) {
            QObject::connect(manager, &QNetworkAccessManager::finished, &guard_,
                             [this](QNetworkReply* reply) {
                                 // The end of the path is compared, without the query.
                                 // "/app/alerts" therefore counts the list's GET and the create's
                                 // POST together, but not a DELETE on "/app/alerts/7", which needs
                                 // a counter built with that longer path.
                                 if (reply->url().path().endsWith(path_))
                                     ++count_;
                             });
        }
    }
    int count() const { return count_; }

private:
    // Both path_ and count_ are used by the connected lambda through `this`, so an object of this
    // class has to stay where it was built.
    QString path_;
    int count_ = 0;
    // Context object of the connections. Declared last, it is destroyed first, which cuts the
    // connections while path_ and count_ still exist; the managers outlive a test's local counter
    // and may finish further replies.
    QObject guard_;
};

} // namespace

// Qt Test runs the private slots as tests, in the order they are declared, and calls init() and
// cleanup() around every data row as well, so rows share no alerts. The helpers above the slots
// are plain methods and are not run as tests. A failing QVERIFY or QCOMPARE inside a helper
// returns from that helper alone: the test goes on with its next line, already marked as failed.
// Q_OBJECT in a .cpp file is why the .moc is included at the end.
class TestPriceAlerts : public QObject {
    Q_OBJECT

    MarketsFixture f;

    // The tab shown with EURUSD frozen at `bid` and its quote arrived.
    void showWithEurusdAt(double bid) {
        // The price is set before the tab is shown. Waiting for the row matters because the
        // direction of an alert comes from the quote the tab holds: pressing "Set Alert" before
        // the quote arrived would compare the target with 0 and give ABOVE for any positive
        // target.
        f.sim->setPrice("EURUSD", bid);
        f.show();
        QTRY_COMPARE(f.screen->row(0, "EURUSD")->values().bid, bid);
    }

    // Asks the back end directly instead of reading the tab's list, so a test can tell what was
    // stored from what is shown. A call that yields no value turns into an empty array, which
    // looks like "no alerts"; the tests therefore expect exactly one alert here.
    QJsonArray serverAlerts() {
        return testing::await(ApiService::instance().getAlerts(f.userId())).value_or(QJsonArray());
    }

    // Creates an alert behind the tab's back: the tab learns of it at its next read. Two layers
    // are unwrapped: the outer one is empty when the wait yields nothing, the inner one when the
    // call itself hands back no value. Either case fails the check.
    void createOnServer(const QString& symbol, double target, const QString& direction) {
        QVERIFY(testing::await(
                    ApiService::instance().createAlert(f.userId(), symbol, target, direction))
                    .value_or(std::nullopt)
                    .has_value());
    }

    // Gives the form inside the dialog, or null when no dialog was opened. The form draws the
    // alerts the tab holds at that moment, so tests that expect rows wait for the tab's list
    // first.
    ManageAlertsForm* openManage() {
        ui_kit::ConfirmDialog* dialog = f.screen->showAddAlertDialog();
        return dialog ? dialog->findChild<ManageAlertsForm*>() : nullptr;
    }

    // Types part of a symbol and clicks the suggestion button, found by its object name, for
    // example "alertSuggestion:EURUSD" after typing "eur". The typed text is added to what the
    // field already holds, so the field should be empty before the call.
    void pick(ManageAlertsForm* form, const QString& typed, const QString& symbol) {
        QTest::keyClicks(form->assetEdit(), typed);
        auto* suggestion = form->findChild<QAbstractButton*>("alertSuggestion:" + symbol);
        QVERIFY(suggestion);
        QTest::mouseClick(suggestion, Qt::LeftButton);
        QTRY_COMPARE(form->chosenSymbol(), symbol);
    }

    // Selecting everything first makes the keys replace the old text instead of extending it. The
    // comparison proves that the field took every character, so a text such as "1,2.5" really
    // reaches the parser and is not filtered on the way in.
    void setTarget(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QCOMPARE(edit->text(), text);
    }

    // Turns the drawn rows into texts such as "EURUSD @ 1.1 down". Rows are looked up by number
    // from 0 and the first missing number ends the list, so the numbers must have no gaps. A row
    // without a down arrow is reported as "up".
    QStringList listedAlerts(ManageAlertsForm* form) {
        QStringList rows;
        for (int i = 0;; ++i) {
            auto* row = form->findChild<QWidget*>(QStringLiteral("alertRow:%1").arg(i));
            if (!row)
                break;
            rows << row->findChild<QLabel*>("alertSymbol")->text() + " " +
                        row->findChild<QLabel*>("alertPrice")->text() + " " +
                        (row->findChild<QWidget*>("arrowDown") ? "down" : "up");
        }
        return rows;
    }

    // An empty result stands for no snack bar, which is how the tests check that nothing was said
    // to the user.
    QString snackText() {
        SnackBar* bar = SnackBar::current(f.screen);
        return bar ? bar->message() : QString();
    }

private slots:
    void initTestCase() { QVERIFY(f.startSuite(154)); }
    void init() { QVERIFY(f.freshSignedIn()); }
    void cleanup() { f.teardown(); }
    void cleanupTestCase() { f.stop(); }

    // --- The rules of one alert -------------------------------------------------------------

    void targetText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("target");
        QTest::newRow("decimal") << " 1.25 " << 1.25;
        QTest::newRow("decimal comma") << "1,25" << 1.25;
        // The escapes are the digit 1, the Arabic decimal separator, and the digits 2 and 5, so
        // this row must read the same as "1.25".
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u066B\u0662\u0665") << 1.25;
        QTest::newRow("two separators") << "1,2.5" << 0.0;
        QTest::newRow("word") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("infinite") << "inf" << 0.0;
        QTest::newRow("not a number") << "nan" << 0.0;
        // This is larger than a double can hold; it has to come out as 0 and not as infinity.
        QTest::newRow("huge") << "1e400" << 0.0;
        QTest::newRow("negative") << "-2" << -2.0;
    }
    void targetText() {
        QFETCH(QString, text);
        QFETCH(double, target);
        QCOMPARE(price_alerts::parseTarget(text), target);
    }

    void priceAndDirection_data() {
        QTest::addColumn<QString>("quotes");
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("current");
        QTest::addColumn<QString>("direction");
        // The bid wins over "price": with 2 taken instead, the current price would be wrong. A
        // target equal to the bid counts as ABOVE, so BELOW needs a target strictly under it, as
        // in the next row.
        QTest::newRow("at the bid")
            << J("{'EURUSD': {'bid': 1.085, 'price': 2}}") << 1.085 << 1.085 << "ABOVE";
        QTest::newRow("one tick below")
            << J("{'EURUSD': {'bid': 1.085}}") << 1.08499 << 1.085 << "BELOW";
        QTest::newRow("bid as text") << J("{'EURUSD': {'bid': '1.2'}}") << 1.0 << 1.2 << "BELOW";
        // A bid of 0 counts as missing, and "price" steps in.
        QTest::newRow("no bid: price")
            << J("{'EURUSD': {'bid': 0, 'price': 1.1}}") << 1.0 << 1.1 << "BELOW";
        QTest::newRow("m quote") << J("{'EURUSDm': {'bid': 1.3}}") << 1.2 << 1.3 << "BELOW";
        // The numbers are chosen so that the wrong quote shows twice: 1.2 is above EURUSD's 1.1,
        // but against the 1.3 of EURUSDm the direction would be BELOW.
        QTest::newRow("own quote first")
            << J("{'EURUSD': {'bid': 1.1}, 'EURUSDm': {'bid': 1.3}}") << 1.2 << 1.1 << "ABOVE";
        // Without a usable quote the current price is 0, so even a target of 0.0001 is ABOVE. The
        // unreadable row ends the same way once both of its fields have failed to give a number.
        QTest::newRow("no quote") << J("{'GBPUSD': {'bid': 1.3}}") << 0.0001 << 0.0 << "ABOVE";
        QTest::newRow("unreadable")
            << J("{'EURUSD': {'bid': 'x', 'price': 'y'}}") << 0.5 << 0.0 << "ABOVE";
    }
    void priceAndDirection() {
        QFETCH(QString, quotes);
        QFETCH(double, target);
        QFETCH(double, current);
        QFETCH(QString, direction);
        QuoteMap map;
        const QJsonObject o = parse(quotes).toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            map.insert(it.key(), it.value().toObject());
        // The two functions are checked one after the other, and the direction is computed from
        // the price the row expects, not from the result of the first call. A wrong price
        // therefore cannot hide behind a direction that happens to fit.
        QCOMPARE(price_alerts::currentPrice(map, "EURUSD"), current);
        QCOMPARE(price_alerts::directionFor(target, current), direction);
    }

    void quickDirectionAndMessage() {
        QCOMPARE(price_alerts::quickDirection(1.085, 1.085), QStringLiteral("ABOVE"));
        QCOMPARE(price_alerts::quickDirection(1.08, 1.085), QStringLiteral("BELOW"));
        // A row without a quote hands in 0: every positive target is above it.
        QCOMPARE(price_alerts::quickDirection(0.5, 0), QStringLiteral("ABOVE"));
        // The last argument is the number of decimals: 1.09 with 5 gives "1.09000", and 2300 with
        // 2 gives "2300.00". ABOVE is written as ≥ because a target at the price counts as above.
        QCOMPARE(price_alerts::alertSetMessage("EURUSD", "ABOVE", 1.09, 5),
                 QStringLiteral("Alert set: EURUSD ≥ 1.09000"));
        QCOMPARE(price_alerts::alertSetMessage("XAUUSD", "BELOW", 2300, 2),
                 QStringLiteral("Alert set: XAUUSD ≤ 2300.00"));
    }

    void keptAlert_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("down");
        QTest::addColumn<QString>("deleteId");
        // The kept record has its own shape: "status" is dropped, "price" is the target as text,
        // and "target_price" stays a number. The id keeps the type it came with, here the number 7
        // and in the next row the text '12'; both can be turned into an id for the delete.
        QTest::newRow("full") << J("{'id': 7, 'symbol': 'EURUSD', 'target_price': 1.09, "
                                   "'direction': 'BELOW', 'status': 'ACTIVE'}")
                              << J("{'direction':'BELOW','id':7,'price':'1.09','symbol':'EURUSD',"
                                   "'target_price':1.09}")
                              << true << "7";
        // The shared reader's "price" fallback is not this tab's: only "target_price" counts.
        QTest::newRow("price key ignored")
            << J("{'id': '12', 'symbol': 'XAUUSD', 'price': 2300}")
            << J("{'direction':'','id':'12','price':'','symbol':'XAUUSD'}") << false << "12";
        // Missing texts become empty strings, while a missing "id" or "target_price" stays out of
        // the record. Without an id there is nothing to delete, which this table writes as "none".
        QTest::newRow("nothing") << J("{}") << J("{'direction':'','price':'','symbol':''}") << false
                                 << "none";
        // An id that is present but unreadable gives 0, which differs from having no id at all.
        // The direction is kept as it was sent, in lower case too.
        QTest::newRow("odd id") << J("{'id': 'x', 'direction': 'above'}")
                                << J("{'direction':'above','id':'x','price':'','symbol':''}")
                                << false << "0";
    }
    void keptAlert() {
        QFETCH(QString, record);
        QFETCH(QString, kept);
        QFETCH(bool, down);
        QFETCH(QString, deleteId);
        const QJsonObject alert = price_alerts::alertMap(parse(record).toObject());
        // Both sides are parsed and written in the same compact form, so the spacing and key order
        // used in the table do not matter.
        QCOMPARE(compact(alert), compact(parse(kept)));
        QCOMPARE(price_alerts::pointsDown(alert), down);
        const auto id = price_alerts::deleteId(alert);
        QCOMPARE(id ? QString::number(*id) : QStringLiteral("none"), deleteId);
    }

    void suggestionsFromTheCatalogue() {
        // The typed text is matched regardless of case and anywhere in the symbol: "usd" finds
        // USDCAD as well as AUDUSD. The results come in alphabetical order.
        QCOMPARE(price_alerts::suggestions("usd"),
                 QStringList({"AUDUSD", "BTCUSD", "ETHUSD", "EURUSD", "GBPUSD", "NZDUSD", "USDCAD",
                              "USDCHF", "USDJPY", "XAGUSD", "XAUUSD", "XNGUSD"}));
        QCOMPARE(price_alerts::suggestions("0"), QStringList({"DE30", "UK100", "US30", "US500"}));
        // Every symbol contains the empty text, so an empty field needs its own answer: no
        // suggestions rather than the whole catalogue.
        QCOMPARE(price_alerts::suggestions(""), QStringList());
        QCOMPARE(price_alerts::suggestions("zzz"), QStringList());
    }

    // --- Reading the alerts -----------------------------------------------------------------

    void tabReadsAlertsAtStartAndOnItsClock() {
        // Created before the tab is shown, so the read at start is what brings it in.
        createOnServer("EURUSD", 1.2, "ABOVE");
        f.show();
        QTRY_COMPARE(f.screen->alerts().size(), 1);
        QCOMPARE(f.screen->alerts()[0]["price"].toString(), QStringLiteral("1.2"));
        createOnServer("GBPUSD", 1.1, "BELOW");
        // The second alert is already on the back end, but at 9 seconds the tab's clock has not
        // come round. The short real wait gives a read sent too early the time to arrive and fail
        // the next check. One more second makes 10, and the read follows.
        f.clock->advance(9s);
        QTest::qWait(100);
        QCOMPARE(f.screen->alerts().size(), 1);
        f.clock->advance(1s);
        QTRY_COMPARE(f.screen->alerts().size(), 2);
    }

    void aRefreshRunningMakesTheNextReturn() {
        f.show();
        QTRY_VERIFY(!f.screen->isRefreshingAlerts());
        testing::drainEvents();
        AlertAnswers answers("/app/alerts");
        // The GET alone is held, so the create further down can pass on the same path while the
        // read is still waiting.
        const qint64 hold = f.sim->hold("/app/alerts", "GET");
        QCoro::Task<> first = f.screen->refreshAlertsFromServer();
        QVERIFY(f.sim->waitUntilHeld(hold));
        QVERIFY(f.screen->isRefreshingAlerts());
        // Both the next call and the tab's clock find the flag set and send nothing.
        QVERIFY(testing::await(f.screen->refreshAlertsFromServer(), 1000));
        f.clock->advance(WatchlistScreen::alertsPeriod);
        createOnServer("EURUSD", 1.3, "ABOVE");
        // One request released means one read was sent: neither the second call nor the clock
        // added another behind it. The held read is answered after the create, which is why the
        // list ends with one alert.
        QCOMPARE(f.sim->release(hold), 1);
        QVERIFY(testing::await(std::move(first)));
        QTRY_COMPARE(answers.count(), 2); // the one read and the create
        testing::drainEvents();
        QCOMPARE(answers.count(), 2);
        QVERIFY(!f.screen->isRefreshingAlerts());
        QCOMPARE(f.screen->alerts().size(), 1);
    }

    void aFailedRefreshEmptiesTheList() {
        createOnServer("EURUSD", 1.2, "ABOVE");
        f.show();
        QTRY_COMPARE(f.screen->alerts().size(), 1);
        // The fault applies once and to the GET, so the alert created above stays on the back end;
        // it is the tab's list that loses it.
        QVERIFY(f.sim->injectFault(
                    {{"path", "/app/alerts"}, {"method", "GET"}, {"status", 500}, {"count", 1}}) >
                0);
        // The refresh is called directly, so the failure is fully handled when the wait ends and
        // the list can be compared at once, without retrying.
        QVERIFY(testing::await(f.screen->refreshAlertsFromServer()));
        QCOMPARE(f.screen->alerts().size(), 0);
        ManageAlertsForm* form = openManage();
        QVERIFY(form);
        QVERIFY(form->findChild<QLabel*>("noAlertsLabel"));
        QCOMPARE(form->findChild<QLabel*>("noAlertsLabel")->text(),
                 QStringLiteral("No active alerts"));
        // Nothing was said to the user.
        QCOMPARE(snackText(), QString());
    }

    void rowsDrawWhatTheBackEndSent() {
        // The answer's body is supplied here, which lets the test feed the tab a record without
        // "direction" and "target_price". It has to be in place before the tab is shown, because
        // the read at start takes it.
        QVERIFY(f.sim->injectFault(
                    {{"path", "/app/alerts"},
                     {"method", "GET"},
                     {"status", 200},
                     {"body", J("{'status': 'ok', 'data': [{'id': 1, 'symbol': 'EURUSD', "
                                "'target_price': 1.1, 'direction': 'BELOW'}, {'id': 2, "
                                "'symbol': 'XAUUSD', 'price': 2300}]}")}}) > 0);
        f.show();
        QTRY_COMPARE(f.screen->alerts().size(), 2);
        ManageAlertsForm* form = openManage();
        // Without "direction" the arrow points up; without "target_price" "@ " stands alone.
        QCOMPARE(listedAlerts(form), QStringList({"EURUSD @ 1.1 down", "XAUUSD @  up"}));
    }

    // --- Manage Alerts ------------------------------------------------------------------------

    void typingSuggestsAndOnlyAPickChooses() {
        f.show();
        ManageAlertsForm* form = openManage();
        QTest::keyClicks(form->assetEdit(), "usd");
        // The field got "usd" and the function is asked for "USD", so equal lists also show that
        // case does not matter. The count that follows rules out that both lists are merely empty.
        QCOMPARE(form->shownSuggestions(), price_alerts::suggestions("USD"));
        QCOMPARE(form->shownSuggestions().size(), 12);
        QVERIFY(form->findChild<QWidget*>("alertSuggestions")->isVisibleTo(form));
        QCOMPARE(form->chosenSymbol(), QString());
        // Typing the whole symbol still chooses nothing.
        form->assetEdit()->clear();
        QTest::keyClicks(form->assetEdit(), "EURUSD");
        QCOMPARE(form->chosenSymbol(), QString());
        QTest::mouseClick(form->findChild<QAbstractButton*>("alertSuggestion:EURUSD"),
                          Qt::LeftButton);
        QTRY_COMPARE(form->chosenSymbol(), QStringLiteral("EURUSD"));
        QVERIFY(!form->findChild<QWidget*>("alertSuggestions")->isVisibleTo(form));
        // An empty field suggests nothing.
        form->assetEdit()->clear();
        QTest::keyClick(form->assetEdit(), Qt::Key_Backspace);
        QCOMPARE(form->shownSuggestions(), QStringList());
    }

    void setAlertTakesItsDirectionFromTheFrozenBid_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("direction");
        QTest::newRow("at the bid") << "1.085"
                                    << "ABOVE";
        // The bid is 1.085, so 1.08499 lies 0.00001 under it, the smallest step at five decimals.
        // Together with the row before it this pins the border between the two directions.
        QTest::newRow("one tick below") << "1.08499"
                                        << "BELOW";
        QTest::newRow("above") << "1.2"
                               << "ABOVE";
    }
    void setAlertTakesItsDirectionFromTheFrozenBid() {
        QFETCH(QString, target);
        QFETCH(QString, direction);
        showWithEurusdAt(1.085);
        ManageAlertsForm* form = openManage();
        pick(form, "eur", "EURUSD");
        setTarget(form->targetEdit(), target);
        // Held, so that the create is the last request on the path when the test reads it.
        const qint64 hold = f.sim->hold("/app/alerts", "POST");
        QTest::mouseClick(form->setAlertButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(hold));
        const QJsonObject request = f.sim->lastRequest("/app/alerts");
        f.sim->release(hold);
        QTRY_COMPARE(form->shownAlerts().size(), 1);
        QCOMPARE(request["method"].toString(), QStringLiteral("POST"));
        // The body is compared as text, so the order of the keys counts too, and the target must
        // be sent as a plain number, exactly as typed: 1.08499 and not "1.08499" or a rounded
        // value.
        QCOMPARE(request["body"].toString(),
                 QStringLiteral("{\"userId\":%1,\"symbol\":\"EURUSD\",\"targetPrice\":%2,"
                                "\"direction\":\"%3\"}")
                     .arg(f.userId())
                     .arg(target, direction));
        QCOMPARE(listedAlerts(form),
                 QStringList({"EURUSD @ " + target + (direction == "BELOW" ? " down" : " up")}));
        // Ready for the next one: no symbol chosen, no target, the asset text kept.
        QCOMPARE(form->chosenSymbol(), QString());
        QCOMPARE(form->targetEdit()->text(), QString());
        QCOMPARE(form->assetEdit()->text(), QStringLiteral("EURUSD"));
        QCOMPARE(f.screen->alerts().size(), 1);
    }

    void setAlertIgnoresBadInputAndASecondPress() {
        showWithEurusdAt(1.085);
        QTRY_VERIFY(!f.screen->isRefreshingAlerts());
        testing::drainEvents();
        AlertAnswers answers("/app/alerts");
        ManageAlertsForm* form = openManage();
        // No symbol picked: nothing.
        setTarget(form->targetEdit(), "1.2");
        // The target is valid here, so the missing symbol is the sole reason for the press to be
        // ignored. The second press below turns this round: a chosen symbol with an unreadable
        // target.
        QTest::mouseClick(form->setAlertButton(), Qt::LeftButton);
        // A target that reads as no number: nothing, and nothing said.
        pick(form, "eur", "EURUSD");
        setTarget(form->targetEdit(), "1,2.5");
        QTest::mouseClick(form->setAlertButton(), Qt::LeftButton);
        testing::drainEvents();
        QVERIFY(!form->isCreating());
        QCOMPARE(snackText(), QString());

        // Two presses while the create is held send one request.
        const qint64 hold = f.sim->hold("/app/alerts", "POST");
        setTarget(form->targetEdit(), "1.25");
        QTest::mouseClick(form->setAlertButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(hold));
        QVERIFY(form->isCreating());
        QTest::mouseClick(form->setAlertButton(), Qt::LeftButton);
        // Emitting the signal goes past the button, so the form's handler has to refuse the press
        // by itself even if the button no longer takes clicks while a create is running.
        emit form->setAlertPressed();
        testing::drainEvents();
        // A count of 1 shows that a single create was waiting at the back end after all three
        // attempts.
        QCOMPARE(f.sim->release(hold), 1);
        QTRY_COMPARE(form->shownAlerts().size(), 1);
        QVERIFY(!form->isCreating());
        // The one create and the read after it: the refused presses sent nothing.
        QTRY_COMPARE(answers.count(), 2);
        testing::drainEvents();
        QCOMPARE(answers.count(), 2);
        // serverAlerts() sends a read of its own on this path, so it comes after the counter has
        // been checked.
        QCOMPARE(serverAlerts().size(), 1);
    }

    void aFailedCreateKeepsTheInputs() {
        showWithEurusdAt(1.085);
        ManageAlertsForm* form = openManage();
        pick(form, "eur", "EURUSD");
        setTarget(form->targetEdit(), "1.3");
        // A 400 is a definite refusal, unlike the 503 in the next test: the failure may be stated
        // at once, and the inputs stay so that the user can press again. The fault is set after
        // the form is filled and hits one create.
        QVERIFY(f.sim->injectFault(
                    {{"path", "/app/alerts"}, {"method", "POST"}, {"status", 400}, {"count", 1}}) >
                0);
        QTest::mouseClick(form->setAlertButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QStringLiteral("Failed to set alert. Try again."));
        QCOMPARE(SnackBar::current(f.screen)->background(), AppColors::current().negative);
        QCOMPARE(form->chosenSymbol(), QStringLiteral("EURUSD"));
        QCOMPARE(form->targetEdit()->text(), QStringLiteral("1.3"));
        QVERIFY(!form->isCreating());
    }

    // A server error leaves the outcome open: no failure is claimed, the list is read again,
    // and the attempt's resend with its key learns that the alert was set, once.
    void aLostCreateIsCheckedNotFailed() {
        // A 503 is an answer: the resend waits its pause, kept short here.
        const testing::ResendPauses pauses(200ms, 1s);
        showWithEurusdAt(1.085);
        QTRY_VERIFY(!f.screen->isRefreshingAlerts());
        ManageAlertsForm* form = openManage();
        pick(form, "eur", "EURUSD");
        setTarget(form->targetEdit(), "1.3");
        QVERIFY(f.sim->injectFault(
                    {{"path", "/app/alerts"}, {"method", "POST"}, {"status", 503}, {"count", 1}}) >
                0);
        // Collects every message seen while the create is being settled. A snack bar shows one
        // message at a time, so looking at the end alone would miss a "Failed" that was replaced
        // meanwhile.
        QStringList said;
        QTimer watch;
        // Polls every 10 ms and adds a text when it differs from the last one collected. With the
        // list still empty, value(-1) returns an empty string, so the first message is added
        // without a special case.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (const QString text = snackText();
                !text.isEmpty() && said.value(said.size() - 1) != text)
                said << text;
        });
        watch.start(10);
        QTest::mouseClick(form->setAlertButton(), Qt::LeftButton);
        QTRY_VERIFY(!form->isCreating());
        QTRY_COMPARE(listedAlerts(form), QStringList({"EURUSD @ 1.3 up"}));
        // No key left means the attempt has been settled. The timeout is long because the resend
        // first waits its pause.
        QTRY_COMPARE_WITH_TIMEOUT(ActionKeys::instance().size(), 0, 20000);
        watch.stop();
        QVERIFY2(std::none_of(said.begin(), said.end(),
                              [](const QString& text) { return text.startsWith("Failed"); }),
                 qPrintable(said.join(" | ")));
        // The create was sent again with its key, and still one alert exists. The target stays in
        // the field, as the form does not clear it for a create whose outcome was open.
        QCOMPARE(serverAlerts().size(), 1);
        QCOMPARE(form->targetEdit()->text(), QStringLiteral("1.3"));
    }

    void closeIconDeletesTheAlert() {
        createOnServer("EURUSD", 1.2, "ABOVE");
        createOnServer("XAUUSD", 2300, "BELOW");
        f.show();
        QTRY_COMPARE(f.screen->alerts().size(), 2);
        // Remembered before the delete, since the alert disappears from the tab's list with it.
        const qint64 id = f.screen->alerts()[0]["id"].toInteger();
        ManageAlertsForm* form = openManage();
        QCOMPARE(listedAlerts(form), QStringList({"EURUSD @ 1.2 up", "XAUUSD @ 2300 down"}));
        auto* first = form->findChild<QWidget*>("alertRow:0");
        QTest::mouseClick(first->findChild<QAbstractButton*>("deleteAlertButton"), Qt::LeftButton);
        QTRY_COMPARE(listedAlerts(form), QStringList({"XAUUSD @ 2300 down"}));
        // The id goes into the path and the user into the query, where the number arrives as text.
        const QJsonObject request = f.sim->lastRequest(QStringLiteral("/app/alerts/%1").arg(id));
        QCOMPARE(request["method"].toString(), QStringLiteral("DELETE"));
        QCOMPARE(request["query"].toObject()["userId"].toString(), QString::number(f.userId()));

        // A refused delete changes nothing and says nothing.
        QVERIFY(f.sim->injectFault(
                    {{"path", "/app/alerts/*"}, {"method", "DELETE"}, {"status", 400}}) > 0);
        // A refused delete leaves no visible trace to wait for, so the test waits for its answer
        // on this alert's own path. Without that, the unchanged list could be compared before the
        // back end had replied.
        AlertAnswers answers(
            QStringLiteral("/app/alerts/%1").arg(f.screen->alerts()[0]["id"].toInteger()));
        // The row is looked up again: after the delete, "alertRow:0" is XAUUSD's row, and `first`
        // belonged to the deleted alert.
        QTest::mouseClick(form->findChild<QWidget*>("alertRow:0")
                              ->findChild<QAbstractButton*>("deleteAlertButton"),
                          Qt::LeftButton);
        QTRY_COMPARE(answers.count(), 1);
        testing::drainEvents();
        QCOMPARE(listedAlerts(form), QStringList({"XAUUSD @ 2300 down"}));
        QCOMPARE(snackText(), QString());
    }

    // --- Quick alert --------------------------------------------------------------------------

    void quickAlertSetsAndSays() {
        f.show();
        // The read at start answers first: an answer arriving after the create would replace
        // the list with the one from before it.
        QTRY_VERIFY(!f.screen->isRefreshingAlerts());
        testing::drainEvents();
        ui_kit::ConfirmDialog* dialog = f.screen->showAddAlertForSymbol("EURUSD", 5, 1.085);
        QCOMPARE(dialog->findChild<QLabel*>("dialogTitle")->text(),
                 QStringLiteral("Alert for EURUSD"));
        auto* edit = dialog->findChild<markets::QuickAlertForm*>()->targetEdit();
        // The field starts with the price handed in, written with the given 5 decimals. Target and
        // price are equal at this point, the case that quickDirection() answers with ABOVE.
        QCOMPARE(edit->text(), QStringLiteral("1.08500"));
        QCOMPARE(edit->palette().color(QPalette::Text), AppColors::current().positive);
        setTarget(edit, "1.09");
        // The press may delete the dialog, not just close it. The guarded pointer becomes null in
        // that case, and both endings are accepted.
        QPointer<ui_kit::ConfirmDialog> guard(dialog);
        QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        QVERIFY(!guard || guard->isFinished());
        QTRY_COMPARE(snackText(), QStringLiteral("Alert set: EURUSD ≥ 1.09000"));
        QCOMPARE(SnackBar::current(f.screen)->background(), AppColors::current().accent);
        const QJsonArray saved = serverAlerts();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0]["direction"].toString(), QStringLiteral("ABOVE"));
        QCOMPARE(saved[0]["target_price"].toDouble(), 1.09);
        QCOMPARE(f.screen->alerts().size(), 1);

        // A failed create says so, in the negative colour.
        QVERIFY(f.sim->injectFault(
                    {{"path", "/app/alerts"}, {"method", "POST"}, {"status", 400}, {"count", 1}}) >
                0);
        dialog = f.screen->showAddAlertForSymbol("EURUSD", 5, 1.085);
        setTarget(dialog->findChild<markets::QuickAlertForm*>()->targetEdit(), "1.07");
        QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QStringLiteral("Failed to set alert. Try again."));
        QCOMPARE(SnackBar::current(f.screen)->background(), AppColors::current().negative);
        // Still the one alert from the first half: the refused create added nothing.
        QCOMPARE(serverAlerts().size(), 1);
    }

    // A quick alert whose answer does not come while the back end stays silent for it: the tab
    // keeps saying that its result is unknown until the back end answers for the attempt, then
    // says that the alert was set; it is set once.
    void quickAlertLearnedLaterIsReported() {
        const testing::ResendPauses pauses(200ms, 1s);
        f.show();
        QTRY_VERIFY(!f.screen->isRefreshingAlerts());
        testing::drainEvents();
        ui_kit::ConfirmDialog* dialog = f.screen->showAddAlertForSymbol("EURUSD", 5, 1.085);
        setTarget(dialog->findChild<markets::QuickAlertForm*>()->targetEdit(), "1.09");
        // The hold has to catch the resends as well as the first create, because the test later
        // waits for a second held request.
        const qint64 held = f.sim->hold("/app/alerts", "POST", 100);
        testing::ShortDeadlines deadlines;
        QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        // The deadlines are shortened for the press alone. They are put back once the create has
        // reached the back end, so that later requests are not cut off early too.
        deadlines.restore();
        const QString unknown = outcome::stillUnknown("Alert EURUSD");
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), unknown, 10000);
        // A second held request is a resend that has gone out and is also waiting for its answer;
        // the message must not have changed because of it.
        QVERIFY(f.sim->waitUntilHeld(held, 2));
        QCOMPARE(snackText(), unknown);

        // The first create and its resend are both let through, yet the back end ends up with one
        // alert, because they belong to the same attempt.
        QVERIFY(f.sim->release(held) >= 2);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), QStringLiteral("Alert set: EURUSD ≥ 1.09000"),
                                  10000);
        QCOMPARE(ActionKeys::instance().size(), 0);
        QCOMPARE(serverAlerts().size(), 1);
        // Retried, since the read that updates the tab's list can finish after the message has
        // appeared.
        QTRY_COMPARE(f.screen->alerts().size(), 1);
    }

    void quickAlertWithoutAPriceOrATarget() {
        f.show();
        QTRY_VERIFY(!f.screen->isRefreshingAlerts());
        testing::drainEvents();
        AlertAnswers answers("/app/alerts");
        // A row without a quote hands in 0.
        ui_kit::ConfirmDialog* dialog = f.screen->showAddAlertForSymbol("XAUUSD", 2, 0);
        auto* edit = dialog->findChild<markets::QuickAlertForm*>()->targetEdit();
        QCOMPARE(edit->text(), QStringLiteral("0.00"));
        // A target of 0 closes the dialog and sends nothing.
        QPointer<ui_kit::ConfirmDialog> guard(dialog);
        QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        QVERIFY(!guard || guard->isFinished());
        // Gives a request wrongly sent by the first dialog the time to go out, so that it would
        // show in the count at the end.
        testing::drainEvents();
        // Any positive target is then above the price handed in.
        dialog = f.screen->showAddAlertForSymbol("XAUUSD", 2, 0);
        setTarget(dialog->findChild<markets::QuickAlertForm*>()->targetEdit(), "0.5");
        QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QStringLiteral("Alert set: XAUUSD ≥ 0.50"));
        // Waiting for the count also means that the create is complete before the back end is
        // asked for its alerts, whose own read would raise the number.
        QTRY_COMPARE(answers.count(), 2); // this create and the read after it
        QCOMPARE(serverAlerts().at(0)["direction"].toString(), QStringLiteral("ABOVE"));
    }
};

BRENVOX_TEST_MAIN(TestPriceAlerts)

} // namespace price_alerts_suite

#include "tst_price_alerts.moc"
