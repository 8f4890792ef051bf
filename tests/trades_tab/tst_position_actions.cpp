// The trades tab's position actions offscreen at phone size against the stand-in: the Modify
// sheet with its SL/TP change and partial close, the close after a card's confirmation, the
// inbox items they write, the smart close sheet and its one-after-the-other closes, the
// account-switch sheet's colours, and the awaiting of a request that keeps its failure.

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "providers/account_overview.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_prices.h"
#include "screens/trades/new_order_sheet.h"
#include "screens/trades/position_actions.h"
#include "screens/trades/smart_close.h"
#include "screens/trades/trade_actions_kit.h"
#include "screens/trades/trade_modify_sheet.h"
#include "screens/trades/trade_symbols.h"
#include "screens/trades/trades_screen.h"
#include "services/action_outcome.h"
#include "services/api_exception.h"
#include "services/notification_service.h"
#include "support/painted_texts.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"
#include "widgets/snack_bar.h"

#include "trades_tab_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <optional>

namespace position_actions_suite {

using namespace shared_state_testing;
using trades_tab::CloseGroups;
using trades_tab::InboxText;
using trades_tab::ModifySheet;

namespace {

// The using-declarations make members of TradesScreen that the tests call directly public, and
// take over its constructors. Members such as executeModify, execMultiClose and openNewOrderDrawer
// are called through the base class as they are.
class ActionsPage : public TradesScreen {
public:
    using TradesScreen::confirmClose;
    using TradesScreen::openEditModal;
    using TradesScreen::showAccountSwitch;
    using TradesScreen::showSmartCloseSheet;
    using TradesScreen::TradesScreen;
};

// Single quotes keep the literals free of escapes. A text that is not a JSON object gives an empty
// one, since toObject() does not fail.
QJsonObject record(const char* json) {
    return parse(J(json)).toObject();
}

// The totals expected below come from these profits: 10 - 4 + 2.5 = 8.5 for all three, 10 + 2.5 =
// 12.5 for the gains and 10 - 4 = 6 for EURUSD. The third profit is a text on purpose, so a number
// sent as a string has to count too.
QList<QJsonObject> threeMixed() {
    return {record("{'id': 1, 'symbol': 'EURUSD', 'side': 'BUY', 'profit': 10}"),
            record("{'id': 2, 'symbol': 'EURUSD', 'side': 'BUY', 'profit': -4}"),
            record("{'id': 3, 'symbol': 'XAUUSD', 'side': 'SELL', 'profit': '2.5'}")};
}

} // namespace

class TestPositionActions : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<QWidget> window;
    // Owned by window as its Qt child, so it is valid only between show() and cleanup().
    ActionsPage* page = nullptr;
    // Set by show(); open() trades on it, and the partial close test selects it again after
    // clearing the selection.
    qint64 account = 0;

