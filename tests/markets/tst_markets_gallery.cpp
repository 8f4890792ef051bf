// Renders the phone markets tab against the stand-in back end into $BRENVOX_GALLERY_DIR (set by
// CTest to the build folder's gallery/) or a temporary folder: the favourites and the forex page,
// dark and light, and the favourites in Arabic, mirrored; the instrument specification page and
// the two alert dialogs, dark and light; the tab's five sheets dark and light, and the inbox and
// the long-press sheet in Arabic, mirrored for the whole application as the terminal does it; the
// Arabic pictures read as painted: every text in its place, signs with their amounts.

#include "markets_fixture.h"
#include "support/suite_registry.h"

#include "app/navigator.h"
#include "app/translations.h"
#include "screens/markets/alert_dialogs.h"
#include "screens/markets/instrument_detail_screen.h"
#include "screens/markets/markets_sheets.h"
#include "support/painted_texts.h"
#include "support/widget_helpers.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"
#include "widgets/swipe_row.h"

#include <QLineEdit>

#include <QDir>

#include <optional>

namespace markets_gallery_suite {

using namespace markets_testing;

namespace {

// The strip scrolls its chips past its edges; a pair's badge lays one flag over the other.
const QStringList byDesign{QStringLiteral("categoryStrip"), QStringLiteral("assetBadge")};

// An unset variable and an empty one are treated alike. The folder is created with its parents
// when needed; if that fails, nothing is reported here, and the test fails later when image.save()
// returns false.
QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// The tests share one pattern: sign in afresh, apply the theme, show the widgets, wait until they
// are filled, then grab and save. There is no init() or cleanup() here, so each test ends with its
// own teardown and return to the dark theme.
class TestMarketsGallery : public QObject {
    Q_OBJECT

    MarketsFixture f;

private slots:
    void initTestCase() { QVERIFY(f.startSuite(11)); }
    void cleanupTestCase() { f.stop(); }

