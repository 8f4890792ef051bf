// A kept picture is painted again exactly when what it shows would differ, and what it draws is
// what painting the part directly draws.

#include "support/suite_registry.h"
#include "widgets/kept_picture.h"

#include <QtTest>

#include <vector>

namespace kept_picture_suite {

class TestKeptPicture : public QObject {
    Q_OBJECT
private slots:
    // One picture goes through all the steps, so the order counts: whether a row paints again
    // depends on the key, area and ratio left by the row before it.
    void paintsAgainOnlyWhenWhatItShowsChanges() {
        struct Step {
            const char* what;
            QRgb key;
            QRect area;
            qreal dpr;
            bool painted;
        };
        const QRect area(10, 5, 40, 20);
        // The last two rows cover the same number of device pixels: 52 x 20 at ratio 2 and 104 x
        // 40 at ratio 1 are both 104 x 40. A picture compared by pixel size alone would be wrongly
        // reused there.
        const std::vector<Step> steps{
            {"first draw", 0xFF2080C0, area, 1, true},
            {"same key", 0xFF2080C0, area, 1, false},
            {"another key", 0xFFC04020, area, 1, true},
            {"back to the first key", 0xFF2080C0, area, 1, true},
            {"resized", 0xFF2080C0, area.adjusted(0, 0, 12, 0), 1, true},
            {"moved", 0xFF2080C0, area.adjusted(3, 0, 15, 0), 1, true},
            {"same again", 0xFF2080C0, area.adjusted(3, 0, 15, 0), 1, false},
            {"another screen's pixel ratio", 0xFF2080C0, area.adjusted(3, 0, 15, 0), 2, true},
            {"twice as large at a ratio of one", 0xFF2080C0, QRect(13, 5, 104, 40), 1, true},
        };
        ui_kit::KeptPicture<QRgb> picture;
        for (const Step& step : steps) {
            // The image grows with the ratio, 240 x 100 pixels at ratio 2, so the logical canvas
            // stays 120 x 50.
            QImage target(120 * step.dpr, 50 * step.dpr, QImage::Format_ARGB32_Premultiplied);
            target.setDevicePixelRatio(step.dpr);
            target.fill(Qt::white);
            // Copied while still blank, so both images start from the same white, size and ratio.
            QImage direct = target;
            const auto paint = [&step](QPainter& p) {
                // In the widget's coordinates, within every area: a moved area shows another
                // part of it.
                p.fillRect(QRect(14, 8, 34, 12), QColor::fromRgba(step.key));
            };
            int paints = 0;
            {
                // The painter sits in its own block so that it has finished with the image before
                // the comparison.
                QPainter p(&target);
                picture.draw(p, step.area, step.key, [&](QPainter& q) {
                    ++paints;
                    paint(q);
                });
            }
            {
                QPainter p(&direct);
                paint(p);
            }
            QVERIFY2(paints == (step.painted ? 1 : 0), step.what);
            QVERIFY2(target == direct, step.what);
        }
        picture.clear();
        QVERIFY(picture.isEmpty());
    }
};

BRENVOX_TEST_MAIN(TestKeptPicture)

} // namespace kept_picture_suite

#include "tst_kept_picture.moc"
