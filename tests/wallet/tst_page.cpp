// The wallet page offscreen at 390 x 844 against the stand-in, on a hand-moved clock: the
// automatic wallet creation and what a failed read must not do, the header's figures, tabs and
// the archive eye, pull to refresh, the end of the loop with the page, and the building blocks
// of its sheets.

#include "app/navigator.h"
#include "providers/wallet_data.h"
#include "screens/wallet/wallet_screen.h"
#include "shared_state/shared_state_fixture.h"
#include "support/session_fixture.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/bottom_sheet.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/segmented_tabs.h"
#include "widgets/snack_bar.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace page_suite {

using namespace std::chrono_literals;
using namespace shared_state_testing;
using View = WalletScreen::View;

namespace {

const QString walletsPath = QStringLiteral("/app/wallets");
const QString createPath = QStringLiteral("/app/wallets/create");

// In Qt, 120 units of angle delta make one notch and a positive value turns the wheel away from
// the user, towards the top of the page: three notches are 360. sendEvent() delivers at once, so a
// caller can check the result on the next line.
void wheelUp(QWidget* target, int notches) {
    const QPoint pos(target->width() / 2, 40);
    QWheelEvent e(QPointF(pos), target->mapToGlobal(QPointF(pos)), QPoint(),
                  QPoint(0, 120 * notches), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

} // namespace

class TestWalletPage : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<Navigator> nav;
    // The pushed page is deleted by the navigator, not by the test. The guarded pointer turns null
    // when that happens, which closingThePageEndsTheLoop() waits for.
    QPointer<WalletScreen> page;

    // This also fills f.user, from which accountOf() takes its ids, so it has to come before
    // setAccount() and open(). A login that gives no result counts as failed.
    bool signIn(bool withWallet = true) {
        f.user = f.sim->createUser({{"wallet", withWallet}});
        return testing::await(
                   f.scope->notifier(authProvider)
                       .loginWithEmail(f.user["email"].toString(), f.user["password"].toString()))
            .value_or(false);
    }

    // The wallet is taken from the first entry of the user's accounts; the other type codes are
    // looked up by the fixture.
    qint64 accountOf(const QString& typeCode) const {
        return typeCode == "WALLET" ? f.user["accounts"][0]["id"].toInteger()
                                    : f.accountId(typeCode);
    }

    // Only the named values are sent, along with the account's id. headerFigures() relies on the
    // rest staying as it was when it later changes the credit alone.
    void setAccount(const QString& typeCode, const QJsonObject& changes) {
        QJsonObject body = changes;
        body.insert("accountId", accountOf(typeCode));
        QVERIFY(!f.sim->control("POST", "/account", body).isUndefined());
    }

    void open() {
        page = new WalletScreen;
        nav->push(page);
    }

    QStringList texts() const { return testing::visibleTexts(page); }

    // Each title joins the two labels of a card, e.g. \"Raw Spread\" and \"Archived\". Cards of
    // the tab not showing are skipped, and pending events are handled first so that a rebuild has
    // taken effect.
    QStringList cardTitles() const {
        testing::drainEvents();
        QStringList titles;
        for (auto* card : page->findChildren<QAbstractButton*>("accountCard")) {
            if (card->isVisibleTo(page))
                titles << card->findChild<QLabel*>("kindLabel")->text() + " " +
                              card->findChild<QLabel*>("cardSubtitle")->text();
        }
        return titles;
    }

    // How many requests a hold keeps waiting now.
    int waitingOn(qint64 holdId) {
        const QJsonArray faults = f.sim->control("GET", "/faults").toObject()["faults"].toArray();
        for (const QJsonValue& fault : faults)
            if (fault["id"].toInteger() == holdId)
                return fault["waiting"].toInt();
        return -1;
    }

    // Several buttons may carry this name, so the first visible one is returned. Null means that
    // none is on show, which the archive test checks for.
    QAbstractButton* createButton() const {
        testing::drainEvents();
        const auto buttons = page->findChildren<QAbstractButton*>("createAccountButton");
        for (auto* b : buttons)
            if (b->isVisibleTo(page))
                return b;
        return nullptr;
    }

    // Moves the clock past the pause and waits until the next cycle has been shown.
    bool nextCycle(std::chrono::milliseconds step = wallet_data::pausePeriod) {
        // The counters are made before the clock moves, or a quick answer could go uncounted. Both
        // reads are awaited because a cycle covers both; stopping after one could leave the page
        // with half of its data.
        AnswerCounter wallets(walletsPath);
        AnswerCounter accounts(QStringLiteral("/app/accounts"));
        f.clock->advance(step);
        const bool ok =
            QTest::qWaitFor([&] { return wallets.count() > 0 && accounts.count() > 0; }, 10000);
        // An answer that has been counted still has to travel through the event loop to the page
        // before its texts can be checked.
        testing::drainEvents();
        return ok;
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(f.start(49));
    }
    void init() {
        f.freshRun();
        nav = testing::showNavigator(QSize(390, 844));
    }
    void cleanup() {
        // The order matters: the snack bar is found through the navigator, the navigator takes the
        // page with it, and pending events are handled before the fixture finishes underneath
        // them.
        SnackBar::clear(nav.get());
        nav.reset();
        testing::drainEvents();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- The automatic wallet --------------------------------------------------------------

    void aUserWithoutAWalletGetsOneOnce() {
        QVERIFY(signIn(false));
        // While the creation is held, waitingOn() is what shows how many were sent; this counter
        // is read only after the release.
        RequestCounter creates(*f.sim, createPath);
        creates.arm();
        // The creation is held so that the page's rebuilds meanwhile can be watched.
        const qint64 hold = f.sim->hold(createPath, "POST");
        open();
        QTRY_COMPARE(page->view(), View::loading);
        QVERIFY(f.sim->waitUntilHeld(hold));
        QVERIFY(texts().contains("Setting up your wallet..."));
        QCOMPARE(f.sim->lastRequest(createPath).value("body").toString(),
                 QStringLiteral("{\"userId\":%1,\"currency\":\"USD\"}").arg(f.userId()));
        // Another cycle without a wallet comes and goes: nothing more is sent.
        QVERIFY(nextCycle());
        // A cycle that lists no wallet while the creation is still under way must neither leave
        // the loading view nor start another creation. A second one would be caught by the same
        // hold and make the count below 2.
        QCOMPARE(page->view(), View::loading);
        QCOMPARE(waitingOn(hold), 1);

        f.sim->release(hold);
        QTRY_COMPARE(creates.seen(), 1);
        testing::drainEvents();
        // The answer to the creation does not open the accounts by itself; the page waits until a
        // read lists the new wallet.
        QCOMPARE(page->view(), View::loading);
        // About a second later the data is read again and lists the wallet.
        QVERIFY(nextCycle(1s));
        QTRY_COMPARE(page->view(), View::accounts);
        QVERIFY(texts().contains("Main Wallet: $0.00"));
        // One more full cycle with the wallet in place shows that the creation stays a single one.
        QVERIFY(nextCycle());
        QCOMPARE(creates.seen(), 1);
    }

    // An error must not be read as an empty list. This user has a wallet, so treating the failed
    // read as none would ask for a second one.
    void aFailedReadNeverCreatesAWallet() {
        QVERIFY(signIn(true));
        RequestCounter creates(*f.sim, createPath);
        creates.arm();
        QVERIFY(f.sim->injectFault({{"path", walletsPath}, {"status", 500}}) > 0);
        AnswerCounter wallets(walletsPath);
        open();
        QTRY_COMPARE(wallets.count(), 1);
        QTRY_COMPARE(page->view(), View::retry);
        QVERIFY(texts().contains("Wallet Error"));
        // Cycle after cycle of failures: still nothing created.
        QVERIFY(nextCycle());
        QCOMPARE(page->view(), View::retry);
        QCOMPARE(creates.seen(), 0);
        // The back end answers again: the next cycle shows the page without a tap.
        f.sim->clearFaults();
        RequestCounter laterCreates(*f.sim, createPath);
        laterCreates.arm();
        // No retry button is pressed here: polling has to go on behind the retry view for the page
        // to recover.
        QVERIFY(nextCycle());
        QTRY_COMPARE(page->view(), View::accounts);
        QCOMPARE(laterCreates.seen(), 0);
    }

    void retryAfterAFailedReadReadsAgainBeforeCreating() {
        QVERIFY(signIn(false));
        RequestCounter creates(*f.sim, createPath);
        // The fault answers twice, for the first read and for the first Retry; the third read gets
        // through. The wallets path is left alone and truthfully lists no wallet, so the failed
        // accounts read alone has to hold back the creation.
        QVERIFY(f.sim->injectFault({{"path", "/app/accounts"}, {"status", 503}, {"count", 2}}) > 0);
        creates.arm();
        AnswerCounter accounts(QStringLiteral("/app/accounts"));
        open();
        QTRY_COMPARE(accounts.count(), 1);
        QTRY_COMPARE(page->view(), View::retry);
        // Retry reads again; that read fails too, so still nothing is created.
        auto* retry = page->findChild<QAbstractButton*>("retryButton");
        QTest::mouseClick(retry, Qt::LeftButton);
        // The view changes within the click itself, hence a check without waiting; the user sees
        // at once that the tap was taken.
        QCOMPARE(page->view(), View::loading);
        QTRY_COMPARE(accounts.count(), 2);
        QTRY_COMPARE(page->view(), View::retry);
        QCOMPARE(creates.seen(), 0);
        // The next Retry's read answers and lists no wallet: now one is made.
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(creates.seen(), 1);
        // As after the automatic creation, the data is read again about a second later, not after
        // a full pause.
        QVERIFY(nextCycle(1s));
        QTRY_COMPARE(page->view(), View::accounts);
    }

    void aFailedCreationShowsRetryWhichTriesAgain() {
        QVERIFY(signIn(false));
        RequestCounter creates(*f.sim, createPath);
        // The prepared error meets the first creation only. The second one, after Retry, goes
        // through, and the page reaches its accounts.
        creates.answer(500, J("{'error':'Database unavailable'}"));
        creates.arm();
        open();
        QTRY_COMPARE(creates.seen(), 1);
        QTRY_COMPARE(page->view(), View::retry);
        QVERIFY(!page->isCreatingWallet());
        // No message beyond the retry view, and no second attempt by itself.
        QVERIFY(!SnackBar::current(page));
        // The next cycle still lists no wallet, the very condition that started the first
        // creation. The failure has to be remembered, or every cycle would send another request.
        QVERIFY(nextCycle());
        QCOMPARE(page->view(), View::retry);
        QCOMPARE(creates.seen(), 1);
        // Retry tries again at once.
        QTest::mouseClick(page->findChild<QAbstractButton*>("retryButton"), Qt::LeftButton);
        QCOMPARE(page->view(), View::loading);
        QTRY_COMPARE(creates.seen(), 2);
        QVERIFY(nextCycle(1s));
        QTRY_COMPARE(page->view(), View::accounts);
    }

    // --- Figures, tabs, archive ------------------------------------------------------------

    void headerFigures() {
        // The total is 100 + 50 + 25 = 175: the archived account counts, the 10000 of the demo
        // account does not.
        QVERIFY(signIn(true));
        setAccount("WALLET", {{"balance", 100}, {"credit", 0}});
        setAccount("STANDARD", {{"balance", 50}});
        setAccount("RAW", {{"balance", 25}, {"archived", true}});
        setAccount("DEMO", {{"balance", 10000}});
        open();
        QTRY_COMPARE(page->view(), View::accounts);
        QCOMPARE(page->findChild<QLabel*>("totalValue")->text(), QStringLiteral("$175.00"));
        QVERIFY(texts().contains("Main Wallet: $100.00"));
        // The label exists even when there is no credit, so the test asks whether it is visible
        // and not whether it is found.
        QVERIFY(!page->findChild<QLabel*>("bonusCredit")->isVisibleTo(page));
        QVERIFY(texts().contains("Assets"));

        // The credit is shown on its own line and never added in: the total must stay at $175.00
        // and not become $175.50.
        setAccount("WALLET", {{"credit", 0.5}});
        QVERIFY(nextCycle());
        QVERIFY(texts().contains("Bonus Credit: $0.50"));
        QCOMPARE(page->findChild<QLabel*>("totalValue")->text(), QStringLiteral("$175.00"));
    }

    void tabsAndTheArchiveEye() {
        QVERIFY(signIn(true));
        setAccount("RAW", {{"archived", true}});
        open();
        QTRY_COMPARE(page->view(), View::accounts);
        // The number on a card is 7000000 plus the account's id, so an id of 12 would show as
        // 7000012.
        const QString standardNo = QString::number(7000000 + accountOf("STANDARD"));
        // The trading tab: the active live account and the create button.
        QCOMPARE(cardTitles(), QStringList{"Standard #" + standardNo + " • 1:200 • USD"});
        QCOMPARE(createButton()->accessibleName(), QStringLiteral("Open Real Account"));

        auto* tabs = page->findChild<ui_kit::SegmentedTabs*>("accountTabs");
        QCOMPARE(tabs->label(0), QStringLiteral("Trading Accounts"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        // The index changes within the click, before any animation has finished, so no wait is
        // needed here.
        QCOMPARE(page->tabIndex(), 1);
        const QString demoNo = QString::number(7000000 + accountOf("DEMO"));
        QCOMPARE(cardTitles(), QStringList{"Demo Account #" + demoNo + " • 1:200 • USD"});
        QCOMPARE(createButton()->accessibleName(), QStringLiteral("Open Demo Account"));

        // The eye: archived accounts only, no create button; the demo tab has none.
        QTest::mouseClick(page->findChild<QAbstractButton*>("archiveEye"), Qt::LeftButton);
        QVERIFY(page->showsArchived());
        // createButton() returns null when no such button is visible; in the archive view neither
        // tab may offer one.
        QVERIFY(!createButton());
        QVERIFY(cardTitles().isEmpty());
        QVERIFY(texts().contains("No archived accounts"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        // The eye applies to both tabs, so changing the tab keeps the archive view. An archived
        // card says Archived where an active one shows number, leverage and currency.
        QCOMPARE(cardTitles(), QStringList{"Raw Spread Archived"});
        QVERIFY(!createButton());
        // The view survives the next poll.
        QVERIFY(nextCycle());
        QCOMPARE(cardTitles(), QStringList{"Raw Spread Archived"});
    }

    void cardsAndCreateButtonOpenTheirFlows() {
        QVERIFY(signIn(true));
        open();
        QTRY_COMPARE(page->view(), View::accounts);
        // The spies are connected before the clicks, since a spy records only what is emitted
        // after it was made. The guarded pointer has to be unwrapped for them.
        QSignalSpy options(page.data(), &WalletScreen::accountOptionsRequested);
        QSignalSpy create(page.data(), &WalletScreen::newAccountRequested);
        QAbstractButton* card = nullptr;
        // The hidden demo cards carry the same object name, so the first visible card is picked;
        // here that is the Standard account.
        for (auto* c : page->findChildren<QAbstractButton*>("accountCard"))
            if (!card && c->isVisibleTo(page))
                card = c;
        QVERIFY(card);
        // A tap anywhere on the card, its labels included.
        QTest::mouseClick(card->findChild<QLabel*>("cardBalance"), Qt::LeftButton);
        // The click was sent to a label inside the card, so one signal shows that the label lets
        // it through and that it is not handled twice.
        QCOMPARE(options.count(), 1);
        QCOMPARE(options.at(0).at(0).toLongLong(), accountOf("STANDARD"));
        QCOMPARE(options.at(0).at(1).toBool(), false);
        // This is the leverage as a plain number, shown on the card as 1:200.
        QCOMPARE(options.at(0).at(2).toLongLong(), qint64(200));
        QCOMPARE(options.at(0).at(3).toBool(), false);
        QTest::mouseClick(createButton(), Qt::LeftButton);
        QCOMPARE(create.count(), 1);
        // The flag is false because the button was pressed on the trading tab, where it opens a
        // real account.
        QCOMPARE(create.at(0).at(0).toBool(), false);
    }

    // --- Refresh and the end of the loop ---------------------------------------------------

    void pullToRefreshEndsAfterHalfASecondWhatever() {
        QVERIFY(signIn(true));
        open();
        QTRY_COMPARE(page->view(), View::accounts);
        auto* pull = page->findChild<ui_kit::PullToRefresh*>();
        // The hold is set only once the accounts are showing, so it catches the read started by
        // the pull and not the page's first one.
        const qint64 hold = f.sim->hold(walletsPath, "GET");
        wheelUp(pull->area()->viewport(), 3);
        QVERIFY(pull->isRefreshing());
        QVERIFY(f.sim->waitUntilHeld(hold));
        // Steps of 499 ms and 1 ms pin the end to exactly 500 ms on the test's clock, while the
        // answer is still missing.
        f.clock->advance(499ms);
        testing::drainEvents();
        QVERIFY(pull->isRefreshing());
        f.clock->advance(1ms);
        QTRY_VERIFY(!pull->isRefreshing());
        // The read is still held; the last value stays on show.
        QCOMPARE(page->view(), View::accounts);
        // The read is let go so that no request is left waiting when cleanup() closes the page.
        f.sim->release(hold);
    }

    void closingThePageEndsTheLoop() {
        QVERIFY(signIn(true));
        open();
        QTRY_COMPARE(page->view(), View::accounts);
        QTest::mouseClick(page->findChild<QAbstractButton*>("backButton"), Qt::LeftButton);
        // The page is not gone as soon as the button is clicked, so the test waits for its
        // deletion before looking at what is left behind.
        QTRY_VERIFY(page.isNull());
        testing::drainEvents();
        // Nothing else listens to the wallet data, so the scope must drop the provider together
        // with the page.
        QVERIFY(!f.scope->contains(walletDataProvider));
        // The request log is emptied only now, after the page has gone; anything found in it later
        // would have been sent by a loop still running.
        f.sim->control("POST", "/requests/clear");
        f.clock->advance(30s);
        testing::drainEvents();
        QVERIFY(f.sim->lastRequest(walletsPath).isEmpty());
        // No timer may be left on the clock: this catches a read that is scheduled but not due
        // within the 30 seconds.
        QCOMPARE(f.clock->activeTimers(), 0);
    }

    // --- Building blocks -------------------------------------------------------------------

    void snackReplacesTheOneShowing() {
        QVERIFY(signIn(true));
        open();
        page->snack("Account Archived", Qt::white);
        page->snack("Leverage Updated", QColor(0xFF00E676u));
        // The two messages came back to back, so the second must take the place of the first at
        // once and not queue behind it.
        SnackBar* bar = SnackBar::current(page);
        QVERIFY(bar);
        QCOMPARE(bar->message(), QStringLiteral("Leverage Updated"));
        QCOMPARE(bar->background(), QColor(0xFF00E676u));
        // The clock is not advanced here, so the bar has to go away in real time, within five
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!SnackBar::current(page), 5000);
    }

    void sheetBuildingBlocks() {
        QVERIFY(signIn(true));
        open();
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addWidget(page->sheetHandle(content));
        auto* amount = new QLineEdit;
        // The field wraps the line edit it is given instead of making its own, so the caller keeps
        // a pointer to read the amount from.
        WalletInputField* field = page->inputField(amount, "Amount", "Minimum $10", "$", content);
        column->addWidget(field);
        int taps = 0;
        column->addWidget(page->fullBtn(
            "Top Up", QColor(0xFF00E676u), Qt::white, [&] { ++taps; }, content));
        QPointer<ui_kit::BottomSheet> sheet = page->showSheet(content);
        // QRect::bottom() is the last row inside the rectangle, hence the - 1: in a navigator 844
        // high, a panel flush with the lower edge ends at 843.
        QVERIFY(sheet->panelRect().bottom() == nav->height() - 1);
        QCOMPARE(field->edit(), amount);
        // The line edit came without input hints, so inputField() must have set this one; it asks
        // a phone for its number keyboard.
        QVERIFY(amount->inputMethodHints() & Qt::ImhFormattedNumbersOnly);
        QVERIFY(testing::visibleTexts(content).contains("Minimum $10"));
        QVERIFY(testing::visibleTexts(content).contains("$"));
        QTest::mouseClick(content->findChild<QAbstractButton*>("fullButton"), Qt::LeftButton);
        QCOMPARE(taps, 1);
        // Clear of the keyboard.
        sheet->setKeyboardInset(300);
        // The whole panel moves up by the inset: with a height of 844 its last row goes from 843
        // to 543.
        QCOMPARE(sheet->panelRect().bottom(), nav->height() - 1 - 300);
        sheet->close();
    }
};

BRENVOX_TEST_MAIN(TestWalletPage)

} // namespace page_suite

#include "tst_page.moc"
