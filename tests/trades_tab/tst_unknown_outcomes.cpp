// The trades tab when the back end's answer does not tell how an action ended, offscreen at phone
// size against the stand-in: the page says that the result is not known, reads the positions
// again while the action's button stays busy, and shows what the back end then holds; and a
// first read of the account that fails shows the error state, not an empty account.

#include "providers/account_overview.h"
#include "providers/selected_account.h"
#include "screens/trades/new_order_sheet.h"
#include "screens/trades/trade_modify_sheet.h"
#include "screens/trades/trades_screen.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "support/resend_pauses.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/snack_bar.h"

#include "trades_tab_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace unknown_outcomes_suite {

using namespace shared_state_testing;
using trades_tab::ModifySheet;

namespace {

class ActionsPage : public TradesScreen {
public:
    using TradesScreen::confirmCancelOrder;
    using TradesScreen::confirmClose;
    using TradesScreen::openEditModal;
    using TradesScreen::TradesScreen;
};

// The client gives up on an answer long before the stand-in sends it.
constexpr ClientTimeouts impatient{std::chrono::milliseconds(2000),
                                   std::chrono::milliseconds(2000),
                                   std::chrono::milliseconds(300),
                                   {}};

} // namespace

class TestUnknownOutcomes : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<QWidget> window;
    ActionsPage* page = nullptr;
    qint64 account = 0;

    bool signIn() {
        if (!f.signIn())
            return false;
        account = f.accountId("STANDARD");
        f.sim->setPrice("EURUSD", 1.1);
        f.scope->notifier(selectedAccountProvider).select(account);
        return true;
    }
    void showTab() {
        window = std::make_unique<QWidget>();
        window->resize(390, 844);
        page = new ActionsPage(window.get());
        page->resize(390, 844);
        window->show();
        testing::drainEvents();
    }
    bool nextSnapshot() {
        return trades_tab_testing::nextSnapshot(f, {"/overview", "/trades/open"});
    }
    QJsonArray serverPositions() {
        return testing::await(ApiService::instance().getOpenTradesStrict(account))
            .value_or(QJsonArray{});
    }
    bool openAtServer(double lots) {
        return bool(testing::await(ApiService::instance().openTrade(account, "EURUSD", "BUY", lots,
                                                                    std::nullopt, std::nullopt)));
    }
    QString snack() {
        SnackBar* bar = SnackBar::current(page);
        return bar ? bar->message() : QString();
    }
    // The message can be seen: shown, and nothing drawn over its middle.
    bool snackOnTop() {
        SnackBar* bar = SnackBar::current(page);
        if (!bar || !bar->isVisible())
            return false;
        QWidget* top = bar->window();
        QWidget* hit = top->childAt(top->mapFromGlobal(bar->mapToGlobal(bar->rect().center())));
        return hit && (hit == bar || bar->isAncestorOf(hit));
    }

