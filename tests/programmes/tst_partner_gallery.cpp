// Renders the partner page against the stand-in into $BRENVOX_GALLERY_DIR (set by CTest to the
// build folder's gallery/) or a temporary folder: both tabs with a trading referee and one who
// has not traded, and the page of a user without a wallet, dark and light.

#include "programmes/partner_fixture.h"
#include "support/suite_registry.h"
#include "support/text_fit.h"

#include "widgets/segmented_tabs.h"

#include <QDir>
#include <QVariantAnimation>

namespace partner_gallery_suite {

using namespace partner_testing;

namespace {

// Photographs the partner page in six states, three views in each of two themes, and fails when a
// text is clipped. Each row applies its theme, prepares a user in a fresh run, opens the page,
// waits until it is at rest and saves the grabbed image under the row's name. The image folder
// comes from the environment or, when that is unset or empty, from the temporary directory, and is
// created on demand.
QString partnerGalleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestPartnerGallery : public QObject {
    Q_OBJECT
    PartnerFixture f;

private slots:
    void initTestCase() { QVERIFY(f.startSuite(57)); }
    void cleanupTestCase() { f.stop(); }

    void render_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("tab"); // -1: a user without a wallet
        for (const bool dark : {true, false}) {
            const QString theme = dark ? "dark" : "light";
            QTest::addRow("overview %s", qPrintable(theme))
                << "partner_overview_" + theme << dark << 0;
            QTest::addRow("referees %s", qPrintable(theme))
                << "partner_referees_" + theme << dark << 1;
            QTest::addRow("error %s", qPrintable(theme)) << "partner_error_" + theme << dark << -1;
        }
    }
    void render() {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QFETCH(int, tab);
        // Applied before the page is built, so its widgets start out in the row's theme.
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        f.freshRun();
        if (tab < 0) {
            // This branch creates its own user without a wallet and logs in with that user's
            // credentials; value_or(false) turns a missing answer into a failure.
            f.user = f.sim->createUser({{"wallet", false}});
            QVERIFY(testing::await(f.scope->notifier(authProvider)
                                       .loginWithEmail(f.user["email"].toString(),
                                                       f.user["password"].toString()))
                        .value_or(false));
        } else {
            QVERIFY(f.signIn());
            // Both referees are added before open(), so the page's first reads already include
            // them: one with a closed trade, one without.
            f.addReferee(true);
            f.addReferee(false);
        }
        f.open();
        if (tab == 1) {
            f.screen->setTabIndex(1);
            QTRY_VERIFY_WITH_TIMEOUT(f.screen->referees()->body() == partner_page::Body::content,
                                     10000);
            // The tab bar's highlight at rest.
            const auto* slide = f.screen->tabBar()->findChild<QVariantAnimation*>();
            // A tab bar without an animation counts as being at rest, hence the null check.
            QTRY_VERIFY(!slide || slide->state() == QAbstractAnimation::Stopped);
        }
        testing::drainEvents(5);
        const QImage image = f.navigator->grab().toImage();
        // A grab is measured in device pixels, so this equality also needs a pixel ratio of 1; at
        // 2 the image would be 780 by 1688.
        QCOMPARE(image.size(), phoneSize);
        QVERIFY(image.save(QDir(partnerGalleryDir()).filePath(name + QStringLiteral(".png"))));
        {
            // Checked after the image is saved, so a failing row still leaves its picture to look
            // at.
            const QStringList clipped = testing::clippedTexts(f.navigator.get());
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        }
        f.teardown();
        // Puts the dark theme back for whatever runs next, since the theme belongs to the shared
        // AppTheme instance.
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
};

BRENVOX_TEST_MAIN(TestPartnerGallery)

} // namespace partner_gallery_suite

#include "tst_partner_gallery.moc"
