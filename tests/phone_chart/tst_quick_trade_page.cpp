// Quick trading on the phone chart page offscreen at phone size against the stand-in: the trade
// drawer's heights and panel, one order at a time from its buttons, the account check, the lot
// picker, the "+" button, and the new-order sheet's bodies, refusals and suggestions.

#include "app/app_theme.h"
#include "providers/account_overview.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_order_sheet.h"
#include "screens/chart/chart_screen.h"
#include "screens/chart/chart_trade_drawer.h"
#include "screens/trades/new_order_sheet.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "support/painted_texts.h"
#include "support/suite_registry.h"
#include "widgets/bottom_sheet.h"
#include "widgets/snack_bar.h"

#include "shared_state/shared_state_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>

#include <optional>

namespace quick_trade_page_suite {

using namespace shared_state_testing;
using chart_screen::ChartOrderSheet;
using chart_screen::LotPicker;
using chart_screen::NewOrderMenu;

namespace {

// The page with the drawer's neighbours written down as they open, and one-click mode set by
// the test.
class TradingChart : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    // Holds one word per call, in call order: the two overrides below append here instead of
    // opening anything, so a test compares this list to learn which neighbour the page asked for.
    QStringList opened;

    // Writes the mode straight into the page's state, so nothing else would tell the widgets about
    // it. The rebuild brings them in line; plusButton() then waits for the one-click badge to
    // show.
    void setOneClick(bool on) {
        display_.oneClick = on;
        rebuild();
    }
    // Read access to the trading state, which lets tests check the lot, the in-flight flag and the
    // positions apart from what is painted.
    const chart_screen::TradingOverlay& overlay() const { return trading_; }

protected:
    // Left empty so that showing the page loads no history through this hook; the tests here look
    // at trading alone.
    void loadHistory() override {}
    void openTimeframes() override { opened << "timeframes"; }
    void openAddAlertDialog() override { opened << "alert"; }
};

// Has to match the page's debug line character for character. buyTwiceSendsOnce() hands it to
// QTest::ignoreMessage, which fails the test if the line is not printed.
const QString inFlightLine =
    QStringLiteral("[chart] _executeChartTrade ignored: previous request still in flight");

// The keys of a JSON object's text in the order they are written.
QStringList keysInOrder(const QString& body) {
    QStringList keys;
    // The raw text is scanned because QJsonObject sorts its keys and so loses the written order. A
    // quoted word counts as a key when a colon follows: {"side":"BUY","sl":null} gives side, sl,
    // while "BUY" is passed over.
    static const QRegularExpression key(QStringLiteral("\"(\\w+)\"\\s*:"));
    for (const auto& match : key.globalMatch(body))
        keys << match.captured(1);
    return keys;
}

} // namespace

