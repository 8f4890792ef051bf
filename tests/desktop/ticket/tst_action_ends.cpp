// How an order pressed in the ticket ends, told by the window's action board whatever the ticket
// shows: not sent while the back end refuses connections, unknown after its copies stopped at the
// end of their window, done with its price when a copy learns that the back end acted, and each
// of several orders told with the account it went to.

#include "app/action_board.h"
#include "app/app_theme.h"
#include "providers/desktop_selected_account.h"
#include "screens/desktop/ticket/desktop_buy_sell_panel.h"
#include "screens/desktop/ticket/desktop_buy_sell_panel_inputs.h"
#include "screens/desktop/trades/desktop_trades_table.h"
#include "services/action_keys.h"
#include "shared_state/shared_state_fixture.h"
#include "support/api_helpers.h"
#include "support/dropping_proxy.h"
#include "support/resend_pauses.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace action_ends_suite {

using namespace std::chrono_literals;
using Panel = DesktopBuySellPanel;

namespace {

// The copies of an order as they left the terminal: when each POST of the order ended, counted
// from the press.
class OrderCopies : public QObject {
public:
    OrderCopies() {
        clock_.start();
        connect(
            &ApiService::instance().mainClient().actionManager(), &QNetworkAccessManager::finished,
            this, [this](QNetworkReply* reply) {
                const QByteArray verb =
                    reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
                const bool post =
                    reply->operation() == QNetworkAccessManager::PostOperation || verb == "POST";
                if (post && reply->url().path().endsWith("/trades/open"))
                    at.append(clock_.elapsed());
            });
    }
    void press() { clock_.restart(); }
    QList<qint64> at;

private:
    QElapsedTimer clock_;
};

} // namespace

class TestActionEnds : public QObject {
    Q_OBJECT

    shared_state_testing::SharedStateFixture f;
    std::unique_ptr<QWidget> window;
    QPointer<Panel> panel;
    QPointer<DesktopTradesTable> table;
    QPointer<ActionBoard> board;

