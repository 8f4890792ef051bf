// The trades tab offscreen at phone size against the stand-in: the shown account and its
// automatic choice, the dashboard, the tabs, summary and lists, pull to refresh, and orders from
// the new-order sheet.

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "platform/preferences.h"
#include "providers/account_overview.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/trades/trades_screen.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/segmented_tabs.h"
#include "widgets/snack_bar.h"

#include "trades_tab_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

namespace trades_screen_suite {

using namespace std::chrono_literals;
using namespace shared_state_testing;
using trades_tab::d;
using trades_tab::money;

namespace {

// The tab with the sheets of the header written down as they open.
class RecordingTrades : public TradesScreen {
public:
    using TradesScreen::TradesScreen;
    QStringList opened;

protected:
    void showAccountSwitch() override { opened << "accounts"; }
    void openSortDrawer() override { opened << "sort"; }
    void showSmartCloseSheet(const QList<QJsonObject>& positions) override {
        opened << QString("close %1").arg(positions.size());
    }
};

} // namespace

class TestTradesScreen : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<QWidget> window;
    RecordingTrades* page = nullptr;

    RecordingTrades& show() {
        window = std::make_unique<QWidget>();
        window->resize(390, 844);
        page = new RecordingTrades(window.get());
        page->resize(390, 844);
        window->show();
        testing::drainEvents();
        return *page;
    }

    template <class T = QWidget> T* part(const char* name) { return window->findChild<T*>(name); }

    bool nextSnapshot() {
        return trades_tab_testing::nextSnapshot(f,
                                                {"/overview", "/trades/open", "/trades/pending"});
    }

    void setAccount(qint64 id, const QJsonObject& changes) {
        QJsonObject body = changes;
        body["accountId"] = id;
        QVERIFY(!f.sim->control("POST", "/account", body).isUndefined());
    }

    bool open(qint64 account, const QString& symbol, double lots = 0.1) {
        return testing::await(ApiService::instance().openTrade(account, symbol, "BUY", lots,
                                                               std::nullopt, std::nullopt));
    }