    // `name` becomes the file name of the picture and has to differ from row to row, or a later
    // picture would replace an earlier one. `page` is the chip's index: 0 for the favourites, 1
    // for forex.
    void render_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("arabic");
        QTest::newRow("favorites dark") << "markets_favorites_dark" << true << 0 << false;
        QTest::newRow("favorites light") << "markets_favorites_light" << false << 0 << false;
        QTest::newRow("forex dark") << "markets_forex_dark" << true << 1 << false;
        QTest::newRow("forex light") << "markets_forex_light" << false << 1 << false;
        QTest::newRow("arabic") << "markets_favorites_ar_dark" << true << 0 << true;
    }
    void render() {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QFETCH(int, page);
        QFETCH(bool, arabic);
        QVERIFY(f.freshSignedIn());
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        // Filled for the Arabic row alone, and before the screen is built, so that its texts are
        // made in Arabic. As a local it stays in force until the function ends, past the grab and
        // the reading of the painted texts.
        std::optional<testing::ArabicPages> arabicPages;
        if (arabic)
            arabicPages.emplace();
        f.show(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // The tab opens on page 0, so the favourites need no tap.
        if (page != 0)
            f.tapChip(page);
        const QStringList symbols = f.screen->pageSymbols(page);
        // A row counts as ready when it has a valid bid and a day's open above zero, since a
        // picture taken earlier would have gaps. One unready row is enough for false, and the
        // check is repeated until all of them pass.
        const auto priced = [&] {
            for (const QString& s : symbols) {
                const markets::QuoteRow* row = f.screen->row(page, s);
                if (!row->values().bidValid() || row->values().candle.open <= 0)
                    return false;
            }
            return true;
        };
        // Allows ten seconds instead of QTRY_VERIFY's usual five, because every symbol on the page
        // has to be priced.
        QTRY_VERIFY_WITH_TIMEOUT(priced(), 10000);
        // After a chip tap the pages may still be sliding, and a grab would catch them halfway.
        QTRY_VERIFY(!f.screen->pages()->isAnimating());
        // One price up and one down since the last quote, as a live list shows them.
        const QString up = symbols[0];
        const QString down = symbols[1];
        // The new prices are worked out from the bid on show, so the direction is certain whatever
        // the back end had sent: a bid of 1.08500 times 1.0004 gives about 1.08543, and times
        // 0.9996 about 1.08457.
        f.sim->setPrice(up, f.screen->row(page, up)->values().bid * 1.0004);
        f.sim->setPrice(down, f.screen->row(page, down)->values().bid * 0.9996);
        f.feedTick();
        // The tones are waited for because they show that the new quotes have reached the rows;
        // grabbing straight after feedTick() could still picture the old ones.
        QTRY_COMPARE(f.screen->row(page, up)->values().priceTone, markets::Tone::positive);
        QTRY_COMPARE(f.screen->row(page, down)->values().priceTone, markets::Tone::negative);
        testing::drainEvents(5);

        const QImage image = f.window->grab().toImage();
        // The image is measured in device pixels, so this also fails on a screen with a scale
        // factor, where the picture would come out larger than the phone size.
        QCOMPARE(image.size(), phoneSize);
        QVERIFY(image.save(QDir(galleryDir()).filePath(name + QStringLiteral(".png"))));
        if (arabic) {
            // Has to run while the window is still up, as it reads the live widgets and not the
            // saved image.
            const QStringList faults = testing::paintedTextFaults(f.window.get(), byDesign);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        }

        f.teardown();
        // The theme belongs to one application-wide object and outlives the test, so it is put
        // back for whichever test or row runs next. This comes after the teardown, when the screen
        // no longer has to be repainted.
        AppTheme::instance().apply(AppTheme::darkTheme());
    }

    void instrumentPage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << "markets_instrument_eurusd_dark" << true;
        QTest::newRow("light") << "markets_instrument_eurusd_light" << false;
    }
    void instrumentPage() {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QVERIFY(f.freshSignedIn());
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        auto navigator = testing::showNavigator(phoneSize);
        auto* page = new InstrumentDetailScreen("EURUSD", "EUR/USD");
        navigator->push(page);
        // Content and state are both awaited, so that the picture shows the specification and not
        // the spinner.
        QTRY_VERIFY(!page->isLoading() && page->findChild<QWidget*>("detailsContent"));
        testing::drainEvents(5);
        const QImage image = navigator->grab().toImage();
        QCOMPARE(image.size(), phoneSize);
        QVERIFY(image.save(QDir(galleryDir()).filePath(name + QStringLiteral(".png"))));
        // The navigator is closed before the fixture, so the page does not outlive the set-up it
        // loaded from.
        navigator.reset();
        f.teardown();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }

    void alertDialogs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("quick");
        QTest::newRow("manage dark") << "markets_manage_alerts_dark" << true << false;
        QTest::newRow("manage light") << "markets_manage_alerts_light" << false << false;
        QTest::newRow("quick dark") << "markets_quick_alert_dark" << true << true;
        QTest::newRow("quick light") << "markets_quick_alert_light" << false << true;
    }
    void alertDialogs() {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QFETCH(bool, quick);
        QVERIFY(f.freshSignedIn());
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        auto& api = ApiService::instance();
        // The two alerts are made through the service before the screen exists, and each call is
        // awaited, so both are stored by the time the screen loads its list. One watches for a
        // price above, the other below, which puts both kinds in the picture.
        QVERIFY(testing::await(api.createAlert(f.userId(), "EURUSD", 1.095, "ABOVE")).has_value());
        QVERIFY(testing::await(api.createAlert(f.userId(), "XAUUSD", 2300, "BELOW")).has_value());
        f.show();
        // The dialogs are opened after the screen has its two alerts; opened sooner, they could be
        // pictured without them.
        QTRY_COMPARE(f.screen->alerts().size(), 2);
        if (quick) {
            f.screen->showAddAlertForSymbol("EURUSD", 5, 1.085);
        } else {
            ui_kit::ConfirmDialog* dialog = f.screen->showAddAlertDialog();
            auto* form = dialog->findChild<markets::ManageAlertsForm*>();
            // Types part of a symbol, so the picture shows the form in use and not with an empty
            // asset field.
            QTest::keyClicks(form->assetEdit(), "gbp");
        }
        testing::drainEvents(5);
        const QImage image = f.window->grab().toImage();
        QCOMPARE(image.size(), phoneSize);
        QVERIFY(image.save(QDir(galleryDir()).filePath(name + QStringLiteral(".png"))));
        f.teardown();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }

