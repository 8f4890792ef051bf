// Renders the markets sidebar, live against the stand-in back end, into $BRENVOX_GALLERY_DIR (set
// by CTest to the build folder's gallery/) or a temporary folder, at the width of its pane, dark
// and light: the grouped list with favourites, a selected row, moved prices (changes and
// flashes) and the pointer over a row; and a search.

#include "desktop/history/history_fixture.h"
#include "support/suite_registry.h"

#include "platform/preferences.h"
#include "providers/market_providers.h"
#include "screens/desktop/shell/desktop_layout_prefs.h"
#include "screens/desktop/shell/resize_handle.h"
#include "screens/desktop/sidebar/desktop_watchlist_sidebar.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>

namespace sidebar_gallery_suite {

using namespace history_testing;

namespace {

QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

// What the workspace gives the sidebar at the pane's default width: the pane less its fold strip.
QSize paneSize() {
    return QSize(int(DesktopLayoutPrefs::watchlistWidth.fallback) -
                     workspace::CollapsibleSide::stripThickness,
                 860);
}

} // namespace

class TestSidebarGallery : public QObject {
    Q_OBJECT

    HistoryFixture f;

    bool feedUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20 && !done(); ++i) {
            f.clock->advance(std::chrono::milliseconds(1000));
            (void)QTest::qWaitFor(done, 500);
        }
        return done();
    }

private slots:
    void initTestCase() { QVERIFY(f.startSignedIn(3)); }
    void cleanupTestCase() { f.stop(); }

    void sidebar_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("search");
        QTest::newRow("grouped dark") << true << "";
        QTest::newRow("grouped light") << false << "";
        QTest::newRow("search dark") << true << "usd";
        QTest::newRow("search light") << false << "usd";
    }
    void sidebar() {
        QFETCH(bool, dark);
        QFETCH(QString, search);
        QVERIFY(f.freshSignedIn());
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        platform::Preferences::instance().setStringList(DesktopWatchlistSidebar::favoritesKey,
                                                        {"XAUUSD", "EURUSD", "US30"});
        // The catalogue on the feed, as the workspace puts it there.
        f.scope->notifier(watchlistSymbolsProvider).set(watchlist::allSymbols());
        auto* sidebar = new DesktopWatchlistSidebar({}, QStringLiteral("EURUSD"));
        Host host(sidebar, paneSize());
        QVERIFY(feedUntil([&] { return sidebar->quotes().contains("XNGUSD"); }));
        if (!search.isEmpty())
            sidebar->searchEdit()->setText(search);

        // Some prices move: changes under them, and the last ones flash.
        const auto bump = [&](const QString& symbol, double factor) {
            const double bid = sidebar->quotes()[symbol]["bid"].toDouble();
            f.sim->setPrice(symbol, bid * factor);
        };
        bump("XAUUSD", 1.0031);
        bump("EURUSD", 0.9987);
        bump("US30", 1.0012);
        bump("AUDCAD", 0.9991);
        QVERIFY(feedUntil(
            [&] { return sidebar->subLine("XAUUSD").kind != watchlist::SubLine::Kind::spread; }));
        bump("GBPUSD", 1.0002);
        bump("AUDUSD", 0.9998);
        bump("EURAUD", 1.0001);
        QVERIFY(feedUntil([&] { return sidebar->flashOf("GBPUSD").has_value(); }));
        auto* list = sidebar->list();
        const int hovered = list->indexOf("AUDCHF");
        if (hovered >= 0) {
            history_testing::hover(list->viewport(), list->entryRect(hovered).center());
            QTRY_COMPARE(list->hoveredEntry(), hovered);
        }
        list->finishFades();

        const QImage image = host.window->grab().toImage();
        const QString path = QDir(galleryDir())
                                 .filePath(QStringLiteral("desktop_sidebar_%1_%2.png")
                                               .arg(search.isEmpty() ? "grouped" : "search",
                                                    dark ? "dark" : "light"));
        QVERIFY(image.save(path));
        host.window.reset();
        AppTheme::instance().apply(AppTheme::darkTheme());
        f.finish();
    }

    // The back end has been silent for more than five seconds: the footer says so and the last
    // prices are drawn faded.
    void staleSidebar() {
        QVERIFY(f.freshSignedIn());
        AppTheme::instance().apply(AppTheme::darkTheme());
        f.scope->notifier(watchlistSymbolsProvider).set(watchlist::allSymbols());
        auto* sidebar = new DesktopWatchlistSidebar({}, QStringLiteral("EURUSD"));
        Host host(sidebar, paneSize());
        QVERIFY(feedUntil([&] { return sidebar->quotes().contains("XNGUSD"); }));
        QVERIFY(f.sim->injectFault({{"path", "/feed/bulk"}, {"kind", "drop"}}) > 0);
        QVERIFY(feedUntil([&] { return sidebar->isStale(); }));
        sidebar->list()->finishFades();
        const QImage image = host.window->grab().toImage();
        QVERIFY(image.save(QDir(galleryDir()).filePath("desktop_sidebar_stale_dark.png")));
        host.window.reset();
        f.sim->clearFaults();
        f.finish();
    }
};

BRENVOX_TEST_MAIN(TestSidebarGallery)

} // namespace sidebar_gallery_suite

#include "tst_sidebar_gallery.moc"
