// Renders the phone markets tab against the stand-in back end into $BRENVOX_GALLERY_DIR (set by
// CTest to the build folder's gallery/) or a temporary folder: the favourites and the forex page,
// dark and light, and the favourites in Arabic, mirrored.

#include "markets_fixture.h"

#include "app/translations.h"

#include <QDir>

using namespace markets_testing;

namespace {

QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestMarketsGallery : public QObject {
    Q_OBJECT

    MarketsFixture f;

private slots:
    void initTestCase() { QVERIFY(f.startSuite(11)); }
    void cleanupTestCase() { f.stop(); }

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
        if (arabic)
            i18n::setLanguage(QStringLiteral("ar"));
        f.show(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        if (page != 0)
            f.tapChip(page);
        const QStringList symbols = f.screen->pageSymbols(page);
        const auto priced = [&] {
            for (const QString& s : symbols) {
                const markets::QuoteRow* row = f.screen->row(page, s);
                if (!row->values().bidValid() || row->values().candle.open <= 0)
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(priced(), 10000);
        QTRY_VERIFY(!f.screen->pages()->isAnimating());
        // One price up and one down since the last quote, as a live list shows them.
        const QString up = symbols[0];
        const QString down = symbols[1];
        f.sim->setPrice(up, f.screen->row(page, up)->values().bid * 1.0004);
        f.sim->setPrice(down, f.screen->row(page, down)->values().bid * 0.9996);
        f.feedTick();
        QTRY_COMPARE(f.screen->row(page, up)->values().priceTone, markets::Tone::positive);
        QTRY_COMPARE(f.screen->row(page, down)->values().priceTone, markets::Tone::negative);
        testing::drainEvents(5);

        const QImage image = f.window->grab().toImage();
        QCOMPARE(image.size(), phoneSize);
        QVERIFY(image.save(QDir(galleryDir()).filePath(name + QStringLiteral(".png"))));

        f.teardown();
        if (arabic)
            i18n::setLanguage(QStringLiteral("en"));
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
};

QTEST_MAIN(TestMarketsGallery)
#include "tst_markets_gallery.moc"
