// The wallet page's action bar and transfers offscreen at 390 x 844 against the stand-in: the
// candidates and their defaults, the swap, the request and its snacks, the in-flight guard, and
// a transfer sent again after a time-out that moves the money once.

#include "app/navigator.h"
#include "providers/wallet_data.h"
#include "screens/wallet/wallet_screen.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "support/suite_registry.h"
#include "wallet/withdrawal_fixture.h"
#include "widgets/bottom_sheet.h"

#include <QComboBox>
#include <QLineEdit>

namespace transfer_flow_suite {

using namespace withdrawal_testing;
using View = WalletScreen::View;

namespace {

const QString transferPath = QStringLiteral("/app/transfer");

} // namespace

class TestTransferFlow : public QObject {
    Q_OBJECT

    WithdrawalFixture f;
    std::unique_ptr<Navigator> nav;
    QPointer<WalletScreen> page;

    void open() {
        page = new WalletScreen;
        nav->push(page);
        QTRY_COMPARE(page->view(), View::accounts);
    }

    qint64 accountId(int index) const { return f.user["accounts"][index]["id"].toInteger(); }

    void setAccount(int index, const QJsonObject& changes) {
        QJsonObject body = changes;
        body.insert("accountId", accountId(index));
        QVERIFY(!f.sim->control("POST", "/account", body).isUndefined());
    }

