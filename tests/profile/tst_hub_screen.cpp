// The profile hub at the phone size against the stand-in back end: the demo user's header and
// statistics, the promotions with their auto-advance, links and picture, the rows that open
// the pages, the help, contact and legal sheets, and the logout through the application root.

#include "app/app_theme.h"
#include "app/auth_wrapper.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "platform/clipboard.h"
#include "screens/profile/profile_screen.h"
#include "services/token_store.h"
#include "shared_state/shared_state_fixture.h"
#include "support/session_fixture.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/bottom_sheet.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QScrollArea>
#include <QtTest>

namespace hub_screen_suite {

using namespace shared_state_testing;
using testing::child;

namespace {

constexpr QSize kPhone(390, 844);
const QString kPicture = QStringLiteral("/media/promo-contest.png");

// Stands in for the browser and the mail program: the addresses are seen, not launched.
class HubLinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
    // Called from within open(), so a test can look at the state of the page at the very moment a
    // link is launched. It may capture a test's locals, which is why init() clears it.
    std::function<void()> onOpen;
public slots:
    // QDesktopServices calls this by its name, so it must stay a slot called "open" that takes a
    // QUrl.
    void open(const QUrl& url) {
        opened.append(url);
        if (onOpen)
            onOpen();
    }
};

// Two layers are unwrapped: an await without a value and a store without a token. Both end as an
// empty string.
QString storedToken() {
    return testing::await(TokenStore::instance().getToken())
        .value_or(std::nullopt)
        .value_or(QString());
}

// The value label has the same object name in every card, so the card is looked up first and the
// label only inside it.
QString statValue(QWidget* page, const char* card) {
    return child<QWidget>(page, card)->findChild<QLabel*>("statValue")->text();
}
// Reads the colour from the label's palette, so it sees a colour that was set there and not one
// drawn by other means.
QColor statColor(QWidget* page, const char* card) {
    return child<QWidget>(page, card)
        ->findChild<QLabel*>("statValue")
        ->palette()
        .color(QPalette::WindowText);
}

} // namespace

class TestHubScreen : public QObject, public SharedStateFixture {
    Q_OBJECT

    std::unique_ptr<Navigator> nav;
    // Goes null by itself when the page is destroyed, for instance along with its navigator.
    QPointer<ProfileScreen> page;
    // The URL handlers point at this object from initTestCase() until cleanupTestCase() removes
    // them.
    HubLinkCatcher links;

    bool signInDemo() {
        return testing::await(scope->notifier(authProvider)
                                  .loginWithEmail(sim->demoEmail(), sim->demoPassword()))
            .value_or(false);
    }
    // Handles pending events but does not wait for any answer from the server. Tests that hold a
    // request can therefore look at the placeholders, and the others wait for the data they need.
    void open() {
        nav = testing::showNavigator(kPhone);
        page = new ProfileScreen;
        nav->push(page);
        testing::drainEvents();
    }
    // The first built-in slide has another title, so this one appearing means the server's
    // promotions have taken over.
    void waitForPromotions() {
        QTRY_COMPARE(page->slides().first().title, QStringLiteral("Deposit bonus"));
    }
    QAbstractButton* slideCard(int index) {
        return child<QAbstractButton>(page, QStringLiteral("slide_%1").arg(index));
    }
    // A sheet that was closed can still be among the navigator's children for a while, so finished
    // ones are passed over. Gives null when no sheet is open.
    ui_kit::BottomSheet* openSheet() const {
        for (auto* sheet : nav->findChildren<ui_kit::BottomSheet*>()) {
            if (!sheet->isFinished())
                return sheet;
        }
        return nullptr;
    }
    // Sends a real click to the widget's centre, so a row further down the page has to be scrolled
    // into view first.
    void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    QString notice() const {
        SnackBar* bar = SnackBar::current(nav.get());
        return bar ? bar->message() : QString();
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(start(62));
        // The tests compare English texts.
        i18n::setLanguage("en");
        // Sends these three schemes to the catcher for the whole suite, so no browser or mail
        // program starts.
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(scheme, &links, "open");
    }
    // Runs before each test and each data row, so every one starts in a new run with the demo user
    // signed in and no links recorded.
    void init() {
        freshRun();
        QVERIFY(signInDemo());
        links.opened.clear();
        links.onOpen = nullptr;
    }
    void cleanup() {
        // The message is cleared while its navigator still exists. logout() never opens one, hence
        // the check. The events are then drained so that pending deletions happen before finish()
        // ends the run.
        if (nav)
            SnackBar::clear(nav.get());
        nav.reset();
        testing::drainEvents();
        finish();
    }
    void cleanupTestCase() {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(scheme);
        stop();
    }