    QString figure(const QString& label) {
        QWidget* cell = window->findChild<QWidget*>("figure_" + label);
        return cell && cell->isVisibleTo(page) ? cell->findChild<QLabel*>("value")->text()
                                               : QString();
    }
    QColor figureColour(const QString& label) {
        return window->findChild<QWidget*>("figure_" + label)
            ->findChild<QLabel*>("value")
            ->palette()
            .color(QPalette::WindowText);
    }
    void tapTab(int index) {
        auto* tabs = part<ui_kit::SegmentedTabs>("tradesTabBar");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    QString snack() {
        SnackBar* bar = SnackBar::current(page);
        return bar ? bar->message() : QString();
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(44));
    }
    void init() { f.freshRun(); }
    void cleanup() {
        window.reset();
        page = nullptr;
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- The shown account ---------------------------------------------------------------------

    // With none selected the richest trading account is shown and selected without being
    // stored; an archived selection is replaced the same way.
    void automaticChoice() {
        QVERIFY(f.signIn());
        const qint64 standard = f.accountId("STANDARD");
        const qint64 raw = f.accountId("RAW");
        const qint64 demo = f.accountId("DEMO");
        setAccount(standard, {{"balance", 500}});
        setAccount(raw, {{"balance", 2000}});
        setAccount(demo, {{"balance", 1000}});
        show();
        QTRY_COMPARE(f.scope->read(selectedAccountProvider), raw);
        QCOMPARE(page->accountLabel(), QString("Raw Spread #%1").arg(7000000 + raw));
        QVERIFY(!platform::Preferences::instance().contains("selected_account_id"));

        f.scope->notifier(selectedAccountProvider).select(demo);
        testing::drainEvents();
        QCOMPARE(page->accountLabel(), QString("Demo #%1").arg(7000000 + demo));
        setAccount(demo, {{"archived", true}});
        f.scope->invalidate(userAccountsProvider);
        QTRY_COMPARE(f.scope->read(selectedAccountProvider), raw);
        QCOMPARE(platform::Preferences::instance().getInt("selected_account_id"),
                 std::optional<qint64>(demo));
    }

    void signedOutShowsNoAccount() {
        show();
        QCOMPARE(page->accountLabel(), QString("Select Account"));
        QCOMPARE(part<QLabel>("floatingPnl")->text(), QString("+$0.00"));
        QCOMPARE(window->findChild<QStackedWidget*>()->currentWidget()->objectName(),
                 QString("positionsEmpty"));
    }

    // --- Dashboard -----------------------------------------------------------------------------

    void dashboard() {
        QVERIFY(f.signIn());
        const qint64 standard = f.accountId("STANDARD");
        setAccount(standard, {{"credit", 25}});
        f.scope->notifier(selectedAccountProvider).select(standard);
        show();
        QVERIFY(nextSnapshot());
        QVERIFY(!part("dashboardFigures")->isVisible());
        QVERIFY(!part("closeAction")->isVisible()); // no position to close

        // A tap on the panel that no control takes toggles the figures.
        QTest::mouseClick(part("dashboard"), Qt::LeftButton, {},
                          part("floatingPnl")->geometry().center());
        QVERIFY(part("dashboardFigures")->isVisible());
        QVERIFY(page->isDashboardExpanded());
        QCOMPARE(figure("Balance"), QString("$10000.00"));
        QCOMPARE(figure("Credit"), QString("$25.00"));
        QCOMPARE(figureColour("Credit"), QColor(0xFFFFD700));
        QCOMPARE(figure("Bonus"), QString());
        QCOMPARE(figure("Margin Level"), QString("∞"));
        QCOMPARE(figureColour("Margin Level"),
                 withOpacity(AppColors::current().textSecondary, 0.8));

        // The header's controls open their sheets and leave the panel as it is.
        QVERIFY(open(standard, "EURUSD"));
        QVERIFY(nextSnapshot());
        QVERIFY(part("closeAction")->isVisible());
        QTest::mouseClick(part("accountLabel"), Qt::LeftButton);
        QTest::mouseClick(part("sortAction"), Qt::LeftButton);
        QTest::mouseClick(part("closeAction"), Qt::LeftButton);
        QCOMPARE(page->opened, (QStringList{"accounts", "sort", "close 1"}));
        QVERIFY(page->isDashboardExpanded());
        QCOMPARE(figure("Margin"), money(d(page->shownAccount()["margin"])));
        QVERIFY(figure("Margin Level").endsWith("%"));
        QTest::mouseClick(part("dashboard"), Qt::LeftButton, {},
                          part("floatingPnl")->geometry().center());
        QTRY_VERIFY(!part("dashboardFigures")->isVisible());
        QVERIFY(!page->isDashboardExpanded());
    }

    // --- Tabs, summary and lists ---------------------------------------------------------------

    void listsAndSummary() {
        QVERIFY(f.signIn());
        const qint64 standard = f.accountId("STANDARD");
        f.scope->notifier(selectedAccountProvider).select(standard);
        QVERIFY(open(standard, "EURUSD"));
        show();
        QVERIFY(nextSnapshot());
        QCOMPARE(page->openPositions().size(), 1);
        QVERIFY(!part("compactSummary")->isVisible());

        // A day later a second position: it is the latest, so it comes first.
        f.sim->advance(24 * 3600);
        QVERIFY(open(standard, "GBPUSD", 0.2));
        QVERIFY(nextSnapshot());
        QCOMPARE(page->openPositions().size(), 2);
        QCOMPARE(page->openPositions()[0]["symbol"].toString(), QString("GBPUSD"));
        QVERIFY(part("compactSummary")->isVisible());
        QCOMPARE(part<QLabel>("summaryCount")->text(), QString("2 pos  0.30L"));
        QVERIFY(part<QLabel>("summaryBest")->text().startsWith("▲"));
        QCOMPARE(part("positionsList")->findChildren<QWidget*>("tradeCard").size(), 2);

        // Another tab clears the swipe and the expansion, and the summary goes.
        page->setSwiped("1", "left");
        page->setExpandedId("2");
        tapTab(1);
        QCOMPARE(page->tabIndex(), 1);
        QVERIFY(!page->swipedId() && !page->swipeSide() && !page->expandedId());
        QVERIFY(!part("compactSummary")->isVisible());
        QCOMPARE(window->findChild<QStackedWidget*>()->currentWidget()->objectName(),
                 QString("pendingEmpty"));
        QVERIFY(testing::visibleTexts(page).contains("No pending orders"));
        tapTab(0);
        QVERIFY(!page->swipedId() && !page->expandedId());
        page->setSwiped("1", "right");
        tapTab(0); // the tab already shown
        QVERIFY(!page->swipedId());
        QCOMPARE(window->findChild<QStackedWidget*>()->currentWidget()->objectName(),
                 QString("positionsList"));
    }

    // A silent feed dims every figure that follows the quotes (floating P/L, Equity, Free Margin,
    // Margin Level, the summary's best and worst, each card's P/L and current price) and leaves
    // the back end's own figures as they were; the next answer brings the colours back.
    void staleFeedDimsWhatFollowsTheQuotes() {
        // Prices held still: the clock moved to make the feed silent would otherwise move the
        // market, and the next poll the positions' profit with it.
        f.sim->freeze(true);
        const auto thaw = qScopeGuard([this] { f.sim->freeze(false); });
        QVERIFY(f.signIn());
        const qint64 standard = f.accountId("STANDARD");
        f.scope->notifier(selectedAccountProvider).select(standard);
        QVERIFY(open(standard, "EURUSD"));
        QVERIFY(open(standard, "GBPUSD", 0.2));
        show();
        QVERIFY(nextSnapshot());
        auto& health = f.scope->notifier(feedHealthProvider);
        health.answered();
        testing::drainEvents();
        QVERIFY(!f.scope->read(feedHealthProvider).stale);
        QTest::mouseClick(part("dashboard"), Qt::LeftButton, {},
                          part("floatingPnl")->geometry().center());
        QVERIFY(part("dashboardFigures")->isVisible());
        // The card on show of the EURUSD position, looked up each time: the list hides and
        // drops cards as it places them.
        const auto shownCard = [&]() -> QWidget* {
            for (auto* card : part("positionsList")->findChildren<QWidget*>("tradeCard")) {
                if (card->isVisible() &&
                    card->findChild<QLabel*>("symbol")->text() == QLatin1String("EURUSD"))
                    return card;
            }
            return nullptr;
        };
        QVERIFY(shownCard());
        // How far the pixels of a label of the card stand out from the card under it (the pixel
        // at the label's corner), summed.
        const auto cardInk = [&](const char* name) {
            QWidget* card = shownCard();
            QImage image(card->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(AppColors::current().pageBackground);
            card->render(&image, {}, {}, QWidget::DrawChildren);
            auto* label = card->findChild<QLabel*>(name);
            const QRect box(label->mapTo(card, QPoint()), label->size());
            const QColor under = image.pixelColor(box.topLeft());
            qint64 sum = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QColor px = image.pixelColor(x, y);
                    sum += qAbs(px.red() - under.red()) + qAbs(px.green() - under.green()) +
                           qAbs(px.blue() - under.blue());
                }
            return sum;
        };
        const auto colour = [&](const char* name) {
            return part<QLabel>(name)->palette().color(QPalette::WindowText);
        };
        const QStringList quoted{"Equity", "Free Margin", "Margin Level"};
        const auto alphas = [&] {
            QList<int> all{colour("floatingPnl").alpha(), colour("summaryBest").alpha(),
                           colour("summaryWorst").alpha(), figureColour("Balance").alpha()};
            for (const QString& label : quoted)
                all << figureColour(label).alpha();
            return all;
        };
        const QList<int> live = alphas();
        const qint64 livePnl = cardInk("pnl"), liveCurrent = cardInk("currentPrice");
        const qint64 liveSymbol = cardInk("symbol");
        QVERIFY(livePnl > 0 && liveCurrent > 0 && liveSymbol > 0);

        // The feed falls silent: its requests are held from here, so no late answer makes it
        // live again while the case looks.
        const qint64 silent = f.sim->hold("/feed/bulk");
        bool held = false;
        for (int i = 0; i < 3 && !held; ++i) {
            f.clock->advance(market::feedPeriod);
            held = f.sim->waitUntilHeld(silent);
        }
        QVERIFY(held);
        for (int i = 0; i < 7; ++i)
            health.polled();
        QVERIFY(f.scope->read(feedHealthProvider).stale);
        QTRY_VERIFY(colour("floatingPnl").alpha() < live[0]);
        const QList<int> stale = alphas();
        for (int i : {0, 1, 2, 4, 5, 6})
            QVERIFY2(stale[i] == qRound(live[i] * kStalePriceOpacity),
                     qPrintable(QString::number(i)));
        QCOMPARE(stale[3], live[3]); // the balance is the back end's, not the quotes'
        for (const auto& [ink, before] : {std::pair{cardInk("pnl"), livePnl},
                                          std::pair{cardInk("currentPrice"), liveCurrent}}) {
            const double ratio = double(ink) / double(before);
            QVERIFY2(ratio > 0.2 && ratio < 0.6, qPrintable(QString::number(ratio)));
        }
        QCOMPARE(cardInk("symbol"), liveSymbol);

        health.answered();
        QTRY_COMPARE(alphas(), live);
        QTRY_COMPARE(cardInk("pnl"), livePnl);
        f.sim->release(silent);
    }

    // A snapshot of the account selected before counts as none: right after a switch the old
    // account's positions are not listed.
    void switchHidesTheOldAccountsLists() {
        QVERIFY(f.signIn());
        const qint64 standard = f.accountId("STANDARD");
        f.scope->notifier(selectedAccountProvider).select(standard);
        QVERIFY(open(standard, "EURUSD"));
        show();
        QVERIFY(nextSnapshot());
        QCOMPARE(page->openPositions().size(), 1);
        f.scope->notifier(selectedAccountProvider).select(f.accountId("RAW"));
        testing::drainEvents();
        QVERIFY(page->openPositions().isEmpty());
        QCOMPARE(d(page->shownAccount()["balance"]), 10000.0);
    }

    // Pulling the list asks for the accounts and a new overview, and the spinner stays half a
    // second; an empty list has nothing to pull.
    void pullToRefresh() {
        QVERIFY(f.signIn());
        const qint64 standard = f.accountId("STANDARD");
        f.scope->notifier(selectedAccountProvider).select(standard);
        QVERIFY(open(standard, "EURUSD"));
        show();
        QVERIFY(nextSnapshot());
        auto* pull = qobject_cast<ui_kit::PullToRefresh*>(
            window->findChild<QStackedWidget*>()->currentWidget());
        QVERIFY(pull);
        QCOMPARE(pull->objectName(), QString("positionsList"));
        // Half-way to the next poll, the pull starts the overview afresh: its next snapshot
        // comes a whole period after the pull, and the old poll never runs.
        f.clock->advance(account_overview::pollPeriod / 2);
        AnswerCounter accounts("/app/accounts");
        AnswerCounter overviews("/overview");
        pull->refresh();
        QTRY_VERIFY(accounts.count() > 0);
        QVERIFY(pull->isRefreshing());
        f.clock->advance(499ms);
        testing::drainEvents();
        QVERIFY(pull->isRefreshing());
        f.clock->advance(1ms);
        QTRY_VERIFY(!pull->isRefreshing());
        f.clock->advance(account_overview::pollPeriod - 500ms);
        QTRY_VERIFY(overviews.count() > 0);
        testing::drainEvents();
        QCOMPARE(overviews.count(), 1);
        QCOMPARE(page->openPositions().size(), 1);

        tapTab(1);
        QWidget* empty = window->findChild<QStackedWidget*>()->currentWidget();
        QCOMPARE(empty->objectName(), QString("pendingEmpty"));
        for (QWidget* w = empty; w; w = w->parentWidget())
            QVERIFY(!qobject_cast<ui_kit::PullToRefresh*>(w));
    }

    // --- Orders --------------------------------------------------------------------------------

    // Two presses while the first order is out send one order; on success the sheet closes.
    void oneOrderAtATime() {
        QVERIFY(f.signIn());
        const qint64 standard = f.accountId("STANDARD");
        f.scope->notifier(selectedAccountProvider).select(standard);
        show();
        QTest::mouseClick(part("addAction"), Qt::LeftButton);
        auto* sheet = page->newOrderSheet();
        QVERIFY(sheet);
        QTest::keyClicks(sheet->findChild<QLineEdit*>("symbolField"), "EURUSD");
        RequestCounter orders(*f.sim, "/trades/open");
        const qint64 hold = f.sim->hold("/trades/open", "POST");
        orders.arm();
        auto* buy = sheet->findChild<QAbstractButton*>("buyButton");
        QTest::mouseClick(buy, Qt::LeftButton);
        QTest::mouseClick(buy, Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(hold));
        QVERIFY(!buy->isEnabled());
        f.sim->release(hold);
        QTRY_COMPARE(snack(), QString("BUY EURUSD"));
        QCOMPARE(orders.seen(), 1);
        QTRY_VERIFY(!page->newOrderSheet());
        QCOMPARE(SnackBar::current(page)->background(), AppColors::current().positive);
    }

    // A refused order keeps the sheet open with what was typed.
    void refusedOrderKeepsTheSheet() {
        QVERIFY(f.signIn());
        f.scope->notifier(selectedAccountProvider).select(f.accountId("STANDARD"));
        QVERIFY(!f.sim->control("POST", "/market", {{"symbol", "EURUSD"}, {"open", false}})
                     .isUndefined());
        show();
        page->openNewOrderDrawer();
        auto* sheet = page->newOrderSheet();
        QTest::keyClicks(sheet->findChild<QLineEdit*>("symbolField"), "EURUSD");
        sheet->findChild<QLineEdit*>("volumeField")->setText("0.3");
        QTest::mouseClick(sheet->findChild<QAbstractButton*>("buyButton"), Qt::LeftButton);
        QTRY_COMPARE(snack(), QString("Failed: Market closed"));
        QCOMPARE(SnackBar::current(page)->background(), AppColors::current().negative);
        QCOMPARE(page->newOrderSheet(), sheet);
        QCOMPARE(sheet->findChild<QLineEdit*>("volumeField")->text(), QString("0.3"));
        QVERIFY(sheet->findChild<QAbstractButton*>("buyButton")->isEnabled());
        f.sim->control("POST", "/market", {{"open", true}});
    }

    void pendingOrderBody() {
        QVERIFY(f.signIn());
        f.scope->notifier(selectedAccountProvider).select(f.accountId("STANDARD"));
        f.sim->setPrice("EURUSD", 1.1);
        show();
        page->openNewOrderDrawer();
        auto* sheet = page->newOrderSheet();
        QTest::keyClicks(sheet->findChild<QLineEdit*>("symbolField"), "EURUSD");
        sheet->findChild<QComboBox*>("orderType")->setCurrentText("Buy Limit");
        sheet->findChild<QLineEdit*>("entryField")->setText("1.0800");
        QTest::mouseClick(sheet->findChild<QAbstractButton*>("placeOrderButton"), Qt::LeftButton);
        QTRY_COMPARE(snack(), QString("BUY EURUSD"));
        const QJsonObject body =
            parse(f.sim->lastRequest("/trades/open")["body"].toString()).toObject();
        QCOMPARE(body["side"].toString(), QString("BUY"));
        QCOMPARE(body["orderType"].toString(), QString("LIMIT"));
        QCOMPARE(body["entryPrice"].toDouble(), 1.08);
        QCOMPARE(body["symbol"].toString(), QString("EURUSD"));
    }

    void noAccountSelected() {
        show();
        page->openNewOrderDrawer();
        auto* sheet = page->newOrderSheet();
        QTest::keyClicks(sheet->findChild<QLineEdit*>("symbolField"), "EURUSD");
        QTest::mouseClick(sheet->findChild<QAbstractButton*>("sellButton"), Qt::LeftButton);
        QCOMPARE(snack(), QString("Select an account first"));
        QCOMPARE(page->newOrderSheet(), sheet);
        QVERIFY(f.sim->lastRequest("/trades/open").isEmpty());
    }
};

BRENVOX_TEST_MAIN(TestTradesScreen)

} // namespace trades_screen_suite

#include "tst_trades_screen.moc"
