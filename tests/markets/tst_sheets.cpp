// The markets tab's sheets against the stand-in back end at phone size: the search and its
// stars, the favourites editor, one instrument's quick actions, the account switch and the
// inbox with its swiped cards.

#include "markets_fixture.h"
#include "support/suite_registry.h"

#include "app/navigator.h"
#include "platform/clipboard.h"
#include "platform/preferences.h"
#include "screens/markets/instrument_detail_screen.h"
#include "screens/markets/markets_sheets.h"
#include "support/widget_helpers.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"
#include "widgets/reorderable_list.h"
#include "widgets/snack_bar.h"
#include "widgets/swipe_row.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace sheets_suite {

using namespace std::chrono_literals;
using namespace markets_testing;
using markets::AccountSwitchSheet;
using markets::FavoritesEditor;
using markets::InboxSheet;
using markets::QuickActionsSheet;
using markets::SearchSheet;

namespace {

// A missing sheet and a sheet holding some other content both give null, so one QVERIFY on the
// result covers both cases.
template <class Content> Content* contentOf(ui_kit::BottomSheet* sheet) {
    return sheet ? dynamic_cast<Content*>(sheet->content()) : nullptr;
}

// A press on `from`, a move along a fixed path on the screen, and the release.
void dragBy(QWidget* from, QPoint by, int steps = 8) {
    // The path is kept in screen coordinates and mapped back into the widget at every event,
    // because a swiped card or a dragged row can move under the pointer. Fixed widget coordinates
    // would add that movement to the drag. Multiplying before dividing makes the last step land
    // exactly on the target: for (0, 250) in 8 steps the first move is 31 pixels down (31.25
    // rounded), the fourth 125 and the eighth 250.
    const QPoint start = from->mapToGlobal(from->rect().center());
    QTest::mousePress(from, Qt::LeftButton, {}, from->mapFromGlobal(start));
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(from, from->mapFromGlobal(start + by * i / steps));
    // The release repeats the screen point of the last move, so it adds no distance of its own; it
    // is mapped afresh because that move may have shifted the widget.
    QTest::mouseRelease(from, Qt::LeftButton, {}, from->mapFromGlobal(start + by));
}

// Reads the saved text rather than asking NotificationService, so a test that compares with it
// checks what was written to the preferences. A missing key and text that is no JSON array both
// come back as an empty array.
QJsonArray storedInbox() {
    const auto text = platform::Preferences::instance().getString("notifications_v2");
    return text ? QJsonDocument::fromJson(text->toUtf8()).array() : QJsonArray();
}

// An item without a title yields an empty string instead of being skipped, so the result has one
// entry per stored item and positions can be compared.
QStringList titles(const QJsonArray& items) {
    QStringList list;
    for (const QJsonValue& item : items)
        list << item["title"].toString();
    return list;
}

} // namespace

// The tests share one fixture and drive the sheets with synthetic mouse and key events. State that
// follows within the click is checked with QCOMPARE at once, while anything that waits for an
// animation or a reply uses the QTRY forms. The class carries Q_OBJECT inside a .cpp file, so the
// moc include at the end of the file has to stay.
class TestMarketsSheets : public QObject {
    Q_OBJECT

    MarketsFixture f;

    // Every list published while `owner` lives.
    QList<QStringList> publishes_;
    // Clears what an earlier test recorded before it listens. The owner is a local of the test, so
    // recording ends before cleanup() takes the fixture down. Comparing with an empty list works
    // because listening does not report the value already held.
    void recordPublishes(QObject* owner) {
        publishes_.clear();
        f.scope->listen(watchlistSymbolsProvider, owner,
                        [this](const QStringList& list) { publishes_.append(list); });
    }

    // Swipes towards the start edge, which removes a card: left in a left-to-right layout, right
    // in a mirrored one. The direction comes from the card itself, so callers need not know the
    // layout.
    void swipeAway(ui_kit::SwipeRow* card) {
        const bool rtl = card->layoutDirection() == Qt::RightToLeft;
        dragBy(card, {rtl ? 300 : -300, 0});
    }

private slots:
    void initTestCase() { QVERIFY(f.startSuite(55)); }
    // Qt Test runs init() and cleanup() around each test function and around each row of a
    // data-driven one, so every row also begins freshly signed in. A failure here skips the test
    // body.
    void init() { QVERIFY(f.freshSignedIn()); }
    void cleanup() { f.teardown(); }
    void cleanupTestCase() { f.stop(); }

