// The wallet page's withdrawal offscreen at 390 x 844 against the stand-in: only approved
// addresses are offered, the amount is checked on the page, the confirmation shows the fee and
// the total added in cents, each Confirm sends one request with the confirmation's key, and a
// Confirm repeated after a failure or a time-out never pays twice.

#include "app/navigator.h"
#include "providers/wallet_data.h"
#include "screens/wallet/wallet_screen.h"
#include "screens/wallet/withdrawal_addresses_screen.h"
#include "support/suite_registry.h"
#include "wallet/withdrawal_fixture.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace withdrawal_flow_suite {

using namespace std::chrono_literals;
using namespace shared_state_testing;
using namespace withdrawal_testing;
using View = WalletScreen::View;

namespace {

// Holds, injected faults, request counters and the look-up of the last request all use this one
// path. If it differed from the path the withdrawal is posted to, the checks that nothing was sent
// would pass without proving anything.
const QString withdrawPath = QStringLiteral("/wallet/withdraw");

} // namespace

// Each case signs in, sets up balance and addresses through the fixture, and only then opens the
// page, so that the page's first read already sees them. From there the path is startWithdrawal(),
// review(), a click on confirmButton(), and then the snack or dialog, the recorded request and the
// wallet balance. Where nothing may be sent or paid twice, the request count or the balance proves
// it, since the screen alone could not. The helpers for the sheet and the confirmation need that
// step to be open already.
class TestWithdrawalFlow : public QObject {
    Q_OBJECT

    WithdrawalFixture f;
    std::unique_ptr<Navigator> nav;
    // A QPointer, since this class never deletes the page after pushing it; the pointer turns null
    // when the page is destroyed.
    QPointer<WalletScreen> page;

    // Returns only once the accounts are on show, so a case never starts a withdrawal on a page
    // that is still loading.
    void open() {
        page = new WalletScreen;
        nav->push(page);
        QTRY_COMPARE(page->view(), View::accounts);
    }

    // Opens the flow and waits until the spinner has given way to the sheet or the dialog.
    void startWithdrawal() {
        // Either end is accepted here: the sheet when an approved address exists, the dialog when
        // none does. A case that goes on to sheetContent() must therefore have approved an address
        // first.
        page->showWithdrawModal(f.mainWallet());
        QTRY_VERIFY(page->withdrawSheet() || openDialog("noApprovedAddress"));
    }

    // A closed dialog can still be found among the navigator's children, so finished ones are
    // skipped. Null means that no dialog of this name is open now, which cases also use to prove
    // that one has closed.
    ui_kit::ConfirmDialog* openDialog(const QString& name) const {
        for (auto* d : nav->findChildren<ui_kit::ConfirmDialog*>(name))
            if (!d->isFinished())
                return d;
        return nullptr;
    }

    // Reads the sheet afresh on every call and does not check it for null; call it only while the
    // sheet exists.
    QWidget* sheetContent() const { return page->withdrawSheet()->content(); }

    // Types the amount and taps Review; the confirmation when one opened.
    ui_kit::ConfirmDialog* review(const QString& amount) {
        // setText() replaces what an earlier review() left behind and is not held back by a
        // validator, so texts such as "abc" reach the page's own check.
        sheetContent()->findChild<QLineEdit*>("withdrawAmount")->setText(amount);
        QTest::mouseClick(sheetContent()->findChild<QAbstractButton*>("reviewWithdrawal"),
                          Qt::LeftButton);
        // Lets the page handle the click before the result is read. Null then means the page
        // refused the amount; a confirmation left over from an earlier round is finished and does
        // not count.
        testing::drainEvents();
        ui_kit::ConfirmDialog* confirmation = page->withdrawConfirmation();
        return confirmation && !confirmation->isFinished() ? confirmation : nullptr;
    }

    // The values come in the order findChildren() yields them, and callers compare the whole list,
    // so moving a row in the dialog changes the result.
    QStringList rowValues(ui_kit::ConfirmDialog* confirmation) const {
        QStringList values;
        for (auto* value : confirmation->findChildren<QLabel*>("confirmValue"))
            values << value->text();
        return values;
    }

