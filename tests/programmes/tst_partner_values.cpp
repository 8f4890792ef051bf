// The partner page's readings of the summary and the referees reply, without a UI.

#include "screens/programmes/partner_values.h"
#include "support/suite_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace partner_values_suite {

using namespace partner_page;

namespace {

// Feeds hand-written JSON to the page's readers and checks the plain values, texts and tier form
// that come out, with no page or back end involved. readOverview turns a summary into an Overview,
// from which the tier form and the sentences are derived; readReferees does the same for the
// referees reply. The JSON is written with single quotes, which are all turned into double ones
// here, so a text cannot contain an apostrophe. Malformed JSON becomes an empty object and would
// be read as defaults, so a typing slip shows up as a wrong value and not as a parse error.
QJsonObject obj(const char* text) {
    return QJsonDocument::fromJson(QString::fromUtf8(text).replace('\'', '"').toUtf8()).object();
}

} // namespace

class TestPartnerValues : public QObject {
    Q_OBJECT

private slots:
    void emptySummaryGivesTheDefaults() {
        const Overview o = readOverview({});
        QCOMPARE(o.code, QStringLiteral("-"));
        QCOMPARE(o.isActive, false);
        QCOMPARE(o.ratePerLot, 0.0);
        QCOMPARE(o.tierName, QStringLiteral("Bronze"));
        // With no "progress" there is no next tier at all, and the general sentence checked below
        // takes the place of one with a name and a number.
        QVERIFY(!o.nextTier);
        QVERIFY(!o.hasActivity());
        QCOMPARE(o.tierForm(), TierForm::noReferrals);
        QCOMPARE(bringTradersText(o.nextTier),
                 QStringLiteral("Bring active traders to unlock higher commission rates"));
        QCOMPARE(payoutsText(o.paidCount), QStringLiteral("0 payouts"));
    }

    void readsLooseTypes() {
        // Numbers as texts, a text "true" that is not a boolean, parts that are not maps.
        const Overview o = readOverview(obj(
            "{'ib':{'code':'AB12','isActive':'true','rebatePerLot':'3.5'},'tier':{'name':'Gold'},"
            "'progress':{'activeReferees':'4','nextTier':{'ratePerLot':4}},"
            "'summary':[1],'rebates':[{'amount':'1.25','volume':0.5,'status':'paid',"
            "'created_at':'2026-03-05T10:07:00Z'},7,{'volumeLots':2,'volume':9}]}"));
        QCOMPARE(o.code, QStringLiteral("AB12"));
        // Booleans are read more strictly than numbers: the text 'true' stays false, while the
        // text '3.5' below is accepted as 3.5.
        QCOMPARE(o.isActive, false);
        QCOMPARE(o.ratePerLot, 3.5);
        QCOMPARE(o.activeReferees, 4);
        QVERIFY(o.nextTier);
        // The next tier was sent with a rate but no name, so it exists and takes a placeholder
        // name.
        QCOMPARE(o.nextTier->name, QStringLiteral("Next Tier"));
        // "summary" is a list here, so the amounts inside it cannot be looked up and fall back to
        // zero.
        QCOMPARE(o.paidRebate, 0.0);
        // The element that is not a map is passed over.
        QCOMPARE(o.rebates.size(), 2);
        QCOMPARE(o.rebates[0].status, QStringLiteral("PAID"));
        // Lots come from "volumeLots" when it is present and otherwise from "volume": this record
        // has only a volume of 0.5, while the other has 2 and 9 and reads as 2.
        QCOMPARE(o.rebates[0].lots, 0.5);
        QCOMPARE(o.rebates[0].amount, 1.25);
        // The expected text is put through the same UTC to local conversion, so the comparison
        // does not depend on the machine's time zone.
        QCOMPARE(
            o.rebates[0].time,
            formatDate(QDateTime::fromString("2026-03-05T10:07:00Z", Qt::ISODate).toLocalTime(),
                       "MMM d, HH:mm"));
        QVERIFY(o.rebates[0].time.startsWith(QStringLiteral("Mar 5, ")));
        QCOMPARE(o.rebates[1].symbol, QStringLiteral("?"));
        QCOMPARE(o.rebates[1].lots, 2.0);
        // The last record has neither symbol nor date; each gets its own placeholder, and the
        // record is kept.
        QCOMPARE(o.rebates[1].time, QStringLiteral("-"));
    }

    void countsRebatesByStatus() {
        // Of the four records one is paid and one pending, the latter in lower case. The one
        // without a status and the reversed one are left out of both counts, so the counts need
        // not add up to the list's length.
        const Overview o = readOverview(obj("{'rebates':[{'status':'PAID'},{'status':'pending'},"
                                            "{'amount':1},{'status':'REVERSED'}]}"));
        QCOMPARE(o.paidCount, 1);
        QCOMPARE(o.pendingCount, 1);
        // Without a status it shows as pending but counts in neither.
        QCOMPARE(o.rebates[2].status, QStringLiteral("PENDING"));
        QVERIFY(!o.rebates[2].isPaid());
        QCOMPARE(payoutsText(o.paidCount), QStringLiteral("1 payout"));
        QCOMPARE(payoutsText(2), QStringLiteral("2 payouts"));
    }

