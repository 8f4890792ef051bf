// The trading accounts, the daily bars of the watched symbols and the two selected accounts.

#include "app/startup.h"
#include "providers/desktop_selected_account.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "services/api_service.h"
#include "support/suite_registry.h"

#include "session/session_fixtures.h"
#include "shared_state_fixture.h"

#include <stdexcept>

namespace accounts_suite {

using namespace shared_state_testing;

namespace {

// An id that cannot be read becomes -1 and keeps its place, so a bad record shows up in a
// comparison instead of making the list shorter. Order and repeats are kept.
QList<qint64> idsOf(const QJsonArray& accounts) {
    QList<qint64> ids;
    for (const QJsonValue& a : accounts)
        ids << records::account::id(a.toObject()).value_or(-1);
    return ids;
}

} // namespace

// One fixture serves all test functions: initTestCase starts it, init gives each function a fresh
// run and cleanup finishes that run. Qt Test runs uniqueAccounts once for each row of
// uniqueAccounts_data.
class TestAccounts : public QObject {
    Q_OBJECT

    SharedStateFixture f;

    // Reads the provider again and again, with events running in between, until it is no longer
    // loading. A settled value may still carry an error, so callers check hasError themselves.
    // After a timeout the failure is recorded, but the last value, still loading, is returned.
    state::AsyncValue<QJsonArray> accountsWhenSettled() {
        state::AsyncValue<QJsonArray> value;
        // QTRY_VERIFY leaves its function with a plain return when it fails, which a function with
        // a result does not allow; the lambda gives it a void one to leave.
        [&] { QTRY_VERIFY(!(value = f.scope->read(userAccountsProvider)).isLoading); }();
        return value;
    }

private slots:
    void initTestCase() { QVERIFY(f.start(41)); }
    void init() {
        // The seed is a global that outlives the scope. Without the reset, the 12 seeded by the
        // restart test would be the starting choice of the next test, which expects 0.
        initialSelectedAccountId = 0;
        f.freshRun();
    }
    void cleanup() { f.finish(); }
    void cleanupTestCase() { f.stop(); }

    // --- Trading accounts ------------------------------------------------------------------

    void uniqueAccounts_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<qint64>>("ids"); // empty: the list is refused
        QTest::addColumn<QString>("firstBalance");

