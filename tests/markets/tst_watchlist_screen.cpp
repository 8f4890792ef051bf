// The phone markets tab against the stand-in back end at phone size: what it publishes to the
// quote feed and when, its pages and chips, the account its header names, the rows' live values,
// the inbox badge, the row gestures and what it leaves behind when it goes.

#include "markets_fixture.h"
#include "support/suite_registry.h"

#include "platform/preferences.h"
#include "widgets/pull_to_refresh.h"

#include <QSignalSpy>

namespace watchlist_screen_suite {

using namespace std::chrono_literals;
using namespace markets_testing;
using markets::QuoteRow;
using markets::Tone;

class TestWatchlistScreen : public QObject {
    Q_OBJECT

    MarketsFixture f;

    // Every list published while `owner` lives.
    QList<QStringList> publishes_;
    void recordPublishes(QObject* owner) {
        publishes_.clear();
        f.scope->listen(watchlistSymbolsProvider, owner,
                        [this](const QStringList& list) { publishes_.append(list); });
    }

    QuoteRow* favoriteRow(const QString& symbol) { return f.screen->row(0, symbol); }

private slots:
    void initTestCase() { QVERIFY(f.startSuite(49)); }
    void init() { QVERIFY(f.freshSignedIn()); }
    void cleanup() { f.teardown(); }
    void cleanupTestCase() { f.stop(); }

    // --- Publishing ---------------------------------------------------------------------------

    void firstShowKeepsTheFeedsOwnList() {
        f.show();
        QCOMPARE(f.screen->strip()->selected(), 0);
        QCOMPARE(f.screen->selectedCategory(), QStringLiteral("Favorites"));
        QVERIFY(f.screen->header()->editButton()->isVisible());
        QCOMPARE(f.screen->pageSymbols(0), markets::defaultFavorites());
        // The feed asks for the provider's first twelve symbols; the tab published nothing.
        QTRY_VERIFY(!f.lastFeedSymbols().isEmpty());
        QCOMPARE(f.lastFeedSymbols(), WatchlistSymbolsNotifier().build());
        // Every favourite is among them, so every favourite row gets a price.
        for (const QString& symbol : markets::defaultFavorites())
            QTRY_VERIFY2(favoriteRow(symbol)->values().bidValid(), qPrintable(symbol));
    }

    void aNewTabShowsTheListAnEarlierOneLeft() {
        f.scope->notifier(watchlistSymbolsProvider).set({"BTCUSD", "ETHUSD"});
        f.show();
        QTRY_VERIFY(favoriteRow("BTCUSD")->values().bidValid());
        QCOMPARE(f.lastFeedSymbols(), QStringList({"BTCUSD", "ETHUSD"}));
        for (const QString& symbol : markets::defaultFavorites()) {
            if (symbol != "BTCUSD")
                QCOMPARE(favoriteRow(symbol)->values().priceText, QStringLiteral("--"));
        }
    }

    void tappingAChipPublishesItsSymbolsOnce() {
        f.show();
        QObject owner;
        recordPublishes(&owner);
        f.tapChip(2);
        QCOMPARE(f.screen->selectedCategory(), QStringLiteral("Crypto"));
        QCOMPARE(f.screen->strip()->selected(), 2);
        QVERIFY(!f.screen->header()->editButton()->isVisible());
        QVERIFY(f.screen->header()->searchButton()->isVisible());
        // The feed asks for the chip's symbols. With every core busy, a request of the list
        // before may reach the stand-in after the new one: a tick sends the new list again.
        QVERIFY(f.feedUntilRequest([](const QJsonObject& body) {
            return MarketsFixture::feedSymbols(body) == QStringList({"BTCUSD", "ETHUSD"});
        }));
        // The glide passes the Forex page without publishing it.
        QTRY_COMPARE(f.screen->pages()->position(), 2.0);
        QTRY_VERIFY(!f.screen->pages()->isAnimating());
        QCOMPARE(publishes_, QList<QStringList>({{"BTCUSD", "ETHUSD"}}));
        QTRY_VERIFY_WITH_TIMEOUT(f.screen->row(2, "ETHUSD")->values().bidValid(), 15000);

        // Someone else replaces the list; a tap on the chip shown publishes it again in place.
        f.scope->notifier(watchlistSymbolsProvider).set({"EURUSD"});
        f.tapChip(2);
        QCOMPARE(f.published(), QStringList({"BTCUSD", "ETHUSD"}));
        QVERIFY(!f.screen->pages()->isAnimating());
        QCOMPARE(f.screen->pages()->position(), 2.0);

        // Back to the favourites: the tab's own copy of them.
        f.tapChip(0);
        QCOMPARE(f.published(), markets::defaultFavorites());
        QVERIFY(f.screen->header()->editButton()->isVisible());
    }

