// The chart's stroke and fill routines against Qt's own smoothed fills of the same shapes:
// vertical strokes, round ends and rounded rectangles take shortcuts under a plain translation,
// and must cover the same pixels with the same shades as the general path wherever they lie.
// Labels are blitted from kept images under a whole-pixel translation and must come out as the
// text drawn in place, and vertical strokes blended straight into an image as the engine would.

#include "chart/chart_paint_kit.h"
#include "support/suite_registry.h"

#include <QPainterPath>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace paint_kit_suite {

using namespace chart;

namespace {

const QColor kBlack(0xFF000000u);

struct View {
    QPointF shift;
    double scale = 1;
};

QImage canvas() {
    QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBlack);
    return image;
}

template <class F> QImage paintIn(const View& view, F&& f) {
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(view.shift);
    p.scale(view.scale, view.scale);
    f(p);
    p.end();
    return image;
}

// The largest difference of any channel of any pixel, and the first pixel that has it.
struct Difference {
    int largest = 0;
    QPoint at;
    // For a failure message: what was painted, the difference and where.
    QString of(const QString& what) const {
        return QStringLiteral("%1: %2 at (%3, %4)").arg(what).arg(largest).arg(at.x()).arg(at.y());
    }
};
Difference largestDifference(const QImage& a, const QImage& b) {
    Difference out;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (d > out.largest) {
                out.largest = d;
                out.at = QPoint(x, y);
            }
        }
    }
    return out;
}

void addViews(const char* shape) {
    const struct {
        const char* name;
        View view;
    } views[] = {{"at the origin", {}},
                 {"shifted by whole pixels", {QPointF(7, -3)}},
                 {"shifted by part of a pixel", {QPointF(2.5, 1)}},
                 {"scaled (the general path)", {QPointF(1, 0), 1.5}}};
    for (const auto& v : views) {
        for (const QColor color : {QColor(0xFFFFD54Fu), QColor::fromRgba(0x80FFD54Fu)}) {
            QTest::newRow(
                qPrintable(QStringLiteral("%1, %2, %3")
                               .arg(QLatin1String(shape), QLatin1String(v.name),
                                    color.alpha() == 255 ? QStringLiteral("opaque")
                                                         : QStringLiteral("translucent"))))
                << v.view.shift << v.view.scale << color;
        }
    }
}

} // namespace

class TestPaintKit : public QObject {
    Q_OBJECT
private slots:
    // A vertical stroke is its rectangle filled with smoothed edges: whole columns at the
    // colour, the edge columns at the part of them it covers.
    void verticalStrokesMatchASmoothedFill_data() {
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QColor>("color");
        addViews("vertical");
    }
    void verticalStrokesMatchASmoothedFill() {
        QFETCH(QPointF, shift);
        QFETCH(qreal, scale);
        QFETCH(QColor, color);
        const View view{shift, scale};
        const struct {
            double x;
            double width;
        } strokes[] = {{10.3, 1.4}, {20.5, 1}, {30, 2.5}, {40.8, 0.6}, {-0.2, 1.4}};
        for (const auto& s : strokes) {
            const QImage ours = paintIn(view, [&](QPainter& p) {
                paint::strokeLine(p, QLineF(s.x, 4, s.x, 36), color, s.width);
            });
            const QImage qts = paintIn(view, [&](QPainter& p) {
                QPainterPath rect;
                rect.addRect(QRectF(s.x - s.width / 2, 4, s.width, 32));
                p.fillPath(rect, color);
            });
            const Difference d = largestDifference(ours, qts);
            QVERIFY2(d.largest <= 3, qPrintable(d.of(QStringLiteral("x %1").arg(s.x))));
        }
    }

