// The phone history tab rendered against the stand-in at phone size into $BRENVOX_GALLERY_DIR (or
// a temporary folder): the list with the summary open and one card expanded, the export sheet,
// the copy sheet and the date-range picker, dark and light, and the list in Arabic.

#include "app/app_theme.h"
#include "app/translations.h"
#include "providers/selected_account.h"
#include "screens/history/history_cards.h"
#include "screens/history/history_screen.h"
#include "support/painted_texts.h"
#include "support/suite_registry.h"
#include "support/text_fit.h"

#include "shared_state/shared_state_fixture.h"

#include <QDir>
#include <QVariantAnimation>

#include <optional>

#include <algorithm>

namespace history_gallery_suite {

using namespace shared_state_testing;

namespace {

// An unset and an empty variable both lead to the temporary folder. The result of mkpath is not
// looked at here: if the folder cannot be made, image.save in save() fails instead.
QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

// Eight closed trades, newest first. 10466 closes at its open price with a pnl of 0; 10460 and
// 10455 have no swap, 10450 no commission, 10466 and 10442 neither. render() relies on the count
// of 8 and on the id 10477, so change them together.
const char* const trades =
    "{'data':["
    "{'id':10481,'symbol':'EURUSD','side':'BUY','volume_lots':0.5,'open_price':1.08512,"
    "'close_price':1.08712,'open_time':'2024-06-17T07:12:00Z','close_time':'2024-06-17T09:05:00Z',"
    "'pnl':100,'swap':-0.5,'commission':-3.5},"
    "{'id':10477,'symbol':'XAUUSD','side':'SELL','volume_lots':0.1,'open_price':2351.2,"
    "'close_price':2356.85,'open_time':'2024-06-16T13:40:00Z','close_time':'2024-06-16T18:22:00Z',"
    "'pnl':-56.5,'swap':-1.2,'commission':-0.7},"
    "{'id':10470,'symbol':'USDJPY','side':'SELL','volume_lots':1,'open_price':157.812,"
    "'close_price':157.512,'open_time':'2024-06-14T08:00:00Z','close_time':'2024-06-15T10:30:00Z',"
    "'pnl':190.47,'swap':2.4,'commission':-7},"
    "{'id':10466,'symbol':'US500','side':'BUY','volume_lots':2,'open_price':5431.5,"
    "'close_price':5431.5,'open_time':'2024-06-13T14:30:00Z','close_time':'2024-06-13T15:00:00Z',"
    "'pnl':0},"
    "{'id':10460,'symbol':'BTCUSD','side':'BUY','volume_lots':0.05,'open_price':66210.5,"
    "'close_price':65880,'open_time':'2024-06-12T02:10:00Z','close_time':'2024-06-12T20:45:00Z',"
    "'pnl':-16.53,'commission':-1.5},"
    "{'id':10455,'symbol':'GBPUSD','side':'SELL','volume_lots':0.3,'open_price':1.27455,"
    "'close_price':1.27105,'open_time':'2024-06-11T09:00:00Z','close_time':'2024-06-11T16:10:00Z',"
    "'pnl':105,'commission':-2.1},"
    "{'id':10450,'symbol':'USOIL','side':'BUY','volume_lots':1,'open_price':78.412,"
    "'close_price':77.95,'open_time':'2024-06-10T12:00:00Z','close_time':'2024-06-10T19:00:00Z',"
    "'pnl':-46.2,'swap':-0.8},"
    "{'id':10442,'symbol':'SOLUSD','side':'BUY','volume_lots':5,'open_price':148.12345,"
    "'close_price':151.5,'open_time':'2024-06-09T06:00:00Z','close_time':'2024-06-09T11:00:00Z',"
    "'pnl':16.88}]}";

} // namespace

// One fixture serves all the rows: it is started and stopped once, while each row brackets its own
// work with freshRun() and finish().
class TestHistoryGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;