    // The "Idempotency-Key" of the last withdrawal the stand-in saw.
    QString sentKey() const {
        // A missing request or header ends as an empty string, not an error. Two empty keys would
        // compare equal, so a test that relies on equal keys should also know that the key is not
        // empty.
        return f.sim->lastRequest(withdrawPath)
            .value("headers")
            .toObject()
            .value("idempotency-key")
            .toString();
    }

    // Needs a confirmation that still exists, so call it after review() returned one.
    QAbstractButton* confirmButton() const {
        return page->withdrawConfirmation()->findChild<QAbstractButton*>("confirmWithdrawal");
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(f.start(52));
    }
    // Qt Test runs this before every case and every data row, so no row inherits a page or
    // navigator from the one before.
    void init() {
        f.freshRun();
        nav = testing::showNavigator(QSize(390, 844));
    }
    void cleanup() {
        // The API service is shared by the whole process, so a case that shortened the time-outs,
        // or failed before restoring them, would otherwise pass them on to the next.
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        // The order matters: the snack bar is cleared while its navigator still exists, then the
        // navigator goes, and events still queued are handled before the fixture finishes.
        SnackBar::clear(nav.get());
        nav.reset();
        testing::drainEvents();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Which addresses are offered ------------------------------------------------------------

    void withoutAnApprovedAddressTheFlowSendsToTheWhitelist_data() {
        // An address is offered only with the exact status "APPROVED" and whitelisting together.
        // The last two "approved" rows each miss one half: one has whitelisting off, the other is
        // whitelisted but spelt in lower case.
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("whitelisted"); // -1 unchanged, 0 no, 1 yes
        QTest::newRow("email pending") << "EMAIL_PENDING" << -1;
        QTest::newRow("admin review") << "ADMIN_REVIEW" << 1;
        QTest::newRow("rejected") << "REJECTED" << -1;
        QTest::newRow("approved without whitelisting") << "APPROVED" << 0;
        QTest::newRow("approved in lower case") << "approved" << 1;
        QTest::newRow("the whitelist cannot be read") << "" << -1;
    }
    void withoutAnApprovedAddressTheFlowSendsToTheWhitelist() {
        QFETCH(QString, status);
        QFETCH(int, whitelisted);
        QVERIFY(f.signInWith());
        const qint64 id = f.addAddress(tronAddress());
        // An empty status stands for a failed read of the list. EMAIL_PENDING needs no review
        // because a new address is taken to start there. Otherwise -1 becomes nullopt and leaves
        // whitelisting alone, so "rejected" calls review() with "REJECTED" and nullopt, while
        // "approved without whitelisting" passes false.
        if (status.isEmpty())
            QVERIFY(f.sim->injectFault(
                {{"path", "/app/wallet-addresses"}, {"method", "GET"}, {"status", 500}}));
        else if (status != "EMAIL_PENDING")
            f.review(id, status, whitelisted < 0 ? std::nullopt : std::optional<bool>(whitelisted));
        open();
        // Set after open(), so that it catches the read started by the withdrawal. The modal is
        // then called directly, because startWithdrawal() would wait for a sheet or dialog that
        // cannot come while the read is held.
        const qint64 hold = f.sim->hold("/app/wallet-addresses", "GET", 1);
        page->showWithdrawModal(f.mainWallet());
        // The spinner covers the page while the list is read and cannot be dismissed.
        QVERIFY(f.sim->waitUntilHeld(hold));
        // The spinner may be deleted once the read ends; the QPointer lets the later check accept
        // a deleted spinner as well as a finished one.
        QPointer<ui_kit::SpinnerDialog> spinner = nav->findChild<ui_kit::SpinnerDialog*>();
        QVERIFY(spinner && !spinner->isDismissible());
        f.sim->release(hold);
        QTRY_VERIFY(openDialog("noApprovedAddress"));
        QVERIFY(!page->withdrawSheet());
        QVERIFY(!spinner || spinner->isFinished());
        auto* dialog = openDialog("noApprovedAddress");
        QCOMPARE(dialog->findChild<QLabel*>("dialogTitle")->text(), QString("No Approved Address"));
        // "Manage Addresses" closes it and pushes the whitelist page.
        QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        // The dialog closes and the page is pushed after the click, so this waits for the new page
        // before checking that the dialog is gone.
        QTRY_VERIFY(qobject_cast<WithdrawalAddressesScreen*>(nav->currentWidget()));
        QVERIFY(!openDialog("noApprovedAddress"));
    }

    // Four addresses are added: A is never reviewed, B is approved with a label, C is approved but
    // not whitelisted, D is approved without a label. Only B and D may remain, in that order.
    void onlyApprovedAddressesAreOffered() {
        QVERIFY(f.signInWith());
        f.addAddress(tronAddress('A'));
        const qint64 first = f.approvedAddress(tronAddress('B'), "Cold storage");
        f.review(f.addAddress(tronAddress('C')), "APPROVED", false);
        const qint64 second = f.approvedAddress(tronAddress('D'));
        open();
        startWithdrawal();
        auto* choice = sheetContent()->findChild<QComboBox*>("withdrawAddress");
        QCOMPARE(choice->count(), 2);
        QCOMPARE(choice->itemText(0), QString("Cold storage (USDTTRC20)"));
        // Without a label the address, shortened.
        QCOMPARE(choice->itemText(1), QString("TQn9Y2kh…w5KcbLSD (USDTTRC20)"));
        // Each entry carries its address id as data, so the request does not depend on the label,
        // which may be shortened.
        QCOMPARE(choice->currentData().toLongLong(), first);
        choice->setCurrentIndex(1);
        ui_kit::ConfirmDialog* confirmation = review("25");
        QVERIFY(confirmation);
        QCOMPARE(confirmation->findChild<QLabel*>("destinationAddress")->text(), tronAddress('D'));
        RequestCounter sends(*f.sim, withdrawPath);
        sends.arm();
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(page), QString("Withdrawal Request Sent Successfully"));
        // Index 1 was chosen, so the body must end with D's id. The first entry's id here would
        // mean that the choice was ignored.
        QVERIFY(f.sim->lastRequest(withdrawPath)
                    .value("body")
                    .toString()
                    .endsWith(QString(",\"addressId\":%1}").arg(second)));
    }

