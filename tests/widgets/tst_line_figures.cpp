// Icons written as figures draw exactly what the same painter calls draw: every kind of figure,
// the path commands with their numbers in order, and the fill and outline switches.

#include "support/suite_registry.h"
#include "widgets/line_icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <functional>

namespace line_figures_suite {

using Direct = std::function<void(QPainter&, const QColor&)>;

namespace {

// Both sides of a comparison go through here, so size, grid, colour and line width are equal and a
// difference can only come from the paint calls. The 48 px square leaves a 2 px margin on each
// side of the 52 px image.
QImage render(const std::function<void(QPainter&, const QColor&)>& paint) {
    QImage image(52, 52, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QColor color(30, 140, 230);
    const line_icons::IconGrid grid(p, QRectF(2, 2, 48, 48), color, 1.8);
    paint(p, color);
    return image;
}

} // namespace

class TestLineFigures : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a figure text with the painter calls it has to equal. The lambdas are wrapped
    // in Direct because a data column accepts only its declared type, and a bare lambda has a type
    // of its own.
    void sameAsPainterCalls_data() {
        QTest::addColumn<QString>("figures");
        QTest::addColumn<Direct>("direct");
        QTest::newRow("line") << "L 3 4 20 18" << Direct([](QPainter& p, const QColor&) {
            p.drawLine(QPointF(3, 4), QPointF(20, 18));
        });
        // The four numbers are the centre and then the two radii, not a bounding box.
        QTest::newRow("ellipse") << "E 12 11 8 5" << Direct([](QPainter& p, const QColor&) {
            p.drawEllipse(QPointF(12, 11), 8, 5);
        });
        QTest::newRow("rounded rectangle")
            << "R 3 5.5 18 13 2" << Direct([](QPainter& p, const QColor&) {
                   // The text has one radius, which serves for both directions.
                   p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
               });
        QTest::newRow("arc with a negative span")
            << "A 4 4 16 16 200 -310" << Direct([](QPainter& p, const QColor&) {
                   // The text gives degrees while drawArc takes sixteenths of a degree, hence 200
                   // * 16 = 3200 and -310 * 16 = -4960. A negative span runs clockwise.
                   p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -310 * 16);
               });
        QTest::newRow("path of every command") << "P M 3 10 L 12 3.5 Q 20 4 21 10 C 21 14 18 20 12 "
                                                  "20.5 A 3 12 8 8 270 -90 Z M 5 5 L 6 "
                                                  "6"
                                               << Direct([](QPainter& p, const QColor&) {
                                                      QPainterPath path;
                                                      path.moveTo(3, 10);
                                                      path.lineTo(12, 3.5);
                                                      path.quadTo(20, 4, 21, 10);
                                                      path.cubicTo(21, 14, 18, 20, 12, 20.5);
                                                      // Within a path the angles stay in degrees, as arcTo
                                                      // takes them. The arc starts at the bottom of its
                                                      // circle, (7, 20), and runs clockwise to its left
                                                      // side, (3, 16); arcTo first joins the current point
                                                      // (12, 20.5) to that start with a line.
                                                      path.arcTo(QRectF(3, 12, 8, 8), 270, -90);
                                                      path.closeSubpath();
                                                      // A second subpath after the close, which shows that
                                                      // M starts afresh and that the path is not ended by
                                                      // Z.
                                                      path.moveTo(5, 5);
                                                      path.lineTo(6, 6);
                                                      p.drawPath(path);
                                                  });
        // A switch holds for the figures after it until another one changes it: the first
        // rectangle is filled, the second is not.
        QTest::newRow("fill, then outline only")
            << "brush; R 4.5 7 5 9 1; nobrush; R 14.5 6 5 7 1"
            << Direct([](QPainter& p, const QColor& color) {
                   p.setBrush(color);
                   p.drawRoundedRect(QRectF(4.5, 7, 5, 9), 1, 1);
                   p.setBrush(Qt::NoBrush);
                   p.drawRoundedRect(QRectF(14.5, 6, 5, 7), 1, 1);
               });
        // The first ellipse comes before the switches and so is an outline without filling; the
        // dot is filled and has no outline.
        QTest::newRow("dot without outline") << "E 12 12 9 9; brush; nopen; E 12 16.3 1.2 1.2"
                                             << Direct([](QPainter& p, const QColor& color) {
                                                    p.drawEllipse(QPointF(12, 12), 9, 9);
                                                    p.setBrush(color);
                                                    p.setPen(Qt::NoPen);
                                                    p.drawEllipse(QPointF(12, 16.3), 1.2, 1.2);
                                                });
    }
    void sameAsPainterCalls() {
        QFETCH(QString, figures);
        QFETCH(Direct, direct);
        const QImage written = render([&figures](QPainter& p, const QColor& color) {
            line_icons::drawFigures(p, figures, color);
        });
        const QImage drawn = render(direct);
        // Without this check a text that drew nothing would pass wherever the direct calls drew
        // nothing either.
        QVERIFY(written != render([](QPainter&, const QColor&) {}));
        QCOMPARE(written, drawn);
    }

    // Blank figures and unknown words draw nothing and end nothing.
    void oddTextDrawsNothing() {
        // The blank reference is rendered through the same grid, so anything the grid itself did
        // to the image would be in both.
        const QImage empty = render([](QPainter&, const QColor&) {});
        for (const char* odd : {"", ";;", "X 1 2 3", "P", "P Q"})
            QCOMPARE(render([odd](QPainter& p, const QColor& color) {
                         line_icons::drawFigures(p, QString::fromLatin1(odd), color);
                     }),
                     empty);
    }
};

BRENVOX_TEST_MAIN(TestLineFigures)

} // namespace line_figures_suite

#include "tst_line_figures.moc"
