// The authenticator set-up page at the phone size against the stand-in back end: the key
// request, copying the key, the code check, enabling with a real time-based code computed here
// from the key, the refusals, the local switch-off, the in-flight guard, and that neither the
// key nor a code reaches the console or the preference store.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "platform/clipboard.h"
#include "screens/profile/two_factor_auth_screen.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "settings/settings_page_fixture.h"
#include "shared_state/shared_state_fixture.h"
#include "support/resend_pauses.h"
#include "support/session_fixture.h"
#include "support/short_deadlines.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageAuthenticationCode>
#include <QStackedWidget>
#include <QtEndian>
#include <QtTest>

namespace two_factor_auth_suite {

using namespace shared_state_testing;
using settings_testing::ConsoleLog;
using settings_testing::SettingsPageFixture;
using testing::child;

namespace {

const QString generatePath = QStringLiteral("/auth/2fa/generate");
const QString verifyPath = QStringLiteral("/auth/2fa/verify");

QByteArray base32Decode(const QString& text) {
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar ch : text.toUpper()) {
        if (ch == QLatin1Char('=') || ch.isSpace())
            continue;
        const int value = alphabet.indexOf(ch);
        if (value < 0)
            return {};
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xff));
        }
    }
    return out;
}

// A standard time-based one-time password: HMAC-SHA-1 of the 30-second step, six digits.
QString totp(const QByteArray& key, qint64 step) {
    char counter[8];
    qToBigEndian<quint64>(quint64(step), counter);
    const QByteArray mac =
        QMessageAuthenticationCode::hash(QByteArray(counter, 8), key, QCryptographicHash::Sha1);
    const int offset = mac.at(mac.size() - 1) & 0x0f;
    const quint32 binary = (quint32(quint8(mac.at(offset)) & 0x7f) << 24) |
                           (quint32(quint8(mac.at(offset + 1))) << 16) |
                           (quint32(quint8(mac.at(offset + 2))) << 8) |
                           quint32(quint8(mac.at(offset + 3)));
    return QStringLiteral("%1").arg(binary % 1000000, 6, 10, QLatin1Char('0'));
}

qint64 currentStep() {
    return QDateTime::currentSecsSinceEpoch() / 30;
}

// Six digits that are none of the codes the stand-in accepts now (it allows one step of drift).
QString wrongCode(const QByteArray& key) {
    const qint64 step = currentStep();
    const QStringList good{totp(key, step - 1), totp(key, step), totp(key, step + 1),
                           totp(key, step + 2)};
    for (int n = 123456;; n = (n + 111111) % 1000000) {
        const QString candidate = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
        if (!good.contains(candidate))
            return candidate;
    }
}

} // namespace

class TestTwoFactorAuth : public QObject, public SettingsPageFixture<TwoFactorAuthScreen> {
    Q_OBJECT

    QAbstractButton* button() const { return child<QAbstractButton>(page, "mainButton"); }
    void press() { QTest::mouseClick(button(), Qt::LeftButton); }
    QString statusTitle() const { return child<QLabel>(page, "statusTitle")->text(); }
    QString shownKey() const {
        QLabel* key = child<QLabel>(page, "setupKey");
        return key->isVisibleTo(page) ? key->text() : QString();
    }
    QLineEdit* codeInput() const { return child<QLineEdit>(page, "codeInput"); }
    bool stepsShown() const { return child<QWidget>(page, "stepsView")->isVisibleTo(page); }
    QJsonObject sentBody(const QString& path) {
        return QJsonDocument::fromJson(sim->lastRequest(path)["body"].toString().toUtf8()).object();
    }
    void type(const QString& code) {
        codeInput()->clear();
        QTest::keyClicks(codeInput(), code);
    }
    // Presses "Setup 2FA" and waits for the key.
    QString startSetup() {
        press();
        if (!QTest::qWaitFor([this] { return page->isInSetup(); }, 10000))
            return {};
        return shownKey();
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(start(61));
    }
    void init() {
        freshRun();
        QVERIFY(signIn());
    }
    void cleanup() {
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        closeRun();
    }
    void cleanupTestCase() { stop(); }

    // The page shows the machine's flag only, whatever the back end holds.
    void openingShowsTheLocalFlag_data() {
        QTest::addColumn<int>("stored"); // -1 absent
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::newRow("never stored") << -1 << "2FA is Disabled"
                                      << "Setup 2FA";
        QTest::newRow("stored off") << 0 << "2FA is Disabled"
                                    << "Setup 2FA";
        QTest::newRow("stored on") << 1 << "2FA is Enabled"
                                   << "Disable 2FA";
    }
    void openingShowsTheLocalFlag() {
        QFETCH(int, stored);
        QFETCH(QString, title);
        QFETCH(QString, label);
        if (stored >= 0)
            platform::Preferences::instance().setBool("2fa_enabled", stored == 1);
        open();
        QCOMPARE(statusTitle(), title);
        QCOMPARE(button()->text(), label);
        QCOMPARE(stepsShown(), stored != 1);
        QVERIFY(shownKey().isEmpty());
    }