    // The window as the terminal lays it: the board's strip above the ticket and the trades pane.
    void openWindow() {
        f.sim->freeze(true);
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* space = new QWidget;
        space->setFixedHeight(0);
        column->addWidget(space);
        auto* row = new QHBoxLayout;
        column->addLayout(row, 1);
        panel = new Panel("EURUSD");
        table = new DesktopTradesTable([](const QString&) {});
        row->addWidget(table, 1);
        row->addWidget(panel);
        board = new ActionBoard(space, window.get());
        window->resize(1300, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isLoadingAccounts(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(panel->buyButton()->isEnabled(), 8000);
    }

    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }
    void pressBuy() {
        // Each press is a new gesture.
        f.clock->advance(1s);
        click(panel->buyButton());
    }

    QString boardText(const QString& part) const {
        for (const QString& text : board->texts()) {
            if (text.contains(part))
                return text;
        }
        return {};
    }
    // The board can be seen: shown over its own strip, nothing on top of it.
    bool boardSeen() const {
        if (!board || !board->isVisible() || board->height() == 0)
            return false;
        const QPoint centre = board->mapTo(window.get(), board->rect().center());
        QWidget* top = window->childAt(centre);
        return top && (top == board || board->isAncestorOf(top));
    }
    QToolButton* dismissOf(const QString& part) const {
        for (auto* button : board->findChildren<QToolButton*>("actionBoardDismiss")) {
            auto* label = button->parentWidget()->findChild<QLabel*>("actionBoardText");
            if (label && label->text().contains(part) && button->isVisible())
                return button;
        }
        return nullptr;
    }

    QJsonArray positionsAtTheStandIn() {
        return testing::await(ApiService::instance().getOpenTradesStrict(selected()))
            .value_or(QJsonArray());
    }
    qint64 selected() { return f.scope->read(desktopSelectedAccountProvider); }

private slots:
    void initTestCase() {
        QVERIFY(f.start(43));
        AppTheme::installStyle();
    }
    void init() {
        f.freshRun();
        QVERIFY(f.signIn());
        f.sim->control("POST", "/market", {{"symbol", "EURUSD"}, {"open", true}});
    }
    void cleanup() {
        window.reset();
        // What the panes were still reading ends with them.
        testing::drainEvents();
        platform::BackendSettings::setCurrent(
            platform::BackendSettings{f.sim->baseUrl(), f.sim->apiKey(), {}, {}, {}});
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        f.sim->clearFaults();
        ActionKeys::instance().clear();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // The back end refuses connections at the press: the order was never sent, the window says
    // so at once, and nothing of it goes out once the back end is back.
    void anOrderThatCannotConnectIsNotSent() {
        const testing::ResendPauses pauses(100ms, 200ms, 1500ms);
        openWindow();
        const QString account = panel->accountTitle();
        testing::useClosedPort(f.sim->apiKey());
        pressBuy();
        QTRY_VERIFY(!boardText("Not sent").isEmpty());
        QCOMPARE(boardText("Not sent"),
                 QString("Not sent: no connection to the server. Nothing was carried out. "
                         "(BUY EURUSD 0.01 lot · %1)")
                     .arg(account));
        QVERIFY(boardSeen());
        QCOMPARE(ActionKeys::instance().size(), 0);

        // Back, past the window the copies of an unknown order would have had.
        platform::BackendSettings::setCurrent(
            platform::BackendSettings{f.sim->baseUrl(), f.sim->apiKey(), {}, {}, {}});
        QTest::qWait(1800);
        QCOMPARE(positionsAtTheStandIn().size(), 0);
    }

    // The order's connection is shut without an answer for longer than the window while the
    // polls are answered: copies go at least a pause apart and none after the window; the
    // window's word stays, names the account and the order, until dismissed. No position comes
    // later, and BUY pressed again opens one.
    void anOrderWithoutAnswerStopsAtTheWindow() {
        const testing::ResendPauses pauses(250ms, 500ms, 2000ms);
        openWindow();
        const QString account = panel->accountTitle();
        QVERIFY(f.sim->injectFault(
                    {{"path", "/trades/open"}, {"method", "POST"}, {"kind", "drop"}}) > 0);
        OrderCopies copies;
        pressBuy();
        copies.press();
        const QString unknown = "Result unknown: BUY EURUSD 0.01 lot · " + account +
                                " may or may not have been carried out. Check your positions "
                                "before trying again.";
        QTRY_VERIFY(!boardText("No answer yet: BUY EURUSD 0.01 lot").isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(boardText("Result unknown"), unknown, 8000);
        QVERIFY(boardSeen());
        QVERIFY2(copies.at.size() >= 2, qPrintable(QString::number(copies.at.size())));
        for (qsizetype i = 1; i < copies.at.size(); ++i)
            QVERIFY2(copies.at[i] - copies.at[i - 1] >= 240,
                     qPrintable(QString("%1 then %2").arg(copies.at[i - 1]).arg(copies.at[i])));
        // The last copy left before the window's end (it ended at most one answer after).
        QVERIFY2(copies.at.last() <= 2000 + 500, qPrintable(QString::number(copies.at.last())));
        const int sent = copies.at.size();

        // The back end answers again; nothing of the order follows, and the word stays.
        f.sim->clearFaults();
        for (int i = 0; i < 3; ++i) {
            f.clock->advance(3s);
            QTest::qWait(300);
        }
        QCOMPARE(copies.at.size(), sent);
        QCOMPARE(positionsAtTheStandIn().size(), 0);
        QCOMPARE(boardText("Result unknown"), unknown);
        QToolButton* dismiss = dismissOf("Result unknown");
        QVERIFY(dismiss);
        QTest::mouseClick(dismiss, Qt::LeftButton);
        QTRY_VERIFY(boardText("Result unknown").isEmpty());

        pressBuy();
        QTRY_VERIFY_WITH_TIMEOUT(!boardText("Done: BUY EURUSD 0.01 lot at ").isEmpty(), 8000);
        QTRY_COMPARE_WITH_TIMEOUT(positionsAtTheStandIn().size(), 1, 8000);
    }

    // The answer is lost after the back end acted: a copy within the window learns it, and the
    // word gives the price it was done at; the order is carried out once.
    void aLostAnswerIsLearnedWithItsPrice() {
        const testing::ResendPauses pauses(150ms, 300ms, 3000ms);
        testing::DroppingProxy proxy(f.sim->port());
        testing::useBaseUrl(proxy.baseUrl(), f.sim->apiKey());
        openWindow();
        const QString account = panel->accountTitle();
        proxy.dropAnswers("/api/trades/open", testing::dropAttempts);
        pressBuy();
        QTRY_VERIFY_WITH_TIMEOUT(!boardText("Done: BUY EURUSD 0.01 lot at ").isEmpty(), 8000);
        const QString done = boardText("Done:");
        QVERIFY2(done.endsWith(" · " + account), qPrintable(done));
        const QJsonArray positions = positionsAtTheStandIn();
        QCOMPARE(positions.size(), 1);
        const double price = positions[0]["open_price"].toDouble();
        QVERIFY2(done.contains(" at " + QString::number(price, 'g', 10)), qPrintable(done));
        // One key for the order and its copies.
        QList<QByteArray> keys = proxy.keysOf("/api/trades/open");
        keys.removeAll(QByteArray()); // the reads of the positions carry none
        QVERIFY(keys.size() >= 2);
        QVERIFY(std::all_of(keys.begin(), keys.end(), [&](auto& k) { return k == keys[0]; }));
    }

    // The ticket is collapsed and another account selected after the press: the late end still
    // reaches the trader, naming the account the order went to.
    void theWordFollowsTheTraderNotTheTicket() {
        const testing::ResendPauses pauses(150ms, 300ms, 4000ms);
        openWindow();
        const QString account = panel->accountTitle();
        const qint64 first = selected();
        ApiService::instance().mainClient().setTimeouts([] {
            ClientTimeouts t = ApiService::mainTimeouts;
            t.actionTotal = 300ms;
            return t;
        }());
        const qint64 hold = f.sim->hold("/trades/open", "POST");
        pressBuy();
        QVERIFY(f.sim->waitUntilHeld(hold));
        panel->hide();
        const qint64 other = f.accountId("RAW");
        QVERIFY(other > 0 && other != first);
        f.scope->notifier(desktopSelectedAccountProvider).set(other);
        QTRY_VERIFY(!boardText("No answer yet: BUY EURUSD 0.01 lot · " + account).isEmpty());
        QVERIFY(f.sim->waitUntilHeld(hold, 2));
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        QVERIFY(f.sim->release(hold) >= 2);
        QTRY_VERIFY_WITH_TIMEOUT(!boardText("Done: BUY EURUSD 0.01 lot").isEmpty(), 8000);
        const QString done = boardText("Done:");
        QVERIFY2(done.contains(" · " + account), qPrintable(done));
        QVERIFY(boardSeen());
        // Late news stays until the trader dismisses it.
        QVERIFY(dismissOf("Done:"));
    }

    // Two orders pressed while their answers are lost: both are told.
    void twoOrdersAreBothTold() {
        const testing::ResendPauses pauses(150ms, 300ms, 1000ms);
        openWindow();
        QVERIFY(f.sim->injectFault(
                    {{"path", "/trades/open"}, {"method", "POST"}, {"kind", "drop"}}) > 0);
        pressBuy();
        QTRY_VERIFY(!boardText("BUY EURUSD 0.01 lot").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isSubmitting(), 8000);
        auto* field = panel->findChild<ticket::VolumeRow*>()->field();
        field->selectAll();
        QTest::keyClicks(field, "0.05");
        pressBuy();
        QTRY_VERIFY_WITH_TIMEOUT(!boardText("Result unknown: BUY EURUSD 0.05 lot").isEmpty(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(!boardText("Result unknown: BUY EURUSD 0.01 lot").isEmpty(), 8000);
        QCOMPARE(ActionKeys::instance().size(), 0);
    }
};

BRENVOX_TEST_MAIN(TestActionEnds)

} // namespace action_ends_suite

#include "tst_action_ends.moc"