class TestQuickTradePage : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    // Null until show() is called and again after cleanup(). drawer() and openSheet() dereference
    // it unchecked, so show() has to come first.
    std::unique_ptr<TradingChart> page;

    // Replaces any page left from before. Events are drained before returning so that layout has
    // settled when the caller reads sizes or clicks.
    TradingChart& show(QSize size = {390, 844}) {
        page = std::make_unique<TradingChart>("EURUSD");
        page->resize(size);
        page->show();
        testing::drainEvents();
        return *page;
    }
    qint64 signInWithAccount() {
        if (!f.signIn())
            return 0;
        const qint64 account = f.accountId("STANDARD");
        f.scope->notifier(selectedAccountProvider).select(account);
        f.sim->setPrice("EURUSD", 1.1);
        return account;
    }
    chart_screen::TradeDrawer* drawer() { return page->tradeDrawer(); }
    // Clicks the toggle, so the drawer must be collapsed beforehand; a second call would fold it
    // again. A failed wait leaves this helper but not the calling test, which runs on with the
    // failure recorded.
    void expand() {
        QTest::mouseClick(drawer()->toggleButton(), Qt::LeftButton);
        QTRY_COMPARE(drawer()->reveal(), 1.0);
    }
    // Looked up afresh on each call rather than kept, since a later message may be shown by
    // another bar.
    SnackBar* snack() { return SnackBar::current(page.get()); }
    // An empty string stands for "no bar yet", which lets QTRY_COMPARE poll from before the
    // message appears without touching a null pointer.
    QString snackText() {
        SnackBar* bar = snack();
        return bar ? bar->message() : QString();
    }
    // Parses the body of the latest recorded order request. Key order is lost here, so a test that
    // cares about it reads the raw text instead.
    QJsonObject lastOrder() {
        return parse(f.sim->lastRequest("/trades/open")["body"].toString()).toObject();
    }
    // Searches the whole subtree by object name and type. It yields null when nothing matches, and
    // most callers use the result at once, so a renamed widget shows up as a crash rather than a
    // failed check.
    template <class T = QWidget> T* in(QWidget* parent, const char* name) {
        return parent->findChild<T*>(name);
    }
    // The returned sheet goes away when it closes. Tests that follow it past that point ask the
    // page again or hold it in a QPointer.
    ChartOrderSheet* openSheet() {
        page->openNewOrderDrawer();
        return page->newOrderSheet();
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(71));
    }
    void init() { f.freshRun(); }
    // Runs after failed tests too, whereas a failed QVERIFY leaves the test body at once.
    // Restoring the timeouts and resend pauses here therefore keeps a shortened value from
    // reaching the next test.
    void cleanup() {
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        // The page goes before the keys are cleared and the fixture finishes, so no live page is
        // left watching them change.
        page.reset();
        ActionKeys::instance().clear();
        ActionKeys::instance().setResendPauses(ActionKeys::defaultFirstPause,
                                               ActionKeys::defaultLastPause);
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Drawer ------------------------------------------------------------------------------

    void drawerHeights_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("collapsed");
        QTest::addColumn<int>("expanded");
        // Both rows use the same two lengths turned round, so the difference in drawer heights
        // comes from the orientation alone.
        QTest::newRow("upright") << QSize(390, 844) << 56 << 105;
        QTest::newRow("wider than tall") << QSize(844, 390) << 52 << 98;
    }
    void drawerHeights() {
        QFETCH(QSize, size);
        QFETCH(int, collapsed);
        QFETCH(int, expanded);
        show(size);
        // The room the chart and the drawer share, which stays the same throughout. Upright, the
        // chart has body - 56 while collapsed and body - 105 once expanded, 49 pixels less.
        const int body = page->chartSize().height() + collapsed;
        QCOMPARE(drawer()->height(), collapsed);
        QVERIFY(!drawer()->buyButton()->isVisibleTo(page.get()));
        QTest::mouseClick(drawer()->toggleButton(), Qt::LeftButton);
        // The chart gives up its room at once; the drawer slides into it.
        QCOMPARE(page->chartSize().height(), double(body - expanded));
        // The drawer's top is checked without waiting, as it takes its final place at once; height
        // and reveal are animated and so are polled.
        QCOMPARE(drawer()->y(), body - expanded);
        QTRY_COMPARE(drawer()->height(), expanded);
        QTRY_COMPARE(drawer()->reveal(), 1.0);
        QVERIFY(drawer()->buyButton()->isVisibleTo(page.get()));
        // The button's geometry is relative to its parent, so the parent's y is added to get
        // drawer coordinates. QRect::bottom() is the last row inside, hence strictly less than the
        // height means the button is not cut off.
        QVERIFY(drawer()->buyButton()->geometry().bottom() +
                    drawer()->buyButton()->parentWidget()->y() <
                expanded);
        QTest::mouseClick(drawer()->toggleButton(), Qt::LeftButton);
        QTRY_COMPARE(drawer()->height(), collapsed);
        QTRY_COMPARE(drawer()->reveal(), 0.0);
        QCOMPARE(page->chartSize().height(), double(body - collapsed));
    }

    void plusButton() {
        show();
        // One-click off: a menu of a new order and a price alert.
        QTest::mouseClick(drawer()->newOrderButton(), Qt::LeftButton);
        auto* menu = page->findChild<NewOrderMenu*>();
        QVERIFY(menu);
        QTest::mouseClick(in<QAbstractButton>(menu, "menuSetAlert"), Qt::LeftButton);
        QCOMPARE(page->opened, QStringList{"alert"});
        // The closed menu is deleted a little later. Without this wait the findChild below could
        // return the old menu instead of the one the next tap opens.
        QTRY_VERIFY(!page->findChild<NewOrderMenu*>());
        QTest::mouseClick(drawer()->newOrderButton(), Qt::LeftButton);
        QTest::mouseClick(in<QAbstractButton>(page->findChild<NewOrderMenu*>(), "menuNewOrder"),
                          Qt::LeftButton);
        QVERIFY(page->newOrderSheet());
        QTRY_VERIFY(!page->findChild<NewOrderMenu*>());

        // One-click on: the panel shows and stays shown.
        page->setOneClick(true);
        QTest::mouseClick(drawer()->newOrderButton(), Qt::LeftButton);
        QVERIFY(page->overlay().drawerExpanded);
        QTest::mouseClick(drawer()->newOrderButton(), Qt::LeftButton);
        QVERIFY(page->overlay().drawerExpanded);
        QVERIFY(!page->findChild<NewOrderMenu*>());
        QTRY_VERIFY(page->findChild<QWidget*>("oneClickBadge")->isVisibleTo(page.get()));

        QTest::mouseClick(drawer()->timeframeButton(), Qt::LeftButton);
        // Only the last entry is compared, because "alert" from the menu is still in the list.
        QCOMPARE(page->opened.last(), QString("timeframes"));
    }

    void lotPicker() {
        show();
        expand();
        QTest::mouseClick(drawer()->lotBox(), Qt::LeftButton);
        // A QPointer turns null when the picker is deleted, which is how the test sees it close.
        QPointer<LotPicker> picker = page->findChild<LotPicker*>();
        QVERIFY(picker);
        QCOMPARE(picker->field()->text(), QString("0.01"));
        // 0.009 lies under the smallest lot of 0.01, and the other two are not numbers. Each
        // leaves the lot as it was, and the same picker has to stay open to take the next text.
        for (const char* ignored : {"0.009", "abc", ""}) {
            picker->field()->setText(ignored);
            QTest::mouseClick(picker->setButton(), Qt::LeftButton);
            QCOMPARE(page->overlay().lot, 0.01);
        }
        // Rounded to two decimals: 1.239 becomes 1.24. The Return key confirms just as the set
        // button does.
        picker->field()->setText("1.239");
        QTest::keyClick(picker->field(), Qt::Key_Return);
        QCOMPARE(page->overlay().lot, 1.24);
        QTRY_VERIFY(!picker);
        QVERIFY(drawer()->lotBox()->text().startsWith("1.24 sp "));

        // Finds the picker anew on each call, so one has to be open. It gathers the texts of all
        // marked presets, which would also reveal two marked at once.
        const auto marked = [&] {
            QStringList out;
            for (QAbstractButton* preset : page->findChild<LotPicker*>()->presets()) {
                if (preset->property("marked").toBool())
                    out << preset->text();
            }
            return out;
        };
        // The lot is set on the page rather than in the picker, so the mark has to be worked out
        // from the page's value when the picker opens.
        page->setLot(0.1);
        QTest::mouseClick(drawer()->lotBox(), Qt::LeftButton);
        QCOMPARE(marked(), QStringList{"0.10"});
        // A preset sets the lot and closes the picker.
        picker = page->findChild<LotPicker*>();
        // The seventh preset is the one for 1.0 lot.
        QTest::mouseClick(picker->presets()[6], Qt::LeftButton);
        QCOMPARE(page->overlay().lot, 1.0);
        QTRY_VERIFY(!picker);
        // No preset stands for 0.15, so none may be marked, not even a near one.
        page->setLot(0.15);
        QTest::mouseClick(drawer()->lotBox(), Qt::LeftButton);
        QCOMPARE(marked(), QStringList{});
    }

    // --- One order at a time ------------------------------------------------------------------

    void buyTwiceSendsOnce() {
        const qint64 account = signInWithAccount();
        QVERIFY(account);
        show();
        expand();
        RequestCounter orders(*f.sim, "/trades/open");
        // With the answer held back, the first order is certain to be still out when the second
        // tap arrives.
        const qint64 hold = f.sim->hold("/trades/open", "POST");
        // Armed before the first tap, so that both taps would be counted if both sent a request.
        orders.arm();
        QTest::mouseClick(drawer()->buyButton(), Qt::LeftButton);
        // Announced ahead of the second tap. It proves that the tap reached the page and was
        // turned away there, rather than missing the button.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(inFlightLine));
        QTest::mouseClick(drawer()->buyButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(hold));
        f.sim->release(hold);
        QTRY_COMPARE(snackText(), QString("BUY EURUSD Success"));
        // Read after the success message, when the first order is complete and a second request
        // would have had time to show.
        QCOMPARE(orders.seen(), 1);
        QCOMPARE(snack()->background(), QColor::fromRgba(0xFF00E676));
        QCOMPARE(snack()->options().durationMs, 800);
        QCOMPARE(snack()->options().bottomMargin, 120);
        // On a page 844 high the bar's last row is expected at 844 - 120 + 1 = 725. The check is
        // polled because the bar need not be in place when its text is first readable.
        QTRY_COMPARE(snack()->geometry().bottom(), page->height() - 120 + 1);

        // The raw body is kept as text because the first check is about the order in which the
        // keys were written.
        const QString body = f.sim->lastRequest("/trades/open")["body"].toString();
        QCOMPARE(keysInOrder(body),
                 QStringList({"accountId", "symbol", "side", "volumeLots", "sl", "tp"}));
        const QJsonObject order = parse(body).toObject();
        QCOMPARE(order["accountId"].toInteger(), account);
        QCOMPARE(order["volumeLots"].toDouble(), 0.01);
        // A missing key would read as undefined, for which isNull() is false. So this asks for an
        // explicit null, which is what the drawer sends for both stops.
        QVERIFY(order["sl"].isNull());
        QVERIFY(order["tp"].isNull());
        // The flag is down again: the next tap sends.
        QVERIFY(!page->overlay().tradeInFlight);
    }

    // Signs in and sets a price but selects no account, so the account is the one thing lacking.
    // Both ways of ordering are tried without it, then the drawer's SELL is repeated with an
    // account chosen.
    void noAccountSelected() {
        QVERIFY(f.signIn());
        f.sim->setPrice("EURUSD", 1.1);
        show();
        // From the sheet: it stays open with what was typed.
        ChartOrderSheet* sheet = openSheet();
        in<QLineEdit>(sheet, "volumeField")->setText("0.5");
        QTest::mouseClick(in<QAbstractButton>(sheet, "buyButton"), Qt::LeftButton);
        QCOMPARE(snackText(), QString("No Account Selected"));
        QCOMPARE(page->newOrderSheet(), sheet);
        QCOMPARE(in<QLineEdit>(sheet, "volumeField")->text(), QString("0.5"));
        // The refusal must not leave the sheet waiting for an answer, since no request went out.
        QVERIFY(in<QAbstractButton>(sheet, "buyButton")->isEnabled());
        ui_kit::BottomSheet::of(sheet)->close();
        QTRY_VERIFY(!page->newOrderSheet());

        expand();
        QTest::mouseClick(drawer()->sellButton(), Qt::LeftButton);
        QCOMPARE(snackText(), QString("No Account Selected"));
        QCOMPARE(snack()->background(), QColor::fromRgba(0xFFF44336));
        QCOMPARE(snack()->options().durationMs, 4000);
        // No order request was recorded, so both refusals were made on the page before anything
        // was sent.
        QVERIFY(f.sim->lastRequest("/trades/open").isEmpty());

        // Selected while the page is open: the next tap has to pick up the account without the
        // page being built again.
        f.scope->notifier(selectedAccountProvider).select(f.accountId("STANDARD"));
        QTest::mouseClick(drawer()->sellButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QString("SELL EURUSD Success"));
        QCOMPARE(lastOrder()["side"].toString(), QString("SELL"));
    }

    // --- Order sheet --------------------------------------------------------------------------

    void sheetBodies_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("sl");
        QTest::addColumn<QString>("expected"); // the body without "accountId"
        // Text becomes numbers on the way out: "1.0850" is sent as 1.085 and "0.0000" as 0. The
        // take-profit is never touched by these rows and goes out as 0 as well.
        QTest::newRow("sell stop")
            << "Sell Stop"
            << "placeOrderButton"
            << "0.01"
            << "1.0850"
            << "0.0000"
            << J("{'symbol':'EURUSD','side':'SELL','volumeLots':0.01,'sl':0,'tp':0,"
                 "'orderType':'STOP','entryPrice':1.085}");
        // An emptied stop gives null while an untouched one gives 0, so the two states stay
        // distinct in the body. Market rows carry neither orderType nor entryPrice.
        QTest::newRow("market with the stop-loss emptied")
            << "Market Execution"
            << "buyButton"
            << "0.01"
            << ""
            << "" << J("{'symbol':'EURUSD','side':'BUY','volumeLots':0.01,'sl':null,'tp':0}");
        // An empty volume field falls back to 0.01 rather than 0 or a refusal.
        QTest::newRow("cleared volume sends the least")
            << "Market Execution"
            << "sellButton"
            << ""
            << ""
            << "0.0000" << J("{'symbol':'EURUSD','side':'SELL','volumeLots':0.01,'sl':0,'tp':0}");
        // Text that is no number leaves the entryPrice key out altogether, yet the order is still
        // sent with its type.
        QTest::newRow("pending entry of letters sends no entry")
            << "Buy Limit"
            << "placeOrderButton"
            << "0.02"
            << "abc"
            << "0.0000"
            << J("{'symbol':'EURUSD','side':'BUY','volumeLots':0.02,'sl':0,'tp':0,"
                 "'orderType':'LIMIT'}");
    }
    void sheetBodies() {
        QFETCH(QString, type);
        QFETCH(QString, button);
        QFETCH(QString, volume);
        QFETCH(QString, entry);
        QFETCH(QString, sl);
        QFETCH(QString, expected);
        QVERIFY(signInWithAccount());
        show();
        // Any answer will do: the body is what is checked.
        f.sim->injectFault({{"path", "/trades/open"},
                            {"status", 201},
                            {"count", 1},
                            {"body", "{\"status\":\"ok\"}"}});
        ChartOrderSheet* sheet = openSheet();
        QVERIFY(sheet);
        // The type is chosen first because the button to press depends on it: a market row uses
        // the SELL or BUY button, a pending row the place button.
        in<QComboBox>(sheet, "orderType")->setCurrentText(type);
        in<QLineEdit>(sheet, "volumeField")->setText(volume);
        // Filled for market rows too, although the field is hidden there; the expected bodies show
        // that its text is not sent.
        in<QLineEdit>(sheet, "entryField")->setText(entry);
        sheet->findChild<trades_tab::SymbolStepper*>("stopLoss")->field()->setText(sl);
        QTest::mouseClick(in<QAbstractButton>(sheet, qPrintable(button)), Qt::LeftButton);
        // Only the ending is compared, as the start of the message differs between the rows.
        QTRY_VERIFY(snackText().endsWith(" Success"));
        QJsonObject body = lastOrder();
        body.remove("accountId");
        QCOMPARE(compact(body), compact(parse(expected)));
        QTRY_VERIFY(!page->newOrderSheet());
    }

    // The drawer's SELL and the sheet's SELL stand on the same side of their BUY, in both
    // directions: the drawer places its own buttons, the sheet lets its layout do it.
    void sellAndBuySidesAgree_data() {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<bool>("sellLeft");
        QTest::newRow("left to right") << false << true;
        QTest::newRow("right to left") << true << false;
    }
    void sellAndBuySidesAgree() {
        QFETCH(bool, arabic);
        QFETCH(bool, sellLeft);
        // Optional so that the Arabic setting exists for one row only. It has to be in place
        // before show(), as the page is laid out when it is built.
        std::optional<testing::ArabicPages> pages;
        if (arabic)
            pages.emplace();
        show();
        expand();
        // Compares centres in global coordinates, because the widgets compared do not all share a
        // parent.
        const auto leftOf = [](QWidget* a, QWidget* b) {
            return a->mapToGlobal(a->rect().center()).x() < b->mapToGlobal(b->rect().center()).x();
        };
        QCOMPARE(leftOf(drawer()->sellButton(), drawer()->buyButton()), sellLeft);
        // The lot box stays between them and the row's ends keep their sides too.
        QVERIFY(leftOf(drawer()->sellButton(), drawer()->lotBox()) == sellLeft);
        QCOMPARE(leftOf(drawer()->toggleButton(), drawer()->newOrderButton()), sellLeft);
        ChartOrderSheet* sheet = openSheet();
        QVERIFY(sheet);
        QTRY_VERIFY(in<QWidget>(sheet, "sellButton")->isVisible());
        QCOMPARE(leftOf(in<QWidget>(sheet, "sellButton"), in<QWidget>(sheet, "buyButton")),
                 sellLeft);
        // The page is dropped here rather than in cleanup(), which runs after the local Arabic
        // setting has ended; the page must not outlive it.
        page.reset();
    }

    void steppersAndChips() {
        show();
        ChartOrderSheet* sheet = openSheet();
        auto* stopLoss = sheet->findChild<trades_tab::SymbolStepper*>("stopLoss");
        // One step down from 0.0000 is 0.0001, and zero is no lower bound.
        QTest::mouseClick(stopLoss->minusButton(), Qt::LeftButton);
        QCOMPARE(stopLoss->field()->text(), QString("-0.0001"));
        // Typing marks no chip until the sheet rebuilds; a chip writes its short text.
        auto* volume = in<QLineEdit>(sheet, "volumeField");
        QTest::keyClicks(volume, "0");
        const auto marked = [&] {
            QStringList out;
            for (QAbstractButton* chip : sheet->findChildren<QAbstractButton*>("quickVolume")) {
                if (chip->isChecked())
                    out << chip->text();
            }
            return out;
        };
        // The mark is still the one the sheet opened with, though the field's text has just
        // changed.
        QCOMPARE(marked(), QStringList{"0.01"});
        const auto chips = sheet->findChildren<QAbstractButton*>("quickVolume");
        QTest::mouseClick(chips[4], Qt::LeftButton);
        QCOMPARE(volume->text(), QString("1.0"));
        QCOMPARE(marked(), QStringList{"1.0"});
        // Setting the text alone does not move the mark; the stop-loss step that follows makes the
        // sheet rebuild, after which "0.10" matches no chip.
        volume->setText("0.10");
        QTest::mouseClick(stopLoss->plusButton(), Qt::LeftButton);
        QCOMPARE(marked(), QStringList{});
        QCOMPARE(in<QLineEdit>(sheet, "entryField")->text(), QString("0.0000"));
        // The order type was never changed here, and with the one the sheet opens on the entry
        // field is hidden while still holding its text.
        QVERIFY(!in<QWidget>(sheet, "entryField")->isVisibleTo(sheet));
    }

    // A refused order leaves the sheet as typed; while it is out the buttons wait.
    void marketClosedKeepsTheSheet() {
        const qint64 account = signInWithAccount();
        QVERIFY(account);
        QVERIFY(!f.sim->control("POST", "/market", {{"symbol", "EURUSD"}, {"open", false}})
                     .isUndefined());
        show();
        ChartOrderSheet* sheet = openSheet();
        auto* type = in<QComboBox>(sheet, "orderType");
        type->setCurrentText("Buy Limit");
        in<QLineEdit>(sheet, "volumeField")->setText("0.3");
        in<QLineEdit>(sheet, "entryField")->setText("1.0500");
        auto* takeProfit = sheet->findChild<trades_tab::SymbolStepper*>("takeProfit");
        takeProfit->field()->setText("1.2000");
        // Held so that the waiting state can be looked at before the refusal comes back.
        const qint64 hold = f.sim->hold("/trades/open", "POST");
        auto* place = in<QAbstractButton>(sheet, "placeOrderButton");
        QTest::mouseClick(place, Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(hold));
        QVERIFY(!place->isEnabled());
        QVERIFY(sheet->isBusy());
        f.sim->release(hold);
        QTRY_COMPARE(snackText(), QString("Market closed"));
        QCOMPARE(snack()->background(), QColor::fromRgba(0xFFF44336));
        QCOMPARE(page->newOrderSheet(), sheet);
        QVERIFY(place->isEnabled());
        QCOMPARE(in<QLineEdit>(sheet, "symbolField")->text(), QString("EURUSD"));
        QCOMPARE(type->currentText(), QString("Buy Limit"));
        QCOMPARE(in<QLineEdit>(sheet, "volumeField")->text(), QString("0.3"));
        QCOMPARE(in<QLineEdit>(sheet, "entryField")->text(), QString("1.0500"));
        QCOMPARE(takeProfit->field()->text(), QString("1.2000"));
        // Asks the back end itself, since the page's message alone would not show whether a
        // pending order had been stored.
        const auto pending = testing::await(ApiService::instance().getPendingOrders(account));
        // A failed read must not pass for an empty list, so the value's presence is checked first.
        QVERIFY(pending);
        QVERIFY(pending->isEmpty());
        f.sim->control("POST", "/market", {{"open", true}});
    }

    // The answer to an order is lost though the back end placed it: the page says the result
    // is not known, on top; the sheet stays busy, so a second press places nothing, until the
    // positions have been read again; the chart then shows the position and the sheet goes.
    void aLostOrderAnswerIsCheckedNotFailed() {
        const qint64 account = signInWithAccount();
        QVERIFY(account);
        show();
        ChartOrderSheet* sheet = openSheet();
        // Watches for the sheet's deletion, which the plain pointer cannot show.
        QPointer<ChartOrderSheet> alive(sheet);
        in<QLineEdit>(sheet, "volumeField")->setText("0.3");
        const qint64 hold = f.sim->hold("/trades/open", "POST", 1);
        // The 300 ms limit makes the client give up on the held order quickly, so the answer
        // counts as lost without a long wait.
        ApiService::instance().mainClient().setTimeouts({std::chrono::milliseconds(2000),
                                                         std::chrono::milliseconds(2000),
                                                         std::chrono::milliseconds(300),
                                                         {}});
        auto* place = in<QAbstractButton>(sheet, "placeOrderButton");
        QTest::mouseClick(place, Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(hold));
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        QTRY_COMPARE_WITH_TIMEOUT(
            snackText(), QString("No answer from the server — checking your positions…"), 10000);
        // Finds the topmost widget at the middle of the bar. It may be a part inside the bar,
        // hence the ancestor check; a hit on the sheet would mean the message is covered.
        QWidget* hit =
            page->childAt(page->mapFromGlobal(snack()->mapToGlobal(snack()->rect().center())));
        QVERIFY(hit && (hit == snack() || snack()->isAncestorOf(hit)));
        QVERIFY(sheet->isBusy());
        QVERIFY(!place->isEnabled());
        // Pressed on purpose while disabled; the count of positions at the end shows whether it
        // placed anything.
        QTest::mouseClick(place, Qt::LeftButton);

        QCOMPARE(f.sim->release(hold), 1);
        // A failed read counts as no positions, so the poll simply goes on until the back end
        // shows the order.
        QTRY_COMPARE(testing::await(ApiService::instance().getOpenTradesStrict(account))
                         .value_or(QJsonArray{})
                         .size(),
                     1);
        // The fixture's clock is moved by one poll period, which brings the next read of the
        // positions without waiting for it.
        f.clock->advance(account_overview::pollPeriod);
        QTRY_COMPARE(page->overlay().openTrades.size(), 1);
        QTRY_VERIFY(!alive);
        QVERIFY(!page->overlay().tradeInFlight);
        // One order at the back end: the press while it was checked placed nothing.
        QCOMPARE(testing::await(ApiService::instance().getOpenTradesStrict(account))
                     .value_or(QJsonArray{})
                     .size(),
                 1);
    }

    // A BUY from the drawer whose answer was lost: the page keeps saying that its result is
    // unknown while the back end does not answer for it, says that it was placed once it does
    // (the terminal sends it again with its key), and the same BUY pressed again is then a new
    // order.
    void aBuyRepeatedAfterItsOutcomeIsLearnedOpensASecondPosition() {
        const qint64 account = signInWithAccount();
        QVERIFY(account);
        // Shorter pauses make the repeated sends come within the test's waiting time.
        ActionKeys::instance().setResendPauses(std::chrono::milliseconds(200),
                                               std::chrono::seconds(1));
        show();
        expand();
        // Counts at the back end, not on the page. A read that fails counts as 0.
        const auto positions = [&] {
            return testing::await(ApiService::instance().getOpenTradesStrict(account))
                .value_or(QJsonArray{})
                .size();
        };
        const qint64 hold = f.sim->hold("/trades/open", "POST");
        ApiService::instance().mainClient().setTimeouts({std::chrono::milliseconds(2000),
                                                         std::chrono::milliseconds(2000),
                                                         std::chrono::milliseconds(300),
                                                         {}});
        QTest::mouseClick(drawer()->buyButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(hold));
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), outcome::noAnswer("positions"), 10000);
        // Brings the position read that finds no trace of the order, after which the notice
        // changes from checking to still unknown.
        f.clock->advance(account_overview::pollPeriod);
        const QString unknown = outcome::stillUnknown("BUY EURUSD \u2022 0.01 lot");
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), unknown, 8000);
        // An unknown outcome does not keep the page locked: trading is possible again while the
        // notice stands.
        QVERIFY(!page->overlay().tradeInFlight);
        // A second held request is the repeat of the first one. It has no answer either, so the
        // notice must not change.
        QVERIFY(f.sim->waitUntilHeld(hold, 2));
        QCOMPARE(snackText(), unknown);
        // The notice lies clear of the SELL/BUY row: a tap there reaches the button.
        QVERIFY(drawer()->sellButton()->isVisible());
        for (QAbstractButton* button : {drawer()->sellButton(), drawer()->buyButton()}) {
            SnackBar* notice = SnackBar::current(page.get());
            QVERIFY(notice && notice->isVisible());
            // Both rectangles are taken to global coordinates, since the bar and the button have
            // different parents.
            const QRect noticeRect(notice->mapToGlobal(QPoint(0, 0)), notice->size());
            const QRect buttonRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY(!noticeRect.intersects(buttonRect));
            // Overlap alone would miss some other widget lying over the row, so the topmost widget
            // at the button's centre is checked as well.
            QWidget* top =
                button->window()->childAt(button->window()->mapFromGlobal(buttonRect.center()));
            QVERIFY(top == button || button->isAncestorOf(top));
        }

        // At least the first send and one repeat; the exact number depends on how many pauses ran
        // out meanwhile.
        QVERIFY(f.sim->release(hold) >= 2);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), QString("BUY EURUSD Success"), 8000);
        // The key is dropped once the outcome is known. If it stayed, the next BUY could be taken
        // for the same order.
        QCOMPARE(ActionKeys::instance().size(), 0);
        f.clock->advance(account_overview::pollPeriod);
        QTRY_COMPARE(page->overlay().openTrades.size(), 1);
        // Several sends under one key made a single position.
        QCOMPARE(positions(), 1);

        QTest::mouseClick(drawer()->buyButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(positions(), 2, 8000);
        QTRY_COMPARE(snackText(), QString("BUY EURUSD Success"));
    }

    void suggestions() {
        show();
        // The symbols arrive after the page is shown, so the list is waited for before it is
        // copied.
        QTRY_VERIFY(!page->overlay().chartSymbols.isEmpty());
        const QStringList symbols = page->overlay().chartSymbols;
        QCOMPARE(symbols.first(), QString("EURUSD"));
        QVERIFY(symbols.size() > 5);
        ChartOrderSheet* sheet = openSheet();
        auto* field = in<QLineEdit>(sheet, "symbolField");
        QVERIFY(!in<QWidget>(sheet, "suggestions")->isVisibleTo(sheet));
        // Lower case on purpose: the match ignores case and may fall anywhere in the name, and the
        // expected list keeps the order of the symbols.
        field->setText("usd");
        QStringList expected;
        for (const QString& s : symbols) {
            if (s.contains("USD"))
                expected << s;
        }
        QCOMPARE(sheet->suggestions(), expected);
        QVERIFY(in<QWidget>(sheet, "suggestions")->isVisibleTo(sheet));
        QVERIFY(in<QWidget>(sheet, "suggestions")->height() <= 150);
        // A picked symbol other than the chart's keeps its list while it matches.
        QTest::mouseClick(sheet->findChildren<QAbstractButton*>("suggestion")[1], Qt::LeftButton);
        QCOMPARE(field->text(), expected[1]);
        // The field now holds the full name, so the filter narrows the list to that one entry.
        QCOMPARE(sheet->suggestions(), QStringList{expected[1]});
        field->setText("EURUSD");
        // EURUSD would match itself too, but the chart's own symbol written in full hides the
        // list.
        QVERIFY(sheet->suggestions().isEmpty());
        QVERIFY(!in<QWidget>(sheet, "suggestions")->isVisibleTo(sheet));
    }

    void failedInstrumentLoadOffersTheChartSymbol() {
        // The fault answers a single request, so it has to be set before show() starts the load; a
        // positive result confirms that it was accepted.
        QVERIFY(f.sim->injectFault({{"path", "/instruments"}, {"status", 500}, {"count", 1}}) > 0);
        AnswerCounter instruments("/instruments");
        show();
        // Without waiting for the failed answer, the check below might see the list as it stood
        // before the load ended.
        QTRY_VERIFY(instruments.count() > 0);
        // The answer has been counted but the page may not have handled it yet; draining lets it
        // do so.
        testing::drainEvents();
        QCOMPARE(page->overlay().chartSymbols, QStringList{"EURUSD"});
        ChartOrderSheet* sheet = openSheet();
        // Shows that the fallback list feeds the suggestions as well: "u" is found in EURUSD.
        in<QLineEdit>(sheet, "symbolField")->setText("u");
        QCOMPARE(sheet->suggestions(), QStringList{"EURUSD"});
    }
};

BRENVOX_TEST_MAIN(TestQuickTradePage)

} // namespace quick_trade_page_suite

#include "tst_quick_trade_page.moc"