    // The whole set-up: the key with its copy button, the local length check, a wrong code that
    // keeps the key and the code, then a current code that enables it. Neither the key nor a
    // code reaches the console or the store.
    void setupWithARealCode() {
        ConsoleLog console;
        open();
        RequestCounter verifies(*sim, verifyPath);
        verifies.arm();
        const QString key = startSetup();
        QVERIFY(!key.isEmpty());
        QCOMPARE(sentBody(generatePath), QJsonObject({{"userId", userId()}}));
        QCOMPARE(button()->text(), QString("Verify & Activate"));
        QVERIFY(!stepsShown());
        const QByteArray secret = base32Decode(key);
        QCOMPARE(secret.size(), 20);

        QTest::mouseClick(child<QAbstractButton>(page, "copyKeyButton"), Qt::LeftButton);
        QCOMPARE(platform::clipboard::text(), key);
        QCOMPARE(notice(), QString("Key Copied"));

        type("12345");
        press();
        QCOMPARE(notice(), QString("Please enter the 6-digit code"));
        QCOMPARE(verifies.seen(), 0);

        const QString wrong = wrongCode(secret);
        type(wrong);
        press();
        QTRY_COMPARE(notice(), QString("Verification Failed"));
        QCOMPARE(noticeColor(), AppColors::current().negative);
        QCOMPARE(verifies.seen(), 1);
        QVERIFY(page->isInSetup() && !page->isBusy());
        QCOMPARE(shownKey(), key);
        QCOMPARE(codeInput()->text(), wrong);

        const QString good = totp(secret, currentStep());
        type(good);
        press();
        QTRY_COMPARE(notice(), QString("2FA Enabled Successfully!"));
        QCOMPARE(noticeColor(), AppColors::current().positive);
        // The log keeps neither key nor code: the answer above shows the right ones went out.
        QCOMPARE(
            sentBody(verifyPath),
            QJsonObject({{"userId", userId()}, {"secret", "[redacted]"}, {"token", "[redacted]"}}));
        QCOMPARE(platform::Preferences::instance().getBool("2fa_enabled"), std::optional(true));
        QCOMPARE(statusTitle(), QString("2FA is Enabled"));
        QCOMPARE(button()->text(), QString("Disable 2FA"));
        QVERIFY(shownKey().isEmpty());
        QVERIFY(!child<QWidget>(page, "setupView")->isVisibleTo(page));

        // Nowhere outside the page: not in a console line, not in the store.
        for (const QString& line : ConsoleLog::lines) {
            for (const QString& secretText : {key, wrong, good})
                QVERIFY2(!line.contains(secretText), qPrintable(line));
        }
        for (const QString& name : platform::Preferences::instance().keys()) {
            const QString value = platform::Preferences::instance().getString(name).value_or("");
            QVERIFY2(!value.contains(key) && !name.contains(key), qPrintable(name));
        }
    }

