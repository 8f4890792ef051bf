// Drawing on a desktop chart window against the stand-in back end, offscreen: every tool places
// its drawing from clicks, the window stores it under the symbol and shows it again when rebuilt,
// handles reshape it, and the edit bar and the drawing menu recolour, resize, lock, re-text and
// delete it.

#include "desktop/chart/chart_window_fixture.h"
#include "support/suite_registry.h"

#include "chart/drawing_painter.h"
#include "platform/preferences.h"
#include "screens/desktop/chart/chart_menus.h"
#include "screens/desktop/chart/chart_toolbar.h"
#include "screens/desktop/chart/desktop_chart_screen.h"
#include "screens/desktop/chart/drawing_edit_bar.h"
#include "screens/desktop/chart/drawing_tools_layer.h"
#include "screens/desktop/chart/indicator_settings_dialog.h" // completes chart_menus.h

#include <QLineEdit>
#include <QtTest>

namespace drawing_on_chart_suite {

using namespace chart;
using namespace chart_window_testing;
using platform::Preferences;

namespace {

// The window is opened for this symbol and the preference key is built from it, so the tests write
// and read the same entry the window uses.
const QString kSymbol = QStringLiteral("EURUSD");

// A click given as a candle slot counted from the first one in view and a height as a share of
// the plot's height.
struct Spot {
    // Added to the first visible index, so the sum must name a loaded candle: anchorAt() indexes
    // the candle list with it directly.
    int slot;
    // Measured downwards, as y grows towards the bottom: .3 lies above .6 on screen and so stands
    // for a higher price.
    double height;
};

using Anchor = QPair<qint64, double>; // time (0 for a horizontal line), price (0 for a vertical)

// Reduces each kind to a plain list in click order, so one comparison serves them all. The casts
// are static and rely on kind() alone; a new kind that is not a TwoPointDrawing needs its own
// case, because the default would cast it wrongly.
QList<Anchor> anchorsOf(const ChartDrawing& d) {
    switch (d.kind()) {
    case DrawingKind::horizontalLine:
        return {{0, static_cast<const HorizontalLineDrawing&>(d).price}};
    case DrawingKind::verticalLine:
        return {{static_cast<const VerticalLineDrawing&>(d).time, 0}};
    case DrawingKind::textLabel: {
        const auto& t = static_cast<const TextLabelDrawing&>(d);
        return {{t.time, t.price}};
    }
    case DrawingKind::channel: {
        const auto& c = static_cast<const ChannelDrawing&>(d);
        return {{c.time1, c.price1}, {c.time2, c.price2}, {c.time3, c.price3}};
    }
    default: {
        const auto& t = static_cast<const TwoPointDrawing&>(d);
        return {{t.time1, t.price1}, {t.time2, t.price2}};
    }
    }
}

// The handle a reshape drags: the last anchor (0 for the one-anchor kinds).
int lastHandle(DrawingKind kind) {
    switch (kind) {
    case DrawingKind::horizontalLine:
    case DrawingKind::verticalLine:
    case DrawingKind::textLabel:
        return 0;
    case DrawingKind::channel:
        return 3;
    default:
        return 2;
    }
}

QString storedDrawings() {
    return Preferences::instance().getString(DesktopChartScreen::drawingsKey(kSymbol)).value_or("");
}

} // namespace

// Each test drives the window with mouse and keys, then checks three places: the screen's
// drawings, the canvas state and the stored text. Expected times and prices are computed from the
// live view instead of being written down, because they depend on the loaded candles and the
// current scale.
class TestDrawingOnChart : public QObject {
    Q_OBJECT

    ChartWindowFixture f;
    // Replaced by every open(), so widgets fetched from an earlier window must not be used after
    // it. Drawings held through a DrawingPtr stay valid.
    DesktopChartScreen* screen = nullptr;
    std::unique_ptr<Host> host;

    // The chart window of kSymbol in its own window, once its candles are there.
    void open() {
        // The previous window is closed before its successor is built, so what the new one shows
        // has to come from storage and not from a window still open.
        host.reset();
        screen = new DesktopChartScreen(kSymbol);
        // The size is fixed because handlePoint() and bodyPoint() use plain pixel positions, up to
        // x = 700 and y = 300, that must fall inside the plot.
        host = std::make_unique<Host>(screen, QSize(1000, 640));
        QTRY_VERIFY_WITH_TIMEOUT(!canvas()->state().candles.isEmpty(), 10000);
        // view() dereferences this result unchecked, so it is proved here once, before a test asks
        // for a coordinate.
        QVERIFY(canvas()->buildCoords());
    }
    // The window built again with these drawings stored for the symbol.
    void openWith(const Drawings& drawings) {
        // Storing comes before open(), since the drawings are expected to be there as soon as the
        // window is up. Callers open a plain window first, to take anchors from real candles.
        Preferences::instance().setString(DesktopChartScreen::drawingsKey(kSymbol),
                                          encodeDrawings(drawings));
        open();
        QVERIFY(sameDrawings(screen->drawings(), drawings));
    }

