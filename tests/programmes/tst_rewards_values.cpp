// The rewards page's readings without a UI: the header figures, the merged history with its
// dates, a contest's days left and prizes, the leaderboard rows and the load loop's handling of
// a step that fails.

#include "screens/programmes/rewards_values.h"
#include "services/api_exception.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QJsonDocument>
#include <QtTest>

#include <cstdlib>
#include <ctime>

namespace rewards_values_suite {

namespace {

// Takes element 0 of a one-element array to get a single value out of a literal. A literal that
// does not parse leaves an empty array, so the result is an undefined value and no error is
// raised.
QJsonValue jv(const QByteArray& json) {
    // Wrapped so that scalars parse too.
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}

// A load step that notes its name and ends well. The name is passed by value so that the coroutine
// owns its copy; the list is only pointed to and must outlive the step.
QCoro::Task<> succeed(QStringList* ran, QString name) {
    ran->append(name);
    co_return;
}

// A load step that notes its name and then fails. The unreachable co_return is what makes the
// function a coroutine: without it the exception would leave the call itself instead of being
// delivered to whoever awaits the task.
QCoro::Task<> fail(QStringList* ran, QString name) {
    ran->append(name);
    throw ApiException(QStringLiteral("boom"));
    co_return;
}

} // namespace

// Each reading is a free function of the rewards namespace that takes JSON and returns plain
// values, so the tests call it directly and compare the texts shown. The two load tests at the end
// run coroutines through testing::await instead. Test data favours values of the wrong type, since
// the readings must give a fallback for those rather than fail.
class TestRewardsValues : public QObject {
    Q_OBJECT

private slots:
    // The zone is UTC+14: 2025-03-05T10:00:00Z is already midnight of 6 March there, so a local
    // reading would show 6/3/2025 where the history tests expect 5/3/2025.
    void initTestCase() {
        // Far from UTC, so that reading a time in the local zone would move its date.
        qputenv("TZ", "Pacific/Kiritimati");
        // Makes the C library take up the changed variable at once, before a test converts a time.
        tzset();
    }

