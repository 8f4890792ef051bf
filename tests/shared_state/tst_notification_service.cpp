// The in-app inbox: its store, its limits, and the announcements it takes from the stand-in.

#include "services/notification_service.h"
#include "support/suite_registry.h"

#include "session/session_fixtures.h"
#include "shared_state_fixture.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace notification_service_suite {

using namespace shared_state_testing;
using platform::Preferences;

namespace {

// Asked for anew at each use, so that no reference outlives the resetInstance() calls around every
// test.
NotificationService& inbox() {
    return NotificationService::instance();
}

// A missing key becomes the JSON text "null" and so an empty list, as does anything else that is
// not a list. An empty result therefore does not tell "never saved" from "saved empty".
QJsonArray storedItems() {
    return parse(Preferences::instance().getString("notifications_v2").value_or("null")).toArray();
}

// Writes past the service, which reads its store only once: call it before the first load(), add()
// or check, or the items go unnoticed.
void storeItems(const QJsonArray& items) {
    Preferences::instance().setString("notifications_v2",
                                      QString::fromUtf8(QJsonDocument(items).toJson()));
}

// Numbered from the top, so "old 0" is the newest and the highest number is the first to fall off
// the end.
QJsonArray tradeItems(int count) {
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(QJsonObject{{"type", "trade"},
                                 {"title", QString("old %1").arg(i)},
                                 {"body", ""},
                                 {"time", "2024-01-01T00:00:00.000"},
                                 {"read", false}});
    return items;
}

// A value that is missing or not a text comes out as an empty string, so lists compared through
// this also check that the service stored texts.
QStringList field(const QList<InboxItemRecord>& items, const QString& key) {
    QStringList values;
    for (const InboxItemRecord& item : items)
        values << item.value(key).toString();
    return values;
}

// Local time carries no zone: 2024-05-02T08:00:00.123 matches, the same with a Z at the end does
// not. Three or six decimals are accepted.
const QRegularExpression localTime(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?$)");

} // namespace

// Checks the inbox both in memory and in the preferences, since a change has to reach the two
// together. Items live under "notifications_v2" and the time of the newest announcement taken
// under "last_announcement_check"; tests seed these keys before the service first loads. Local
// entries come through add(), those of the back end through checkAnnouncements(), and both go on
// top of the same list. changes() and its signal show how often the inbox was saved, which is how
// a test tells a check that found nothing from one that did.
class TestNotificationService : public QObject {
    Q_OBJECT