    void sheets_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("arabic");
        // Five sheets in two themes make ten rows, and the two Arabic ones below make twelve. The
        // row's tag and its picture share one name, such as "markets_sheet_search_dark".
        for (const char* sheet : {"search", "favorites", "quick", "accounts", "inbox"}) {
            for (bool dark : {true, false}) {
                const QString name = QStringLiteral("markets_sheet_%1_%2")
                                         .arg(QLatin1String(sheet), dark ? "dark" : "light");
                QTest::newRow(qPrintable(name)) << name << dark << QString(sheet) << false;
            }
        }
        QTest::newRow("inbox arabic") << "markets_sheet_inbox_ar_dark" << true << "inbox" << true;
        QTest::newRow("quick arabic") << "markets_sheet_quick_ar_dark" << true << "quick" << true;
    }
    void sheets() {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QFETCH(QString, sheet);
        QFETCH(bool, arabic);
        QVERIFY(f.freshSignedIn());
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        std::optional<testing::ArabicPages> arabicPages;
        if (arabic)
            arabicPages.emplace();
        f.show(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // "Select Account" is what the header says while no account is known, so waiting for
        // another text keeps the picture from being taken too early. The badge in the next check
        // likewise tells that there are unread entries.
        QTRY_VERIFY(f.screen->header()->accountLabel() != QStringLiteral("Select Account"));
        QTRY_VERIFY(f.screen->header()->inboxButton()->badge() > 0);
        // A trade event beside the announcements, so the inbox shows two kinds of card.
        QVERIFY(NotificationService::instance().add("Order filled", "BUY 0.10 EURUSD @ 1.08512"));
        // A QPointer turns null by itself if the card is destroyed, for example when the inbox
        // rebuilds its list, and the release at the end is then left out. It also stays null for
        // the other four sheets.
        QPointer<ui_kit::SwipeRow> swiped;
        QPoint swipeFrom;
        if (sheet == "search") {
            auto* search =
                dynamic_cast<markets::SearchSheet*>(f.screen->showSearchSheet()->content());
            QTest::keyClicks(search->edit(), "g");
        } else if (sheet == "favorites") {
            f.screen->showEditWatchlist();
        } else if (sheet == "quick") {
            f.screen->showQuickActions("XAUUSD", 2, 2345.67);
        } else if (sheet == "accounts") {
            auto* accounts = dynamic_cast<markets::AccountSwitchSheet*>(
                f.screen->showAccountSwitch()->content());
            // Waits for at least two accounts, since a switch between accounts has little to show
            // with one.
            QTRY_VERIFY(accounts->shownIds().size() >= 2);
        } else {
            auto* inbox =
                dynamic_cast<markets::InboxSheet*>(f.screen->showNotifications()->content());
            // Counts the trade event added above together with at least two announcements, and
            // makes sure that index 1 exists.
            QTRY_VERIFY(inbox->cards().size() >= 3);
            testing::drainEvents(5);
            // The second card half swiped, so the delete tint shows.
            swiped = inbox->cards()[1];
            swipeFrom = swiped->rect().center();
            // The button is pressed here and let go after the grab; a release at this point would
            // let the card spring back before the picture.
            QTest::mousePress(swiped, Qt::LeftButton, {}, swipeFrom);
            // Towards the start edge, so to the right in the mirrored layout. Four steps of 30
            // pull the card 120 pixels aside.
            const int dx = arabic ? 30 : -30;
            for (int i = 1; i <= 4; ++i)
                QTest::mouseMove(swiped, swipeFrom + QPoint(dx * i, 0));
        }
        testing::drainEvents(5);
        const QImage image = f.window->grab().toImage();
        QCOMPARE(image.size(), phoneSize);
        QVERIFY(image.save(QDir(galleryDir()).filePath(name + QStringLiteral(".png"))));
        if (arabic) {
            const QStringList faults = testing::paintedTextFaults(f.window.get(), byDesign);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        }
        // Ends the swipe at the point where it began, so the teardown does not happen in the
        // middle of a gesture.
        if (swiped)
            QTest::mouseRelease(swiped, Qt::LeftButton, {}, swipeFrom);
        f.teardown();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
};

BRENVOX_TEST_MAIN(TestMarketsGallery)

} // namespace markets_gallery_suite

#include "tst_markets_gallery.moc"
