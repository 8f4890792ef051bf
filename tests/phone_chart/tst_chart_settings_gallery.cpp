// Renders the phone chart's sheets over the live page for EURUSD at 390 x 844, dark and light:
// the "Chart Settings" sheet on the dark preset and then on the custom theme with its colour
// rows, the "Pick color" dialog, and the indicators sheet with ADX and Ichimoku on. PNG files go
// to $BRENVOX_GALLERY_DIR (set by CTest to the build folder's gallery/) or a temporary folder.

#include "app/app_theme.h"
#include "screens/chart/chart_screen.h"
#include "screens/chart/chart_sheet_kit.h"
#include "support/suite_registry.h"

#include "chart_gallery_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QScrollArea>

namespace chart_settings_gallery_suite {

using namespace shared_state_testing;

class TestChartSettingsGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;

    static bool save(QWidget* page, const QString& name) {
        testing::drainEvents(5);
        const QImage image = page->grab().toImage();
        return !image.isNull() && image.save(testing::galleryPath(name + ".png"));
    }

private slots:
    void initTestCase() { QVERIFY(f.start(68)); }
    void init() { f.freshRun(); }
    void cleanup() {
        f.finish();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    void cleanupTestCase() { f.stop(); }

    void sheets_data() { testing::themeRows(); }
    void sheets() {
        QFETCH(bool, dark);
        testing::applyTheme(dark);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        ChartScreen page("EURUSD");
        page.resize(390, 844);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(!page.candles().candles.isEmpty());

        page.openSettings();
        QWidget* settings = page.findChild<QWidget*>("chartSettingsSheet");
        QVERIFY(settings);
        QVERIFY(save(&page, "phone_chart_settings_" + tag));
        auto* theme = settings->findChild<QComboBox*>("themePreset");
        theme->setCurrentIndex(theme->findText("Custom"));
        QVERIFY(save(&page, "phone_chart_settings_custom_" + tag));

        QTest::mouseClick(settings->findChild<QWidget*>("color Bull candle")
                              ->findChild<QAbstractButton*>("swatch"),
                          Qt::LeftButton);
        QPointer<QWidget> dialog = page.findChild<QWidget*>("pickColorDialog");
        QVERIFY(dialog);
        QVERIFY(save(&page, "phone_chart_pick_color_" + tag));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(dialog.isNull());
        QPointer<QWidget> sheet = settings;
        QTest::mouseClick(settings->findChild<QAbstractButton*>("closeSettings"), Qt::LeftButton);
        QTRY_VERIFY(sheet.isNull());

        page.openIndicators();
        QWidget* indicators = page.findChild<QWidget*>("indicatorsSheet");
        QVERIFY(indicators);
        for (const char* row : {"ADX", "Ichimoku"})
            QTest::mouseClick(
                indicators->findChild<QWidget*>(row)->findChild<QAbstractButton*>("switch"),
                Qt::LeftButton);
        // The knobs at rest, and the list scrolled down to the Ichimoku's colours.
        for (auto* knob : indicators->findChildren<QAbstractButton*>("switch"))
            QTRY_VERIFY(static_cast<chart_screen::SheetSwitch*>(knob)->isSettled());
        auto* scroll = indicators->findChild<QScrollArea*>("indicatorScroll");
        scroll->ensureWidgetVisible(indicators->findChild<QWidget*>("SenkouA/SenkouB"), 0, 8);
        QVERIFY(save(&page, "phone_chart_indicators_" + tag));
    }
};

BRENVOX_TEST_MAIN(TestChartSettingsGallery)

} // namespace chart_settings_gallery_suite

#include "tst_chart_settings_gallery.moc"
