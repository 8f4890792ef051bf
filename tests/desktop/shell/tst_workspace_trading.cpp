// Trading across the workspace's panes against the stand-in, the market held still: the order
// kinds the chart's menu prepares for the ticket, the position dialog's market rules and price
// field, the pending grid's sides, and the quotes every pane gets with the markets sidebar
// collapsed.

#include "support/suite_registry.h"
#include "workspace_fixture.h"

#include "app/app_colors.h"
#include "chart/chart_settings.h"
#include "platform/preferences.h"
#include "providers/desktop_selected_account.h"
#include "providers/desktop_trading_streams.h"
#include "providers/market_providers.h"
#include "screens/desktop/chart/chart_toolbar.h"
#include "screens/desktop/chart/chart_trading_kit.h"
#include "screens/desktop/chart/position_edit_dialog.h"
#include "screens/desktop/chart/positions_chip.h"
#include "screens/desktop/sidebar/desktop_watchlist_sidebar.h"
#include "screens/desktop/sidebar/watchlist_model.h"
#include "screens/desktop/ticket/desktop_buy_sell_panel.h"
#include "screens/desktop/trades/close_all_dialog.h"
#include "screens/desktop/trades/desktop_trades_table.h"
#include "screens/desktop/trades/trades_grid.h"
#include "services/api_service.h"
#include "support/painted_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace workspace_trading_suite {

using namespace workspace_testing;
using chart::chartSettingsProvider;
using chart::DesktopChartCanvas;
using chart::PositionEditDialog;
using chart::trading::ChartPopupMenu;
using platform::Preferences;

namespace {

constexpr double kBid = 1.1; // EURUSD while the market is held

ApiService& api() {
    return ApiService::instance();
}

// The symbols the quote feed asked for last.
QStringList feedSymbols(testing::SimBackend& sim) {
    const QJsonObject request = sim.lastRequest("/feed/bulk");
    QStringList out;
    for (const QJsonValue& s :
         QJsonDocument::fromJson(request["body"].toString().toUtf8()).object()["symbols"].toArray())
        out << s.toString();
    return out;
}

// Clicks a menu item as the user does.
void choose(ChartPopupMenu* menu, const QString& value) {
    QAction* action = menu->choice(value);
    QVERIFY(action && action->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// The pop-up menu the last click opened.
ChartPopupMenu* openMenu() {
    ChartPopupMenu* menu = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            menu = qobject_cast<ChartPopupMenu*>(QApplication::activePopupWidget());
            return menu != nullptr;
        },
        3000);
    return menu;
}

} // namespace

class TestWorkspaceTrading : public QObject {
    Q_OBJECT

    WorkspaceFixture f;
    qint64 account = 0;

    // The workspace, its EURUSD chart with candles and a live quote.
    struct Workspace {
        WorkspaceFixture::Shown shown;
        DesktopChartCanvas* canvas = nullptr;
        DesktopBuySellPanel* ticket = nullptr;
    };
    std::optional<Workspace> showWorkspace() {
        Workspace w{f.showShell(), nullptr, nullptr};
        DesktopChartScreen* window = w.shown.shell->chartWindow("EURUSD");
        if (!window)
            return std::nullopt;
        w.canvas = window->canvas();
        w.ticket = w.shown.shell->findChild<DesktopBuySellPanel*>();
        if (!w.ticket ||
            !QTest::qWaitFor([&] { return !w.canvas->state().candles.isEmpty(); }, 10000) ||
            !f.feedUntil([&] { return w.canvas->state().liveAsk > 0; }))
            return std::nullopt;
        return w;
    }

    // Right-clicks the chart at a price, in the middle of its plot; the menu that opens.
    ChartPopupMenu* rightClickAt(const Workspace& w, double price) {
        const auto coords = w.canvas->buildCoords();
        if (!coords)
            return nullptr;
        QTest::mouseClick(w.canvas, Qt::RightButton, {},
                          QPoint(int(coords->plotRect().center().x()),
                                 int(std::lround(coords->priceToY(price)))));
        return openMenu();
    }

    QJsonObject quote(const QString& symbol) {
        const auto value = f.scope->read(marketFeedProvider);
        return value.data ? value.data->value(symbol) : QJsonObject();
    }