    // Checks the picture as well as writing it. A failed check returns from save() only, so
    // render() goes on to its next step with the failure recorded.
    void save(QWidget& window, const QString& name) {
        testing::drainEvents(5);
        const QImage image = window.grab().toImage();
        // Holds at a device pixel ratio of 1; at 2 the grab would be 780 x 1688.
        QCOMPARE(image.size(), QSize(390, 844));
        QVERIFY(image.save(QDir(galleryDir()).filePath(name + QStringLiteral(".png"))));
        {
            // Comes after the image is written, so a picture with clipped text is still there to
            // look at.
            const QStringList clipped = testing::clippedTexts(&window);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        }
        // The header card is the same dark violet in both themes.
        const QColor header = image.pixelColor(40, 30);
        // Lightness runs from 0 to 255, so below 80 is the darkest third.
        QVERIFY2(header.blue() > header.green() && header.lightness() < 80,
                 qPrintable(header.name()));
    }

private slots:
    void initTestCase() {
        // POSIX counts the offset westward, so "UTC-2" is two hours ahead of UTC: 09:05Z is 11:05
        // local time. This fixes local times whatever the machine's zone, and tzset makes the C
        // library take it up.
        qputenv("TZ", "UTC-2");
        tzset();
        QVERIFY(f.start(51));
    }
    void cleanupTestCase() { f.stop(); }

    // Nine images in all: four each for dark and light, and the list alone for Arabic, as
    // history_tab_ar_dark_list.png.
    void render_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("arabic");
        QTest::newRow("dark") << true << false;
        QTest::newRow("light") << false << false;
        QTest::newRow("arabic") << true << true;
    }
    void render() {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        const QString theme = QString(arabic ? "ar_" : "") + (dark ? "dark" : "light");
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        // Arabic as the terminal sets it: the direction for the whole application.
        std::optional<testing::ArabicPages> arabicPages;
        // Declared before the window, so it is destroyed after it and covers the page's whole
        // life.
        if (arabic)
            arabicPages.emplace();
        f.freshRun();
        QVERIFY(f.signIn());
        f.scope->notifier(selectedAccountProvider)
            .select(f.user["accounts"].toArray().at(1)["id"].toInteger());

        QWidget window;
        window.resize(390, 844);
        auto* page = new HistoryScreen(&window);
        page->resize(390, 844);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);

        // Armed only once the page is up; moving the fixture's clock by one poll period then
        // brings the request this answers, without a real wait.
        RequestCounter canned(*f.sim, "/trades/history");
        canned.answer(200, J(trades));
        canned.arm();
        f.clock->advance(history_tab::pollPeriod);
        QTRY_COMPARE(page->cardList()->count(), 8);
        page->toggleSummary();
        page->tapCard("10477");
        // The summary and the card open over 200 ms.
        const auto settled = [page] {
            // Looked up afresh on each try, since animations may come and go between tries.
            const auto animations = page->findChildren<QVariantAnimation*>();
            return std::none_of(animations.cbegin(), animations.cend(), [](QVariantAnimation* a) {
                return a->state() == QAbstractAnimation::Running;
            });
        };
        QTRY_VERIFY(settled());
        save(window, "history_tab_" + theme + "_list");
        // This early way out needs its own f.finish(), like the end of the function.
        if (arabic) {
            QVERIFY(testing::readsRight(&window));
            f.finish();
            return;
        }

        page->showExportSheet();
        QTRY_VERIFY(page->openSheet());
        save(window, "history_tab_" + theme + "_export");
        page->openSheet()->close();
        // The old sheet must be gone before the next is asked for, or the next wait for
        // openSheet() could pass on the old one.
        QTRY_VERIFY(!page->openSheet());

        page->showCopyMenu(page->shownTrades().at(1));
        QTRY_VERIFY(page->openSheet());
        save(window, "history_tab_" + theme + "_copy");
        page->openSheet()->close();
        QTRY_VERIFY(!page->openSheet());

        auto picking = page->pickCustomDateRange();
        QTRY_VERIFY(page->rangePicker());
        save(window, "history_tab_" + theme + "_picker");
        // The picker is ended and its events are drained before the fixture finishes the run.
        page->rangePicker()->finish();
        testing::drainEvents();
        f.finish();
    }
};

BRENVOX_TEST_MAIN(TestHistoryGallery)

} // namespace history_gallery_suite

#include "tst_history_gallery.moc"