    DesktopChartCanvas* canvas() const { return screen->canvas(); }
    // Built afresh on each call, because a pan changes the mapping; points computed before a pan
    // no longer match the chart after it.
    ChartCoords view() const { return *canvas()->buildCoords(); }
    const Candles& candles() const { return canvas()->state().candles; }
    template <class T> T* find() const { return host->window->findChild<T*>(); }
    DrawingEditBar* bar() const { return canvas()->findChild<DrawingEditBar*>(); }

    QPointF point(Spot s) const {
        const ChartCoords v = view();
        // The height is rounded so that the expected price belongs to a whole pixel, where a click
        // can land. A plot 501 pixels high with height .3 gives 150.3, which becomes 150.
        return {v.candleCenterX(v.firstIndex + s.slot), std::round(v.plotHeight() * s.height)};
    }
    // The stored anchor a click at `s` makes.
    Anchor anchorAt(Spot s) const {
        const ChartCoords v = view();
        // The time snaps to the candle while the price follows the pointer. With firstIndex 100,
        // slot 20 reads candle 120. Call this before the click or drag it predicts, as the result
        // depends on the view at that moment.
        return {candles()[v.firstIndex + s.slot].time, v.yToPrice(point(s).y())};
    }
    QPointF screenPoint(qint64 time, double price) const {
        return *anchorPoint(candles(), view(), time, price);
    }
    // Where the anchor of `handle` lies on the canvas.
    QPointF handlePoint(const ChartDrawing& d, int handle) const {
        const QList<Anchor> a = anchorsOf(d);
        switch (d.kind()) {
        case DrawingKind::horizontalLine:
            // A horizontal line can be grabbed at any x, so 300 is just a spot along it;
            // bodyPoint() takes 700 to be well away from it.
            return {300, view().priceToY(a[0].second)};
        case DrawingKind::verticalLine:
            // Only x is used from the converted point, so the price of 0 passed in has no effect.
            return {screenPoint(a[0].first, 0).x(), 150};
        default:
            // Turns a handle into a list index: 0 and 1 both give the first anchor, 2 the second
            // and 3 the third.
            return screenPoint(a[std::max(handle, 1) - 1].first, a[std::max(handle, 1) - 1].second);
        }
    }
    // A point on the drawing's shape away from its anchors.
    QPointF bodyPoint(const ChartDrawing& d) const {
        const QList<Anchor> a = anchorsOf(d);
        switch (d.kind()) {
        case DrawingKind::horizontalLine:
            return {700, view().priceToY(a[0].second)};
        case DrawingKind::verticalLine:
            return {screenPoint(a[0].first, 0).x(), 300};
        case DrawingKind::textLabel:
            return screenPoint(a[0].first, a[0].second) + QPointF(20, 0); // in the label's box
        default:
            break;
        }
        const QPointF p1 = screenPoint(a[0].first, a[0].second);
        const QPointF p2 = screenPoint(a[1].first, a[1].second);
        switch (d.kind()) {
        case DrawingKind::rectangle:
            // The middle of the top edge, because the midpoint between the corners would lie
            // inside the outline. Corners (100, 80) and (300, 200) give (200, 80).
            return {(p1.x() + p2.x()) / 2, std::min(p1.y(), p2.y())};
        case DrawingKind::ellipse:
            // The rightmost point of the curve, at half height: the same corners give (300, 140).
            return {std::max(p1.x(), p2.x()), (p1.y() + p2.y()) / 2};
        default:
            // Halfway along the segment between the first two anchors; for a channel that is the
            // side set by the first two clicks.
            return (p1 + p2) / 2;
        }
    }

    void pickTool(DrawingTool tool) {
        QTest::mouseClick(screen->toolbar()->drawingToolsButton(), Qt::LeftButton);
        DrawingToolsMenu* menu = nullptr;
        // The lookup sits inside the polled condition, so each retry searches again until the menu
        // has appeared.
        QTRY_VERIFY((menu = find<DrawingToolsMenu>()) != nullptr);
        QTest::mouseClick(menu->row(tool), Qt::LeftButton);
        QCOMPARE(screen->tool(), tool);
        // Waiting for the menu to go keeps it from catching the next click meant for the canvas,
        // or from being found by a later search.
        QTRY_VERIFY(!find<DrawingToolsMenu>());
    }