    SharedStateFixture f;

private slots:
    void initTestCase() { QVERIFY(f.start(61)); }
    void init() {
        f.freshRun();
        // The service keeps its list and its loaded state in the instance; without a new one, a
        // test would see the items of the one before and never read its own seeded store.
        NotificationService::resetInstance();
    }
    void cleanup() {
        NotificationService::resetInstance();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Store -------------------------------------------------------------------------------

    void addKeepsTheNewestFifty() {
        // The store is full at 50, so the new entry makes 51 and "old 49" drops out, leaving "old
        // 48" last.
        storeItems(tradeItems(50));
        QSignalSpy spy(&inbox(), &NotificationService::changesChanged);
        QVERIFY(inbox().add("Position closed", "EURUSD 0.10 lots"));

        const QList<InboxItemRecord> items = inbox().items();
        QCOMPARE(items.size(), 50);
        QCOMPARE(items.first()["type"].toString(), QStringLiteral("trade"));
        QCOMPARE(items.first()["title"].toString(), QStringLiteral("Position closed"));
        QCOMPARE(items.first()["body"].toString(), QStringLiteral("EURUSD 0.10 lots"));
        QCOMPARE(items.first()["read"], QJsonValue(false));
        // Only entries that come from an announcement carry its id.
        QVERIFY(!items.first().contains("announcement_id"));
        QVERIFY2(localTime.match(items.first()["time"].toString()).hasMatch(),
                 qPrintable(items.first()["time"].toString()));
        QCOMPARE(items.last()["title"].toString(), QStringLiteral("old 48"));
        QCOMPARE(storedItems().size(), 50);
        QCOMPARE(storedItems()[0].toObject(), items.first());
        // One add is one change: neither loading the store nor dropping the oldest entry counts
        // separately.
        QCOMPARE(inbox().changes(), 1);
        QCOMPARE(spy.count(), 1);
    }

    void unreadableStoreStartsEmptyAndIsReplaced_data() {
        QTest::addColumn<QString>("stored"); // "#" for a number in place of the text
        QTest::newRow("not JSON") << "[{";
        QTest::newRow("an object") << "{'type':'trade'}";
        // One entry of the wrong kind rejects the whole list; the good first entry is not rescued.
        QTest::newRow("a list holding a number") << "[{'title':'a'},1]";
        QTest::newRow("not a text") << "#";
    }
    void unreadableStoreStartsEmptyAndIsReplaced() {
        QFETCH(QString, stored);
        if (stored == "#")
            Preferences::instance().setInt("notifications_v2", 7);
        else
            Preferences::instance().setString("notifications_v2", J(stored));
        inbox().load();
        // A store that cannot be read still counts as loaded, so the next add() starts from an
        // empty list and overwrites it.
        QVERIFY(inbox().isLoaded());
        QVERIFY(inbox().items().isEmpty());
        QVERIFY(inbox().add("Order modified", "GBPUSD"));
        QCOMPARE(storedItems().size(), 1);
        QCOMPARE(storedItems()[0].toObject()["title"].toString(), QStringLiteral("Order modified"));
    }

    void storeIsReadOnceByTheFirstCall() {
        storeItems(tradeItems(2));
        // Reading the list or the count does not load.
        QVERIFY(inbox().items().isEmpty());
        QCOMPARE(inbox().unreadCount(), 0);
        // add() loads the store before it inserts. If it did not, the two old entries would be
        // missing below and lost with the save.
        QVERIFY(inbox().add("first", ""));
        QVERIFY(inbox().add("second", ""));
        QCOMPARE(field(inbox().items(), "title"),
                 QStringList({"second", "first", "old 0", "old 1"}));
        // The store now holds one item, but load() does not read it a second time, so the four in
        // memory stay.
        storeItems(tradeItems(1));
        inbox().load();
        QCOMPARE(inbox().items().size(), 4);
    }

    void readMarksRemovalAndClearing() {
        // Only the boolean true counts as read. The text 'true' and a missing mark are unread,
        // which with 'b' makes three.
        storeItems(parse(J("[{'title':'a','read':true},{'title':'b','read':false},"
                           "{'title':'c','read':'true'},{'title':'d'}]"))
                       .toArray());
        inbox().load();
        QCOMPARE(inbox().unreadCount(), 3);

        // With four items the valid positions are 0 to 3. One outside them is no failure: the call
        // returns true, but removes and saves nothing.
        QVERIFY(inbox().remove(-1));
        QVERIFY(inbox().remove(4));
        QCOMPARE(inbox().changes(), 0);
        QVERIFY(inbox().remove(1));
        QCOMPARE(field(inbox().items(), "title"), QStringList({"a", "c", "d"}));
        QCOMPARE(storedItems().size(), 3);

        QVERIFY(inbox().markAllRead());
        QCOMPARE(inbox().unreadCount(), 0);
        // This is 'd', which had no read mark at all; marking adds one.
        QCOMPARE(storedItems()[2].toObject()["read"], QJsonValue(true));

        QVERIFY(inbox().clearAll());
        QCOMPARE(storedItems(), QJsonArray());
        QVERIFY(inbox().markAllRead()); // saves even when empty
        // Four saves: the removal of 'b', the first marking, the clearing, and the marking of the
        // empty list. The two removals out of range add none.
        QCOMPARE(inbox().changes(), 4);
    }

    void failedWriteKeepsTheChangeInMemory() {
        // Loaded while the preferences still work, so that only the write fails below.
        inbox().load();
        {
            // Writes fail for as long as this object lives; the braces end that before the checks.
            session_testing::BrokenPreferences broken;
            QVERIFY(!inbox().add("Position closed", ""));
        }
        QCOMPARE(inbox().items().size(), 1);
        // add() returned false and the entry is in the list, but changes() counts only what was
        // saved.
        QCOMPARE(inbox().changes(), 0);
    }

    // --- Announcements ---------------------------------------------------------------------

    void announcementsOfTheBackEnd() {
        QVERIFY(f.signIn());
        QSignalSpy spy(&inbox(), &NotificationService::changesChanged);
        QVERIFY(testing::await(inbox().checkAnnouncements()));
        // With no check recorded yet, the request asks from the start of 1970, which brings every
        // announcement.
        QCOMPARE(f.sim->lastRequest("/app/announcements")["query"].toObject()["since"].toString(),
                 QStringLiteral("1970-01-01T00:00:00Z"));
        // The stand-in's three, the newest last in the answer and so on top.
        const QList<InboxItemRecord> items = inbox().items();
        QCOMPARE(
            field(items, "title"),
            QStringList({"Tighter gold spreads", "Weekend crypto trading", "Welcome to Brenvox"}));
        QCOMPARE(field(items, "type"), QStringList({"system", "system", "system"}));
        QVERIFY(!items[0]["announcement_id"].toString().isEmpty());
        const QString newest = items[0]["time"].toString();
        QCOMPARE(Preferences::instance().getString("last_announcement_check"), newest);
        // Three announcements in one answer are saved together and signalled once.
        QCOMPARE(spy.count(), 1);

        // Nothing newer: nothing written.
        QVERIFY(testing::await(inbox().checkAnnouncements()));
        // The second check asks from the time of the newest entry, so its answer brings nothing
        // new and no second signal.
        QCOMPARE(f.sim->lastRequest("/app/announcements")["query"].toObject()["since"].toString(),
                 newest);
        QCOMPARE(spy.count(), 1);

        f.sim->control("POST", "/announcements", {{"title", "Maintenance"}, {"message", "Sunday"}});
        QVERIFY(testing::await(inbox().checkAnnouncements()));
        QCOMPARE(field(inbox().items(), "title").first(), QStringLiteral("Maintenance"));
        QCOMPARE(inbox().items().size(), 4);
        // Comparing as text works because both times are written in the same form, year first.
        QVERIFY(Preferences::instance().getString("last_announcement_check").value() > newest);
        QCOMPARE(storedItems().size(), 4);
    }

    void announcementAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("ids"); // the inbox's announcement ids afterwards, top first
        QTest::addColumn<QString>("lastCheck"); // "last_announcement_check" afterwards
        QTest::addColumn<int>("changes");

        const QString before = "2024-01-01T00:00:00.000Z";
        // Each entry goes on top of the one before, so the order follows the answer, not the
        // dates: April (12) ends above May (11). The recorded time is the latest of them, May,
        // although April was read last.
        QTest::newRow("May then April")
            << 200
            << "{'data':[{'id':11,'title':'May','created_at':'2024-05-02T08:00:00.000Z'},"
               "{'id':12,'title':'April','created_at':'2024-04-02T08:00:00.000Z'}]}"
            << QStringList({"12", "11", "1"}) << "2024-05-02T08:00:00.000Z" << 1;
        // The id '1' is already in the inbox. Its June date must not move the recorded time, as
        // nothing was taken.
        QTest::newRow("known id is skipped and moves nothing")
            << 200 << "{'data':[{'id':'1','created_at':'2024-06-01T00:00:00.000Z'}]}"
            << QStringList({"1"}) << before << 0;
        // The number 13 and the text '13' are the same id. The second is skipped along with its
        // date, so the time stays at February, not March.
        QTest::newRow("id repeated within the answer")
            << 200
            << "{'data':[{'id':13,'created_at':'2024-02-01T00:00:00.000Z'},"
               "{'id':'13','created_at':'2024-03-01T00:00:00.000Z'}]}"
            << QStringList({"13", "1"}) << "2024-02-01T00:00:00.000Z" << 1;
        // An entry without a date is still taken, but there is nothing to move the recorded time
        // to.
        QTest::newRow("no time") << 200 << "{'data':[{'id':14}]}" << QStringList({"14", "1"})
                                 << before << 1;
        QTest::newRow("empty list")
            << 200 << "{'status':'ok','data':[]}" << QStringList({"1"}) << before << 0;
        QTest::newRow("no data") << 200 << "{'status':'ok'}" << QStringList({"1"}) << before << 0;
        QTest::newRow("data not a list")
            << 200 << "{'data':{'id':15}}" << QStringList({"1"}) << before << 0;
        // One text in the list rejects the answer as a whole: 16 is not added and its date is not
        // recorded.
        QTest::newRow("list with a text")
            << 200 << "{'data':[{'id':16,'created_at':'2024-07-01T00:00:00.000Z'},'x']}"
            << QStringList({"1"}) << before << 0;
        QTest::newRow("refused") << 500 << "{'status':'error','error':'down'}" << QStringList({"1"})
                                 << before << 0;
    }
    void announcementAnswers() {
        QFETCH(int, status);
        QFETCH(QString, answer);
        QFETCH(QStringList, ids);
        QFETCH(QString, lastCheck);
        QFETCH(int, changes);
        QVERIFY(f.signIn());
        const QString before = "2024-01-01T00:00:00.000Z";
        // Has to be the same text as `before` in the rows, which expect it back wherever nothing
        // moves the time.
        Preferences::instance().setString("last_announcement_check", before);
        storeItems(parse(J("[{'type':'system','title':'Known','time':'2023-12-01T00:00:00.000Z',"
                           "'read':true,'announcement_id':'1'}]"))
                       .toArray());
        RequestCounter announcements(*f.sim, "/app/announcements");
        announcements.answer(status, J(answer));

        // Must hold in every row, the refused one included: an answer that cannot be used is not
        // an error for the caller.
        QVERIFY(testing::await(inbox().checkAnnouncements()));
        QCOMPARE(f.sim->lastRequest("/app/announcements")["query"].toObject()["since"].toString(),
                 before);
        QCOMPARE(field(inbox().items(), "announcement_id"), ids);
        QCOMPARE(Preferences::instance().getString("last_announcement_check"), lastCheck);
        QCOMPARE(inbox().changes(), changes);
        QCOMPARE(storedItems().size(), changes ? ids.size() : 1);

        const InboxItemRecord top = inbox().items().first();
        // This row's announcement has nothing but an id, so it shows what fills the gaps: a
        // standard title, an empty body, a local time and unread.
        if (QTest::currentDataTag() == QLatin1String("no time")) {
            QCOMPARE(top["title"].toString(), QStringLiteral("Announcement"));
            QCOMPARE(top["body"].toString(), QString());
            QVERIFY(localTime.match(top["time"].toString()).hasMatch());
            QCOMPARE(top["read"], QJsonValue(false));
        }
    }

    void addDuringACheckLosesNothing() {
        QVERIFY(f.signIn());
        RequestCounter announcements(*f.sim, "/app/announcements");
        announcements.answer(
            200, J("{'data':[{'id':21,'title':'News','created_at':'2024-05-01T00:00:00.000Z'}]}"),
            400);
        // Started but not awaited, so the add() below runs while the answer is still on its way.
        auto check = inbox().checkAnnouncements();
        QVERIFY(inbox().add("Position closed", ""));
        QVERIFY(testing::await(std::move(check)));
        // The answer has to be merged into the list as it is on arrival. Had the check kept the
        // list from its start, its save would have wiped out "Position closed".
        QCOMPARE(field(inbox().items(), "title"), QStringList({"News", "Position closed"}));
        QCOMPARE(storedItems().size(), 2);
    }
};

BRENVOX_TEST_MAIN(TestNotificationService)

} // namespace notification_service_suite

#include "tst_notification_service.moc"
