// The trades tab's pending-order actions offscreen at phone size against the stand-in: the Edit
// sheet (its entry source, levels, hints, refusal and update), CANCEL on a card, and Execute Now
// with its question, its checks and its failures.

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/navigator.h"
#include "platform/clipboard.h"
#include "providers/account_overview.h"
#include "providers/selected_account.h"
#include "screens/trades/new_order_sheet.h"
#include "screens/trades/pending_edit_sheet.h"
#include "screens/trades/trade_card.h"
#include "screens/trades/trades_screen.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/modal_dialogs.h"
#include "widgets/segmented_tabs.h"
#include "widgets/snack_bar.h"
#include "widgets/ui_kit.h"

#include "trades_tab_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace trades_pending_suite {

using namespace std::chrono_literals;
using namespace shared_state_testing;
using trades_tab::ItemCard;

namespace {

// Drives the trades screen with mouse events and direct calls, and judges each pending-order
// action by its snack bar and by the requests that reach the simulated back end. Most cases start
// from showWithOrder(), which places a real limit order, waits until a snapshot lists it and
// returns its record; the others pass a hand-made record straight to the screen. PendingTab only
// makes two inherited actions callable from the cases. Answers, holds and faults have to be set up
// before the press that sends the request. The navigator is torn down after each case, before the
// fixture is finished.
class PendingTab : public TradesScreen {
public:
    using TradesScreen::executePendingNow;
    using TradesScreen::openEditPendingModal;
    using TradesScreen::TradesScreen;
};

// Keys in extra replace the defaults, since QJsonObject::insert overwrites an existing key:
// passing {"order_type", "STOP"} turns the record into a stop order. The base has no price field,
// so a caller decides which entry source the record carries.
QJsonObject limitOrder(const QJsonObject& extra) {
    QJsonObject o{{"id", "501"},
                  {"symbol", "EURUSD"},
                  {"side", "BUY"},
                  {"order_type", "LIMIT"},
                  {"volume_lots", 0.1}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

} // namespace

class TestTradesPending : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<Navigator> navigator;
    // Valid only within one case: show() sets it and cleanup() nulls it once the navigator is
    // gone.
    PendingTab* page = nullptr;
    qint64 account = 0;

    // The assignment sits inside the argument, so page is already set when showOnPhone() starts to
    // run.
    PendingTab& show() { return trades_tab_testing::showOnPhone(navigator, page = new PendingTab); }

    bool nextSnapshot() { return trades_tab_testing::nextSnapshot(f, {"/trades/pending"}); }

    // Signed in with the STANDARD account selected and one EURUSD buy limit well below the
    // market, shown on the pending tab; returns the order's record.
    QJsonObject showWithOrder(std::optional<double> tp = std::nullopt) {
        // Failures here return an empty record, because QVERIFY cannot be used in a function that
        // returns a value. Callers therefore check that the record is not empty before going on.
        if (!f.signIn())
            return {};
        account = f.accountId("STANDARD");
        f.scope->notifier(selectedAccountProvider).select(account);
        // A buy limit at 0.5 fills only if the price drops that far, so the order stays pending
        // while the case works on it. No stop is given, which the later checks of "sl" rely on.
        if (!testing::await(ApiService::instance().openTrade(account, "EURUSD", "BUY", 0.1,
                                                             std::nullopt, tp, 0.5, "LIMIT")))
            return {};
        show();
        // The list follows the polled snapshots and may lag behind the accepted order, so up to
        // ten are awaited before giving up.
        for (int i = 0; i < 10 && page->pendingOrders().isEmpty(); ++i)
            nextSnapshot();
        if (page->pendingOrders().isEmpty())
            return {};
        auto* tabs = page->findChild<ui_kit::SegmentedTabs*>("tradesTabBar");
        // Index 1 is the pending tab. It has to be on show, as card() accepts only cards that are
        // visible within the page.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        testing::drainEvents();
        return page->pendingOrders()[0];
    }

    // Looks the card up afresh on each call and skips hidden ones with the same id; null when no
    // visible card matches.
    ItemCard* card(const QString& id) const {
        for (ItemCard* c : page->findChildren<ItemCard*>()) {
            if (c->id() == id && c->isVisibleTo(page))
                return c;
        }
        return nullptr;
    }
    static QAbstractButton* button(QWidget* w, const char* name) {
        return w->findChild<QAbstractButton*>(name);
    }
    SnackBar* snackBar() const { return SnackBar::current(page); }
    // Gives an empty string when no bar is up, so QTRY_COMPARE can poll it before the bar appears.
    QString snack() const { return snackBar() ? snackBar()->message() : QString(); }
    QJsonObject lastBody(const QString& path) {
        return parse(f.sim->lastRequest(path)["body"].toString()).toObject();
    }
    // Searches below the navigator rather than the page; null means that no question is open.
    ui_kit::ConfirmDialog* dialog() const {
        return navigator->findChild<ui_kit::ConfirmDialog*>("executePendingDialog");
    }
    // A missing label and a hidden one both give an empty string, so an empty result means "not
    // shown" without telling which.
    static QString labelText(QWidget* in, const char* name) {
        auto* l = in->findChild<QLabel*>(name);
        return l && l->isVisibleTo(in) ? l->text() : QString();
    }
    static bool says(QWidget* in, const QString& text) {
        return testing::visibleTexts(in).contains(text);
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(48));
    }
    void init() { f.freshRun(); }
    // The screen goes first, while the fixture it talks to is still running; only then is the run
    // finished.
    void cleanup() {
        navigator.reset();
        page = nullptr;
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Edit sheet ----------------------------------------------------------------------------

    void sheetOpensWith_data() {
        QTest::addColumn<QJsonObject>("order");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("sl");
        QTest::addColumn<bool>("tpHint");
        // Both price fields are present and differ, so 1.08500 in the field proves that "price"
        // wins over 1.0849. The record has no stop, which shows as 0.00000, and its volume and TP
        // together bring up the hint.
        QTest::newRow("price before open_price")
            << limitOrder({{"price", 1.085}, {"open_price", 1.0849}, {"tp", 1.09}})
            << "Edit BUY Limit"
            << "1.08500"
            << "0.00000" << true;
        // Here open_price is a string, and still has to be read as a number and shown with five
        // decimals: "1.0849" becomes 1.08490. Without a TP there is no TP hint, although the
        // volume is known.
        QTest::newRow("open_price before entry_price")
            << limitOrder({{"open_price", "1.0849"}, {"entry_price", 1.08}, {"sl", 1.07}})
            << "Edit BUY Limit"
            << "1.08490"
            << "1.07000" << false;
        QTest::newRow("entry_price, stop order")
            << limitOrder({{"entry_price", 1.09}, {"order_type", "STOP"}, {"tp", 1.1}})
            << "Edit BUY Stop"
            << "1.09000"
            << "0.00000" << true;
        // The TP of 1.09 lies on the profit side of a sell at 1.1, so the missing volume alone
        // keeps the hint away. The missing order_type gives the title "Pending".
        QTest::newRow("no volume: no hints") << QJsonObject{{"id", "7"},
                                                            {"symbol", "EURUSD"},
                                                            {"side", "SELL"},
                                                            {"price", 1.1},
                                                            {"tp", 1.09}}
                                             << "Edit SELL Pending"
                                             << "1.10000"
                                             << "0.00000" << false;
    }
    void sheetOpensWith() {
        QFETCH(QJsonObject, order);
        QFETCH(QString, title);
        QFETCH(QString, entry);
        QFETCH(QString, sl);
        QFETCH(bool, tpHint);
        QVERIFY(f.signIn());
        show().openEditPendingModal(order);
        QPointer<trades_tab::PendingEditSheet> s = page->pendingEditSheet();
        QVERIFY(s);
        QCOMPARE(labelText(s, "pendingEditTitle"), title);
        QCOMPARE(s->entryStepper()->field()->text(), entry);
        QCOMPARE(s->slStepper()->field()->text(), sl);
        QCOMPARE(s->tpHint()->isVisibleTo(s), tpHint);
        if (tpHint)
            QVERIFY2(s->tpHint()->text().startsWith("If TP hit: +$"),
                     qPrintable(s->tpHint()->text()));
        // A stop below a buy's entry, set with the stepper: a loss in the negative colour.
        s->slStepper()->field()->setText("1.05000");
        // QLineEdit::setText does not emit textEdited, so the press on minus stands for the user's
        // own change. It also keeps the stop below the entry in each row.
        QTest::mouseClick(s->slStepper()->minusButton(), Qt::LeftButton);
        // The row without a volume is a sell, so only the absence of the hint is checked there;
        // the loss text and its colour are checked for the buys.
        QCOMPARE(s->slHint()->isVisibleTo(s), order.contains("volume_lots"));
        if (order.contains("volume_lots")) {
            QVERIFY(s->slHint()->text().startsWith("If SL hit: -$"));
            QCOMPARE(s->slHint()->palette().color(QPalette::WindowText),
                     AppColors::current().negative);
        }
    }

    // An emptied entry keeps the sheet; a refusal keeps what was typed; UPDATE ORDER sends no
    // "sl" for a stop left at 0 and one request while it runs; then the sheet closes.
    void updateOrder() {
        const QJsonObject order = showWithOrder(0.7);
        QVERIFY(!order.isEmpty());
        const QString id = trades_tab::idText(order);
        page->openEditPendingModal(order);
        // QPointer turns null when the sheet is deleted, which is how the end of the case sees
        // that it closed.
        QPointer<trades_tab::PendingEditSheet> s = page->pendingEditSheet();
        QCOMPARE(s->slStepper()->field()->text(), QString("0.00000"));

        RequestCounter modifies(*f.sim, "/trades/modify-pending");
        // The refusal meets the first request that is sent; the one after it is answered normally
        // and succeeds.
        modifies.answer(400, J("{'error': 'Entry too close'}"));
        modifies.arm();
        s->entryStepper()->field()->clear();
        QTest::mouseClick(s->updateButton(), Qt::LeftButton);
        // Compared at once, without waiting: the empty entry is rejected locally and no request
        // goes out.
        QCOMPARE(snack(), QString("Entry price must be > 0"));
        QVERIFY(s);

        s->entryStepper()->field()->setText("0.49000");
        QTest::mouseClick(s->updateButton(), Qt::LeftButton);
        QTRY_COMPARE(snack(), QString("Update failed: Entry too close"));
        QCOMPARE(snackBar()->background(), AppColors::current().negative);
        QVERIFY(s);
        QCOMPARE(s->entryStepper()->field()->text(), QString("0.49000"));

        // Held before the press, so that the request stays unanswered long enough to see the
        // loading state and to press again.
        const qint64 held = f.sim->hold("/trades/modify-pending");
        QTest::mouseClick(s->updateButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        QVERIFY(s->updateButton()->isLoading());
        QTest::mouseClick(s->updateButton(), Qt::LeftButton);
        f.sim->release(held);
        QTRY_COMPARE(snack(), QString("Pending order updated"));
        QCOMPARE(snackBar()->background(), AppColors::current().positive);
        QTRY_VERIFY(!s);
        // Two requests for four presses: the refused 0.49 and the accepted one. The press with an
        // empty entry and the press while loading add none.
        QCOMPARE(modifies.seen(), 2);
        // The whole body is compared, so an extra key such as "sl" would fail here too. The TP of
        // 0.7 was never touched in the sheet and is still sent.
        QCOMPARE(lastBody("/trades/modify-pending"),
                 (QJsonObject{{"orderId", id}, {"entryPrice", 0.49}, {"tp", 0.7}}));
    }

    // --- Cancel --------------------------------------------------------------------------------

    void cancelFromTheCard() {
        const QJsonObject order = showWithOrder();
        QVERIFY(!order.isEmpty());
        const QString id = trades_tab::idText(order);
        RequestCounter cancels(*f.sim, "/trades/cancel");
        cancels.answer(400, J("{'error': 'Order locked'}"));
        cancels.arm();
        // Swipes the card 80 pixels to the left in two moves, then presses the button this
        // uncovers. The card is looked up on each call, so the second attempt doesn't depend on
        // the widget used in the first.
        auto cancel = [&] {
            ItemCard* c = card(id);
            QVERIFY(c);
            const QPoint from = c->rect().center();
            QTest::mousePress(c, Qt::LeftButton, {}, from);
            QTest::mouseMove(c, from + QPoint(-40, 0), 50);
            QTest::mouseMove(c, from + QPoint(-80, 0), 50);
            QTest::mouseRelease(c, Qt::LeftButton, {}, from + QPoint(-80, 0), 1);
            QCOMPARE(button(c, "swipeConfirm")->text(), QString("CANCEL"));
            QTest::mouseClick(button(c, "swipeConfirm"), Qt::LeftButton);
        };
        cancel();
        QTRY_COMPARE(snack(), QString("Error: Order locked"));
        QCOMPARE(snackBar()->background(), AppColors::current().negative);
        // The refused attempt left the order in place, so the same swipe works again and now gets
        // a normal answer.
        cancel();
        QTRY_COMPARE(snack(), QString("Order Cancelled"));
        QCOMPARE(snackBar()->background(), AppColors::current().positive);
        QCOMPARE(cancels.seen(), 2);
        QCOMPARE(lastBody("/trades/cancel"), (QJsonObject{{"orderId", id}}));
        QVERIFY(!page->swipedId());
        // The card leaves the list with a later snapshot, not necessarily with the answer to the
        // cancel request.
        for (int i = 0; i < 10 && !page->pendingOrders().isEmpty(); ++i)
            nextSnapshot();
        QVERIFY(page->pendingOrders().isEmpty());
    }

    // A long press copies the order's entry, as the card shows it.
    void longPressCopiesTheEntry() {
        const QJsonObject order = showWithOrder();
        QVERIFY(!order.isEmpty());
        ItemCard* c = card(trades_tab::idText(order));
        QVERIFY(c);
        QTest::mousePress(c, Qt::LeftButton, {}, c->rect().center());
        QMenu* menu = nullptr;
        // The button stays down until the menu shows, since it is the length of the press that
        // opens it. The lookup is repeated on each try because the menu may not exist yet.
        QTRY_VERIFY((menu = page->findChild<QMenu*>("copyMenu")) && menu->isVisible());
        QTest::mouseRelease(c, Qt::LeftButton, {}, c->rect().center());
        QCOMPARE(menu->actions()[1]->text(), QString("Copy Price: 0.50000"));
        menu->actions()[1]->trigger();
        QCOMPARE(platform::clipboard::text(), QString("0.50000"));
    }

    // --- Execute Now ---------------------------------------------------------------------------

    // A BUY with no SL and a TP of 5: the box shows only the TP, the market order sends "sl" null.
    void executeNow() {
        const QJsonObject order = showWithOrder(5.0);
        QVERIFY(!order.isEmpty());
        const QString id = trades_tab::idText(order);
        ItemCard* c = card(id);
        QTest::mouseClick(c, Qt::LeftButton);
        QTRY_VERIFY(button(c, "executeNow") && button(c, "executeNow")->isVisible());
        QTest::mouseClick(button(c, "executeNow"), Qt::LeftButton);
        QPointer<ui_kit::ConfirmDialog> d = dialog();
        QVERIFY(d);
        QVERIFY(says(d, "Execute Now?"));
        QVERIFY(says(d, "This will cancel the pending order and open a new BUY trade at current "
                        "market price."));
        QCOMPARE(labelText(d, "executeWhat"), QString("BUY EURUSD"));
        QCOMPARE(labelText(d, "executeLots"), QString("0.10 lots"));
        QCOMPARE(labelText(d, "executeTp"), QString("TP: 5.00000"));
        QVERIFY(labelText(d, "executeSl").isEmpty());

        RequestCounter opens(*f.sim, "/trades/open");
        opens.arm();
        // Stops the action between its two steps: the cancel request is out and the market order
        // has not been sent.
        const qint64 held = f.sim->hold("/trades/cancel");
        QTest::mouseClick(d->actionButton(1), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        // Another press while it runs asks nothing.
        page->executePendingNow(order);
        // Gives a second question the chance to appear before its absence is checked.
        testing::drainEvents();
        QVERIFY(!dialog());
        f.sim->release(held);
        QTRY_COMPARE(snack(), QString("BUY EURUSD executed at market"));
        QCOMPARE(snackBar()->background(), AppColors::current().positive);
        QCOMPARE(opens.seen(), 1);
        const QJsonObject open = lastBody("/trades/open");
        // A missing key would read as undefined, for which isNull() is false, so this passes only
        // if "sl" was sent as an explicit null.
        QVERIFY(open["sl"].isNull());
        QCOMPARE(open["tp"].toDouble(), 5.0);
        QCOMPARE(open["volumeLots"].toDouble(), 0.1);
        // Without these two fields the request is a market order rather than a new pending one.
        QVERIFY(!open.contains("orderType") && !open.contains("entryPrice"));
        for (int i = 0; i < 10 && page->openPositions().isEmpty(); ++i)
            nextSnapshot();
        QCOMPARE(page->openPositions().size(), 1);
        QVERIFY(page->pendingOrders().isEmpty());
    }

    // Covers both steps at which the action can fail. A refused cancel stops it before anything is
    // opened; a refused open comes after the order is already cancelled, and the message has to
    // say so.
    void executeFailures() {
        const QJsonObject order = showWithOrder();
        QVERIFY(!order.isEmpty());
        RequestCounter opens(*f.sim, "/trades/open");
        opens.answer(400, J("{'error': 'Not enough margin'}"));
        opens.arm();
        // With a count of 1 only the first cancel fails. The refusal prepared for the open request
        // stays unused until the second round, which gets that far.
        QVERIFY(f.sim->injectFault({{"path", "/trades/cancel"},
                                    {"status", 400},
                                    {"count", 1},
                                    {"body", J("{'error': 'Order locked'}")}}) > 0);
        page->executePendingNow(order);
        QTest::mouseClick(dialog()->actionButton(1), Qt::LeftButton);
        QTRY_COMPARE(snack(), QString("Failed to cancel pending: Order locked"));
        QCOMPARE(opens.seen(), 0);

        // The first dialog must be gone, or dialog() could find it again and the press would land
        // on the wrong one.
        QTRY_VERIFY(!dialog());
        page->executePendingNow(order);
        QTest::mouseClick(dialog()->actionButton(1), Qt::LeftButton);
        QTRY_COMPARE(snack(), QString("Cancelled, but market open failed: Not enough "
                                      "margin"));
        QCOMPARE(snackBar()->options().durationMs, 5000);
        QCOMPARE(opens.seen(), 1);
    }

    // Checked before asking: nothing is asked and nothing is sent.
    void executeRefuses_data() {
        QTest::addColumn<bool>("noAccount");
        QTest::addColumn<QJsonObject>("order");
        // Each record below differs from this valid one in a single field, so a refusal can be
        // traced to that field. The row without an account uses it unchanged.
        const QJsonObject good = limitOrder({{"price", 1.08}});
        QJsonObject noSide = good;
        noSide.remove("side");
        QJsonObject noLots = good;
        noLots["volume_lots"] = 0;
        QJsonObject noSymbol = good;
        noSymbol.remove("symbol");
        QTest::newRow("no account selected") << true << good;
        QTest::newRow("no side") << false << noSide;
        QTest::newRow("no lots") << false << noLots;
        QTest::newRow("no symbol") << false << noSymbol;
    }
    void executeRefuses() {
        QFETCH(bool, noAccount);
        QFETCH(QJsonObject, order);
        // Signed in, the tab would choose an account by itself.
        if (!noAccount) {
            QVERIFY(f.signIn());
            f.scope->notifier(selectedAccountProvider).select(f.accountId("STANDARD"));
        }
        show();
        // Confirms the starting state, where 0 means that no account is selected; otherwise a row
        // could be refused for the wrong reason.
        QCOMPARE(f.scope->read(selectedAccountProvider) == 0, noAccount);
        RequestCounter cancels(*f.sim, "/trades/cancel");
        cancels.arm();
        page->executePendingNow(order);
        testing::drainEvents();
        QCOMPARE(snack(), QString("Invalid order data"));
        QCOMPARE(snackBar()->background(), AppColors::current().negative);
        QVERIFY(!dialog());
        QCOMPARE(cancels.seen(), 0);
    }
};

BRENVOX_TEST_MAIN(TestTradesPending)

} // namespace trades_pending_suite

#include "tst_trades_pending.moc"
