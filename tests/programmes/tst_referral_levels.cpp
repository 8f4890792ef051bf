// The referral ladder and the lenient reading of the referral dashboard.

#include "screens/programmes/referral_levels.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QtTest>

namespace referral_levels_suite {

using namespace referral;

namespace {

// Lets the rows write JSON with single quotes. Every single quote is replaced, so a value cannot
// contain an apostrophe. The text is taken by value because replace() changes it in place.
// Malformed JSON yields an empty object, which makes a mistyped row behave like "{}" and show the
// fallbacks.
QJsonObject record(QString json) {
    return QJsonDocument::fromJson(json.replace(QLatin1Char('\''), QLatin1Char('"')).toUtf8())
        .object();
}

} // namespace

// Checks two functions without a page or a back end: getTierInfo(), which turns a referral count
// into a level, and readDashboard(), which turns a JSON record into a Dashboard. Each has a table
// of rows and a slot that compares the result field by field.
class TestReferralLevels : public QObject {
    Q_OBJECT
private slots:
    // The levels start at 0, 5, 15, 30 and 50 referrals. Progress is the share of the way from the
    // current level's start to the next one's, not from zero: 12 referrals give (12 - 5) / (15 -
    // 5) = 0.7.
    void tiers_data() {
        QTest::addColumn<int>("referrals");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("next"); // empty: none
        QTest::addColumn<int>("nextMin");
        QTest::addColumn<double>("progress");
        QTest::newRow("none yet") << 0 << "Starter"
                                  << "Silver" << 5 << 0.0;
        QTest::newRow("3") << 3 << "Starter"
                           << "Silver" << 5 << 0.6;
        QTest::newRow("4") << 4 << "Starter"
                           << "Silver" << 5 << 0.8;
        // A level's minimum belongs to that level, so the bar starts again at 0.0 on exactly 5, 15
        // or 30.
        QTest::newRow("exactly Silver") << 5 << "Silver"
                                        << "Gold" << 15 << 0.0;
        QTest::newRow("12") << 12 << "Silver"
                            << "Gold" << 15 << 0.7;
        QTest::newRow("exactly Gold") << 15 << "Gold"
                                      << "Platinum" << 30 << 0.0;
        // The last count before the top: (49 - 30) / (50 - 30) = 19 / 20 = 0.95.
        QTest::newRow("49") << 49 << "Platinum"
                            << "Diamond" << 50 << 0.95;
        // The top level has nothing to divide by: no next level, a nextMin of 0 and a full bar,
        // however large the count.
        QTest::newRow("exactly Diamond") << 50 << "Diamond"
                                         << "" << 0 << 1.0;
        QTest::newRow("far past Diamond") << 1000000 << "Diamond"
                                          << "" << 0 << 1.0;
        // A negative count is not a level of its own: Starter with an empty bar.
        QTest::newRow("negative") << -3 << "Starter"
                                  << "Silver" << 5 << 0.0;
    }
    void tiers() {
        QFETCH(int, referrals);
        QFETCH(QString, name);
        QFETCH(QString, next);
        QFETCH(int, nextMin);
        QFETCH(double, progress);
        const TierInfo info = getTierInfo(referrals);
        QCOMPARE(info.name, name);
        // At the top info.next is null; it is mapped to an empty string to match the table's
        // "none".
        QCOMPARE(info.next ? QString::fromLatin1(info.next->name) : QString(), next);
        QCOMPARE(info.nextMin, nextMin);
        // The tolerance is absolute because several rows expect 0.0, where a relative comparison
        // leaves practically no room for rounding.
        QVERIFY2(qAbs(info.progress - progress) < 1e-9, qPrintable(QString::number(info.progress)));
    }

    // Each level carries its own icon and colour, and the next level its whole entry.
    void levelLooks() {
        QCOMPARE(getTierInfo(0).icon, QStringLiteral("star_border"));
        QCOMPARE(getTierInfo(0).color, QColor::fromRgba(0xFF9E9E9E));
        // Counts from inside a level, not its minimum: 20 lies in Gold (15 to 29), 35 in Platinum
        // (30 to 49) and 60 in Diamond. Colours are written as alpha, red, green, blue, so the
        // leading FF means opaque.
        QCOMPARE(getTierInfo(20).icon, QStringLiteral("military_tech"));
        QCOMPARE(getTierInfo(20).color, QColor::fromRgba(0xFFFFD700));
        QCOMPARE(getTierInfo(35).icon, QStringLiteral("workspace_premium"));
        QCOMPARE(getTierInfo(60).color, QColor::fromRgba(0xFFE040FB));
        // The extra parentheses keep the macro from splitting the braced Level at its commas.
        QCOMPARE(*getTierInfo(49).next, (Level{"Diamond", 50, "diamond", 0xFFE040FB}));
    }

