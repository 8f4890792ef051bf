// Pan, pinch and drag gestures on the phone chart page offscreen at 390 x 844: the recogniser's
// mapping of point sequences, mouse drags and touch pinches on the chart box, what a gesture
// start binds to, the drags of drawing objects, the limits of zoom, pinch, pan, divider and
// shift handle, and gestures that end by a cancel.

#include "app/app_theme.h"
#include "screens/chart/chart_gestures.h"
#include "screens/chart/chart_hit_tests.h"
#include "screens/chart/chart_screen.h"
#include "support/suite_registry.h"

#include "shared_state/shared_state_fixture.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QStyleHints>
#include <QTouchEvent>

namespace chart_gestures_suite {

using namespace shared_state_testing;
using namespace phone_chart;
using chart_screen::HitView;
using chart_screen::ScaleRecognizer;
using chart_screen::ScaleUpdate;

namespace {

constexpr qint64 minute = 60'000;

// The page with its candles, drawings and gesture state in the test's hands; saves are counted.
class GesturePage : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    using ChartScreen::hitShiftHandle;
    using ChartScreen::onScaleEnd;
    using ChartScreen::onScaleStart;
    using ChartScreen::onScaleUpdate;
    using ChartScreen::selectObject;
    int saves = 0;

    chart_screen::DrawingsState& objects() { return drawings_; }
    chart_screen::ViewportState& port() { return viewport_; }
    chart_screen::DisplaySettings& settings() { return display_; }
    const chart_screen::GestureState& gesture() const { return gesture_; }
    void refresh() { rebuild(); }
    HitView hitView() const { return HitView::of(viewport_, view()); }
    double maxScroll() const { return viewport_.maxScroll(chartSize(), candles_.candles.size()); }
    // `count` candles between 1.10 and 1.20, the oldest in view, the view held there.
    void setCandles(int count = 60) {
        viewport_.autoFollow = false;
        candles_.candles.clear();
        for (int i = 0; i < count; ++i) {
            const double mid = 1.15 + 0.04 * std::sin(i / 6.0);
            candles_.candles.append(
                CandleX{1'700'000'000'000 + i * minute, mid, mid + 0.01, mid - 0.01, mid});
        }
        viewport_.scroll = 0;
        rebuild();
    }

protected:
    void loadHistory() override {}
    QCoro::Task<> saveShapesForSymbol() override {
        ++saves;
        return ChartScreen::saveShapesForSymbol();
    }
};

// A recogniser's events as text: S(x,y) for a start, U(x,y +dx,+dy xs) for an update, E for an
// end.
struct Log {
    QStringList events;
    ScaleRecognizer recognizer{
        {[this](const QPointF& p) { events << QStringLiteral("S(%1,%2)").arg(p.x()).arg(p.y()); },
         [this](const ScaleUpdate& u) {
             events << QStringLiteral("U(%1,%2 %3,%4 x%5)")
                           .arg(u.focalPoint.x())
                           .arg(u.focalPoint.y())
                           .arg(u.delta.x())
                           .arg(u.delta.y())
                           .arg(u.scale);
         },
         [this] { events << QStringLiteral("E"); }},
        10};
};

// "x,y x,y" → the points of one frame.
QList<QPointF> pointsOf(const QString& frame) {
    QList<QPointF> points;
    for (const QString& pair : frame.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList xy = pair.split(QLatin1Char(','));
        points.append(QPointF(xy[0].toDouble(), xy[1].toDouble()));
    }
    return points;
}

} // namespace

