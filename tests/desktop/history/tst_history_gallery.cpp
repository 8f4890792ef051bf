// Renders the desktop history against the stand-in back end into $BRENVOX_GALLERY_DIR (set by
// CTest to the build folder's gallery/) or a temporary folder, dark and light: a list of trades,
// the same with an expanded row and the pointer over another, the empty list, and the list at
// the width the workspace's centre has between its panes.

#include "history_fixture.h"
#include "support/painted_texts.h"
#include "support/suite_registry.h"
#include "support/text_fit.h"

#include "screens/desktop/history/desktop_history_screen.h"
#include "screens/desktop/history/desktop_history_table.h"

#include <QDir>
#include <QtTest>

#include <optional>

namespace history_gallery_suite {

using namespace history_testing;

namespace {

// Draws the history screen into PNG files and fails when a text in a picture is cut short. Each
// picture is one call of render(), which signs in afresh, sets theme and direction, serves the
// trades, waits for the read, then grabs and checks the window. The theme belongs to the whole
// application and the fixture is shared between pictures, so render() ends by dropping its window,
// putting the dark theme back and finishing the fixture. The time zone is fixed as the globals are
// initialised, and initTestCase() stops the suite if that failed.
const bool zoneFixed = fixTimeZone();

// An unset variable and an empty one both read as an empty string, so either leads to the
// temporary folder. A folder that could not be made shows up later, when render() checks that the
// picture was saved.
QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

// The trades stand in order of their close times, latest first, which is also the order the screen
// starts with. So an index here is the row in the picture.
QJsonArray sampleTrades() {
    struct T {
        const char* symbol;
        const char* side;
        double lots, open, close, pnl, swap, comm;
        const char* openTime;
        const char* closeTime;
    };
    const T trades[] = {
        {"EURUSD", "BUY", 0.5, 1.08412, 1.08655, 121.5, -0.8, 3.5, "2024-03-05T08:12:44Z",
         "2024-03-05T14:07:09Z"},
        {"XAUUSD", "SELL", 0.2, 2351.25, 2344.1, 143.0, 0, 1.4, "2024-03-05T07:30:00Z",
         "2024-03-05T11:45:31Z"},
        {"USDJPY", "sell", 1.0, 151.2344, 151.402, -111.2, -2.1, 7, "2024-03-04T22:05:00Z",
         "2024-03-05T09:15:02Z"},
        {"BTCUSD", "BUY", 0.05, 67012.5, 67530.25, 25.89, -1.2, 2.0, "2024-03-04T12:00:00Z",
         "2024-03-04T20:40:13Z"},
        {"GBPUSD", "BUY", 0.3, 1.2671, 1.26502, -62.4, 0, 2.1, "2024-03-04T09:14:00Z",
         "2024-03-04T16:02:55Z"},
        {"US30", "SELL", 2.0, 38920.4, 38874.9, 91.0, 0, 0, "2024-03-03T14:30:00Z",
         "2024-03-03T18:55:40Z"},
        {"USOIL", "BUY", 1.0, 78.412, 77.965, -447.0, -4.5, 5, "2024-03-02T10:00:00Z",
         "2024-03-03T10:20:00Z"},
        {"EURJPY", "SELL", 0.1, 163.281, 163.12, 10.74, 0.3, 0.7, "2024-03-01T08:00:00Z",
         "2024-03-01T15:33:21Z"},
        {"XAGUSD", "BUY", 0.5, 24.105, 24.382, 69.25, 0, 1.75, "2024-02-29T13:00:00Z",
         "2024-03-01T09:10:00Z"},
    };
    QJsonArray list;
    // Ids count down from the newest trade: EURUSD gets 1051, XAUUSD 1050 and the ninth, XAGUSD,
    // 1043. render() expands "1050", so a change here must be matched there.
    int id = 1051;
    for (const T& t : trades) {
        list.append(QJsonObject{{"id", id--},
                                {"symbol", t.symbol},
                                {"side", t.side},
                                {"volume_lots", t.lots},
                                {"open_price", t.open},
                                {"close_price", t.close},
                                {"open_time", t.openTime},
                                {"close_time", t.closeTime},
                                {"pnl", t.pnl},
                                {"swap", t.swap},
                                {"commission", t.comm}});
    }
    return list;
}

} // namespace

class TestHistoryGallery : public QObject {
    Q_OBJECT

