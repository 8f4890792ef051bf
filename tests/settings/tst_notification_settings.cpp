// The notification preferences page at the phone size, with input events, against the stand-in
// back end: the load with its fallbacks, the switches' saves, their failures and their order.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "screens/profile/notification_settings_screen.h"
#include "screens/profile/settings_kit.h"
#include "settings/settings_page_fixture.h"
#include "shared_state/shared_state_fixture.h"
#include "support/session_fixture.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/snack_bar.h"

#include <QtTest>

namespace notification_settings_suite {

using namespace shared_state_testing;
using platform::Preferences;
using settings_testing::SettingsPageFixture;

namespace {

const QString path = QStringLiteral("/app/notification-preferences");
const char* const order[] = {"price_alerts", "email", "trade", "deposit", "announcements"};
const char* const localKeys[] = {"notif_price_alerts", "notif_email_alerts", "notif_trading_ops",
                                 "notif_financial_ops", "notif_announcements"};

// The answer of the acceptance example, under the older key names.
const char* const olderKeysRecord =
    "{'price_alerts':false,'trading_ops':true,'financial_ops':true,'announcements':false,"
    "'email_alerts':true}";

// Counts how often a widget is shown and hidden while it lives.
class VisibilityLog : public QObject {
public:
    explicit VisibilityLog(QWidget* watched) { watched->installEventFilter(this); }
    int shows = 0;
    int hides = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        shows += event->type() == QEvent::Show ? 1 : 0;
        hides += event->type() == QEvent::Hide ? 1 : 0;
        return false;
    }
};

} // namespace