    void manageAddressesFromTheSheet() {
        QVERIFY(f.signInWith());
        f.approvedAddress(tronAddress());
        open();
        startWithdrawal();
        // Taken before the click, because the sheet may be gone afterwards; a null pointer and a
        // finished sheet both count as closed.
        QPointer<ui_kit::BottomSheet> sheet = page->withdrawSheet();
        QTest::mouseClick(sheetContent()->findChild<QAbstractButton*>("manageAddresses"),
                          Qt::LeftButton);
        QTRY_VERIFY(sheet.isNull() || sheet->isFinished());
        QTRY_VERIFY(qobject_cast<WithdrawalAddressesScreen*>(nav->currentWidget()));
    }

    // --- The amount -----------------------------------------------------------------------------

    void refusedAmountsSendNothing_data() {
        // Text that is no plain number gets the same message as an amount that is too small. "nan"
        // matters because it compares false with everything, so a bare "less than ten" test would
        // let it pass. "1e3" read as 1000 would exceed the balance of 100 and bring the other
        // message.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        const QString minimum = "Minimum withdrawal is $10";
        QTest::newRow("just below ten") << "9.99" << minimum;
        QTest::newRow("empty") << "" << minimum;
        QTest::newRow("letters") << "abc" << minimum;
        QTest::newRow("nan") << "nan" << minimum;
        QTest::newRow("exponent") << "1e3" << minimum;
        QTest::newRow("a fraction of a cent") << "10.001"
                                              << "Amounts are limited to whole cents";
        // The fee counts towards the limit: 99.01 + 1.00 = 100.01, one cent more than the balance
        // of 100.
        QTest::newRow("more than the balance less the fee")
            << "99.01"
            << "Insufficient balance (amount plus $1.00 network fee)";
    }
    void refusedAmountsSendNothing() {
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QVERIFY(f.signInWith());
        f.setWalletBalance(100);
        f.approvedAddress(tronAddress());
        open();
        startWithdrawal();
        RequestCounter sends(*f.sim, withdrawPath);
        sends.arm();
        // The refusal must leave the sheet open, since the same sheet is used again below with
        // 99.00, where 99.00 + 1.00 is exactly the balance.
        QVERIFY(!review(amount));
        QCOMPARE(snackText(page), message);
        QCOMPARE(SnackBar::current(page)->background(), AppColors::current().negative);
        QVERIFY(!page->withdrawSheet()->isFinished());
        // The whole balance less the fee is still fine.
        QVERIFY(review("99.00"));
        // Read after the accepted review too, so it also shows that opening the confirmation sends
        // nothing until Confirm is clicked.
        QCOMPARE(sends.seen(), 0);
    }

