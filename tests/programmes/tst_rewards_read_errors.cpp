// The rewards page when its reads fail: a section whose first read failed says so and offers
// "Retry" instead of an empty list or zeros, the other sections keep their good data, and a
// reload that fails later leaves the figures that were read before.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "screens/programmes/rewards_screen.h"
#include "shared_state/shared_state_fixture.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/page_view.h"
#include "widgets/pull_to_refresh.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QtTest>

namespace rewards_read_errors_suite {

using namespace shared_state_testing;

namespace {

constexpr QSize kPhone(390, 844);
const QString kStatus = QStringLiteral("/app/rewards/status");
const QString kTiers = QStringLiteral("/app/rewards/tiers");
const QString kContests = QStringLiteral("/app/rewards/contests");
const QString kCashback = QStringLiteral("/app/rewards/cashback-history");
const QString kBonus = QStringLiteral("/app/rewards/bonus-history");

// Counts at any depth and includes hidden widgets, so a tab need not be the current one. A null
// root counts as 0.
int count(QWidget* root, const char* name) {
    return root ? int(root->findChildren<QWidget*>(QLatin1String(name)).size()) : 0;
}

// Collects the text of every label below root, hidden ones too, in the order Qt finds them. Two
// equal lists therefore mean the same texts in the same order, which the reload test relies on.
QStringList texts(QWidget* root) {
    QStringList out;
    if (root)
        for (QLabel* l : root->findChildren<QLabel*>())
            out.append(l->text());
    return out;
}

} // namespace

class TestRewardsReadErrors : public QObject, public SharedStateFixture {
    Q_OBJECT

    std::unique_ptr<Navigator> nav;
    // Borrowed: the page goes with the navigator, so this is cleared whenever nav is reset.
    RewardsScreen* page = nullptr;

    // Faults for the first reads must be injected before this call, because the page starts
    // reading once it is opened. Returns when the loading has ended, whether the reads succeeded
    // or not.
    void open() {
        nav = testing::showNavigator(kPhone);
        page = new RewardsScreen;
        nav->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
    }

    // Where a read's section lives: the header card for the status, else the read's tab.
    QWidget* section(int tab) {
        if (tab < 0)
            return page->headerCard();
        page->pages()->jumpToPage(tab);
        // On failure the macro runs a bare return, which does not compile in a function that
        // returns a pointer. The lambda takes that return, so after a timeout the test is marked
        // failed and the tab's content is still handed back.
        [&] { QTRY_COMPARE(page->tabIndex(), tab); }();
        return page->tabContent(tab);
    }

private slots:
    void initTestCase() {
        QVERIFY(start(58));
        AppTheme::installStyle();
        i18n::setLanguage("en");
    }
    // Runs before each data row, so every row starts with a fresh run and a signed-in user, and no
    // fault is injected until the test itself does so.
    void init() {
        freshRun();
        QVERIFY(signIn());
    }
    // The page is destroyed first and pending events are delivered while the run is still open;
    // only then is the run closed.
    void cleanup() {
        nav.reset();
        page = nullptr;
        testing::drainEvents();
        finish();
    }
    void cleanupTestCase() { stop(); }

