// What the markets tab's sheets decide without widgets: the catalogue search and the
// favourites editor's suggestions, the move of a dragged favourite, the account switch's list
// and titles, the inbox's age texts and the look-up of the item a card shows.

#include "screens/markets/sheet_values.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QTest>

namespace sheet_values_suite {

using namespace markets;

// These tests call plain functions with literal input and compare what they return. Tests with a
// table take their rows from the _data slot of the same name, and times are measured against a
// fixed "now" so that results do not depend on the clock.
class TestMarketsSheetValues : public QObject {
    Q_OBJECT

private slots:
    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The results come in alphabetical order of the symbols, not ranked by how well they
        // match.
        const QStringList g{"DE30",   "EURGBP", "GBPCAD", "GBPCHF", "GBPJPY",
                            "GBPUSD", "XAGUSD", "XAUUSD", "XNGUSD"};
        // Names are searched too: DE30 is "Germany 30", XAUUSD "Gold".
        QTest::newRow("lower g") << "g" << g;
        QTest::newRow("upper G") << "G" << g;
        // Sixteen symbols hold US; the first twelve show.
        QTest::newRow("US, first twelve")
            << "US" << QStringList{"AUDUSD", "BTCUSD", "ETHUSD", "EURUSD", "GBPUSD", "NZDUSD",
                                   "US30",   "US500",  "USDCAD", "USDCHF", "USDJPY", "USOIL"};
        // No symbol contains these letters, so the hit can come from the display name alone.
        QTest::newRow("gold by name") << "gold" << QStringList{"XAUUSD"};
        // An empty text finds nothing. A plain "contains" test would match every symbol here, so
        // the empty case has to be kept apart.
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("nothing") << "zzz" << QStringList();
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(searchResults(text), expected);
    }