    void header_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("needed"); // empty: no next tier
        // Progress is the part of the way between the two minimums: (1500 - 1000) / (5000 - 1000)
        // = 0.125. The missing sum is 5000 - 1500 = 3500.
        QTest::addRow("on the way to Gold") << QByteArray(R"({"total_equity":1500,"min_equity":1000,
                              "next_tier":{"name":"Gold","min_equity":5000}})")
                                            << 0.125 << "$3500 to Gold";
        QTest::addRow("numbers as texts")
            << QByteArray(R"({"total_equity":"1500","min_equity":"1000",
                              "next_tier":{"name":"Gold","min_equity":"5000"}})")
            << 0.125 << "$3500 to Gold";
        // The plain formula would give 8000 / 4000 = 2 and a missing sum of -4000; the expected
        // values are held at 1 and 0.
        QTest::addRow("past the next minimum")
            << QByteArray(R"({"total_equity":9000,"min_equity":1000,
                              "next_tier":{"name":"Gold","min_equity":5000}})")
            << 1.0 << "$0 to Gold";
        // The formula would give -500 / 4000, so progress is held at 0. The missing sum still
        // counts from the real equity: 5000 - 500 = 4500.
        QTest::addRow("below the current minimum")
            << QByteArray(R"({"total_equity":500,"min_equity":1000,
                              "next_tier":{"name":"Gold","min_equity":5000}})")
            << 0.0 << "$4500 to Gold";
        // The distance between the minimums is 0 and cannot be divided by. Progress then counts as
        // full, although 500 is still missing.
        QTest::addRow("next minimum not above the current")
            << QByteArray(R"({"total_equity":500,"min_equity":1000,
                              "next_tier":{"name":"Gold","min_equity":1000}})")
            << 1.0 << "$500 to Gold";
        QTest::addRow("next tier null")
            << QByteArray(R"({"total_equity":500,"next_tier":null})") << 1.0 << "";
        QTest::addRow("next tier a text")
            << QByteArray(R"({"total_equity":500,"next_tier":"Gold"})") << 1.0 << "";
        // An object without a name counts as no next tier at all, like null, a text or an absent
        // key.
        QTest::addRow("next tier without a name")
            << QByteArray(R"({"total_equity":500,"next_tier":{"min_equity":5000}})") << 0.0 << "";
        QTest::addRow("next tier absent") << QByteArray(R"({"total_equity":500})") << 1.0 << "";
    }
    void header() {
        QFETCH(QByteArray, status);
        QFETCH(double, progress);
        QFETCH(QString, needed);
        const rewards::Header h = rewards::readHeader(QJsonDocument::fromJson(status).object());
        // An empty text in the needed column stands for no next tier. Progress and the line are
        // compared only when there is one, so the progress given in those rows has no effect.
        QCOMPARE(h.next.has_value(), !needed.isEmpty());
        if (h.next) {
            QCOMPARE(h.progress, progress);
            QCOMPARE(rewards::stillNeededLine(h), needed);
        }
    }

    void headerFallbacks() {
        // With no status at all the header still has something to show: the Bronze tier, 0 percent
        // and no next tier.
        const rewards::Header none = rewards::readHeader(std::nullopt);
        QCOMPARE(none.tierName, QStringLiteral("Bronze"));
        QCOMPARE(none.cashbackPct, QStringLiteral("0"));
        QVERIFY(!none.next);
        // The equity line shows whole dollars, so the 0.4 disappears.
        QCOMPARE(rewards::equityLine("Equity", 1250.4), QStringLiteral("Equity: $1250"));
        // Shown as sent: the text keeps its zeros, the number its shortest form.
        QCOMPARE(rewards::readHeader(QJsonObject{{"cashback_pct", "12.50"}}).cashbackPct,
                 QStringLiteral("12.50"));
        QCOMPARE(rewards::readHeader(QJsonObject{{"cashback_pct", 12.5}}).cashbackPct,
                 QStringLiteral("12.5"));
    }

    void tierLook() {
        QCOMPARE(rewards::tierColor("GOLD"), QColor::fromRgba(0xFFFFD700));
        // The same colour as for GOLD above: the case of the name does not matter here.
        QCOMPARE(rewards::tierColor("Gold"), QColor::fromRgba(0xFFFFD700));
        QCOMPARE(rewards::tierColor("VIP"), QColor::fromRgba(0xFF8B00FF));
        QCOMPARE(rewards::tierColor("Diamond"), QColor(Qt::white));
        QCOMPARE(rewards::tierIcon("crown"), rewards::TierIcon::premium);
        QCOMPARE(rewards::tierIcon("Star"), rewards::TierIcon::shield);
    }

    // Mixes one bonus with two cashback entries to check the order, the texts of both kinds and an
    // entry with hardly any usable data.
    void historyOrderAndDates() {
        const QJsonArray cashback{QJsonObject{{"amount", 12.5},
                                              {"lots", 2},
                                              {"tier_name", "Gold"},
                                              {"created_at", "2025-03-05T10:00:00Z"}},
                                  QJsonObject{{"amount", "x"}, {"lots", 1}}};
        // Bonus records carry their amount under bonus_amount and a percentage in place of lots,
        // so the merge has to read the two lists differently. The amount is a text here and a
        // number in the cashback list, yet both must show as +$12.50.
        const QJsonArray bonus{QJsonObject{{"bonus_amount", "12.5"},
                                           {"bonus_pct", 10},
                                           {"tier_name", "Gold"},
                                           {"created_at", "2025-03-06T09:00:00Z"}}};
        const auto entries = rewards::mergeHistory(cashback, bonus);
        // The entry without a date and with the amount "x" is kept, not dropped.
        QCOMPARE(entries.size(), 3);
        // Newest first over both lists: the bonus of 6 March comes before the cashback of 5 March,
        // although cashback is the first argument.
        QVERIFY(entries[0].bonus);
        QCOMPARE(rewards::historyTitle(entries[0]), QStringLiteral("Deposit Bonus \u2014 10%"));
        QCOMPARE(rewards::historySubtitle(entries[0]), QStringLiteral("Gold tier \u2022 6/3/2025"));
        QCOMPARE(rewards::historyAmount(entries[0].amount), QStringLiteral("+$12.50"));
        QCOMPARE(rewards::historyTitle(entries[1]), QStringLiteral("Cashback \u2014 2 lots"));
        QCOMPARE(rewards::historySubtitle(entries[1]), QStringLiteral("Gold tier \u2022 5/3/2025"));
        QCOMPARE(rewards::historyAmount(entries[1].amount), QStringLiteral("+$12.50"));
        // Without a date it sorts last; an unreadable amount shows as 0.
        QVERIFY(entries[2].date.isEmpty());
        QCOMPARE(rewards::historyAmount(entries[2].amount), QStringLiteral("+$0.00"));
    }

    // Dates show as day/month/year without leading zeros. A text that cannot be read gives an
    // empty text.
    void historyDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addRow("utc") << "2025-03-05T10:00:00Z"
                             << "5/3/2025";
        // 01:00 at +05:00 is 20:00 UTC on the day before, hence 4 March.
        QTest::addRow("offset read in utc") << "2025-03-05T01:00:00+05:00"
                                            << "4/3/2025";
        // Without a zone the written day stays. Taking it as UTC and turning it to the test's zone
        // would give 13:30 on 6 March.
        QTest::addRow("no zone as written") << "2025-03-05T23:30:00"
                                            << "5/3/2025";
        // One second before the year ends in UTC; a local reading would land on 1/1/2026.
        QTest::addRow("fraction") << "2025-12-31T23:59:59.123Z"
                                  << "31/12/2025";
        QTest::addRow("date only") << "2025-03-05"
                                   << "5/3/2025";
        QTest::addRow("unreadable") << "yesterday"
                                    << "";
        QTest::addRow("empty") << ""
                               << "";
    }
    void historyDate() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(rewards::historyDate(text), shown);
    }

    void contestDays_data() {
        QTest::addColumn<QJsonValue>("end");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<bool>("ended");
        // A fixed present keeps the rows independent of the clock. contestDays() builds the same
        // moment again, and the two must stay equal because the end times are offsets from it.
        const QDateTime now = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
        const auto in = [&now](qint64 hours) {
            return QJsonValue(now.addSecs(hours * 3600).toString(Qt::ISODate));
        };
        // Days are whole and cut toward zero: 36 hours is 1.5 days and 47 hours almost 2, and both
        // give 1.
        QTest::addRow("36 hours") << in(36) << qint64(1) << false;
        QTest::addRow("1 day 23 hours") << in(47) << qint64(1) << false;
        // A contest still running for less than a day is not over.
        QTest::addRow("20 hours") << in(20) << qint64(0) << false;
        // -5 hours also cuts to 0 days, the same number as the running contest with 20 hours left.
        // That is why ended is a value of its own and cannot be told from days.
        QTest::addRow("5 hours ago") << in(-5) << qint64(0) << true;
        QTest::addRow("3 days ago") << in(-72) << qint64(-3) << true;
        // A missing or unreadable end counts as ended with 0 days.
        QTest::addRow("absent") << QJsonValue() << qint64(0) << true;
        QTest::addRow("unreadable") << QJsonValue("soon") << qint64(0) << true;
    }
    void contestDays() {
        QFETCH(QJsonValue, end);
        QFETCH(qint64, days);
        QFETCH(bool, ended);
        const QDateTime now = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
        const rewards::ContestDays d = rewards::contestDays(end, now);
        QCOMPARE(d.days, days);
        QCOMPARE(d.ended, ended);
    }

    // The pool may come as a JSON array or as a text holding one. Whatever is neither must give an
    // empty list.
    void prizes_data() {
        QTest::addColumn<QJsonValue>("pool");
        QTest::addColumn<QStringList>("chips");
        const QString quoted =
            QStringLiteral(R"([{"place":"1","prize":"$500"},{"place":"2","prize":"$250"}])");
        // Puts a backslash before each quote, as in a text that was encoded as JSON twice:
        // {"place":"1"} becomes {\"place\":\"1\"}.
        QString slashed = quoted;
        slashed.replace(QStringLiteral("\""), QStringLiteral("\\\""));
        QTest::addRow("quoted text") << QJsonValue(quoted) << QStringList{"1st: $500", "2nd: $250"};
        QTest::addRow("quoted twice")
            << QJsonValue(slashed) << QStringList{"1st: $500", "2nd: $250"};
        QTest::addRow("spaces and a later key wins")
            << QJsonValue(R"([{ "prize" : "$1" , "prize":"$2" }])") << QStringList{"1st: $2"};
        // At most three chips are made, so the fourth amount is left out. These entries name no
        // place; the ordinal comes from their position.
        QTest::addRow("four amounts")
            << jv(R"([{"amount":500},{"amount":250},{"amount":100},{"amount":50}])")
            << QStringList{"1st: 500", "2nd: 250", "3rd: 100"};
        // When an entry has both keys, prize wins over amount. The empty object keeps its chip,
        // with nothing after the ordinal.
        QTest::addRow("prize before amount")
            << jv(R"([{"prize":"Car","amount":1},{"amount":2},{}])")
            << QStringList{"1st: Car", "2nd: 2", "3rd: "};
        // Inside a text only quoted prizes are read: the bare 500 leaves the chip empty, whereas a
        // number under amount in a real array is shown.
        QTest::addRow("text with numbers")
            << QJsonValue(R"([{"place":1,"prize":500}])") << QStringList{"1st: "};
        QTest::addRow("starts with a brace") << QJsonValue(R"({"prize":"$500"})") << QStringList{};
        // The text must begin with the bracket itself; one leading blank is enough to give no
        // chips.
        QTest::addRow("blank first") << QJsonValue(R"( [{"prize":"$500"}])") << QStringList{};
        QTest::addRow("empty text") << QJsonValue("") << QStringList{};
        QTest::addRow("number") << QJsonValue(500) << QStringList{};
        QTest::addRow("map") << jv(R"({"prize":"$500"})") << QStringList{};
        QTest::addRow("absent") << QJsonValue() << QStringList{};
        QTest::addRow("braces across a line")
            << QJsonValue("[{\"prize\":\n\"$5\"}]") << QStringList{};
    }
    void prizes() {
        QFETCH(QJsonValue, pool);
        QFETCH(QStringList, chips);
        QCOMPARE(rewards::prizeChips(pool), chips);
    }

    void contestRecord() {
        // Wrong types are not converted: the id "7x" gives no id, and the text "true" is not the
        // boolean true. The type is turned to capitals and 12.0 shows without a fraction.
        const rewards::Contest c = rewards::readContest(QJsonObject{
            {"id", "7x"}, {"joined", "true"}, {"type", "lots"}, {"participants", 12.0}});
        QVERIFY(!c.id);
        QVERIFY(!c.joined);
        QCOMPARE(c.type, QStringLiteral("LOTS"));
        QCOMPARE(c.participants, QStringLiteral("12"));
        // A missing description stays distinguishable from an empty one, while a missing title
        // simply becomes an empty text.
        QVERIFY(!c.description);
        QCOMPARE(c.title, QString());
        const rewards::Contest d =
            rewards::readContest(QJsonObject{{"id", 3}, {"joined", true}, {"description", "x"}});
        QCOMPARE(d.id, std::optional<qint64>(3));
        QVERIFY(d.joined);
        // Neither type nor participants was sent, so these are the defaults.
        QCOMPARE(d.type, QStringLiteral("PNL"));
        QCOMPARE(d.participants, QStringLiteral("0"));
        QCOMPARE(d.description, std::optional<QString>("x"));
    }

    // Builds 25 regular rows and then spoils three of them, one for each fallback. The scores
    // equal the index, which makes the untouched rows easy to check.
    void leaderboard() {
        QJsonArray rows;
        for (int i = 0; i < 25; ++i)
            rows.append(
                QJsonObject{{"rank", i + 1}, {"name", QString("T%1").arg(i)}, {"score", i}});
        QJsonObject first = rows[0].toObject();
        first["rank"] = "1"; // a text: shown, but not gold
        // toObject() returns a copy, so the changed row has to be put back into the array.
        rows[0] = first;
        // Loses its rank and name and gets a score that is no number, but is marked with a real
        // boolean as the user's own row.
        QJsonObject fifth = rows[4].toObject();
        fifth.remove("rank");
        fifth.remove("name");
        fifth["score"] = "n/a";
        fifth["is_me"] = true;
        rows[4] = fifth;
        QJsonObject second = rows[1].toObject();
        // The number 1 earns gold even in second position; the text "true" does not mark the row
        // as the user's own.
        second["rank"] = 1;
        second["is_me"] = "true";
        rows[1] = second;
        const auto shown = rewards::leaderRows(rows);
        // The list is cut to ten rows.
        QCOMPARE(shown.size(), 10);
        QCOMPARE(shown[0].rank, QStringLiteral("1"));
        QVERIFY(!shown[0].gold);
        QVERIFY(shown[1].gold);
        QVERIFY(!shown[1].me);
        // The position, index 4 plus one, stands in for the missing rank.
        QCOMPARE(shown[4].rank, QStringLiteral("5"));
        QCOMPARE(shown[4].name, QStringLiteral("User"));
        QCOMPARE(shown[4].score, QStringLiteral("$0.00"));
        QVERIFY(shown[4].me);
        QCOMPARE(shown[3].score, QStringLiteral("$3.00"));
    }

    void loadStepsCarryOn() {
        QObject owner;
        QStringList ran;
        // The failing step must be logged with its name and the exception's text; the test also
        // fails if this warning never comes.
        QTest::ignoreMessage(QtWarningMsg, "[REWARDS] tiers err: boom");
        const auto done = testing::await(rewards::runLoadSteps(
            &owner, {{"status", [&ran] { return succeed(&ran, "status"); }},
                     {"tiers", [&ran] { return fail(&ran, "tiers"); }},
                     {"contests", [&ran] { return succeed(&ran, "contests"); }}}));
        // True means that the loop reached its end, not that each step succeeded: the one after
        // the failure ran as well.
        QCOMPARE(done, std::optional<bool>(true));
        QCOMPARE(ran, (QStringList{"status", "tiers", "contests"}));
    }

    void loadStepsStopWithTheirOwner() {
        auto owner = std::make_unique<QObject>();
        QStringList ran;
        const auto done = testing::await(rewards::runLoadSteps(
            owner.get(), {{"status",
                           [&ran, &owner] {
                               // Destroys the owner while the first step is being started. That
                               // step still completes and notes its name, but the loop must see
                               // that the owner is gone before it starts the next one.
                               owner.reset();
                               return succeed(&ran, "status");
                           }},
                          {"tiers", [&ran] { return succeed(&ran, "tiers"); }}}));
        // False tells the caller that the loop was cut short.
        QCOMPARE(done, std::optional<bool>(false));
        QCOMPARE(ran, QStringList{"status"});
    }
};

BRENVOX_TEST_MAIN(TestRewardsValues)

} // namespace rewards_values_suite

#include "tst_rewards_values.moc"