    // On an image, vertical strokes are blended into its pixels directly; on any other device
    // the engine blends the same columns. Both must agree to the last bit, under every kind of
    // clip (a clip with edges inside pixels leaves it to the engine).
    void verticalStrokesBlendAsTheEngineDoes_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("clip");
        const char* clips[] = {"no clip", "whole-pixel rectangle", "region of two parts",
                               "rectangle inside pixels"};
        for (int clip = 0; clip < 4; ++clip) {
            for (const QColor color : {QColor(0xFFFFD54Fu), QColor::fromRgba(0x80FFD54Fu)}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                    QLatin1String(clips[clip]), color.alpha() == 255
                                                    ? QStringLiteral("opaque")
                                                    : QStringLiteral("translucent"))))
                    << color << clip;
            }
        }
    }
    void verticalStrokesBlendAsTheEngineDoes() {
        QFETCH(QColor, color);
        QFETCH(int, clip);
        const auto paintOn = [&](QPaintDevice& device) {
            QPainter p(&device);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(3, -2);
            if (clip == 1)
                p.setClipRect(QRect(8, 6, 40, 30));
            else if (clip == 2)
                p.setClipRegion(QRegion(8, 6, 12, 50) + QRegion(30, 20, 40, 9));
            else if (clip == 3)
                p.setClipRect(QRectF(8.4, 6.5, 40, 30.2));
            const QLineF lines[] = {{10.3, 4, 10.3, 56},
                                    {20.5, -8, 20.5, 40},
                                    {33, 10.2, 33, 61.7},
                                    {44.75, 12, 44.75, 30}};
            for (const double width : {1.4, 2.5, 1.0, 6.3})
                paint::strokeLines(p, lines, 4, color, width);
        };
        // Every channel value under the strokes, so any slip in the blend's rounding shows.
        QImage direct = canvas();
        for (int y = 0; y < direct.height(); ++y) {
            for (int x = 0; x < direct.width(); ++x)
                direct.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (y * 13 + x) % 256, x * y % 256));
        }
        QPixmap engine = QPixmap::fromImage(direct);
        paintOn(direct);
        paintOn(engine);
        const Difference d = largestDifference(
            direct, engine.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        QVERIFY2(d.largest == 0, qPrintable(d.of(QStringLiteral("strokes"))));
    }

    // Slanted thin strokes, polylines and ellipse outlines are blended into an image's pixels
    // directly, as the engine's own one-pixel line drawing blends them; on any other device the
    // engine draws them. Both must agree to the last bit for lines in every direction, of every
    // length down to less than a pixel, with ends anywhere within a pixel and beyond the image's
    // edges, under a whole-pixel or a fractional translation, at two device pixels per pixel, and
    // under every kind of clip.
    void slantedStrokesBlendAsTheEngineDoes_data() {
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("clip");
        QTest::addColumn<QColor>("color");
        const char* clips[] = {"no clip", "whole-pixel rectangle", "region of two parts",
                               "rectangle inside pixels"};
        const struct {
            const char* name;
            QColor color;
        } colors[] = {{"opaque", QColor(0xFFFFD54Fu)},
                      {"translucent", QColor::fromRgba(0x80FFD54Fu)},
                      {"faint", QColor::fromRgba(0x1426A69Au)},
                      {"16-bit channels", QColor::fromRgbF(0.3013f, 0.5527f, 0.9001f, 0.7071f)}};
        const struct {
            const char* name;
            QPointF shift;
            double scale;
            double ratio; // of the image's device pixels to its pixels
        } views[] = {{"at the origin", {}, 1, 1},
                     {"shifted by whole pixels", {7, -3}, 1, 1},
                     {"shifted by part of a pixel", {2.5, 1.25}, 1, 1},
                     {"scaled by two", {3, 1}, 2, 1},
                     {"on an image at pixel ratio 2", {3, 1}, 1, 2}};
        for (const auto& v : views) {
            for (int clip = 0; clip < 4; ++clip) {
                for (const auto& c : colors) {
                    QTest::newRow(
                        qPrintable(QStringLiteral("%1, %2, %3")
                                       .arg(QLatin1String(v.name), QLatin1String(clips[clip]),
                                            QLatin1String(c.name))))
                        << v.shift << v.scale << v.ratio << clip << c.color;
                }
            }
        }
    }
    void slantedStrokesBlendAsTheEngineDoes() {
        QFETCH(QPointF, shift);
        QFETCH(qreal, scale);
        QFETCH(qreal, ratio);
        QFETCH(int, clip);
        QFETCH(QColor, color);
        constexpr int kWidth = 97, kHeight = 71;
        // Device pixels per logical pixel, by the painter's scale and the image's own ratio.
        const double perPixel = scale * ratio;
        // Random lines in every direction: long and short, steep and shallow, ends inside and
        // outside the image, a few almost axis-aligned and a few of less than a pixel.
        std::mt19937 random(20260417u + uint(clip));
        std::uniform_real_distribution<double> across(-25, kWidth + 25), down(-25, kHeight + 25),
            nudge(-1.5, 1.5);
        QList<QLineF> lines;
        for (int i = 0; i < 240; ++i) {
            const QPointF a(across(random), down(random));
            QPointF b(across(random), down(random));
            if (i % 6 == 1)
                b = a + QPointF(nudge(random), nudge(random));
            else if (i % 6 == 2)
                b = QPointF(b.x(), a.y() + nudge(random) / 8);
            else if (i % 6 == 3)
                b = QPointF(a.x() + nudge(random) / 8, b.y());
            lines.append(QLineF(a / perPixel, b / perPixel));
        }
        // Far beyond the image: cut before the walk, or left to the engine when out of all
        // proportion.
        for (const QLineF& far : {QLineF(-1e8, 5.3, 1e8, 40.7), QLineF(30.2, -3e7, 41.9, 5e7),
                                  QLineF(-1e12, 20, 1e12, 22.5), QLineF(3.5, 1e15, 60.1, -1e15)})
            lines.append(QLineF(far.p1() / perPixel, far.p2() / perPixel));
        // Indicator-like polylines through the same points: steps of every size, a repeated
        // point and a gap where a value is missing.
        QPolygonF polyline;
        for (int i = 0; i < 120; ++i) {
            polyline.append(i % 3 ? lines[i].p1() : lines[i - i % 3 + 1].p1() / 4 + lines[i].p2());
            if (i == 40)
                polyline.append(polyline.last());
            if (i == 80)
                polyline.append(QPointF(qQNaN(), 3));
        }
        // Ellipse outlines: round and flat, large and of less than a pixel, cut by the edges.
        QList<QRectF> ellipses;
        for (int i = 0; i < 24; ++i) {
            const QPointF a(across(random), down(random));
            const QPointF b = i % 4 == 0 ? a + QPointF(nudge(random), nudge(random))
                                         : QPointF(across(random), down(random));
            ellipses.append(QRectF(a / perPixel, b / perPixel));
        }
        const auto paintOn = [&](QPaintDevice& device) {
            QPainter p(&device);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(shift);
            p.scale(scale, scale);
            if (clip == 1)
                p.setClipRect(QRect(8, 6, 40, 30));
            else if (clip == 2)
                p.setClipRegion(QRegion(8, 6, 12, 50) + QRegion(30, 20, 40, 9));
            else if (clip == 3)
                p.setClipRect(QRectF(8.4, 6.5, 40, 30.2));
            for (const double width : {1.0, 1.4, 2.5}) {
                paint::strokeLines(p, lines.constData(), int(lines.size()), color,
                                   width / perPixel);
                paint::strokePolyline(p, polyline, color, width / perPixel);
                for (const QRectF& e : ellipses)
                    paint::strokeEllipse(p, e, color, width / perPixel);
            }
        };
        // Every channel value under the strokes, so any slip in the blend's rounding shows.
        QImage direct(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < direct.height(); ++y) {
            for (int x = 0; x < direct.width(); ++x)
                direct.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (y * 13 + x) % 256, x * y % 256));
        }
        QPixmap engine = QPixmap::fromImage(direct);
        direct.setDevicePixelRatio(ratio);
        engine.setDevicePixelRatio(ratio);
        paintOn(direct);
        paintOn(engine);
        const Difference d = largestDifference(
            direct, engine.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        QVERIFY2(d.largest == 0, qPrintable(d.of(QStringLiteral("lines"))));
    }

    // Bars and flat rectangles are set (an opaque colour) or blended (a translucent one) straight
    // into an image's pixels; on any other device the engine fills them. Both must agree to the
    // last bit wherever the edges fall within a pixel, under every kind of clip, for colours the
    // engine converts from more than eight bits a channel too.
    void flatRectsFillAsTheEngineDoes_data() {
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<int>("clip");
        QTest::addColumn<QColor>("color");
        const char* clips[] = {"no clip", "whole-pixel rectangle", "region of two parts",
                               "rectangle inside pixels"};
        const struct {
            const char* name;
            QColor color;
        } colors[] = {
            {"opaque", QColor(0xFF26A69Au)},
            {"opaque, 16-bit channels", QColor::fromRgbF(0.3013f, 0.5527f, 0.9001f)},
            {"translucent", QColor::fromRgba(0x80FFD54Fu)},
            {"faint", QColor::fromRgba(0x1F26A69Au)},
            {"translucent, 16-bit channels", QColor::fromRgbF(0.3013f, 0.5527f, 0.9001f, 0.1234f)}};
        for (const QPointF shift : {QPointF(), QPointF(7, -3), QPointF(2.5, 1)}) {
            for (int clip = 0; clip < 4; ++clip) {
                for (const auto& c : colors) {
                    QTest::newRow(qPrintable(QStringLiteral("shift (%1, %2), %3, %4")
                                                 .arg(shift.x())
                                                 .arg(shift.y())
                                                 .arg(QLatin1String(clips[clip]))
                                                 .arg(QLatin1String(c.name))))
                        << shift << clip << c.color;
                }
            }
        }
    }
    void flatRectsFillAsTheEngineDoes() {
        QFETCH(QPointF, shift);
        QFETCH(int, clip);
        QFETCH(QColor, color);
        const QRectF rects[] = {{10.3, 4.5, 5.2, 30.49},  {20.5, -8, 0.2, 40},
                                {33.49, 10.51, 6, 0.4},   {44.75, 12, -3.5, 18.5},
                                {-2.6, 50.2, 90, 3.7},    {60, 20, 0.5, 0.5},
                                {-1e12, 40.5, 2e12, 2.1}, {70.5, -1e15, 2, 2e15}};
        const auto paintOn = [&](QPaintDevice& device) {
            QPainter p(&device);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(shift);
            if (clip == 1)
                p.setClipRect(QRect(8, 6, 40, 30));
            else if (clip == 2)
                p.setClipRegion(QRegion(8, 6, 12, 50) + QRegion(30, 20, 40, 9));
            else if (clip == 3)
                p.setClipRect(QRectF(8.4, 6.5, 40, 30.2));
            paint::fillBars(p, rects, int(std::size(rects)), color);
            for (const QRectF& r : rects)
                paint::fillFlatRect(p, r.translated(1.25, 2.5), color);
            // The painter's own state is as it was.
            QVERIFY(p.testRenderHint(QPainter::Antialiasing));
            QCOMPARE(p.brush().style(), Qt::NoBrush);
        };
        // Every channel value under the rectangles, so any slip in a translucent blend's
        // rounding shows.
        QImage direct = canvas();
        for (int y = 0; y < direct.height(); ++y) {
            for (int x = 0; x < direct.width(); ++x)
                direct.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (y * 13 + x) % 256, x * y % 256));
        }
        QPixmap engine = QPixmap::fromImage(direct);
        paintOn(direct);
        paintOn(engine);
        const Difference d = largestDifference(
            direct, engine.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        QVERIFY2(d.largest == 0, qPrintable(d.of(QStringLiteral("rectangles"))));
    }

    // Round ends are smoothed discs of half the width at the ends, painted over the stroke,
    // wherever they fall within a pixel (negative coordinates included).
    void roundEndsMatchSmoothedDiscs_data() {
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QColor>("color");
        addViews("round ends");
    }
    void roundEndsMatchSmoothedDiscs() {
        QFETCH(QPointF, shift);
        QFETCH(qreal, scale);
        QFETCH(QColor, color);
        const View view{shift, scale};
        const struct {
            QPointF from;
            double length;
            double width;
        } strokes[] = {{QPointF(10.3, 20.6), 20, 1.4},
                       {QPointF(10.5, 30.5), 15.25, 3},
                       {QPointF(10.97, 40.03), 30.01, 6},
                       {QPointF(-0.4, 10.2), 12, 1.4}};
        for (const auto& s : strokes) {
            const QPointF to = s.from + QPointF(s.length, 0);
            const QImage ours = paintIn(view, [&](QPainter& p) {
                paint::strokeLine(p, QLineF(s.from, to), color, s.width, Qt::RoundCap);
            });
            const QImage qts = paintIn(view, [&](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(color);
                p.drawRect(QRectF(s.from.x(), s.from.y() - s.width / 2, s.length, s.width));
                QPainterPath ends;
                ends.addEllipse(s.from, s.width / 2, s.width / 2);
                ends.addEllipse(to, s.width / 2, s.width / 2);
                p.fillPath(ends, color);
            });
            const Difference d = largestDifference(ours, qts);
            QVERIFY2(
                d.largest <= 4,
                qPrintable(d.of(QStringLiteral("from (%1, %2)").arg(s.from.x()).arg(s.from.y()))));
        }
    }

    // Labels and chips: a smoothed rounded rectangle wherever it falls within a pixel, kept
    // images of it included (each rectangle is painted twice).
    void roundedRectsMatchQtsOwn_data() {
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QColor>("color");
        addViews("rounded rectangles");
    }
    void roundedRectsMatchQtsOwn() {
        QFETCH(QPointF, shift);
        QFETCH(qreal, scale);
        QFETCH(QColor, color);
        const View view{shift, scale};
        for (const QRectF& rect :
             {QRectF(6, 10.37, 40.5, 15.2), QRectF(-3.3, 30.9, 20, 12.01), QRectF(8, 44, 30, 11)}) {
            for (int round = 0; round < 2; ++round) {
                const QImage ours =
                    paintIn(view, [&](QPainter& p) { paint::fillRoundedRect(p, rect, 3, color); });
                const QImage qts = paintIn(view, [&](QPainter& p) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(color);
                    p.drawRoundedRect(rect, 3, 3);
                });
                const Difference d = largestDifference(ours, qts);
                QVERIFY2(d.largest <= 4,
                         qPrintable(
                             d.of(QStringLiteral("rect at (%1, %2)").arg(rect.x()).arg(rect.y()))));
            }
        }
    }

    // A label lands on whole pixels, and its kept image (the first paint makes it, the second
    // reuses it) gives exactly what drawing its glyphs there gives: a half-pixel translation
    // takes the in-place path to the same device pixel. Over stripes, so the blending shows.
    void keptLabelsLookAsTextDrawnInPlace_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QPointF>("at");
        const struct {
            const char* name;
            QString text;
            QColor color;
            QPointF at;
        } rows[] = {
            {"price, opaque", QStringLiteral("61.8%  1.08543"), QColor(0xFFFFD54Fu), {10.3, 20.6}},
            {"note, translucent",
             QStringLiteral("Note 17"),
             QColor::fromRgba(0x99FFFFFFu),
             {4.5, 9.49}},
            {"ink beyond the line box", QStringLiteral("jÅÉ̊gpq/ƒ"), QColor(0xFF26A69Au), {30, 2.2}},
            {"cut by the top edge", QStringLiteral("1.07347"), QColor(0xFFEF5350u), {60.7, -6.4}},
        };
        for (const auto& r : rows)
            QTest::newRow(r.name) << r.text << r.color << r.at;
    }
    void keptLabelsLookAsTextDrawnInPlace() {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QFETCH(QPointF, at);
        const paint::ChartText label(text, color, 500, 11);
        const auto striped = [] {
            QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, qRgb(x * 3 % 256, y * 11 % 256, (x + y) % 2 ? 40 : 200));
            }
            return image;
        };
        const auto paintAt = [&](QPointF shift, QPointF topLeft) {
            QImage image = striped();
            QPainter p(&image);
            p.translate(shift);
            label.paint(p, topLeft);
            p.end();
            return image;
        };
        const QImage inPlace = paintAt(QPointF(0.5, 0), at - QPointF(0.5, 0));
        QVERIFY(inPlace != striped());
        for (int round = 0; round < 2; ++round) {
            const QImage kept = paintAt({}, at);
            const Difference d = largestDifference(kept, inPlace);
            QVERIFY2(d.largest == 0, qPrintable(d.of(QStringLiteral("round %1").arg(round))));
        }
        // Anywhere within the same pixel is that pixel.
        const QPointF pixel(std::round(at.x()), std::round(at.y()));
        QCOMPARE(paintAt({}, pixel + QPointF(0.49, -0.49)), inPlace);
        QCOMPARE(paintAt(QPointF(3, 2), pixel - QPointF(3.2, 2.3)), inPlace);
    }
};

BRENVOX_TEST_MAIN(TestPaintKit)

} // namespace paint_kit_suite

#include "tst_paint_kit.moc"