    void answerPrompt(const QString& text) {
        DrawingTextDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = find<DrawingTextDialog>()) != nullptr);
        // Typing adds to what the field already holds, so this suits a new label; a test that
        // edits existing text clears the field itself.
        QTest::keyClicks(dialog->field(), text);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!find<DrawingTextDialog>());
    }

    DrawingContextMenu* openMenuOn(QPointF at) {
        QTest::mouseClick(canvas(), Qt::RightButton, {}, at.toPoint());
        DrawingContextMenu* menu = nullptr;
        // On failure the macro leaves with a bare return, which a function returning a pointer
        // cannot contain, so it is wrapped in a lambda. The menu is then returned as null, which
        // chooseInMenu() checks for.
        [&] { QTRY_VERIFY((menu = find<DrawingContextMenu>()) != nullptr); }();
        return menu;
    }
    void chooseInMenu(DrawingContextMenu* menu, const QString& value) {
        QVERIFY(menu && menu->item(value));
        QTest::mouseClick(menu->item(value), Qt::LeftButton);
        QTRY_VERIFY(!find<DrawingContextMenu>());
    }

    // Null for no drawing and also for two or more, so a check on it proves that nothing was
    // placed twice.
    DrawingPtr only() const {
        return screen->drawings().size() == 1 ? screen->drawings().first() : nullptr;
    }

