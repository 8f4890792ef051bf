// Renders the rewards page at the phone size against the stand-in back end into
// $BRENVOX_GALLERY_DIR: every tab and the leaderboard sheet, dark, light and Arabic.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "screens/programmes/rewards_screen.h"
#include "shared_state/shared_state_fixture.h"
#include "support/painted_texts.h"
#include "support/suite_registry.h"
#include "support/text_fit.h"
#include "support/widget_helpers.h"
#include "widgets/bottom_sheet.h"
#include "widgets/page_view.h"
#include "widgets/segmented_tabs.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QScrollArea>
#include <QtTest>

namespace rewards_gallery_suite {

using namespace shared_state_testing;

namespace {

// Gives the folder the pictures go to, and makes it when it is missing. An unset variable and one
// set to nothing both read as an empty string, so one check sends both to the temporary folder.
QString rewardsGalleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    // Saving an image makes no folders, so the whole path has to exist before the first picture is
    // written. An existing folder is left as it is.
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// Each data row paints one picture. The row's tag is also the file name, so tags must stay unique
// and fit for a file name, or one picture would overwrite another.
class TestRewardsGallery : public QObject, public SharedStateFixture {
    Q_OBJECT

    void serve(const QString& path, const char* data) {
        // The fault serves here as a canned answer: with status 200 the body arrives as a good
        // reply wrapped around `data`. It must be in place before the page reads the path. A
        // failed check leaves only this helper; the row goes on, marked as failed.
        QVERIFY(sim->injectFault({{"path", path},
                                  {"kind", "statusError"},
                                  {"status", 200},
                                  {"body", J(QString("{'status':'ok','data':") + data + "}")}}) >
                0);
    }

private slots:
    void initTestCase() {
        QVERIFY(start(57));
        AppTheme::installStyle();
    }
    // Runs after each row, even a failed one. Language and layout direction belong to the whole
    // process, so both go back to English and left to right before the run is closed.
    void cleanup() {
        i18n::setLanguage("en");
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        finish();
    }
    void cleanupTestCase() { stop(); }

