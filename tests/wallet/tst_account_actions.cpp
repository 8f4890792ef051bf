// The wallet page's account actions offscreen at 390 x 844 against the stand-in: the options of
// each kind of account, archive and restore, the leverage and demo top-up dialogs, and the
// new-account sheet with its in-flight guard.

#include "app/navigator.h"
#include "providers/wallet_data.h"
#include "screens/wallet/wallet_screen.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "support/console_log.h"
#include "support/resend_pauses.h"
#include "support/short_deadlines.h"
#include "support/suite_registry.h"
#include "wallet/withdrawal_fixture.h"
#include "widgets/bottom_sheet.h"
#include "widgets/segmented_tabs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace account_actions_suite {

using namespace withdrawal_testing;
using View = WalletScreen::View;

namespace {

// Taps through the wallet page as a user would and checks both sides of each action: what the page
// shows and what request reached the back end. Most tests open the page, choose a tab, tap a card
// for its options and tap one of them, then wait for the snack bar before reading the request last
// sent to one of these paths. Faults, holds and account changes are set before the step that
// should meet them. The fixture's back end is shared by the suite, but each test gets a fresh run,
// navigator and sign-in.
const QString archivePath = QStringLiteral("/app/accounts/archive");
const QString leveragePath = QStringLiteral("/app/accounts/leverage");
const QString topUpPath = QStringLiteral("/app/accounts/topup");
const QString createPath = QStringLiteral("/app/accounts/create");

} // namespace

class TestAccountActions : public QObject {
    Q_OBJECT

    WithdrawalFixture f;
    std::unique_ptr<Navigator> nav;
    // A guarded pointer, which turns null once the page is destroyed, so a page from an earlier
    // test can't be left dangling here.
    QPointer<WalletScreen> page;

    void open() {
        page = new WalletScreen;
        nav->push(page);
        QTRY_COMPARE(page->view(), View::accounts);
    }

    qint64 accountOf(const QString& typeCode) const { return f.accountId(typeCode); }
    void setAccount(const QString& typeCode, const QJsonObject& changes) {
        QJsonObject body = changes;
        // The id is inserted last and replaces an accountId the caller may have put into the
        // changes.
        body.insert("accountId", accountOf(typeCode));
        QVERIFY(!f.sim->control("POST", "/account", body).isUndefined());
    }

