// The markets sidebar offscreen against the stand-in back end: the quote feed's symbol list,
// the footer, search and filters, favourites in the preference store, quotes served through a
// fault body with their change, spread and tick flashes, and clicks on a row and its star.

#include "desktop/history/history_fixture.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"

#include "platform/preferences.h"
#include "providers/market_providers.h"
#include "screens/desktop/shell/desktop_layout_prefs.h"
#include "screens/desktop/shell/resize_handle.h"
#include "screens/desktop/sidebar/desktop_watchlist_sidebar.h"

#include "app/app_theme.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

namespace markets_sidebar_suite {

using namespace history_testing;
using watchlist::AssetFilter;
using watchlist::SubLine;

namespace {

// A "/feed/bulk" answer holding these symbol -> {bid, ask} quotes.
QString feedBody(const QList<std::tuple<QString, double, double>>& quotes) {
    QJsonObject data;
    for (const auto& [symbol, bid, ask] : quotes)
        data.insert(symbol, QJsonObject{{"symbol", symbol}, {"bid", bid}, {"ask", ask}});
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"status", "ok"}, {"data", data}})
                                 .toJson(QJsonDocument::Compact));
}

} // namespace

class TestMarketsSidebar : public QObject {
    Q_OBJECT

    HistoryFixture f;
    std::unique_ptr<Host> host;
    DesktopWatchlistSidebar* sidebar = nullptr;
    QStringList selected;
    qint64 quotesFault = 0;

    void show(int width = 280) {
        selected.clear();
        sidebar = new DesktopWatchlistSidebar(
            [this](const QString& symbol) {
                selected << symbol;
                sidebar->setSelectedSymbol(symbol);
            },
            QStringLiteral("EURUSD"));
        host = std::make_unique<Host>(sidebar, QSize(width, 860));
    }

    // Every quote request gets this answer until the faults are cleared. A later call swaps
    // the answer without a gap: a request the stand-in takes meanwhile gets the old quotes or
    // the new ones, never its own prices.
    void serveQuotes(const QList<std::tuple<QString, double, double>>& quotes) {
        if (quotesFault == 0)
            f.sim->clearFaults();
        const qint64 next = f.sim->injectFault(
            {{"path", "/feed/bulk"}, {"status", 200}, {"body", feedBody(quotes)}});
        QVERIFY(next > 0);
        if (quotesFault != 0)
            QVERIFY(f.sim->removeFault(quotesFault));
        quotesFault = next;
    }

    // Feed periods until `done` holds. Each period waits long enough for its answer on a busy
    // machine: a period advanced while the last answer is still on its way sends a second
    // request, and two answers of one price arriving together leave no flash to see.
    bool feedUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20 && !done(); ++i) {
            f.clock->advance(std::chrono::milliseconds(1000));
            (void)QTest::qWaitFor(done, 2000);
        }
        return done();
    }

    // Feed periods until the sidebar shows `price` for `symbol`.
    bool feedUntilBid(const QString& symbol, const QString& price) {
        return feedUntil([&] { return sidebar->priceText(symbol) == price; });
    }

    void clickEntry(int index, bool star = false) {
        auto* list = sidebar->list();
        QVERIFY(index >= 0);
        const QRect r = star ? list->starRect(index) : list->entryRect(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          star ? r.center() : QPoint(r.center().x() - 20, r.center().y()));
    }