    // Polls of the trading streams until `done` holds.
    bool pollUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 10 && !done(); ++i) {
            f.clock->advance(desktop_streams::pollPeriod);
            (void)QTest::qWaitFor(done, 500);
        }
        return done();
    }

    // The ids of the positions the chart draws an entry line for.
    static QStringList drawnPositions(const Workspace& w) {
        QStringList ids;
        for (const auto& line : w.canvas->state().tradeLines) {
            if (line.isEntry())
                ids << line.tradeId.value_or(QString());
        }
        ids.sort();
        return ids;
    }

    // The alpha each price figure outside the grids and the ticket is painted with: the chart's
    // price and change, Total P/L, the strip's figures that move with the prices, and the chart's
    // positions chip.
    static QMap<QString, int> figureAlphas(const Workspace& w, DesktopTradesTable* table) {
        QMap<QString, int> out;
        chart::ToolbarSymbolBlock* block =
            w.shown.shell->chartWindow("EURUSD")->toolbar()->symbolBlock();
        QWidget* total = table->findChild<QWidget*>("totalPnl");
        QWidget* strip = table->findChild<QWidget*>("accountSummary");
        QMap<QString, QString> moving;
        for (const auto& cell : table->summaryCells()) {
            if (cell.label == "Equity" || cell.label == "Free Margin" ||
                cell.label == "Margin Level")
                moving.insert(cell.value, cell.label);
        }
        for (const testing::PaintedText& t : testing::paintedTexts(w.shown.host->window.get())) {
            if (t.widget == block && t.text == block->priceText())
                out["chart price"] = t.color.alpha();
            else if (t.widget == block && t.text == block->badgeText())
                out["chart change"] = t.color.alpha();
            else if (t.widget == total)
                out["Total P/L"] = t.color.alpha();
            else if (t.widget == strip && moving.contains(t.text))
                out[moving.value(t.text)] = t.color.alpha();
        }
        if (auto* chip = w.canvas->findChild<chart::PositionsChip*>(); chip && chip->isVisible())
            out["positions chip"] = chip->color().alpha();
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(f.startSignedIn(31)); }
    void cleanupTestCase() { f.stop(); }
    void init() {
        QVERIFY(f.freshSignedIn());
        f.sim->setPrice("EURUSD", kBid);
        account = f.accountId("STANDARD");
        QVERIFY(account > 0);
        f.scope->notifier(desktopSelectedAccountProvider).set(account);
        Preferences::instance().setStringList("desktop_open_charts", {"EURUSD"});
    }
    void cleanup() {
        f.scope->notifier(chartSettingsProvider).setOneClick(false);
        testing::drainEvents();
        f.finish();
    }

    // ---- the chart's order menu --------------------------------------------------------------

    // A right click above or below the market: the item names the kind the back end takes on
    // that side, the ticket takes that kind, and the order it sends is accepted. With one-click
    // trading the same item places that kind at once.
    void chartOrderMenuNamesTheKindTheBackEndTakes_data() {
        QTest::addColumn<bool>("above");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("ticketType");
        QTest::addColumn<QString>("sentType");
        QTest::addColumn<bool>("oneClick");
        using T = DesktopBuySellPanel::OrderType;
        QTest::newRow("buy above: stop") << true << "buy"
                                         << "Buy Stop" << int(T::stop) << "STOP" << false;
        QTest::newRow("buy below: limit") << false << "buy"
                                          << "Buy Limit" << int(T::limit) << "LIMIT" << false;
        QTest::newRow("sell above: limit") << true << "sell"
                                           << "Sell Limit" << int(T::limit) << "LIMIT" << false;
        QTest::newRow("sell below: stop") << false << "sell"
                                          << "Sell Stop" << int(T::stop) << "STOP" << false;
        QTest::newRow("one click, buy above: stop") << true << "buy"
                                                    << "Buy Stop" << int(T::stop) << "STOP" << true;
    }
    void chartOrderMenuNamesTheKindTheBackEndTakes() {
        QFETCH(bool, above);
        QFETCH(QString, item);
        QFETCH(QString, label);
        QFETCH(int, ticketType);
        QFETCH(QString, sentType);
        QFETCH(bool, oneClick);
        f.scope->notifier(chartSettingsProvider).setOneClick(oneClick);
        auto w = showWorkspace();
        QVERIFY(w);
        const auto coords = w->canvas->buildCoords();
        QVERIFY(coords);
        // Halfway between the market and the plot's edge on that side.
        const double bid = w->canvas->state().liveBid, ask = w->canvas->state().liveAsk;
        const QRectF plot = coords->plotRect();
        const double edge = coords->yToPrice(above ? plot.top() + 2 : plot.bottom() - 2);
        const double price = above ? (ask + edge) / 2 : (bid + edge) / 2;
        QVERIFY(above ? price > ask + 0.0001 : price < bid - 0.0001);
        const QPoint at(int(plot.center().x()), int(coords->priceToY(price)));

        QTest::mouseClick(w->canvas, Qt::RightButton, {}, at);
        ChartPopupMenu* menu = openMenu();
        QVERIFY(menu);
        const QString priceText = menu->headerText().section(" @ ", 1);
        QVERIFY(!priceText.isEmpty());
        QCOMPARE(menu->choice(item)->text(), label + " at " + priceText);
        choose(menu, item);

        if (!oneClick) {
            QTRY_COMPARE(int(w->ticket->orderType()), ticketType);
            QCOMPARE(w->ticket->entryText(), priceText);
            click(item == "buy" ? w->ticket->buyButton() : w->ticket->sellButton());
        }
        // The back end took it: the order is on the account, of that kind at the clicked price.
        QJsonArray orders;
        QVERIFY(QTest::qWaitFor(
            [&] {
                orders = *testing::await(api().getPendingOrdersStrict(account));
                return !orders.isEmpty();
            },
            5000));
        QCOMPARE(orders.size(), 1);
        const QJsonObject order = orders.at(0).toObject();
        QCOMPARE(order["order_type"].toString(), sentType);
        QCOMPARE(QString::number(order["entry_price"].toDouble(), 'f', 5), priceText);
    }

    // ---- the position dialog -----------------------------------------------------------------

    // A buy whose market has fallen below its entry: a stop-loss between the bid and the entry
    // passes the entry rule but not the back end's, so the dialog refuses it; the figure follows
    // the quotes, and a field that is no price is refused as typed.
    void positionDialogChecksAgainstTheLiveMarket() {
        testing::await(api().openTrade(account, "EURUSD", "BUY", 0.1, std::nullopt, std::nullopt));
        const QJsonArray positions = *testing::await(api().getOpenTradesStrict(account));
        QCOMPARE(positions.size(), 1);
        const double entry = positions[0]["open_price"].toDouble();
        const QString id = QString::number(positions[0]["id"].toInteger());
        f.sim->setPrice("EURUSD", 1.095);
        auto w = showWorkspace();
        QVERIFY(w);
        QVERIFY(f.feedUntil([&] { return w->canvas->state().liveBid == 1.095; }));
        QVERIFY(pollUntil([&] {
            for (const auto& line : w->canvas->state().tradeLines) {
                if (line.tradeId == id && line.isEntry())
                    return true;
            }
            return false;
        }));
        ChartPopupMenu* menu = rightClickAt(*w, entry);
        QVERIFY(menu);
        QCOMPARE(menu->headerText(), QString("BUY EURUSD 0.10"));
        choose(menu, "edit");
        PositionEditDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = w->shown.host->window->findChild<PositionEditDialog*>()));
        QCOMPARE(dialog->marketText(), QString("1.09500"));
        QCOMPARE(dialog->slHint(), QString("Must be BELOW market 1.09500"));

        // The market moves while the dialog is open.
        f.sim->setPrice("EURUSD", 1.096);
        QVERIFY(f.feedUntil([&] { return dialog->marketText() == "1.09600"; }));
        QCOMPARE(dialog->tpHint(), QString("Must be ABOVE market 1.09600"));
        QCOMPARE(dialog->findChild<QLabel*>("marketValue")->text(), QString("1.09600"));

        // A text that is no price is refused as typed (its comma written as the point), never
        // turned into another price by dropping what it cannot take.
        QLineEdit* sl = dialog->slField();
        QTest::mouseClick(sl, Qt::LeftButton);
        QTest::keyClicks(sl, "1.0a97,55x123");
        QCOMPARE(sl->text(), QString("1.0a97.55x123"));
        f.sim->control("POST", "/requests/clear");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(dialog->errorText(), QString("SL is not a valid price"));
        sl->selectAll();
        QTest::keyClicks(sl, "1.09755");
        QVERIFY(1.09755 < entry);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(dialog->errorText(), QString("SL must be below market 1.09600 for BUY"));
        QVERIFY(f.sim->lastRequest("/trades/modify").isEmpty());

        // Below the market it is sent and taken.
        sl->selectAll();
        QTest::keyClicks(sl, "1.0925");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!w->shown.host->window->findChild<PositionEditDialog*>());
        const QJsonArray after = *testing::await(api().getOpenTradesStrict(account));
        QCOMPARE(after[0]["sl"].toDouble(), 1.0925);
    }

    // A position closed from the chart's menu or from the trades pane leaves both with the
    // reads the close asks for: an empty list after one's own close is no hiccup of the back end.
    void aClosedPositionLeavesBothPanesAtOnce_data() {
        QTest::addColumn<bool>("onTheChart");
        QTest::newRow("the chart's menu") << true;
        QTest::newRow("the pane's row") << false;
    }
    void aClosedPositionLeavesBothPanesAtOnce() {
        QFETCH(bool, onTheChart);
        testing::await(api().openTrade(account, "EURUSD", "BUY", 0.1, std::nullopt, std::nullopt));
        const QJsonArray positions = *testing::await(api().getOpenTradesStrict(account));
        QCOMPARE(positions.size(), 1);
        const double entry = positions[0]["open_price"].toDouble();
        const QString id = QString::number(positions[0]["id"].toInteger());
        auto w = showWorkspace();
        QVERIFY(w);
        auto* table = w->shown.shell->findChild<DesktopTradesTable*>();
        QVERIFY(table);
        const auto onChart = [&] {
            for (const auto& line : w->canvas->state().tradeLines) {
                if (line.tradeId == id && line.isEntry())
                    return true;
            }
            return false;
        };
        QVERIFY(pollUntil([&] { return onChart() && table->openTrades().size() == 1; }));
        if (onTheChart) {
            ChartPopupMenu* menu = rightClickAt(*w, entry);
            QVERIFY(menu);
            choose(menu, "close");
        } else {
            trades_table::TradesGrid* grid = table->positionsGrid();
            testing::drainEvents();
            const QRect close = grid->cellRect(0, 11);
            QTest::mouseMove(grid->viewport(), close.center());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, close.center());
        }
        QTRY_VERIFY(testing::await(api().getOpenTradesStrict(account))->isEmpty());
        // The reads the close asks for, or the next poll when one was under way, take the empty
        // list as it is.
        if (!QTest::qWaitFor([&] { return !onChart() && table->openTrades().isEmpty(); }, 2000))
            f.clock->advance(desktop_streams::pollPeriod);
        QTRY_VERIFY(!onChart());
        QTRY_VERIFY(table->openTrades().isEmpty());
    }

    // Every kind of close the pane's chooser offers takes the positions it closed off the chart
    // as each close is confirmed: with every read of the positions held at the back end, the
    // chart's next paint after the run draws none of them, its chip counts only those left, and
    // with none left a right click on the line that was offers no "Close". The reads, once let go,
    // bring none back.
    void aCloseOfAnyKindLeavesTheChartAtTheNextPaint_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("left"); // which EURUSD position the chart still draws
        QTest::newRow("Close All") << "Close All"
                                   << "";
        QTest::newRow("by symbol") << "EURUSD"
                                   << "";
        QTest::newRow("profitable") << "Close Profitable"
                                    << "sell";
        QTest::newRow("losing") << "Close Losing"
                                << "buy";
    }
    void aCloseOfAnyKindLeavesTheChartAtTheNextPaint() {
        QFETCH(QString, choice);
        QFETCH(QString, left);
        auto& sim = *f.sim;
        for (const char* side : {"BUY", "SELL"})
            QVERIFY(testing::await(
                api().openTrade(account, "EURUSD", side, 0.1, std::nullopt, std::nullopt)));
        QVERIFY(testing::await(
            api().openTrade(account, "GBPUSD", "BUY", 0.1, std::nullopt, std::nullopt)));
        // The buy gains and the sell loses, by the back end's figures and the quotes alike.
        sim.setPrice("EURUSD", kBid + 0.002);
        QString buyId, sellId;
        double buyEntry = 0;
        const QJsonArray opened = testing::await(api().getOpenTradesStrict(account)).value();
        for (const QJsonValue& p : opened) {
            if (p["symbol"].toString() != "EURUSD")
                continue;
            const bool buy = p["side"].toString().toUpper() == "BUY";
            (buy ? buyId : sellId) = QString::number(p["id"].toInteger());
            if (buy)
                buyEntry = p["open_price"].toDouble();
        }
        QVERIFY(!buyId.isEmpty() && !sellId.isEmpty());
        auto w = showWorkspace();
        QVERIFY(w);
        auto* table = w->shown.shell->findChild<DesktopTradesTable*>();
        QVERIFY(table);
        const QStringList both = QStringList({buyId, sellId});
        QVERIFY(pollUntil([&] {
            QStringList sorted = both;
            sorted.sort();
            return drawnPositions(*w) == sorted && table->openTrades().size() == 3;
        }));
        auto* chip = w->canvas->findChild<chart::PositionsChip*>();
        QVERIFY(chip);
        QTRY_COMPARE(chip->summary().count, 2);

        // From here no read of the positions answers until the end.
        const qint64 held = sim.hold("/trades/open", "GET");
        QVERIFY(held > 0);
        QTest::mouseClick(table->findChild<QAbstractButton*>("closeAllButton"), Qt::LeftButton);
        auto* chooser = w->shown.host->window->findChild<trades_table::CloseAllDialog*>();
        QVERIFY(chooser);
        QAbstractButton* pick = chooser->choice(choice);
        QVERIFY(pick);
        QTest::mouseClick(pick, Qt::LeftButton);
        QVERIFY(table->isClosingAll());
        QTRY_VERIFY_WITH_TIMEOUT(!table->isClosingAll(), 10000);

        const QStringList kept = left.isEmpty()  ? QStringList()
                                 : left == "buy" ? QStringList{buyId}
                                                 : QStringList{sellId};
        w->canvas->grab();
        QCOMPARE(drawnPositions(*w), kept);
        testing::drainEvents();
        QCOMPARE(chip->isVisible(), !kept.isEmpty());
        if (!kept.isEmpty())
            QCOMPARE(chip->summary().count, 1);
        if (kept.isEmpty()) {
            ChartPopupMenu* menu = rightClickAt(*w, buyEntry);
            QVERIFY(menu);
            QVERIFY(!menu->choice("close"));
            menu->close();
        }

        // The reads let go, and a poll more: the pane and the chart show the back end's list,
        // and no answer to a read that left before the closes brings a position back.
        QVERIFY(sim.release(held) >= 0);
        const qsizetype atBackEnd = testing::await(api().getOpenTradesStrict(account))->size();
        f.clock->advance(desktop_streams::pollPeriod);
        QTRY_COMPARE(table->openTrades().size(), atBackEnd);
        w->canvas->grab();
        QCOMPARE(drawnPositions(*w), kept);
    }

    // ---- one figure for each position ----------------------------------------------------------

    // Two EURUSD buys, whose profits of the last poll the back end keeps saying: after a quote
    // the chart's positions chip, the grid's rows, Total P/L and the close-all chooser tell one
    // P/L for them, the one the rows show at the quote; the next quote moves all of them.
    void oneFigureForEachPositionEverywhere() {
        QVERIFY(f.sim->injectFault(
                    {{"path", "/trades/open"},
                     {"method", "GET"},
                     {"status", 200},
                     {"count", 1000},
                     {"body", shared_state_testing::compact(QJsonObject{
                                  {"status", "ok"},
                                  {"data", QJsonArray{QJsonObject{{"id", 1},
                                                                  {"account_id", account},
                                                                  {"symbol", "EURUSD"},
                                                                  {"side", "BUY"},
                                                                  {"volume_lots", 1.0},
                                                                  {"open_price", 1.10539},
                                                                  {"profit", 7.0}},
                                                      QJsonObject{{"id", 2},
                                                                  {"account_id", account},
                                                                  {"symbol", "EURUSD"},
                                                                  {"side", "BUY"},
                                                                  {"volume_lots", 0.5},
                                                                  {"open_price", 1.10549},
                                                                  {"profit", -3.0}}}}})}}) > 0);
        f.sim->setPrice("EURUSD", 1.10549);
        auto w = showWorkspace();
        QVERIFY(w);
        auto* table = w->shown.shell->findChild<DesktopTradesTable*>();
        auto* chip = w->canvas->findChild<chart::PositionsChip*>();
        QVERIFY(table && chip);
        trades_table::TradesGrid* grid = table->positionsGrid();
        auto* total = table->findChild<QLabel*>("totalPnl");
        QVERIFY(pollUntil([&] { return grid->rowCount() == 2 && chip->isVisible(); }));

        const auto expectEverywhere = [&](double bid, const QStringList& rows, const QString& sum,
                                          const QStringList& choices) {
            const QString current = QString::number(bid, 'f', 5);
            QVERIFY(f.feedUntil([&] { return grid->cellText(0, 4) == current; }));
            QCOMPARE(grid->cellText(1, 4), current);
            QCOMPARE(QStringList({grid->cellText(0, 9), grid->cellText(1, 9)}), rows);
            QCOMPARE(total->text(), sum);
            QCOMPARE(chip->text(), "2 pos · 1.50 lots · " + sum);
            click(table->findChild<QAbstractButton*>("closeAllButton"));
            auto* chooser = w->shown.host->window->findChild<trades_table::CloseAllDialog*>();
            QVERIFY(chooser);
            QStringList shown;
            for (const QString label : {"Close All", "Close Profitable", "Close Losing"}) {
                if (chooser->choice(label))
                    shown << label + ": " + chooser->choiceFigures(label);
            }
            QCOMPARE(shown, choices);
            QPointer<trades_table::CloseAllDialog> open(chooser);
            click(chooser->cancelButton());
            QTRY_VERIFY(!open);
        };
        // The first is $10 up, the second where it opened: neither profitable nor losing.
        expectEverywhere(1.10549, {"+$10.00", "+$0.00"}, "+$10.00",
                         {"Close All: 2 trades +$10.00", "Close Profitable: 1 trade +$10.00"});
        if (QTest::currentTestFailed())
            return;
        f.sim->setPrice("EURUSD", 1.10529);
        expectEverywhere(1.10529, {"$-10.00", "$-10.00"}, "$-20.00",
                         {"Close All: 2 trades $-20.00", "Close Losing: 2 trades $-20.00"});
        QVERIFY(f.sim->lastRequest("/trades/close").isEmpty());
    }

    // ---- the pending grid --------------------------------------------------------------------

    void pendingGridShowsTheSideWithTheKind() {
        testing::await(api().openTrade(account, "EURUSD", "BUY", 0.1, std::nullopt, std::nullopt,
                                       1.098, QString("LIMIT")));
        testing::await(api().openTrade(account, "EURUSD", "SELL", 0.2, std::nullopt, std::nullopt,
                                       1.097, QString("STOP")));
        QCOMPARE(testing::await(api().getPendingOrdersStrict(account))->size(), 2);
        auto shown = f.showShell();
        auto* table = shown.shell->findChild<DesktopTradesTable*>();
        QVERIFY(table);
        click(table->findChild<QWidget*>("tab:pending"));
        trades_table::TradesGrid* grid = table->ordersGrid();
        QVERIFY(pollUntil([&] { return grid->rowCount() == 2; }));
        QStringList types;
        for (int row = 0; row < 2; ++row)
            types << grid->cellText(row, 2) + ' ' + grid->cellText(row, 1);
        types.sort();
        QCOMPARE(types, QStringList({"0.10 Buy Limit", "0.20 Sell Stop"}));
    }

    // ---- quotes with the sidebar collapsed ---------------------------------------------------

    // The collapsed state is stored: the sidebar is never built, and every pane still gets the
    // catalogue's quotes — the ticket on EURGBP, outside the feed's default list, included.
    // ---- a back end that falls silent ---------------------------------------------------------

    // The stand-in stops answering with its connections open: within ten seconds no pane
    // passes for live, prices fade everywhere and the ticket sends nothing and says why. Its
    // stop-loss closes the position meanwhile; once it answers again the table shows that
    // within one poll, not the position from before the silence.
    void frozenBackEndIsNeverShownLive() {
        QVERIFY(testing::await(api().openTrade(account, "EURUSD", "buy", 0.01, kBid - 0.01, {})));
        auto w = showWorkspace();
        QVERIFY(w);
        auto* sidebar = w->shown.shell->findChild<DesktopWatchlistSidebar*>();
        auto* table = w->shown.shell->findChild<DesktopTradesTable*>();
        QVERIFY(sidebar && table);
        QVERIFY(pollUntil([&] { return table->openTrades().size() == 1; }));
        QVERIFY(f.feedUntil([&] { return sidebar->footerStatus() == "Live"; }));
        QCOMPARE(w->ticket->buyLabel(), QString("BUY"));
        QVERIFY(!w->ticket->quotesDimmed() && !table->positionsGrid()->pricesStale());
        // Every price figure is painted in full, the chart's positions chip included.
        const QStringList figures{"chart price", "chart change", "Total P/L",     "Equity",
                                  "Free Margin", "Margin Level", "positions chip"};
        QTRY_COMPARE(figureAlphas(*w, table).keys().size(), figures.size());
        for (const QString& figure : figures)
            QVERIFY2(figureAlphas(*w, table).value(figure) == 255, qPrintable(figure));

        const qint64 held = f.sim->hold("/*");
        QVERIFY(held > 0);
        // Before the checks: this call runs the event loop, where a poll answered just before the
        // hold may still arrive, and with it the feed would be live again for the press below.
        f.sim->control("POST", "/requests/clear");
        QVERIFY(f.feedUntil([&] { return sidebar->footerStatus() != "Live"; }, 10));
        QCOMPARE(sidebar->footerStatus(), QString("Connecting…"));
        QVERIFY(sidebar->isStale());
        QVERIFY(w->ticket->quotesDimmed());
        QVERIFY(table->positionsGrid()->pricesStale());
        QVERIFY(w->canvas->tagsFaded());
        for (const auto& cell : table->summaryCells())
            QCOMPARE(cell.stale, cell.label == "Equity" || cell.label == "Free Margin" ||
                                     cell.label == "Margin Level");
        // As painted: each of them as faded as every other price.
        const int faded = qRound(255 * kStalePriceOpacity);
        QMap<QString, int> alphas = figureAlphas(*w, table);
        QCOMPARE(alphas.keys().size(), figures.size());
        for (const QString& figure : figures)
            QVERIFY2(alphas.value(figure) == faded, qPrintable(figure));
        QCOMPARE(w->ticket->buyLabel(), QString("No connection"));
        QCOMPARE(w->ticket->sellLabel(), QString("No connection"));
        QTest::mouseClick(w->ticket->buyButton(), Qt::LeftButton);
        testing::drainEvents(5);
        QVERIFY(!w->ticket->isSubmitting());
        QVERIFY(f.sim->lastRequest("/trades/open").isEmpty() ||
                f.sim->lastRequest("/trades/open")["method"] == "GET");

        f.sim->setPrice("EURUSD", kBid - 0.02);
        QVERIFY(f.sim->release(held) >= 0);
        QVERIFY(f.feedUntil([&] { return sidebar->footerStatus() == "Live"; }, 10));
        QCOMPARE(w->ticket->buyLabel(), QString("BUY"));
        QVERIFY(!w->ticket->quotesDimmed() && !table->positionsGrid()->pricesStale());
        // Bright again, whatever of them is still shown (the stop-loss may have closed the
        // position by now).
        alphas = figureAlphas(*w, table);
        QVERIFY(alphas.contains("chart price"));
        for (auto it = alphas.cbegin(); it != alphas.cend(); ++it)
            QVERIFY2(it.value() == 255, qPrintable(it.key()));
        const auto shown = [&] { return table->openTrades().isEmpty(); };
        if (!QTest::qWaitFor(shown, 3000)) {
            f.clock->advance(desktop_streams::pollPeriod);
            QTRY_VERIFY_WITH_TIMEOUT(shown(), 5000);
        }
        const QJsonArray atBackEnd = testing::await(api().getOpenTradesStrict(account)).value();
        QVERIFY(atBackEnd.isEmpty());
    }

    void collapsedSidebarStillQuotesTheCatalogue() {
        Preferences::instance().setBool("desktop_watchlist_collapsed", true);
        Preferences::instance().setStringList("desktop_open_charts", {"EURGBP"});
        auto shown = f.showShell();
        QVERIFY(shown.shell->state().watchlistCollapsed());
        QVERIFY(!shown.shell->findChild<DesktopWatchlistSidebar*>());
        auto* ticket = shown.shell->findChild<DesktopBuySellPanel*>();
        QVERIFY(ticket);
        QCOMPARE(ticket->symbol(), QString("EURGBP"));
        // The feed's first request, for the default list, may answer before the workspace
        // asks for the catalogue.
        QVERIFY(f.feedUntil([&] {
            return feedSymbols(*f.sim) == watchlist::allSymbols() && !quote("EURGBP").isEmpty();
        }));
        QTRY_VERIFY(ticket->buyPriceText() != QString("—"));
        QVERIFY(ticket->buyButton()->isEnabled() && ticket->sellButton()->isEnabled());
    }
};

BRENVOX_TEST_MAIN(TestWorkspaceTrading)

} // namespace workspace_trading_suite

#include "tst_workspace_trading.moc"
