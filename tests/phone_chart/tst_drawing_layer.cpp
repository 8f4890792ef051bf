// The phone chart's drawing objects: the tool preview, the placement anchors, the eleven kinds of
// objects with their selection, and the bounded dashed line. Painted into a QImage and read back
// at computed places.
//
// The frame used throughout: a 400 x 634 canvas without sub-panels gives the price panel
// (0, 8)-(336, 608), 600 px high. Five flat candles with lows 90 and highs 110 give the price
// range 88..112 after the 10% margin, so a price p sits at y = 8 + (112 - p) x 25 and candle
// index i at x = 10 i + 5. The candles stay left of x = 50, out of the way of the objects.

#include "phone_chart/chart_painter.h"
#include "support/chart_fixture.h"
#include "support/suite_registry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

#include <cmath>

namespace drawing_layer_suite {

using namespace phone_chart;
using testing::near;
using testing::over;

namespace {

constexpr int kW = 400;
constexpr int kH = 634;
const QColor kBg = QColor::fromRgba(0xFF101418);
const QColor kScale = QColor::fromRgba(0xFF3050A0);
const QColor kObj = QColor::fromRgba(0xFFFF4040);
const QColor kBull = QColor::fromRgba(0xFF00D1A7);
const QColor kAnchor = QColor::fromRgba(0xFF7C3AED);

double xAt(double index) {
    return 10 * index + 5;
}
double yAt(double price) {
    return 8 + (112 - price) * 25;
}
// The price and candle index at a pixel position, for placing points exactly.
double priceAt(double y) {
    return 112 - (y - 8) / 25;
}
double indexAt(double x) {
    return (x - 5) / 10;
}

// `colour` at opacity o, as the painter applies it.
QColor at(const QColor& colour, double opacity) {
    QColor c = colour;
    c.setAlpha(int(std::lround(255 * opacity)));
    return c;
}

ChartPainterInputs frameInputs() {
    ChartPainterInputs in;
    ChartPalette& pal = in.palette;
    pal.bgMain = kBg;
    pal.bgScale = kScale;
    pal.grid = QColor::fromRgba(0x0FFFFFFF);
    pal.text = Qt::white;
    pal.text2 = QColor::fromRgba(0xB3FFFFFF);
    pal.textAxis = Qt::white;
    pal.bull = kBull;
    pal.bear = QColor::fromRgba(0xFFFF2D55);
    pal.bid = QColor::fromRgba(0xFF00E676);
    pal.ask = QColor::fromRgba(0xFFFFB74D);
    pal.accent = QColor::fromRgba(0xFF2E7DFF);
    for (int i = 0; i < 5; ++i)
        in.candles.append(CandleX{1700000000000 + i * 60000, 100, 110, 90, 100});
    in.barWidth = 10;
    in.scroll = 0;
    in.rightShift = 0;
    in.digits = 2;
    in.showGrid = false;
    in.showBidAsk = false;
    in.showCrosshair = false;
    in.showGhost = false;
    in.smaOn = false;
    in.indicatorOpacity = 1;
    in.bid = 100;
    in.ask = 100;
    return in;
}

QImage render(const ChartPainterInputs& in) {
    QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ChartPainter(in).paint(p, QSizeF(kW, kH));
    return image;
}

// The layer only paints once the frame can be laid out; the frame itself belongs to the core.
#define REQUIRE_FRAME(in)                                                                          \
    do {                                                                                           \
        if (!ChartPainter(in).layoutFrame(QSizeF(kW, kH)))                                         \
            QSKIP("the chart frame is not laid out in this build");                                \
    } while (false)

int diff(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

QColor px(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// Whether anything was painted over the panel background at or right next to (x, y).
bool lit(const QImage& image, double x, double y, int threshold = 8) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (diff(px(image, int(std::floor(x)) + dx, int(std::floor(y)) + dy), kBg) >= threshold)
                return true;
    return false;
}

bool clear(const QImage& image, double x, double y, int threshold = 3) {
    return diff(px(image, int(std::floor(x)), int(std::floor(y))), kBg) <= threshold;
}

// A selection handle at c: the inside of its disc is the object's colour, opaque.
bool hasHandle(const QImage& image, const QPointF& c, const QColor& colour) {
    return near(px(image, int(c.x()) + 2, int(c.y()) - 3), colour, 2) &&
           near(px(image, int(c.x()) - 3, int(c.y()) + 2), colour, 2);
}

using Points = QList<QPointF>;

} // namespace

class TestDrawingLayer : public QObject {
    Q_OBJECT

private slots:
    void previewOnlyWithCursorInsidePanel_data();
    void previewOnlyWithCursorInsidePanel();
    void previewShapes_data();
    void previewShapes();
    void anchorsOfTheActiveTool_data();
    void anchorsOfTheActiveTool();
    void objectGeometry_data();
    void objectGeometry();
    void selectionEmphasis_data();
    void selectionEmphasis();
    void fibonacciLevels_data();
    void fibonacciLevels();
    void fibonacciLabelText();
    void equidistantChannel_data();
    void equidistantChannel();
    void arrowHead_data();
    void arrowHead();
    void textLabelBox_data();
    void textLabelBox();
    void layersAroundTheCandles_data();
    void layersAroundTheCandles();
    void farPointsStillPaint_data();
    void farPointsStillPaint();
    void dashedLine_data();
    void dashedLine();
    void dashedLineFarOutsideFinishes();
};

void TestDrawingLayer::previewOnlyWithCursorInsidePanel_data() {
    QTest::addColumn<int>("tool");
    QTest::addColumn<QPointF>("cursor");
    QTest::addColumn<QPointF>("probe");
    QTest::addColumn<bool>("shown");
    const int h = int(DrawTool::hLine);
    const int v = int(DrawTool::vLine);
    QTest::newRow("hLine inside") << h << QPointF(100.5, 300.5) << QPointF(200, 300) << true;
    QTest::newRow("hLine left edge") << h << QPointF(0, 300.5) << QPointF(200, 300) << true;
    QTest::newRow("hLine top edge") << h << QPointF(100.5, 8) << QPointF(200, 8) << true;
    QTest::newRow("hLine right edge") << h << QPointF(336, 300.5) << QPointF(200, 300) << false;
    QTest::newRow("vLine inside") << v << QPointF(100.5, 300.5) << QPointF(100, 200) << true;
    QTest::newRow("vLine bottom edge") << v << QPointF(100.5, 608) << QPointF(100, 200) << false;
    QTest::newRow("vLine above panel") << v << QPointF(100.5, 7) << QPointF(100, 200) << false;
}

void TestDrawingLayer::previewOnlyWithCursorInsidePanel() {
    QFETCH(int, tool);
    QFETCH(QPointF, cursor);
    QFETCH(QPointF, probe);
    QFETCH(bool, shown);
    ChartPainterInputs in = frameInputs();
    REQUIRE_FRAME(in);
    in.drawTool = DrawTool(tool);
    in.cursor = cursor;
    const QImage image = render(in);
    // The preview pen: text at 0.25, 1 px.
    QCOMPARE(diff(px(image, int(probe.x()), int(probe.y())), kBg) >= 20, shown);
}

void TestDrawingLayer::previewShapes_data() {
    QTest::addColumn<int>("tool");
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("cursor");
    QTest::addColumn<Points>("litAt");
    QTest::addColumn<Points>("clearAt");

    // Cursor 100 px below the first point: the seven levels at +0, 23.6, 38.2, 50, 61.8, 78.6
    // and 100 px, none in between.
    QTest::newRow("fib levels") << int(DrawTool::fib) << QPointF(205, 308) << QPointF(205.5, 408)
                                << Points{{300, 308},   {300, 331.6}, {300, 346.2}, {300, 358},
                                          {300, 369.8}, {300, 386.6}, {300, 408}}
                                << Points{{300, 320}, {300, 339}, {300, 352}, {300, 364},
                                          {300, 378}, {300, 397}, {300, 420}};
    // Straight above: the horizontal distance counts as 1, so the line climbs 1 px per px and
    // still reaches the right edge's column.
    QTest::newRow("ray straight up")
        << int(DrawTool::ray) << QPointF(105, 308) << QPointF(105, 307)
        << Points{{200, 213}, {300, 113}, {330, 83}} << Points{{200, 300}, {300, 300}};
    // A rightward line gets its parallel 30 px below.
    QTest::newRow("channel") << int(DrawTool::channel) << QPointF(105, 308.5) << QPointF(205, 308.5)
                             << Points{{150, 308.5}, {150, 338.5}}
                             << Points{{150, 278.5}, {250, 308.5}};
    QTest::newRow("box outline") << int(DrawTool::box) << QPointF(105.5, 208.5)
                                 << QPointF(205.5, 308.5)
                                 << Points{{105.5, 258}, {155, 208.5}, {205.5, 258}}
                                 << Points{{155, 258}, {250, 258}};
    QTest::newRow("trend line ends at the cursor")
        << int(DrawTool::trendline) << QPointF(105, 308.5) << QPointF(205, 308.5)
        << Points{{150, 308.5}} << Points{{260, 308.5}};
}

void TestDrawingLayer::previewShapes() {
    QFETCH(int, tool);
    QFETCH(QPointF, p1);
    QFETCH(QPointF, cursor);
    QFETCH(Points, litAt);
    QFETCH(Points, clearAt);
    ChartPainterInputs in = frameInputs();
    REQUIRE_FRAME(in);
    in.drawTool = DrawTool(tool);
    in.cursor = cursor;
    const ChartPoint point{priceAt(p1.y()), indexAt(p1.x())};
    in.trendP1 = in.boxP1 = in.fibP1 = in.rayP1 = in.channelP1 = point;
    const QImage image = render(in);
    for (const QPointF& p : litAt)
        QVERIFY2(lit(image, p.x(), p.y(), 5),
                 qPrintable(QStringLiteral("nothing at %1,%2").arg(p.x()).arg(p.y())));
    for (const QPointF& p : clearAt)
        QVERIFY2(clear(image, p.x(), p.y()),
                 qPrintable(QStringLiteral("painted at %1,%2").arg(p.x()).arg(p.y())));
}

void TestDrawingLayer::anchorsOfTheActiveTool_data() {
    QTest::addColumn<int>("tool");
    QTest::addColumn<bool>("secondPoint");
    QTest::addColumn<QString>("first");  // "" none, "-" unlabelled, else the label
    QTest::addColumn<QString>("second"); // at eqChannelP2

    QTest::newRow("trend line") << int(DrawTool::trendline) << false << "1"
                                << "";
    QTest::newRow("ellipse") << int(DrawTool::ellipse) << false << "1"
                             << "";
    QTest::newRow("arrow, points of other tools ignored") << int(DrawTool::arrow) << true << "1"
                                                          << "";
    QTest::newRow("eqChannel, first point only") << int(DrawTool::eqChannel) << false << "1"
                                                 << "";
    QTest::newRow("eqChannel, both points") << int(DrawTool::eqChannel) << true << "-"
                                            << "2";
    QTest::newRow("text") << int(DrawTool::text) << true << ""
                          << "";
    QTest::newRow("hLine") << int(DrawTool::hLine) << true << ""
                           << "";
    QTest::newRow("vLine") << int(DrawTool::vLine) << true << ""
                           << "";
    QTest::newRow("none") << int(DrawTool::none) << true << ""
                          << "";
}

void TestDrawingLayer::anchorsOfTheActiveTool() {
    QFETCH(int, tool);
    QFETCH(bool, secondPoint);
    QFETCH(QString, first);
    QFETCH(QString, second);
    ChartPainterInputs in = frameInputs();
    REQUIRE_FRAME(in);
    in.drawTool = DrawTool(tool);
    const QPointF p1(105, 308);
    const QPointF p2(205, 208);
    const ChartPoint one{priceAt(p1.y()), indexAt(p1.x())};
    in.trendP1 = in.ellipseP1 = in.arrowP1 = in.eqChannelP1 = one;
    if (secondPoint)
        in.eqChannelP2 = ChartPoint{priceAt(p2.y()), indexAt(p2.x())};
    // The cursor on the panel's right edge: no preview, the anchors all the same.
    in.cursor = QPointF(336, 300);
    const QImage image = render(in);

    const auto check = [&](const QPointF& p, const QString& expected) {
        const QColor centre = px(image, int(p.x()), int(p.y()));
        const QColor tag = px(image, int(p.x()) - 6, int(p.y()) - 22);
        if (expected.isEmpty()) {
            QVERIFY2(clear(image, p.x(), p.y()), "a marker where none belongs");
            return;
        }
        QVERIFY2(near(centre, kAnchor, 3), "no marker disc");
        const bool labelled = near(tag, over(at(kAnchor, 0.95), kBg), 4);
        QCOMPARE(labelled, expected != QStringLiteral("-"));
    };
    check(p1, first);
    check(p2, second);
}

void TestDrawingLayer::objectGeometry_data() {
    QTest::addColumn<ChartPainterInputs>("objects");
    QTest::addColumn<Points>("litAt");
    QTest::addColumn<Points>("clearAt");
    const double p100 = 100;
    const double p104 = 104;

    ChartPainterInputs vline;
    vline.vLines = {VLineObj{20, {}, kObj, 1, false}};
    QTest::newRow("vertical line") << vline << Points{{205, 20}, {205, 600}} << Points{{190, 300}};

    ChartPainterInputs hline;
    hline.hLines = {HLineObj{p104, kObj, 1, false}};
    QTest::newRow("horizontal line")
        << hline << Points{{60, 208}, {330, 208}} << Points{{200, 240}, {200, 180}};

    ChartPainterInputs trend;
    trend.trendLines = {TrendLineObj{10, p100, 20, p104, {}, {}, kObj, 1, false}};
    QTest::newRow("trend line is a segment")
        << trend << Points{{155, 258}} << Points{{255, 158}, {80, 333}};

    // Point 2 lies left of point 1: from point 1 to the right edge, away from point 2.
    ChartPainterInputs rayLeft;
    rayLeft.rays = {RayObj{20, p100, 10, p104, {}, {}, kObj, 1, false}};
    QTest::newRow("ray with point 2 on the left")
        << rayLeft << Points{{300, 403}, {333, 436}} << Points{{155, 258}, {120, 223}};

    // Both points at one x: the distance counts as 1, 5 px of rise per px.
    ChartPainterInputs rayUp;
    rayUp.rays = {RayObj{20, p100, 20, priceAt(303), {}, {}, kObj, 1, false}};
    QTest::newRow("ray with both points at one x")
        << rayUp << Points{{215, 255.5}, {245, 105.5}} << Points{{195, 250}};

    ChartPainterInputs channel;
    channel.channels = {ChannelObj{10, p100, 20, p100, -2, {}, {}, kObj, 1, false}};
    QTest::newRow("channel with its parallel and fill")
        << channel << Points{{150, 308}, {150, 358}, {150, 333}} << Points{{150, 270}, {240, 333}};

    ChartPainterInputs box;
    box.boxes = {BoxObj{10, p100, 20, p104, {}, {}, kObj, 1, false, false}};
    QTest::newRow("rectangle outline only")
        << box << Points{{105, 258}, {155, 208}, {205, 258}, {155, 308}} << Points{{155, 258}};
    box.boxes[0].fill = true;
    QTest::newRow("rectangle filled")
        << box << Points{{105, 258}, {155, 258}} << Points{{230, 258}};

    ChartPainterInputs oval;
    oval.ellipses = {EllipseObj{10, p100, 20, p104, {}, {}, kObj, 1, false, false}};
    QTest::newRow("ellipse outline only")
        << oval << Points{{155, 208}, {105, 258}, {155, 308}} << Points{{155, 258}, {110, 213}};
    oval.ellipses[0].fill = true;
    QTest::newRow("ellipse filled") << oval << Points{{155, 258}} << Points{{110, 213}};
}

void TestDrawingLayer::objectGeometry() {
    QFETCH(ChartPainterInputs, objects);
    QFETCH(Points, litAt);
    QFETCH(Points, clearAt);
    ChartPainterInputs in = frameInputs();
    REQUIRE_FRAME(in);
    in.vLines = objects.vLines;
    in.hLines = objects.hLines;
    in.trendLines = objects.trendLines;
    in.rays = objects.rays;
    in.channels = objects.channels;
    in.boxes = objects.boxes;
    in.ellipses = objects.ellipses;
    const QImage image = render(in);
    for (const QPointF& p : litAt)
        QVERIFY2(lit(image, p.x(), p.y()),
                 qPrintable(QStringLiteral("nothing at %1,%2").arg(p.x()).arg(p.y())));
    for (const QPointF& p : clearAt)
        QVERIFY2(clear(image, p.x(), p.y()),
                 qPrintable(QStringLiteral("painted at %1,%2").arg(p.x()).arg(p.y())));
}

void TestDrawingLayer::selectionEmphasis_data() {
    QTest::addColumn<ChartPainterInputs>("objects");
    QTest::addColumn<int>("kind");
    QTest::addColumn<Points>("handles");
    // A pixel fully inside the (selected, 2 px) stroke and the colours it may take: the stroke's
    // opacity over the background, up to the same over the object's own glow.
    QTest::addColumn<QPointF>("strokeAt");
    QTest::addColumn<double>("strokeOpacity");
    QTest::addColumn<double>("glowOpacity");

    ChartPainterInputs box;
    box.boxes = {BoxObj{10, 100, 20, 104, {}, {}, kObj, 1.2, false, false}};
    QTest::newRow("rectangle") << box << int(SelectedKind::box)
                               << Points{{105, 208}, {205, 208}, {105, 308}, {205, 308}}
                               << QPointF(104, 258) << 0.85 << 0.0;

    ChartPainterInputs hline;
    hline.hLines = {HLineObj{104, kObj, 1, false}};
    QTest::newRow("horizontal line, no handles")
        << hline << int(SelectedKind::hLine) << Points{} << QPointF(200, 207) << 0.9 << 0.15;

    ChartPainterInputs vline;
    vline.vLines = {VLineObj{20, {}, kObj, 1, false}};
    QTest::newRow("vertical line, no handles")
        << vline << int(SelectedKind::vLine) << Points{} << QPointF(204, 300) << 0.85 << 0.0;

    ChartPainterInputs trend;
    trend.trendLines = {TrendLineObj{10, 104, 20, 104, {}, {}, kObj, 1, false}};
    QTest::newRow("trend line") << trend << int(SelectedKind::trendLine)
                                << Points{{105, 208}, {205, 208}} << QPointF(150, 207) << 0.85
                                << 0.15;

    ChartPainterInputs ray;
    ray.rays = {RayObj{10, 104, 20, 104, {}, {}, kObj, 1, false}};
    QTest::newRow("ray") << ray << int(SelectedKind::ray) << Points{{105, 208}, {205, 208}}
                         << QPointF(260, 207) << 0.95 << 0.18;

    ChartPainterInputs channel;
    channel.channels = {ChannelObj{10, 104, 20, 104, -4, {}, {}, kObj, 1, false}};
    QTest::newRow("channel") << channel << int(SelectedKind::channel)
                             << Points{{105, 208}, {205, 208}, {155, 308}} << QPointF(130, 307)
                             << 0.95 << 0.1;

    ChartPainterInputs oval;
    oval.ellipses = {EllipseObj{10, 100, 20, 104, {}, {}, kObj, 1, false, false}};
    QTest::newRow("ellipse") << oval << int(SelectedKind::ellipse)
                             << Points{{105, 208}, {205, 208}, {105, 308}, {205, 308}}
                             << QPointF(104, 258) << 0.95 << 0.0;

    ChartPainterInputs eq;
    eq.eqChannels = {EqChannelObj{10, 104, 20, 104, 15, 100, {}, {}, {}, kObj, 1, false, false}};
    QTest::newRow("equidistant channel")
        << eq << int(SelectedKind::eqChannel) << Points{{105, 208}, {205, 208}, {155, 308}}
        << QPointF(250, 307) << 0.0 << 0.0;

    ChartPainterInputs arrow;
    arrow.arrows = {ArrowObj{10, 104, 20, 104, {}, {}, kObj, 1, false}};
    QTest::newRow("arrow") << arrow << int(SelectedKind::arrow) << Points{{105, 208}, {205, 208}}
                           << QPointF(150, 207) << 0.95 << 0.18;

    // Every level off: no lines, but the handles all the same.
    ChartPainterInputs fib;
    FibObj f{10, 100, 20, 104, {}, {}, kObj};
    for (FibLevel& level : f.levels)
        level.enabled = false;
    fib.fibs = {f};
    QTest::newRow("fibonacci without levels")
        << fib << int(SelectedKind::fib) << Points{{105, 308}, {205, 208}} << QPointF(0, 0) << 0.0
        << 0.0;

    ChartPainterInputs label;
    label.textLabels = {TextLabelObj{20, 104, {}, QStringLiteral("Hi"), kObj, 12, false}};
    QTest::newRow("text label") << label << int(SelectedKind::textLabel) << Points{{199, 208}}
                                << QPointF(0, 0) << 0.0 << 0.0;
}

void TestDrawingLayer::selectionEmphasis() {
    QFETCH(ChartPainterInputs, objects);
    QFETCH(int, kind);
    QFETCH(Points, handles);
    QFETCH(QPointF, strokeAt);
    QFETCH(double, strokeOpacity);
    QFETCH(double, glowOpacity);
    ChartPainterInputs in = objects;
    const ChartPainterInputs base = frameInputs();
    in.palette = base.palette;
    in.candles = base.candles;
    in.barWidth = base.barWidth;
    in.digits = base.digits;
    in.showGrid = in.showBidAsk = in.showCrosshair = in.showGhost = in.smaOn = false;
    REQUIRE_FRAME(in);

    const QImage plain = render(in);
    in.selected = SelectedObject{SelectedKind(kind), 0};
    const QImage selected = render(in);
    // The selection points at the first object of the kind; another index selects nothing.
    in.selected = SelectedObject{SelectedKind(kind), 1};
    QCOMPARE(render(in), plain);

    for (const QPointF& h : handles) {
        QVERIFY2(hasHandle(selected, h, kObj),
                 qPrintable(QStringLiteral("no handle at %1,%2").arg(h.x()).arg(h.y())));
        QVERIFY(!hasHandle(plain, h, kObj));
    }
    if (handles.isEmpty()) {
        // Nothing opaque in the object's colour anywhere: no handle was drawn.
        for (int y = 10; y < 606; y += 3)
            for (int x = 60; x < 334; x += 3)
                QVERIFY2(diff(px(selected, x, y), kObj) > 10,
                         qPrintable(QStringLiteral("handle-like pixel at %1,%2").arg(x).arg(y)));
    }
    if (strokeOpacity > 0) {
        const QColor got = px(selected, int(strokeAt.x()), int(strokeAt.y()));
        const QColor low = over(at(kObj, strokeOpacity), kBg);
        const QColor high = over(at(kObj, strokeOpacity), over(at(kObj, glowOpacity), kBg));
        for (auto channel : {&QColor::red, &QColor::green, &QColor::blue}) {
            const int v = (got.*channel)();
            QVERIFY2(v >= std::min((low.*channel)(), (high.*channel)()) - 6 &&
                         v <= std::max((low.*channel)(), (high.*channel)()) + 6,
                     qPrintable(QStringLiteral("stroke pixel %1 not between %2 and %3")
                                    .arg(got.name(), low.name(), high.name())));
        }
    }
}

void TestDrawingLayer::fibonacciLevels_data() {
    QTest::addColumn<QList<FibLevel>>("levels");
    QTest::addColumn<double>("y2");
    QTest::addColumn<Points>("litAt");
    QTest::addColumn<Points>("clearAt");
    QTest::addColumn<int>("labelTop"); // first row of the band a label would take
    QTest::addColumn<bool>("labelShown");
    const QColor grey = QColor::fromRgba(0xFF9E9E9E);

    // Points 1 and 2 at prices 100 and 110 (y 308 and 58). The zone runs between the prices of
    // 0.382 and 0.618: y 212.5 to 153.5. Level 0's label would sit in rows 290..306.
    QList<FibLevel> none = {
        {0, grey, false}, {0.382, grey, false}, {0.618, grey, false}, {1, grey, false}};
    QTest::newRow("every level off: only the zone")
        << none << 110.0 << Points{{200, 180}, {20, 200}, {200, 155}, {200, 211}}
        << Points{{200, 308}, {200, 58}, {200, 221}, {200, 145}} << 290 << false;
    QList<FibLevel> some = {{0, grey, true}, {0.236, grey, false}, {1, grey, true}};
    QTest::newRow("disabled level skipped") << some << 110.0 << Points{{200, 308}, {200, 58}}
                                            << Points{{200, 249}, {200, 280}} << 290 << true;
    // Level 1 sits 5 px below the panel: its line is clipped away, its label shows above it.
    QTest::newRow("level 5 px below the panel is drawn")
        << QList<FibLevel>{{1, grey, true}} << priceAt(613) << Points{} << Points{} << 590 << true;
    // 11 px below: skipped, label and all.
    QTest::newRow("level 11 px below the panel is skipped")
        << QList<FibLevel>{{1, grey, true}} << priceAt(619) << Points{} << Points{} << 590 << false;
}

void TestDrawingLayer::fibonacciLevels() {
    QFETCH(QList<FibLevel>, levels);
    QFETCH(double, y2);
    QFETCH(Points, litAt);
    QFETCH(Points, clearAt);
    QFETCH(int, labelTop);
    QFETCH(bool, labelShown);
    ChartPainterInputs in = frameInputs();
    // The candles move to x 290..336, away from the labels at the panel's left.
    in.scroll = -290;
    REQUIRE_FRAME(in);
    FibObj fib{20, 100, 25, y2, {}, {}, kObj};
    fib.levels = levels;
    in.fibs = {fib};
    const QImage image = render(in);
    for (const QPointF& p : litAt)
        QVERIFY2(lit(image, p.x(), p.y(), 4),
                 qPrintable(QStringLiteral("nothing at %1,%2").arg(p.x()).arg(p.y())));
    for (const QPointF& p : clearAt)
        QVERIFY2(clear(image, p.x(), p.y()),
                 qPrintable(QStringLiteral("painted at %1,%2").arg(p.x()).arg(p.y())));
    bool text = false;
    for (int y = labelTop; y < std::min(labelTop + 18, 606); ++y)
        for (int x = 6; x < 120; ++x)
            text = text || diff(px(image, x, y), kBg) > 40;
    QCOMPARE(text, labelShown);
}

void TestDrawingLayer::fibonacciLabelText() {
    // The label reads ratio, "%", two spaces and the price with `digits` decimals, in a 12 px
    // monospace face at 0.8, its bottom 2 px above the line. Compared with the same text set
    // independently over a plain background.
    ChartPainterInputs in = frameInputs();
    in.scroll = -290; // candles at x 290..336, clear of the label
    REQUIRE_FRAME(in);
    const QColor red = QColor::fromRgba(0xFFEF5350);
    FibObj fib{20, 100, 25, 110, {}, {}, kObj};
    fib.levels = {FibLevel{0.236, red, true}};
    in.fibs = {fib};
    in.digits = 3;
    const QImage image = render(in);

    const double y = yAt(102.36);
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    const QFontMetricsF metrics(font);
    QImage expected(kW, kH, QImage::Format_ARGB32_Premultiplied);
    expected.fill(kBg);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setFont(font);
        p.setPen(at(red, 0.8));
        p.drawText(QPointF(6, y - metrics.height() - 2 + metrics.ascent()),
                   QStringLiteral("23.6%  102.360"));
    }
    const QRect region(0, int(y - metrics.height() - 2), 200, int(metrics.height()));
    int worst = 0;
    for (int yy = region.top(); yy <= region.bottom(); ++yy)
        for (int xx = region.left(); xx <= region.right(); ++xx)
            worst = std::max(worst, diff(px(image, xx, yy), px(expected, xx, yy)));
    QVERIFY2(worst <= 6, qPrintable(QStringLiteral("label differs by %1").arg(worst)));
}

void TestDrawingLayer::equidistantChannel_data() {
    QTest::addColumn<EqChannelObj>("channel");
    QTest::addColumn<Points>("litAt");
    QTest::addColumn<Points>("clearAt");
    // The x of the middle line's start, for the phase of its dashes; NaN when it is not checked.
    QTest::addColumn<double>("dashFrom");
    QTest::addColumn<double>("dashY");

    // Points 1 and 2 share an index: b is y1, so point 3 two price units up puts the parallel at
    // 102..106 (y 258 to 158), above the base's 100..104.
    QTest::newRow("x1 equal to x2")
        << EqChannelObj{20, 100, 20, 104, 30, 102, {}, {}, {}, kObj, 1, false, false}
        << Points{{205, 170}, {205, 300}} << Points{{205, 140}, {205, 330}} << qQNaN() << 0.0;
    // Base at 100 (y 308) from x 105 to 305; point 3 at price 104.02 gives the middle at y 257.75.
    QTest::newRow("middle line dashed")
        << EqChannelObj{10, 100, 30, 100, 20, 104.02, {}, {}, {}, kObj, 1, false, false}
        << Points{{150, 308}, {150, 207.5}} << Points{{150, 230}} << 105.0 << 257.75;
    // One point 1e9 px right of the panel: the loop over dashes is bounded by the panel.
    QTest::newRow("point 2 1e9 px to the right")
        << EqChannelObj{10, 100, 1e8, 100, 20, 104.02, {}, {}, {}, kObj, 1, false, true}
        << Points{{300, 308}, {300, 207.5}, {300, 230}} << Points{} << 105.0 << 257.75;
    // One point 1e9 px left: the dashes inside keep the phase of the whole line.
    QTest::newRow("point 1 1e9 px to the left")
        << EqChannelObj{-1e8, 100, 30, 100, 20, 104.02, {}, {}, {}, kObj, 1, false, false}
        << Points{{150, 308}} << Points{{150, 230}} << xAt(-1e8) << 257.75;
}

void TestDrawingLayer::equidistantChannel() {
    QFETCH(EqChannelObj, channel);
    QFETCH(Points, litAt);
    QFETCH(Points, clearAt);
    QFETCH(double, dashFrom);
    QFETCH(double, dashY);
    ChartPainterInputs in = frameInputs();
    REQUIRE_FRAME(in);
    in.eqChannels = {channel};
    const QImage image = render(in);
    for (const QPointF& p : litAt)
        QVERIFY2(lit(image, p.x(), p.y()),
                 qPrintable(QStringLiteral("nothing at %1,%2").arg(p.x()).arg(p.y())));
    for (const QPointF& p : clearAt)
        QVERIFY2(clear(image, p.x(), p.y()),
                 qPrintable(QStringLiteral("painted at %1,%2").arg(p.x()).arg(p.y())));
    if (std::isnan(dashFrom))
        return;
    // Dash 5, gap 4 from the line's start: columns well inside a dash are painted, columns
    // well inside a gap are not.
    const double x0 = std::max(dashFrom, 60.0);
    const double x1 = std::min(xAt(channel.x2), 330.0);
    int dashes = 0;
    int gaps = 0;
    const int row = int(std::floor(dashY));
    for (int x = int(std::ceil(x0)); x < int(x1); ++x) {
        const double phase = std::fmod(x + 0.5 - dashFrom, 9.0);
        const int d = diff(px(image, x, row), channel.fill ? over(at(kObj, 0.06), kBg) : kBg);
        if (phase >= 1 && phase <= 4) {
            QVERIFY2(d >= 20, qPrintable(QStringLiteral("no dash at x %1").arg(x)));
            ++dashes;
        } else if (phase >= 6 && phase <= 8) {
            QVERIFY2(d <= 3, qPrintable(QStringLiteral("no gap at x %1").arg(x)));
            ++gaps;
        }
    }
    QVERIFY(dashes > 10 && gaps > 10);
}

void TestDrawingLayer::arrowHead_data() {
    QTest::addColumn<double>("headIndex");
    QTest::addColumn<Points>("headAt");
    QTest::addColumn<Points>("notHeadAt");

    // Tail x 105, head x 305, on y 307.5; strokePx 1.6: the head is 11.24 px long (base at
    // x 293.76) and 13.24 px wide (6.62 each side of the shaft, narrowing to the tip).
    QTest::newRow("head of a 1.6 px arrow")
        << 30.0 << Points{{295, 303}, {295, 311}, {301, 306}, {301, 308}, {299, 305}, {299, 309}}
        << Points{{292, 303}, {292, 311}, {295, 300}, {295, 314}, {301, 304}, {301, 310}};
    // Tail equal to head: the glow and the shaft only.
    QTest::newRow("tail equal to head")
        << 10.0 << Points{}
        << Points{{100, 303}, {110, 303}, {100, 311}, {110, 311}, {98, 307}, {112, 307}};
}

void TestDrawingLayer::arrowHead() {
    QFETCH(double, headIndex);
    QFETCH(Points, headAt);
    QFETCH(Points, notHeadAt);
    ChartPainterInputs in = frameInputs();
    REQUIRE_FRAME(in);
    const double price = priceAt(307.5);
    in.arrows = {ArrowObj{10, price, headIndex, price, {}, {}, kObj, 1.6, false}};
    const QImage image = render(in);
    const QColor head = over(at(kObj, 0.85), kBg);
    for (const QPointF& p : headAt)
        QVERIFY2(diff(px(image, int(p.x()), int(p.y())), head) <= 12,
                 qPrintable(QStringLiteral("no head at %1,%2").arg(p.x()).arg(p.y())));
    for (const QPointF& p : notHeadAt)
        QVERIFY2(diff(px(image, int(p.x()), int(p.y())), head) > 80,
                 qPrintable(QStringLiteral("head at %1,%2").arg(p.x()).arg(p.y())));
}

void TestDrawingLayer::textLabelBox_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");