    // A signed-in user with the Standard account selected and the tab shown with its first
    // snapshot.
    bool show() {
        if (!f.signIn())
            return false;
        // The account id is looked up after the sign-in, and both the price and the selection are
        // in place before the page is built, so its first snapshot already belongs to this
        // account.
        account = f.accountId("STANDARD");
        f.sim->setPrice("EURUSD", 1.1);
        f.scope->notifier(selectedAccountProvider).select(account);
        window = std::make_unique<QWidget>();
        window->resize(390, 844);
        page = new ActionsPage(window.get());
        page->resize(390, 844);
        window->show();
        testing::drainEvents();
        return nextSnapshot();
    }
    bool nextSnapshot() {
        return trades_tab_testing::nextSnapshot(f, {"/overview", "/trades/open"});
    }
    // Opens a position on the stand-in and waits until the tab lists it; returns its record.
    QJsonObject open(const QString& side, double lots, std::optional<double> sl,
                     std::optional<double> tp, const QString& symbol = "EURUSD") {
        // Ids are compared as text, so it makes no difference whether the JSON carries them as
        // numbers or as strings.
        QSet<QString> known;
        for (const QJsonObject& p : page->openPositions())
            known.insert(p["id"].toVariant().toString());
        if (!testing::await(ApiService::instance().openTrade(account, symbol, side, lots, sl, tp)))
            return {};
        // One snapshot may still show the old list, so up to ten are taken until the size changes:
        // with one known position the loop ends once two are listed. The result of nextSnapshot()
        // is not looked at here, because the list itself decides.
        for (int i = 0; i < 10 && page->openPositions().size() == known.size(); ++i)
            nextSnapshot();
        for (const QJsonObject& p : page->openPositions()) {
            if (!known.contains(p["id"].toVariant().toString()))
                return p;
        }
        // An empty record means that the new position did not show up in time; callers can test it
        // with isEmpty().
        return {};
    }
    // Without a bar this is an empty text, so QTRY_COMPARE can poll it until the bar appears, and
    // an empty result can prove that no message was shown.
    QString snack() {
        SnackBar* bar = SnackBar::current(page);
        return bar ? bar->message() : QString();
    }
    // Without a bar this is an invalid colour, which differs from the real colours it is compared
    // with.
    QColor snackColour() {
        SnackBar* bar = SnackBar::current(page);
        return bar ? bar->background() : QColor();
    }
    // Gives the body of the latest request to the path, so call it once that request is known to
    // have arrived.
    QJsonObject lastBody(const QString& path) {
        return parse(f.sim->lastRequest(path)["body"].toString()).toObject();
    }
    // Takes the first item of the service as the newest, which relies on new items being put in
    // front. An empty inbox gives two empty texts.
    InboxText newestInbox() {
        const QList<InboxItemRecord> items = NotificationService::instance().items();
        if (items.isEmpty())
            return {};
        return {items.first()["title"].toString(), items.first()["body"].toString()};
    }
    int inboxSize() { return int(NotificationService::instance().items().size()); }
    // Null while no dialog exists under the window, so the tests poll it both for the dialog's
    // arrival and for its end.
    ui_kit::ConfirmDialog* dialog() { return window->findChild<ui_kit::ConfirmDialog*>(); }

private slots:
    void initTestCase() {
        // The colour checks read AppColors::current(), so the theme is fixed before any page is
        // built.
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(46));
    }
    void init() {
        f.freshRun();
        // Drops the inbox of the previous test, so that newestInbox() and inboxSize() see what
        // this test wrote.
        NotificationService::resetInstance();
    }
    void cleanup() {
        // Destroying the window also deletes the page and the sheets on it. That happens before
        // the fixture ends its run, and the raw pointer is cleared because it would dangle.
        window.reset();
        page = nullptr;
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Texts and groups ----------------------------------------------------------------------

    void inboxTexts_data() {
        QTest::addColumn<InboxText>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        // Prices are written without padding: 1.085 stays 1.085 and 1.1 does not become 1.10.
        QTest::newRow("both levels")
            << trades_tab::modifyInbox("7", "EURUSD", 1.085, 1.1) << "SL/TP Modified"
            << "EURUSD — SL: 1.085, TP: 1.1";
        // A level of 0 or below is left out, while the dash and the space after it stay. A
        // negative level can really occur, because the sheet's minus button goes below zero.
        QTest::newRow("no level above 0")
            << trades_tab::modifyInbox("7", "EURUSD", -0.00001, 0) << "SL/TP Modified"
            << "EURUSD — ";
        // The trade id appears in the text only as a substitute for the missing symbol.
        QTest::newRow("no symbol") << trades_tab::modifyInbox("7", "", 0, 1.25) << "SL/TP Modified"
                                   << "Trade #7 — TP: 1.25";
        // A whole number of lots keeps one decimal, so 1 reads 1.0, while 0.05 in the next row
        // keeps both of its own.
        QTest::newRow("partial of 1 lot")
            << trades_tab::partialCloseInbox("EURUSD", 1) << "Partial Close"
            << "EURUSD — closed 1.0 lots";
        QTest::newRow("partial of 0.05")
            << trades_tab::partialCloseInbox("XAUUSD", 0.05) << "Partial Close"
            << "XAUUSD — closed 0.05 lots";
        // closeInbox() gives an optional, hence the dereference. Its lots have two decimals, so
        // 0.1 reads 0.10, unlike in the partial close text.
        QTest::newRow("close") << *trades_tab::closeInbox("BUY", 0.1, "EURUSD") << "Trade Closed"
                               << "BUY 0.10 EURUSD";
    }
    void inboxTexts() {
        QFETCH(InboxText, item);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QCOMPARE(item.title, title);
        QCOMPARE(item.body, body);
        // Without a symbol there is no item at all, where modifyInbox() falls back to the trade
        // id.
        QVERIFY(!trades_tab::closeInbox("BUY", 0.1, ""));
    }

    void groups() {
        const CloseGroups g = trades_tab::closeGroups(threeMixed());
        QCOMPARE(g.all.trades.size(), 3);
        QCOMPARE(g.all.total, 8.5);
        // The text profit '2.5' is counted as a gain: 10 + 2.5 = 12.5 from two trades.
        QCOMPARE(g.profitable.trades.size(), 2);
        QCOMPARE(g.profitable.total, 12.5);
        QCOMPARE(g.losing.total, -4.0);
        QCOMPARE(g.buys.trades.size(), 2);
        QCOMPARE(g.sells.trades.size(), 1);
        QCOMPARE(g.bySymbol.size(), 2);
        QCOMPARE(g.bySymbol[0].label, QString("EURUSD"));
        // A symbol's total nets gains against losses: 10 - 4 = 6.
        QCOMPARE(g.bySymbol[0].total, 6.0);
        QCOMPARE(g.bySymbol[1].label, QString("XAUUSD"));

        // Profit 0 is in no profit group, a lower-case side in no side group, no symbol is "?".
        const CloseGroups odd = trades_tab::closeGroups(
            {record("{'id': 4, 'side': 'buy', 'profit': 0}"),
             record("{'id': 5, 'symbol': 'EURUSD', 'side': 'SELL', 'profit': 'x'}")});
        // Both records stay in the group of all trades, although the profit 'x' is no number and
        // so belongs to neither the gains nor the losses.
        QCOMPARE(odd.all.trades.size(), 2);
        QVERIFY(odd.profitable.trades.isEmpty());
        QVERIFY(odd.losing.trades.isEmpty());
        QVERIFY(odd.buys.trades.isEmpty());
        QCOMPARE(odd.sells.trades.size(), 1);
        QCOMPARE(odd.bySymbol[0].label, QString("?"));
    }

    // --- Modify sheet --------------------------------------------------------------------------

    // No SL on a five-decimal symbol: the field reads zero and minus goes below it, but only
    // the TP is sent; two quick presses send one request; the answer closes the sheet.
    void modifySendsOnlyLevelsAbove0() {
        QVERIFY(show());
        const QJsonObject trade = open("BUY", 0.10, std::nullopt, 1.102);
        QVERIFY(!trade.isEmpty());
        page->openEditModal(trade);
        // A QPointer turns null when the sheet is deleted, which is how these tests see that it
        // has closed.
        QPointer<ModifySheet> sheet = page->modifySheet();
        QVERIFY(sheet);
        QCOMPARE(window->findChild<QLabel*>("modifyTitle")->text(), QString("Modify EURUSD"));
        QVERIFY(!sheet->findChild<QLabel*>("modifySideBadge"));
        QCOMPARE(sheet->stopLoss()->field()->text(), QString("0.00000"));
        // Without a stop loss there is nothing to project, so the text is empty rather than a
        // profit of zero.
        QCOMPARE(sheet->slProjection(), QString());
        const double open = trade["open_price"].toDouble();
        QCOMPARE(sheet->tpProjection(),
                 "If TP hit: " + chart_screen::formatPnL(
                                     trade_symbols::calcPnL("BUY", "EURUSD", 1.102, open, 0.10)));
        QTest::mouseClick(sheet->stopLoss()->minusButton(), Qt::LeftButton);
        QCOMPARE(sheet->stopLoss()->field()->text(), QString("-0.00010")); // the tab's step

        RequestCounter modifies(*f.sim, "/trades/modify");
        // Counting starts after the position is open and before the first press.
        modifies.arm();
        // Holding the answer keeps the request running, so the disabled button and the refused
        // repeats can be observed without a race.
        const qint64 held = f.sim->hold("/trades/modify");
        QTest::mouseClick(sheet->updateButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        QVERIFY(!sheet->updateButton()->isEnabled());
        QTest::mouseClick(sheet->updateButton(), Qt::LeftButton);
        // The press above meets a disabled button; this call goes past the button to check that
        // the page itself refuses a second request. Its TP of 1.2 would show up in the body and
        // the inbox item if it got through.
        page->executeModify(trade["id"].toVariant().toString(), "EURUSD", 0, 1.2);
        f.sim->release(held);
        QTRY_COMPARE(snack(), QString("Order Updated"));
        // Compared with a fixed colour, where the partial close and the plain close use the
        // theme's positive colour.
        QCOMPARE(snackColour(), QColor::fromRgba(0xFF4CAF50));
        QCOMPARE(modifies.seen(), 1);
        const QJsonObject body = lastBody("/trades/modify");
        // An empty body would pass this check as well; the TP compared next shows that the body
        // was really read.
        QVERIFY(!body.contains("sl"));
        QCOMPARE(body["tp"].toDouble(), 1.102);
        // The sheet goes away after the answer and not within the same call, so its end is polled.
        QTRY_VERIFY(!sheet);
        QCOMPARE(newestInbox(), (InboxText{"SL/TP Modified", "EURUSD — TP: 1.102"}));
    }

    // A refusal keeps the sheet with what was typed; dismissing a sheet while its request runs
    // lets the answer close no other sheet.
    void refusedModifyKeepsTheSheet() {
        QVERIFY(show());
        const QJsonObject trade = open("BUY", 0.10, std::nullopt, std::nullopt);
        page->openEditModal(trade);
        QPointer<ModifySheet> sheet = page->modifySheet();
        sheet->takeProfit()->field()->setText("1.25");
        // The count of 1 uses the fault up on the first press, so the retry further down is
        // accepted.
        QVERIFY(f.sim->injectFault({{"path", "/trades/modify"},
                                    {"status", 400},
                                    {"count", 1},
                                    {"body", J("{'error': 'Invalid TP'}")}}) > 0);
        const int inboxBefore = inboxSize();
        QTest::mouseClick(sheet->updateButton(), Qt::LeftButton);
        QTRY_COMPARE(snack(), QString("Failed: Invalid TP"));
        QCOMPARE(snackColour(), AppColors::current().negative);
        QVERIFY(sheet);
        QCOMPARE(sheet->takeProfit()->field()->text(), QString("1.25"));
        // The button has to come back after a refusal, or the user could not send a corrected
        // level.
        QVERIFY(sheet->updateButton()->isEnabled());
        // The inbox records changes that took effect, so a refused one adds nothing.
        QCOMPARE(inboxSize(), inboxBefore);

        const qint64 held = f.sim->hold("/trades/modify");
        QTest::mouseClick(sheet->updateButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        // The sheet that sent the request goes away while the answer is still held; the request
        // itself keeps running on the page.
        ui_kit::BottomSheet::of(sheet)->close();
        QTRY_VERIFY(!sheet);
        page->openEditModal(trade);
        QPointer<ModifySheet> again = page->modifySheet();
        QVERIFY(again->isBusy()); // one request at a time, whichever sheet sends it
        page->openNewOrderDrawer();
        QPointer<trades_tab::NewOrderSheet> other = page->newOrderSheet();
        QVERIFY(other);
        f.sim->release(held);
        QTRY_COMPARE(snack(), QString("Order Updated"));
        // A close set off by the answer may run from the event loop, so pending events are worked
        // off before checking that both sheets are still there.
        testing::drainEvents();
        QVERIFY(other);
        QVERIFY(again);
        // The answer frees the later sheet as well, although another sheet had sent the request.
        QVERIFY(!again->isBusy());
    }

    void partialCloseFromTheSheet() {
        QVERIFY(show());
        const QJsonObject trade = open("SELL", 2.0, std::nullopt, std::nullopt);
        page->openEditModal(trade);
        QPointer<ModifySheet> sheet = page->modifySheet();
        // isVisibleTo() asks whether the field is hidden within the sheet, independent of whether
        // the sheet itself is on screen yet.
        QVERIFY(!sheet->lotsField()->isVisibleTo(sheet));
        QTest::mouseClick(sheet->partialToggle(), Qt::LeftButton);
        QVERIFY(sheet->lotsField()->isVisibleTo(sheet));
        // The field starts with the whole volume, which is why the button speaks of the full
        // position until a smaller amount is chosen.
        QCOMPARE(sheet->lotsField()->text(), QString("2.00"));
        QCOMPARE(sheet->partialButton()->text(), QString("CLOSE FULL POSITION"));
        // The second chip stands for half the position: 2.00 lots give 1.00.
        QTest::mouseClick(sheet->chips()[1], Qt::LeftButton);
        QCOMPARE(sheet->lotsField()->text(), QString("1.00"));
        QCOMPARE(sheet->litChips(), QStringList{"1.00"});
        QCOMPARE(sheet->partialButton()->text(), QString("CLOSE 1.00 LOTS"));

        // With no account selected nothing is sent and the sheet stays.
        RequestCounter partials(*f.sim, "/trades/close-partial");
        partials.arm();
        f.scope->notifier(selectedAccountProvider).select(0);
        QTest::mouseClick(sheet->partialButton(), Qt::LeftButton);
        QVERIFY(sheet);
        QVERIFY(sheet->partialButton()->isEnabled());
        // The selection has to be back before the next press, because the close needs an account.
        f.scope->notifier(selectedAccountProvider).select(account);

        QTest::mouseClick(sheet->partialButton(), Qt::LeftButton);
        QTRY_COMPARE(snack(), QString("Partial close: 1.0 lots"));
        QCOMPARE(snackColour(), AppColors::current().positive);
        // The counter was armed before the press without an account, so a count of 1 also proves
        // that that press sent nothing.
        QCOMPARE(partials.seen(), 1);
        // The body carries the lots to close, 1.0 of the 2.0, and not the lots that remain.
        QCOMPARE(lastBody("/trades/close-partial")["closeVolume"].toDouble(), 1.0);
        QTRY_VERIFY(!sheet);
        QCOMPARE(newestInbox(), (InboxText{"Partial Close", "EURUSD — closed 1.0 lots"}));
    }

    // --- Close after the card's confirmation ---------------------------------------------------

    void confirmedClose() {
        QVERIFY(show());
        const QJsonObject first = open("BUY", 0.10, std::nullopt, std::nullopt);
        const QJsonObject second = open("SELL", 0.20, std::nullopt, std::nullopt);
        const QString id = first["id"].toVariant().toString();
        RequestCounter closes(*f.sim, "/trades/close");
        closes.arm();
        // With the answer held, the second confirmation below arrives while the first close is
        // still running.
        const qint64 held = f.sim->hold("/trades/close");
        page->confirmClose(id, "BUY", "EURUSD", 0.1);
        QVERIFY(f.sim->waitUntilHeld(held));
        page->confirmClose(id, "BUY", "EURUSD", 0.1); // a second CONFIRM of the same card
        f.sim->release(held);
        QTRY_COMPARE(snack(), QString("Trade Closed"));
        QCOMPARE(snackColour(), AppColors::current().positive);
        // Two confirmations of the same trade led to one request.
        QCOMPARE(closes.seen(), 1);
        QCOMPARE(newestInbox(), (InboxText{"Trade Closed", "BUY 0.10 EURUSD"}));

        // An empty symbol writes no inbox item.
        const int inboxBefore = inboxSize();
        // The next close expects the same text. With the old bar still up, the poll would succeed
        // at once without waiting for the new answer.
        SnackBar::clear(page);
        QVERIFY(!second.isEmpty());
        page->confirmClose(second["id"].toVariant().toString(), "SELL", "", 0.2);
        QTRY_COMPARE(snack(), QString("Trade Closed"));
        QCOMPARE(inboxSize(), inboxBefore);

        // A position closed already is refused by the stand-in.
        page->confirmClose(id, "BUY", "EURUSD", 0.1);
        QTRY_COMPARE(snack(), QString("Error: Trade not found"));
        QCOMPARE(snackColour(), AppColors::current().negative);
        // The refused close leaves the inbox as it was, even though this call did pass a symbol.
        QCOMPARE(inboxSize(), inboxBefore);
    }

    // --- Smart close ---------------------------------------------------------------------------

    // Each row reads its label and count from the reading start and its total, one figure with
    // its sign, at the far end, apart from each other in both directions (right to left as the
    // terminal sets it for Arabic).
    void smartCloseRowsReadApart_data() {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void smartCloseRowsReadApart() {
        QFETCH(bool, rightToLeft);
        // Kept in an optional so that it exists only in the right-to-left row. It is set before
        // show(), so the page is built under it, and lasts until the test returns.
        std::optional<testing::ArabicPages> arabic;
        if (rightToLeft)
            arabic.emplace();
        QVERIFY(show());
        page->showSmartCloseSheet(threeMixed());
        auto* sheet = window->findChild<trades_tab::SmartCloseSheet*>();
        QVERIFY(sheet);
        // A gain has its sign before the currency mark and a loss has it after, as in +$8.50 and
        // $-4.00.
        const QList<std::pair<const char*, QString>> rows{{"closeAllRow", "+$8.50"},
                                                          {"closeProfitableRow", "+$12.50"},
                                                          {"closeLosingRow", "$-4.00"}};
        for (const auto& [name, total] : rows) {
            auto* row = sheet->findChild<QAbstractButton*>(name);
            QVERIFY(row);
            const QList<testing::PaintedText> texts = testing::paintedTexts(row);
            // Label, count and total, the total one run.
            QCOMPARE(texts.size(), 3);
            QCOMPARE(texts[2].text, total);
            // Label and count are joined into one box, so the total has to stay clear of both.
            const QRectF words = texts[0].box | texts[1].box;
            QVERIFY(!words.intersects(texts[2].box));
            if (rightToLeft)
                QVERIFY2(words.left() > texts[2].box.right(), name);
            else
                QVERIFY2(words.right() < texts[2].box.left(), name);
            const QStringList faults = testing::paintedTextFaults(row);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        }
    }

    void smartCloseSheet() {
        QVERIFY(show());
        page->showSmartCloseSheet(threeMixed());
        auto* sheet = window->findChild<trades_tab::SmartCloseSheet*>();
        QVERIFY(sheet);
        // The lambda captures sheet by reference, so it reads the second sheet once the variable
        // is reassigned below. A missing row gives an empty text.
        const auto row = [&](const char* name) {
            auto* r = sheet->findChild<QAbstractButton*>(name);
            return r ? r->text() + " | " + r->accessibleDescription() : QString();
        };
        QCOMPARE(row("closeAllRow"), QString("Close All | 3 trades +$8.50"));
        QCOMPARE(row("closeProfitableRow"), QString("Close Profitable | 2 trades +$12.50"));
        QCOMPARE(row("closeLosingRow"), QString("Close Losing | 1 trade $-4.00"));
        const auto chip = [&](const char* name) {
            auto* c = sheet->findChild<QAbstractButton*>(name);
            return c ? c->text() + " " + c->property("colour").value<QColor>().name() : QString();
        };
        const AppColors& c = AppColors::current();
        // The side chips have fixed colours, while a symbol chip takes its colour from the sign of
        // its total: EURUSD with +6 and XAUUSD with +2.5 are both positive.
        QCOMPARE(chip("chip_buy"), "BUY (2) " + QColor(0xFF2196F3).name());
        QCOMPARE(chip("chip_sell"), "SELL (1) " + QColor(0xFFFF9800).name());
        QVERIFY(sheet->findChild<QLabel*>("bySymbolHeading"));
        QCOMPARE(chip("chip_EURUSD"), "EURUSD (2) " + c.positive.name());
        QCOMPARE(chip("chip_XAUUSD"), "XAUUSD (1) " + c.positive.name());

        // One position without profit: only "Close All".
        ui_kit::BottomSheet::of(sheet)->close();
        // The old sheet has to be gone before the next one opens, or findChild() could return it
        // again.
        QTRY_VERIFY(!window->findChild<trades_tab::SmartCloseSheet*>());
        page->showSmartCloseSheet({record("{'id': 9, 'symbol': 'EURUSD', 'side': 'BUY'}")});
        sheet = window->findChild<trades_tab::SmartCloseSheet*>();
        // A record without a profit counts as 0, which is written with a plus sign and falls into
        // neither profit group.
        QCOMPARE(row("closeAllRow"), QString("Close All | 1 trade +$0.00"));
        QVERIFY(!sheet->findChild<QAbstractButton*>("closeProfitableRow"));
        QVERIFY(!sheet->findChild<QAbstractButton*>("closeLosingRow"));
        QVERIFY(!sheet->findChild<QAbstractButton*>("chip_buy"));
        QVERIFY(!sheet->findChild<QLabel*>("bySymbolHeading"));

        // Cancel in the dialog closes nothing.
        RequestCounter closes(*f.sim, "/trades/close");
        closes.arm();
        QTest::mouseClick(sheet->findChild<QAbstractButton*>("closeAllRow"), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QTRY_VERIFY(!window->findChild<trades_tab::SmartCloseSheet*>());
        // Button 0 cancels and button 1 confirms.
        QTest::mouseClick(dialog()->actionButton(0), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        // Gives a close sent by mistake the chance to run before the counter is read.
        testing::drainEvents();
        QCOMPARE(closes.seen(), 0);
        QCOMPARE(snack(), QString());
    }

    // Three closes one after the other; the refused second is skipped and counted out.
    void profitableGroupWithARefusal() {
        QVERIFY(show());
        QList<QJsonObject> group;
        for (int i = 0; i < 3; ++i)
            group << open("BUY", 0.01 * (i + 1), std::nullopt, std::nullopt);
        // The second is gone before the run, so the stand-in refuses its close.
        QVERIFY(testing::await(
            ApiService::instance().closeTrade(group[1]["id"].toVariant().toString())));

        // The counter is armed after the direct close above, so it counts the requests of the run
        // alone.
        RequestCounter closes(*f.sim, "/trades/close");
        closes.arm();
        page->execMultiClose(group, "profitable");
        QTRY_VERIFY(dialog());
        QVERIFY(dialog()->findChildren<QLabel*>().size() >= 2);
        QStringList texts;
        for (QLabel* label : dialog()->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY2(texts.contains("Close 3 positions?"), qPrintable(texts.join('|')));
        QVERIFY(texts.contains("This will close 3 profitable trades."));
        const qint64 held = f.sim->hold("/trades/close", "POST", 1);
        QTest::mouseClick(dialog()->actionButton(1), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        // While the first close waits, no other is sent, and no second run starts.
        page->showSmartCloseSheet(group);
        // Both calls have to be ignored during a run: neither a sheet nor a dialog may appear.
        page->execMultiClose(group, "all");
        testing::drainEvents();
        QVERIFY(!window->findChild<trades_tab::SmartCloseSheet*>());
        QVERIFY(!dialog());
        QCOMPARE(lastBody("/trades/close")["tradeId"].toString(),
                 group[0]["id"].toVariant().toString());
        f.sim->release(held);
        // Three closes less the refused one make 2 / 3, and the bar stays positive because some
        // succeeded.
        QTRY_COMPARE(snack(), QString("Closed 2 / 3"));
        QCOMPARE(snackColour(), AppColors::current().positive);
        // The refused close was sent as well, so the counter reads 3 and not 2.
        QCOMPARE(closes.seen(), 3);
        // The last request is for the third trade, which shows that the run went on past the
        // refusal in the group's order.
        QCOMPARE(lastBody("/trades/close")["tradeId"].toString(),
                 group[2]["id"].toVariant().toString());
        QCOMPARE(newestInbox(), (InboxText{"Closed 2 Positions", "profitable — 2 trades closed"}));
    }

    // --- The failure a request leaves ----------------------------------------------------------

    // The very exception thrown comes back, not a copy that would lose the back end's text; a
    // task that gives a value and succeeds leaves nothing.
    void failureOfKeepsTheThrownException() {
        const std::exception_ptr thrown =
            std::make_exception_ptr(ApiException("Invalid take profit", 400));
        // The coroutine reads the captured pointer from the lambda object, so the lambda is a
        // named local that outlives the await.
        const auto refused = [thrown]() -> QCoro::Task<QJsonObject> {
            std::rethrow_exception(thrown);
            // This line is not reached, but co_return makes the lambda a coroutine. Without it the
            // exception would leave the call itself instead of being kept in the task.
            co_return QJsonObject();
        };
        const std::optional<trade_actions::Failure> failure =
            testing::await(trade_actions::failureOf(refused()));
        // Two levels are checked: the optional tells whether the await gave a result, and the
        // error within it whether the request failed.
        QVERIFY(failure);
        // Two exception_ptr are equal when they refer to the same exception object, so a copy with
        // the same text would not pass.
        QVERIFY(failure->error == thrown);
        QCOMPARE(trade_actions::failureText(*failure, "Modify Failed"),
                 QString("Invalid take profit"));

        const auto accepted = []() -> QCoro::Task<QJsonObject> {
            co_return QJsonObject{{"id", 1}};
        };
        const std::optional<trade_actions::Failure> none =
            testing::await(trade_actions::failureOf(accepted()));
        QVERIFY(none);
        QVERIFY(!none->error);
    }

    // Against the stand-in: the answer is waited for, an accepted request leaves nothing and a
    // refused one leaves the back end's own text and status.
    void failureOfARequest() {
        QVERIFY(show());
        const QString id =
            open("BUY", 0.01, std::nullopt, std::nullopt)["id"].toVariant().toString();
        QVERIFY(!id.isEmpty());

        const qint64 held = f.sim->hold("/trades/modify", "POST", 1);
        // The task is kept in a variable so that its state can be checked while the request is
        // held. It starts running when it is created, before anything awaits it.
        QCoro::Task<trade_actions::Failure> modify =
            trade_actions::failureOf(ApiService::instance().modifyTrade(id, 1.0, std::nullopt));
        QVERIFY(f.sim->waitUntilHeld(held));
        testing::drainEvents();
        QVERIFY(!modify.isReady());
        f.sim->release(held);
        // A task can be moved but not copied, so it is handed over to the await.
        const std::optional<trade_actions::Failure> modified = testing::await(std::move(modify));
        QVERIFY(modified);
        QVERIFY(!modified->error);
        QCOMPARE(lastBody("/trades/modify")["sl"].toDouble(), 1.0);

        // The first close succeeds, so the second finds no open trade and is refused.
        QVERIFY(testing::await(ApiService::instance().closeTrade(id)));
        const std::optional<trade_actions::Failure> closedTwice =
            testing::await(trade_actions::failureOf(ApiService::instance().closeTrade(id)));
        QVERIFY(closedTwice && closedTwice->error);
        // An exception_ptr does not show its type, so it is rethrown and caught as ApiException to
        // read the text and status.
        try {
            std::rethrow_exception(closedTwice->error);
        } catch (const ApiException& e) {
            QCOMPARE(e.message(), QString("Trade not found"));
            QCOMPARE(e.httpStatus(), 404);
        } catch (...) {
            QFAIL("not an ApiException");
        }
        QCOMPARE(trade_actions::failureText(*closedTwice, "Close Failed"),
                 QString("Trade not found"));
    }

    // --- Account-switch sheet ------------------------------------------------------------------

    // Labels inside the rows draw in the row's own colours.
    void accountRowsInTheirOwnColours() {
        QVERIFY(show());
        page->showAccountSwitch();
        // Two balances are needed at least: one for the selected account and one for another.
        QTRY_VERIFY(window->findChildren<QLabel*>("accountBalance").size() >= 2);
        testing::drainEvents();
        // Collects the colours a label really paints, without alpha. Blended glyph edges add
        // in-between shades, so the checks ask whether the full colour is among them.
        const auto inks = [](QWidget* label) {
            const QImage image = label->grab().toImage();
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    colours.insert(image.pixel(x, y) & 0xFFFFFF);
            return colours;
        };
        const AppColors& c = AppColors::current();
        bool selected = false;
        bool other = false;
        for (QLabel* balance : window->findChildren<QLabel*>("accountBalance")) {
            const QSet<QRgb> colours = inks(balance);
            // The flags add up over the labels: one balance has to contain the positive colour and
            // one the secondary text colour, whichever row comes first.
            selected = selected || colours.contains(c.positive.rgb() & 0xFFFFFF);
            other = other || colours.contains(c.textSecondary.rgb() & 0xFFFFFF);
        }
        QVERIFY(selected);
        QVERIFY(other);
    }
};

BRENVOX_TEST_MAIN(TestPositionActions)

} // namespace position_actions_suite

#include "tst_position_actions.moc"