class TestNotificationSettings : public QObject,
                                 public SettingsPageFixture<NotificationSettingsScreen> {
    Q_OBJECT

    void open() {
        navigator = testing::showNavigator(QSize(390, 844));
        page = new NotificationSettingsScreen;
        navigator->push(page);
        QTRY_VERIFY(!page->isLoading());
        testing::drainEvents();
    }

    // The switches as shown, in-app, e-mail, trading, financial, announcements ("01110").
    QString shown() const {
        QString bits;
        for (const char* id : order)
            bits += page->switchFor(id)->isChecked() ? '1' : '0';
        return bits;
    }
    // The local copy in the same order; "-" for a key that is absent.
    static QString stored() {
        QString bits;
        for (const char* key : localKeys) {
            const auto v = Preferences::instance().getBool(key);
            bits += v ? (*v ? '1' : '0') : '-';
        }
        return bits;
    }
    static void store(const QString& bits) {
        for (int i = 0; i < 5; ++i)
            Preferences::instance().setBool(localKeys[i], bits[i] == '1');
    }

    void flip(const char* id) {
        auto* toggle = page->switchFor(id);
        QVERIFY(toggle->isVisible());
        QTest::mouseClick(toggle, Qt::LeftButton);
    }
    QString lastPut() { return sim->lastRequest(path)["body"].toString(); }

    void serveRecord(const QString& record) {
        QVERIFY(sim->injectFault({{"path", path},
                                  {"method", "GET"},
                                  {"status", 200},
                                  {"body", J("{'status':'ok','data':" + record + "}")},
                                  {"count", 1}}) > 0);
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(start(60));
    }
    void init() {
        freshRun();
        QVERIFY(signIn());
    }
    void cleanup() { closeRun(); }
    void cleanupTestCase() { stop(); }

    void load_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("record"); // the answer's "data"
        QTest::addColumn<QString>("shownBits");
        QTest::addColumn<QString>("storedBits");

        // The local copy holds "00100" before each case.
        QTest::newRow("record with the older keys: shown and mirrored")
            << 200 << olderKeysRecord << "01110"
            << "01110";
        QTest::newRow("one value as text: the local copy for all five")
            << 200 << "{'price_movements':true,'trading_ops':'false','email_alerts':true}"
            << "00100"
            << "00100";
        QTest::newRow("a number: the local copy") << 200 << "{'news':1}"
                                                  << "00100"
                                                  << "00100";
        QTest::newRow("no record: first values, local copy untouched") << 200 << "[]"
                                                                       << "10111"
                                                                       << "00100";
        QTest::newRow("no answer: first values, local copy untouched") << 500 << "{}"
                                                                       << "10111"
                                                                       << "00100";
    }
    void load() {
        QFETCH(int, status);
        QFETCH(QString, record);
        QFETCH(QString, shownBits);
        QFETCH(QString, storedBits);
        store("00100");
        if (status == 200)
            serveRecord(record);
        else
            QVERIFY(sim->injectFault({{"path", path}, {"method", "GET"}, {"status", status}}));
        open();
        QCOMPARE(shown(), shownBits);
        QCOMPARE(stored(), storedBits);
        QVERIFY(!page->isSaving());
    }

    // Without a local copy the page neither reads nor writes one when the back end is silent.
    void noAnswerWritesNothing() {
        QVERIFY(sim->injectFault({{"path", path}, {"method", "GET"}, {"kind", "drop"}}));
        open();
        QCOMPARE(shown(), QString("10111"));
        QCOMPARE(stored(), QString("-----"));
    }

    // One change sends and stores all five values, the body's keys in their order.
    void toggleSendsAndStoresAll() {
        serveRecord(olderKeysRecord);
        open();
        flip("trade");
        QVERIFY(page->isSaving());
        QTRY_COMPARE(notice(), QString("Saved"));
        QTRY_VERIFY(!page->isSaving());
        QCOMPARE(lastPut(), J("{'price_movements':false,'trading_ops':false,'financial_ops':true,"
                              "'news':false,'email_alerts':true}"));
        QCOMPARE(sim->lastRequest(path)["method"].toString(), QString("PUT"));
        QCOMPARE(stored(), QString("01010"));
        QCOMPARE(noticeColor(), AppTheme::instance().current().snackBarBackground);
        // The back end has the new values.
        const auto prefs = *testing::await(ApiService::instance().getNotificationPreferences());
        QCOMPARE(prefs->value("trading_ops"), QJsonValue(false));
    }

    // A refused save says so on the fixed red; the local copy keeps the new value.
    void failedSaveIsReported() {
        open();
        QVERIFY(sim->injectFault({{"path", path},
                                  {"method", "PUT"},
                                  {"status", 500},
                                  {"body", J("{'error':'Preferences are locked'}")},
                                  {"count", 1}}));
        QTest::ignoreMessage(QtWarningMsg, "[api_service] swallowed");
        flip("email");
        QTRY_COMPARE(notice(), QString("Save failed: Preferences are locked"));
        QCOMPARE(noticeColor(), QColor::fromRgba(0xFFF44336));
        QTRY_VERIFY(!page->isSaving());
        QCOMPARE(stored(), QString("11111"));
        QCOMPARE(shown(), QString("11111"));

        // Unreachable: the client's own description follows the prefix.
        QVERIFY(
            sim->injectFault({{"path", path}, {"method", "PUT"}, {"kind", "drop"}, {"count", 2}}));
        QTest::ignoreMessage(QtWarningMsg, "[api_service] swallowed");
        flip("deposit");
        QTRY_VERIFY(!page->isSaving());
        QVERIFY2(notice().startsWith("Save failed: ") && notice().size() > 13 &&
                     notice() != "Save failed: Preferences are locked",
                 qPrintable(notice()));
        QCOMPARE(stored(), QString("11101"));
    }

    // Changes made while a save runs go out in one save when it ends, with the values as they
    // stand then; the spinner stays until that last save ends.
    void savesGoOneAtATime() {
        open();
        RequestCounter counter(*sim, path);
        counter.arm();
        const qint64 first = sim->hold(path, "PUT");
        flip("trade");
        QVERIFY(sim->waitUntilHeld(first));
        flip("deposit");
        flip("announcements");
        flip("announcements");
        flip("announcements");
        QCOMPARE(shown(), QString("10000"));
        QCOMPARE(lastPut(), J("{'price_movements':true,'trading_ops':false,'financial_ops':true,"
                              "'news':true,'email_alerts':false}"));

        // From here on the spinner only goes away, once.
        VisibilityLog spinner(testing::child<QWidget>(page, "savingSpinner"));
        QCOMPARE(sim->release(first), 1);
        QTRY_VERIFY(!page->isSaving());
        QCOMPARE(spinner.hides, 1);
        QCOMPARE(spinner.shows, 0);
        QCOMPARE(lastPut(), J("{'price_movements':true,'trading_ops':false,'financial_ops':false,"
                              "'news':false,'email_alerts':false}"));
        QCOMPARE(counter.seen(), 2);
        QCOMPARE(stored(), QString("10000"));
        const auto prefs = *testing::await(ApiService::instance().getNotificationPreferences());
        QCOMPARE(prefs->value("financial_ops"), QJsonValue(false));
        QCOMPARE(prefs->value("news"), QJsonValue(false));
    }

    // A save started before the page closes still reaches the store and the back end.
    void saveOutlivesThePage() {
        open();
        const qint64 held = sim->hold(path, "PUT");
        flip("email");
        QVERIFY(sim->waitUntilHeld(held));
        QTest::mouseClick(testing::child<QAbstractButton>(page, "backButton"), Qt::LeftButton);
        QTRY_VERIFY(!page);
        QCOMPARE(sim->release(held), 1);
        QTRY_COMPARE(testing::await(ApiService::instance().getNotificationPreferences())
                         ->value()
                         .value("email_alerts"),
                     QJsonValue(true));
        QCOMPARE(stored(), QString("11111"));
    }
};

BRENVOX_TEST_MAIN(TestNotificationSettings)

} // namespace notification_settings_suite

#include "tst_notification_settings.moc"