    QTest::newRow("one line") << QStringLiteral("Support zone") << 1;
    // Markup is shown as it is typed: the box is as wide as the literal characters.
    QTest::newRow("markup as plain text") << QStringLiteral("<b>x</b> & <i>y</i>") << 1;
    QTest::newRow("wraps at 240 px")
        << QStringLiteral("Watch the reaction here before the London open") << 2;
}

void TestDrawingLayer::textLabelBox() {
    QFETCH(QString, text);
    QFETCH(int, lines);
    ChartPainterInputs in = frameInputs();
    REQUIRE_FRAME(in);
    // Anchor at x 65, y 308.
    in.textLabels = {TextLabelObj{6, 100, {}, text, kObj, 12, false}};
    const QImage image = render(in);

    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    const QColor fill = over(at(kScale, 0.78), kBg);

    // Height: the run of box fill down the column just inside the box's left edge.
    int top = 308;
    while (top > 8 && near(px(image, 62, top - 1), fill, 6))
        --top;
    int bottom = 308;
    while (bottom < 607 && near(px(image, 62, bottom + 1), fill, 6))
        ++bottom;
    const double height = bottom - top + 1;
    const double expectedHeight = lines * metrics.lineSpacing() + 6;
    QVERIFY2(
        std::abs(height - expectedHeight) <= lines + 2,
        qPrintable(QStringLiteral("box %1 px high, expected %2").arg(height).arg(expectedHeight)));
    // The box is centred on the anchor.
    QVERIFY(std::abs((top + bottom + 1) / 2.0 - 308) <= 1.5);

    // Width: along a row between the box's top edge and the text.
    int right = 62;
    while (right < 335 && near(px(image, right + 1, top + 2), fill, 6))
        ++right;
    const double width = right + 2 - 59; // the outline's 1 px is part of the box
    if (lines == 1)
        QVERIFY2(
            std::abs(width - (textWidth + 12)) <= 3,
            qPrintable(QStringLiteral("box %1 px wide for text %2").arg(width).arg(textWidth)));
    else
        QVERIFY2(width <= 240 + 12 + 1 && width > 150,
                 qPrintable(QStringLiteral("wrapped box %1 px wide").arg(width)));
}