    void demoUserHeaderAndStatistics() {
        // The expected name comes from the session's own user record, so the test does not depend
        // on what the demo user is called.
        const QJsonObject user = *scope->read(authProvider).dbUser;
        open();
        QCOMPARE(child<QLabel>(page, "profileName")->text(), user["full_name"].toString());
        // Without this, two empty strings would pass as a match.
        QVERIFY(!user["full_name"].toString().isEmpty());
        QCOMPARE(child<QLabel>(page, "profileEmail")->text(), sim->demoEmail());
        // The wallet and the two live accounts; the demo account is left out.
        QTRY_COMPARE(statValue(page, "statTotalAssets"), QStringLiteral("$25000.00"));
        QCOMPARE(statColor(page, "statTotalAssets"), AppColors::current().positive);
        QCOMPARE(statValue(page, "statAccounts"), QStringLiteral("2"));
        QCOMPARE(statValue(page, "statVerification"), QStringLiteral("Verified"));
        QCOMPARE(statColor(page, "statVerification").rgba(), QRgb(0xFF00E676));
    }

    // A new user without money: the demo account's virtual funds are left out, the total of
    // 0 is in the primary text colour, and the status is "Not verified" in grey.
    void unfundedNewUser() {
        // init() has already signed in the demo user, so the run is started over before the new
        // user signs in.
        freshRun();
        const QJsonObject fresh = sim->createUser({{"funded", false}});
        QVERIFY(testing::await(
                    scope->notifier(authProvider)
                        .loginWithEmail(fresh["email"].toString(), fresh["password"].toString()))
                    .value_or(false));
        open();
        QTRY_COMPARE(statValue(page, "statTotalAssets"), QStringLiteral("$0.00"));
        QCOMPARE(statColor(page, "statTotalAssets"), AppColors::current().textPrimary);
        QCOMPARE(statValue(page, "statAccounts"), QStringLiteral("2"));
        QCOMPARE(statValue(page, "statVerification"), QStringLiteral("Not verified"));
        QCOMPARE(statColor(page, "statVerification").rgba(), QRgb(0xFF9E9E9E));
    }

    void statisticsBeforeAndWithoutWalletData() {
        // Held before the page opens, so the wallet answer cannot overtake the checks of the
        // placeholders.
        const qint64 held = sim->hold("/app/wallets");
        open();
        QCOMPARE(statValue(page, "statTotalAssets"), QStringLiteral("..."));
        QCOMPARE(statValue(page, "statAccounts"), QStringLiteral("..."));
        sim->release(held);
        QTRY_COMPARE(statValue(page, "statTotalAssets"), QStringLiteral("$25000.00"));
    }

    // An empty name is shown as it is, with no substitute such as the email address. The record is
    // changed in the session state before the page opens, so the hub reads the empty name from the
    // start.
    void emptyFullNameShowsEmpty() {
        auto& auth = scope->notifier(authProvider);
        QJsonObject user = *scope->read(authProvider).dbUser;
        user["full_name"] = "";
        auth.setState(scope->read(authProvider).copyWith(std::nullopt, user));
        open();
        QCOMPARE(child<QLabel>(page, "profileName")->text(), QString());
    }