    void showTab(int index) {
        auto* tabs = page->findChild<ui_kit::SegmentedTabs*>("accountTabs");
        // The click goes to the middle of the tab's own rectangle, because all tabs are drawn by
        // one widget. Index 0 is the trading tab and 1 the demo tab.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        // Later taps would otherwise aim at a page that is still moving.
        QTRY_VERIFY(!tabs->isAnimating());
    }
    // This is a toggle, not a setter: a first call shows the archived accounts and a second
    // returns to the active ones, which archiveAndRestore() relies on.
    void showArchived() {
        QTest::mouseClick(page->findChild<QAbstractButton*>("archiveEye"), Qt::LeftButton);
    }
    // Finds the account's card among those shown and gives null when there is none. Cards of the
    // other tab or of the hidden half of the archive are passed over, so a null also tells a test
    // that the account has left the current list. Pending events run first, since a refresh may
    // just have replaced the cards; the pointer should not be kept across another refresh.
    QAbstractButton* card(qint64 id) const {
        testing::drainEvents();
        for (auto* c : page->findChildren<QAbstractButton*>("accountCard"))
            if (c->isVisibleTo(page) && c->property("accountId").toLongLong() == id)
                return c;
        return nullptr;
    }
    // The balance the account's card shows; empty while none of its cards is shown (a refresh
    // rebuilds the cards, and a layout shows them through a queued call).
    QString cardBalance(qint64 id) const {
        QAbstractButton* c = card(id);
        return c ? c->findChild<QLabel*>("cardBalance")->text() : QString();
    }
    // Lists only cards that are shown, so the size of the result is also the number of accounts in
    // the current list.
    QStringList cardSubtitles() const {
        testing::drainEvents();
        QStringList texts;
        for (auto* c : page->findChildren<QAbstractButton*>("accountCard"))
            if (c->isVisibleTo(page))
                texts << c->findChild<QLabel*>("cardSubtitle")->text();
        return texts;
    }
    // Taps the account's card and waits for its options.
    void openOptions(qint64 id) {
        QAbstractButton* tapped = card(id);
        QVERIFY(tapped);
        QTest::mouseClick(tapped, Qt::LeftButton);
        // The sheet does not have to appear within the click itself, so its pointer is polled
        // before a caller reads its rows.
        QTRY_VERIFY(page->optionsSheet());
    }
    // Needs an open options sheet, so openOptions() comes first. The labels keep the order of the
    // rows, which optionsOfEachKind() compares too.
    QStringList optionLabels() const {
        QStringList labels;
        for (auto* row :
             page->optionsSheet()->content()->findChildren<QAbstractButton*>("optionRow"))
            labels << row->text();
        return labels;
    }
    void tapOption(const QString& label) {
        for (auto* row :
             page->optionsSheet()->content()->findChildren<QAbstractButton*>("optionRow")) {
            if (row->text() == label) {
                QTest::mouseClick(row, Qt::LeftButton);
                // The sheet has to be finished by the time the click returns, so this is a plain
                // check without waiting. The loop is left at once, as the rows belong to a sheet
                // that is now closing.
                QVERIFY(page->optionsSheet()->isFinished());
                return;
            }
        }
        QFAIL(qPrintable("no option " + label));
    }
    QComboBox* leverageChoice() const {
        return page->leverageDialog()->findChild<QComboBox*>("leverageChoice");
    }
    // In the dialogs used here button 0 cancels and button 1 carries out the action.
    void tapDialogAction(ui_kit::ConfirmDialog* dialog, int index) {
        QTest::mouseClick(dialog->actionButton(index), Qt::LeftButton);
    }
    // The recorded body is text inside the request's own JSON, so it is parsed a second time.
    // Without a recorded request the result is an empty object, whose fields read as false or
    // empty text.
    QJsonObject sentBody(const QString& path) {
        return QJsonDocument::fromJson(f.sim->lastRequest(path)["body"].toString().toUtf8())
            .object();
    }
    // Comparing the raw text also pins the order of the keys and the way numbers are written,
    // which sentBody() would let pass.
    QString sentText(const QString& path) { return f.sim->lastRequest(path)["body"].toString(); }

    // An open position whose margin a lower leverage could no longer cover.
    void openPositionOnStandard() {
        // The trade is opened before the balance is cut to 1000, so it is judged on the balance
        // the account started with.
        QVERIFY(testing::await(ApiService::instance().openTrade(
            accountOf("STANDARD"), "EURUSD", "BUY", 1.0, std::nullopt, std::nullopt)));
        setAccount("STANDARD", {{"balance", 1000}});
    }

    // Reaches through the sheet's pointer without a check, so it may be called only after
    // openNewAccountSheet() has succeeded.
    QWidget* createSheet() const { return page->createAccountSheet()->content(); }
    QAbstractButton* createButton() const {
        // The page has a button of the same name that opens the sheet, so the search starts at the
        // sheet's content and can't find that one.
        return createSheet()->findChild<QAbstractButton*>("createAccountButton");
    }
    // The page on its demo tab with the top-up dialog of its demo account open.
    void openTopUp() {
        open();
        showTab(1);
        openOptions(accountOf("DEMO"));
        tapOption("Top Up Funds");
        QTRY_VERIFY(page->topUpDialog());
    }