    // One row for each of the five reads. Cashback and bonus share the history tab, so a failure
    // of either one must keep that tab from claiming an empty history.
    void firstReadFailsThenRetry_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("tab"); // -1: the header card
        // Texts the section would show if the failure passed for an answer.
        QTest::addColumn<QStringList>("untrue");
        // These are what the header falls back to without a status, as for a signed-out user: the
        // BRONZE tier and zeros.
        QTest::newRow("status") << kStatus << -1 << QStringList{"BRONZE", "Equity: $0", "0%"};
        QTest::newRow("tiers") << kTiers << int(RewardsScreen::tiersTab)
                               << QStringList{"Loading tiers..."};
        QTest::newRow("contests") << kContests << int(RewardsScreen::contestsTab)
                                  << QStringList{"No active contests"};
        QTest::newRow("cashback") << kCashback << int(RewardsScreen::historyTab)
                                  << QStringList{"No reward history yet"};
        QTest::newRow("bonus") << kBonus << int(RewardsScreen::historyTab)
                               << QStringList{"No reward history yet"};
    }
    // Fails one read once, checks that its section reports the error while the others show their
    // data, then presses Retry and checks that the real answer has replaced the error.
    void firstReadFailsThenRetry() {
        QFETCH(QString, path);
        QFETCH(int, tab);
        QFETCH(QStringList, untrue);
        // A count of 1 uses the fault up on the first read, so the one started by Retry reaches
        // the normal answer.
        QVERIFY(sim->injectFault({{"path", path}, {"status", 500}, {"count", 1}}) > 0);
        open();

        // For a tab this also makes it the current one. The visibility checks and the click below
        // need that, since widgets on a hidden page do not count as visible.
        QWidget* failed = section(tab);
        auto* error = failed->findChild<QLabel*>("readError");
        QVERIFY(error);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Error loading data"));
        for (const QString& text : untrue)
            QVERIFY2(!texts(failed).contains(text), qPrintable(text));
        // The status feeds two places: the header card and the totals and perks on the overview
        // tab. Neither may be built from a status that was not read.
        if (tab < 0) {
            QVERIFY(!failed->findChild<QLabel*>("tierName"));
            // Nor the totals under it, which would all read 0.
            QCOMPARE(count(page->tabContent(RewardsScreen::overviewTab), "miniStat"), 0);
            QCOMPARE(count(page->tabContent(RewardsScreen::overviewTab), "perkRow"), 0);
        }
        // One failed section hides nothing of the others.
        if (path != kContests)
            QCOMPARE(count(page->tabContent(RewardsScreen::contestsTab), "contestCard"), 3);
        // Each of these checks is skipped for the read that failed, whose section has nothing to
        // count.
        if (path != kTiers)
            QCOMPARE(count(page->tabContent(RewardsScreen::tiersTab), "tierCard"), 5);
        if (path != kStatus)
            QVERIFY(page->headerCard()->findChild<QLabel*>("tierName"));

        auto* retry = failed->findChild<QAbstractButton*>("retryRead");
        QVERIFY(retry);
        QVERIFY(retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        // The press sets the loading flag before it returns, so this waits for the reload's end
        // and cannot pass before the reload has begun.
        QTRY_VERIFY(!page->isLoading());
        // Searches the whole page, so no section may still hold an error after the retry.
        QVERIFY(!page->findChild<QLabel*>("readError"));
        if (tab < 0) {
            QVERIFY(!page->headerCard()->findChild<QLabel*>("tierName")->text().isEmpty());
            QCOMPARE(count(page->tabContent(RewardsScreen::overviewTab), "miniStat"), 3);
        } else if (tab == RewardsScreen::tiersTab) {
            // The content is asked for again, not taken from the pointer held since before the
            // reload.
            QCOMPARE(count(section(tab), "tierCard"), 5);
        } else if (tab == RewardsScreen::contestsTab) {
            QCOMPARE(count(section(tab), "contestCard"), 3);
        } else {
            // The stand-in's new user has earned nothing yet: now that is the answer.
            QVERIFY(texts(section(tab)).contains(QStringLiteral("No reward history yet")));
        }
    }

    // The first load succeeds with one cashback row, then all five reads of a reload fail. The
    // page must keep the old figures and show no error in their place.
    void laterFailedReloadKeepsTheFigures() {
        // Used up by the first load. The reload's cashback read then meets the 500 injected
        // further down.
        QVERIFY(sim->injectFault({{"path", kCashback},
                                  {"kind", "statusError"},
                                  {"status", 200},
                                  {"count", 1},
                                  {"body", J("{'status':'ok','data':[{'amount':12.5,'lots':2,"
                                             "'tier_name':'Gold','created_at':"
                                             "'2025-03-05T10:00:00Z'}]}")}}) > 0);
        open();
        // Tier and overview texts are noted before the reload as the figures to compare with
        // afterwards.
        const QString tier = page->headerCard()->findChild<QLabel*>("tierName")->text();
        const QStringList overview = texts(page->tabContent(RewardsScreen::overviewTab));
        QCOMPARE(count(page->tabContent(RewardsScreen::historyTab), "historyRow"), 1);

        // One fault for each path, so that the reload gets no good answer at all.
        for (const QString& path : {kStatus, kTiers, kContests, kCashback, kBonus})
            QVERIFY(sim->injectFault({{"path", path}, {"status", 500}, {"count", 1}}) > 0);
        page->pages()->jumpToPage(RewardsScreen::historyTab);
        QTRY_COMPARE(page->tabIndex(), int(RewardsScreen::historyTab));
        page->tabPull(RewardsScreen::historyTab)->refresh();
        // Shows that the pull really started a reload. Without this the wait below could pass at
        // once and the checks would look at the untouched first load.
        QVERIFY(page->isLoading());
        QTRY_VERIFY(!page->isLoading());

        QVERIFY(!page->findChild<QLabel*>("readError"));
        QCOMPARE(page->headerCard()->findChild<QLabel*>("tierName")->text(), tier);
        QCOMPARE(texts(page->tabContent(RewardsScreen::overviewTab)), overview);
        QCOMPARE(count(page->tabContent(RewardsScreen::tiersTab), "tierCard"), 5);
        QCOMPARE(count(page->tabContent(RewardsScreen::contestsTab), "contestCard"), 3);
        QCOMPARE(count(page->tabContent(RewardsScreen::historyTab), "historyRow"), 1);
    }

    // The sheet would say "No entries" for a board that was never read.
    void failedLeaderboardOpensNoSheet() {
        // The joined flag makes the card's button open the leaderboard instead of joining, and the
        // id 5 is the one in the board's path below.
        QVERIFY(sim->injectFault(
                    {{"path", kContests},
                     {"kind", "statusError"},
                     {"status", 200},
                     {"body", J("{'status':'ok','data':[{'id':5,'title':'Cup','joined':true,"
                                "'end_date':'2099-01-01T00:00:00Z'}]}")}}) > 0);
        const QString board = QStringLiteral("/app/rewards/contests/5/leaderboard");
        // Fails the first press only; the second one gets the board injected later.
        QVERIFY(sim->injectFault({{"path", board}, {"status", 500}, {"count", 1}}) > 0);
        open();
        page->pages()->jumpToPage(RewardsScreen::contestsTab);
        QTRY_COMPARE(page->tabIndex(), int(RewardsScreen::contestsTab));
        auto* button = page->tabContent(RewardsScreen::contestsTab)
                           ->findChild<QAbstractButton*>("contestButton");
        QVERIFY(button);

        // Made before the click, so that the answer cannot slip by uncounted.
        AnswerCounter answers(board);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(answers.count(), 1);
        // The page acts on the answer once it has arrived, so its events are delivered first.
        // Checking for the missing sheet any sooner would prove nothing.
        testing::drainEvents();
        QVERIFY(!nav->findChild<QWidget*>("leaderboardSheet"));

        QVERIFY(sim->injectFault({{"path", board},
                                  {"kind", "statusError"},
                                  {"status", 200},
                                  {"body", J("{'status':'ok','data':[{'rank':1,'name':'Ann',"
                                             "'score':3}]}")}}) > 0);
        // The same button again: a failed board leaves the card as it was, and the next press asks
        // anew.
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(nav->findChild<QWidget*>("leaderboardSheet"));
        QCOMPARE(count(nav->findChild<QWidget*>("leaderboardSheet"), "leaderRow"), 1);
    }
};

BRENVOX_TEST_MAIN(TestRewardsReadErrors)

} // namespace rewards_read_errors_suite

#include "tst_rewards_read_errors.moc"