    void pagesListTheirCategoriesSorted() {
        f.show();
        f.tapChip(3);
        QTRY_COMPARE(f.screen->pages()->position(), 3.0);
        testing::drainEvents();
        QCOMPARE(f.screen->pageSymbols(3),
                 QStringList({"DE30", "JP225", "UK100", "US30", "US500", "USTEC"}));
        // The rows stand in that order, top to bottom.
        int lastY = -1;
        for (const QString& symbol : f.screen->pageSymbols(3)) {
            QuoteRow* row = f.screen->row(3, symbol);
            QVERIFY(row);
            QVERIFY(row->y() > lastY);
            lastY = row->y();
        }
        QCOMPARE(f.screen->pageSymbols(1).size(), 21);
        QCOMPARE(f.screen->pageSymbols(4),
                 QStringList({"UKOIL", "USOIL", "XAGUSD", "XAUUSD", "XNGUSD"}));
    }

    // A drag that starts on `from`, which keeps the pointer while the button is down. The
    // pointer moves along a fixed path on the screen; the row moves with its page under it.
    void drag(QWidget* from, QPoint by, int steps) {
        const QPoint start = from->mapToGlobal(from->rect().center());
        QTest::mousePress(from, Qt::LeftButton, {}, from->mapFromGlobal(start));
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(from, from->mapFromGlobal(start + by * i / steps));
        QTest::mouseRelease(from, Qt::LeftButton, {}, from->mapFromGlobal(start + by));
    }

    void dragTurnsThePageWithoutTappingARow() {
        f.show();
        drag(favoriteRow("GBPUSD"), {-160, 0}, 8);
        QTRY_COMPARE(f.screen->pages()->position(), 1.0);
        QCOMPARE(f.screen->selectedCategory(), QStringLiteral("Forex"));
        QCOMPARE(f.screen->strip()->selected(), 1);
        QCOMPARE(f.published(), markets::categorySymbols("Forex"));
        QVERIFY(f.tapped.isEmpty());

        // A short drag back springs to where it was and publishes nothing.
        f.scope->notifier(watchlistSymbolsProvider).set({"XAUUSD"});
        drag(f.screen->row(1, "EURUSD"), {40, 0}, 2);
        QTRY_VERIFY(!f.screen->pages()->isAnimating());
        QCOMPARE(f.screen->pages()->position(), 1.0);
        QCOMPARE(f.published(), QStringList({"XAUUSD"}));
        QVERIFY(f.tapped.isEmpty());

        // Mirrored, the next page lies to the left: the same drag goes back to the first page.
        f.window->setLayoutDirection(Qt::RightToLeft);
        drag(f.screen->row(1, "EURUSD"), {-160, 0}, 8);
        QTRY_COMPARE(f.screen->pages()->position(), 0.0);
        QCOMPARE(f.screen->selectedCategory(), QStringLiteral("Favorites"));
    }

    void chipStripScrollsByDragWithoutChoosing() {
        f.show();
        auto* strip = f.screen->strip();
        const QRect last = strip->chipRect(4);
        QVERIFY(last.right() > strip->width()); // "Commodities" starts out of view
        drag(strip, {-120, 0}, 6);
        QVERIFY(strip->scrollOffset() > 0);
        QCOMPARE(strip->chipRect(4).right(), last.right() - strip->scrollOffset());
        QCOMPARE(f.screen->selectedIndex(), 0);
        f.tapChip(4);
        QCOMPARE(f.screen->selectedCategory(), QStringLiteral("Commodities"));
    }

    void favouritesArePublishedOnlyWhileShown() {
        f.show();
        f.screen->setFavorites({"XAUUSD", "EURUSD"});
        QCOMPARE(f.published(), QStringList({"XAUUSD", "EURUSD"}));
        QCOMPARE(f.screen->pageSymbols(0), QStringList({"XAUUSD", "EURUSD"}));
        QVERIFY(favoriteRow("XAUUSD") && !favoriteRow("GBPUSD"));
        f.tapChip(3);
        f.screen->setFavorites({"EURUSD"});
        QCOMPARE(f.published(), markets::categorySymbols("Indices"));
    }

    // --- Header account -----------------------------------------------------------------------

