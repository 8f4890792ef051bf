// The settings pages' records without a page: the language picker's table and the three forms
// of the notification switches (the back end's record, the update body, the local copy).

#include "platform/preferences.h"
#include "providers/locale_provider.h"
#include "screens/profile/language_table.h"
#include "screens/profile/notification_prefs.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace records_suite {

using notification_prefs::Values;

namespace {

// Test records are written with single quotes to spare the escapes, so no value in them can hold
// an apostrophe. Text that does not parse yields an empty object, which reads like the empty
// record: a typo in a case shows up as the defaults "10111", not as a parse error.
QJsonObject object(QString json) {
    return QJsonDocument::fromJson(json.replace(QLatin1Char('\''), QLatin1Char('"')).toUtf8())
        .object();
}

// The five switches as five letters, in the order of the page: in-app, e-mail, trading,
// financial, announcements ("10110").
QString bits(const Values& v) {
    QString out;
    for (bool on : {v.priceAlerts, v.email, v.trading, v.financial, v.announcements})
        out += on ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

} // namespace

class TestSettingsRecords : public QObject {
    Q_OBJECT

private slots:
    // Every own name must be the locale table's, character for character, or choosing it
    // would fall back on English; the order is the picker's.
    void languageTableMatchesTheLocaleTable() {
        // The order is spelled out here a second time, so moving a row in the table fails the test
        // until this list is changed too.
        const QStringList codes{"en", "es", "fr", "ar", "fa", "hi", "id", "ja",
                                "ko", "pt", "th", "vi", "zh", "uz", "ru"};
        const auto& rows = language_picker::rows();
        // A failed QCOMPARE leaves the function, so the loop and the fixed indices below stay
        // inside the table.
        QCOMPARE(int(rows.size()), int(codes.size()));
        for (int i = 0; i < codes.size(); ++i) {
            const auto& row = rows[size_t(i)];
            QCOMPARE(row.code, codes[i]);
            QCOMPARE(language::codeForName(row.nativeName), std::optional<QString>(row.code));
            QVERIFY(!row.region.isEmpty());
            QCOMPARE(row.flagLetters.size(), 2);
        }
        // Row 13 is "uz" by the list above. Its name has the plain ASCII apostrophe while its
        // region has U+02BB, which looks nearly the same; the code unit is compared so that
        // neither gets swapped for the other.
        const auto& uzbek = rows[13];
        QCOMPARE(uzbek.nativeName, QString("O'zbek"));
        QCOMPARE(uzbek.region.at(1).unicode(), char16_t(0x02BB));
        QCOMPARE(rows[3].region, rows[3].nativeName); // Arabic repeats its name
    }

    void badgeAlignmentAndFlag() {
        QCOMPARE(language_picker::badgeName("ja"), QString("日本語"));
        QCOMPARE(language_picker::badgeName("xx"), QString("English"));
        QCOMPARE(language_picker::badgeName(""), QString("English"));
        // Collected over the whole table, so a further language turning end-aligned fails as well
        // as a missing one.
        QStringList endAligned;
        for (const auto& row : language_picker::rows()) {
            if (language_picker::isEndAligned(row.code))
                endAligned << row.code;
        }
        QCOMPARE(endAligned, QStringList({"ar", "fa"}));
        // Each letter becomes the regional indicator at U+1F1E6 plus its distance from A: G is 6
        // on, giving U+1F1EC, and B is 1 on, giving U+1F1E7.
        QCOMPARE(language_picker::flagEmoji("GB"), QString::fromUtf8("\U0001F1EC\U0001F1E7"));
        QCOMPARE(language_picker::flagEmoji("UZ"), QString::fromUtf8("\U0001F1FA\U0001F1FF"));
    }

    void serverRecord_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>(
            "shown"); // in-app, e-mail, trading, financial, news; "-" unusable