    HistoryFixture f;

    void render(const QString& name, bool dark, QSize size, const QJsonArray& trades, bool expand,
                bool arabic = false) {
        QVERIFY(f.freshSignedIn());
        // Declared before the screen and its host, so the Arabic setting is in place when they are
        // built and outlives them.
        std::optional<testing::ArabicPages> arabicPages;
        if (arabic)
            arabicPages.emplace();
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        f.serveHistory(trades);
        auto* screen = new DesktopHistoryScreen();
        Host host(screen, size);
        QTRY_VERIFY_WITH_TIMEOUT(screen->isLoaded(), 10000);
        if (expand) {
            // Trade 1050 is row 1 and the pointer goes to row 3, below the open details. The row's
            // place is asked for after the toggle because the details push the later rows down.
            screen->toggleRow(QStringLiteral("1050"));
            auto* list = screen->table()->list();
            history_testing::hover(list->viewport(), list->rowRect(3).center());
            QTRY_COMPARE(list->hoveredRow(), 3);
            // Without this the picture could catch the hover colour partway through its fade.
            list->finishFades();
        }
        testing::drainEvents(5);
        const QImage image = host.window->grab().toImage();
        // The grab is measured in device pixels, so this needs a scale factor of 1. It also fails
        // if the window did not keep the size asked for.
        QCOMPARE(image.size(), size);
        // For example, "rows" in Arabic and dark gives desktop_history_rows_arabic_dark.png, and
        // left to right in light gives desktop_history_rows_light.png.
        const QString path =
            QDir(galleryDir())
                .filePath(QStringLiteral("desktop_history_%1_%2%3.png")
                              .arg(name, arabic ? QStringLiteral("arabic_") : QString(),
                                   dark ? QStringLiteral("dark") : QStringLiteral("light")));
        // Saved ahead of the text checks, so a picture that fails them is still there to look at.
        QVERIFY(image.save(path));
        if (arabic)
            QVERIFY(testing::readsRight(host.window.get()));
        QStringList clipped = testing::clippedTexts(host.window.get());
        // The list paints its own texts and records them, so they are checked here by comparing
        // what was drawn with the full text.
        for (const auto& t : screen->table()->list()->paintedTexts()) {
            if (t.shown != t.full)
                clipped << t.full + " shows as " + t.shown;
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        host.window.reset();
        AppTheme::instance().apply(AppTheme::darkTheme());
        f.finish();
    }

private slots:
    void initTestCase() {
        QVERIFY(zoneFixed);
        QVERIFY(f.startSignedIn(5));
    }
    void cleanupTestCase() { f.stop(); }

    void history_data() { testing::themeRowsWithArabic(); }
    void history() {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        if (arabic) {
            // Under the application's direction, as the terminal shows it.
            render("rows", dark, QSize(1080, 700), sampleTrades(), false, true);
            render("expanded", dark, QSize(1080, 700), sampleTrades(), true, true);
            return;
        }
        render("rows", dark, QSize(1080, 700), sampleTrades(), false);
        render("expanded", dark, QSize(1080, 700), sampleTrades(), true);
        // Not expanded, since an empty list has neither trade 1050 nor a row 3 to point at.
        render("empty", dark, QSize(1080, 700), QJsonArray(), false);
        render("centre", dark, QSize(660, 720), sampleTrades(), true);
        // The centre between the panes at their default widths in a 1280 x 720 window.
        render("centre_1280", dark, QSize(493, 700), sampleTrades(), true);
    }
};

BRENVOX_TEST_MAIN(TestHistoryGallery)

} // namespace history_gallery_suite

#include "tst_history_gallery.moc"
