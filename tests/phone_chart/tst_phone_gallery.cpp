// The phone chart at phone size with every layer of the sample, in the three palettes, written
// to $BRENVOX_GALLERY_DIR for a look.

#include "phone_chart/chart_painter.h"
#include "support/phone_chart_sample.h"
#include "support/suite_registry.h"

#include <QDir>
#include <QPainter>
#include <QtTest>

namespace phone_gallery_suite {

using namespace phone_chart;

class TestPhoneGallery : public QObject {
    Q_OBJECT
private slots:
    void palettes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("preset");
        QTest::newRow("dark") << "dark" << 0;
        QTest::newRow("light") << "light" << 1;
        QTest::newRow("blue") << "blue" << 2;
    }
    void palettes() {
        QFETCH(QString, name);
        QFETCH(int, preset);
        const ChartPalette palette = preset == 0   ? ChartPalette::dark()
                                     : preset == 1 ? ChartPalette::light()
                                                   : ChartPalette::blue();
        const QSize size(390, 844);
        const ChartPainterInputs in = phone_chart_sample::fullSample(palette);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            ChartPainter(in).paint(p, QSizeF(size));
        }

        // The sample is in view: the newest candle ends rightShift px left of the panel's edge.
        const std::optional<PaintFrame> fr = ChartPainter(in).layoutFrame(QSizeF(size));
        QVERIFY(fr);
        QCOMPARE(fr->l, in.candles.size() - 1);
        QCOMPARE(fr->xOfIndex(fr->l) + in.barWidth / 2, fr->P.right() - in.rightShift);
        QVERIFY(fr->l - fr->f >= 30);
        // The corner right of the time axis belongs to no panel: canvas background.
        QCOMPARE(image.pixelColor(size.width() - 2, size.height() - 2), palette.bgMain);

        const QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("phone_chart_%1.png").arg(name))));
        }
    }
};

BRENVOX_TEST_MAIN(TestPhoneGallery)

} // namespace phone_gallery_suite

#include "tst_phone_gallery.moc"
