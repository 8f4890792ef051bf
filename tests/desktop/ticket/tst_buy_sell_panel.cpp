// The order ticket against the stand-in back end: its account list and selection, quotes and
// margin, the orders it sends and refuses, the chart's order intents and its single flight.
// Exact quotes and account lists are served through fault bodies.

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "providers/chart_order_intent.h"
#include "providers/desktop_selected_account.h"
#include "providers/market_providers.h"
#include "screens/desktop/ticket/desktop_buy_sell_panel.h"
#include "screens/desktop/ticket/desktop_buy_sell_panel_inputs.h"
#include "screens/desktop/trades/desktop_trades_table.h"
#include "screens/desktop/trades/trades_grid.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "shared_state/shared_state_fixture.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QNetworkReply>
#include <QStyleHints>
#include <QVBoxLayout>

#include <memory>

namespace buy_sell_panel_suite {

using shared_state_testing::compact;
using shared_state_testing::J;

namespace {
QString compactJson(const QJsonObject& o) {
    return compact(o);
}
} // namespace
using shared_state_testing::RequestCounter;
using Panel = DesktopBuySellPanel;
using namespace std::chrono_literals;

namespace {

// Two tradeable accounts (the first with leverage `leverage`) behind a wallet and an archived one.
QString accountsBody(const QString& leverage = "100") {
    return J("{'status':'ok','data':["
             "{'id':1,'type':'wallet','balance':9999},"
             "{'id':2,'type':'live','archived':true,'balance':5000,'account_no':'1002'},"
             "{'id':3,'type':'standard','account_no':'1003','balance':200,'leverage':100},"
             "{'id':4,'type':'raw','account_number':'1004','balance':'1500','leverage':" +
             leverage + "}]}");
}

QString feedBody(const QString& quotes) {
    return J("{'status':'ok','data':{") + J(quotes) + "}}";
}

} // namespace

class TestBuySellPanel : public QObject {
    Q_OBJECT

    shared_state_testing::SharedStateFixture f;
    std::unique_ptr<QWidget> window;
    QPointer<Panel> panel;

    // Every request of the path gets this answer.
    void serve(const QString& path, const QString& body, int status = 200) {
        QVERIFY(f.sim->injectFault({{"path", path}, {"status", status}, {"body", body}}) > 0);
    }

    void open(const QString& symbol = "EURUSD") {
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        panel = new Panel(symbol);
        column->addWidget(panel);
        window->resize(320, 760);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Focus moves between the fields as the user's clicks move it.
        QApplication::setActiveWindow(window.get());
    }

    // A ticket whose accounts and quotes are the given answers, with its accounts loaded.
    void openLoaded(const QString& quotes, const QString& leverage = "100",
                    const QString& symbol = "EURUSD") {
        serve("/app/accounts", accountsBody(leverage));
        serve("/feed/bulk", feedBody(quotes));
        open(symbol);
        QTRY_VERIFY(!panel->isLoadingAccounts());
    }

    qint64 selected() { return f.scope->read(desktopSelectedAccountProvider); }
    void select(qint64 id) { f.scope->notifier(desktopSelectedAccountProvider).set(id); }

    QAbstractButton* button(const char* name) {
        auto* b = panel->findChild<QAbstractButton*>(name);
        if (!b)
            qWarning() << "no button" << name;
        return b;
    }
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }

    ticket::OptionalField* optional(const char* name) {
        return panel->findChild<ticket::OptionalField*>(name);
    }
    ticket::EntryPriceField* entry() { return panel->findChild<ticket::EntryPriceField*>(); }

    QString lastOrderBody() { return f.sim->lastRequest("/trades/open").value("body").toString(); }

    // The platform's double-click interval, after which a press counts as a new gesture.
    static std::chrono::milliseconds doubleClick() {
        return std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    }