    // --- Search -------------------------------------------------------------------------------

    void searchListsMatchesAndOpensTheChart() {
        f.show();
        ui_kit::BottomSheet* sheet = f.screen->showSearchSheet();
        auto* search = contentOf<SearchSheet>(sheet);
        QVERIFY(search);
        // The sheet focuses its field without a click; the test waits because focus can arrive
        // with later window events.
        QTRY_VERIFY(search->edit()->hasFocus());
        // An empty query lists nothing, not the whole catalogue.
        QVERIFY(search->shownSymbols().isEmpty());
        QTest::keyClicks(search->edit(), "g");
        // A lower-case letter matches anywhere in the symbol, and the result is sorted. DE30 and
        // XAUUSD contain no G, so they are found through their names, as "gold" finds XAUUSD
        // below.
        QCOMPARE(search->shownSymbols(),
                 QStringList({"DE30", "EURGBP", "GBPCAD", "GBPCHF", "GBPJPY", "GBPUSD", "XAGUSD",
                              "XAUUSD", "XNGUSD"}));
        search->edit()->setText("US");
        // The list is cut at twelve after sorting. USTEC, XAGUSD, XAUUSD and XNGUSD also contain
        // "US" but sort after USOIL, so they fall off the end.
        QCOMPARE(search->shownSymbols().size(), 12);
        QCOMPARE(search->shownSymbols().last(), QStringLiteral("USOIL"));
        search->edit()->setText("gold");
        QCOMPARE(search->shownSymbols(), QStringList({"XAUUSD"}));
        // The favourites' stars are filled.
        QVERIFY(search->isStarred("XAUUSD"));

        // A tap on the row closes the sheet, then hands the symbol on.
        QPointer<ui_kit::BottomSheet> guard(sheet);
        QTest::mouseClick(search->row("XAUUSD"), Qt::LeftButton, {}, QPoint(60, 20));
        // The sheet may already be deleted here or merely finished and awaiting deletion. The
        // QPointer turns null in the first case, so both count as closed and no dangling pointer
        // is read.
        QVERIFY(!guard || guard->isFinished());
        QCOMPARE(f.tapped, QStringList({"XAUUSD"}));
    }

    void starringPublishesOnlyOnTheFavoritesPage() {
        f.show();
        f.tapChip(1);
        QTRY_VERIFY(!f.screen->pages()->isAnimating());
        QObject owner;
        // Recording starts once the page has settled, so the Forex list that the chip tap itself
        // publishes is not counted against the star.
        recordPublishes(&owner);
        auto* search = contentOf<SearchSheet>(f.screen->showSearchSheet());
        search->edit()->setText("nzdj");
        QVERIFY(!search->isStarred("NZDJPY"));
        QTest::mouseClick(search->star("NZDJPY"), Qt::LeftButton);
        QVERIFY(search->isStarred("NZDJPY"));
        // A newly starred symbol goes to the end of the favourites.
        QCOMPARE(f.screen->favorites().last(), QStringLiteral("NZDJPY"));
        // The Forex page stays quoted; the sheet stays open.
        QCOMPARE(publishes_, QList<QStringList>());
        QVERIFY(!ui_kit::BottomSheet::of(search)->isFinished());
        // The Favorites page holds it when it is next shown.
        QCOMPARE(f.screen->pageSymbols(0).last(), QStringLiteral("NZDJPY"));
        ui_kit::BottomSheet::of(search)->close();

        f.tapChip(0);
        QTRY_VERIFY(!f.screen->pages()->isAnimating());
        search = contentOf<SearchSheet>(f.screen->showSearchSheet());
        search->edit()->setText("xau");
        QTest::mouseClick(search->star("XAUUSD"), Qt::LeftButton);
        QVERIFY(!search->isStarred("XAUUSD"));
        // The expected list joins both halves of the test: removing XAUUSD leaves the other
        // defaults in their order, and NZDJPY, starred on the Forex page without being published,
        // now goes out as the last entry.
        QStringList expected = markets::defaultFavorites();
        expected.removeAll("XAUUSD");
        expected << "NZDJPY";
        QCOMPARE(f.published(), expected);
        // The quote feed's next request asks for exactly the new list.
        QVERIFY(f.feedUntilRequest([&](const QJsonObject& body) {
            // The comparison includes the order, so a request that still carries an older list
            // does not satisfy it.
            return MarketsFixture::feedSymbols(body) == expected;
        }));
    }

