// The trades tab's cards and sheets offscreen at phone size against the stand-in: swipes of
// known speed, taps, cards kept across rebuilds, the copy menu, the chart page, the sort sheet
// and the account-switch sheet.

#include "app/app_theme.h"
#include "app/main_screen.h"
#include "app/my_app.h"
#include "app/navigator.h"
#include "app/phone_tab_bar.h"
#include "app/translations.h"
#include "platform/clipboard.h"
#include "platform/preferences.h"
#include "providers/account_overview.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_screen.h"
#include "screens/profile/language_screen.h"
#include "screens/profile/settings_screen.h"
#include "screens/trades/trade_card.h"
#include "screens/trades/trades_screen.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/bottom_sheet.h"
#include "widgets/page_header.h"
#include "widgets/segmented_tabs.h"
#include "widgets/snack_bar.h"

#include "trades_tab_fixture.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

namespace trade_cards_suite {

using namespace std::chrono_literals;
using namespace shared_state_testing;
using trades_tab::ItemCard;

// Each test signs in, puts trades or canned answers into the simulator, builds the page with
// show() and pushes data through with nextSnapshot(). Cards are then looked up by trade id, and
// the checks read both the widgets and the page's own state. One fixture serves the whole suite:
// it is started once, and init() and cleanup() bracket every test with a fresh run. Data arrives
// asynchronously, so checks that depend on it use the QTRY macros, while state the page changes at
// once is compared directly.
class TestTradeCards : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    // Declared after the fixture, so that if a test object dies with a navigator still alive, the
    // widgets go before the fixture they read from.
    std::unique_ptr<Navigator> navigator;
    // Not owned here. It points into the navigator's tree, or in the language test into a local
    // MyApp, so it is valid no longer than they are, and cleanup() sets it to null.
    TradesScreen* page = nullptr;

    // The new page is stored in the member as the argument is evaluated, so the other helpers can
    // use it as soon as this returns. The call fills navigator.
    TradesScreen& show() {
        return trades_tab_testing::showOnPhone(navigator, page = new TradesScreen);
    }

    // Returns a bool and checks nothing itself, so callers wrap it in QVERIFY to stop at the line
    // that failed.
    bool nextSnapshot() {
        return trades_tab_testing::nextSnapshot(f,
                                                {"/overview", "/trades/open", "/trades/pending"});
    }

    // The id is written after the changes are copied, so it wins over an accountId among them. A
    // failed QVERIFY here marks the test as failed but leaves only this helper; the calling test
    // runs on.
    void setAccount(qint64 id, const QJsonObject& changes) {
        QJsonObject body = changes;
        body["accountId"] = id;
        QVERIFY(!f.sim->control("POST", "/account", body).isUndefined());
    }

    // Opens buys only. Without entry and type it is a market position; with both, as in
    // open(standard, "EURUSD", 0.2, 0.5, "LIMIT"), it becomes a pending order.
    bool open(qint64 account, const QString& symbol, double lots = 0.1,
              std::optional<double> entry = std::nullopt,
              std::optional<QString> type = std::nullopt) {
        return testing::await(ApiService::instance().openTrade(
            account, symbol, "BUY", lots, std::nullopt, std::nullopt, entry, type));
    }

    // A signed-in user with positions on EURUSD and GBPUSD and a EURUSD buy limit, shown.
    void showWithItems() {
        QVERIFY(f.signIn());
        const qint64 standard = f.accountId("STANDARD");
        // The account is chosen before the page is built, so the tab does not pick one by itself
        // as it does in accountSheetRows().
        f.scope->notifier(selectedAccountProvider).select(standard);
        QVERIFY(open(standard, "EURUSD"));
        // Moves the simulator's time on between the two trades so that their open times differ.
        // With the default order of newest first, GBPUSD is row 0 and EURUSD row 1.
        f.sim->advance(3600);
        QVERIFY(open(standard, "GBPUSD"));
        // An entry of 0.5 lies far below the usual EURUSD rate, so the buy limit stays pending
        // instead of filling and turning into a third position.
        QVERIFY(open(standard, "EURUSD", 0.2, 0.5, "LIMIT"));
        show();
        QVERIFY(nextSnapshot());
        QTRY_COMPARE(page->openPositions().size(), 2);
        QTRY_COMPARE(page->pendingOrders().size(), 1);
    }