    // Refused codes leave the set-up as it was; the code goes out exactly as typed.
    void refusedCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("not all digits") << "12ab56";
        QTest::newRow("blanks") << "  1234";
    }
    void refusedCodes() {
        QFETCH(QString, code);
        open();
        const QString key = startSetup();
        QVERIFY(!key.isEmpty());
        type(code);
        press();
        QTRY_COMPARE(notice(), QString("Verification Failed"));
        QCOMPARE(sentBody(verifyPath)["token"].toString(), QString("[redacted]")); // sent, not kept
        QCOMPARE(shownKey(), key);
        QCOMPARE(button()->text(), QString("Verify & Activate"));
        QVERIFY(!platform::Preferences::instance().contains("2fa_enabled"));
    }

    // A failed key request shows the whole failure text, prefix and all, and stays disabled.
    void failedKeyRequest() {
        open();
        RequestCounter generates(*sim, generatePath);
        generates.answer(500, J("{'error':'Internal error'}"));
        generates.arm();
        press();
        QTRY_COMPARE(notice(), QString("Error: Failed to generate 2FA"));
        QCOMPARE(noticeColor(), AppColors::current().negative);
        QVERIFY(!page->isInSetup() && !page->isBusy());
        QCOMPARE(button()->text(), QString("Setup 2FA"));
        QVERIFY(stepsShown());
        QCOMPARE(generates.seen(), 1);
    }

    // Switching off is local: nothing goes to the back end.
    void disableSendsNothing() {
        platform::Preferences::instance().setBool("2fa_enabled", true);
        open();
        RequestCounter generates(*sim, generatePath);
        generates.arm();
        RequestCounter verifies(*sim, verifyPath);
        verifies.arm();
        press();
        QCOMPARE(notice(), QString("2FA Disabled"));
        QCOMPARE(noticeColor(), AppColors::current().negative);
        QCOMPARE(statusTitle(), QString("2FA is Disabled"));
        QCOMPARE(button()->text(), QString("Setup 2FA"));
        QVERIFY(stepsShown());
        QTRY_COMPARE(platform::Preferences::instance().getBool("2fa_enabled"),
                     std::optional(false));
        testing::drainEvents();
        QCOMPARE(generates.seen() + verifies.seen(), 0);
    }

    // The confirmation's answer is lost, yet the back end enabled it: the page says the result
    // is not known, asks again with the same key while the button stays busy, and shows what
    // the back end reports (enabled), never "Verification Failed".
    void aLostConfirmationShowsWhatTheBackEndDid() {
        open();
        const QString key = startSetup();
        QVERIFY(!key.isEmpty());
        RequestCounter verifies(*sim, verifyPath);
        verifies.arm();
        const qint64 held = sim->hold(verifyPath, "POST", 2);
        type(totp(base32Decode(key), currentStep()));
        ApiService::instance().mainClient().setTimeouts({std::chrono::milliseconds(2000),
                                                         std::chrono::milliseconds(2000),
                                                         std::chrono::milliseconds(300),
                                                         {}});
        press();
        QVERIFY(sim->waitUntilHeld(held));
        // Only the first request gives up early.
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        QVERIFY(sim->waitUntilHeld(held, 2));
        QCOMPARE(notice(), outcome::noAnswer("security settings"));
        QVERIFY(testing::isOnTop(SnackBar::current(navigator.get())));
        QVERIFY(page->isBusy());
        press();
        testing::drainEvents();

        QCOMPARE(sim->release(held), 2);
        QTRY_COMPARE(notice(), QString("2FA Enabled Successfully!"));
        QCOMPARE(statusTitle(), QString("2FA is Enabled"));
        QCOMPARE(verifies.seen(), 2);
        QVERIFY(!sim->lastRequest(verifyPath)["headers"]
                     .toObject()["idempotency-key"]
                     .toString()
                     .isEmpty());
    }

    // Neither of the page's two tries is answered: it keeps saying that the result is unknown
    // while the back end stays silent, with the button free again, and says that 2FA is on once
    // the back end answers for the attempt.
    void aConfirmationLearnedLaterIsReported() {
        using namespace std::chrono_literals;
        const testing::ResendPauses pauses(200ms, 1s);
        open();
        const QString key = startSetup();
        QVERIFY(!key.isEmpty());
        const qint64 held = sim->hold(verifyPath, "POST", 100);
        type(totp(base32Decode(key), currentStep()));
        testing::ShortDeadlines deadlines;
        press();
        QVERIFY(sim->waitUntilHeld(held, 2));
        const QString unknown = outcome::stillUnknown("2FA confirmation");
        QTRY_COMPARE_WITH_TIMEOUT(notice(), unknown, 10000);
        deadlines.restore();
        QVERIFY(!page->isBusy());
        QCOMPARE(statusTitle(), QString("2FA is Disabled"));
        QVERIFY(sim->waitUntilHeld(held, 3));
        QCOMPARE(notice(), unknown);

        QVERIFY(sim->release(held) >= 3);
        QTRY_COMPARE_WITH_TIMEOUT(notice(), QString("2FA Enabled Successfully!"), 10000);
        QCOMPARE(statusTitle(), QString("2FA is Enabled"));
    }

    // While a request runs the button takes no taps; closing the page then drops the answer.
    void busyGuardAndClosing() {
        open();
        RequestCounter generates(*sim, generatePath);
        generates.arm();
        const qint64 held = sim->hold(generatePath);
        press();
        QVERIFY(sim->waitUntilHeld(held));
        QVERIFY(page->isBusy());
        QVERIFY(!button()->isEnabled());
        QVERIFY(button()->text().isEmpty());
        press();
        QMetaObject::invokeMethod(button(), "click");
        navigator->pop();
        QTRY_VERIFY(!page);
        QCOMPARE(sim->release(held), 1);
        // The released answer still has to arrive; only then is there nothing left to drop.
        QTRY_COMPARE(generates.seen(), 1);
        testing::drainEvents(10);
        QCOMPARE(generates.seen(), 1);
        QVERIFY(!platform::Preferences::instance().contains("2fa_enabled"));
    }
};

BRENVOX_TEST_MAIN(TestTwoFactorAuth)

} // namespace two_factor_auth_suite

#include "tst_two_factor_auth.moc"