    // --- Favourites editor --------------------------------------------------------------------

    void editorMovesRemovesAndAdds() {
        f.show();
        // Five known symbols replace the defaults, so the row indexes the drag should report can
        // be worked out by hand.
        f.screen->setFavorites({"EURUSD", "GBPUSD", "XAUUSD", "BTCUSD", "US30"});
        ui_kit::BottomSheet* sheet = f.screen->showEditWatchlist();
        auto* editor = contentOf<FavoritesEditor>(sheet);
        QVERIFY(editor);
        // The drag starts from the handle's place on the screen, so the sheet has to be showing
        // its rows first.
        QTRY_VERIFY(editor->dragHandle("EURUSD")->isVisible());
        QCOMPARE(sheet->panelRect().height(), int(std::lround(phoneSize.height() * 0.75)));

        // The first of five dragged below the last: reported as 5, stored at 4.
        QSignalSpy dropped(editor->list(), &ui_kit::ReorderableList::reordered);
        dragBy(editor->dragHandle("EURUSD"), {0, 5 * 50});
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped[0][0].toInt(), 0);
        // The reported target counts gaps in the list as it was before the move: the gap after the
        // fifth row is 5. Taking row 0 out shifts the others up by one, so the symbol goes back in
        // at 5 - 1 = 4.
        QCOMPARE(dropped[0][1].toInt(), 5);
        const QStringList moved{"GBPUSD", "XAUUSD", "BTCUSD", "US30", "EURUSD"};
        // One drop has to reach four places: the screen's favourites, the published list, the
        // editor's own rows and the Favorites page behind the sheet.
        QCOMPARE(f.screen->favorites(), moved);
        QCOMPARE(f.published(), moved);
        QCOMPARE(editor->shownFavorites(), moved);
        QCOMPARE(f.screen->pageSymbols(0), moved);

        // Removed, then added again through a suggestion: it stands last.
        QTest::mouseClick(editor->removeButton("XAUUSD"), Qt::LeftButton);
        QCOMPARE(f.screen->favorites(), QStringList({"GBPUSD", "BTCUSD", "US30", "EURUSD"}));
        QCOMPARE(editor->shownFavorites(), f.screen->favorites());
        QTest::keyClicks(editor->addEdit(), "xa");
        // XAUUSD is offered again because it has just been removed; while it was a favourite it
        // would have been held back.
        QCOMPARE(editor->suggestions(), QStringList({"XAGUSD", "XAUUSD"}));
        QTest::mouseClick(editor->suggestion("XAUUSD"), Qt::LeftButton);
        const QStringList added{"GBPUSD", "BTCUSD", "US30", "EURUSD", "XAUUSD"};
        QCOMPARE(f.screen->favorites(), added);
        QCOMPARE(f.published(), added);
        QCOMPARE(editor->shownFavorites(), added);

        // Names are not searched here; favourites are not suggested.
        editor->addEdit()->setText("gold");
        QCOMPARE(editor->suggestions(), QStringList());
        editor->addEdit()->setText("btc");
        // BTCUSD contains the typed text but is still in the list, so nothing is left to suggest.
        QCOMPARE(editor->suggestions(), QStringList());