    // The rows pin down an order of precedence. Without activity the form is noReferrals, even
    // with a locked rate or a next tier. With activity a locked rate wins over a next tier, then a
    // next tier gives progress, and with neither it is topTier. Active referees, a paid or pending
    // amount, or a listed rebate each count as activity.
    void tierForm_data() {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("form");
        QTest::newRow("no activity, a next tier")
            << "{'progress':{'nextTier':{'name':'Silver'}}}" << int(TierForm::noReferrals);
        QTest::newRow("no activity, locked")
            << "{'ib':{'rateLocked':true}}" << int(TierForm::noReferrals);
        // A pending 0.4 is activity enough, and an empty "nextTier" map still counts as having a
        // next tier.
        QTest::newRow("pending rebate alone")
            << "{'summary':{'pendingRebate':0.4},'progress':{'nextTier':{}}}"
            << int(TierForm::progress);
        QTest::newRow("paid rebate, no next tier")
            << "{'summary':{'paidRebate':'2'}}" << int(TierForm::topTier);
        QTest::newRow("locked through progress, next tier given")
            << "{'progress':{'rateLocked':true,'activeReferees':3,'nextTier':{'name':'Gold'}}}"
            << int(TierForm::customRate);
        // The empty rebate record supplies the activity; without it the form would be noReferrals
        // and the lock would not show. The lock may be sent under "ib" or under "progress".
        QTest::newRow("locked through ib")
            << "{'ib':{'rateLocked':true},'rebates':[{}]}" << int(TierForm::customRate);
        // The text 'true' leaves the rate unlocked, and as no next tier is given the form falls
        // through to topTier.
        QTest::newRow("locked as text is not locked")
            << "{'ib':{'rateLocked':'true'},'rebates':[{}]}" << int(TierForm::topTier);
    }
    void tierForm() {
        QFETCH(QString, summary);
        QFETCH(int, form);
        // The array from toUtf8() lives until the end of the whole expression, so the pointer
        // taken from it stays valid while obj() reads it. The form is compared as an int to match
        // the type of its data column.
        QCOMPARE(int(readOverview(obj(summary.toUtf8().constData())).tierForm()), form);
    }