    // --- Confirmation and sending ---------------------------------------------------------------

    void confirmationAddsTheFeeInCents_data() {
        // The rows are the amount, the network, the fee and the total. The screen pads to two
        // decimals while the request does not: "10" is shown as $10.00 and sent as 10.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("sentAmount");
        QTest::newRow("ten") << "10" << QStringList{"$10.00", "USDTTRC20", "$1.00", "$11.00"}
                             << "10";
        // Added in binary this total read $16.009999999999998.
        QTest::newRow("cents") << "15.01" << QStringList{"$15.01", "USDTTRC20", "$1.00", "$16.01"}
                               << "15.01";
    }
    void confirmationAddsTheFeeInCents() {
        QFETCH(QString, amount);
        QFETCH(QStringList, rows);
        QFETCH(QString, sentAmount);
        QVERIFY(f.signInWith());
        f.setWalletBalance(500);
        const qint64 address = f.approvedAddress(tronAddress());
        open();
        startWithdrawal();
        ui_kit::ConfirmDialog* confirmation = review(amount);
        QVERIFY(confirmation);
        QCOMPARE(rowValues(confirmation), rows);
        QCOMPARE(confirmation->findChild<QLabel*>("destinationAddress")->text(), tronAddress());
        QVERIFY(testing::visibleTexts(confirmation).contains("Processing: Instant to 24H"));

        RequestCounter sends(*f.sim, withdrawPath);
        sends.arm();
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(page), QString("Withdrawal Request Sent Successfully"));
        QCOMPARE(sends.seen(), 1);
        const QJsonObject sent = f.sim->lastRequest(withdrawPath);
        // The body is compared as text, which fixes the order of the keys and the way the amount
        // is written, not just the values.
        QCOMPARE(sent.value("body").toString(), J("{'walletId':%1,'amount':%2,'addressId':%3}")
                                                    .arg(f.walletId())
                                                    .arg(sentAmount)
                                                    .arg(address));
        // A random 128-bit key in hexadecimal.
        static const QRegularExpression uuid("^[0-9a-f]{32}$");
        QVERIFY(uuid.match(sentKey()).hasMatch());
        // Spinner, confirmation and sheet all closed; the wallet fell by the amount and the fee.
        QTRY_VERIFY(page->withdrawConfirmation() == nullptr ||
                    page->withdrawConfirmation()->isFinished());
        QVERIFY(page->withdrawSheet() == nullptr || page->withdrawSheet()->isFinished());
        // For 15.01 this expects 500 - 15.01 - 1 = 483.99. QCOMPARE on doubles allows for tiny
        // rounding differences.
        QCOMPARE(f.walletBalance(), 500 - sentAmount.toDouble() - 1.0);
    }

    void editReturnsToTheSheet() {
        QVERIFY(f.signInWith());
        f.approvedAddress(tronAddress());
        open();
        startWithdrawal();
        ui_kit::ConfirmDialog* confirmation = review("20");
        QTest::mouseClick(confirmation->findChild<QAbstractButton*>("editWithdrawal"),
                          Qt::LeftButton);
        QVERIFY(confirmation->isFinished());
        QVERIFY(!page->withdrawSheet()->isFinished());
        // Edit closes only the confirmation; the sheet underneath keeps the typed amount, so the
        // user need not start over.
        QCOMPARE(sheetContent()->findChild<QLineEdit*>("withdrawAmount")->text(), QString("20"));
    }

    void aDoubleClickOnConfirmSendsOneRequest() {
        QVERIFY(f.signInWith());
        f.setWalletBalance(500);
        f.approvedAddress(tronAddress());
        open();
        startWithdrawal();
        QVERIFY(review("10"));
        RequestCounter sends(*f.sim, withdrawPath);
        sends.arm();
        // Keeps the first request unanswered while the further clicks arrive. Without the hold it
        // might finish early, and a later click would no longer meet a withdrawal in flight.
        const qint64 hold = f.sim->hold(withdrawPath, "POST");
        QTest::mouseDClick(confirmButton(), Qt::LeftButton);
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(hold));
        QVERIFY(page->isWithdrawing());
        auto* spinner = nav->findChild<ui_kit::SpinnerDialog*>();
        QVERIFY(spinner && !spinner->isDismissible());
        f.sim->release(hold);
        QTRY_COMPARE(snackText(page), QString("Withdrawal Request Sent Successfully"));
        // Gives a stray second request time to show before the count is read. The balance is a
        // second witness: 500 - 10 - 1 = 489, where a second payment would leave 478.
        testing::drainEvents(5);
        QCOMPARE(sends.seen(), 1);
        QCOMPARE(f.walletBalance(), 489.0);
    }

    void aRefusalShowsTheBackEndsTextAndKeepsTheConfirmation() {
        // Not verified: the back end takes at most $5,000 a request.
        QVERIFY(f.signInWith());
        // Large enough for 6000 plus the fee, so that the page's own balance check passes and the
        // refusal can only come from the back end.
        f.setWalletBalance(10000);
        f.approvedAddress(tronAddress());
        open();
        startWithdrawal();
        // The page itself enforces no upper limit.
        QVERIFY(review("6000"));
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        // The dialog has the same object name for a refusal and for an unknown result; only its
        // title tells them apart, so cases check the title as well.
        QTRY_VERIFY(openDialog("withdrawalFailed"));
        ui_kit::ConfirmDialog* failed = openDialog("withdrawalFailed");
        QCOMPARE(failed->findChild<QLabel*>("dialogTitle")->text(), QString("Withdrawal Failed"));
        QCOMPARE(failed->findChild<QLabel*>("dialogMessage")->text(),
                 QString("Withdrawals above $5000.00 require full verification"));
        QTest::mouseClick(failed->actionButton(0), Qt::LeftButton);
        // Closing the message returns to the confirmation with nothing in flight, so the user can
        // confirm again or edit.
        QVERIFY(!page->withdrawConfirmation()->isFinished());
        QVERIFY(!page->withdrawSheet()->isFinished());
        QVERIFY(!page->isWithdrawing());
        QCOMPARE(f.walletBalance(), 10000.0);
    }

    // A withdrawal whose answer never came in time: the page says the result is unknown, and
    // once the back end carries it out and answers for its key, the page says it was sent. It is
    // paid once, and a withdrawal confirmed after that is a new one.
    void aWithdrawalWithoutAnswerIsLearnedAndPaidOnce() {
        QVERIFY(f.signInWith());
        f.setWalletBalance(500);
        f.approvedAddress(tronAddress());
        open();
        startWithdrawal();
        QVERIFY(review("100"));
        // Shortened only now, so that opening the page and reading the addresses still ran with
        // the normal time-outs.
        ApiService::instance().mainClient().setTimeouts({std::chrono::milliseconds(2000),
                                                         std::chrono::milliseconds(2000),
                                                         std::chrono::milliseconds(300),
                                                         {}});
        // No count is given, unlike the single-request holds elsewhere, so that repeats of the
        // request are held as well and none is answered before the release.
        const qint64 hold = f.sim->hold(withdrawPath, "POST");
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(hold));
        const QString firstKey = sentKey();
        // No answer is not a refusal: the page says the outcome is unknown.
        QTRY_VERIFY_WITH_TIMEOUT(openDialog("withdrawalFailed"), 10000);
        ui_kit::ConfirmDialog* unknown = openDialog("withdrawalFailed");
        QCOMPARE(unknown->findChild<QLabel*>("dialogTitle")->text(),
                 QString("Withdrawal Result Unknown"));
        const QString body = unknown->findChild<QLabel*>("dialogMessage")->text();
        QVERIFY2(body.startsWith("Receiving timed out"), qPrintable(body));
        QVERIFY(!body.contains("Withdrawal Failed"));
        // Nothing was carried out while the request was held. This makes the later fall in the
        // balance the work of the released request.
        QCOMPARE(f.walletBalance(), 500.0);
        // Only now does the back end go on with it: the money moves, and the page learns it.
        QVERIFY(f.sim->release(hold) >= 1);
        // The case presses nothing after the release: the page itself has to learn the result,
        // report it and close the dialog. The resend pauses are not shortened in this suite, hence
        // the long wait.
        QTRY_COMPARE_WITH_TIMEOUT(snackText(page), QString("Withdrawal Request Sent Successfully"),
                                  15000);
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        QTRY_VERIFY(openDialog("withdrawalFailed") == nullptr);
        QCOMPARE(sentKey(), firstKey);
        // 500 - 100 - 1 = 399; had a resend been paid as well, 298 would be left.
        QCOMPARE(f.walletBalance(), 399.0);
    }

    // A definite refusal ends the withdrawal: confirmed again it is a new one with its own key.
    // A server error leaves the outcome unknown and keeps the key; the stand-in's error answer
    // did nothing, so the repeat pays once all the same.
    void aRefusalEndsTheKeyAndAServerErrorKeepsIt_data() {
        // The two statuses stand for the two kinds of failure: 400 is a definite no, while after
        // 503 the back end might have acted, so only the latter must repeat its key.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("sameKey");
        QTest::newRow("400") << 400 << "Withdrawal Failed" << false;
        QTest::newRow("503") << 503 << "Withdrawal Result Unknown" << true;
    }
    void aRefusalEndsTheKeyAndAServerErrorKeepsIt() {
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(bool, sameKey);
        QVERIFY(f.signInWith());
        f.setWalletBalance(500);
        f.approvedAddress(tronAddress());
        open();
        startWithdrawal();
        QVERIFY(review("10"));
        // Only one request fails, so the second Confirm gets a real answer.
        QVERIFY(f.sim->injectFault({{"path", withdrawPath}, {"status", status}, {"count", 1}}));
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog("withdrawalFailed"));
        QCOMPARE(openDialog("withdrawalFailed")->findChild<QLabel*>("dialogTitle")->text(), title);
        const QString firstKey = sentKey();
        QTest::mouseClick(openDialog("withdrawalFailed")->actionButton(0), Qt::LeftButton);
        // Going back through Edit and reviewing again opens a new confirmation. The 503 row thus
        // shows that the key belongs to the withdrawal and outlives the dialog it was first
        // confirmed in.
        QTest::mouseClick(
            page->withdrawConfirmation()->findChild<QAbstractButton*>("editWithdrawal"),
            Qt::LeftButton);
        QVERIFY(review("10"));
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(page), QString("Withdrawal Request Sent Successfully"));
        QCOMPARE(sentKey() == firstKey, sameKey);
        // The same in both rows, 500 - 10 - 1, because the injected answer took no money,
        // whichever key the repeat carried.
        QCOMPARE(f.walletBalance(), 489.0);
    }

    // The operation itself: called again while the outcome is unknown it repeats its key; once
    // an answer said done, the same call is a new withdrawal.
    void theSameWithdrawalKeepsItsKeyUntilDone() {
        QVERIFY(f.signInWith());
        f.setWalletBalance(500);
        const qint64 address = f.approvedAddress(tronAddress());
        // Calls the service without the page. Wallet, address and amount are the same each time,
        // so the result of the previous call alone decides whether the key is kept or replaced.
        const auto withdraw = [&] {
            return ApiService::instance().withdrawFunds(f.walletId(), address, 50);
        };
        QVERIFY(f.sim->injectFault({{"path", withdrawPath}, {"status", 503}, {"count", 1}}));
        // The await must throw here; returning normally would mean that a 503 counts as done, and
        // the key would be given up while the outcome is still open.
        try {
            testing::await(withdraw());
            QFAIL("a server error was taken as done");
        } catch (const ApiException& e) {
            QVERIFY(!e.isDefiniteRefusal());
        }
        const QString firstKey = sentKey();
        QVERIFY(!firstKey.isEmpty());
        QVERIFY(testing::await(withdraw()));
        QCOMPARE(sentKey(), firstKey);
        // One payment for two calls: 500 - 50 - 1 = 449. The third call follows a finished
        // withdrawal, so it gets a new key and pays again: 449 - 51 = 398.
        QCOMPARE(f.walletBalance(), 449.0);
        QVERIFY(testing::await(withdraw()));
        QVERIFY(sentKey() != firstKey);
        QCOMPARE(f.walletBalance(), 398.0);
    }
};

BRENVOX_TEST_MAIN(TestWithdrawalFlow)

} // namespace withdrawal_flow_suite

#include "tst_withdrawal_flow.moc"