void TestDrawingLayer::layersAroundTheCandles_data() {
    QTest::addColumn<ChartPainterInputs>("objects");
    QTest::addColumn<bool>("overCandle");

    // Candle 2's body covers x 22..28 at y 308; objects selected to be 2 px and opaque.
    ChartPainterInputs back;
    back.vLines = {VLineObj{2.2, {}, kObj, 2, false}};
    back.selected = SelectedObject{SelectedKind::vLine, 0};
    QTest::newRow("vertical line under the candles") << back << false;
    ChartPainterInputs trend;
    trend.trendLines = {TrendLineObj{1, 100, 3, 100, {}, {}, kObj, 2, false}};
    trend.selected = SelectedObject{SelectedKind::trendLine, 0};
    QTest::newRow("trend line under the candles") << trend << false;
    ChartPainterInputs front;
    front.hLines = {HLineObj{100, kObj, 2, false}};
    front.selected = SelectedObject{SelectedKind::hLine, 0};
    QTest::newRow("horizontal line over the candles") << front << true;
    ChartPainterInputs ray;
    ray.rays = {RayObj{1, 100, 3, 100, {}, {}, kObj, 2, false}};
    ray.selected = SelectedObject{SelectedKind::ray, 0};
    QTest::newRow("ray over the candles") << ray << true;
}