        QTest::newRow("older key names") << "{'price_alerts':false,'trading_ops':true,"
                                            "'financial_ops':true,'announcements':false,"
                                            "'email_alerts':true}"
                                         << "01110";
        // With nothing given, only e-mail is off.
        QTest::newRow("empty record: defaults") << "{}"
                                                << "10111";
        QTest::newRow("current names win over older ones")
            << "{'price_movements':true,'price_alerts':false,'news':false,'announcements':true}"
            << "10110";
        // The null price value gives way to the older key's false, the first 0; the null news
        // value has no older key beside it and takes its default, the last 1.
        QTest::newRow("null falls back on the older name")
            << "{'price_movements':null,'price_alerts':false,'news':null}"
            << "00111";
        // Text would make the record unusable, but with a current value present the older key is
        // not looked at.
        QTest::newRow("a shadowed older value is not read") << "{'news':true,'announcements':'off'}"
                                                            << "10111";
        // One value of the wrong type rejects the whole record; the other four do not fall back
        // singly.
        QTest::newRow("text value") << "{'trading_ops':'true'}"
                                    << "-";
        QTest::newRow("number value") << "{'email_alerts':1}"
                                      << "-";
        QTest::newRow("text under the older name") << "{'price_alerts':'no'}"
                                                   << "-";
    }
    void serverRecord() {
        QFETCH(QString, record);
        QFETCH(QString, shown);
        const auto values = notification_prefs::fromServer(object(record));
        QCOMPARE(values ? bits(*values) : QString("-"), shown);
    }

    // The body keeps its key order and carries all five switches.
    void updateBody() {
        // Compared as bytes, because comparing parsed objects would not notice a changed key
        // order.
        Values v;
        v.trading = false;
        v.announcements = false;
        v.email = true;
        QCOMPARE(notification_prefs::serverBody(v).toJson(),
                 QByteArray(R"({"price_movements":true,"trading_ops":false,)"
                            R"("financial_ops":true,"news":false,"email_alerts":true})"));
    }

    void toggleIdentifiers() {
        const std::pair<const char*, bool Values::*> cases[] = {
            {"price_alerts", &Values::priceAlerts},
            {"trade", &Values::trading},
            {"deposit", &Values::financial},
            {"announcements", &Values::announcements},
            {"email", &Values::email},
        };
        for (const auto& [identifier, field] : cases) {
            // Each round starts from the defaults and flips one field, so the call has to make a
            // real change; comparing whole values also catches a second field being touched.
            Values v;
            const bool before = v.*field;
            QVERIFY(notification_prefs::setByIdentifier(v, identifier, !before));
            Values expected;
            expected.*field = !before;
            QVERIFY2(v == expected, identifier);
        }
        Values v;
        // The identifier is "trade"; an unknown one returns false and leaves the values as they
        // were.
        QVERIFY(!notification_prefs::setByIdentifier(v, "trading", false));
        QVERIFY(v == Values());
    }

    void localCopy() {
        QTemporaryDir dir;
        platform::Preferences store(dir.filePath("preferences.json"));
        QCOMPARE(bits(notification_prefs::loadLocal(store)), QString("10111"));

        Values v;
        v.priceAlerts = false;
        v.email = true;
        QVERIFY(notification_prefs::saveLocal(store, v));
        // All five keys are written, including the three still at their defaults.
        QCOMPARE(store.keys().size(), 5);
        QCOMPARE(store.getBool("notif_price_alerts"), std::optional<bool>(false));
        QCOMPARE(store.getBool("notif_email_alerts"), std::optional<bool>(true));
        QCOMPARE(bits(notification_prefs::loadLocal(store)), QString("01111"));

        // A key holding something else counts as absent.
        QVERIFY(store.setString("notif_trading_ops", "false"));
        // The fallback here is per key: trading returns to its default, on, while the stored price
        // and e-mail values still count. Reading the text as false would give "01011".
        QCOMPARE(bits(notification_prefs::loadLocal(store)), QString("01111"));
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestSettingsRecords)

} // namespace records_suite

#include "tst_records.moc"