    void headerChoosesTheRichestTradingAccountWithoutStoringIt() {
        f.show();
        const QJsonObject demo = f.account("DEMO");
        const qint64 demoId = f.accountId("DEMO");
        QTRY_COMPARE(f.screen->header()->accountLabel(), "Demo #" + demo["account_no"].toString());
        QTRY_COMPARE(f.scope->read(selectedAccountProvider), demoId);
        QVERIFY(!platform::Preferences::instance().contains("selected_account_id"));

        // The selected account is archived: the richest remaining one (the first of two equal
        // balances) takes over.
        f.changeAccount("DEMO", {{"archived", true}});
        f.scope->invalidate(userAccountsProvider);
        QTRY_COMPARE(f.scope->read(selectedAccountProvider), f.accountId("STANDARD"));
        QCOMPARE(f.screen->header()->accountLabel(),
                 "Standard #" + f.account("STANDARD")["account_no"].toString());

        // A strategy account reads "Strategy" whatever its type.
        f.changeAccount("STANDARD", {{"isStrategy", true}});
        f.scope->invalidate(userAccountsProvider);
        QTRY_COMPARE(f.screen->header()->accountLabel(),
                     "Strategy #" + f.account("STANDARD")["account_no"].toString());

        // Nothing left but archived accounts: no label, and the selection stays.
        f.changeAccount("STANDARD", {{"archived", true}});
        f.changeAccount("RAW", {{"archived", true}});
        f.scope->invalidate(userAccountsProvider);
        QTRY_COMPARE(f.screen->header()->accountLabel(), QStringLiteral("Select Account"));
        testing::drainEvents();
        QCOMPARE(f.scope->read(selectedAccountProvider), f.accountId("STANDARD"));
        QVERIFY(!platform::Preferences::instance().contains("selected_account_id"));
    }

    void storedSelectionIsKept() {
        initialSelectedAccountId = f.accountId("RAW");
        f.scope->invalidate(selectedAccountProvider);
        f.show();
        QTRY_COMPARE(f.screen->header()->accountLabel(),
                     "Raw Spread #" + f.account("RAW")["account_no"].toString());
        testing::drainEvents();
        QCOMPARE(f.scope->read(selectedAccountProvider), f.accountId("RAW"));
        initialSelectedAccountId = 0;
    }

    // --- Live rows ----------------------------------------------------------------------------

    void rowsTakeEachQuoteInPlace() {
        f.sim->setPrice("EURUSD", 1.1);
        f.show();
        QuoteRow* row = favoriteRow("EURUSD");
        QTRY_COMPARE(row->values().priceText, QStringLiteral("1.10000"));
        QCOMPARE(row->values().priceTone, Tone::primary);
        QTRY_VERIFY(row->candleView()->candle().values().open > 0);
        testing::drainEvents();
        PaintCounter candlePaints(row->candleView());
        PaintCounter rowPaints(row);

        // The same quote again: nothing repaints.
        f.feedTick();
        QTest::qWait(200);
        QCOMPARE(candlePaints.count, 0);
        QCOMPARE(rowPaints.count, 0);

        // A higher bid: the same row shows it in the rising colour, and the candle follows.
        f.sim->setPrice("EURUSD", 1.2);
        f.feedTick();
        QTRY_COMPARE(row->values().priceText, QStringLiteral("1.20000"));
        QCOMPARE(favoriteRow("EURUSD"), row);
        QCOMPARE(row->values().priceTone, Tone::positive);
        QTRY_VERIFY(candlePaints.count > 0);
        QCOMPARE(row->candleView()->candle().values().close, 1.2);

        f.sim->setPrice("EURUSD", 1.15);
        f.feedTick();
        QTRY_COMPARE(row->values().priceTone, Tone::negative);
    }