    // Taps Transfer in the action bar and waits for the sheet.
    void openSheet() {
        QAbstractButton* action = visibleButton(page, "transferAction");
        QVERIFY(action);
        QTest::mouseClick(action, Qt::LeftButton);
        QTRY_VERIFY(page->transferSheet());
    }
    QComboBox* side(const char* name) const {
        return page->transferSheet()->content()->findChild<QComboBox*>(name);
    }
    QStringList items(const char* name) const {
        QStringList texts;
        for (int i = 0; i < side(name)->count(); ++i)
            texts << side(name)->itemText(i);
        return texts;
    }
    void send(const QString& amount) {
        QWidget* content = page->transferSheet()->content();
        content->findChild<QLineEdit*>("transferAmount")->setText(amount);
        QTest::mouseClick(content->findChild<QAbstractButton*>("sendTransfer"), Qt::LeftButton);
    }
    // Clicks into the amount, types `amount` key by key and clicks the button.
    void typeAndPress(const QString& amount) {
        QWidget* content = page->transferSheet()->content();
        auto* field = content->findChild<QLineEdit*>("transferAmount");
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, amount);
        QCOMPARE(field->text(), amount);
        QTest::mouseClick(content->findChild<QAbstractButton*>("sendTransfer"), Qt::LeftButton);
    }
    QJsonObject lastTransfer() const { return f.sim->lastRequest(transferPath); }
    QString sentKey() const {
        return lastTransfer().value("headers").toObject().value("idempotency-key").toString();
    }
    double balanceOf(int index) {
        const auto accounts = testing::await(ApiService::instance().getUserAccounts(f.userId()));
        for (const QJsonValue& a : *accounts)
            if (a["id"].toInteger() == accountId(index))
                return a["balance"].toDouble();
        return -1;
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(f.start(52));
    }
    void init() {
        f.freshRun();
        nav = testing::showNavigator(QSize(390, 844));
        // A transfer whose outcome is unknown goes out again soon, so that cases learn it fast.
        ActionKeys::instance().setResendPauses(std::chrono::milliseconds(200),
                                               std::chrono::seconds(1));
    }
    void cleanup() {
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        ActionKeys::instance().clear();
        ActionKeys::instance().setResendPauses(ActionKeys::defaultFirstPause,
                                               ActionKeys::defaultLastPause);
        SnackBar::clear(nav.get());
        nav.reset();
        testing::drainEvents();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    void theActionBarOffersThreeMovements() {
        QVERIFY(f.signInWith());
        open();
        for (const char* name : {"depositAction", "withdrawAction", "transferAction"}) {
            QAbstractButton* button = visibleButton(page, name);
            QVERIFY2(button && button->isEnabled(), name);
        }
        QCOMPARE(visibleButton(page, "transferAction")->text(), QString("Transfer"));
    }

    // From the wallet to Standard by default; archived and demo accounts are not offered.
    void candidatesAndDefaults() {
        QVERIFY(f.signInWith());
        setAccount(2, {{"archived", true}});
        open();
        openSheet();
        const QString standardNo = f.user["accounts"][1]["account_no"].toString();
        QCOMPARE(items("transferFrom"), QStringList({"Main Wallet - $5000.00",
                                                     "Account #" + standardNo + " - $10000.00"}));
        QCOMPARE(side("transferFrom")->currentIndex(), 0);
        QCOMPARE(side("transferTo")->currentIndex(), 1);
        QTest::mouseClick(
            page->transferSheet()->content()->findChild<QAbstractButton*>("transferSwap"),
            Qt::LeftButton);
        QCOMPARE(side("transferFrom")->currentIndex(), 1);
        QCOMPARE(side("transferTo")->currentIndex(), 0);
    }

    // Without live accounts both sides are the main wallet, and swapping keeps them so.
    void withoutLiveAccountsBothSidesAreTheWallet() {
        QVERIFY(f.signInWith());
        setAccount(1, {{"archived", true}});
        setAccount(2, {{"archived", true}});
        open();
        openSheet();
        QCOMPARE(items("transferTo"), QStringList({"Main Wallet - $5000.00"}));
        QCOMPARE(side("transferFrom")->currentIndex(), 0);
        QCOMPARE(side("transferTo")->currentIndex(), 0);
        send("5");
        QTRY_VERIFY(!lastTransfer().isEmpty());
        const QJsonObject body =
            QJsonDocument::fromJson(lastTransfer()["body"].toString().toUtf8()).object();
        QCOMPARE(body["sourceId"].toInteger(), accountId(0));
        QCOMPARE(body["destId"].toInteger(), accountId(0));
        // The back end refuses the same account twice; the sheet stays for another try.
        QTRY_COMPARE(snackText(page), QString("Transfer Failed"));
        QVERIFY(!page->transferSheet()->isFinished());
    }

    // The request, in its key order with its key, and the credit that moved along.
    void aTransferMovesMoneyAndReportsTheCredit() {
        QVERIFY(f.signInWith());
        setAccount(0, {{"balance", 100}, {"credit", 10}});
        open();
        openSheet();
        send("30");
        QTRY_COMPARE(snackText(page), QString("Transfer Successful (+$3.00 bonus credit moved)"));
        QCOMPARE(lastTransfer()["body"].toString(),
                 QString("{\"sourceId\":%1,\"destId\":%2,\"amount\":30}")
                     .arg(accountId(0))
                     .arg(accountId(1)));
        QVERIFY(!sentKey().isEmpty());
        QVERIFY(!page->transferSheet() || page->transferSheet()->isFinished());
        QCOMPARE(balanceOf(1), 10030.0);
    }

    // The money moved whatever the credit figure says: one that is no number is no failure.
    void anUnreadableCreditIsStillASuccess() {
        QVERIFY(f.signInWith());
        open();
        openSheet();
        QVERIFY(f.sim->injectFault({{"path", transferPath},
                                    {"status", 200},
                                    {"body", "{\"status\":\"ok\",\"creditMoved\":\"x\"}"},
                                    {"count", 1}}) > 0);
        send("10");
        QTRY_COMPARE(snackText(page), QString("Transfer Successful"));
        QVERIFY(!page->transferSheet() || page->transferSheet()->isFinished());
    }

    // Amounts the page refuses send nothing, and the page says why.
    void refusedAmountsSendNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("snack");
        QTest::newRow("above the balance") << "5000.01"
                                           << "Insufficient funds";
        QTest::newRow("fraction of a cent") << "1.005"
                                            << "Amounts are limited to whole cents";
        QTest::newRow("zero") << "0"
                              << "Enter a valid amount";
        QTest::newRow("empty") << ""
                               << "Enter a valid amount";
        QTest::newRow("letters") << "abc"
                                 << "Enter a valid amount";
        QTest::newRow("thousands separator and decimal point") << "1,234.5"
                                                               << "Enter a valid amount";
    }
    void refusedAmountsSendNothing() {
        QFETCH(QString, typed);
        QFETCH(QString, snack);
        QVERIFY(f.signInWith());
        open();
        openSheet();
        send(typed);
        testing::drainEvents();
        QCOMPARE(snackText(page), snack);
        QVERIFY(!page->isTransferInFlight());
        QVERIFY(lastTransfer().isEmpty());
        QVERIFY(!page->transferSheet()->isFinished());
    }

