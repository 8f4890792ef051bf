// The registration page, offscreen with input events, against the stand-in back end.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "platform/clipboard.h"
#include "providers/auth_provider.h"
#include "screens/auth/register_screen.h"
#include "support/session_fixture.h"
#include "support/sim_backend.h"
#include "support/suite_registry.h"
#include "support/test_support.h"
#include "support/widget_helpers.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace register_screen_suite {

using testing::child;

namespace {

// Tests the registration page: finding a referral code in clipboard text, checking the form,
// sending it, and what happens to the page after success or refusal. A test may prepare the
// clipboard or the back end's settings first, then calls showPage, fills the inputs by name, ticks
// the terms and presses the create button. Results are read from the field messages, the notice,
// the session in the shared scope and the back end's request log. The names in this list are the
// stems of the widget names, and their order is the order in which messages are gathered.
const QStringList fieldNames{"firstName", "lastName", "email",    "phone",
                             "country",   "referral", "password", "confirm"};

} // namespace

class TestRegisterScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::SimBackend> sim;
    // Made anew for each test, so a session opened by one registration is not there when the next
    // test starts.
    std::unique_ptr<state::ProviderScope> scope;

    // The page pushed over a home page, as the sign-in page opens it.
    struct Fixture {
        std::unique_ptr<Navigator> navigator;
        // Belongs to the navigator and dangles once the page has closed itself after a
        // registration, so from then on a test may look only at the navigator.
        RegisterScreen* page = nullptr;

        // Widget names are built from a stem: "email" gives "emailInput" for the input and
        // "emailField" for the field that carries the message.
        QLineEdit* input(const QString& name) const {
            return child<QLineEdit>(page, name + QStringLiteral("Input"));
        }
        QString message(const QString& name) const {
            return testing::inputMessage(page, name + QStringLiteral("Field"));
        }
        // Goes through all eight fields, including phone and referral, so an unexpected message
        // under an optional input makes the comparison fail too.
        QStringList messages() const {
            QStringList all;
            for (const QString& name : fieldNames) {
                if (!message(name).isEmpty())
                    all << message(name);
            }
            return all;
        }
        QAbstractButton* create() const { return child<QAbstractButton>(page, "createButton"); }
        // QMap iterates in key order, so "confirm" is filled before "password". That is fine
        // because the checks run on submission and not while typing.
        void fill(const QMap<QString, QString>& texts) const {
            for (auto it = texts.begin(); it != texts.end(); ++it) {
                input(it.key())->clear();
                QTest::keyClicks(input(it.key()), it.value());
            }
        }
    };

    // Pushed over a first page, so the depth is 2 while the form is open and 1 after it has
    // closed.
    Fixture showPage() {
        Fixture f;
        f.navigator = testing::showNavigator(QSize(390, 844));
        f.page = new RegisterScreen;
        f.navigator->push(f.page);
        testing::drainEvents();
        return f;
    }

    QJsonObject lastRegistration() { return sim->lastRequest("/auth/register"); }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        sim = testing::startBackend(13);
        QVERIFY(sim->isRunning());
    }

    void init() {
        scope.reset();
        testing::freshStart(*sim);
        // The page reads the clipboard when it shows. A link left there by an earlier test would
        // fill the referral input and bring up a notice.
        platform::clipboard::setText(QString());
        scope = std::make_unique<state::ProviderScope>();
    }

    void cleanup() {
        testing::drainEvents();
        scope.reset();
    }

    void cleanupTestCase() { testing::stopBackend(sim); }

    void referralCodeInClipboardText_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("code");
        // Codes come out in capitals, however they were written in the link.
        QTest::newRow("?ref= after an address") << "https://x/?ref=ab12cd"
                                                << "AB12CD";
        QTest::newRow("&ref= with blanks around") << "  https://x/join?lang=en&ref=Zz90  "
                                                  << "ZZ90";
        // The marker is matched without regard to case, and four characters are enough for a code.
        QTest::newRow("/REF/ in capitals") << "https://x/REF/abcd"
                                           << "ABCD";
        QTest::newRow("?referralCode=") << "https://x/?referralCode=xyz9"
                                        << "XYZ9";
        QTest::newRow("?referralcode= in lower case") << "https://x/?referralcode=xyz9"
                                                      << "XYZ9";
        // The letters a to t make twenty; the code ends at the sixteenth, p, and the rest is
        // ignored.
        QTest::newRow("twenty letters: the first sixteen") << "https://x/ref/abcdefghijklmnopqrst"
                                                           << "ABCDEFGHIJKLMNOP";
        // One character fewer than the four accepted in the /REF/ row above.
        QTest::newRow("three characters: no code") << "https://x/ref/abc"
                                                   << "";
        // The eight characters would do as a code, but here "ref=" follows an x and not a ? or &.
        QTest::newRow("ref= inside a longer word") << "https://x/?xref=abcd1234"
                                                   << "";
        // The form fits a code, but nothing in the text marks it as a referral, so an unrelated
        // word on the clipboard is not taken for one.
        QTest::newRow("bare code without a gate word") << "AB12CD"
                                                       << "";
        QTest::newRow("brand name opens the gate, /ref/ finds the code")
            << "Join me on Brenvox: brenvox.app/ref/TRADER42"
            << "TRADER42";
        // Both codes are long enough, so the order of the search decides: the path form is taken
        // before the query form.
        QTest::newRow("/ref/ wins over ?ref=") << "https://x/ref/first1?ref=second"
                                               << "FIRST1";
        QTest::newRow("empty") << ""
                               << "";
    }

    void referralCodeInClipboardText() {
        QFETCH(QString, clipboard);
        QFETCH(QString, code);
        // A static function of the text alone, so these rows need neither a page nor the
        // clipboard.
        QCOMPARE(RegisterScreen::referralCodeIn(clipboard), code);
    }

    // The clipboard is read once the page shows: a code fills the input with a short notice;
    // a text without one changes nothing.
    void clipboardFillsTheReferralCode_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("code");
        QTest::newRow("referral link") << "https://brenvox.com/signup?ref=ab12cd"
                                       << "AB12CD";
        QTest::newRow("three characters after /ref/") << "https://x/ref/abc"
                                                      << "";
    }

    void clipboardFillsTheReferralCode() {
        QFETCH(QString, clipboard);
        QFETCH(QString, code);
        // Has to come before showPage, because the clipboard is looked at when the page appears.
        platform::clipboard::setText(clipboard);
        Fixture f = showPage();
        // Events are drained once more, since the reading follows the showing of the page and may
        // come a little later.
        testing::drainEvents(5);
        QCOMPARE(f.input("referral")->text(), code);
        SnackBar* notice = SnackBar::current(f.page);
        // Without a code the page must stay silent: the empty input was compared above, and there
        // must be no notice either.
        if (code.isEmpty()) {
            QVERIFY(!notice);
            return;
        }
        QVERIFY(notice);
        QCOMPARE(notice->message(), "Referral code applied: " + code);
        // A success notice in the positive colour at 0.9 opacity, unlike the negative colour used
        // for refusals.
        QCOMPARE(notice->background(), withOpacity(AppColors::current().positive, 0.9));
        // Later clipboard changes are not looked at.
        platform::clipboard::setText("https://x/?ref=other1");
        testing::drainEvents(5);
        QCOMPARE(f.input("referral")->text(), code);
    }

    // Every check runs on submission and shows under its input; the terms are asked for only
    // when the inputs pass. Nothing is sent either way.
    void checksAndTerms_data() {
        QTest::addColumn<QStringList>("texts"); // first, last, email, country, password, confirm
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("notice");
        // Phone and referral bring no message, as they are optional. Neither does the
        // confirmation, because an empty one equals the empty password.
        QTest::newRow("all empty, box ticked")
            << QStringList{"", "", "", "", "", ""} << true
            << QStringList{"First name is required", "Last name is required", "Invalid email",
                           "Country is required", "Min 6 characters"}
            << "";
        // The unticked box is not mentioned while an input is wrong, so the user gets one kind of
        // complaint at a time.
        QTest::newRow("invalid inputs, box unticked: no terms notice")
            << QStringList{"Ann", "", "ann.example.com", "Chile", "secret1", "secret1"} << false
            << QStringList{"Last name is required", "Invalid email"} << "";
        // Both texts are long enough and differ by the last blank, so the comparison must be made
        // without trimming.
        QTest::newRow("confirmation with a trailing blank")
            << QStringList{"Ann", "Lee", "ann@example.com", "Chile", "secret1", "secret1 "} << true
            << QStringList{"Passwords don't match"} << "";
        // The loosest input that passes: a single blank counts as filled in, "a@" as an address
        // and six blanks as a password. That leaves the terms as the one thing to complain about.
        QTest::newRow("valid inputs, box unticked")
            << QStringList{" ", " ", "a@", " ", "      ", "      "} << false << QStringList{}
            << "Please agree to Terms & Conditions";
    }

    void checksAndTerms() {
        QFETCH(QStringList, texts);
        QFETCH(bool, ticked);
        QFETCH(QStringList, messages);
        QFETCH(QString, notice);
        Fixture f = showPage();
        // The indexes follow the order given at the "texts" column. Phone and referral are left
        // empty.
        f.fill({{"firstName", texts[0]},
                {"lastName", texts[1]},
                {"email", texts[2]},
                {"country", texts[3]},
                {"password", texts[4]},
                {"confirm", texts[5]}});
        // The box starts unticked, so one click ticks it and no click leaves the other case.
        if (ticked)
            QTest::mouseClick(child<QAbstractButton>(f.page, "termsBox"), Qt::LeftButton);
        QTest::mouseClick(f.create(), Qt::LeftButton);
        QCOMPARE(f.messages(), messages);
        SnackBar* shown = SnackBar::current(f.page);
        QCOMPARE(shown ? shown->message() : QString(), notice);
        // Gives a request that was wrongly queued the chance to reach the log before the log is
        // found empty.
        testing::drainEvents();
        QVERIFY(lastRegistration().isEmpty());
    }

    // Ticked through the sentence; the texts go out trimmed except the password, which is
    // sent exactly as typed and checked, and works for signing in afterwards.
    void registrationOpensASessionAndClosesThePage() {
        // With verification switched off the back end opens a session at once; otherwise the
        // registration would end in VERIFY_REQUIRED, as in the refusal test below.
        sim->control("POST", "/config", {{"emailVerification", false}});
        Fixture f = showPage();
        f.fill({{"firstName", " Ann "},
                {"lastName", "Lee"},
                {"email", "  ann.lee@example.com "},
                {"country", "Chile "},
                {"password", " secret-pass "},
                {"confirm", " secret-pass "}});
        // Without a position the click lands in the middle of the sentence, which must tick the
        // box just as the box itself does.
        QTest::mouseClick(child<QWidget>(f.page, "termsText"), Qt::LeftButton);
        QVERIFY(child<QAbstractButton>(f.page, "termsBox")->isChecked());
        QTest::mouseClick(f.create(), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(scope->read(authProvider).hasSession(), 5000);
        // The page closes after the session has opened, so the depth is waited for separately.
        QTRY_COMPARE(f.navigator->depth(), 1);
        const QJsonObject body =
            QJsonDocument::fromJson(lastRegistration()["body"].toString().toUtf8()).object();
        QCOMPARE(body["email"].toString(), QStringLiteral("ann.lee@example.com"));
        // The log keeps no password; the sign-in below shows it went out as typed.
        QCOMPARE(body["password"].toString(), QStringLiteral("[redacted]"));
        QCOMPARE(body["firstName"].toString(), QStringLiteral("Ann"));
        QCOMPARE(body["country"].toString(), QStringLiteral("Chile"));
        // A missing value also reads as an empty text, so this holds whether the field is sent
        // empty or left out.
        QCOMPARE(body["phone"].toString(), QString());
        // No referral code was typed, yet the log still masks the field, so this shows that the
        // field was sent but not what it held.
        QCOMPARE(body["referralCode"].toString(), QStringLiteral("[redacted]"));
        // The back end accepts the password with its blanks, which the masked log entry could not
        // prove.
        QVERIFY(!sim->signIn("ann.lee@example.com", " secret-pass ").isEmpty());
    }

    // A refusal or a pending verification keeps the page and its inputs, with the text on the
    // negative colour.
    void refusalKeepsThePage_data() {
        QTest::addColumn<bool>("verification");
        QTest::addColumn<QString>("referral");
        QTest::addColumn<QString>("notice");
        // The form is valid and the account is accepted, but no session opens until the address is
        // verified, so the page treats it like a refusal.
        QTest::newRow("pending verification") << true << ""
                                              << "VERIFY_REQUIRED";
        QTest::newRow("unknown referral code") << false << "NOSUCH1"
                                               << "Invalid referral code";
    }

    void refusalKeepsThePage() {
        QFETCH(bool, verification);
        QFETCH(QString, referral);
        QFETCH(QString, notice);
        sim->control("POST", "/config", {{"emailVerification", verification}});
        const QString email = QStringLiteral("new.%1@example.com").arg(QTest::currentDataTag()[0]);
        Fixture f = showPage();
        f.fill({{"firstName", "Bo"},
                {"lastName", "Ek"},
                {"email", email},
                {"country", "Sweden"},
                {"referral", referral},
                {"password", "long-enough"},
                {"confirm", "long-enough"}});
        // Without the tick the page would stop at the terms notice and send nothing.
        QTest::mouseClick(child<QAbstractButton>(f.page, "termsBox"), Qt::LeftButton);
        QTest::mouseClick(f.create(), Qt::LeftButton);
        QTRY_VERIFY(!scope->read(authProvider).isLoading);
        // Loading may end before the bar is up, so the bar gets a wait of its own.
        QTRY_VERIFY_WITH_TIMEOUT(SnackBar::current(f.page), 5000);
        QCOMPARE(SnackBar::current(f.page)->message(), notice);
        QCOMPARE(SnackBar::current(f.page)->background(), AppColors::current().negative);
        // The form must still be the page on top, so the user can correct an input and press the
        // button again.
        QCOMPARE(f.navigator->currentWidget(), f.page);
        QVERIFY(!scope->read(authProvider).hasSession());
        QCOMPARE(f.input("email")->text(), email);
        QCOMPARE(f.input("referral")->text(), referral);
        QVERIFY(f.create()->isEnabled());
    }
};

BRENVOX_TEST_MAIN(TestRegisterScreen)

} // namespace register_screen_suite

#include "tst_register_screen.moc"