private slots:
    void initTestCase() { QVERIFY(f.startSignedIn(333)); }
    // Runs before every data row too, so each tool starts without the drawings of the one before.
    void init() { QVERIFY(f.freshSignedIn()); }
    void cleanup() {
        // The window is closed before the fixture finishes, so no live chart is left while the
        // fixture winds up.
        host.reset();
        screen = nullptr;
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // One spot per click the tool needs. All slots stay at 50 or below and no height is .45, so
    // the later drag to slot 60 at .45 changes both time and price in every row.
    void everyToolPlacesStoresAndReshapes_data() {
        QTest::addColumn<DrawingTool>("tool");
        QTest::addColumn<QList<Spot>>("clicks");
        QTest::newRow("horizontal line") << DrawingTool::horizontalLine << QList<Spot>{{20, .3}};
        QTest::newRow("vertical line") << DrawingTool::verticalLine << QList<Spot>{{30, .5}};
        QTest::newRow("trend line") << DrawingTool::trendline << QList<Spot>{{10, .3}, {40, .6}};
        QTest::newRow("rectangle") << DrawingTool::rectangle << QList<Spot>{{12, .25}, {35, .55}};
        QTest::newRow("Fibonacci") << DrawingTool::fibonacci << QList<Spot>{{15, .7}, {45, .3}};
        QTest::newRow("ray") << DrawingTool::ray << QList<Spot>{{10, .6}, {25, .5}};
        QTest::newRow("arrow") << DrawingTool::arrow << QList<Spot>{{20, .2}, {50, .5}};
        QTest::newRow("ellipse") << DrawingTool::ellipse << QList<Spot>{{15, .3}, {45, .7}};
        QTest::newRow("channel") << DrawingTool::channel
                                 << QList<Spot>{{10, .6}, {40, .5}, {25, .3}};
        QTest::newRow("text label") << DrawingTool::textLabel << QList<Spot>{{30, .4}};
    }
    void everyToolPlacesStoresAndReshapes() {
        QFETCH(DrawingTool, tool);
        QFETCH(QList<Spot>, clicks);
        const DrawingKind kind = *drawingKindOf(tool);
        open();
        QVERIFY(screen->drawings().isEmpty());

        // Placed by clicks; nothing exists before the last one.
        pickTool(tool);
        QList<Anchor> expected;
        for (int i = 0; i < clicks.size(); ++i) {
            // Checked ahead of every click: a channel is seen to be absent after none, one and two
            // of its three.
            QVERIFY(screen->drawings().isEmpty());
            // Taken before the tap, while the view is still the one the click will meet.
            expected.append(anchorAt(clicks[i]));
            tap(canvas(), point(clicks[i]));
        }
        if (kind == DrawingKind::textLabel)
            answerPrompt(QStringLiteral("Breakout"));
        // A line keeps only one of the two clicked values; the other is set to 0 to match what
        // anchorsOf() returns.
        if (kind == DrawingKind::horizontalLine)
            expected = {{0, expected[0].second}};
        if (kind == DrawingKind::verticalLine)
            expected = {{expected[0].first, 0}};
        QTRY_VERIFY(only());
        const DrawingPtr placed = only();
        QCOMPARE(placed->kind(), kind);
        // The pairs are compared exactly, prices included, which works because both sides start
        // from the same rounded pixel.
        QCOMPARE(anchorsOf(*placed), expected);
        QVERIFY(placed->id().startsWith(idPrefix(kind)));
        QCOMPARE(screen->tool(), DrawingTool::cursor);
        // A leftover pending anchor would count as the first click of the next drawing.
        QVERIFY(!canvas()->state().anchor1 && !canvas()->state().anchor2);
        if (kind == DrawingKind::textLabel)
            QCOMPARE(static_cast<const TextLabelDrawing&>(*placed).text,
                     QStringLiteral("Breakout"));

        // Stored at once under the symbol, and there again in a rebuilt window.
        QVERIFY(sameDrawings(decodeDrawings(storedDrawings()), {placed}));
        open();
        QVERIFY(only());
        QVERIFY(*only() == *placed);

        // A handle drag moves that one anchor to the candle and price under the pointer.
        const int handle = lastHandle(kind);
        const QPointF grab = handlePoint(*placed, handle);
        // Confirms that the point really hits the expected handle, so a miss is reported here and
        // not as a drag that did nothing.
        const auto grabbed = hitTestDrawingHandle(screen->drawings(), candles(), view(), grab);
        QVERIFY(grabbed);
        QCOMPARE(grabbed->handle, handle);
        const Spot target{60, .45};
        // Computed before the drag, for the same view in which the pointer is released.
        const Anchor moved = anchorAt(target);
        drag(canvas(), grab, point(target), 3);
        QList<Anchor> reshaped = expected;
        if (kind == DrawingKind::horizontalLine)
            reshaped.last() = {0, moved.second};
        else if (kind == DrawingKind::verticalLine)
            reshaped.last() = {moved.first, 0};
        else
            reshaped.last() = moved;
        QTRY_COMPARE(anchorsOf(*only()), reshaped);
        QCOMPARE(only()->style(), placed->style());
        QVERIFY(sameDrawings(decodeDrawings(storedDrawings()), screen->drawings()));
        QCOMPARE(canvas()->state().selectedDrawingId, placed->id());
        QVERIFY(!canvas()->state().dragDrawingId && !canvas()->state().dragPreview);

        // A drag on its body: a line moves with it; the other kinds are moved only by their
        // anchors, so the chart pans under them.
        const DrawingPtr before = only();
        const QPointF body = bodyPoint(*before);
        QCOMPARE(hitTestDrawing(screen->drawings(), candles(), view(), body), before);
        const bool line = kind == DrawingKind::horizontalLine || kind == DrawingKind::verticalLine;
        // The whole length of a line acts as its handle, which is why dragging its body moves it.
        // For other kinds this proves the point is clear of the handles.
        QCOMPARE(bool(hitTestDrawingHandle(screen->drawings(), candles(), view(), body)), line);
        const Spot bodyTarget{70, .8};
        const Anchor bodyMoved = anchorAt(bodyTarget);
        drag(canvas(), body, point(bodyTarget), 3);
        if (kind == DrawingKind::horizontalLine) {
            QTRY_COMPARE(anchorsOf(*only()), (QList<Anchor>{{0, bodyMoved.second}}));
        } else if (kind == DrawingKind::verticalLine) {
            QTRY_COMPARE(anchorsOf(*only()), (QList<Anchor>{{bodyMoved.first, 0}}));
        } else {
            // The drag runs to the right, which gives a positive scroll; the drawing's own times
            // and prices must not change with it.
            QVERIFY(canvas()->state().scrollBars > 0);
            QVERIFY(*only() == *before);
        }
    }

    void placingIsCancelledBesideTheCandles() {
        open();
        pickTool(DrawingTool::trendline);
        const ChartCoords v = view();
        // The gap right of the newest candle holds no candle.
        const QPointF gap(v.plotRight() - 10, 100);
        QVERIFY(!candleAt(candles(), v, gap.x()));
        tap(canvas(), point({10, .5}));
        QVERIFY(canvas()->state().anchor1);
        tap(canvas(), gap);
        // The miss discards the pending anchor but leaves the tool active, so the user can start
        // again at once.
        QVERIFY(!canvas()->state().anchor1);
        QVERIFY(screen->drawings().isEmpty());
        QCOMPARE(screen->tool(), DrawingTool::trendline);

        // A text prompt cancelled creates nothing and keeps the tool.
        pickTool(DrawingTool::textLabel);
        tap(canvas(), point({20, .5}));
        DrawingTextDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = find<DrawingTextDialog>()) != nullptr);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!find<DrawingTextDialog>());
        QVERIFY(screen->drawings().isEmpty());
        QCOMPARE(screen->tool(), DrawingTool::textLabel);
        QCOMPARE(storedDrawings(), QString());
    }

    void selectingShowsTheEditBar() {
        open();
        // The first window only lends its candles and price scale for the anchors; openWith() then
        // replaces it.
        const Anchor a = anchorAt({20, .3});
        const Anchor b = anchorAt({50, .6});
        const DrawingPtr trend = std::make_shared<TrendlineDrawing>(DrawingStyle{"tr-1"}, a.first,
                                                                    a.second, b.first, b.second);
        openWith({trend});
        QVERIFY(bar() && !bar()->isVisible());
        // Can be reused throughout this test, since the taps here do not pan the chart.
        const QPointF on = bodyPoint(*trend);

        tap(canvas(), on);
        QCOMPARE(canvas()->state().selectedDrawingId, QStringLiteral("tr-1"));
        QVERIFY(bar()->isVisible());
        QCOMPARE(bar()->drawing(), screen->drawings().first());
        QCOMPARE(bar()->y(), 10);
        // The bar is centred in the canvas width less 72 pixels: on a canvas 1000 wide its middle
        // is at 464.
        QCOMPARE(bar()->x() + bar()->width() / 2, (canvas()->width() - 72) / 2);
        QCOMPARE(bar()->swatchColor(), kDefaultDrawingColor);

        // Tapping it again deselects; so does a tap on empty chart space.
        tap(canvas(), on);
        QVERIFY(!canvas()->state().selectedDrawingId);
        QVERIFY(!bar()->isVisible());
        tap(canvas(), on);
        QTRY_VERIFY(bar()->isVisible());
        // Well clear of the trend line, which ends at slot 50 and height .6.
        tap(canvas(), point({80, .9}));
        QTRY_VERIFY(!bar()->isVisible());

        // "Deselect" on the bar.
        tap(canvas(), on);
        QTRY_VERIFY(bar()->isVisible());
        QTest::mouseClick(bar()->closeButton(), Qt::LeftButton);
        QVERIFY(!canvas()->state().selectedDrawingId);
        QVERIFY(!bar()->isVisible());
        // Closing the bar only drops the selection; the drawing itself stays.
        QCOMPARE(screen->drawings().size(), 1);
    }

    void editBarAndMenuChangeTheDrawing() {
        open();
        const Anchor a = anchorAt({20, .3});
        const Anchor b = anchorAt({50, .6});
        const DrawingPtr trend = std::make_shared<TrendlineDrawing>(DrawingStyle{"tr-1"}, a.first,
                                                                    a.second, b.first, b.second);
        openWith({trend});
        tap(canvas(), bodyPoint(*trend));
        QTRY_VERIFY(bar()->isVisible());

        // Colour: the bar's menu, "Change color...", a swatch.
        QTest::mouseClick(bar()->tuneButton(), Qt::LeftButton);
        DrawingContextMenu* menu = nullptr;
        QTRY_VERIFY((menu = find<DrawingContextMenu>()) != nullptr);
        QCOMPARE(menu->items().first()->text(), QStringLiteral("Trendline"));
        // Items are looked up by their value, not by the text shown, which may change: the lock
        // item keeps the value "lock" when it reads "Unlock".
        chooseInMenu(menu, "color");
        DrawingColorDialog* picker = nullptr;
        QTRY_VERIFY((picker = find<DrawingColorDialog>()) != nullptr);
        QTest::mouseClick(picker->swatches().at(9), Qt::LeftButton); // 0xFF26C281
        QTRY_COMPARE(only()->color(), QRgb(0xFF26C281));
        QCOMPARE(bar()->swatchColor(), QRgb(0xFF26C281));

        // Width: "Thick", and the menu then ticks it.
        menu = openMenuOn(bodyPoint(*only()));
        QVERIFY(!menu->item("w-thick")->spec().checked);
        chooseInMenu(menu, "w-thick");
        QCOMPARE(only()->strokeWidth(), 2.5);
        menu = openMenuOn(bodyPoint(*only()));
        QVERIFY(menu->item("w-thick")->spec().checked);

        // Lock: it stays where it is and its handles no longer drag it.
        chooseInMenu(menu, "lock");
        QVERIFY(only()->locked());
        QVERIFY(bar()->isVisible());
        const DrawingPtr locked = only();
        QVERIFY(sameDrawings(decodeDrawings(storedDrawings()), {locked}));
        const QPointF handle = handlePoint(*locked, 2);
        // Hovering a locked handle must not report it as something to grab, so the pointer gives
        // no false hint.
        hover(canvas(), handle);
        QVERIFY(!canvas()->state().hoverLineOrHandle);
        drag(canvas(), handle, handle + QPointF(120, 60), 3);
        QVERIFY(*only() == *locked);
        QVERIFY(canvas()->state().scrollBars > 0); // the drag panned instead
        // The point is computed again because the drag has just panned the chart. A locked drawing
        // still answers a right click, or it could not be unlocked.
        menu = openMenuOn(bodyPoint(*only()));
        QCOMPARE(menu->item("lock")->text(), QStringLiteral("Unlock"));
        chooseInMenu(menu, "lock");
        QVERIFY(!only()->locked());

        // Delete from the bar: the drawing and the bar go.
        QVERIFY(bar()->isVisible()); // still selected through all of it
        QTest::mouseClick(bar()->deleteButton(), Qt::LeftButton);
        QVERIFY(screen->drawings().isEmpty());
        QVERIFY(!bar()->isVisible());
        QVERIFY(!canvas()->state().selectedDrawingId);
        // Deleting the last drawing stores an empty list under the key instead of leaving the old
        // text there.
        QCOMPARE(storedDrawings(), QStringLiteral("[]"));
    }

    void menuEditsTextAndDeletes() {
        open();
        const Anchor a = anchorAt({30, .4});
        // The label sits at slot 30 and the box spans slots 50 to 70, so clicks on one cannot
        // reach the other. The label is stored first, which is why first() finds it below.
        const DrawingPtr label = std::make_shared<TextLabelDrawing>(
            DrawingStyle{"txt-1", kDefaultTextLabelColor}, a.first, a.second, "Support");
        const Anchor b = anchorAt({50, .6});
        const Anchor c = anchorAt({70, .8});
        const DrawingPtr box = std::make_shared<RectangleDrawing>(DrawingStyle{"box-1"}, b.first,
                                                                  b.second, c.first, c.second);
        openWith({label, box});
        // Still valid after the text is edited, because it is measured from the anchor, which the
        // edit leaves alone.
        const QPointF onLabel = bodyPoint(*label);

        DrawingContextMenu* menu = openMenuOn(onLabel);
        QCOMPARE(menu->items().first()->text(), QStringLiteral("Drawing"));
        chooseInMenu(menu, "edit-text");
        DrawingTextDialog* prompt = nullptr;
        QTRY_VERIFY((prompt = find<DrawingTextDialog>()) != nullptr);
        QCOMPARE(prompt->field()->text(), QStringLiteral("Support"));
        prompt->field()->clear();
        // The blanks at both ends are there to be trimmed: "  Resistance " is saved as
        // "Resistance". Return confirms the prompt just as its save button does.
        QTest::keyClicks(prompt->field(), "  Resistance ");
        QTest::keyClick(prompt->field(), Qt::Key_Return);
        QTRY_VERIFY(!find<DrawingTextDialog>());
        const auto* edited =
            dynamic_cast<const TextLabelDrawing*>(screen->drawings().first().get());
        QVERIFY(edited);
        QCOMPARE(edited->text, QStringLiteral("Resistance"));
        // Still two, so the edit replaced the label and did not add a second one beside it.
        QCOMPARE(decodeDrawings(storedDrawings()).size(), 2);

        // Deleted from the menu while selected: no edit bar is left.
        tap(canvas(), onLabel);
        QTRY_VERIFY(bar()->isVisible());
        chooseInMenu(openMenuOn(onLabel), "delete");
        QCOMPARE(screen->drawings().size(), 1);
        QCOMPARE(screen->drawings().first()->id(), QStringLiteral("box-1"));
        QVERIFY(!bar()->isVisible());
        QVERIFY(sameDrawings(decodeDrawings(storedDrawings()), screen->drawings()));
    }
};

BRENVOX_TEST_MAIN(TestDrawingOnChart)

} // namespace drawing_on_chart_suite

#include "tst_drawing_on_chart.moc"