    // Driven as a user does: keys into the field (no Enter), then a click on the button. A
    // decimal comma moves $1.50; a tenth of a cent is refused on screen and sends nothing.
    void typedAmountsAsAUserGivesThem() {
        QVERIFY(f.signInWith());
        open();
        openSheet();
        typeAndPress("1,5");
        QTRY_COMPARE(snackText(page), QString("Transfer Successful"));
        QCOMPARE(f.walletBalance(), 4998.5);
        QCOMPARE(balanceOf(1), 10001.5);

        QVERIFY(!f.sim->control("POST", "/requests/clear").isUndefined());
        openSheet();
        typeAndPress("0.001");
        SnackBar* bar = SnackBar::current(page);
        QVERIFY(bar);
        QCOMPARE(bar->message(), QString("Amounts are limited to whole cents"));
        QVERIFY(bar->isVisible());
        QWidget* window = page->window();
        const QPoint centre = bar->mapTo(window, bar->rect().center());
        QVERIFY(window->rect().contains(centre));
        QWidget* shown = window->childAt(centre);
        QVERIFY(shown == bar || bar->isAncestorOf(shown));
        QVERIFY(testing::visibleTexts(window).contains("Amounts are limited to whole cents"));
        testing::drainEvents();
        QVERIFY(lastTransfer().isEmpty());
        QVERIFY(!page->isTransferInFlight());
        QVERIFY(!page->transferSheet()->isFinished());
        QCOMPARE(f.walletBalance(), 4998.5);
        QCOMPARE(balanceOf(1), 10001.5);
    }

    // A press while a transfer is held sends nothing and is logged.
    void aSecondPressWhileInFlightIsIgnored() {
        QVERIFY(f.signInWith());
        open();
        openSheet();
        const qint64 hold = f.sim->hold(transferPath, "POST", 1);
        send("10");
        QVERIFY(f.sim->waitUntilHeld(hold));
        QTest::ignoreMessage(QtInfoMsg, "[wallet] transfer ignored: in flight");
        send("10");
        testing::drainEvents();
        QCOMPARE(f.sim->release(hold), 1);
        QTRY_COMPARE(snackText(page), QString("Transfer Successful"));
        QCOMPARE(balanceOf(1), 10010.0);
        QVERIFY(!page->isTransferInFlight());
    }

    // A transfer whose answer never came in time but which the back end carried out: the page
    // keeps saying that its result is unknown while the back end does not answer, says that it
    // went through once the back end answers for its key (the terminal sends it again with that
    // key), and the same sides and amount sent again on purpose are then a new transfer.
    void aTransferSentAgainAfterATimeOutMovesOnce() {
        QVERIFY(f.signInWith());
        open();
        openSheet();
        ApiService::instance().mainClient().setTimeouts({std::chrono::milliseconds(2000),
                                                         std::chrono::milliseconds(2000),
                                                         std::chrono::milliseconds(300),
                                                         {}});
        const qint64 hold = f.sim->hold(transferPath, "POST");
        send("25");
        QVERIFY(f.sim->waitUntilHeld(hold));
        const QString firstKey = sentKey();
        // No answer is not a refusal: the page says the outcome is unknown, and keeps saying so
        // while the transfer's own resends go unanswered.
        const QString unknown = outcome::stillUnknown("Transfer $25.00");
        QTRY_COMPARE_WITH_TIMEOUT(snackText(page), unknown, 10000);
        QVERIFY(!page->isTransferInFlight());
        QVERIFY(f.sim->waitUntilHeld(hold, 2));
        QCOMPARE(snackText(page), unknown);
        QVERIFY(page->transferSheet());
        // The short time-out was for that request only; the reads below must not hit it.
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        QVERIFY(f.sim->release(hold) >= 2);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(page), QString("Transfer Successful"), 8000);
        QTRY_VERIFY(!page->transferSheet());
        QCOMPARE(ActionKeys::instance().size(), 0);
        QCOMPARE(sentKey(), firstKey);
        QCOMPARE(balanceOf(1), 10025.0);

        openSheet();
        send("25");
        QTRY_COMPARE(snackText(page), QString("Transfer Successful"));
        QTRY_COMPARE(balanceOf(1), 10050.0);
        QVERIFY(sentKey() != firstKey);
    }

    // A transfer the back end refused is over: once the cause is gone, the same transfer tried
    // again is a new one and goes through.
    void aRefusedTransferTriedAgainGoesThrough() {
        QVERIFY(f.signInWith());
        open();
        openSheet();
        // The back end holds less than the page last read, so it refuses.
        setAccount(0, {{"balance", 10}});
        send("25");
        QTRY_COMPARE(snackText(page), QString("Transfer Failed"));
        const QString firstKey = sentKey();
        QCOMPARE(balanceOf(1), 10000.0);

        setAccount(0, {{"balance", 5000}});
        send("25");
        QTRY_COMPARE(snackText(page), QString("Transfer Successful"));
        QVERIFY(sentKey() != firstKey);
        QCOMPARE(balanceOf(1), 10025.0);
    }
};

BRENVOX_TEST_MAIN(TestTransferFlow)

} // namespace transfer_flow_suite

#include "tst_transfer_flow.moc"