class TestChartGestures : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<GesturePage> page;
    std::unique_ptr<QPointingDevice> touchscreen;

    GesturePage& show(int candles = 60) {
        page = std::make_unique<GesturePage>("EURUSD");
        page->resize(390, 844);
        page->show();
        testing::drainEvents();
        page->setCandles(candles);
        page->saves = 0;
        return *page;
    }
    QWidget* box() { return page->findChild<QWidget*>("chartBox"); }
    // A point of the price panel at `across` of its width (0 to 1) and at `price`.
    QPointF at(double across, double price) {
        const HitView v = page->hitView();
        return {v.panel.left() + across * v.panel.width(), v.yOf(price)};
    }
    // The candle index and price under a point.
    QPointF chartPoint(const QPointF& p) {
        const HitView v = page->hitView();
        const double index = (v.scroll + (p.x() - v.panel.left())) / v.barWidth;
        const double price = v.range.maxP - (p.y() - v.panel.top()) / v.panel.height() *
                                                (v.range.maxP - v.range.minP);
        return {index, price};
    }
    void mouse(QEvent::Type type, const QPointF& p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, p, box()->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(box(), &e);
    }
    // A mouse drag from `from` to `to` in one move.
    void drag(const QPointF& from, const QPointF& to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    void tapAndWait(const QPointF& p) {
        QTest::mouseClick(box(), Qt::LeftButton, {}, p.toPoint());
        QTRY_VERIFY(!page->hasPendingTap());
    }
    void touchCancel() {
        QTouchEvent cancel(QEvent::TouchCancel, touchscreen.get());
        QApplication::sendEvent(box(), &cancel);
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(60);
        touchscreen.reset(QTest::createTouchDevice());
        QVERIFY(f.start(131));
    }
    void init() {
        f.freshRun();
        show();
    }
    void cleanup() {
        page.reset();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // One point drags with scale 1 once it has moved past the slop; two pinch from the middle
    // with the spread against the spread at the start; a point that lands or lifts ends the
    // gesture and the rest start the next at once; a cancel ends a started gesture only.
    void recognizerMapping_data() {
        QTest::addColumn<QString>("frames"); // frames split by |, "X" a cancel, "" all lifted
        QTest::addColumn<QString>("events");
        QTest::newRow("press within the slop is no gesture") << "0,0|4,5|"
                                                             << "";
        QTest::newRow("one-finger drag") << "0,0|20,0|30,5|"
                                         << "S(0,0) U(20,0 20,0 x1) U(30,5 10,5 x1) E";
        QTest::newRow("two-finger pinch") << "0,0 100,0|-50,0 150,0|-100,0 200,0|"
                                          << "S(50,0) U(50,0 0,0 x2) U(50,0 0,0 x3) E";
        QTest::newRow("two fingers moving together drag at scale 1")
            << "0,0 100,0|0,30 100,30|"
            << "S(50,0) U(50,30 0,30 x1) E";
        QTest::newRow("second finger lands and lifts mid-drag")
            << "0,0|20,0|20,0 120,0|20,0 220,0|20,0|40,0|"
            << "S(0,0) U(20,0 20,0 x1) E S(70,0) U(120,0 50,0 x2) E S(20,0) U(40,0 20,0 x1) E";
        QTest::newRow("cancel ends a started gesture") << "0,0|30,0|X|"
                                                       << "S(0,0) U(30,0 30,0 x1) E";
        QTest::newRow("cancel before the slop ends nothing") << "0,0|X|50,0|"
                                                             << "";
    }
    void recognizerMapping() {
        QFETCH(QString, frames);
        QFETCH(QString, events);
        Log log;
        for (const QString& frame : frames.split(QLatin1Char('|'))) {
            if (frame == QLatin1String("X"))
                log.recognizer.cancel();
            else
                log.recognizer.pointsChanged(pointsOf(frame));
        }
        QCOMPARE(log.events.join(QLatin1Char(' ')), events);
    }

    // Where the drag starts decides its target: the price axis zooms, the shift handle moves the
    // empty space, the divider resizes the sub-panels, the chart pans.
    void startPrecedence_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("price axis") << "axis";
        QTest::newRow("shift handle") << "shift";
        QTest::newRow("divider") << "divider";
        QTest::newRow("chart") << "chart";
    }
    void startPrecedence() {
        QFETCH(QString, where);
        page->settings().rsiOn = true;
        page->port().scroll = 200;
        page->refresh();
        const HitView v = page->hitView();
        const QSizeF size = page->chartSize();
        QPointF from;
        if (where == "axis")
            from = QPointF(size.width() - 30, v.panel.center().y());
        else if (where == "shift")
            from = QPointF(v.panel.right() - page->port().rightShift, size.height() - 10);
        else if (where == "divider")
            from = QPointF(150, v.panel.bottom() + 4);
        else
            from = QPointF(150, v.panel.center().y());
        const double zoom = page->port().priceZoom;
        const double shift = page->port().rightShift;
        const double fraction = page->port().subPanelFraction;
        drag(from, from + QPointF(-40, -40));
        QCOMPARE(page->port().priceZoom != zoom, where == "axis");
        QCOMPARE(page->port().rightShift != shift, where == "shift");
        QCOMPARE(page->port().subPanelFraction != fraction, where == "divider");
        QCOMPARE(page->port().scroll != 200, where == "chart");
        // The end leaves every target idle.
        QVERIFY(!page->port().draggingPriceAxis && !page->port().draggingShift &&
                !page->port().draggingDivider);
    }

    // A drag of 100 px upwards on the price axis multiplies the zoom by e; it stops at 6 and 0.25.
    void priceAxisZoom_data() {
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("zoom");
        QTest::newRow("100 px up") << -100.0 << std::exp(1.0);
        QTest::newRow("far up stops at 6") << -400.0 << 6.0;
        QTest::newRow("far down stops at 0.25") << 400.0 << 0.25;
    }
    void priceAxisZoom() {
        QFETCH(double, dy);
        QFETCH(double, zoom);
        const QPointF from(page->chartSize().width() - 30, page->hitView().panel.center().y());
        drag(from, from + QPointF(0, dy));
        QVERIFY2(std::abs(page->port().priceZoom - zoom) < 1e-9,
                 qPrintable(QString::number(page->port().priceZoom)));
    }

    // A pinch scales the bar width from the start's, within 1.5 to 28, keeping the candle under
    // the start's focal point under it while the scroll is not held at a limit.
    void pinch_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("barWidth");
        QTest::addColumn<bool>("anchored");
        QTest::newRow("0.1 stops at 1.5") << 0.1 << 1.5 << false;
        QTest::newRow("0.5") << 0.5 << 5.0 << true;
        QTest::newRow("4 stops at 28") << 4.0 << 28.0 << true;
    }
    void pinch() {
        QFETCH(double, scale);
        QFETCH(double, barWidth);
        QFETCH(bool, anchored);
        show(200);
        page->port().scroll = 1000;
        page->refresh();
        const QPointF focal(200, page->hitView().panel.center().y());
        const double under = chartPoint(focal).x();
        page->onScaleStart(focal);
        page->onScaleUpdate(ScaleUpdate{focal, QPointF(), scale});
        page->onScaleEnd();
        QCOMPARE(page->port().barWidth, barWidth);
        if (anchored)
            QVERIFY(std::abs(chartPoint(focal).x() - under) < 1e-9);
        else
            QCOMPARE(page->port().scroll, 0.0);
    }

    // Two fingers on the touch screen pinch the chart through the chart box.
    void touchPinch() {
        show(200);
        page->port().scroll = 1000;
        page->refresh();
        const QPoint mid = at(0.5, 1.15).toPoint();
        QTest::touchEvent(box(), touchscreen.get())
            .press(0, mid - QPoint(40, 0))
            .press(1, mid + QPoint(40, 0));
        QTest::touchEvent(box(), touchscreen.get())
            .move(0, mid - QPoint(80, 0))
            .move(1, mid + QPoint(80, 0));
        QTest::touchEvent(box(), touchscreen.get())
            .release(0, mid - QPoint(80, 0))
            .release(1, mid + QPoint(80, 0));
        QCOMPARE(page->port().barWidth, 20.0);
        QVERIFY(!page->hasPendingTap());
    }

    // A pan moves the scroll against the finger within 0 … its largest value, and follows the
    // newest candle when it ends within 18 px of that.
    void pan_data() {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("expected"); // -1: the largest scroll
        QTest::addColumn<bool>("follow");
        QTest::newRow("back in time") << 200.0 << 50.0 << 150.0 << false;
        QTest::newRow("stops at the oldest candle") << 20.0 << 50.0 << 0.0 << false;
        QTest::newRow("stops at the newest") << 200.0 << -1000.0 << -1.0 << true;
        QTest::newRow("17 px short of the newest follows") << 200.0 << -1.0 << -17.0 << true;
        QTest::newRow("19 px short does not") << 200.0 << -1.0 << -19.0 << false;
    }
    void pan() {
        QFETCH(double, from);
        QFETCH(double, dx);
        QFETCH(double, expected);
        QFETCH(bool, follow);
        const double max = page->maxScroll();
        // Rows given as a distance short of the largest scroll drag that far from `from`.
        if (expected < -1)
            dx = from - (max + expected);
        const double want = expected == -1 ? max : expected < -1 ? max + expected : expected;
        page->port().scroll = from;
        page->port().autoFollow = !follow;
        page->refresh();
        const QPointF start(150, page->hitView().panel.center().y());
        drag(start, start + QPointF(dx, 0));
        QVERIFY2(std::abs(page->port().scroll - want) < 1e-9,
                 qPrintable(QString::number(page->port().scroll)));
        QCOMPARE(page->port().autoFollow, follow);
    }

    // The divider's limits: at least 0.12, at most 0.35 and never so far that less than 120 px
    // stays for the price panel.
    void dividerLimits_data() {
        QTest::addColumn<int>("shown");
        QTest::addColumn<double>("area");
        QTest::addColumn<double>("upper");
        QTest::newRow("one panel, 600 px") << 1 << 600.0 << 0.35;
        QTest::newRow("three panels, 400 px") << 3 << 400.0 << (280.0 / 400) / 3;
        QTest::newRow("one panel, 130 px") << 1 << 130.0 << 0.12;
        QTest::newRow("three panels, 130 px") << 3 << 130.0 << 0.12;
    }
    void dividerLimits() {
        QFETCH(int, shown);
        QFETCH(double, area);
        QFETCH(double, upper);
        using chart_screen::subPanelFractionAfterDrag;
        QCOMPARE(subPanelFractionAfterDrag(0.22, area, shown, -5000), upper);
        QCOMPARE(subPanelFractionAfterDrag(0.22, area, shown, 5000), 0.12);
        QVERIFY(std::abs(upper - 0.2333) < 1e-4 || shown != 3 || area != 400);
        QCOMPARE(subPanelFractionAfterDrag(0.22, area, 0, -5000), 0.22);
    }

    // The shift handle is grabbed on the time axis within 16 px of its mark, and nowhere else.
    void shiftHandleReach_data() {
        QTest::addColumn<double>("dx");
        QTest::addColumn<bool>("onTimeAxis");
        QTest::addColumn<bool>("grabbed");
        QTest::newRow("16 px right") << 16.0 << true << true;
        QTest::newRow("16 px left") << -16.0 << true << true;
        QTest::newRow("17 px right") << 17.0 << true << false;
        QTest::newRow("above the time axis") << 0.0 << false << false;
    }
    void shiftHandleReach() {
        QFETCH(double, dx);
        QFETCH(bool, onTimeAxis);
        QFETCH(bool, grabbed);
        const double mark = page->hitView().panel.right() - page->port().rightShift;
        const double y =
            onTimeAxis ? page->chartSize().height() - 10 : page->chartSize().height() - 40;
        QCOMPARE(page->hitShiftHandle(QPointF(mark + dx, y)), grabbed);
    }

    // With an unlocked trend line selected a drag anywhere moves it: its second point by
    // default, its first when the drag starts within reach of that.
    void selectedTrendLine_data() {
        QTest::addColumn<bool>("nearFirst");
        QTest::newRow("far from it") << false;
        QTest::newRow("near point 1") << true;
    }
    void selectedTrendLine() {
        QFETCH(bool, nearFirst);
        const QPointF p1 = chartPoint(at(0.2, 1.12));
        const QPointF p2 = chartPoint(at(0.6, 1.18));
        page->objects().trendLines = {
            {p1.x(), p1.y(), p2.x(), p2.y(), std::nullopt, std::nullopt, Qt::white, 1.2, false}};
        page->selectObject(SelectedKind::trendLine, 0);
        const QPointF from = nearFirst ? at(0.2, 1.12) + QPointF(10, 10) : at(0.9, 1.11);
        const QPointF to = at(0.8, 1.16);
        drag(from, to);
        const TrendLineObj& line = page->objects().trendLines[0];
        const QPointF moved = nearFirst ? QPointF(line.x1, line.y1) : QPointF(line.x2, line.y2);
        const QPointF kept = nearFirst ? QPointF(line.x2, line.y2) : QPointF(line.x1, line.y1);
        const QPointF finger = chartPoint(to);
        QVERIFY(std::abs(moved.x() - finger.x()) < 1e-9 && std::abs(moved.y() - finger.y()) < 1e-9);
        QCOMPARE(kept, nearFirst ? p2 : p1);
        QCOMPARE(page->saves, 1);
    }

    // With nothing selected the drag takes the first unlocked object under the finger.
    void unselectedDrags_data() {
        QTest::addColumn<QString>("object");
        QTest::newRow("locked h-line over an unlocked v-line") << "lines";
        QTest::newRow("arrow shaft moves the head") << "arrow";
        QTest::newRow("ellipse outline moves the whole ellipse") << "ellipse";
        QTest::newRow("only a locked h-line: pan") << "locked";
    }
    void unselectedDrags() {
        QFETCH(QString, object);
        page->port().scroll = 100;
        page->refresh();
        auto& d = page->objects();
        const QPointF to = at(0.7, 1.17);
        const QPointF finger = chartPoint(to);
        QPointF from;
        if (object == "lines" || object == "locked") {
            from = at(0.4, 1.15);
            d.hLines = {{1.15, Qt::white, 1.2, true}};
            if (object == "lines")
                d.vLines = {
                    {chartPoint(from + QPointF(15, 0)).x(), std::nullopt, Qt::white, 1.2, false}};
        } else if (object == "arrow") {
            const QPointF tail = chartPoint(at(0.1, 1.12)), head = chartPoint(at(0.5, 1.12));
            d.arrows = {{tail.x(), tail.y(), head.x(), head.y(), std::nullopt, std::nullopt,
                         Qt::white, 1.6, false}};
            from = at(0.3, 1.12) + QPointF(0, 5);
        } else {
            const QPointF a = chartPoint(at(0.2, 1.18)), b = chartPoint(at(0.5, 1.12));
            d.ellipses = {{a.x(), a.y(), b.x(), b.y(), std::nullopt, std::nullopt, Qt::white, 1.2,
                           false, true}};
            from = QPointF(at(0.5, 1.15).x(), at(0.35, 1.15).y()); // the right end of its outline
        }
        drag(from, to);
        if (object == "lines") {
            QCOMPARE(d.hLines[0].price, 1.15);
            QVERIFY(std::abs(d.vLines[0].xIndex - finger.x()) < 1e-9);
            QCOMPARE(d.selected->kind, SelectedKind::vLine);
        } else if (object == "locked") {
            QCOMPARE(d.hLines[0].price, 1.15);
            QVERIFY(page->port().scroll != 100);
            QVERIFY(!d.selected);
        } else if (object == "arrow") {
            const ArrowObj& a = d.arrows[0];
            QVERIFY(std::abs(a.x2 - finger.x()) < 1e-9 && std::abs(a.y2 - finger.y()) < 1e-9);
            QCOMPARE(QPointF(a.x1, a.y1), chartPoint(at(0.1, 1.12)));
        } else {
            const EllipseObj& e = d.ellipses[0];
            QVERIFY(std::abs((e.x1 + e.x2) / 2 - finger.x()) < 1e-9);
            QVERIFY(std::abs((e.y1 + e.y2) / 2 - finger.y()) < 1e-9);
            const QPointF a = chartPoint(at(0.2, 1.18)), b = chartPoint(at(0.5, 1.12));
            QVERIFY(std::abs((e.x2 - e.x1) - (b.x() - a.x())) < 1e-9);
        }
        if (object != "locked")
            QCOMPARE(page->port().scroll, 100.0);
    }

    // Pinching while a horizontal line is held changes only the bar width.
    void pinchWhileHoldingLine() {
        auto& d = page->objects();
        d.hLines = {{1.15, Qt::white, 1.2, false}};
        page->refresh();
        const QPoint mid = at(0.4, 1.15).toPoint();
        QTest::touchEvent(box(), touchscreen.get())
            .press(0, mid - QPoint(0, 30))
            .press(1, mid + QPoint(0, 30));
        QTest::touchEvent(box(), touchscreen.get())
            .move(0, mid - QPoint(0, 60))
            .move(1, mid + QPoint(0, 60));
        QTest::touchEvent(box(), touchscreen.get())
            .release(0, mid - QPoint(0, 60))
            .release(1, mid + QPoint(0, 60));
        QVERIFY(d.selected && d.selected->kind == SelectedKind::hLine);
        QCOMPARE(d.hLines[0].price, 1.15);
        QCOMPARE(page->port().barWidth, 20.0);
    }

    // A touch on a control over the chart is the control's, not a gesture or a tap.
    void touchOnAControl() {
        page->objects().trendLines = {
            {5, 1.12, 20, 1.18, std::nullopt, std::nullopt, Qt::white, 1.2, false}};
        page->selectObject(SelectedKind::trendLine, 0);
        auto* close =
            page->findChild<QWidget*>("selectedPanel")->findChild<QWidget*>("closeButton");
        QVERIFY(close && close->isVisible());
        const QPoint on = close->mapTo(box(), close->rect().center());
        QTest::touchEvent(box(), touchscreen.get()).press(0, on);
        QTest::touchEvent(box(), touchscreen.get()).release(0, on);
        QTRY_VERIFY(!page->objects().selected);
        QVERIFY(!page->hasPendingTap());
    }

    // Every gesture end writes the drawings when there are any, a plain pan included.
    void endSavesDrawings_data() {
        QTest::addColumn<bool>("withDrawing");
        QTest::newRow("a drawing on the chart") << true;
        QTest::newRow("none") << false;
    }
    void endSavesDrawings() {
        QFETCH(bool, withDrawing);
        if (withDrawing)
            page->objects().textLabels = {{5, 1.11, std::nullopt, "Note", Qt::white, 12, false}};
        page->refresh();
        const QPointF from(150, page->hitView().panel.center().y());
        drag(from, from + QPointF(-30, 0));
        QCOMPARE(page->saves, withDrawing ? 1 : 0);
        if (withDrawing)
            QVERIFY(platform::Preferences::instance()
                        .getString("chart_shapes_guest_EURUSD")
                        .value_or("")
                        .contains("Note"));
    }

    // A gesture that loses its input still ends: nothing stays held, so after a tap on empty
    // chart the next drag pans and leaves the ellipse where it is.
    void cancelledGestureEnds_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("touch cancel") << "touch";
        QTest::newRow("window deactivated") << "deactivate";
        QTest::newRow("mouse grab lost") << "grab";
    }
    void cancelledGestureEnds() {
        QFETCH(QString, how);
        page->port().scroll = 100;
        auto& d = page->objects();
        const QPointF a = chartPoint(at(0.2, 1.18)), b = chartPoint(at(0.5, 1.12));
        d.ellipses = {
            {a.x(), a.y(), b.x(), b.y(), std::nullopt, std::nullopt, Qt::white, 1.2, false, true}};
        page->refresh();
        const QPointF outline(at(0.5, 1.15).x(), at(0.35, 1.15).y());
        const QPointF moved = outline + QPointF(-40, 30);
        if (how == "touch") {
            QTest::touchEvent(box(), touchscreen.get()).press(0, outline.toPoint());
            QTest::touchEvent(box(), touchscreen.get()).move(0, moved.toPoint());
            QCOMPARE(page->gesture().dragEllipse, 0);
            touchCancel();
        } else {
            mouse(QEvent::MouseButtonPress, outline, Qt::LeftButton, Qt::LeftButton);
            mouse(QEvent::MouseMove, moved, Qt::NoButton, Qt::LeftButton);
            QCOMPARE(page->gesture().dragEllipse, 0);
            if (how == "deactivate") {
                QEvent deactivate(QEvent::WindowDeactivate);
                QApplication::sendEvent(box(), &deactivate);
            } else {
                mouse(QEvent::MouseMove, moved, Qt::NoButton, Qt::NoButton);
            }
        }
        QCOMPARE(page->gesture().dragEllipse, -1);
        QCOMPARE(page->saves, 1);
        const EllipseObj after = d.ellipses[0];

        tapAndWait(at(0.9, 1.105));
        QVERIFY(!d.selected);
        const QPointF from(150, page->hitView().panel.top() + 30);
        drag(from, from + QPointF(-30, 0));
        QCOMPARE(page->port().scroll, 130.0);
        QCOMPARE(d.ellipses[0].x1, after.x1);
        QCOMPARE(d.ellipses[0].y1, after.y1);
    }
};

BRENVOX_TEST_MAIN(TestChartGestures)

} // namespace chart_gestures_suite

#include "tst_chart_gestures.moc"