    void promotionsReplaceBuiltInSlidesAndAdvance() {
        const qint64 held = sim->hold("/app/promotions");
        open();
        // The request has reached the server and is stuck there, so the slides seen next are
        // certainly the built-in ones.
        QVERIFY(sim->waitUntilHeld(held));
        QCOMPARE(page->slides().size(), 3);
        QCOMPARE(page->slides().first().title, QStringLiteral("Zero Fees on Crypto"));
        sim->release(held);
        waitForPromotions();
        // There are three slides before and after, so only the titles tell the two sets apart.
        QCOMPARE(page->slides().size(), 3);
        QCOMPARE(page->slides().at(1).title, QStringLiteral("Invite a friend"));
        // Each step moves the test's clock by one interval instead of waiting in real time. The
        // last one goes from slide 2 back to 0, which checks the wrap-around.
        for (const int expected : {1, 2, 0}) {
            clock->advance(ProfileScreen::slideInterval);
            QTRY_COMPARE(page->currentSlide(), expected);
        }
        // The picture slide shows the stand-in's PNG.
        QTRY_VERIFY(!page->slidePicture(2).isNull());
        QCOMPARE(page->slidePicture(2).size(), QSize(640, 260));
        // The picture's request carries neither the API key nor the session token.
        const QJsonObject seen = sim->lastRequest(kPicture);
        // A request that was never seen gives an empty object, in which the header checks below
        // would pass without proving anything.
        QVERIFY(!seen.isEmpty());
        const QJsonObject headers = seen["headers"].toObject();
        QVERIFY(!headers.contains("x-api-key"));
        QVERIFY(!headers.contains("authorization"));
        QVERIFY(!headers.contains("cookie"));
    }

    // A picture that cannot be had leaves the card's gradient and text.
    void failedPictureLeavesTheGradient() {
        // The fault makes the server answer 404 for the picture, and the hold on the same path
        // lets the test know when the request has arrived.
        QVERIFY(sim->injectFault({{"path", kPicture}, {"status", 404}}) > 0);
        const qint64 held = sim->hold(kPicture);
        open();
        waitForPromotions();
        QVERIFY(sim->waitUntilHeld(held));
        // Exactly one request was waiting, so the picture was asked for once.
        QCOMPARE(sim->release(held), 1);
        // The answer has been handled once the hub's loader has nothing left in flight.
        QTRY_VERIFY(page->picturesInFlight() == 0);
        QVERIFY(page->slidePicture(2).isNull());
    }

    void slideLinks() {
        open();
        waitForPromotions();
        tap(slideCard(0)); // "deposit" is no address
        testing::drainEvents();
        QVERIFY(links.opened.isEmpty());
        // click() needs no position on the screen, so the second card can be triggered while the
        // first slide is still the one on show.
        slideCard(1)->click();
        QTRY_COMPARE(links.opened.size(), 1);
        QCOMPARE(links.opened.first(), QUrl("https://brenvox.test/promo/invite"));
    }