    void tierColours_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");
        // This accent equals none of the table's colours, so the "Elite" row can only pass through
        // the fallback. The names are matched without regard to case.
        const QColor accent(0x12, 0x34, 0x56);
        QTest::newRow("bronze") << "Bronze" << QColor::fromRgba(0xFFCD7F32);
        QTest::newRow("capitals") << "GOLD" << QColor::fromRgba(0xFFFFD700);
        QTest::newRow("silver") << "silver" << QColor::fromRgba(0xFFB0BEC5);
        QTest::newRow("platinum") << "Platinum" << QColor::fromRgba(0xFF80DEEA);
        QTest::newRow("diamond") << "Diamond" << QColor::fromRgba(0xFFE040FB);
        QTest::newRow("outside the table") << "Elite" << accent;
    }
    void tierColours() {
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        QCOMPARE(tierColor(name, QColor(0x12, 0x34, 0x56)), colour);
    }

    // The fraction is kept between 0 and 1: 2 of 8 gives 0.25, and 9 of 5 would be 1.8 but is held
    // at 1.0. A requirement of zero or less gives 0.0 and never reaches a division.
    void progress_data() {
        QTest::addColumn<qint64>("active");
        QTest::addColumn<qint64>("required");
        QTest::addColumn<double>("fraction");
        QTest::newRow("none required") << qint64(3) << qint64(0) << 0.0;
        QTest::newRow("negative required") << qint64(3) << qint64(-2) << 0.0;
        QTest::newRow("part way") << qint64(2) << qint64(8) << 0.25;
        QTest::newRow("more than required") << qint64(9) << qint64(5) << 1.0;
    }
    void progress() {
        QFETCH(qint64, active);
        QFETCH(qint64, required);
        QFETCH(double, fraction);
        QCOMPARE(progressToNextTier(active, required), fraction);
    }

    void tierTexts() {
        // The record holds the name and minimum both as read and as sent; here the two agree, so
        // either source gives the same sentence.
        NextTier next{.name = "Gold",
                      .ratePerLot = 4,
                      .minActiveTraders = 15,
                      .tradersToGo = 1,
                      .minTradersAsSent = "15",
                      .nameAsSent = "Gold"};
        QCOMPARE(tradersToGoText(next), QStringLiteral("1 more active trader to unlock Gold"));
        next.tradersToGo = 3;
        QCOMPARE(tradersToGoText(next), QStringLiteral("3 more active traders to unlock Gold"));
        // With no traders left to find, or fewer than none, the requirement is met but the tier
        // has not moved yet, so the text speaks of a pending recompute and gives no count.
        for (qint64 toGo : {0, -1}) {
            next.tradersToGo = toGo;
            QCOMPARE(tradersToGoText(next), QStringLiteral("Tier upgrade pending recompute"));
        }
        QCOMPARE(bringTradersText(next),
                 QStringLiteral("Bring 15 active traders to unlock Gold ($4.00/lot)"));
        // Absent values read as sent fall back to the programme's first step up.
        const Overview bare = readOverview(obj("{'progress':{'nextTier':{}}}"));
        QCOMPARE(bringTradersText(bare.nextTier),
                 QStringLiteral("Bring 6 active traders to unlock Silver ($0.00/lot)"));
    }

    // A missing name falls back to the address and then to a dash. The initial is the capitalised
    // first letter of the resulting name, and "isActive" has to be a real boolean.
    void referees_data() {
        QTest::addColumn<QString>("referee");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("active");
        QTest::newRow("no name") << "{'email':'tr***@example.com'}"
                                 << "tr***@example.com"
                                 << "tr***@example.com"
                                 << "T" << false << false;
        QTest::newRow("neither") << "{}"
                                 << "-"
                                 << "-"
                                 << "-" << false << false;
        // A name that is present but empty is kept as it is and not replaced by the address;
        // having no first letter, it gets a question mark as its initial.
        QTest::newRow("empty name") << "{'name':'','email':'a@b'}"
                                    << ""
                                    << "a@b"
                                    << "?" << false << false;
        // The status is compared exactly, so lower-case "verified" does not count as verified.
        QTest::newRow("lower-case verified") << "{'name':'zoe','kycStatus':'verified'}"
                                             << "zoe"
                                             << "-"
                                             << "Z" << false << false;
        QTest::newRow("verified, active") << "{'name':'Ann','kycStatus':'VERIFIED','isActive':true}"
                                          << "Ann"
                                          << "-"
                                          << "A" << true << true;
        QTest::newRow("active as text") << "{'name':'Bo','isActive':'true'}"
                                        << "Bo"
                                        << "-"
                                        << "B" << false << false;
    }
    void referees() {
        QFETCH(QString, referee);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, initial);
        QFETCH(bool, verified);
        QFETCH(bool, active);
        const QString reply = "{'status':'ok','data':{'referees':[" + referee + "]}}";
        const RefereesTab tab = readReferees(obj(reply.toUtf8().constData()));
        // Checked before first() is called, which must not be used on an empty list.
        QCOMPARE(tab.referees.size(), 1);
        const Referee& r = tab.referees.first();
        QCOMPARE(r.name, name);
        QCOMPARE(r.email, email);
        QCOMPARE(r.initial, initial);
        QCOMPARE(r.kycVerified(), verified);
        QCOMPARE(r.isActive, active);
    }

    void refereeDatesAndFigures() {
        const RefereesTab tab = readReferees(
            obj("{'data':{'referees':[{'joinedAt':'2026-01-20T12:00:00Z','lastTradeAt':'2026-02-"
                "03T12:00:00Z',"
                "'lots30d':'1.5','rebateEarned':3},{'joinedAt':'yesterday','lastTradeAt':42},'x'],"
                "'total':12,'activeCount':2.5}}"));
        // The text 'x' is not a map and is dropped, leaving two of the three elements; the total
        // of 12 is unaffected.
        QCOMPARE(tab.referees.size(), 2);
        QCOMPARE(tab.total, QStringLiteral("12"));
        // The figures are carried as text, so a count of 2.5 appears as it was sent and is not
        // rounded to a whole number.
        QCOMPARE(tab.activeCount, QStringLiteral("2.5"));
        const Referee& a = tab.referees[0];
        QCOMPARE(a.joined, QStringLiteral("Jan 20, 2026"));
        QCOMPARE(a.lastTrade, QStringLiteral("Last: Feb 3"));
        QCOMPARE(a.lots30d, 1.5);
        QCOMPARE(a.rebateEarned, 3.0);
        // A referee without a status is marked UNKNOWN, which kycVerified() does not accept.
        QCOMPARE(a.kycStatus, QStringLiteral("UNKNOWN"));
        const Referee& b = tab.referees[1];
        // 'yesterday' is no readable date and the number 42 is no date text. The two fields differ
        // in what they then show: a dash for joining, a sentence for the last trade.
        QCOMPARE(b.joined, QStringLiteral("-"));
        QCOMPARE(b.lastTrade, QStringLiteral("Never traded"));
    }

    void refereesWithoutCounts() {
        // Missing counts are not made up from the list: the first reply holds one referee and
        // still gives "0". The other two have a list where "data" should be a map, and no "data"
        // at all.
        for (const char* reply : {"{'data':{'referees':[{'name':'A'}]}}", "{'data':[1]}", "{}"}) {
            const RefereesTab tab = readReferees(obj(reply));
            QCOMPARE(tab.total, QStringLiteral("0"));
            QCOMPARE(tab.activeCount, QStringLiteral("0"));
        }
        // A single referee sent as a map, not inside a list, is not taken for a list of one.
        QCOMPARE(readReferees(obj("{'data':{'referees':{'name':'A'}}}")).referees.size(), 0);
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestPartnerValues)

} // namespace partner_values_suite

#include "tst_partner_values.moc"