    // Each field falls back on its own, so a bad value costs only that field. A missing code reads
    // as "LOADING" while a missing link stays empty.
    void dashboard_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("link");
        QTest::addColumn<double>("earnings");
        QTest::addColumn<int>("referrals");
        QTest::addColumn<QString>("bonus"); // "referrer/referee", empty: no block
        QTest::newRow("empty record: every fallback") << "{}"
                                                      << "LOADING"
                                                      << "" << 0.0 << 0 << "";
        QTest::newRow("as the back end sends it")
            << "{'code':'BRX1001','link':'https://x/r/BRX1001','earnings':12.5,'referrals':3,"
               "'bonus':{'enabled':true,'referrerAmount':50,'refereeAmount':25}}"
            << "BRX1001"
            << "https://x/r/BRX1001" << 12.5 << 3 << "50/25";
        QTest::newRow("numbers as texts") << "{'earnings':'7.25','referrals':'7'}"
                                          << "LOADING"
                                          << "" << 7.25 << 7 << "";
        QTest::newRow("unparsable numbers") << "{'earnings':'lots','referrals':'seven'}"
                                            << "LOADING"
                                            << "" << 0.0 << 0 << "";
        // The fraction is neither rounded nor cut to 2; the whole value is dropped and the count
        // is 0.
        QTest::newRow("a fractional count is no count") << "{'referrals':2.5}"
                                                        << "LOADING"
                                                        << "" << 0.0 << 0 << "";
        QTest::newRow("enabled without amounts: 10 each") << "{'bonus':{'enabled':true}}"
                                                          << "LOADING"
                                                          << "" << 0.0 << 0 << "10/10";
        // Only the JSON boolean true switches the bonus on. The text 'true' does not, even with an
        // amount beside it.
        QTest::newRow("enabled as the text true hides the bonus")
            << "{'bonus':{'enabled':'true','referrerAmount':50}}"
            << "LOADING"
            << "" << 0.0 << 0 << "";
        QTest::newRow("enabled false") << "{'bonus':{'enabled':false}}"
                                       << "LOADING"
                                       << "" << 0.0 << 0 << "";
        QTest::newRow("a bonus that is not a map") << "{'bonus':true}"
                                                   << "LOADING"
                                                   << "" << 0.0 << 0 << "";
        // Amounts are kept as text, so '12.50' keeps its last zero, which a trip through a number
        // would lose.
        QTest::newRow("amounts as texts kept as written")
            << "{'bonus':{'enabled':true,'referrerAmount':'12.50','refereeAmount':'5'}}"
            << "LOADING"
            << "" << 0.0 << 0 << "12.50/5";
        QTest::newRow("null code and link fall back") << "{'code':null,'link':null}"
                                                      << "LOADING"
                                                      << "" << 0.0 << 0 << "";
        // 99999999999 does not fit an int; the count stops at 2147483647 instead of wrapping round
        // or falling back to 0.
        QTest::newRow("a count past an int stays at the top") << "{'referrals':'99999999999'}"
                                                              << "LOADING"
                                                              << "" << 0.0 << 2147483647 << "";
    }
    void dashboard() {
        QFETCH(QString, json);
        QFETCH(QString, code);
        QFETCH(QString, link);
        QFETCH(double, earnings);
        QFETCH(int, referrals);
        QFETCH(QString, bonus);
        const Dashboard d = readDashboard(record(json));
        QCOMPARE(d.code, code);
        QCOMPARE(d.link, link);
        QCOMPARE(d.earnings, earnings);
        QCOMPARE(d.referrals, referrals);
        // Joins both amounts into one text, so 50 and 25 compare as "50/25". A bonus that is
        // present always yields at least the slash, which leaves the empty string to mean no bonus
        // block.
        QCOMPARE(d.bonus ? d.bonus->referrerAmount + "/" + d.bonus->refereeAmount : QString(),
                 bonus);
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestReferralLevels)

} // namespace referral_levels_suite

#include "tst_referral_levels.moc"