void TestDrawingLayer::layersAroundTheCandles() {
    QFETCH(ChartPainterInputs, objects);
    QFETCH(bool, overCandle);
    ChartPainterInputs in = frameInputs();
    REQUIRE_FRAME(in);
    in.vLines = objects.vLines;
    in.trendLines = objects.trendLines;
    in.hLines = objects.hLines;
    in.rays = objects.rays;
    in.selected = objects.selected;
    const QImage image = render(in);
    const QColor body = px(image, 27, 308);
    if (overCandle)
        QVERIFY2(diff(body, kBull) > 40, qPrintable(body.name()));
    else
        QVERIFY2(near(body, kBull, 2), qPrintable(body.name()));
}

void TestDrawingLayer::farPointsStillPaint_data() {
    QTest::addColumn<ChartPainterInputs>("objects");
    QTest::addColumn<QPointF>("litAt");

    // Point 1 at (105, 308) in the panel, point 2 1e9 px to the right and 1e9 px down; each
    // object paints at once and shows inside the panel.
    const double farIndex = indexAt(1e9);
    const double farPrice = priceAt(1e9);
    ChartPainterInputs all;
    all.trendLines = {TrendLineObj{10, 100, farIndex, farPrice, {}, {}, kObj, 1, false}};
    QTest::newRow("trend line") << all << QPointF(155, 358);
    all = {};
    all.boxes = {BoxObj{10, 100, farIndex, farPrice, {}, {}, kObj, 1, false, true}};
    QTest::newRow("rectangle") << all << QPointF(200, 400);
    all = {};
    all.rays = {RayObj{10, 100, farIndex, farPrice, {}, {}, kObj, 1, false}};
    QTest::newRow("ray") << all << QPointF(155, 358);
    all = {};
    all.channels = {ChannelObj{10, 100, farIndex, farPrice, 2, {}, {}, kObj, 1, false}};
    QTest::newRow("channel") << all << QPointF(155, 358);
    all = {};
    // 2e9 px wide and 200 px high, centred in the panel: its outline crosses it almost flat.
    all.ellipses = {EllipseObj{indexAt(-1e9), 104, farIndex, 96, {}, {}, kObj, 1, false, false}};
    QTest::newRow("ellipse") << all << QPointF(200, 208);
    all = {};
    all.arrows = {ArrowObj{10, 100, farIndex, farPrice, {}, {}, kObj, 1, false}};
    QTest::newRow("arrow") << all << QPointF(155, 358);
    all = {};
    all.eqChannels = {
        EqChannelObj{10, 100, farIndex, farPrice, 20, 104, {}, {}, {}, kObj, 1, false, true}};
    QTest::newRow("equidistant channel") << all << QPointF(155, 358);
    all = {};
    FibObj fib{10, 100, farIndex, farPrice, {}, {}, kObj};
    fib.levels = {FibLevel{0, kObj, true}};
    all.fibs = {fib};
    QTest::newRow("fibonacci") << all << QPointF(200, 308);
}