    // A ticket on the user's own accounts and the stand-in's live quotes, ready to send.
    void openLive(const QString& symbol = "EURUSD") {
        f.sim->freeze(true);
        open(symbol);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isLoadingAccounts(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(panel->buyButton()->isEnabled(), 8000);
    }

    // The positions the stand-in holds on the selected account.
    QJsonArray positionsAtTheStandIn() {
        return testing::await(ApiService::instance().getOpenTradesStrict(selected()))
            .value_or(QJsonArray());
    }
    QJsonArray ordersAtTheStandIn() {
        return testing::await(ApiService::instance().getPendingOrdersStrict(selected()))
            .value_or(QJsonArray());
    }

    QString messageUnder(const char* field) {
        QLabel* label = panel->fieldMessage(field);
        return label && label->isVisibleTo(window.get()) ? label->text() : QString();
    }
    QString snackText() {
        SnackBar* bar = SnackBar::current(panel ? static_cast<QWidget*>(panel) : window.get());
        return bar ? bar->message() : QString();
    }
    QColor snackColour() {
        SnackBar* bar = SnackBar::current(panel);
        return bar ? bar->background() : QColor();
    }

private slots:
    void initTestCase() {
        QVERIFY(f.start(41));
        AppTheme::installStyle();
    }
    void init() {
        f.freshRun();
        QVERIFY(f.signIn());
        // The stand-in's market stays as a case left it.
        f.sim->control("POST", "/market", {{"symbol", "EURUSD"}, {"open", true}});
        // An order whose outcome is unknown goes out again soon, so that cases learn it fast.
        ActionKeys::instance().setResendPauses(200ms, 1s);
    }
    void cleanup() {
        window.reset();
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        f.sim->clearFaults();
        ActionKeys::instance().clear();
        ActionKeys::instance().setResendPauses(ActionKeys::defaultFirstPause,
                                               ActionKeys::defaultLastPause);
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    void freshTicket() {
        RequestCounter accounts(*f.sim, "/app/accounts");
        accounts.delay(1500);
        accounts.arm();
        open();
        QCOMPARE(panel->orderType(), Panel::OrderType::market);
        QCOMPARE(panel->volume(), 0.01);
        QCOMPARE(panel->findChild<ticket::QuickVolumeRow*>()->selectedIndex(), 0);
        QCOMPARE(panel->findChild<ticket::VolumeRow*>()->field()->text(), QString("0.01"));
        QVERIFY(!panel->isStopLossEnabled());
        QVERIFY(!panel->isTakeProfitEnabled());
        QVERIFY(!entry()->isVisible());
        QVERIFY(panel->isLoadingAccounts());
        QVERIFY(button("accountSelector")->findChild<Spinner*>()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isLoadingAccounts(), 8000);
        // The user's own accounts, the wallet left out, the richest selected.
        QVERIFY(!panel->accounts().isEmpty());
        QCOMPARE(selected(), records::account::id(panel->accounts().first().toObject()).value());
    }

    void accountsSortedAndSelected() {
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002}");
        const QList<QPair<QString, qint64>> menu{{"#1004\t$1500.00", 4}, {"#1003\t$200.00", 3}};
        QCOMPARE(panel->accountMenuEntries(), menu);
        QCOMPARE(selected(), qint64(4));
        QCOMPARE(panel->accountTitle(), QString("RAW #1004"));

        // The strip's menu switches the selection, which every pane follows.
        click(panel->findChild<QAbstractButton*>("accountSelector"));
        QMenu* popup = nullptr;
        QTRY_VERIFY((popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QCOMPARE(popup->actions().size(), 2);
        popup->actions().at(1)->trigger();
        popup->close();
        QCOMPARE(selected(), qint64(3));
        QCOMPARE(panel->accountTitle(), QString("STANDARD #1003"));
    }

    // An account another pane selected first stays selected.
    void earlierSelectionStays() {
        serve("/app/accounts", accountsBody());
        select(3);
        open();
        QTRY_VERIFY(!panel->isLoadingAccounts());
        QCOMPARE(selected(), qint64(3));
        QCOMPARE(panel->accountTitle(), QString("STANDARD #1003"));
    }

    void noAccounts() {
        serve("/app/accounts", J("{'status':'ok','data':[{'id':1,'type':'wallet'}]}"));
        open();
        QTRY_VERIFY(!panel->isLoadingAccounts());
        QVERIFY(panel->accounts().isEmpty());
        QCOMPARE(selected(), qint64(0));
        QVERIFY(!panel->buyButton()->isEnabled());
        QVERIFY(!panel->sellButton()->isEnabled());
    }

    // A sender's absurd quote and balance show as "—" and feed no margin; the ticket keeps its
    // width.
    void absurdFiguresShowAsDashes() {
        serve("/app/accounts", J("{'status':'ok','data':[{'id':4,'type':'raw','account_no':'1004',"
                                 "'balance':1e308,'leverage':100}]}"));
        serve("/feed/bulk", feedBody("'EURUSD':{'bid':1e308,'ask':'1e308'}"));
        open();
        QTRY_VERIFY(!panel->isLoadingAccounts());
        QTRY_VERIFY(f.scope->read(marketFeedProvider).hasValue());
        QCOMPARE(panel->sellPriceText(), QString("\u2014"));
        QCOMPARE(panel->buyPriceText(), QString("\u2014"));
        QCOMPARE(panel->marginText(), QString("\u2014"));
        QVERIFY(!panel->buyButton()->isEnabled());
        const QList<QPair<QString, qint64>> menu{{"#1004\t\u2014", 4}};
        QCOMPARE(panel->accountMenuEntries(), menu);
        QVERIFY(panel->width() <= window->width());
        QVERIFY(panel->minimumSizeHint().width() <= window->width());
    }

    void aQuoteRepaintsThePricesItMoved_data() {
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("sell");
        QTest::addColumn<QString>("buy");
        QTest::addColumn<QStringList>("painted"); // what moved: "sell", "buy", "spread"
        QTest::newRow("the bid") << "'bid':1.0999,'ask':1.1002"
                                 << "1.09990"
                                 << "1.10020" << QStringList{"sell", "spread"};
        QTest::newRow("the ask") << "'bid':1.1,'ask':1.1003"
                                 << "1.10000"
                                 << "1.10030" << QStringList{"buy", "spread"};
        QTest::newRow("both, one spread") << "'bid':1.1001,'ask':1.1003"
                                          << "1.10010"
                                          << "1.10030" << QStringList{"sell", "buy"};
        QTest::newRow("the same") << "'bid':1.1,'ask':1.1002"
                                  << "1.10000"
                                  << "1.10020" << QStringList{};
    }

    void aQuoteRepaintsThePricesItMoved() {
        QFETCH(QString, quote);
        QFETCH(QString, sell);
        QFETCH(QString, buy);
        QFETCH(QStringList, painted);
        const qint64 first =
            f.sim->injectFault({{"path", "/feed/bulk"},
                                {"status", 200},
                                {"body", feedBody("'EURUSD':{'bid':1.1,'ask':1.1002}")}});
        serve("/app/accounts", accountsBody("100"));
        open();
        QTRY_VERIFY(!panel->isLoadingAccounts());
        QTRY_COMPARE(panel->spreadText(), QString("Spread: 20.0"));
        // Settled: the ticket's own start (accounts, specifications, margin) lays it out anew,
        // which repaints the quote block whole.
        QTRY_VERIFY(panel->buyButton()->isEnabled());
        testing::drainEvents(5);
        auto* quotes = panel->findChild<QWidget*>("symbolQuotes");
        const testing::PaintLog paints(quotes);

        f.sim->removeFault(first);
        serve("/feed/bulk", feedBody("'EURUSD':{" + quote + "}"));
        // A period that finds the last request still running asks nothing: the next one asks.
        const testing::AnswerCounter answers("/feed/bulk");
        QTRY_VERIFY((f.clock->advance(std::chrono::seconds(1)), answers.answered() >= 2));
        QTRY_COMPARE(panel->sellPriceText(), sell);
        QTRY_COMPARE(panel->buyPriceText(), buy);
        testing::drainEvents(5);

        // The rows of the ticket's quote block: the two price cells side by side, the spread.
        // What moved is painted again (the ticket's own layout may repaint more), and nothing
        // stale is left.
        const QRegion got = paints.painted();
        const int half = quotes->width() / 2;
        const QMap<QString, QPoint> parts{{"sell", QPoint(half / 2, 58)},
                                          {"buy", QPoint(half + half / 2, 58)},
                                          {"spread", QPoint(half, 100)}};
        for (const QString& part : painted)
            QVERIFY2(got.contains(parts.value(part)), qPrintable(part));
        QVERIFY(testing::showsAsFreshPaint(panel));
    }

    void quotesLimitOrderAndMarketOrder() {
        serve("/trades/open", J("{'status':'ok'}"));
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002}");
        QTRY_COMPARE(panel->spreadText(), QString("Spread: 20.0"));
        QCOMPARE(panel->sellPriceText(), QString("1.10000"));
        QCOMPARE(panel->buyPriceText(), QString("1.10020"));

        click(button("orderTabLimit"));
        QCOMPARE(panel->orderType(), Panel::OrderType::limit);
        QCOMPARE(panel->entryText(), QString("1.10010"));
        QVERIFY(entry()->isVisible());
        auto* sl = optional("stopLossField");
        // The label reads dimmed while its level is off.
        const auto labelColour = [sl] {
            return sl->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)
                ->palette()
                .color(QPalette::WindowText);
        };
        QCOMPARE(labelColour(), AppColors::current().textSecondary);
        click(sl->checkBox());
        QVERIFY(panel->isStopLossEnabled());
        QTRY_COMPARE(labelColour(), AppColors::current().textPrimary);
        sl->field()->input()->setFocus();
        QTest::keyClicks(sl->field()->input(), "1.09");
        QTRY_VERIFY(panel->buyButton()->isEnabled());
        click(panel->buyButton());
        QTRY_COMPARE(lastOrderBody(),
                     J("{'accountId':4,'symbol':'EURUSD','side':'BUY','volumeLots':0.01,'sl':1.09,"
                       "'tp':null,'orderType':'LIMIT','entryPrice':1.1001}"));
        QTRY_VERIFY(!panel->isSubmitting());

        click(button("orderTabMarket"));
        click(sl->checkBox());
        QTRY_COMPARE(labelColour(), AppColors::current().textSecondary);
        f.clock->advance(doubleClick());
        click(panel->buyButton());
        QTRY_COMPARE(lastOrderBody(), J("{'accountId':4,'symbol':'EURUSD','side':'BUY',"
                                        "'volumeLots':0.01,'sl':null,'tp':null}"));
        QTRY_COMPARE(snackText(), QString("BUY EURUSD \u2022 0.01 lot"));
        QCOMPARE(snackColour(), AppColors::current().positive);
        // Nothing of the ticket changes after an order.
        QCOMPARE(panel->stopLossText(), QString("1.09"));
        QCOMPARE(panel->entryText(), QString("1.10010"));
    }

    // A field's refusal shows under the field; the missing account as a snack bar.
    void refusalsSendNothing_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("take profit ticked and empty") << "tp"
                                                      << "takeProfitMessage"
                                                      << "Invalid Take Profit price";
        QTest::newRow("stop loss zero") << "sl0"
                                        << "stopLossMessage"
                                        << "Invalid Stop Loss price";
        QTest::newRow("empty limit entry") << "limit"
                                           << "entryMessage"
                                           << "Invalid Limit price";
        QTest::newRow("stop entry 1..2") << "stop"
                                         << "entryMessage"
                                         << "Invalid Stop price";
        QTest::newRow("no selection") << "none"
                                      << ""
                                      << "No account selected";
    }
    void refusalsSendNothing() {
        QFETCH(QString, setup);
        QFETCH(QString, field);
        QFETCH(QString, message);
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002}");
        QTRY_VERIFY(panel->buyButton()->isEnabled());
        if (setup == "tp") {
            click(optional("takeProfitField")->checkBox());
        } else if (setup == "sl0") {
            click(optional("stopLossField")->checkBox());
            QTest::keyClicks(optional("stopLossField")->field()->input(), "0");
        } else if (setup == "limit") {
            click(button("orderTabLimit"));
            QCOMPARE(panel->entryText(), QString("1.10010"));
            panel->entryCtrl_->clear();
        } else if (setup == "stop") {
            click(button("orderTabStop"));
            entry()->field()->input()->selectAll();
            QTest::keyClicks(entry()->field()->input(), "1..2");
            QCOMPARE(panel->entryText(), QString("1..2"));
        } else if (setup == "none") {
            select(0);
            QVERIFY(!panel->buyButton()->isEnabled());
        }
        // The account test comes first, so a tap that got through still says why.
        panel->submit("BUY");
        if (field.isEmpty()) {
            QTRY_COMPARE(snackText(), message);
            QCOMPARE(snackColour(), AppColors::current().negative);
        } else {
            QCOMPARE(messageUnder(field.toLatin1()), message);
        }
        QVERIFY(!panel->isSubmitting());
        QVERIFY(f.sim->lastRequest("/trades/open").isEmpty());
    }

    void marketClosed() {
        f.sim->freeze(true);
        open();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isLoadingAccounts(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(panel->buyButton()->isEnabled(), 8000);
        f.sim->control("POST", "/market", {{"symbol", "EURUSD"}, {"open", false}});
        click(panel->buyButton());
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), QString("Market closed"), 8000);
        QCOMPARE(snackColour(), AppColors::current().negative);
        QVERIFY(!panel->isSubmitting());
        QVERIFY(panel->buyButton()->isEnabled());
    }

    void margin_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("quotes");
        QTest::addColumn<QString>("leverage");
        QTest::addColumn<int>("chip"); // the quick volume picked
        QTest::addColumn<QString>("margin");
        // A SELL is charged at the bid and a BUY at the ask: both show when they differ.
        QTest::newRow("EURUSD 0.10 lot") << "EURUSD"
                                         << "'EURUSD':{'bid':1.0998,'ask':1.1}"
                                         << "100" << 2 << "$109.98 / $110.00";
        QTest::newRow("XAUUSD 1 lot") << "XAUUSD"
                                      << "'XAUUSD':{'bid':1999.5,'ask':2000}"
                                      << "100" << 4 << "$1999.50 / $2000.00";
        QTest::newRow("leverage 0") << "EURUSD"
                                    << "'EURUSD':{'bid':1.0998,'ask':1.1}"
                                    << "0" << 4 << "\u2014";
        QTest::newRow("fractional leverage") << "EURUSD"
                                             << "'EURUSD':{'bid':1.0998,'ask':1.1}"
                                             << "100.5" << 4 << "\u2014";
        QTest::newRow("leverage 500.0") << "EURUSD"
                                        << "'EURUSD':{'bid':1.0998,'ask':1.1}"
                                        << "500.0" << 4 << "$219.96 / $220.00";
        QTest::newRow("leverage as text") << "EURUSD"
                                          << "'EURUSD':{'bid':1.0998,'ask':1.1}"
                                          << "'500'" << 4 << "$219.96 / $220.00";
        // Quote-currency amounts come out in dollars.
        QTest::newRow("USDJPY in yen") << "USDJPY"
                                       << "'USDJPY':{'bid':150,'ask':150}"
                                       << "100" << 4 << "$1000.00";
        QTest::newRow("EURGBP through GBPUSD")
            << "EURGBP"
            << "'EURGBP':{'bid':0.85,'ask':0.85},'GBPUSD':{'bid':1.25,'ask':1.2502}"
            << "100" << 4 << "$1062.50";
        QTest::newRow("EURGBP without a rate") << "EURGBP"
                                               << "'EURGBP':{'bid':0.85,'ask':0.85}"
                                               << "100" << 4 << "\u2014";
        // The instrument's own contract size, 1, not a table's guess.
        QTest::newRow("JP225 in yen")
            << "JP225"
            << "'JP225':{'bid':37990,'ask':38000},'USDJPY':{'bid':150,'ask':150}"
            << "100" << 4 << "$2.53";
        QTest::newRow("no quote") << "EURUSD"
                                  << "'GBPUSD':{'bid':1.25,'ask':1.2502}"
                                  << "100" << 4 << "\u2014";
    }
    void margin() {
        QFETCH(QString, symbol);
        QFETCH(QString, quotes);
        QFETCH(QString, leverage);
        QFETCH(int, chip);
        QFETCH(QString, margin);
        openLoaded(quotes, leverage, symbol);
        select(4);
        click(panel->findChild<ticket::QuickVolumeRow*>()->chip(chip));
        QTRY_COMPARE(panel->marginText(), margin);
    }

    void noQuote() {
        openLoaded("'GBPUSD':{'bid':1.25,'ask':1.2502}");
        QTRY_VERIFY(f.scope->read(marketFeedProvider).hasValue());
        QCOMPARE(panel->sellPriceText(), QString("\u2014"));
        QCOMPARE(panel->buyPriceText(), QString("\u2014"));
        QCOMPARE(panel->spreadText(), QString());
        QCOMPARE(panel->marginText(), QString("\u2014"));
        QVERIFY(!panel->buyButton()->isEnabled());
        QVERIFY(!panel->sellButton()->isEnabled());
        // With no quote the entry stays as it was when Limit is tapped.
        panel->entryCtrl_->setText("1.2");
        click(button("orderTabLimit"));
        QCOMPARE(panel->entryText(), QString("1.2"));
    }

    void volumeButtons() {
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002}");
        auto* row = panel->findChild<ticket::VolumeRow*>();
        auto* chips = panel->findChild<ticket::QuickVolumeRow*>();
        click(row->minusButton());
        QCOMPARE(panel->volume(), 0.01);
        for (int i = 0; i < 9; ++i)
            click(row->plusButton());
        QCOMPARE(chips->selectedIndex(), 2);
        QCOMPARE(row->field()->text(), QString("0.10"));
        panel->setVolume(100);
        click(row->plusButton());
        QCOMPARE(panel->volume(), 100.0);
        // A typed volume replaces the ticket's as it is typed, unclamped; a chip replaces the
        // text, also a text that is no volume.
        row->field()->setFocus();
        row->field()->selectAll();
        QTest::keyClicks(row->field(), "0.07");
        QCOMPARE(panel->volume(), 0.07);
        QCOMPARE(chips->selectedIndex(), -1);
        row->field()->selectAll();
        QTest::keyClicks(row->field(), "0.3");
        click(chips->chip(1));
        QCOMPARE(row->field()->text(), QString("0.05"));
        row->field()->selectAll();
        QTest::keyClicks(row->field(), "0..");
        QCOMPARE(panel->volume(), 0.05);
        click(chips->chip(1)); // the volume it already has
        QCOMPARE(row->field()->text(), QString("0.05"));
    }

    void intents() {
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002}");
        auto& intent = f.scope->notifier(chartOrderIntentProvider);
        intent.set(ChartOrderIntent{"GBPUSD", ChartOrderSide::buy, ChartOrderMode::limit, 1.3});
        QCoreApplication::processEvents();
        QCOMPARE(panel->orderType(), Panel::OrderType::market);
        QVERIFY(f.scope->read(chartOrderIntentProvider).has_value());

        intent.set(
            ChartOrderIntent{"EURUSD", ChartOrderSide::sell, ChartOrderMode::limit, 1.234567});
        QCOMPARE(panel->orderType(), Panel::OrderType::limit);
        QCOMPARE(panel->entryText(), QString("1.23457"));
        QTRY_VERIFY(!f.scope->read(chartOrderIntentProvider).has_value());

        intent.set(ChartOrderIntent{"EURUSD", ChartOrderSide::buy, ChartOrderMode::stop, 1.2});
        QCOMPARE(panel->orderType(), Panel::OrderType::stop);
        QCOMPARE(panel->entryText(), QString("1.20000"));
        QTRY_VERIFY(!f.scope->read(chartOrderIntentProvider).has_value());
    }

    // An intent set while no ticket existed (its pane collapsed) is not taken by a new one.
    void intentBeforeTheTicket() {
        f.scope->notifier(chartOrderIntentProvider)
            .set(ChartOrderIntent{"EURUSD", ChartOrderSide::buy, ChartOrderMode::limit, 1.05});
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002}");
        QCOMPARE(panel->orderType(), Panel::OrderType::market);
        QCOMPARE(panel->entryText(), QString());
        QVERIFY(f.scope->read(chartOrderIntentProvider).has_value());
    }

    // The strip and the margin describe the account the order goes to.
    void selectionOutsideTheList() {
        serve("/trades/open", J("{'status':'ok'}"));
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002}");
        QTRY_COMPARE(panel->marginText(), QString("$11.00"));
        select(77);
        QCOMPARE(panel->accountTitle(), QString("#77"));
        QCOMPARE(panel->marginText(), QString("\u2014"));
        QVERIFY(panel->buyButton()->isEnabled());
        click(panel->buyButton());
        QTRY_VERIFY(lastOrderBody().startsWith(J("{'accountId':77,")));
    }

    void secondTapSendsNothing() {
        RequestCounter orders(*f.sim, "/trades/open");
        orders.answer(200, J("{'status':'ok'}"), 1500);
        orders.arm();
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002}");
        QTRY_VERIFY(panel->buyButton()->isEnabled());
        click(panel->buyButton());
        QVERIFY(panel->isSubmitting());
        QVERIFY(!panel->buyButton()->isEnabled());
        click(panel->buyButton());
        click(panel->sellButton());
        panel->submit("SELL");
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isSubmitting(), 8000);
        QCOMPARE(orders.seen(), 1);
        QCOMPARE(snackText(), QString("BUY EURUSD \u2022 0.01 lot"));
    }

    // A ticket that goes while its order is under way does nothing when the answer comes.
    void ticketGoneBeforeTheAnswer() {
        RequestCounter orders(*f.sim, "/trades/open");
        orders.answer(400, J("{'status':'error','error':'Insufficient margin'}"), 800);
        orders.arm();
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002}");
        QTRY_VERIFY(panel->buyButton()->isEnabled());
        bool answered = false;
        QObject watcher;
        // Orders go out on the connection kept for actions.
        connect(&ApiService::instance().mainClient().actionManager(),
                &QNetworkAccessManager::finished, &watcher, [&](QNetworkReply* reply) {
                    answered = answered || reply->url().path().endsWith("/trades/open");
                });
        click(panel->buyButton());
        QVERIFY(panel->isSubmitting());
        delete panel.data();
        QTRY_VERIFY_WITH_TIMEOUT(answered, 8000);
        QCoreApplication::processEvents();
        QCOMPARE(SnackBar::current(window.get()), nullptr);
    }

    void serverErrorIsShown() {
        serve("/trades/open", J("{'status':'error','error':'Insufficient margin'}"), 400);
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002}");
        QTRY_VERIFY(panel->buyButton()->isEnabled());
        click(panel->sellButton());
        QTRY_COMPARE(snackText(), QString("Insufficient margin"));
        QCOMPARE(snackColour(), AppColors::current().negative);
    }

    // A new symbol keeps the order type and volume, follows with quotes, decimals and margin,
    // and drops the levels typed for the old one.
    void newSymbolKeepsTheOrderDropsTheLevels() {
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002},'XAUUSD':{'bid':1999.5,'ask':2000}");
        QTRY_COMPARE(panel->buyPriceText(), QString("1.10020"));
        click(button("orderTabStop"));
        click(panel->findChild<ticket::QuickVolumeRow*>()->chip(4));
        click(optional("takeProfitField")->checkBox());
        QTest::keyClicks(optional("takeProfitField")->field()->input(), "1.2");
        panel->setSymbol("XAUUSD");
        QCOMPARE(panel->orderType(), Panel::OrderType::stop);
        QCOMPARE(panel->volume(), 1.0);
        QCOMPARE(panel->entryText(), QString());
        QCOMPARE(panel->takeProfitText(), QString());
        QVERIFY(!panel->isTakeProfitEnabled());
        QVERIFY(!optional("takeProfitField")->checkBox()->isChecked());
        QCOMPARE(panel->buyPriceText(), QString("2000.00"));
        QCOMPARE(panel->marginText(), QString("$1999.50 / $2000.00"));
        // The steppers follow the new symbol's step and decimals.
        click(entry()->field()->plusButton());
        QCOMPARE(panel->entryText(), QString("0.10"));
    }

    // A stop-loss typed on one symbol never goes out with an order of another.
    void levelTypedForAnotherSymbolIsNotSent() {
        openLive();
        auto* sl = optional("stopLossField");
        click(sl->checkBox());
        QTest::keyClicks(sl->field()->input(), "1.09");
        QCOMPARE(panel->stopLossText(), QString("1.09"));
        panel->setSymbol("GBPUSD");
        QTRY_VERIFY_WITH_TIMEOUT(panel->buyButton()->isEnabled(), 8000);
        click(panel->buyButton());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isSubmitting(), 8000);
        const QJsonArray positions = positionsAtTheStandIn();
        QCOMPARE(positions.size(), 1);
        const QJsonObject position = positions.first().toObject();
        QCOMPARE(position["symbol"].toString(), QString("GBPUSD"));
        QVERIFY2(position["sl"].toDouble() == 0, qPrintable(compactJson(position)));
        const QJsonValue sentSl = shared_state_testing::parse(lastOrderBody())["sl"];
        QVERIFY2(sentSl.isNull() || sentSl.isUndefined(), qPrintable(lastOrderBody()));
    }

    // What the volume field shows is what is sent, Enter or not; a text that is no volume, or a
    // volume the instrument does not take, stops the order with a message under the field.
    void volumeOnShowIsSent_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: no order
        QTest::addColumn<QString>("message");
        const QString limits = "Volume must be 0.01 to 100.00 lots in steps of 0.01";
        QTest::newRow("0.01 without Enter") << "0.01"
                                            << "0.01"
                                            << "";
        QTest::newRow("letters") << "abc"
                                 << ""
                                 << "Invalid volume";
        QTest::newRow("exponent") << "1e3"
                                  << ""
                                  << "Invalid volume";
        QTest::newRow("sign") << "-1"
                              << ""
                              << "Invalid volume";
        QTest::newRow("several separators") << "1,2,3"
                                            << ""
                                            << "Invalid volume";
        QTest::newRow("two points") << "1..2"
                                    << ""
                                    << "Invalid volume";
        QTest::newRow("below the step") << "0.001"
                                        << "" << limits;
        QTest::newRow("above the maximum") << "1000"
                                           << "" << limits;
        QTest::newRow("off the step") << "0.015"
                                      << "" << limits;
    }
    void volumeOnShowIsSent() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, message);
        serve("/trades/open", J("{'status':'ok'}"));
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002}");
        QTRY_VERIFY(panel->sellButton()->isEnabled());
        // The instrument's limits are those the stand-in reports for EURUSD.
        QTRY_VERIFY(f.scope->read(instrumentDetailsProvider).bySymbol.contains("EURUSD"));
        click(panel->findChild<ticket::QuickVolumeRow*>()->chip(4));
        QCOMPARE(panel->volume(), 1.0);
        auto* row = panel->findChild<ticket::VolumeRow*>();
        QLineEdit* field = row->field();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        // Nothing is taken out of what was typed.
        QCOMPARE(field->text(), QString(typed).replace(',', '.'));
        click(panel->sellButton());
        if (sent.isEmpty()) {
            QCOMPARE(messageUnder("volumeMessage"), message);
            QCOMPARE(row->isMarkedInvalid(), message == "Invalid volume");
            QVERIFY(!panel->isSubmitting());
            QVERIFY(f.sim->lastRequest("/trades/open").isEmpty());
            // A volume typed over it takes the message and the mark away.
            field->selectAll();
            QTest::keyClicks(field, "0.02");
            QCOMPARE(messageUnder("volumeMessage"), QString());
            QVERIFY(!row->isMarkedInvalid());
        } else {
            QTRY_COMPARE(shared_state_testing::parse(lastOrderBody())["volumeLots"].toDouble(),
                         sent.toDouble());
            QCOMPARE(panel->volume(), sent.toDouble());
            QCOMPARE(messageUnder("volumeMessage"), QString());
        }
    }

    // The chips and the margin follow the volume as it is typed, before Enter; a text that is no
    // volume leaves them without one.
    void figuresFollowTheTypedVolume() {
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1}");
        click(panel->findChild<ticket::QuickVolumeRow*>()->chip(4));
        QTRY_COMPARE(panel->marginText(), QString("$1100.00"));
        QLineEdit* field = panel->findChild<ticket::VolumeRow*>()->field();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "0.02");
        QCOMPARE(panel->marginText(), QString("$22.00"));
        QCOMPARE(panel->findChild<ticket::QuickVolumeRow*>()->selectedIndex(), -1);
        QTest::keyClicks(field, "x");
        QCOMPARE(panel->marginText(), QString("\u2014"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, "5");
        QCOMPARE(field->text(), QString("0.05"));
        QCOMPARE(panel->findChild<ticket::QuickVolumeRow*>()->selectedIndex(), 1);
        QCOMPARE(panel->marginText(), QString("$55.00"));
    }

    // A pending price on the wrong side of the live price for the side pressed is refused in the
    // ticket, as the back end would refuse it; the same price goes out for the other side.
    void pendingPriceAgainstTheSide() {
        serve("/trades/open", J("{'status':'ok'}"));
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002}");
        QTRY_VERIFY(panel->buyButton()->isEnabled());
        f.scope->notifier(chartOrderIntentProvider)
            .set(ChartOrderIntent{"EURUSD", ChartOrderSide::buy, ChartOrderMode::stop, 1.2});
        QCOMPARE(panel->orderType(), Panel::OrderType::stop);
        click(panel->sellButton());
        QCOMPARE(messageUnder("entryMessage"),
                 QString("Stop price must be below market 1.10000 for SELL"));
        QVERIFY(f.sim->lastRequest("/trades/open").isEmpty());
        f.clock->advance(doubleClick());
        click(panel->buyButton());
        QTRY_VERIFY(lastOrderBody().contains(J("'side':'BUY'")));
        QCOMPARE(messageUnder("entryMessage"), QString());
    }

    // Levels left ticked from the other side are refused under their fields, in the edit
    // dialogs' words, and nothing is sent: a market order's levels are judged against the price
    // its position would close at (the bid for a buy, the ask for a sell), a pending order's
    // against its entry. The side they fit sends them.
    void levelsAgainstTheSide_data() {
        QTest::addColumn<QString>("entry"); // a limit order's entry; empty for a market order
        QTest::addColumn<QString>("sl");
        QTest::addColumn<QString>("tp");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("slMessage"); // both empty: the order goes out
        QTest::addColumn<QString>("tpMessage");
        QTest::newRow("a buy's levels on a market sell")
            << ""
            << "1.09"
            << "1.12"
            << "SELL"
            << "SL must be above market 1.10020 for SELL"
            << "TP must be below market 1.10020 for SELL";
        QTest::newRow("the same levels on a market buy") << ""
                                                         << "1.09"
                                                         << "1.12"
                                                         << "BUY"
                                                         << ""
                                                         << "";
        QTest::newRow("a sell's stop loss between bid and ask")
            << ""
            << "1.1001"
            << ""
            << "SELL"
            << "SL must be above market 1.10020 for SELL"
            << "";
        QTest::newRow("a buy's stop loss between bid and ask")
            << ""
            << "1.1001"
            << ""
            << "BUY"
            << "SL must be below market 1.10000 for BUY"
            << "";
        QTest::newRow("a take profit under a buy limit's entry")
            << "1.09"
            << ""
            << "1.085"
            << "BUY"
            << ""
            << "TP must be above entry 1.09000 for BUY";
    }
    void levelsAgainstTheSide() {
        QFETCH(QString, entry);
        QFETCH(QString, sl);
        QFETCH(QString, tp);
        QFETCH(QString, side);
        QFETCH(QString, slMessage);
        QFETCH(QString, tpMessage);
        serve("/trades/open", J("{'status':'ok'}"));
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002}");
        QTRY_VERIFY(panel->buyButton()->isEnabled());
        if (!entry.isEmpty()) {
            click(button("orderTabLimit"));
            QLineEdit* input = this->entry()->field()->input();
            input->setFocus();
            input->selectAll();
            QTest::keyClicks(input, entry);
        }
        for (const auto& [name, text] :
             {std::pair{"stopLossField", sl}, std::pair{"takeProfitField", tp}}) {
            if (text.isEmpty())
                continue;
            click(optional(name)->checkBox());
            optional(name)->field()->input()->setFocus();
            QTest::keyClicks(optional(name)->field()->input(), text);
        }
        click(side == "BUY" ? panel->buyButton() : panel->sellButton());
        if (slMessage.isEmpty() && tpMessage.isEmpty()) {
            QTRY_VERIFY(lastOrderBody().contains(J("'side':'") + side + J("'")));
            const QJsonObject sent = shared_state_testing::parse(lastOrderBody()).toObject();
            QCOMPARE(sent["sl"].toDouble(), sl.toDouble());
            QCOMPARE(sent["tp"].toDouble(), tp.toDouble());
            QTRY_VERIFY(!panel->isSubmitting());
            return;
        }
        QCOMPARE(messageUnder("stopLossMessage"), slMessage);
        QCOMPARE(messageUnder("takeProfitMessage"), tpMessage);
        QVERIFY(!panel->isSubmitting());
        QVERIFY(f.sim->lastRequest("/trades/open").isEmpty());
    }

    // A keyboard that gives a decimal comma and Arabic-Indic digits: the fields show the
    // number in the form that is sent, and the order carries it.
    void nativeDigitsAndCommaAreSent() {
        serve("/trades/open", J("{'status':'ok'}"));
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002}");
        QTRY_VERIFY(panel->buyButton()->isEnabled());
        QLineEdit* volume = panel->findChild<ticket::VolumeRow*>()->field();
        volume->setFocus();
        volume->selectAll();
        testing::typeText(volume, QStringLiteral("\u0660,\u0660\u0665")); // "٠,٠٥"
        QCOMPARE(volume->text(), QString("0.05"));
        auto* sl = optional("stopLossField");
        click(sl->checkBox());
        sl->field()->input()->setFocus();
        testing::typeText(sl->field()->input(), QStringLiteral("\u0661\u066B\u0660\u0669"));
        QCOMPARE(panel->stopLossText(), QString("1.09"));
        click(panel->buyButton());
        QTRY_COMPARE(lastOrderBody(), J("{'accountId':4,'symbol':'EURUSD','side':'BUY',"
                                        "'volumeLots':0.05,'sl':1.09,'tp':null}"));
        QCOMPARE(panel->volume(), 0.05);
    }

    // Leaving the field takes the volume too; a bad text leaves it with the message.
    void volumeCommitsOnFocusLoss() {
        openLoaded("'EURUSD':{'bid':1.1,'ask':1.1002}");
        QLineEdit* field = panel->findChild<ticket::VolumeRow*>()->field();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "0.25");
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(!field->hasFocus());
        QCOMPARE(panel->volume(), 0.25);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, ".");
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(panel->volume(), 0.25);
        QCOMPARE(messageUnder("volumeMessage"), QString("Invalid volume"));
    }

    // Two presses within the double-click interval are one gesture, one order; presses further
    // apart are two. The answer is fast, so only the interval keeps the second press out.
    void onePressOneOrder_data() {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("positions");
        QTest::newRow("40 ms") << 40 << 1;
        QTest::newRow("200 ms") << 200 << 1;
        QTest::newRow("1 s") << 1000 << 2;
    }
    void onePressOneOrder() {
        QFETCH(int, gapMs);
        QFETCH(int, positions);
        QVERIFY(doubleClick() > 200ms && doubleClick() < 1000ms);
        openLive();
        click(panel->buyButton());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isSubmitting(), 8000);
        QCOMPARE(positionsAtTheStandIn().size(), 1);
        f.clock->advance(std::chrono::milliseconds(gapMs));
        click(panel->buyButton());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isSubmitting(), 8000);
        QCOMPARE(positionsAtTheStandIn().size(), positions);
    }

    // The ticket beside the trades pane, against a stand-in whose prices stand still.
    DesktopTradesTable* openWithTable() {
        f.sim->freeze(true);
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        panel = new Panel("EURUSD");
        auto* table = new DesktopTradesTable([](const QString&) {});
        column->addWidget(panel, 1);
        column->addWidget(table, 1);
        window->resize(1000, 1100);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        QApplication::setActiveWindow(window.get());
        return table;
    }

    // Every order sent from now on is kept back at the stand-in, its answer past a short client
    // limit: the orders' outcome is unknown. Returns the hold.
    qint64 holdOrdersPastTheDeadline() {
        ApiClient& client = ApiService::instance().mainClient();
        ClientTimeouts shortLimit = ApiService::mainTimeouts;
        shortLimit.actionTotal = 300ms;
        client.setTimeouts(shortLimit);
        return f.sim->hold("/trades/open", "POST");
    }

    // An order whose answer does not come is not reported as failed: the ticket says so, stays
    // busy while the trades pane reads the positions again, and keeps saying that the result is
    // unknown until the back end answers for it. The order is carried out once; once the ticket
    // says so, a deliberate second press is a new order.
    void noAnswerIsCheckedUntilTheBackEndAnswers() {
        DesktopTradesTable* table = openWithTable();
        QVERIFY(table);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isLoadingAccounts(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(panel->buyButton()->isEnabled(), 8000);

        const qint64 order = holdOrdersPastTheDeadline();
        const qint64 reRead = f.sim->hold("/trades/open", "GET", 1);
        click(panel->buyButton());
        QVERIFY(f.sim->waitUntilHeld(order));
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        QVERIFY(f.sim->waitUntilHeld(reRead));

        QCOMPARE(snackText(), outcome::noAnswer("positions"));
        SnackBar* notice = SnackBar::current(panel);
        QVERIFY(notice && notice->isVisible());
        QVERIFY(notice->background() != AppColors::current().negative);
        QVERIFY(panel->isSubmitting());
        QVERIFY(!panel->buyButton()->isEnabled());
        click(panel->buyButton()); // busy: ignored

        // The pane's read ends while the order is still held: still unknown, and said so.
        QCOMPARE(f.sim->release(reRead), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isSubmitting(), 8000);
        QTRY_COMPARE(snackText(), outcome::stillUnknown("BUY EURUSD \u2022 0.01 lot"));
        QCOMPARE(positionsAtTheStandIn().size(), 0);

        // The order acts; the ticket learns it from the back end and says it is done.
        QVERIFY(f.sim->release(order) >= 1);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), QString("BUY EURUSD \u2022 0.01 lot"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(table->openTrades().size(), 1, 8000);
        QCOMPARE(positionsAtTheStandIn().size(), 1);

        // A deliberate second press of the same order is a new order.
        f.clock->advance(doubleClick());
        click(panel->buyButton());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isSubmitting(), 8000);
        QTRY_COMPARE_WITH_TIMEOUT(positionsAtTheStandIn().size(), 2, 8000);
    }

    // Pressed again while the first order's outcome is still unknown, the same order is a retry
    // of it: the ticket says so, and the back end carries it out once.
    void aRetryWhileUnknownIsTheSameOrder() {
        DesktopTradesTable* table = openWithTable();
        QVERIFY(table);
        QTRY_VERIFY_WITH_TIMEOUT(panel->buyButton()->isEnabled(), 8000);
        const qint64 order = holdOrdersPastTheDeadline();
        click(panel->buyButton());
        QVERIFY(f.sim->waitUntilHeld(order));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isSubmitting(), 8000);
        QTRY_COMPARE(snackText(), outcome::stillUnknown("BUY EURUSD \u2022 0.01 lot"));

        f.clock->advance(doubleClick());
        click(panel->buyButton());
        QCOMPARE(snackText(), outcome::retrying("BUY EURUSD \u2022 0.01 lot"));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isSubmitting(), 8000);
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);

        QVERIFY(f.sim->release(order) >= 2);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), QString("BUY EURUSD \u2022 0.01 lot"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(table->openTrades().size(), 1, 8000);
        QCOMPARE(positionsAtTheStandIn().size(), 1);
    }

    // A BUY LIMIT whose answer was lost is placed once the back end answers for it; the user
    // cancels it in the trades pane, and the same order placed again is a new order and listed.
    void aCancelledPendingOrderPlacedAgainIsListed() {
        DesktopTradesTable* table = openWithTable();
        QVERIFY(table);
        QTRY_VERIFY_WITH_TIMEOUT(panel->buyButton()->isEnabled(), 8000);
        click(button("orderTabLimit"));
        QCOMPARE(panel->orderType(), Panel::OrderType::limit);
        QTRY_VERIFY(panel->buyButton()->isEnabled());

        const qint64 order = holdOrdersPastTheDeadline();
        click(panel->buyButton());
        QVERIFY(f.sim->waitUntilHeld(order));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isSubmitting(), 8000);
        QTRY_COMPARE(snackText(), outcome::stillUnknown("BUY EURUSD \u2022 0.01 lot"));
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        QVERIFY(f.sim->release(order) >= 1);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), QString("BUY EURUSD \u2022 0.01 lot"), 8000);
        QTRY_COMPARE_WITH_TIMEOUT(table->pendingOrders().size(), 1, 8000);
        QCOMPARE(ordersAtTheStandIn().size(), 1);
        QCOMPARE(ActionKeys::instance().size(), 0);

        QTest::mouseClick(table->findChild<QWidget*>("tab:pending"), Qt::LeftButton);
        trades_table::TradesGrid* grid = table->ordersGrid();
        QTRY_VERIFY(grid->isVisible());
        QTRY_COMPARE(grid->rowCount(), 1);
        testing::drainEvents();
        const QPoint cancel = grid->cellRect(0, 8).center();
        QTest::mouseMove(grid->viewport(), cancel);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cancel);
        QTRY_COMPARE_WITH_TIMEOUT(table->pendingOrders().size(), 0, 8000);
        QCOMPARE(ordersAtTheStandIn().size(), 0);

        f.clock->advance(doubleClick());
        click(panel->buyButton());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isSubmitting(), 8000);
        QTRY_COMPARE(snackText(), QString("BUY EURUSD \u2022 0.01 lot"));
        QCOMPARE(ordersAtTheStandIn().size(), 1);
        // The pane's next poll lists it.
        f.clock->advance(3s);
        QTRY_COMPARE_WITH_TIMEOUT(table->pendingOrders().size(), 1, 8000);
    }

    // The back end falls silent on every trading path while an order is pressed: at the
    // order's deadline the ticket says that its result is unknown, and keeps saying so while the
    // check of the positions cannot be answered either; its retries go out with the order's key.
    // Once the back end answers again the position is shown and the order carried out once.
    void anOrderPressedDuringAFreezeIsCarriedOutOnce() {
        DesktopTradesTable* table = openWithTable();
        QVERIFY(table);
        QTRY_VERIFY_WITH_TIMEOUT(panel->buyButton()->isEnabled(), 8000);

        ClientTimeouts shortLimit = ApiService::mainTimeouts;
        shortLimit.total = 400ms;
        shortLimit.actionTotal = 300ms;
        ApiService::instance().mainClient().setTimeouts(shortLimit);
        const qint64 freeze = f.sim->hold("/trades*");
        click(panel->buyButton());
        QVERIFY(f.sim->waitUntilHeld(freeze));
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), outcome::noAnswer("positions"), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isSubmitting(), 8000);
        QTRY_COMPARE(snackText(), outcome::stillUnknown("BUY EURUSD \u2022 0.01 lot"));
        SnackBar* notice = SnackBar::current(panel);
        QVERIFY(notice && notice->isVisible());
        QVERIFY(notice->background() != AppColors::current().negative);
        QCOMPARE(table->openTrades().size(), 0);
        // Pressed again while nothing answers: a retry of the same order.
        f.clock->advance(doubleClick());
        click(panel->buyButton());
        QCOMPARE(snackText(), outcome::retrying("BUY EURUSD \u2022 0.01 lot"));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isSubmitting(), 8000);

        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        QVERIFY(f.sim->release(freeze) >= 2);
        QTRY_COMPARE_WITH_TIMEOUT(snackText(), QString("BUY EURUSD \u2022 0.01 lot"), 8000);
        QTRY_COMPARE_WITH_TIMEOUT(table->openTrades().size(), 1, 8000);
        QTRY_COMPARE(ActionKeys::instance().size(), 0);
        QCOMPARE(positionsAtTheStandIn().size(), 1);
    }
};

BRENVOX_TEST_MAIN(TestBuySellPanel)

} // namespace buy_sell_panel_suite

#include "tst_buy_sell_panel.moc"