    // Two themes with four tabs and one sheet each make ten rows, and the three Arabic ones bring
    // it to thirteen pictures.
    void render_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("sheet");
        // The order follows the page's tab numbers, since the index goes straight to jumpToPage.
        // Contests is 2, the number the leaderboard rows also pass.
        const char* tabs[] = {"overview", "tiers", "contests", "history"};
        for (const bool dark : {true, false}) {
            const QString theme = dark ? "dark" : "light";
            for (int tab = 0; tab < 4; ++tab)
                QTest::addRow("rewards_%s_phone_%s", tabs[tab], qPrintable(theme))
                    << dark << "en" << tab << false;
            QTest::addRow("rewards_leaderboard_phone_%s", qPrintable(theme))
                << dark << "en" << 2 << true;
        }
        QTest::addRow("rewards_overview_phone_dark_arabic") << true << "ar" << 0 << false;
        QTest::addRow("rewards_contests_phone_dark_arabic") << true << "ar" << 2 << false;
        QTest::addRow("rewards_leaderboard_phone_dark_arabic") << true << "ar" << 2 << true;
    }
    // Sets up the look, then the user, then the answers, and builds the page last, so its first
    // paint and first reads already find all of them. Nothing here changes the theme or the data
    // once the page is open.
    void render() {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(int, tab);
        QFETCH(bool, sheet);
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        i18n::setLanguage(language);
        QGuiApplication::setLayoutDirection(language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        freshRun();
        QVERIFY(signIn());
        // A Silver user part of the way to Gold, with a few credits and one contest joined.
        serve("/app/rewards/status",
              "{'tier_name':'Silver','total_equity':4210.37,'min_equity':1000,"
              "'next_tier':{'name':'Gold','min_equity':10000},'icon':'star','cashback_pct':5,"
              "'deposit_bonus_pct':5,'spread_discount_pct':5,'swap_discount_pct':10,"
              "'total_cashback':'41.30','total_bonus':150,'total_lots_traded':118.4}");
        serve("/app/rewards/cashback-history",
              "[{'amount':3.5,'lots':10,'tier_name':'Silver','created_at':'2025-03-07T16:20:00Z'},"
              "{'amount':'1.05','lots':3,'tier_name':'Silver','created_at':'2025-03-05T10:00:00Z'},"
              "{'amount':0.7,'lots':2,'tier_name':'Bronze','created_at':'2025-02-26T08:00:00Z'}]");
        // The history merges these two bonuses with the three cashback rows above, whose dates lie
        // in between, so the picture shows both kinds mixed.
        serve("/app/rewards/bonus-history",
              "[{'bonus_amount':50,'bonus_pct':5,'tier_name':'Silver',"
              "'created_at':'2025-03-06T09:00:00Z'},{'bonus_amount':100,'bonus_pct':5,"
              "'tier_name':'Silver','created_at':'2025-02-28T12:00:00Z'}]");
        // Eleven rows, one more than the sheet lists, with the user's own at rank 4 so that the
        // marked row is in view.
        serve("/app/rewards/contests/1/leaderboard",
              "[{'rank':1,'name':'Alex M.','score':1540.25},{'rank':2,'name':'Priya S.',"
              "'score':1320},{'rank':3,'name':'Tomás R.','score':990.5},{'rank':4,"
              "'name':'You','score':812.4,'is_me':true},{'rank':5,'name':'Mei L.','score':640},"
              "{'rank':6,'name':'Jonas K.','score':512.75},{'rank':7,'name':'Aisha B.',"
              "'score':433.1},{'rank':8,'name':'Luca F.','score':301},{'rank':9,"
              "'name':'Sara N.','score':250},{'rank':10,'name':'Dmitri P.','score':180.6},"
              "{'rank':11,'name':'Hana Y.','score':99}]");
        // Joined and awaited before the page exists, so that its first contests read already has
        // the contest as joined. Otherwise the button pressed below would join instead of opening
        // the leaderboard.
        testing::await(ApiService::instance().joinContest(1, userId()));

        auto nav = testing::showNavigator(QSize(390, 844));
        auto* page = new RewardsScreen;
        nav->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
        page->pages()->jumpToPage(tab);
        // The page jumps at once but the tab bar moves over time; a picture taken earlier would
        // catch it halfway.
        QTRY_VERIFY(!page->tabBar()->isAnimating());
        if (sheet) {
            auto* button = page->tabContent(tab)->findChild<QAbstractButton*>("contestButton");
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY(nav->findChild<QWidget*>("leaderboardSheet"));
            // Once the sheet has risen to rest on the bottom edge.
            auto* panel = ui_kit::BottomSheet::of(nav->findChild<QWidget*>("leaderboardSheet"));
            QVERIFY(panel);
            // QRect's bottom is top + height - 1, so a panel resting on the edge of an 844 px
            // window ends at 843. The check passes from 842 on, which leaves one pixel of slack.
            QTRY_VERIFY(panel->panelRect().bottom() >= nav->height() - 2);
        }
        testing::drainEvents(5);
        const QImage image = nav->grab().toImage();
        const QString file = QDir(rewardsGalleryDir())
                                 .filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
        QVERIFY2(image.save(file), qPrintable(file));
        // As painted under the application's direction: every text in its place.
        QVERIFY(language != QLatin1String("ar") || testing::readsRight(nav.get()));
        // Looked for after the picture is saved, so a row that fails here still leaves an image to
        // look at. The message lists each clipped text on its own line.
        const QStringList clipped = testing::clippedTexts(nav.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
    }
};

BRENVOX_TEST_MAIN(TestRewardsGallery)

} // namespace rewards_gallery_suite

#include "tst_rewards_gallery.moc"