    void suggestions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("favorites");
        QTest::addColumn<QStringList>("expected");
        // Symbols only: a name never suggests.
        QTest::newRow("gold") << "gold" << QStringList() << QStringList();
        // Both XAGUSD and XAUUSD contain "xa" whatever the case, and the one already among the
        // favourites is dropped.
        QTest::newRow("favourites left out")
            << "xa" << QStringList{"XAUUSD"} << QStringList{"XAGUSD"};
        QTest::newRow("every match, no cap")
            << "usd" << QStringList{"EURUSD"}
            << QStringList{"AUDUSD", "BTCUSD", "ETHUSD", "GBPUSD", "NZDUSD", "USDCAD",
                           "USDCHF", "USDJPY", "XAGUSD", "XAUUSD", "XNGUSD"};
        QTest::newRow("empty") << "" << QStringList() << QStringList();
    }
    void suggestions() {
        QFETCH(QString, text);
        QFETCH(QStringList, favorites);
        QFETCH(QStringList, expected);
        QCOMPARE(favoriteSuggestions(text, favorites), expected);
    }

    void move_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        // The drop reports places before the row is taken out: first to last reports 5.
        QTest::newRow("first to last") << 0 << 5 << QStringList{"B", "C", "D", "E", "A"};
        // Moving up needs no correction, because taking the row out does not shift the places
        // above it.
        QTest::newRow("last to first") << 4 << 0 << QStringList{"E", "A", "B", "C", "D"};
        // Moving down, the target shrinks by one once the row is out: B leaves place 1, the
        // reported 3 becomes 2, and B lands behind C.
        QTest::newRow("one down") << 1 << 3 << QStringList{"A", "C", "B", "D", "E"};
        QTest::newRow("in place") << 2 << 2 << QStringList{"A", "B", "C", "D", "E"};
        // The reported 3 becomes 2 after the removal, which is where C already was, so the order
        // does not change.
        QTest::newRow("just below itself") << 2 << 3 << QStringList{"A", "B", "C", "D", "E"};
        // A start beyond the five entries leaves the list as it is.
        QTest::newRow("outside") << 7 << 0 << QStringList{"A", "B", "C", "D", "E"};
    }
    void move() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        QCOMPARE(movedFavorite({"A", "B", "C", "D", "E"}, from, to), expected);
    }

    void accountsList() {
        const QJsonArray accounts = QJsonDocument::fromJson(R"([
            {"id": 1, "type": "wallet", "balance": 900},
            {"id": 2, "type": "live", "balance": "15.5", "accountTypeName": "Raw Spread",
             "account_no": "2002"},
            {"id": 3, "type": "live", "balance": 80, "archived": true},
            {"id": 4, "type": "demo", "balance": 10000, "is_strategy": true, "account_no": 4004},
            {"id": 5, "type": "live", "balance": "n/a"},
            {"id": 6, "type": "live", "balance": 15.5, "accountTypeName": "Standard"}
        ])")
                                        .array();
        // The wallet and the archived account are left out, so four of the six remain. Accounts 2
        // and 6 both hold 15.5, one as text and one as a number, and must tie for the order check
        // to mean anything.
        const QList<QJsonObject> shown = switchableAccounts(accounts);
        QList<qint64> ids;
        for (const QJsonObject& a : shown)
            ids << a["id"].toInteger();
        // Highest balance first, equal ones in their order, an unreadable balance as 0.
        QCOMPARE(ids, QList<qint64>({4, 2, 6, 5}));
        // The strategy flag decides the first word, and an account number sent as a JSON number is
        // printed like one sent as text.
        QCOMPARE(accountSwitchTitle(shown[0]), QStringLiteral("Strategy #4004"));
        QCOMPARE(accountSwitchTitle(shown[1]), QStringLiteral("Raw Spread #2002"));
        // No type name reads "Standard" here; no number falls back to the id.
        QCOMPARE(accountSwitchTitle(shown[3]), QStringLiteral("Standard #5"));
        QCOMPARE(accountBalance(shown[1]), 15.5);
        QCOMPARE(accountBalance(shown[3]), 0.0);
    }

    void timeAgoTexts_data() {
        QTest::addColumn<qint64>("secondsBefore");
        QTest::addColumn<QString>("expected");
        QTest::newRow("59 s") << qint64(59) << "now";
        // A time ahead of "now" gives a negative age, which reads like a fresh item and not as
        // "-10m".
        QTest::newRow("future") << qint64(-600) << "now";
        // Ages are cut down to whole units and not rounded: 90 seconds is 1.5 minutes and shows
        // 1m.
        QTest::newRow("90 s") << qint64(90) << "1m";
        QTest::newRow("59 min") << qint64(59 * 60) << "59m";
        QTest::newRow("60 min") << qint64(60 * 60) << "1h";
        QTest::newRow("23 h 59") << qint64(24 * 3600 - 60) << "23h";
        QTest::newRow("25 h") << qint64(25 * 3600) << "1d";
        // One hour short of a week is 6.96 days, cut to 6, the last value before the text changes
        // to a date.
        QTest::newRow("6 d 23 h") << qint64(7 * 86400 - 3600) << "6d";
    }
    void timeAgoTexts() {
        QFETCH(qint64, secondsBefore);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2026, 3, 15), QTime(12, 0));
        QCOMPARE(timeAgo(now.addSecs(-secondsBefore), now), expected);
    }

    void aWeekOldItemShowsItsMonthAndDay() {
        const QDateTime now(QDate(2026, 3, 15), QTime(12, 0));
        // Eight days before 15 March is 7 March, written month first and without leading zeros.
        // The next check shows that the year is left out even when it is the previous one.
        QCOMPARE(timeAgo(now.addDays(-8), now), QStringLiteral("3/7"));
        QCOMPARE(timeAgo(QDateTime(QDate(2025, 11, 2), QTime(9, 0)), now), QStringLiteral("11/2"));
    }

    void inboxTimes_data() {
        QTest::addColumn<QJsonValue>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "now";
        QTest::newRow("unreadable") << QJsonValue("yesterday") << "now";
        // A bare number is not read as a timestamp; it is treated like text that cannot be parsed.
        QTest::newRow("a number") << QJsonValue(12345) << "now";
        QTest::newRow("UTC") << QJsonValue("2026-03-15T09:30:00Z") << "1h";
        // 12:45 at +02:00 is 10:45 UTC, 15 minutes before "now". Ignoring the offset would place
        // the item in the future and show "now".
        QTest::newRow("offset") << QJsonValue("2026-03-15T12:45:00+02:00") << "15m";
    }
    void inboxTimes() {
        QFETCH(QJsonValue, time);
        QFETCH(QString, expected);
        // "Now" is given in UTC so that the ages come out the same in whatever time zone the test
        // runs.
        const QDateTime now(QDate(2026, 3, 15), QTime(11, 0), Qt::UTC);
        InboxItemRecord item{{"title", "x"}};
        // For the "missing" row the key is left out of the record altogether, so that absence
        // itself is tested and not an empty value.
        if (!time.isUndefined())
            item.insert("time", time);
        QCOMPARE(timeAgo(inboxTime(item, now), now), expected);
    }

    void theShownItemIsFoundWhereverItMoved() {
        // The copies below differ from this item in one field each, so every check shows whether
        // that field counts when items are matched.
        const InboxItemRecord a{{"type", "system"}, {"title", "Maintenance"},
                                {"body", "Sunday"}, {"time", "2026-03-15T10:00:00Z"},
                                {"read", true},     {"announcement_id", "7"}};
        InboxItemRecord sameButOtherAnnouncement = a;
        sameButOtherAnnouncement["announcement_id"] = "8";
        InboxItemRecord sameButUnread = a;
        sameButUnread["read"] = false;
        const InboxItemRecord trade{{"type", "trade"},
                                    {"title", "Opened"},
                                    {"body", "EURUSD"},
                                    {"time", "2026-03-15T10:00:00Z"},
                                    {"read", false}};
        // A newer item on top moved the shown one down by one.
        QCOMPARE(findInboxItem({trade, sameButOtherAnnouncement, a}, a), 2);
        // "read" is not part of what identifies an item: it changes while the sheet is open.
        QCOMPARE(findInboxItem({trade, sameButUnread}, a), 1);
        // Gone: nothing matches.
        QCOMPARE(findInboxItem({trade, sameButOtherAnnouncement}, a), -1);
        // An empty list gives the same -1 as a list without a match, so a caller has one case to
        // handle.
        QCOMPARE(findInboxItem({}, a), -1);
    }

    // A balance beyond the money bound shows "—" and orders as none.
    void absurdBalances_data() {
        QTest::addColumn<QJsonValue>("balance");
        QTest::addColumn<QString>("shown");
        QTest::newRow("good") << QJsonValue(1250.5) << "$1250.50";
        QTest::newRow("1e308") << QJsonValue(1e308) << "—";
        QTest::newRow("1e14") << QJsonValue(1e14) << "—";
        QTest::newRow("NaN as text") << QJsonValue("NaN") << "—";
    }
    void absurdBalances() {
        QFETCH(QJsonValue, balance);
        const QJsonObject absurd{{"id", 1}, {"balance", balance}};
        // This account stands first in the input. The other one can get ahead of it only by its
        // balance, as 1250.5 does against 10, while an unusable balance leaves it behind.
        const QJsonObject modest{{"id", 2}, {"balance", 10}};
        QTEST(accountBalanceText(absurd), "shown");
        const QList<QJsonObject> order = switchableAccounts(QJsonArray{modest, absurd});
        // The expected order is derived from the shown text, which ties the two together: a
        // balance displayed as a dash must also sort below 10.
        const bool good = accountBalanceText(absurd) != QStringLiteral("—");
        QCOMPARE(order.first()["id"].toInt(), good ? 1 : 2);
    }
};

// Nothing here draws, loads a font or opens a widget, so the tests need no GUI application.
BRENVOX_TEST_GUILESS_MAIN(TestMarketsSheetValues)

} // namespace sheet_values_suite

#include "tst_sheet_values.moc"