    // Reads the list in its current sort order, so the same row can give another id after a
    // re-sort. The row must exist: wait for the list's size first.
    QString idAt(int row) const { return trades_tab::idText(page->openPositions()[row]); }

    // Hidden cards remain among the page's children, hence the visibility test. isVisibleTo(page)
    // asks whether the card is shown within the page, whether or not the page itself is on screen.
    // Null means that no card for the id is built and shown, for instance because its row is far
    // outside the view.
    ItemCard* card(const QString& id) const {
        for (ItemCard* c : page->findChildren<ItemCard*>()) {
            if (c->id() == id && c->isVisibleTo(page))
                return c;
        }
        return nullptr;
    }

    // A horizontal drag of `dx` px over `ms` milliseconds, released where it ends.
    static void drag(QWidget* w, int dx, int ms) {
        // Qt Test waits out each delay before it sends the event, so the delays set the speed.
        // drag(w, -60, 100) moves to -30 px after 50 ms and to -60 px after another 50 ms, about
        // 600 px/s, then releases at that point 1 ms later. Taking ms - ms / 2 for the second half
        // keeps the total right for odd values.
        const QPoint from = w->rect().center();
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, from + QPoint(dx / 2, 0), ms / 2);
        QTest::mouseMove(w, from + QPoint(dx, 0), ms - ms / 2);
        QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(dx, 0), 1);
    }

    // Finds hidden buttons as well, so a test that cares whether a button is uncovered also has to
    // check isVisible().
    static QAbstractButton* button(QWidget* w, const char* name) {
        return w->findChild<QAbstractButton*>(name);
    }

    // An empty text stands for no bar, so QTRY_COMPARE can call this repeatedly while the bar is
    // still to appear.
    QString snack() const {
        SnackBar* bar = SnackBar::current(page);
        return bar ? bar->message() : QString();
    }

    // The tabs are one widget that takes the click itself, so the point decides which tab is
    // chosen. Index 0 holds the positions and 1 the pending orders.
    void tapTab(int index) {
        auto* tabs = page->findChild<ui_kit::SegmentedTabs*>("tradesTabBar");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }

    // The button is looked up in the page but the sheet in the navigator, because the sheet is not
    // searched for among the page's children. Each try looks the sheet up again, and if the last
    // one finds nothing the result is null, which callers check with QVERIFY.
    QWidget* openSheet(const char* action, const char* content) {
        QTest::mouseClick(page->findChild<QWidget*>(action), Qt::LeftButton);
        QWidget* sheet = nullptr;
        [[maybe_unused]] const bool shown = QTest::qWaitFor(
            [&] {
                sheet = navigator->findChild<QWidget*>(content);
                return sheet && sheet->isVisible();
            },
            5000);
        return sheet;
    }

    // Keeps the order in which the labels stand in the widget tree; accountSheetRows() relies on
    // it to check that the richest account comes first.
    QStringList accountTitles(QWidget* sheet) const {
        QStringList out;
        for (QLabel* l : sheet->findChildren<QLabel*>("accountTitle"))
            out << l->text();
        return out;
    }