private slots:
    void initTestCase() { QVERIFY(f.start(61)); }
    void init() { f.freshRun(); }
    void cleanup() {
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        window.reset();
        page = nullptr;
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // Three positions stand at the back end, but the first read of them fails: the tab shows
    // its error state and no total, never "No open trades" and "+$0.00"; Retry reads them.
    void aFailedFirstReadShowsTheErrorState() {
        QVERIFY(signIn());
        for (double lots : {0.1, 0.2, 0.3})
            QVERIFY(openAtServer(lots));
        QVERIFY(f.sim->injectFault(
                    {{"path", "/trades/open"}, {"method", "GET"}, {"status", 500}, {"count", 1}}) >
                0);
        showTab();
        QVERIFY(nextSnapshot());
        auto* failed = page->findChild<QWidget*>("tradesReadFailed");
        QVERIFY(failed);
        QTRY_VERIFY(failed->isVisible());
        QVERIFY(!page->findChild<QWidget*>("positionsEmpty")->isVisible());
        QCOMPARE(page->findChild<QLabel*>("floatingPnl")->text(), QString("—"));
        QVERIFY(page->openPositions().isEmpty());

        QTest::mouseClick(page->findChild<QAbstractButton*>("readFailedRetry"), Qt::LeftButton);
        QVERIFY(nextSnapshot());
        QTRY_COMPARE(page->openPositions().size(), 3);
        QVERIFY(!failed->isVisible());
        QVERIFY(page->findChild<QLabel*>("floatingPnl")->text().contains('$'));
    }

    // A later failed read keeps what was read before on show.
    void aLaterFailedReadKeepsThePositions() {
        QVERIFY(signIn());
        QVERIFY(openAtServer(0.1));
        showTab();
        QVERIFY(nextSnapshot());
        QTRY_COMPARE(page->openPositions().size(), 1);
        QVERIFY(f.sim->injectFault(
                    {{"path", "/trades/open"}, {"method", "GET"}, {"status", 500}, {"count", 1}}) >
                0);
        QVERIFY(nextSnapshot());
        QCOMPARE(page->openPositions().size(), 1);
        QVERIFY(!page->findChild<QWidget*>("tradesReadFailed")->isVisible());
    }

    // The answer to a position action is lost, yet the back end carried it out: the tab says
    // the result is not known, on top of everything; a second press while the positions are
    // read again sends nothing; the re-read shows what the back end did.
    void anActionWithoutAnAnswerIsCheckedNotFailed_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("modify") << "modify"
                                << "/trades/modify";
        QTest::newRow("partial close") << "partial"
                                       << "/trades/close-partial";
        QTest::newRow("close") << "close"
                               << "/trades/close";
    }
    void anActionWithoutAnAnswerIsCheckedNotFailed() {
        QFETCH(QString, action);
        QFETCH(QString, path);
        QVERIFY(signIn());
        QVERIFY(openAtServer(2.0));
        showTab();
        QVERIFY(nextSnapshot());
        QTRY_COMPARE(page->openPositions().size(), 1);
        const QJsonObject trade = page->openPositions().first();
        const QString id = trade["id"].toVariant().toString();

        RequestCounter sent(*f.sim, path);
        sent.arm();
        const qint64 held = f.sim->hold(path, "POST", 1);
        ApiService::instance().mainClient().setTimeouts(impatient);
        QPointer<ModifySheet> sheet;
        QAbstractButton* button = nullptr;
        if (action == "close") {
            page->confirmClose(id, "BUY", "EURUSD", 2.0);
        } else {
            page->openEditModal(trade);
            sheet = page->modifySheet();
            QVERIFY(sheet);
            if (action == "modify") {
                sheet->takeProfit()->field()->setText("1.25");
                button = sheet->updateButton();
            } else {
                QTest::mouseClick(sheet->partialToggle(), Qt::LeftButton);
                QTest::mouseClick(sheet->lotsMinus(), Qt::LeftButton);
                button = sheet->partialButton();
            }
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QVERIFY(f.sim->waitUntilHeld(held));
        const QString firstKey = shared_state_testing::lastKeyOn(*f.sim, path);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), outcome::noAnswer("positions"), 10000);
        QVERIFY(snackOnTop());
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);

        // The back end goes on with it only now.
        QCOMPARE(f.sim->release(held), 1);
        const auto done = [&] {
            const QJsonArray now = serverPositions();
            if (action == "close")
                return now.isEmpty();
            if (now.isEmpty())
                return false;
            const QJsonObject p = now.first().toObject();
            return action == "modify" ? p["tp"].toDouble() == 1.25
                                      : p["volume_lots"].toDouble() < 2.0;
        };
        QTRY_VERIFY(done());

        // Still checking: the same action pressed again sends nothing.
        if (action == "close") {
            page->confirmClose(id, "BUY", "EURUSD", 2.0);
        } else {
            QVERIFY(sheet);
            QVERIFY(!button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        }
        testing::drainEvents();
        QVERIFY(sent.seen() >= 1);
        QCOMPARE(shared_state_testing::lastKeyOn(*f.sim, path), firstKey);

        // The re-read lands: the tab shows what the back end holds, and the sheet gives way.
        QVERIFY(nextSnapshot());
        if (action == "close") {
            QTRY_VERIFY(page->openPositions().isEmpty());
        } else {
            QTRY_VERIFY(!sheet);
            const QJsonObject shown = page->openPositions().first();
            if (action == "modify")
                QCOMPARE(shown["tp"].toDouble(), 1.25);
            else
                QVERIFY(shown["volume_lots"].toDouble() < 2.0);
        }
        QVERIFY(!snack().startsWith("Failed"));
        QVERIFY(!snack().startsWith("Error"));
        QVERIFY(sent.seen() >= 1);
        QCOMPARE(shared_state_testing::lastKeyOn(*f.sim, path), firstKey);
    }

    // An order from the tab's new-order sheet whose answer is lost though the back end placed
    // it: checked, not failed; the sheet's buttons wait for the re-read, and the order stands
    // once.
    void aLostOrderAnswerIsCheckedNotFailed() {
        QVERIFY(signIn());
        showTab();
        QVERIFY(nextSnapshot());
        QTest::mouseClick(page->findChild<QWidget*>("addAction"), Qt::LeftButton);
        QPointer<trades_tab::NewOrderSheet> sheet = page->newOrderSheet();
        QVERIFY(sheet);
        auto* symbol = sheet->findChild<QLineEdit*>("symbolField");
        symbol->clear();
        QTest::keyClicks(symbol, "EURUSD");
        sheet->findChild<QLineEdit*>("volumeField")->setText("0.2");
        const qint64 held = f.sim->hold("/trades/open", "POST", 1);
        ApiService::instance().mainClient().setTimeouts(impatient);
        auto* buy = sheet->findChild<QAbstractButton*>("buyButton");
        QTest::mouseClick(buy, Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), outcome::noAnswer("positions"), 10000);
        QVERIFY(snackOnTop());
        QTest::mouseClick(buy, Qt::LeftButton);

        QCOMPARE(f.sim->release(held), 1);
        QTRY_COMPARE(serverPositions().size(), 1);
        QVERIFY(nextSnapshot());
        QTRY_COMPARE(page->openPositions().size(), 1);
        QTRY_VERIFY(!sheet);
        QVERIFY(!snack().startsWith("Failed"));
        testing::drainEvents();
        QCOMPARE(serverPositions().size(), 1);
    }

    // An order whose outcome the re-read after it cannot learn either (the back end holds it):
    // the tab keeps saying that its result is unknown, on top, until the back end answers for it,
    // then says it was placed. The same order made again after that is a new one and is placed.
    void anOrderLearnedLaterIsReportedAndAFreshOneIsPlaced() {
        using namespace std::chrono_literals;
        const testing::ResendPauses pauses(200ms, 1s);
        QVERIFY(signIn());
        showTab();
        QVERIFY(nextSnapshot());
        const auto order = [&] {
            QTest::mouseClick(page->findChild<QWidget*>("addAction"), Qt::LeftButton);
            QPointer<trades_tab::NewOrderSheet> sheet = page->newOrderSheet();
            if (!sheet)
                return sheet;
            auto* symbol = sheet->findChild<QLineEdit*>("symbolField");
            symbol->clear();
            QTest::keyClicks(symbol, "EURUSD");
            auto* volume = sheet->findChild<QLineEdit*>("volumeField");
            volume->clear();
            QTest::keyClicks(volume, "0.2");
            QTest::mouseClick(sheet->findChild<QAbstractButton*>("buyButton"), Qt::LeftButton);
            return sheet;
        };
        // Every order held, its resends too: the back end does not answer for it.
        const qint64 held = f.sim->hold("/trades/open", "POST", 100);
        ApiService::instance().mainClient().setTimeouts(impatient);
        QVERIFY(order());
        QVERIFY(f.sim->waitUntilHeld(held));
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), outcome::noAnswer("positions"), 10000);

        // The positions are read again and show nothing yet: still unknown, and said so.
        QVERIFY(nextSnapshot());
        const QString unknown = outcome::stillUnknown(QStringLiteral("BUY EURUSD • 0.20 lot"));
        QTRY_COMPARE_WITH_TIMEOUT(snack(), unknown, 10000);
        QVERIFY(snackOnTop());
        QTest::qWait(1500);
        QCOMPARE(snack(), unknown);

        QVERIFY(f.sim->release(held) >= 1);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), QString("BUY EURUSD"), 10000);
        QVERIFY(snackOnTop());
        QCOMPARE(serverPositions().size(), 1);
        QVERIFY(nextSnapshot());
        QTRY_COMPARE(page->openPositions().size(), 1);

        QVERIFY(order());
        QTRY_COMPARE(serverPositions().size(), 2);
        QTRY_COMPARE(snack(), QString("BUY EURUSD"));
    }

    // A pending order's cancel whose answer is lost though the back end cancelled it.
    void aLostCancelIsCheckedNotFailed() {
        QVERIFY(signIn());
        QVERIFY(testing::await(ApiService::instance().openTrade(
            account, "EURUSD", "BUY", 0.1, std::nullopt, std::nullopt, 0.5, "LIMIT")));
        showTab();
        QVERIFY(nextSnapshot());
        QTRY_COMPARE(page->pendingOrders().size(), 1);
        const QString id = page->pendingOrders().first()["id"].toVariant().toString();
        RequestCounter cancels(*f.sim, "/trades/cancel");
        cancels.arm();
        const qint64 held = f.sim->hold("/trades/cancel", "POST", 1);
        ApiService::instance().mainClient().setTimeouts(impatient);
        page->confirmCancelOrder(id);
        QVERIFY(f.sim->waitUntilHeld(held));
        const QString cancelKey = shared_state_testing::lastKeyOn(*f.sim, "/trades/cancel");
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        QTRY_COMPARE_WITH_TIMEOUT(snack(), outcome::noAnswer("positions"), 10000);
        QVERIFY(snackOnTop());
        page->confirmCancelOrder(id);

        QCOMPARE(f.sim->release(held), 1);
        QTRY_VERIFY(testing::await(ApiService::instance().getPendingOrdersStrict(account))
                        .value_or(QJsonArray{QJsonObject{}})
                        .isEmpty());
        QVERIFY(nextSnapshot());
        QTRY_VERIFY(page->pendingOrders().isEmpty());
        QVERIFY(!snack().startsWith("Error"));
        QVERIFY(cancels.seen() >= 1);
        QCOMPARE(shared_state_testing::lastKeyOn(*f.sim, "/trades/cancel"), cancelKey);
    }

    // A definite refusal is still shown as the back end's message.
    void aRefusalIsShownAsBefore() {
        QVERIFY(signIn());
        QVERIFY(openAtServer(0.1));
        showTab();
        QVERIFY(nextSnapshot());
        QTRY_COMPARE(page->openPositions().size(), 1);
        QVERIFY(f.sim->injectFault({{"path", "/trades/close"},
                                    {"status", 400},
                                    {"count", 1},
                                    {"body", J("{'status': 'error', 'error': 'Market closed'}")}}) >
                0);
        page->confirmClose(page->openPositions().first()["id"].toVariant().toString(), "BUY",
                           "EURUSD", 0.1);
        QTRY_COMPARE(snack(), QString("Error: Market closed"));
    }
};

BRENVOX_TEST_MAIN(TestUnknownOutcomes)

} // namespace unknown_outcomes_suite

#include "tst_unknown_outcomes.moc"