    void openNewAccountSheet() {
        QAbstractButton* open = visibleButton(page, "createAccountButton");
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_VERIFY(page->createAccountSheet());
    }
    // Asks the back end rather than counting cards, so it sees accounts the page has not loaded
    // yet. A failed request counts as 0 accounts.
    int accountCount() {
        const auto accounts = testing::await(ApiService::instance().getUserAccounts(f.userId()))
                                  .value_or(QJsonArray());
        return int(accounts.size());
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(f.start(53));
    }
    void init() {
        f.freshRun();
        nav = testing::showNavigator(QSize(390, 844));
        QVERIFY(f.signInWith());
    }
    void cleanup() {
        // The snack bar is cleared while its navigator still exists. The navigator then goes, and
        // the deletions it queued run before the fixture ends the run.
        SnackBar::clear(nav.get());
        nav.reset();
        testing::drainEvents();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Options ---------------------------------------------------------------------------

    void optionsOfEachKind_data() {
        QTest::addColumn<QString>("typeCode");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<QStringList>("options");
        // An active account can change its leverage and be archived; once archived, only the way
        // back remains. A demo account keeps its top-up in both states.
        QTest::newRow("active live")
            << "STANDARD" << false << QStringList{"Change Leverage", "Archive Account"};
        QTest::newRow("archived live") << "RAW" << true << QStringList{"Unarchive Account"};
        QTest::newRow("active demo")
            << "DEMO" << false << QStringList{"Top Up Funds", "Change Leverage", "Archive Account"};
        QTest::newRow("archived demo")
            << "DEMO" << true << QStringList{"Top Up Funds", "Unarchive Account"};
    }
    void optionsOfEachKind() {
        QFETCH(QString, typeCode);
        QFETCH(bool, archived);
        QFETCH(QStringList, options);
        // The flag is set before the page opens, so the first load already carries it and no
        // refresh has to be awaited.
        if (archived)
            setAccount(typeCode, {{"archived", true}});
        open();
        if (typeCode == "DEMO")
            showTab(1);
        if (archived)
            showArchived();
        openOptions(accountOf(typeCode));
        QCOMPARE(optionLabels(), options);
    }

    // Archiving asks nothing: the sheet closes, the request goes, the snack says so and the
    // card leaves the active list; restoring brings it back.
    void archiveAndRestore() {
        open();
        const qint64 raw = accountOf("RAW");
        openOptions(raw);
        tapOption("Archive Account");
        QTRY_COMPARE(snackText(page), QString("Account Archived"));
        // The snack comes only after the answer, so by now the request has been recorded and can
        // be read without waiting.
        QCOMPARE(sentText(archivePath), QString("{\"accountId\":%1,\"archived\":true}").arg(raw));
        QCOMPARE(SnackBar::current(page)->options().background,
                 std::optional<QColor>(AppColors::current().textPrimary));
        // The card leaves with the refreshed accounts, which arrive after the snack.
        QTRY_VERIFY(!card(raw));

        showArchived();
        openOptions(raw);
        tapOption("Unarchive Account");
        QTRY_COMPARE(snackText(page), QString("Account Restored"));
        QCOMPARE(sentBody(archivePath)["archived"].toBool(), false);
        // The page still shows the archived list here, so the missing card means the account has
        // left that one. The toggle below returns to the active list, where it must appear again.
        QTRY_VERIFY(!card(raw));
        showArchived();
        QTRY_VERIFY(card(raw));
    }

    // The stand-in refuses to archive an account with an open position: only the console line.
    void aRefusedArchiveOnlyLogs() {
        openPositionOnStandard();
        open();
        // The log starts before the tap so that the line written on the refusal is counted.
        testing::ConsoleLog log;
        openOptions(accountOf("STANDARD"));
        tapOption("Archive Account");
        QTRY_COMPARE(testing::ConsoleLog::count("[wallet_screen] swallowed"), 1);
        // Queued work gets a chance to run before the snack bar is checked, since a late message
        // would otherwise go unnoticed.
        testing::drainEvents();
        QCOMPARE(snackText(page), QString());
        QVERIFY(card(accountOf("STANDARD")));
    }

    // --- Leverage ----------------------------------------------------------------------------

    void leveragePreselection_data() {
        QTest::addColumn<int>("leverage");
        QTest::addColumn<QString>("shown");
        QTest::newRow("100") << 100 << "1:100";
        // 150 is none of the four choices. It lies closer to 100 and 200 than to 25, yet the
        // dialog starts on 1:25, while 400 starts on 1:200.
        QTest::newRow("150") << 150 << "1:25";
        QTest::newRow("400") << 400 << "1:200";
    }
    void leveragePreselection() {
        QFETCH(int, leverage);
        QFETCH(QString, shown);
        setAccount("STANDARD", {{"leverage", leverage}});
        open();
        openOptions(accountOf("STANDARD"));
        tapOption("Change Leverage");
        QTRY_VERIFY(page->leverageDialog());
        QCOMPARE(leverageChoice()->currentText(), shown);
        QCOMPARE(leverageChoice()->count(), 4);
        tapDialogAction(page->leverageDialog(), 0); // Cancel
        // A closed dialog may already be deleted or may still be on its way out, so either state
        // passes.
        QTRY_VERIFY(!page->leverageDialog() || page->leverageDialog()->isFinished());
        QVERIFY(f.sim->lastRequest(leveragePath).isEmpty());
    }

    // Update sends the choice; the page stays with the refreshed account.
    void updateSendsTheChoice() {
        open();
        const qint64 standard = accountOf("STANDARD");
        openOptions(standard);
        tapOption("Change Leverage");
        QTRY_VERIFY(page->leverageDialog());
        // The label has to match exactly: findText() gives -1 for an unknown text, and that index
        // would leave nothing chosen.
        leverageChoice()->setCurrentIndex(leverageChoice()->findText("1:50"));
        tapDialogAction(page->leverageDialog(), 1);
        QTRY_COMPARE(snackText(page), QString("Leverage Updated"));
        QCOMPARE(sentText(leveragePath),
                 QString("{\"accountId\":%1,\"leverage\":50}").arg(standard));
        // The blanks and dots around the value keep 1:500 from passing as 1:50. Joining the
        // subtitles lets one search cover all shown cards.
        QTRY_VERIFY(cardSubtitles().join('|').contains(" • 1:50 • "));
        QCOMPARE(nav->currentWidget(), page.data());
    }

    // The failure's text after "Failed: " keeps the blank its text form had.
    void leverageRefusals_data() {
        QTest::addColumn<bool>("fromTheStandIn");
        QTest::addColumn<QString>("snack");
        // An empty JSON object names no error, so the page falls back on its own text; the other
        // row shows the back end's reason.
        QTest::newRow("reply without error") << false << "Failed:  Failed to change leverage";
        QTest::newRow("not covered") << true << "Failed:  Insufficient margin for this leverage";
    }
    void leverageRefusals() {
        QFETCH(bool, fromTheStandIn);
        QFETCH(QString, snack);
        // Either cause of refusal is prepared before the page opens. The injected fault covers one
        // request to the leverage path only, so the page's other requests are answered as usual.
        if (fromTheStandIn)
            openPositionOnStandard();
        else
            f.sim->injectFault(
                {{"path", leveragePath}, {"status", 400}, {"body", "{}"}, {"count", 1}});
        open();
        openOptions(accountOf("STANDARD"));
        tapOption("Change Leverage");
        QTRY_VERIFY(page->leverageDialog());
        leverageChoice()->setCurrentIndex(leverageChoice()->findText("1:25"));
        tapDialogAction(page->leverageDialog(), 1);
        QTRY_COMPARE(snackText(page), snack);
        QCOMPARE(SnackBar::current(page)->options().background,
                 std::optional<QColor>(AppColors::current().negative));
        QCOMPARE(nav->currentWidget(), page.data());
    }

    // --- Demo top-up ---------------------------------------------------------------------------

    void topUp() {
        openTopUp();
        // A failed check inside openTopUp() returns from that helper alone, not from this test, so
        // the dialog is checked again before it is used.
        QVERIFY(page->topUpDialog());
        const qint64 demo = accountOf("DEMO");
        auto* amount = page->topUpDialog()->content()->findChild<QLineEdit*>("topUpAmount");
        QVERIFY(amount);
        QVERIFY(amount->text().isEmpty());
        // Thousands separators do not read: nothing happens and the dialog stays.
        amount->setText("1,234.5");
        tapDialogAction(page->topUpDialog(), 1);
        testing::drainEvents();
        // This time the dialog must still be open: an unreadable amount neither closes it nor
        // sends a request, and the user gets no message.
        QVERIFY(!page->topUpDialog()->isFinished());
        QVERIFY(f.sim->lastRequest(topUpPath).isEmpty());
        QCOMPARE(snackText(page), QString());

        // A decimal comma reads as the point.
        amount->setText("1,5");
        tapDialogAction(page->topUpDialog(), 1);
        QTRY_COMPARE(snackText(page), QString("Demo Top Up Successful"));
        QCOMPARE(sentText(topUpPath), QString("{\"accountId\":%1,\"amount\":1.5}").arg(demo));
        // The demo account starts with 100000, so a top-up of 1.5 gives 100001.50.
        QTRY_COMPARE(cardBalance(demo), QString("$100001.50"));
    }

    // Above the stand-in's limit of a top-up.
    void aRefusedTopUp() {
        openTopUp();
        QVERIFY(page->topUpDialog());
        page->topUpDialog()->content()->findChild<QLineEdit*>("topUpAmount")->setText("200000");
        tapDialogAction(page->topUpDialog(), 1);
        QTRY_COMPARE(snackText(page), QString("Top Up Failed"));
        QCOMPARE(SnackBar::current(page)->options().background,
                 std::optional<QColor>(AppColors::current().negative));
    }

    // A top-up whose answer does not come while the back end stays silent for it: the page
    // keeps saying that its result is unknown until the back end answers for the attempt, then
    // says that it was made; the balance rises once.
    void aTopUpLearnedLaterIsReported() {
        using namespace std::chrono_literals;
        const testing::ResendPauses pauses(200ms, 1s);
        openTopUp();
        QVERIFY(page->topUpDialog());
        const qint64 demo = accountOf("DEMO");
        page->topUpDialog()->content()->findChild<QLineEdit*>("topUpAmount")->setText("50");
        // The hold is set before the tap and covers up to 100 requests rather than one, because
        // the page sends the attempt again and those repeats must stay unanswered too.
        const qint64 held = f.sim->hold(topUpPath, "POST", 100);
        testing::ShortDeadlines deadlines;
        tapDialogAction(page->topUpDialog(), 1);
        QVERIFY(f.sim->waitUntilHeld(held));
        // Short deadlines are needed only for the first request to give up quickly. They are
        // restored once it is known to be held, so later requests have the usual time for their
        // answers.
        deadlines.restore();
        const QString unknown = outcome::stillUnknown("Demo top-up");
        QTRY_COMPARE_WITH_TIMEOUT(snackText(page), unknown, 10000);
        // A second held request proves that the page has asked again, and the message must still
        // say that the result is unknown.
        QVERIFY(f.sim->waitUntilHeld(held, 2));
        QCOMPARE(snackText(page), unknown);

        // How many repeats have gathered depends on timing, so only the lower bound of two is
        // fixed.
        QVERIFY(f.sim->release(held) >= 2);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(page), QString("Demo Top Up Successful"), 10000);
        QCOMPARE(ActionKeys::instance().size(), 0);
        // At least two requests carried the same top-up, yet 100000 grows by 50 once. Counting it
        // twice would show $100100.00.
        QTRY_COMPARE(cardBalance(demo), QString("$100050.00"));
    }