private slots:
    // If a check fails here, Qt Test runs none of the test functions, so they can take a started
    // fixture for granted.
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(45));
    }
    void init() { f.freshRun(); }
    void cleanup() {
        // The widgets go first, while the run they read from is still there, and the run is
        // finished last. Qt Test calls cleanup() after a failed test too, so the next one starts
        // without leftovers.
        navigator.reset();
        page = nullptr;
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // Swipes are decided by the speed at release; a tap while swiped only closes the swipe;
    // expansion and swipe survive the quotes and snapshots on the same card widgets.
    void swipeTapAndRebuilds() {
        showWithItems();
        const QString a = idAt(0);
        const QString b = idAt(1);
        // These pointers are kept for the whole test; comparing them with later lookups shows
        // whether the page kept its widgets or made new ones.
        ItemCard* cardA = card(a);
        ItemCard* cardB = card(b);
        QVERIFY(cardA && cardB);

        drag(cardA, -60, 100); // about 600 px/s to the left
        // The page, not the card, holds the swiped id and side, which is why one card's swipe can
        // close another's.
        QCOMPARE(page->swipedId(), std::optional<QString>(a));
        QCOMPARE(page->swipeSide(), std::optional<QString>("left"));
        QVERIFY(button(cardA, "swipeConfirm")->isVisible());
        QCOMPARE(button(cardA, "swipeConfirm")->text(), QString("CONFIRM"));
        // The card's face slides to its offset over time, so the final place is waited for. A
        // negative offset is to the left.
        QTRY_COMPARE(cardA->faceOffset(), -ItemCard::swipeShift);

        // About 250 px/s: no swipe, and the other card's swipe closes.
        drag(cardB, -50, 200);
        // Together with the first drag this brackets the threshold: 60 px in 100 ms swipes, while
        // 50 px in 200 ms does not, although the distances are nearly the same.
        QVERIFY(!page->swipedId() && !page->swipeSide());
        QTRY_COMPARE(cardA->faceOffset(), 0);
        QVERIFY(!button(cardA, "swipeConfirm")->isVisible());

        drag(cardB, 60, 100);
        QCOMPARE(page->swipeSide(), std::optional<QString>("right"));
        QVERIFY(button(cardB, "swipeEdit")->isVisible() &&
                button(cardB, "swipeChart")->isVisible());
        QTRY_COMPARE(cardB->faceOffset(), ItemCard::swipeShift);

        // Card B is the swiped one, yet a tap on card A closes it and leaves A unexpanded. The
        // second tap, with nothing swiped, expands A.
        QTest::mouseClick(cardA, Qt::LeftButton);
        QVERIFY(!page->swipedId());
        QVERIFY(!page->expandedId());
        QTest::mouseClick(cardA, Qt::LeftButton);
        QCOMPARE(page->expandedId(), std::optional<QString>(a));
        QVERIFY(cardA->findChild<QWidget*>("details")->isVisible());
        QVERIFY(testing::visibleTexts(cardA).contains("← swipe to close  •  swipe to edit →"));

        // Card A is now expanded and card B swiped, so both kinds of state are in play when the
        // new data arrives.
        drag(cardB, -60, 100);
        f.clock->advance(1s); // a quote tick
        QVERIFY(nextSnapshot());
        // Equal pointers show that the cards were updated in place. Recreated cards could look the
        // same and still lose a running gesture or animation.
        QCOMPARE(card(a), cardA);
        QCOMPARE(card(b), cardB);
        QVERIFY(cardA->isExpanded());
        QCOMPARE(cardB->swipeSide(), trades_tab::SwipeSide::left);

        // CONFIRM only closes the swipe until the close action exists.
        QTest::mouseClick(button(cardB, "swipeConfirm"), Qt::LeftButton);
        QVERIFY(!page->swipedId());

        // Pending orders swipe to CANCEL and expand with "Execute Now".
        tapTab(1);
        // Looked up after the tab change, because card() finds just the cards shown within the
        // page.
        ItemCard* order = card(trades_tab::idText(page->pendingOrders()[0]));
        QVERIFY(order);
        QVERIFY(testing::visibleTexts(order).contains("BUY Limit"));
        QVERIFY(testing::visibleTexts(order).contains("0.20L"));
        drag(order, -80, 100);
        QCOMPARE(button(order, "swipeConfirm")->text(), QString("CANCEL"));
        // As with positions, the first tap closes the swipe and the second expands the card.
        QTest::mouseClick(order, Qt::LeftButton);
        QTest::mouseClick(order, Qt::LeftButton);
        QVERIFY(button(order, "executeNow")->isVisible());
    }

    // A long list builds only the cards near the view; scrolling builds the ones that come
    // into it and drops those far above, and a card scrolled away and back keeps its expansion.
    void longListBuildsOnlyCardsInView() {
        QVERIFY(f.signIn());
        const qint64 standard = f.accountId("STANDARD");
        f.scope->notifier(selectedAccountProvider).select(standard);
        QJsonArray positions;
        // Ids run from 9000 to 9119 while profit falls from 120 to 1, so sorting by profit,
        // highest first, puts 9000 at the top and 9119 at the bottom. Their open times are all
        // equal, so a sort by time could not tell them apart.
        for (int i = 0; i < 120; ++i)
            positions.append(QJsonObject{{"id", 9000 + i},
                                         {"account_id", standard},
                                         {"symbol", "EURUSD"},
                                         {"side", "BUY"},
                                         {"volume_lots", 0.1},
                                         {"open_price", 1.08},
                                         {"profit", 120 - i},
                                         {"open_time", "2024-03-07T09:05:00Z"}});
        // The list answers the first reads, whichever of them the first build waits for.
        RequestCounter canned(*f.sim, "/trades/open");
        const QString body =
            QString::fromUtf8(QJsonDocument(QJsonObject{{"data", positions}}).toJson());
        canned.answer(200, body);
        canned.answer(200, body);
        show();
        QVERIFY(nextSnapshot());
        QTRY_COMPARE(page->openPositions().size(), 120);
        // False means descending. The order has to be settled before the checks below name the
        // first and the last card.
        page->setSort("profit", false);
        testing::drainEvents();

        // Collects the ids of the cards that exist and are shown, which is what tells a partly
        // built list from a full one.
        const auto built = [this] {
            QStringList ids;
            for (ItemCard* c : page->findChildren<ItemCard*>()) {
                if (c->isVisibleTo(page))
                    ids << c->id();
            }
            return ids;
        };
        const QStringList first = built();
        QVERIFY(first.contains("9000"));
        // The bounds are loose because the number built depends on the heights of cards and view.
        // 120 would mean that the whole list was built, and a handful that the view was not
        // filled.
        QVERIFY2(first.size() > 5 && first.size() < 60, qPrintable(QString::number(first.size())));
        QVERIFY(!first.contains("9119"));
        QTest::mouseClick(card("9000"), Qt::LeftButton);
        QCOMPARE(page->expandedId(), std::optional<QString>("9000"));

        // Starting from the positions' list makes sure that its own scroll area is found and not
        // another one on the page.
        auto* list = page->findChild<QWidget*>("positionsList")->findChild<QScrollArea*>();
        QScrollBar* bar = list->verticalScrollBar();
        bar->setValue(bar->maximum());
        testing::drainEvents();
        QTRY_VERIFY(built().contains("9119"));
        QVERIFY(!built().contains("9000"));
        // The last card must end inside the scrolled content; if the space reserved for unbuilt
        // cards came out too small, its lower part could not be reached.
        QVERIFY(card("9119")->geometry().bottom() <= list->widget()->height());
        QVERIFY(built().size() < 60);

        bar->setValue(0);
        testing::drainEvents();
        // Card 9000 was dropped at the bottom of the list, so its expansion can't have been kept
        // in the old widget; it has to come back from the expanded id.
        QTRY_VERIFY(card("9000"));
        QVERIFY(card("9000")->isExpanded());
        // Back at the top, the first card sits 4 px below the view's upper edge. Wrong heights for
        // the dropped cards would show up here as a shift.
        QCOMPARE(card("9000")->mapTo(list->viewport(), QPoint(0, 0)).y(), 4);
    }

    void longPressCopies() {
        showWithItems();
        ItemCard* cardA = card(idAt(0));
        // Pressed and not yet released: the wait below runs the event loop until the hold is long
        // enough for the menu to open.
        QTest::mousePress(cardA, Qt::LeftButton, {}, cardA->rect().center());
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = page->findChild<QMenu*>("copyMenu")) && menu->isVisible());
        // The release comes after the menu has opened and must not count as a tap, which would
        // expand the card.
        QTest::mouseRelease(cardA, Qt::LeftButton, {}, cardA->rect().center());
        // The long press neither expands nor swipes.
        QVERIFY(!page->expandedId() && !page->swipedId());
        const QString symbol = page->openPositions()[0]["symbol"].toString();
        QStringList labels;
        for (QAction* action : menu->actions())
            labels << action->text();
        QCOMPARE(labels[0], "Copy ID: #" + idAt(0));
        QCOMPARE(labels[2], "Copy Symbol: " + symbol);
        // Triggers the action itself, so the test does not depend on where the menu is drawn. The
        // clipboard holds the text at once, while the message may take a moment to appear.
        menu->actions()[2]->trigger();
        QCOMPARE(platform::clipboard::text(), symbol);
        QTRY_COMPARE(snack(), "Copied: " + symbol);
    }

    void chartPageAndBack() {
        showWithItems();
        ItemCard* cardA = card(idAt(0));
        drag(cardA, 60, 100);
        QTest::mouseClick(button(cardA, "swipeChart"), Qt::LeftButton);
        // Depth 1 is the trades page alone; the chart adds a second page on top of it.
        QCOMPARE(navigator->depth(), 2);
        auto* chart = navigator->currentWidget()->findChild<ChartScreen*>();
        QVERIFY(chart);
        QCOMPARE(chart->symbol(), cardA->symbol());
        // Opening the chart also closes the swipe, so the card is at rest when the user comes
        // back.
        QVERIFY(!page->swipedId());
        auto* header = navigator->currentWidget()->findChild<ui_kit::PageHeader*>();
        QTest::mouseClick(header->backButton(), Qt::LeftButton);
        // Leaving a page is not immediate, so the depth is waited for before the current widget is
        // compared.
        QTRY_COMPARE(navigator->depth(), 1);
        QCOMPARE(navigator->currentWidget(), page);
        // The trades page stayed alive under the chart, so the card is still the same widget.
        QCOMPARE(card(idAt(0)), cardA);
    }

    void sortSheet() {
        showWithItems();
        QWidget* sheet = openSheet("sortAction", "sortSheet");
        QVERIFY(sheet);
        auto* time = sheet->findChild<QAbstractButton*>("sort_time");
        QCOMPARE(time->text(), QString("Sort by Time"));
        // The row of the active sort key carries its direction as the accessible description; the
        // tab starts with time, descending.
        QCOMPARE(time->accessibleDescription(), QString("descending"));
        QCOMPARE(sheet->findChild<QAbstractButton*>("sort_name")->text(),
                 QString("Sort by Symbol"));
        // Remembered by id because the row numbers are about to change meaning.
        const QString newest = idAt(0);
        QTest::mouseClick(time, Qt::LeftButton);
        QTRY_VERIFY(!sheet->isVisible() || !ui_kit::BottomSheet::of(sheet));
        // Choosing the key already in use keeps it and flips the direction. With two positions the
        // newest therefore moves from row 0 to row 1.
        QCOMPARE(page->sortKey(), QString("time"));
        QVERIFY(page->sortAscending());
        QCOMPARE(idAt(1), newest);

        sheet = openSheet("sortAction", "sortSheet");
        QCOMPARE(sheet->findChild<QAbstractButton*>("sort_time")->accessibleDescription(),
                 QString("ascending"));
        // A different key does not inherit the ascending direction just set for time: profit
        // starts descending.
        QTest::mouseClick(sheet->findChild<QAbstractButton*>("sort_profit"), Qt::LeftButton);
        QCOMPARE(page->sortKey(), QString("profit"));
        QVERIFY(!page->sortAscending());
        // Not a strict comparison, since the two positions may have the same profit.
        QVERIFY(trades_tab::d(page->openPositions()[0]["profit"]) >=
                trades_tab::d(page->openPositions()[1]["profit"]));

        // From the pending tab it orders the positions only.
        tapTab(1);
        // A copy taken beforehand, to show that the sort below leaves the orders as they were.
        const auto pending = page->pendingOrders();
        sheet = openSheet("sortAction", "sortSheet");
        QTest::mouseClick(sheet->findChild<QAbstractButton*>("sort_name"), Qt::LeftButton);
        QCOMPARE(page->tabIndex(), 1);
        QCOMPARE(page->sortKey(), QString("name"));
        QCOMPARE(page->pendingOrders(), pending);
        // The symbol sort also starts descending, so GBPUSD comes before EURUSD.
        QCOMPARE(page->openPositions()[0]["symbol"].toString(), QString("GBPUSD"));
    }

    // Trading accounts only, richest first; names and numbers fall back; a bad answer is "Error".
    void accountSheetRows() {
        QVERIFY(f.signIn());
        // The injected fault is a well-formed answer with status 200, which gives exact control
        // over the accounts. Account 13 has neither type name nor number and becomes "Standard
        // #13"; 14 is a wallet and is left out despite the highest balance. The rest sort by
        // balance: 5000, 700, 100.
        QVERIFY(f.sim->injectFault(
                    {{"path", "/app/accounts"},
                     {"method", "GET"},
                     {"status", 200},
                     {"contentType", "application/json"},
                     {"body",
                      R"({"data":[{"id":11,"type":"live","balance":100,"accountTypeName":"Standard",
                        "account_no":"7000011"},
                       {"id":12,"type":"live","balance":5000,"accountTypeName":"Raw Spread",
                        "account_no":"7000012"},
                       {"id":13,"type":"demo","balance":700},
                       {"id":14,"type":"wallet","balance":9000}]})"}}) > 0);
        // No account is selected beforehand, so the tab has to choose one from this list.
        show();
        QWidget* sheet = openSheet("accountLabel", "accountSwitch");
        QVERIFY(sheet);
        QTRY_COMPARE(accountTitles(sheet),
                     (QStringList{"Raw Spread #7000012", "Standard #13", "Standard #7000011"}));
        QTRY_VERIFY(testing::visibleTexts(sheet).contains("$5000.00"));
        // The tab chose the richest account by itself: its row carries the check.
        QTRY_COMPARE(sheet->findChildren<QWidget*>("selectedCheck").size(), 1);

        // The first canned list is removed before the second is set, so it can't answer the next
        // read.
        f.sim->clearFaults();
        // The id "x" is not a number, which makes the list unreadable even though the request
        // succeeds.
        QVERIFY(f.sim->injectFault(
                    {{"path", "/app/accounts"},
                     {"method", "GET"},
                     {"status", 200},
                     {"contentType", "application/json"},
                     {"body", R"({"data":[{"id":"x","type":"live","balance":1}]})"}}) > 0);
        // Opening the sheet again is what makes the accounts be read a second time.
        ui_kit::BottomSheet::of(sheet)->close();
        sheet = openSheet("accountLabel", "accountSwitch");
        // A list that cannot be read keeps the accounts read before on show.
        QTRY_VERIFY(f.scope->read(userAccountsProvider).hasError());
        QCOMPARE(accountTitles(sheet),
                 (QStringList{"Raw Spread #7000012", "Standard #13", "Standard #7000011"}));
        // With earlier accounts to show, the failed read is not reported in the sheet.
        QVERIFY(!testing::visibleTexts(sheet).contains("Error"));
    }

    void choosingAnAccount() {
        QVERIFY(f.signIn());
        const qint64 standard = f.accountId("STANDARD");
        const qint64 raw = f.accountId("RAW");
        f.scope->notifier(selectedAccountProvider).select(standard);
        setAccount(raw, {{"balance", 10000}});
        QVERIFY(open(raw, "USDJPY"));
        show();
        QVERIFY(nextSnapshot());
        // The position belongs to the other account, so it must not show while the standard one is
        // selected.
        QVERIFY(page->openPositions().isEmpty());
        QWidget* sheet = openSheet("accountLabel", "accountSwitch");
        QTRY_COMPARE(sheet->findChildren<QAbstractButton*>("accountRow").size(), 3);
        QAbstractButton* rawRow = nullptr;
        for (QAbstractButton* row : sheet->findChildren<QAbstractButton*>("accountRow")) {
            // A row is recognised by the account number in its title, which is 7000000 plus the
            // id: account 12 would end in "7000012".
            if (row->findChild<QLabel*>("accountTitle")
                    ->text()
                    .endsWith(QString::number(7000000 + raw)))
                rawRow = row;
        }
        QVERIFY(rawRow);
        QTest::mouseClick(rawRow, Qt::LeftButton);
        QCOMPARE(f.scope->read(selectedAccountProvider), raw);
        // The choice is also written to the preferences, not just held in the provider.
        QCOMPARE(platform::Preferences::instance().getInt("selected_account_id"),
                 std::optional<qint64>(raw));
        // The new account's stream shows its positions by its second poll. On a loaded machine
        // the feed's answers can lag the test clock's jumps long enough to count as a gap; the
        // reconnection after it starts the stream afresh, and its first poll is a period later.
        for (int poll = 0; poll < 6 && page->openPositions().size() != 1; ++poll)
            QVERIFY(nextSnapshot());
        QTRY_COMPARE(page->openPositions().size(), 1);
        QCOMPARE(page->openPositions()[0]["symbol"].toString(), QString("USDJPY"));
    }

    // A card made before the language turns to Arabic in Settings turns with the page at once:
    // its arrow still points from the open price to the current price, now leftwards.
    void aCardFollowsALanguageSwitch() {
        // Language and layout direction apply to the whole process, so they are put back however
        // the test ends, even on a failed check. The guard is declared before the app and
        // therefore runs after the app is destroyed.
        const auto english = qScopeGuard([] {
            i18n::setLanguage("en");
            QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        });
        QVERIFY(f.signIn());
        const qint64 standard = f.accountId("STANDARD");
        f.scope->notifier(selectedAccountProvider).select(standard);
        QVERIFY(open(standard, "EURUSD"));
        // The whole app is needed here because the language is changed through its tab bar and
        // Settings; the navigator member stays empty.
        MyApp app;
        app.resize(390, 844);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* tabs = app.findChild<PhoneTabBar*>();
        QVERIFY(tabs);
        // The tab bar is one widget, so the click point picks the item. A failed check inside the
        // lambda leaves the lambda alone, not the test.
        const auto tapTabBar = [&](int index) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->itemRect(index).center());
            QTRY_COMPARE(app.findChild<MainScreen*>()->currentTab(), index);
        };
        tapTabBar(2);
        // Filled by hand in place of show(), so that idAt(), card() and nextSnapshot() work on the
        // app's own page.
        page = app.findChild<TradesScreen*>();
        QVERIFY(page);
        QVERIFY(nextSnapshot());
        QTRY_COMPARE(page->openPositions().size(), 1);
        // A QPointer turns null if the card is deleted, so a card rebuilt at the same address
        // can't pass for the old one in the last comparison.
        QPointer<ItemCard> made = card(idAt(0));
        QVERIFY(made);
        // The arrow stands between the two prices and points from the open one to the current.
        const auto pointing = [&]() -> QString {
            // Positions are mapped into the card's own coordinates, so they can be compared
            // whichever parents the labels have.
            const auto x = [&](const char* name) {
                return made->findChild<QLabel*>(name)->mapTo(made, QPoint()).x();
            };
            const QString arrow = made->findChild<QLabel*>("arrow")->text();
            // Example: open price at x 100, arrow at 160 and current price at 190 is rightwards
            // and needs "→". Mirrored, with the current price at 100 and the open one at 190, it
            // needs "←". Anything else returns a text with the arrow found, which QCOMPARE then
            // prints.
            const bool between = std::min(x("openPrice"), x("currentPrice")) < x("arrow") &&
                                 x("arrow") < std::max(x("openPrice"), x("currentPrice"));
            const bool rightwards = x("openPrice") < x("currentPrice");
            if (!between || arrow != (rightwards ? "→" : "←"))
                return "wrong: " + arrow;
            return rightwards ? "rightwards" : "leftwards";
        };
        QCOMPARE(pointing(), QString("rightwards"));

        // Profile, Settings, Language, العربية: the page closes and Settings reads right to left.
        tapTabBar(4);
        QTest::mouseClick(app.findChild<QAbstractButton*>("settingsButton"), Qt::LeftButton);
        SettingsScreen* settings = nullptr;
        QTRY_VERIFY((settings = app.findChild<SettingsScreen*>()));
        QTest::mouseClick(settings->findChild<QAbstractButton*>("row_language"), Qt::LeftButton);
        QPointer<LanguageScreen> picker;
        QTRY_VERIFY((picker = app.findChild<LanguageScreen*>()));
        QTest::mouseClick(picker->row("ar"), Qt::LeftButton);
        // The pointer turns null when the language page is destroyed, which shows that choosing a
        // language closes it.
        QTRY_VERIFY(!picker);
        QTRY_COMPARE(settings->layoutDirection(), Qt::RightToLeft);
        QTest::mouseClick(settings->findChild<QAbstractButton*>("backButton"), Qt::LeftButton);
        // Waits until Settings is gone before the tab bar is clicked again.
        QTRY_VERIFY(!app.findChild<SettingsScreen*>());
        tapTabBar(2);
        testing::drainEvents();
        // The card must be the very widget made in English; a new one would be laid out right to
        // left anyway and prove nothing.
        QCOMPARE(card(idAt(0)), made.data());
        QCOMPARE(pointing(), QString("leftwards"));
    }
};

BRENVOX_TEST_MAIN(TestTradeCards)

} // namespace trade_cards_suite

#include "tst_trade_cards.moc"
