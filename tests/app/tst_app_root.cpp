/*
 * Checks the application's root widgets: which page the wrapper shows for a session state, how
 * pushed pages are closed, where the action board lies, and how the language reaches tab texts and
 * layout direction. Each test declares a ProviderScope before its widgets, so the widgets are
 * destroyed first, and most then change state through the scope's notifiers. Events are drained
 * after construction so that the session restore is over before a test sets a state of its own.
 * Preferences, secure storage and the action keys are shared by the process, so they are reset
 * between tests or at a test's end.
 */
#include "app/action_board.h"
#include "app/app_window.h"
#include "app/auth_wrapper.h"
#include "app/main_screen.h"
#include "app/my_app.h"
#include "app/navigator.h"
#include "app/phone_tab_bar.h"
#include "app/splash_screen.h"
#include "platform/preferences.h"
#include "platform/secure_storage.h"
#include "providers/auth_provider.h"
#include "providers/locale_provider.h"
#include "screens/auth/desktop_login_screen.h"
#include "services/action_keys.h"
#include "support/suite_registry.h"
#include "support/test_support.h"
#include "widgets/custom_title_bar.h"

#include <QtTest>

namespace app_root_suite {

using platform::Preferences;
using Page = AuthWrapper::Page;

namespace {
const QJsonObject user{{"id", 7}, {"email", "a@b.c"}};
}

class TestAppRoot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Redirects the standard paths to test locations, so it has to run before anything reads
        // or writes there.
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::installStyle();
    }

    void init() {
        // The old instance is dropped and the stored values of the new one are cleared; otherwise
        // an "app_language" written by one test would set the language of the next.
        Preferences::resetInstance();
        Preferences::instance().clear();
        // The session restore reads secure storage; never the user's real keychain.
        platform::SecureStorage::installInMemory();
    }

    void startsOnTheSplashThenSignIn() {
        state::ProviderScope scope;
        AuthWrapper wrapper;
        // The constructor alone leaves the splash up. The restore needs the event loop, finds no
        // session in the fresh storage and ends at the sign-in page.
        QCOMPARE(wrapper.page(), Page::splash);
        QVERIFY(qobject_cast<SplashScreen*>(wrapper.currentPage()));
        testing::drainEvents();
        QCOMPARE(wrapper.page(), Page::login);
        QVERIFY(qobject_cast<DesktopLoginScreen*>(wrapper.currentPage()));
    }

    void pageFollowsTheSession_data() {
        QTest::addColumn<AuthState>("state");
        QTest::addColumn<Page>("page");
        const AuthState out = AuthState::signedOut();
        // The last argument outranks the session: the same token and user lead to the splash here
        // and to the main page in the next row.
        QTest::newRow("initialising with a token and user")
            << out.copyWith("tok", user, false, true) << Page::splash;
        QTest::newRow("token and user") << out.copyWith("tok", user) << Page::main;
        QTest::newRow("token without user") << out.copyWith("tok") << Page::login;
        QTest::newRow("user without token") << out.copyWith(std::nullopt, user) << Page::login;
        QTest::newRow("signed out") << out << Page::login;
    }

    void pageFollowsTheSession() {
        QFETCH(AuthState, state);
        QFETCH(Page, page);
        state::ProviderScope scope;
        AuthWrapper wrapper;
        testing::drainEvents();
        scope.notifier(authProvider).setState(state);
        // Compared without draining events, so the wrapper has to switch pages within setState()
        // itself.
        QCOMPARE(wrapper.page(), page);
    }

    // The home page keeps its state while the session stays, and is made afresh after a new
    // sign-in.
    void homeSurvivesStateChangesThatKeepTheSession() {
        state::ProviderScope scope;
        AuthWrapper wrapper;
        testing::drainEvents();
        auto& auth = scope.notifier(authProvider);
        auth.setState(AuthState::signedOut().copyWith("tok", user));
        // A QPointer turns null when its widget is destroyed, which lets the end of the test see
        // that the old home page is really gone.
        QPointer<QWidget> home = wrapper.currentPage();
        QVERIFY(qobject_cast<MainScreen*>(home));
        // The nullopts leave token and user as they were, so the state changes while the session
        // stays, and the very same widget must still be shown.
        auth.setState(auth.state().copyWith(std::nullopt, std::nullopt, true));
        QCOMPARE(wrapper.currentPage(), home.data());
        auth.setState(AuthState::signedOut());
        QCOMPARE(wrapper.page(), Page::login);
        // The old page need not be destroyed at once, so this polls while events run.
        QTRY_VERIFY(home.isNull());
    }

    // "Going to the sign-in page" closes what was pushed; the home page then decides.
    void goToLoginClosesPushedPages() {
        state::ProviderScope scope;
        MyApp root;
        testing::drainEvents();
        Navigator* nav = root.navigator();
        auto* settings = new QWidget;
        nav->push(settings);
        nav->push(new QWidget);
        // The wrapper at the bottom plus the two pushed pages.
        QCOMPARE(nav->depth(), 3);
        // The call starts from the lower pushed page, not the top one, and still both have to go.
        Navigator::goToLogin(settings);
        QCOMPARE(nav->depth(), 1);
        QVERIFY(qobject_cast<AuthWrapper*>(nav->currentWidget()));
        QCOMPARE(qobject_cast<AuthWrapper*>(nav->currentWidget())->page(), Page::login);
    }

    // The window's word on an action lies in a strip of its own above the pages and above a
    // sheet laid over the window later: it covers nothing, and nothing covers it.
    void theActionBoardHasAStripOfItsOwn() {
        state::ProviderScope scope;
        AppWindow window;
        auto* root = new MyApp();
        window.setContent(root);
        window.resize(420, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ActionBoard* board = root->actionBoard();
        QVERIFY(board && !board->isVisible());
        // Measured while the board is hidden. Once shown, the board must start at this height and
        // the pages at least its own height lower: with 40 here and a board of 60, at 100 or
        // below.
        const int pagesTop = root->navigator()->mapTo(&window, QPoint(0, 0)).y();

        ActionLabel label;
        label.what = "Transfer $100.00";
        label.check = "balances";
        const auto attempt = ActionKeys::instance().begin("transfer", label);
        ActionKeys::instance().answered(attempt.key, ApiReply::notSentReply("Connection refused"),
                                        {});
        QTRY_VERIFY(board->isVisible());
        QCOMPARE(board->texts(),
                 QStringList{"Not sent: no connection to the server. Nothing was carried out. "
                             "(Transfer $100.00)"});
        // The board is a child inside the window, not a top-level window of its own. The cast
        // gives QCOMPARE the same type on both sides.
        QCOMPARE(board->window(), static_cast<QWidget*>(&window));
        QTRY_VERIFY(root->navigator()->mapTo(&window, QPoint(0, 0)).y() >=
                    pagesTop + board->height());
        QTRY_COMPARE(board->mapTo(&window, QPoint(0, 0)).y(), pagesTop);

        // A sheet laid over the whole window afterwards leaves the word on top.
        auto* sheet = new QWidget(&window);
        // A child created later is stacked above its older siblings, so the board has to raise
        // itself again, for which the drained events give it time.
        sheet->setGeometry(window.rect());
        sheet->show();
        testing::drainEvents();
        const QPoint centre = board->mapTo(&window, board->rect().center());
        QWidget* top = window.childAt(centre);
        // childAt() returns the innermost widget at the point, which may be a label within the
        // board rather than the board.
        QVERIFY(top == board || board->isAncestorOf(top));
        ActionKeys::instance().clear();
    }

    // The chosen language reaches the texts of the pages built afterwards.
    void languageReachesTheTabLabels() {
        // Stored before MyApp is built, so the root starts in this language rather than switching
        // to it.
        Preferences::instance().setString("app_language", "日本語");
        state::ProviderScope scope;
        MyApp root;
        root.resize(800, 600);
        root.show();
        testing::drainEvents();
        // The tab bar belongs to the signed-in page, so a session is needed before it can be
        // found.
        scope.notifier(authProvider).setState(AuthState::signedOut().copyWith("tok", user));
        testing::drainEvents();
        auto* tabs = root.findChild<PhoneTabBar*>();
        QVERIFY(tabs);
        QCOMPARE(tabs->label(0), QStringLiteral("マーケット"));
        scope.notifier(localeProvider).setLanguage("English");
        testing::drainEvents();
        // The bar found earlier is asked again: it has to take the new language in place, not be
        // replaced by another bar.
        QCOMPARE(tabs->label(0), QStringLiteral("Markets"));
    }

    void rightToLeftMirrorsPagesButNotTheTitleBar_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("Arabic") << QStringLiteral("العربية") << true;
        QTest::newRow("Persian") << QStringLiteral("فارسی") << true;
        QTest::newRow("Japanese") << QStringLiteral("日本語") << false;
        QTest::newRow("English") << QStringLiteral("English") << false;
    }

    void rightToLeftMirrorsPagesButNotTheTitleBar() {
        QFETCH(QString, language);
        QFETCH(bool, rtl);
        Preferences::instance().setString("app_language", language);
        state::ProviderScope scope;
        MyApp root;
        root.resize(1000, 700);
        root.show();
        testing::drainEvents();
        auto* wrapper = qobject_cast<AuthWrapper*>(root.navigator()->widget(0));
        QCOMPARE(wrapper->currentPage()->layoutDirection(),
                 rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // The phone tab bar of a signed-in page puts its first tab at the leading side.
        scope.notifier(authProvider).setState(AuthState::signedOut().copyWith("tok", user));
        testing::drainEvents();
        auto* tabs = root.findChild<PhoneTabBar*>();
        QVERIFY(tabs);
        // In a bar 1000 wide, the first tab's centre lies beyond 500 for Arabic and Persian, and
        // before it for the others.
        QCOMPARE(tabs->itemRect(0).center().x() > tabs->width() / 2, rtl);

        // A window opened later, as a dialog or a menu is, mirrors with the pages.
        QWidget dialog;
        // A widget without a parent takes its direction from the application, so this shows that
        // the direction was set there and not just on the pages.
        QCOMPARE(dialog.layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);

        CustomTitleBar* bar = root.titleBar();
        QCOMPARE(bar->layoutDirection(), Qt::LeftToRight);
        auto* close = bar->findChild<QWidget*>("closeButton");
        // The close button ends at the bar's last pixel column, 999 in a bar 1000 wide, whichever
        // language is chosen.
        QCOMPARE(close->geometry().right(), bar->width() - 1);
    }
};

BRENVOX_TEST_MAIN(TestAppRoot)

} // namespace app_root_suite

#include "tst_app_root.moc"