    // --- New account ---------------------------------------------------------------------------

    void rawSpreadFromTheTradingTab() {
        open();
        openNewAccountSheet();
        QCOMPARE(createSheet()->findChild<QLabel*>("createAccountTitle")->text(),
                 QString("Open Trading Account"));
        QCOMPARE(createButton()->text(), QString("Create Standard Account"));
        QAbstractButton* raw = nullptr;
        for (auto* c : createSheet()->findChildren<QAbstractButton*>("accountTypeCard"))
            if (c->text() == "Raw Spread")
                raw = c;
        QVERIFY(raw);
        QTest::mouseClick(raw, Qt::LeftButton);
        // The button's text follows the chosen card, which shows that the tap was taken before the
        // request is sent.
        QCOMPARE(createButton()->text(), QString("Create Raw Spread Account"));
        QTest::mouseClick(createButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(page), QString("Raw Spread Account Created"));
        QCOMPARE(sentText(createPath),
                 QString("{\"userId\":%1,\"type\":\"RAW\",\"leverage\":200}").arg(f.userId()));
        // The sheet may be deleted already or only finished, depending on how far its closing has
        // come.
        QVERIFY(page->createAccountSheet() == nullptr || page->createAccountSheet()->isFinished());
        // The new card follows with the refreshed data.
        QTRY_COMPARE(cardSubtitles().size(), 3);
        QVERIFY(!page->isCreatingAccount());
    }