        QPointer<ui_kit::BottomSheet> guard(sheet);
        QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
        QVERIFY(!guard || guard->isFinished());
    }

    // --- Quick actions ------------------------------------------------------------------------

    void quickActionsWithoutAQuote() {
        f.show();
        f.tapChip(1);
        QTRY_VERIFY(!f.screen->pages()->isAnimating());
        // The arguments are the symbol, its number of decimals and the price; a price of 0 stands
        // for no quote yet.
        ui_kit::BottomSheet* sheet = f.screen->showQuickActions("EURUSD", 5, 0);
        auto* actions = contentOf<QuickActionsSheet>(sheet);
        QVERIFY(actions);
        QCOMPARE(actions->priceText(), QStringLiteral("--"));
        // EURUSD is among the default favourites, yet the sheet opened from the Forex page offers
        // no removal. The button depends on the page shown, not just on the symbol.
        QVERIFY(!actions->removeButton());

        // A known text goes in first, so the check after the click cannot pass on something left
        // in the clipboard.
        platform::clipboard::setText("before");
        QPointer<ui_kit::BottomSheet> guard(sheet);
        QTest::mouseClick(actions->tile("Copy"), Qt::LeftButton);
        QVERIFY(!guard || guard->isFinished());
        // Copy formats the raw price, so a missing quote gives zero with five decimals although
        // the sheet shows "--".
        QCOMPARE(platform::clipboard::text(), QStringLiteral("0.00000"));
        QTRY_VERIFY(SnackBar::current(f.screen));
        QCOMPARE(SnackBar::current(f.screen)->message(), QStringLiteral("Copied: 0.00000"));
        QCOMPARE(SnackBar::current(f.screen)->options().durationMs, 1000);
    }

    // Each row names the button to press. Remove is reached through its own accessor and not
    // through tile(), which is why the test picks the button by name.
    void quickActionTiles_data() {
        QTest::addColumn<QString>("tile");
        QTest::newRow("chart") << "Chart";
        QTest::newRow("copy") << "Copy";
        QTest::newRow("alert") << "Alert";
        QTest::newRow("remove") << "Remove";
    }
    void quickActionTiles() {
        QFETCH(QString, tile);
        f.show();
        ui_kit::BottomSheet* sheet = f.screen->showQuickActions("XAUUSD", 2, 2345.5);
        auto* actions = contentOf<QuickActionsSheet>(sheet);
        // The price is padded to the instrument's two decimals, and the clipboard and the alert's
        // field below carry this same text.
        QCOMPARE(actions->priceText(), QStringLiteral("2345.50"));
        QPointer<ui_kit::BottomSheet> guard(sheet);
        bool closedFirst = false;
        // The handler runs at the moment the sheet finishes and looks for the alert dialog. If the
        // dialog were opened before the sheet closed, it would be found and the flag would stay
        // false. For the other buttons the flag shows that the signal was sent.
        connect(sheet, &ui_kit::ModalOverlay::finished, this, [&] {
            closedFirst = !f.window->findChild<ui_kit::ConfirmDialog*>("quickAlertDialog");
        });
        QAbstractButton* button = tile == "Remove" ? actions->removeButton() : actions->tile(tile);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!guard || guard->isFinished());
        QVERIFY(closedFirst);
        if (tile == "Chart") {
            QCOMPARE(f.tapped, QStringList({"XAUUSD"}));
        } else if (tile == "Copy") {
            QCOMPARE(platform::clipboard::text(), QStringLiteral("2345.50"));
        } else if (tile == "Alert") {
            auto* dialog = f.window->findChild<ui_kit::ConfirmDialog*>("quickAlertDialog");
            QVERIFY(dialog);
            auto* target = dialog->findChild<QLineEdit*>();
            QVERIFY(target);
            QCOMPARE(target->text(), QStringLiteral("2345.50"));
        } else {
            // The sheet was opened on the Favorites page, so the removal is also published and the
            // row leaves that page.
            QVERIFY(!f.screen->favorites().contains("XAUUSD"));
            QCOMPARE(f.published(), f.screen->favorites());
            QVERIFY(!f.screen->row(0, "XAUUSD"));
        }
        // Chart is the one action that hands the symbol to the tap callback.
        QVERIFY(tile == "Chart" || f.tapped.isEmpty());
    }

    // Details pushes a page, so the screen is hosted in a navigator here instead of through the
    // fixture's show(). The callback captures the local list by reference, so the list is declared
    // before the navigator that keeps the screen alive.
    void detailsOpensTheInstrumentPage() {
        QStringList tapped;
        auto* screen = new WatchlistScreen([&](const QString& s) { tapped << s; });
        auto navigator = testing::showNavigator(phoneSize, screen);
        QuickActionsSheet* actions =
            contentOf<QuickActionsSheet>(screen->showQuickActions("EURUSD", 5, 1.08512));
        QCOMPARE(actions->priceText(), QStringLiteral("1.08512"));
        QTest::mouseClick(actions->tile("Details"), Qt::LeftButton);
        // The markets screen and the detail page on top of it make a depth of 2.
        QCOMPARE(navigator->depth(), 2);
        auto* page = qobject_cast<InstrumentDetailScreen*>(navigator->currentWidget());
        QVERIFY(page);
        QCOMPARE(page->symbol(), QStringLiteral("EURUSD"));
        QVERIFY(tapped.isEmpty());
        // The pages go and their queued events are handled before cleanup() tears down the fixture
        // they use.
        navigator.reset();
        testing::drainEvents();
    }

    // --- Account switch -----------------------------------------------------------------------

    void accountSwitchListsSelectsAndStores() {
        f.show();
        const qint64 demo = f.accountId("DEMO");
        const qint64 standard = f.accountId("STANDARD");
        const qint64 raw = f.accountId("RAW");
        // The tab picks the richest account by itself once the accounts have been read. Waiting
        // for that gives the sheet a selection to mark and keeps this first read out of the
        // counter armed below.
        QTRY_COMPARE(f.scope->read(selectedAccountProvider), demo);
        RequestCounter accounts(*f.sim, "/app/accounts");
        accounts.arm();
        ui_kit::BottomSheet* sheet = f.screen->showAccountSwitch();
        auto* content = contentOf<AccountSwitchSheet>(sheet);
        QVERIFY(content);
        QTRY_COMPARE(accounts.seen(), 1);
        // By balance, the wallet left out; the two equal balances in the server's order.
        QTRY_COMPARE(content->shownIds(), QList<qint64>({demo, standard, raw}));
        QVERIFY(content->row(demo)->findChild<QWidget*>("selectedCheck"));
        QVERIFY(content->row(demo)->findChild<QWidget*>("selectedIcon"));
        QVERIFY(!content->row(raw)->findChild<QWidget*>("selectedCheck"));
        QVERIFY(!content->row(raw)->findChild<QWidget*>("selectedIcon"));
        // Drawn in the row's own colours: the selected balance in the rising colour, another
        // row's in the secondary text colour.
        const auto inks = [](QWidget* label) {
            // Text edges are blended with the background, so the test collects every colour in the
            // label and asks whether the full ink colour is among them. Masking with 0xFFFFFF
            // drops the alpha byte, leaving red, green and blue to compare.
            const QImage image = label->grab().toImage();
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    colours.insert(image.pixel(x, y) & 0xFFFFFF);
            return colours;
        };
        const AppColors& c = AppColors::current();
        QVERIFY(inks(content->row(demo)->findChild<QLabel*>("accountBalance"))
                    .contains(c.positive.rgb() & 0xFFFFFF));
        QVERIFY(inks(content->row(raw)->findChild<QLabel*>("accountBalance"))
                    .contains(c.textSecondary.rgb() & 0xFFFFFF));
        QVERIFY(sheet->panelRect().height() <= phoneSize.height() / 2);

        QPointer<ui_kit::BottomSheet> guard(sheet);
        QTest::mouseClick(content->row(raw), Qt::LeftButton);
        QVERIFY(!guard || guard->isFinished());
        QCOMPARE(f.scope->read(selectedAccountProvider), raw);
        // A choice made in the sheet is written to the preferences, unlike the tab's automatic
        // one, which changes the selection without storing it.
        QCOMPARE(platform::Preferences::instance().getInt("selected_account_id"), raw);
        QTRY_COMPARE(f.screen->header()->accountLabel(),
                     "Raw Spread #" + f.account("RAW")["account_no"].toString());
        // The quote feed asks with the new account's type.
        QVERIFY(f.feedUntilRequest(
            [](const QJsonObject& body) { return body["accountType"].toString() == "RAW"; }));

        // The account already selected is stored again, and the sheet closes.
        platform::Preferences::instance().remove("selected_account_id");
        sheet = f.screen->showAccountSwitch();
        content = contentOf<AccountSwitchSheet>(sheet);
        // The row does not exist until the list has been read, so its pointer is tested before the
        // check mark is looked up in it.
        QTRY_VERIFY(content->row(raw) && content->row(raw)->findChild<QWidget*>("selectedCheck"));
        // The guard still refers to the first sheet; without this assignment the next check would
        // pass whatever the second one does.
        guard = sheet;
        QTest::mouseClick(content->row(raw), Qt::LeftButton);
        QVERIFY(!guard || guard->isFinished());
        QCOMPARE(platform::Preferences::instance().getInt("selected_account_id"), raw);
    }

    void accountSwitchStates_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        // A failed request with no list read before is an error, never "no accounts"; so is a
        // list that cannot be read (an id that is no number).
        QTest::newRow("unreadable list")
            << 200 << "{\"data\":[{\"id\":\"x\",\"type\":\"live\",\"balance\":1}]}"
            << "Error";
        QTest::newRow("failed request") << 500 << "{\"error\":\"down\"}"
                                        << "Error";
        // This answer is well formed, so it counts as a list that was read. Both entries are then
        // left out, one as a wallet and one as archived, which gives the empty message and not the
        // error.
        QTest::newRow("only a wallet and an archived account")
            << 200
            << compact(QJsonObject{
                   {"status", "ok"},
                   {"data", parse(J("[{'id':9,'type':'wallet','balance':5},"
                                    "{'id':10,'type':'live','archived':true,'balance':50}]"))}})
            << "No trading accounts";
    }
    void accountSwitchStates() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, message);
        // Held from the start, so no list has been read before the sheet opens.
        const qint64 hold = f.sim->hold("/app/accounts");
        // The fault has to be in place before show(), because the tab reads the accounts itself as
        // soon as it opens.
        QVERIFY(f.sim->injectFault({{"path", "/app/accounts"},
                                    {"method", "GET"},
                                    {"status", status},
                                    {"contentType", "application/json"},
                                    {"body", body}}) > 0);
        f.show();
        auto* content = contentOf<AccountSwitchSheet>(f.screen->showAccountSwitch());
        // Once the request is known to be held, the read is certainly under way and unanswered, so
        // the loading checks below do not depend on timing.
        QVERIFY(f.sim->waitUntilHeld(hold));
        // While the read runs the list shows the spinner.
        QVERIFY(content->isLoading());
        QCOMPARE(content->message(), QString());
        f.sim->release(hold);
        QTRY_COMPARE(content->message(), message);
        QVERIFY(content->shownIds().isEmpty());
    }

    // --- Inbox --------------------------------------------------------------------------------

    void openingTheInboxReadsItAndSwipesRemoveThatItem() {
        f.show();
        auto* bell = f.screen->header()->inboxButton();
        QTRY_COMPARE(bell->badge(), 3);
        // The items are copied before the sheet opens, because opening it marks them read. The
        // expected list below starts from this copy and sets the flag itself.
        const QList<InboxItemRecord> before = NotificationService::instance().items();
        ui_kit::BottomSheet* sheet = f.screen->showNotifications();
        // Read at once: the badge goes before anything else happens.
        QCOMPARE(bell->badge(), 0);
        QCOMPARE(NotificationService::instance().unreadCount(), 0);
        QCOMPARE(sheet->panelRect().height(), int(std::lround(phoneSize.height() * 0.55)));
        auto* inbox = contentOf<InboxSheet>(sheet);
        QCOMPARE(inbox->cards().size(), 3);
        QVERIFY(inbox->clearAllButton()->isVisible());
        // The name joins the item's time and its position, which ties the second card to the
        // second item before it is swiped.
        QCOMPARE(inbox->cards()[1]->objectName(), "noti_" + before[1]["time"].toString() + "_1");

        swipeAway(inbox->cards()[1]);
        QTRY_COMPARE(inbox->cards().size(), 2);
        QJsonArray expected;
        // The middle card was swiped, so items 0 and 2 remain in their order, and the stored
        // copies must also carry the read flag set on opening.
        for (int i : {0, 2}) {
            InboxItemRecord item = before[i];
            item["read"] = true;
            expected.append(item);
        }
        QCOMPARE(storedInbox(), expected);
    }

    void aSwipeAfterANewItemRemovesTheCardsOwnItem() {
        f.show();
        QTRY_COMPARE(f.screen->header()->inboxButton()->badge(), 3);
        auto* inbox = contentOf<InboxSheet>(f.screen->showNotifications());
        const QList<InboxItemRecord> shown = NotificationService::instance().items();
        QCOMPARE(inbox->cards().size(), 3);

        // An announcement arrives on the tab's clock while the sheet is open: every item moves
        // down by one, the badge comes back, the open sheet still shows its three cards.
        QVERIFY(f.sim->control("POST", "/announcements", {{"title", "Maintenance"}}).isObject());
        f.clock->advance(WatchlistScreen::announcementPeriod);
        QTRY_COMPARE(f.screen->header()->inboxButton()->badge(), 1);
        // The new item takes index 0, so the one shown second moves from 1 to 2 while its card
        // stays at 1. A removal by the card's position would delete the first shown item instead.
        QCOMPARE(NotificationService::instance().items()[2], shown[1]);

        // The card shown second removes its own item, not the one now at its position.
        swipeAway(inbox->cards()[1]);
        QTRY_COMPARE(NotificationService::instance().items().size(), 3);
        QCOMPARE(titles(storedInbox()), QStringList({"Maintenance", shown[0]["title"].toString(),
                                                     shown[2]["title"].toString()}));
        // Its rebuild shows the new item too.
        QTRY_COMPARE(inbox->cards().size(), 3);

        // A card whose item has gone meanwhile removes nothing.
        NotificationService::instance().remove(2);
        // The inbox now holds "Maintenance" and the first shown item, while the sheet still has
        // three cards. The copy is taken after this removal, so the swipe of the orphaned third
        // card has to leave it unchanged.
        const QJsonArray left = storedInbox();
        swipeAway(inbox->cards()[2]);
        // The swipe still rebuilds the cards from the inbox, which brings the sheet down to the
        // two items left.
        QTRY_COMPARE(inbox->cards().size(), 2);
        QCOMPARE(storedInbox(), left);
    }

    void mirroredSwipeAndClearAll() {
        f.show(Qt::RightToLeft);
        QTRY_VERIFY(f.screen->header()->inboxButton()->badge() >= 3);
        // Read before the sheet opens, since opening it drops the unread count to zero. Every item
        // is still unread here, so the number also serves as the total in the checks below.
        const int count = NotificationService::instance().unreadCount();
        auto* inbox = contentOf<InboxSheet>(f.screen->showNotifications());
        // Towards the end edge (left when mirrored) nothing happens.
        dragBy(inbox->cards()[0], {-300, 0});
        // The card may follow the pointer for a while, so the test waits for it to settle back at
        // 0 before it checks that no item was removed.
        QTRY_COMPARE(inbox->cards()[0]->offset(), 0);
        QCOMPARE(NotificationService::instance().items().size(), count);
        swipeAway(inbox->cards()[0]);
        QTRY_COMPARE(inbox->cards().size(), count - 1);

        QTest::mouseClick(inbox->clearAllButton(), Qt::LeftButton);
        // Clearing takes effect within the click: the empty state, the hidden button, the missing
        // cards and the emptied store are all checked without waiting.
        QVERIFY(inbox->isShowingEmpty());
        QVERIFY(!inbox->clearAllButton()->isVisible());
        QVERIFY(inbox->cards().isEmpty());
        QCOMPARE(storedInbox(), QJsonArray());
    }
};

BRENVOX_TEST_MAIN(TestMarketsSheets)

} // namespace sheets_suite

#include "tst_sheets.moc"