void TestDrawingLayer::farPointsStillPaint() {
    QFETCH(ChartPainterInputs, objects);
    QFETCH(QPointF, litAt);
    ChartPainterInputs in = objects;
    const ChartPainterInputs base = frameInputs();
    in.palette = base.palette;
    in.candles = base.candles;
    in.barWidth = base.barWidth;
    in.showGrid = in.showBidAsk = in.showCrosshair = in.showGhost = in.smaOn = false;
    REQUIRE_FRAME(in);
    const QImage image = render(in);
    QVERIFY2(lit(image, litAt.x(), litAt.y()),
             qPrintable(QStringLiteral("nothing at %1,%2").arg(litAt.x()).arg(litAt.y())));
}

void TestDrawingLayer::dashedLine_data() {
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QList<int>>("painted"); // columns on row 10 with paint
    QTest::addColumn<QList<int>>("blank");

    const QList<int> none;
    // Dashes [0, 5) and [9, 12): the last one cut at the segment's end.
    QTest::newRow("last dash cut at the end")
        << QPointF(20, 10.5) << QPointF(32, 10.5) << QList<int>{21, 23, 29, 30}
        << QList<int>{26, 27, 33, 35};
    QTest::newRow("shorter than 0.001 px")
        << QPointF(20, 10.5) << QPointF(20.0005, 10.5) << none << QList<int>{19, 20, 21};
    // Far ends both ways: only what lies inside the bound (x 10..90) is dashed, in the phase
    // counted from the segment's start.
    QTest::newRow("start far left keeps the phase")
        << QPointF(-1e9 + 20, 10.5) << QPointF(60, 10.5) << QList<int>{21, 23, 30, 32}
        << QList<int>{26, 27, 35, 36, 62, 70};
    QTest::newRow("end far right")
        << QPointF(20, 10.5) << QPointF(1e9, 10.5) << QList<int>{21, 23, 30, 32, 84}
        << QList<int>{26, 27, 35, 36, 95};
    QTest::newRow("both ends outside the bound")
        << QPointF(-5e8, 10.5) << QPointF(5e8, 10.5) << QList<int>{50, 70} << QList<int>{5, 95};
    QTest::newRow("wholly outside the bound")
        << QPointF(-1e9, 30.5) << QPointF(1e9, 30.5) << none << QList<int>{20, 50};
}