    // Pages are named by class name as text, so the test needs none of their headers. Both
    // settings buttons lead to the same page.
    void rowsPushTheirPages_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("pageClass");
        QTest::newRow("verification") << "row_verification"
                                      << "KycVerificationScreen";
        QTest::newRow("wallet") << "row_wallet"
                                << "WalletScreen";
        QTest::newRow("withdrawal addresses") << "row_withdrawal_addresses"
                                              << "WithdrawalAddressesScreen";
        QTest::newRow("referral") << "row_referral"
                                  << "ReferralProgramScreen";
        QTest::newRow("partner") << "row_partner"
                                 << "IbPartnerScreen";
        QTest::newRow("rewards") << "row_rewards"
                                 << "RewardsScreen";
        QTest::newRow("settings button") << "settingsButton"
                                         << "SettingsScreen";
        QTest::newRow("header settings") << "headerSettingsButton"
                                         << "SettingsScreen";
    }
    void rowsPushTheirPages() {
        QFETCH(QString, row);
        QFETCH(QString, pageClass);
        open();
        const int depth = nav->depth();
        auto* button = child<QAbstractButton>(page, row);
        // tap() clicks at the button's centre, which may lie below the visible part of the page.
        page->findChild<QScrollArea*>()->ensureWidgetVisible(button);
        tap(button);
        QCOMPARE(nav->depth(), depth + 1);
        // className() includes a namespace, so a page class that moves into one needs its full
        // name in the rows.
        QCOMPARE(QString::fromLatin1(nav->currentWidget()->metaObject()->className()), pageClass);
        nav->pop();
        // Going back must show the same hub object, not a new one.
        QCOMPARE(nav->currentWidget(), page.data());
    }

    // Each tap is a real click on a visible row. Afterwards the depth is unchanged and no sheet is
    // open, so the rows lead nowhere.
    void comingSoonRowsTakeNoTaps() {
        open();
        const int depth = nav->depth();
        for (const char* name : {"row_copy_trading", "row_analytics"}) {
            auto* row = child<QAbstractButton>(page, name);
            QCOMPARE(row->findChild<QLabel*>("rowBadge")->text(), QStringLiteral("Coming Soon"));
            page->findChild<QScrollArea*>()->ensureWidgetVisible(row);
            tap(row);
        }
        testing::drainEvents();
        QCOMPARE(nav->depth(), depth);
        QVERIFY(!openSheet());
    }

    void helpCenter() {
        open();
        page->showHelpCenter();
        ui_kit::BottomSheet* sheet = openSheet();
        QVERIFY(sheet);
        testing::drainEvents();
        QList<QWidget*> tiles;
        // Together with the check for "faq_8" below, this fixes the number of questions at eight,
        // 0 to 7.
        for (int i = 0; i < 8; ++i)
            tiles << child<QWidget>(sheet, QStringLiteral("faq_%1").arg(i));
        for (QWidget* tile : tiles)
            QVERIFY(!tile->property("expanded").toBool());
        QVERIFY(!sheet->findChild<QWidget*>("faq_8"));
        // Asks whether the answer is really visible rather than reading the "expanded" property,
        // so the callers wait until it has been shown or hidden.
        const auto answerShows = [](QWidget* tile) {
            return tile->findChild<QLabel*>("faqAnswer")->isVisible();
        };
        tap(tiles[2]);
        QTRY_VERIFY(answerShows(tiles[2]));
        const QString answer = tiles[2]->findChild<QLabel*>("faqAnswer")->text();
        QVERIFY(answer.contains("$10") && answer.contains("$50"));
        // A second tile opens beside the first.
        tap(tiles[0]);
        QTRY_VERIFY(answerShows(tiles[0]));
        QVERIFY(answerShows(tiles[2]));
        // A second tap closes this tile only; the other one stays open.
        tap(tiles[2]);
        QTRY_VERIFY(!answerShows(tiles[2]));
        QVERIFY(answerShows(tiles[0]));
        // The last question names the support address.
        const QString email = platform::BackendSettings::current().supportEmail;
        QVERIFY(tiles[7]->findChild<QLabel*>("faqAnswer")->text().contains(email));

        // "Copy" twice: one message at a time, the sheet stays.
        auto* copy = child<QAbstractButton>(sheet, "copyEmailButton");
        tap(copy);
        QCOMPARE(platform::clipboard::text(), email);
        QTRY_COMPARE(notice(), QStringLiteral("Email copied"));
        // Both messages have the same text, so only the object tells the second from the first. If
        // the first is destroyed the pointer goes null, which is why the wait also asks for a
        // current message.
        QPointer<SnackBar> first = SnackBar::current(nav.get());
        tap(copy);
        // The second replaces the first at once instead of queueing behind it.
        QTRY_VERIFY(SnackBar::current(nav.get()) && SnackBar::current(nav.get()) != first.data());
        QCOMPARE(notice(), QStringLiteral("Email copied"));
        QCOMPARE(SnackBar::current(nav.get())->background(), AppColors::current().positive);
        QVERIFY(!sheet->isFinished());
    }

    // The expected links are built from the backend settings, so they follow a changed address or
    // channel. For the website only the host is kept: a path in webSiteUrl would not be part of
    // the link.
    void contactOptionsCloseTheSheetThenOpen_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("link");
        const platform::BackendSettings s = platform::BackendSettings::current();
        const QString domain = QUrl(s.webSiteUrl).host();
        QTest::newRow("email") << "contact_email"
                               << "mailto:" + s.supportEmail + "?subject=Support%20Request";
        QTest::newRow("website") << "contact_website"
                                 << "https://" + domain;
        QTest::newRow("telegram") << "contact_telegram" << s.supportChannel.url;
        QTest::newRow("news") << "contact_news" << s.newsChannel.url;
    }
    void contactOptionsCloseTheSheetThenOpen() {
        QFETCH(QString, option);
        QFETCH(QString, link);
        open();
        page->openLiveChat();
        ui_kit::BottomSheet* sheet = openSheet();
        QVERIFY(sheet);
        testing::drainEvents();
        bool closedFirst = false;
        // Runs inside the URL handler, so it records whether the sheet had already finished when
        // the link was launched. Checking after the wait could not tell which came first.
        links.onOpen = [&] { closedFirst = sheet->isFinished(); };
        tap(child<QAbstractButton>(sheet, option));
        QTRY_COMPARE(links.opened.size(), 1);
        QCOMPARE(links.opened.first(), QUrl(link));
        QVERIFY(closedFirst);
    }

    // The link is the host of the configured website followed by the document's path, and choosing
    // a document closes the sheet.
    void legalDocuments() {
        open();
        page->showLegalDocs();
        ui_kit::BottomSheet* sheet = openSheet();
        QVERIFY(sheet);
        testing::drainEvents();
        tap(child<QAbstractButton>(sheet, "legal_risk"));
        QTRY_COMPARE(links.opened.size(), 1);
        const QString domain = QUrl(platform::BackendSettings::current().webSiteUrl).host();
        QCOMPARE(links.opened.first(), QUrl("https://" + domain + "/legal/risk"));
        QVERIFY(sheet->isFinished());
    }

    // With no browser to take it, the message shows over the hub once the sheet has gone.
    void refusedLinkShowsMessage() {
        // Without the handler the address goes to the platform's own way of opening links, and the
        // test counts on that failing.
        QDesktopServices::unsetUrlHandler("https");
        open();
        page->openLiveChat();
        ui_kit::BottomSheet* sheet = openSheet();
        QVERIFY(sheet);
        testing::drainEvents();
        tap(child<QAbstractButton>(sheet, "contact_website"));
        QTRY_COMPARE(notice(), QStringLiteral("Could not open link"));
        QVERIFY(sheet->isFinished());
        // Puts the catcher back for the tests that follow, since initTestCase() registers it only
        // once.
        QDesktopServices::setUrlHandler("https", &links, "open");
    }

    // The logout sends nothing; the application root shows the sign-in page and the stored
    // session is gone.
    void logout() {
        // The root builds its own hub, so open() and `nav` are not used here. It reaches the main
        // page because init() has signed in.
        AuthWrapper wrapper;
        wrapper.resize(kPhone);
        wrapper.show();
        QTRY_COMPARE(wrapper.page(), AuthWrapper::Page::main);
        ProfileScreen* hub = wrapper.findChild<ProfileScreen*>();
        QVERIFY(hub);
        // Shows that there was a token to begin with, so that its absence at the end means
        // something.
        QVERIFY(!storedToken().isEmpty());
        // Empties the server's request log, so the lookup of "/auth/logout-all" at the end cannot
        // find an older request.
        sim->control("POST", "/requests/clear");
        RequestCounter logins(*sim, "/auth/logout");
        // Despite its name the counter watches "/auth/logout". It is armed before the click so
        // that no request slips by.
        logins.arm();
        QMetaObject::invokeMethod(child<QAbstractButton>(hub, "logoutButton"), "click");
        QTRY_COMPARE(wrapper.page(), AuthWrapper::Page::login);
        QVERIFY(!scope->read(authProvider).hasSession());
        // The token is read back through an asynchronous store, so its removal is waited for
        // rather than expected at once with the page change.
        QTRY_VERIFY(storedToken().isEmpty());
        QCOMPARE(logins.seen(), 0);
        QVERIFY(sim->lastRequest("/auth/logout-all").isEmpty());
    }
};

BRENVOX_TEST_MAIN(TestHubScreen)

} // namespace hub_screen_suite

#include "tst_hub_screen.moc"