    // A stale feed fades the row's price, spread and change, drawn over the page's own
    // background as the user sees them, while the symbol keeps its full colour; the next answer
    // brings the full colours back.
    void staleFeedFadesTheRowsPrices() {
        f.sim->setPrice("EURUSD", 1.1);
        f.show();
        QuoteRow* row = favoriteRow("EURUSD");
        QTRY_COMPARE(row->values().priceText, QStringLiteral("1.10000"));
        QVERIFY(!row->values().spreadText.isEmpty());
        testing::drainEvents();
        const QColor background = AppColors::current().pageBackground;
        const auto picture = [&] {
            QImage image(row->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(background);
            row->render(&image, {}, {}, QWidget::DrawChildren);
            return image;
        };
        // How far the pixels of a box stand out from the background, summed.
        const auto ink = [&](const QImage& image, const QRect& box) {
            qint64 sum = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QColor px = image.pixelColor(x, y);
                    sum += qAbs(px.red() - background.red()) +
                           qAbs(px.green() - background.green()) +
                           qAbs(px.blue() - background.blue());
                }
            return sum;
        };
        const int w = row->width();
        const QRect price(w - 140, 0, 140, QuoteRow::rowHeight / 2);
        const QRect chipLine(w - 140, QuoteRow::rowHeight / 2, 140, QuoteRow::rowHeight / 2 - 2);
        const QRect symbol(80, 0, w / 2 - 80, QuoteRow::rowHeight - 2);
        const QImage live = picture();
        QVERIFY(ink(live, price) > 0 && ink(live, chipLine) > 0 && ink(live, symbol) > 0);

        auto& health = f.scope->notifier(feedHealthProvider);
        for (int i = 0; i < 7; ++i)
            health.polled();
        QVERIFY(f.scope->read(feedHealthProvider).stale);
        QTRY_VERIFY(row->pricesStale());
        const QImage stale = picture();
        for (const QRect& box : {price, chipLine}) {
            const double ratio = double(ink(stale, box)) / double(ink(live, box));
            QVERIFY2(ratio > 0.2 && ratio < 0.6, qPrintable(QString::number(ratio)));
        }
        QCOMPARE(ink(stale, symbol), ink(live, symbol));

        health.answered();
        QTRY_VERIFY(!row->pricesStale());
        QCOMPARE(picture(), live);
    }

    // --- Inbox badge and timers ---------------------------------------------------------------

    void badgeCountsAnnouncementsOnTheTabsClock() {
        f.show();
        auto* inbox = f.screen->header()->inboxButton();
        QTRY_COMPARE(inbox->badge(), 3);
        QVERIFY(f.sim->control("POST", "/announcements", {{"title", "Maintenance"}}).isObject());
        f.clock->advance(29s);
        QTest::qWait(200);
        QCOMPARE(inbox->badge(), 3);
        f.clock->advance(1s);
        QTRY_COMPARE(inbox->badge(), 4);
        // Reading them all hides the badge.
        NotificationService::instance().markAllRead();
        QCOMPARE(inbox->badge(), 0);
    }

    void disposingTheTabStopsItsTimersAndListener() {
        f.show();
        QVERIFY(f.clock->activeTimers() >= 3); // the feed, the announcements, the alerts
        f.close();
        QCOMPARE(f.clock->activeTimers(), 0);
        // A later inbox change reaches nothing that is gone.
        QVERIFY(NotificationService::instance().add("Closed", "EURUSD"));
        f.clock->advance(60s);
    }

    // --- Gestures -----------------------------------------------------------------------------

    void tapAndLongPressOnARow() {
        f.show();
        QuoteRow* row = favoriteRow("XAUUSD");
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(f.tapped, QStringList({"XAUUSD"}));

        QSignalSpy held(row, &QuoteRow::longPressed);
        QTest::mousePress(row, Qt::LeftButton);
        QTRY_COMPARE(held.count(), 1);
        QTest::mouseRelease(row, Qt::LeftButton);
        QCOMPARE(f.tapped.size(), 1);
        QCOMPARE(held[0][0].toString(), QStringLiteral("XAUUSD"));
        QCOMPARE(held[0][1].toInt(), 2);
    }

    void pullingAPageReloadsAndHoldsTheIndicator() {
        f.show();
        QTRY_VERIFY(favoriteRow("EURUSD")->values().bidValid());
        RequestCounter accounts(*f.sim, "/app/accounts");
        accounts.arm();
        auto* pull = f.screen->findChild<ui_kit::PullToRefresh*>("pull:Favorites");
        QVERIFY(pull);
        QuoteRow* row = favoriteRow("GBPUSD");
        QSignalSpy held(row, &QuoteRow::longPressed);
        drag(row, {0, 200}, 10);
        QTRY_VERIFY(pull->isRefreshing());
        QTRY_COMPARE(accounts.seen(), 1);
        // Held until the tab's moment has passed on its clock, whatever the data do.
        QTest::qWait(QuoteRow::longPressMs + 100);
        QVERIFY(pull->isRefreshing());
        f.clock->advance(WatchlistScreen::refreshHold);
        QTRY_VERIFY(!pull->isRefreshing());
        // The pull was neither a tap, nor a long press, nor a page turn.
        QCOMPARE(f.tapped, QStringList());
        QCOMPARE(held.count(), 0);
        QCOMPARE(f.screen->pages()->position(), 0.0);
    }
};

BRENVOX_TEST_MAIN(TestWatchlistScreen)

} // namespace watchlist_screen_suite

#include "tst_watchlist_screen.moc"