void TestDrawingLayer::dashedLine() {
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QList<int>, painted);
    QFETCH(QList<int>, blank);
    QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        QPen pen(Qt::white, 1);
        pen.setCapStyle(Qt::FlatCap);
        ChartPainter::drawDashedLine(p, from, to, pen, 5, 4, QRectF(10, 0, 80, 20));
    }
    for (int x : painted)
        QVERIFY2(image.pixelColor(x, 10).red() > 200,
                 qPrintable(QStringLiteral("no dash at x %1").arg(x)));
    for (int x : blank)
        QVERIFY2(image.pixelColor(x, 10).red() < 10,
                 qPrintable(QStringLiteral("paint at x %1").arg(x)));
    // The line 20 px lower, where the bound ends, is never touched.
    for (int x = 0; x < 100; ++x)
        QVERIFY(image.pixelColor(x, 30).red() < 10);
}

void TestDrawingLayer::dashedLineFarOutsideFinishes() {
    // Diagonal, one end 1e9 px away: dashing the whole length would take minutes; only the
    // bound's part is dashed, so this returns at once. The segment's bound-crossing run is
    // still dashed.
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        QPen pen(Qt::white, 2);
        pen.setCapStyle(Qt::FlatCap);
        ChartPainter::drawDashedLine(p, QPointF(50, 50), QPointF(50 + 1e9, 50 + 1e9), pen, 5, 4,
                                     QRectF(0, 0, 100, 100));
    }
    int paintedOnDiagonal = 0;
    for (int i = 50; i < 100; ++i)
        paintedOnDiagonal += image.pixelColor(i, i).red() > 100 ? 1 : 0;
    QVERIFY(paintedOnDiagonal > 15 && paintedOnDiagonal < 45);
}

BRENVOX_TEST_MAIN(TestDrawingLayer)

} // namespace drawing_layer_suite

#include "tst_drawing_layer.moc"
