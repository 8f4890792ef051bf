// The dressed sample chart of the gallery, in both chart themes. The images are written to the
// gallery folder when one is given, so the painted chart can be looked at without a display.

#include "support/chart_fixture.h"
#include "support/suite_registry.h"

#include <QDir>
#include <QtTest>

namespace chart_sample_suite {

using namespace chart;

class TestChartSample : public QObject {
    Q_OBJECT
private slots:
    void rendersBothThemes_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void rendersBothThemes() {
        QFETCH(bool, dark);
        const QSize size(1280, 800);
        const QImage image = testing::renderSampleChart(dark, size);
        QCOMPARE(image.size(), size);
        const DesktopChartPalette& pal =
            dark ? *DesktopChartPalette::darkPreset() : *DesktopChartPalette::lightPreset();
        // The bottom-right corner, under the price axis and beside the time axis, is background.
        QCOMPARE(image.pixelColor(size.width() - 2, size.height() - 2), pal.bg);

        const QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            const QString file =
                QDir(dir).filePath(dark ? QStringLiteral("chart_painter_dark.png")
                                        : QStringLiteral("chart_painter_light.png"));
            QVERIFY(image.save(file));
        }
    }
};

BRENVOX_TEST_MAIN(TestChartSample)

} // namespace chart_sample_suite

#include "tst_chart_sample.moc"