    void demoFromTheDemoTab() {
        open();
        showTab(1);
        openNewAccountSheet();
        QCOMPARE(createSheet()->findChild<QLabel*>("createAccountTitle")->text(),
                 QString("Open Demo Account"));
        // A demo account has no kinds to choose from, so the sheet shows no type cards and the
        // request names DEMO.
        QVERIFY(createSheet()->findChildren<QAbstractButton*>("accountTypeCard").isEmpty());
        QCOMPARE(createButton()->text(), QString("Create Demo Account"));
        QTest::mouseClick(createButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(page), QString("Demo Account Created"));
        QCOMPARE(sentBody(createPath)["type"].toString(), QString("DEMO"));
        // The demo tab starts with one card, so two means that the new account has arrived.
        QTRY_COMPARE(cardSubtitles().size(), 2);
    }

    // A second tap while the first request is held sends nothing and says so on the console.
    void aSecondTapWhileInFlightSendsNothing() {
        open();
        openNewAccountSheet();
        // Counted before the hold, so that the single new account can be told from those already
        // there.
        const int before = accountCount();
        const qint64 hold = f.sim->hold(createPath, "POST", 1);
        QTest::mouseClick(createButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(hold));
        QVERIFY(page->isCreatingAccount());
        // The button stays enabled during the request, so it is the page's own guard, not a
        // disabled button, that has to stop the second tap.
        QVERIFY(createButton()->isEnabled());
        testing::ConsoleLog log;
        QTest::mouseClick(createButton(), Qt::LeftButton);
        testing::drainEvents();
        QCOMPARE(testing::ConsoleLog::count("[wallet] create-account ignored: in flight"), 1);
        // Exactly one request was waiting, which shows that the second tap never reached the back
        // end.
        QCOMPARE(f.sim->release(hold), 1);
        QTRY_COMPARE(snackText(page), QString("Standard Account Created"));
        QCOMPARE(accountCount(), before + 1);
        QVERIFY(!page->isCreatingAccount());
    }

    // A refusal leaves the sheet open without a message, ready for another try.
    void aRefusalKeepsTheSheet() {
        open();
        openNewAccountSheet();
        // Only the first request is refused, so the second tap on the same sheet can succeed.
        f.sim->injectFault({{"path", createPath}, {"status", 400}, {"count", 1}});
        testing::ConsoleLog log;
        QTest::mouseClick(createButton(), Qt::LeftButton);
        QTRY_COMPARE(testing::ConsoleLog::count("[wallet_screen] swallowed"), 1);
        testing::drainEvents();
        QCOMPARE(snackText(page), QString());
        QVERIFY(!page->createAccountSheet()->isFinished());
        // The guard has to be lifted after a refusal as well, or the next tap would be ignored as
        // still in flight.
        QVERIFY(!page->isCreatingAccount());
        QTest::mouseClick(createButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(page), QString("Standard Account Created"));
    }
};

BRENVOX_TEST_MAIN(TestAccountActions)

} // namespace account_actions_suite

#include "tst_account_actions.moc"