private slots:
    void initTestCase() { QVERIFY(f.startSignedIn(13)); }
    void cleanupTestCase() { f.stop(); }
    void init() {
        quotesFault = 0;
        QVERIFY(f.freshSignedIn(false));
    }
    void cleanup() {
        host.reset();
        sidebar = nullptr;
        f.finish();
    }

    // ---- the feed's symbols and the footer -------------------------------------------------

    // The workspace puts the catalogue on the feed (its own suite shows that); the sidebar only
    // reads what the feed brings and leaves the feed's list as it found it.
    void showsTheCatalogueTheWorkspaceQuotes() {
        f.scope->notifier(watchlistSymbolsProvider).set(watchlist::allSymbols());
        show();
        QVERIFY(feedUntil([&] { return sidebar->quotes().contains("XNGUSD"); }));
        QCOMPARE(sidebar->footerStatus(), QString("Live"));
        QCOMPARE(sidebar->footerCount(), QString("34 symbols"));
        QVERIFY(sidebar->isGrouped());
        QVERIFY(sidebar->priceText("XNGUSD") != QString("—"));
        QCOMPARE(f.scope->read(watchlistSymbolsProvider), watchlist::allSymbols());
    }

    // The feed starts afresh when the selected account changes; its last map stays meanwhile.
    void rowsStayWhileTheFeedRestarts() {
        QVERIFY(f.sim->injectFault({{"path", "/feed/bulk"}, {"delayMs", 1}}) > 0);
        show();
        QVERIFY(feedUntil([&] { return sidebar->quotes().contains("EURUSD"); }));
        const QString before = sidebar->priceText("EURUSD");
        // Every later answer is held back: the restarted feed has nothing new yet.
        f.sim->clearFaults();
        QVERIFY(f.sim->injectFault({{"path", "/feed/bulk"}, {"delayMs", 60000}}) > 0);
        f.selectAccount();
        testing::drainEvents(10);
        QCOMPARE(sidebar->footerStatus(), QString("Live"));
        QCOMPARE(sidebar->priceText("EURUSD"), before);
        f.sim->clearFaults();
    }

    void connectingWhileTheFeedFails() {
        QVERIFY(f.sim->injectFault({{"path", "/feed/bulk"}, {"status", 500}}) > 0);
        show();
        for (int i = 0; i < 3; ++i) {
            f.clock->advance(std::chrono::milliseconds(1000));
            testing::drainEvents(5);
        }
        QCOMPARE(sidebar->footerStatus(), QString("Connecting…"));
        for (const QString& s : watchlist::allSymbols()) {
            QCOMPARE(sidebar->priceText(s), QString("—"));
            QCOMPARE(sidebar->subLine(s).kind, SubLine::Kind::none);
        }
        QCOMPARE(sidebar->footerCount(), QString("34 symbols"));
    }

    // The footer says "Live" only while the last quote answer is at most three seconds old on
    // the polling clock; past that the prices stay but are drawn faded until an answer comes.
    void staleWhenTheBackEndFallsSilent() {
        // The feed starts afresh once the accounts are read; that restart's request must not
        // be the one that answers after the cut.
        show();
        QTRY_VERIFY_WITH_TIMEOUT(f.scope->read(userAccountsProvider).hasValue(), 10000);
        QVERIFY(feedUntil([&] { return sidebar->isLive(); }));
        // The answer to the step that made it live is the last one before the cut.
        testing::drainEvents(5);
        const QString price = sidebar->priceText("EURUSD");
        const auto rowImage = [&] {
            sidebar->list()->viewport()->update();
            return sidebar->list()->viewport()->grab().toImage();
        };
        const QImage live = rowImage();

        // Every connection is cut from here on. A request the stand-in took before the cut
        // may still answer after it: the silence is counted from the last period that brought
        // an answer.
        QVERIFY(f.sim->injectFault({{"path", "/feed/bulk"}, {"kind", "drop"}}) > 0);
        int silent = 0;
        // One second and the feed's answer to it.
        const auto step = [&] {
            testing::AnswerCounter answers("/feed/bulk");
            f.clock->advance(std::chrono::milliseconds(1000));
            QVERIFY(QTest::qWaitFor([&] { return answers.count() >= 1; }, 10000));
            testing::drainEvents(3);
            silent = answers.answered() > 0 ? 0 : silent + 1;
        };
        for (int i = 0; i < 20 && silent < 3; ++i) {
            step();
            QCOMPARE(sidebar->footerStatus(), QString("Live"));
        }
        QCOMPARE(silent, 3);
        step();
        QCOMPARE(sidebar->footerStatus(), QString("Connecting…"));
        QVERIFY(sidebar->isStale());
        QCOMPARE(sidebar->priceText("EURUSD"), price);
        QVERIFY(rowImage() != live);

        // The first answer after the gap makes it live, drawn as before.
        f.sim->clearFaults();
        QVERIFY(feedUntil([&] { return sidebar->isLive(); }));
        QCOMPARE(sidebar->footerStatus(), QString("Live"));
        QVERIFY(!sidebar->isStale());
        QCOMPARE(rowImage(), live);
    }

    // ---- search and filters ----------------------------------------------------------------

    void searchAndFilters() {
        show();
        QTest::keyClicks(sidebar->searchEdit(), "usd");
        QVERIFY(!sidebar->isGrouped());
        for (const auto& e : sidebar->entries())
            QVERIFY(!e.header && e.text.contains("USD"));
        sidebar->searchEdit()->setText("gold");
        QCOMPARE(sidebar->filteredSymbols(), QStringList{"XAUUSD"});
        QCOMPARE(sidebar->footerCount(), QString("1 symbol"));
        sidebar->searchEdit()->setText("  ");
        QVERIFY(!sidebar->isGrouped());
        QCOMPARE(sidebar->entries().size(), 34);
        sidebar->searchEdit()->setText(" eur");
        QCOMPARE(sidebar->emptyTexts(), QStringList({"No matches", "Try a different search"}));
        sidebar->searchEdit()->clear();
        QVERIFY(sidebar->isGrouped());

        QTest::mouseClick(sidebar->findChild<QWidget*>("filter:1"), Qt::LeftButton);
        QCOMPARE(sidebar->filter(), AssetFilter::forex);
        QCOMPARE(sidebar->footerCount(), QString("21 symbols"));
        QTest::mouseClick(sidebar->findChild<QWidget*>("filter:5"), Qt::LeftButton);
        QCOMPARE(sidebar->emptyTexts(), QStringList({"No favorites yet", "Tap a ☆ star to add"}));
        QCOMPARE(sidebar->chipText(AssetFilter::favorites), QString("★ 0"));
    }

    // ---- favourites ------------------------------------------------------------------------

    void favoritesAreStoredInOrder() {
        show();
        clickEntry(sidebar->list()->indexOf("XAUUSD"), true);
        QCOMPARE(
            platform::Preferences::instance().getStringList(DesktopWatchlistSidebar::favoritesKey),
            std::optional<QStringList>(QStringList{"XAUUSD"}));
        QCOMPARE(sidebar->chipText(AssetFilter::favorites), QString("★ 1"));
        QVERIFY(selected.isEmpty()); // the star never selects
        QCOMPARE(sidebar->selectedSymbol(), QString("EURUSD"));
        // Grouped: the Favorites group first, the symbol listed twice.
        QCOMPARE(sidebar->entries()[0].text, QString("Favorites"));
        QCOMPARE(sidebar->entries()[1].text, QString("XAUUSD"));

        clickEntry(sidebar->list()->indexOf("BTCUSD"), true);
        QCOMPARE(sidebar->favorites(), QStringList({"XAUUSD", "BTCUSD"}));

        // Unstarring under the favourites filter removes the row at once.
        sidebar->setFilter(AssetFilter::favorites);
        QCOMPARE(sidebar->filteredSymbols(), QStringList({"XAUUSD", "BTCUSD"}));
        clickEntry(0, true);
        QCOMPARE(sidebar->filteredSymbols(), QStringList({"BTCUSD"}));
        QCOMPARE(sidebar->chipText(AssetFilter::favorites), QString("★ 1"));
        QCOMPARE(
            platform::Preferences::instance().getStringList(DesktopWatchlistSidebar::favoritesKey),
            std::optional<QStringList>(QStringList{"BTCUSD"}));
    }

    void storedStrangerIsKept() {
        platform::Preferences::instance().setStringList(DesktopWatchlistSidebar::favoritesKey,
                                                        {"FOOBAR"});
        show();
        QCOMPARE(sidebar->chipText(AssetFilter::favorites), QString("★ 1"));
        QCOMPARE(sidebar->entries()[0].text, QString("Favorites"));
        QCOMPARE(sidebar->entries()[0].count, 0);
        QVERIFY(sidebar->entries()[1].header); // straight to the Forex header
        sidebar->setFilter(AssetFilter::favorites);
        QCOMPARE(sidebar->filteredSymbols(), QStringList{"FOOBAR"});
        QCOMPARE(sidebar->priceText("FOOBAR"), QString("—"));
    }

    // ---- quotes, change and flashes --------------------------------------------------------

    void changeThenSpread() {
        serveQuotes({{"EURUSD", 1.10000, 1.10012}});
        show();
        QVERIFY(feedUntilBid("EURUSD", "1.10000"));
        QCOMPARE(sidebar->referenceBid("EURUSD"), std::optional<double>(1.10000));
        serveQuotes({{"EURUSD", 1.10011, 1.10023}});
        QVERIFY(feedUntilBid("EURUSD", "1.10011"));
        QCOMPARE(sidebar->subLine("EURUSD").kind, SubLine::Kind::up);
        QCOMPARE(sidebar->subLine("EURUSD").text, QString("0.01%"));
        serveQuotes({{"EURUSD", 1.10005, 1.10017}});
        QVERIFY(feedUntilBid("EURUSD", "1.10005"));
        QCOMPARE(sidebar->subLine("EURUSD").kind, SubLine::Kind::spread);
        QCOMPARE(sidebar->subLine("EURUSD").text, QString("sp 1.2"));
    }

    void spreads() {
        serveQuotes({{"EURUSD", 1.08451, 1.08463},
                     {"USDJPY", 151.230, 151.245},
                     {"XAUUSD", 2350.10, 2350.45}});
        show();
        QVERIFY(feedUntilBid("XAUUSD", "2350.10"));
        QCOMPARE(sidebar->subLine("EURUSD").text, QString("sp 1.2"));
        QCOMPARE(sidebar->subLine("USDJPY").text, QString("sp 1.5"));
        QCOMPARE(sidebar->subLine("XAUUSD").text, QString("sp 3.5"));
        QCOMPARE(sidebar->priceText("USDJPY"), QString("151.230"));
    }

    void tickFlashes() {
        serveQuotes({{"EURUSD", 1.1, 1.1001}});
        show();
        QVERIFY(feedUntilBid("EURUSD", "1.10000"));
        // The first bid after none flashes nothing.
        QVERIFY(!sidebar->flashOf("EURUSD"));

        serveQuotes({{"EURUSD", 1.1002, 1.1003}});
        QVERIFY(feedUntilBid("EURUSD", "1.10020"));
        QCOMPARE(sidebar->flashOf("EURUSD"), std::optional(DesktopWatchlistSidebar::flashUp));
        // The pill lights up with the price that flashes it, not a frame later.
        QVERIFY(sidebar->list()->flashLevel("EURUSD") > 0);
        // A flash lasts its time on the polling clock, and no longer.
        f.clock->advance(std::chrono::milliseconds(DesktopWatchlistSidebar::flashMs - 1));
        QVERIFY(sidebar->flashOf("EURUSD"));
        f.clock->advance(std::chrono::milliseconds(1));
        QVERIFY(!sidebar->flashOf("EURUSD"));

        serveQuotes({{"EURUSD", 1.0999, 1.1}});
        QVERIFY(feedUntilBid("EURUSD", "1.09990"));
        QCOMPARE(sidebar->flashOf("EURUSD"), std::optional(DesktopWatchlistSidebar::flashDown));
        f.clock->advance(std::chrono::milliseconds(DesktopWatchlistSidebar::flashMs));
        QVERIFY(!sidebar->flashOf("EURUSD"));

        // An unchanged bid flashes nothing.
        f.clock->advance(std::chrono::milliseconds(1000));
        testing::drainEvents(10);
        QTest::qWait(100);
        QVERIFY(!sidebar->flashOf("EURUSD"));
    }

    // Row state belongs to the symbol: a filter change moves other symbols into the places of
    // the rows and must not flash them.
    void filterSwitchFlashesNothing() {
        QList<std::tuple<QString, double, double>> quotes;
        double bid = 1;
        for (const QString& s : watchlist::allSymbols()) {
            quotes.append({s, bid, bid + 0.01});
            bid += 3;
        }
        serveQuotes(quotes);
        show();
        QVERIFY(feedUntilBid("XNGUSD", watchlist::priceText(bid - 3, 3)));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QString& s : watchlist::allSymbols()) {
                    if (sidebar->flashOf(s))
                        return false;
                }
                return true;
            }(),
            5000);
        for (const AssetFilter filter : {AssetFilter::forex, AssetFilter::crypto,
                                         AssetFilter::commodities, AssetFilter::all}) {
            sidebar->setFilter(filter);
            sidebar->searchEdit()->setText(filter == AssetFilter::all ? "eur" : "");
            for (const QString& s : watchlist::allSymbols())
                QVERIFY2(!sidebar->flashOf(s), qPrintable(s));
        }
    }

    // A flash repaints its symbol's pills as it fades in and out, and no other part of the list;
    // nothing behind the list is painted again for it.
    void flashRepaintsOnlyItsPills() {
        platform::Preferences::instance().setStringList(DesktopWatchlistSidebar::favoritesKey,
                                                        {"EURUSD"});
        serveQuotes({{"EURUSD", 1.1, 1.1001}, {"GBPUSD", 1.3, 1.3001}});
        show();
        QVERIFY(feedUntilBid("EURUSD", "1.10000"));
        testing::drainEvents(5);
        auto* list = sidebar->list();
        QRegion rows;
        QRegion pills;
        for (int i = 0; i < sidebar->entries().size(); ++i) {
            if (!sidebar->entries()[i].header && sidebar->entries()[i].text == "EURUSD") {
                rows += list->entryRect(i);
                pills += list->pillRect(i);
            }
        }
        QVERIFY(!pills.isEmpty());
        const testing::PaintLog listPaints(list->viewport());
        const testing::PaintLog sidebarPaints(sidebar);

        serveQuotes({{"EURUSD", 1.1002, 1.1003}, {"GBPUSD", 1.3, 1.3001}});
        QVERIFY(feedUntilBid("EURUSD", "1.10020"));
        QTRY_COMPARE_WITH_TIMEOUT(list->flashLevel("EURUSD"), 1.0, 5000);
        f.clock->advance(std::chrono::milliseconds(DesktopWatchlistSidebar::flashMs));
        QTRY_COMPARE_WITH_TIMEOUT(list->flashLevel("EURUSD"), 0.0, 5000);
        testing::drainEvents(5);

        int pillOnly = 0;
        for (const QRegion& region : listPaints.regions) {
            QVERIFY2(rows.contains(region.boundingRect()) && (region - rows).isEmpty(),
                     qPrintable(QStringLiteral("painted beyond the row: %1,%2 %3x%4")
                                    .arg(region.boundingRect().x())
                                    .arg(region.boundingRect().y())
                                    .arg(region.boundingRect().width())
                                    .arg(region.boundingRect().height())));
            pillOnly += (region - pills).isEmpty() ? 1 : 0;
        }
        // The fade in and the fade out took steps of their own.
        QVERIFY2(pillOnly >= 2, qPrintable(QString::number(pillOnly)));
        QCOMPARE(sidebarPaints.regions.size(), 0);
    }

    // A quote map touches every row (each quote carries its time), but a row paints again only
    // what now reads otherwise: nothing for a row whose price stayed, the pill alone for a flash
    // whose price keeps its width and the line under it, that line too when it changes. What
    // the window then shows, after the quote and after each step of the flash's fade, is what a
    // fresh paint of the list shows.
    void quotePaintsOnlyWhatMoved() {
        // The quotes are handed in here alone: the feed's answers are held back.
        QVERIFY(f.sim->injectFault({{"path", "/feed/bulk"}, {"delayMs", 60000}}) > 0);
        show();
        auto* list = sidebar->list();
        const int moving = list->indexOf("EURUSD");
        const int still = list->indexOf("AUDUSD");
        QVERIFY(list->viewport()->rect().contains(list->entryRect(moving)));
        QVERIFY(list->viewport()->rect().contains(list->entryRect(still)));
        qint64 time = 0;
        const auto apply = [&](double eurusd, double audusd = 0.66) {
            ++time;
            const auto quote = [time](double bid) {
                return QJsonObject{{"bid", bid}, {"ask", bid + 0.0001}, {"time", time}};
            };
            sidebar->applyQuotes({{"EURUSD", quote(eurusd)}, {"AUDUSD", quote(audusd)}});
            testing::drainEvents(5);
        };
        const auto shownAsFresh = [&] { return testing::showsAsFreshPaint(list->viewport()); };
        apply(1.1);
        QVERIFY(shownAsFresh());

        struct Step {
            double bid;
            bool subLine; // the line under the price reads otherwise
        };
        // 1.10004 is under the 0.005 % that shows a change; 1.10020 is over it.
        for (const Step step : {Step{1.10004, false}, Step{1.10020, true}}) {
            const QRegion pill = list->pillRect(moving);
            const testing::PaintLog paints(list->viewport());
            apply(step.bid);
            const QRegion painted = paints.painted();
            QVERIFY(painted.intersects(pill));
            QVERIFY(!painted.intersects(list->entryRect(still)));
            QCOMPARE((painted - pill).isEmpty(), !step.subLine);
            QVERIFY(!painted.intersects(list->starRect(moving)));
            QVERIFY(shownAsFresh());
        }
        // Two pills flash, and the fade's own frames, in and out, paint only them: each frame
        // lands as a fresh paint.
        apply(1.10024, 0.66002);
        QVERIFY(shownAsFresh());
        QTRY_COMPARE_WITH_TIMEOUT(list->flashLevel("EURUSD"), 1.0, 5000);
        testing::drainEvents(5);
        QVERIFY(shownAsFresh());
        f.clock->advance(std::chrono::milliseconds(DesktopWatchlistSidebar::flashMs));
        testing::drainEvents(5);
        QVERIFY(shownAsFresh());
        QTRY_COMPARE_WITH_TIMEOUT(list->flashLevel("EURUSD"), 0.0, 5000);
        testing::drainEvents(5);
        QVERIFY(shownAsFresh());
        f.sim->clearFaults();
    }

    // In the workspace's pane at its default width (the pane's fold strip takes its share) every
    // filter chip shows whole, its label with room beside it, whichever is selected and however
    // many favourites there are.
    void filterChipsFitTheDefaultWidth() {
        platform::Preferences::instance().setStringList(DesktopWatchlistSidebar::favoritesKey,
                                                        {"EURUSD", "GBPUSD", "USDJPY", "XAUUSD",
                                                         "BTCUSD", "ETHUSD", "US30", "NAS100",
                                                         "AUDUSD", "USDCAD", "EURJPY", "GBPJPY"});
        show(int(DesktopLayoutPrefs::watchlistWidth.fallback) -
             workspace::CollapsibleSide::stripThickness);
        for (const int selected : {0, 3, 4, 5}) {
            QTest::mouseClick(
                sidebar->findChild<QWidget*>(QStringLiteral("filter:%1").arg(selected)),
                Qt::LeftButton);
            testing::drainEvents(3);
            for (int i = 0; i < 6; ++i) {
                auto* chip =
                    sidebar->findChild<panel_kit::Chip*>(QStringLiteral("filter:%1").arg(i));
                const QRect shown(chip->mapTo(sidebar, QPoint(0, 0)), chip->size());
                QVERIFY2(sidebar->rect().contains(shown), qPrintable(chip->text()));
                const QFont font =
                    AppTheme::font(11, chip->isSelected() ? QFont::DemiBold : QFont::Medium);
                QVERIFY2(chip->width() >= QFontMetrics(font).horizontalAdvance(chip->text()) + 8,
                         qPrintable(chip->text()));
            }
        }
        QCOMPARE(sidebar->chipText(AssetFilter::favorites), QString("★ 12"));
    }

    // ---- clicks ----------------------------------------------------------------------------

    void clickSelectsTheRow() {
        show();
        const int row = sidebar->list()->indexOf("GBPUSD");
        clickEntry(row);
        QCOMPARE(selected, QStringList{"GBPUSD"});
        QCOMPARE(sidebar->selectedSymbol(), QString("GBPUSD"));
        // Its star toggles the mark and nothing else.
        clickEntry(row, true);
        QCOMPARE(selected, QStringList{"GBPUSD"});
        QVERIFY(sidebar->favorites().contains("GBPUSD"));
        // Headers do nothing.
        clickEntry(0);
        QCOMPARE(selected, QStringList{"GBPUSD"});
    }
};

BRENVOX_TEST_MAIN(TestMarketsSidebar)

} // namespace markets_sidebar_suite

#include "tst_markets_sidebar.moc"
