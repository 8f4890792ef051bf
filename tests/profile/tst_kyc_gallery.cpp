// Renders the identity-verification page at the phone size against the stand-in back end into
// $BRENVOX_GALLERY_DIR (or a temporary folder), dark and light: a new user, an upload running,
// a pending review with the address step open, and a fully verified user.

#include "kyc_fixture.h"
#include "support/suite_registry.h"

#include <QDir>
#include <QtTest>

namespace kyc_gallery_suite {

using namespace kyc_testing;

namespace {

QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestKycGallery : public QObject {
    Q_OBJECT

    KycFixture f;

    void render(const QString& name, bool dark) {
        testing::drainEvents(5);
        const QImage shot = f.navigator->grab().toImage();
        const QString file =
            QDir(galleryDir())
                .filePath(QStringLiteral("kyc_%1_%2.png").arg(name, dark ? "dark" : "light"));
        QVERIFY(shot.save(file));
    }

private slots:
    void initTestCase() { QVERIFY(f.startSuite()); }
    void cleanupTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        f.stopSuite();
    }

    void pages_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void pages() {
        QFETCH(bool, dark);
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());

        QVERIFY(f.freshSignedIn());
        f.openPage();
        render("new_user", dark);

        const qint64 hold = f.sim->hold("/kyc/submit", "POST");
        f.picker.next = f.pngFile("id.png");
        f.tapStart(2);
        QVERIFY(f.sim->waitUntilHeld(hold));
        render("uploading", dark);
        f.sim->release(hold);
        QTRY_COMPARE_WITH_TIMEOUT(f.snack(), QString("Document Submitted!"), 15000);
        SnackBar::clear(f.page); // the page, not a message mid-way through its entrance
        render("pending", dark);

        f.closePage();
        f.setKyc({{"status", "VERIFIED"}, {"level", 2}});
        f.openPage();
        render("fully_verified", dark);
    }
};

BRENVOX_TEST_MAIN(TestKycGallery)

} // namespace kyc_gallery_suite

#include "tst_kyc_gallery.moc"