        // A repeated id keeps its first position but takes the later record: 7, 9, 7 becomes 7, 9,
        // and the balance of 7 is 2, not 1.
        QTest::newRow("7, 9, 7") << "[{'id':7,'balance':1},{'id':9},{'id':7,'balance':2}]"
                                 << QList<qint64>{7, 9} << "2";
        QTest::newRow("id as a text of digits")
            << "[{'id':'7','balance':1},{'id':7,'balance':3}]" << QList<qint64>{7} << "3";
        QTest::newRow("empty") << "[]" << QList<qint64>{} << "";
        // One bad id refuses the whole list, although the record with id 7 is fine.
        QTest::newRow("id that is no integer")
            << "[{'id':7},{'id':'seven'}]" << QList<qint64>{} << "error";
        QTest::newRow("no id") << "[{'balance':1}]" << QList<qint64>{} << "error";
    }
    void uniqueAccounts() {
        QFETCH(QString, answer);
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, firstBalance);
        const QJsonArray list = parse(J(answer)).toArray();
        // The ids column is empty both for a refused list and for a valid empty one; only the word
        // "error" here tells the two apart.
        if (firstBalance == "error") {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, market::uniqueAccounts(list));
            return;
        }
        const QJsonArray unique = market::uniqueAccounts(list);
        QCOMPARE(idsOf(unique), ids);
        if (!ids.isEmpty())
            QCOMPARE(records::text(unique[0].toObject(), "balance").value_or(""), firstBalance);
    }

    void accountsFollowTheSession() {
        // Signed out: an empty list without a request.
        QObject owner;
        f.scope->watch(userAccountsProvider, &owner, [](const state::AsyncValue<QJsonArray>&) {});
        QCOMPARE(accountsWhenSettled().valueOr({}), QJsonArray());
        QVERIFY(f.sim->lastRequest("/app/accounts").isEmpty());

        QVERIFY(f.signIn());
        QTRY_COMPARE(accountsWhenSettled().valueOr({}).size(), 3);
        const QList<qint64> ids = idsOf(accountsWhenSettled().value());
        QVERIFY(ids.contains(f.accountId("RAW")) && ids.contains(f.accountId("DEMO")));
        QCOMPARE(f.sim->lastRequest("/app/accounts")["query"].toObject()["userId"].toString(),
                 QString::number(f.userId()));

        // An invalidation reads again; repeated ids are merged, a bad id is an error.
        RequestCounter accounts(*f.sim, "/app/accounts");
        // The scripted answers are used up in order, one per read: this one by the first
        // invalidation, the one with the bad id by the second.
        accounts.answer(200, J("{'status':'ok','data':[{'id':7,'balance':1},{'id':9},"
                               "{'id':7,'balance':2}]}"));
        accounts.answer(200, J("{'status':'ok','data':[{'id':7},{'id':'x'}]}"));
        f.scope->invalidate(userAccountsProvider);
        QTRY_COMPARE(idsOf(accountsWhenSettled().valueOr({})), QList<qint64>({7, 9}));
        QCOMPARE(accountsWhenSettled().value()[0].toObject()["balance"].toInteger(), 2);
        f.scope->invalidate(userAccountsProvider);
        QTRY_VERIFY(accountsWhenSettled().hasError());

        // A read that fails or times out keeps the last list, marked by the error: never an
        // empty one.
        accounts.answer(200, J("{'status':'ok','data':[{'id':7},{'id':9}]}"));
        // Replaces the error left by the bad id with a good list, so the failures below have a
        // known 7, 9 to keep.
        f.scope->invalidate(userAccountsProvider);
        QTRY_COMPARE(idsOf(accountsWhenSettled().valueOr({})), QList<qint64>({7, 9}));
        for (const int status : {500, 503}) {
            accounts.answer(status, J("{'status':'error'}"));
            f.scope->invalidate(userAccountsProvider);
            QTRY_VERIFY(accountsWhenSettled().hasError());
            QCOMPARE(idsOf(accountsWhenSettled().valueOr({})), QList<qint64>({7, 9}));
        }
        const qint64 held = f.sim->hold("/app/accounts", "GET", 1);
        ApiClient& client = ApiService::instance().mainClient();
        const ClientTimeouts usual = client.timeouts();
        ClientTimeouts shortLimit = usual;
        // The held request gets no answer, so this limit has to run out. It is set before the
        // invalidation sends the read, and the usual limits are put back afterwards because the
        // client is shared through the ApiService instance.
        shortLimit.total = std::chrono::milliseconds(300);
        client.setTimeouts(shortLimit);
        f.scope->invalidate(userAccountsProvider);
        QVERIFY(f.sim->waitUntilHeld(held));
        QTRY_VERIFY(accountsWhenSettled().hasError());
        client.setTimeouts(usual);
        f.sim->release(held);
        QCOMPARE(idsOf(accountsWhenSettled().valueOr({})), QList<qint64>({7, 9}));

        // Signing out gives the empty list again.
        QVERIFY(testing::await(f.scope->notifier(authProvider).logout()));
        // Compares the optional itself: valueOr({}) would also give an empty list if there were no
        // value at all.
        QTRY_COMPARE(accountsWhenSettled().data, std::optional<QJsonArray>(QJsonArray()));
        QVERIFY(!accountsWhenSettled().hasError());
    }

    // --- Daily bars --------------------------------------------------------------------------

    void dailyBarsRunSixAtATime() {
        // The first symbol is held back; the seventh may only be asked once it has answered.
        const qint64 first = f.sim->hold("/charts/EURUSD");
        // The order matters: the first six symbols form one batch and US30 is left for the next.
        // EURUSD alone keeps the first batch open.
        f.scope->notifier(watchlistSymbolsProvider)
            .set({"EURUSD", "GBPUSD", "XAUUSD", "NOPE", "USDJPY", "BTCUSD", "US30"});
        QObject owner;
        state::AsyncValue<DailyCandleMap> bars;
        f.scope->watch(dailyCandlesProvider, &owner,
                       [&](const state::AsyncValue<DailyCandleMap>& v) { bars = v; });
        QVERIFY(f.sim->waitUntilHeld(first));
        // These five can only be asked while EURUSD is still held if the requests of a batch run
        // side by side.
        for (const QString symbol : {"GBPUSD", "XAUUSD", "NOPE", "USDJPY", "BTCUSD"})
            QTRY_VERIFY2(!f.sim->lastRequest("/charts/" + symbol).isEmpty(), qPrintable(symbol));
        // Lets pending work run first, so that a request for US30 sent too early would have its
        // chance to show.
        testing::drainEvents();
        QVERIFY(f.sim->lastRequest("/charts/US30").isEmpty());
        QVERIFY(bars.isLoading);
        QCOMPARE(f.sim->release(first), 1);

        QTRY_VERIFY_WITH_TIMEOUT(!bars.isLoading, 10000);
        // NOPE is left out without spoiling the others, and US30 from the second batch is merged
        // in. The keys come in alphabetical order, not in that of the watchlist.
        QCOMPARE(bars.value().keys(),
                 QStringList({"BTCUSD", "EURUSD", "GBPUSD", "US30", "USDJPY", "XAUUSD"}));
        QVERIFY(records::candle::close(bars.value()["US30"]).has_value());
        const QJsonObject eurusd = f.sim->lastRequest("/charts/EURUSD");
        QCOMPARE(eurusd["query"].toObject()["timeframe"].toString(), QStringLiteral("1d"));
        QCOMPARE(eurusd["query"].toObject()["limit"].toString(), QStringLiteral("2"));

        // Every request failing leaves an empty map, not an error.
        QVERIFY(f.sim->injectFault({{"path", "/charts/*"}, {"status", 500}}) > 0);
        f.scope->invalidate(dailyCandlesProvider);
        QTRY_VERIFY(!bars.isLoading);
        QCOMPARE(bars.value(), DailyCandleMap());
        // Checked apart from the value, since an AsyncValue can hold data and an error together,
        // as the account list does after a failed read.
        QVERIFY(!bars.hasError());
    }

    // --- Selected accounts ---------------------------------------------------------------------

    void phoneSelectionSurvivesARestartAndTheDesktopOneDoesNot() {
        app::seedSelectedAccount();
        QCOMPARE(f.scope->read(selectedAccountProvider), 0);
        QCOMPARE(f.scope->read(desktopSelectedAccountProvider), 0);

        f.scope->notifier(desktopSelectedAccountProvider).set(33);
        // select reports whether the choice was stored; failedStoreKeepsTheChoiceInMemory covers
        // the false case.
        QVERIFY(f.scope->notifier(selectedAccountProvider).select(12));
        QCOMPARE(f.scope->read(selectedAccountProvider), 12);
        QCOMPARE(platform::Preferences::instance().getInt("selected_account_id"), 12);

        // A new run: the seed comes from the store before the providers start.
        f.scope.reset();
        // Cleared so that the 12 read below can only have come from the preferences.
        initialSelectedAccountId = 0;
        f.scope = std::make_unique<state::ProviderScope>();
        app::seedSelectedAccount();
        QCOMPARE(f.scope->read(selectedAccountProvider), 12);
        QCOMPARE(f.scope->read(desktopSelectedAccountProvider), 0);
    }

    // The watcher gets the current 0 at once, then 5 from the first select; the second select adds
    // nothing to the list.
    void selectingTheSameAccountWritesButAnnouncesNothing() {
        QObject owner;
        QList<qint64> seen;
        f.scope->watch(selectedAccountProvider, &owner, [&](qint64 id) { seen << id; });
        f.scope->notifier(selectedAccountProvider).select(5);
        // With the stored value gone, the 5 found at the end must have been written by the second
        // select.
        platform::Preferences::instance().remove("selected_account_id");
        f.scope->notifier(selectedAccountProvider).select(5);
        QCOMPARE(seen, QList<qint64>({0, 5}));
        QCOMPARE(platform::Preferences::instance().getInt("selected_account_id"), 5);
    }

    // The new choice is announced and stays readable even though select returns false: the watcher
    // sees 0, then 8.
    void failedStoreKeepsTheChoiceInMemory() {
        QList<qint64> seen;
        QObject owner;
        f.scope->watch(selectedAccountProvider, &owner, [&](qint64 id) { seen << id; });
        {
            session_testing::BrokenPreferences broken;
            QVERIFY(!f.scope->notifier(selectedAccountProvider).select(8));
        }
        QCOMPARE(seen, QList<qint64>({0, 8}));
        QCOMPARE(f.scope->read(selectedAccountProvider), 8);
    }
};

BRENVOX_TEST_MAIN(TestAccounts)

} // namespace accounts_suite

#include "tst_accounts.moc"
