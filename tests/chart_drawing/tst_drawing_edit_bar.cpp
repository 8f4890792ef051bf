// The drawing edit bar, the drawing menu and its two dialogs, driven by clicks: what they show for
// a drawing and what they hand back to the screen.

#include "app/app_theme.h"
#include "screens/desktop/chart/chart_overlay.h"
#include "screens/desktop/chart/drawing_edit_bar.h"
#include "support/suite_registry.h"

#include <QLineEdit>
#include <QtTest>

namespace drawing_edit_bar_suite {

using namespace chart;

namespace {

DrawingStyle style(QRgb color = kDefaultDrawingColor, double width = 1.4, bool locked = false) {
    return DrawingStyle{QStringLiteral("d-1"), color, width, locked};
}

// Fixed anchors, times 1000 to 2000 and prices 1.5 to 1.6, let a test vary the kind alone.
// editText reads back the text "Support" and the time 1000, so change them together.
DrawingPtr drawingOf(DrawingKind kind, DrawingStyle s = style()) {
    switch (kind) {
    case DrawingKind::horizontalLine:
        return std::make_shared<HorizontalLineDrawing>(s, 1.5);
    case DrawingKind::verticalLine:
        return std::make_shared<VerticalLineDrawing>(s, 1000);
    case DrawingKind::trendline:
        return std::make_shared<TrendlineDrawing>(s, 1000, 1.5, 2000, 1.6);
    case DrawingKind::rectangle:
        return std::make_shared<RectangleDrawing>(s, 1000, 1.5, 2000, 1.6);
    case DrawingKind::fibonacci:
        return std::make_shared<FibonacciDrawing>(s, 1000, 1.5, 2000, 1.6);
    case DrawingKind::ray:
        return std::make_shared<RayDrawing>(s, 1000, 1.5, 2000, 1.6);
    case DrawingKind::arrow:
        return std::make_shared<ArrowDrawing>(s, 1000, 1.5, 2000, 1.6);
    case DrawingKind::ellipse:
        return std::make_shared<EllipseDrawing>(s, 1000, 1.5, 2000, 1.6);
    case DrawingKind::channel:
        return std::make_shared<ChannelDrawing>(s, 1000, 1.5, 2000, 1.6, 1500, 1.7);
    case DrawingKind::textLabel:
        return std::make_shared<TextLabelDrawing>(s, 1000, 1.5, QStringLiteral("Support"));
    }
    // Reached only for a value outside the cases above. With no default label, a compiler that
    // checks enum switches can point out a kind added later.
    return nullptr;
}

// A window standing in for the chart, with what the screen was handed.
struct Window {
    QWidget window;
    // Owned by the window as its Qt parent. A test may still delete it early, because a destroyed
    // widget takes itself off its parent's list of children.
    QWidget* canvas;
    QList<DrawingPtr> updates;
    QStringList deletes;

    // Waits until the window is active, as the focus check in editText depends on activation. A
    // failing QVERIFY returns from this constructor only: the test is marked failed, but its body
    // goes on.
    Window() {
        window.resize(900, 600);
        canvas = new QWidget(&window);
        // There is no layout, so the canvas stays at 900 x 600. editBarButtons uses that 900 in
        // its centring sum.
        canvas->setGeometry(window.rect());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    // Both callbacks capture this Window, so it has to outlive any menu or dialog that may still
    // call them. The braces fill the struct by position: update first, delete second.
    DrawingEditActions actions() {
        return {[this](const DrawingPtr& d) { updates.append(d); },
                [this](const QString& id) { deletes.append(id); }};
    }

    // Opens the drawing's menu and clicks the item handing back `value`.
    void choose(const DrawingPtr& drawing, const QString& value) {
        DrawingContextMenu* menu = showDrawingContextMenu(
            canvas, drawing, window.mapToGlobal(QPoint(100, 100)), actions());
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        DrawingMenuItem* item = menu->item(value);
        // Puts the missing value into the failure message. A failure leaves only choose(), so
        // callers still have to check what arrived in updates or deletes.
        QVERIFY2(item, qPrintable(value));
        QTest::mouseClick(item, Qt::LeftButton);
    }

    // Polls, because the dialog may appear only some time after the menu choice. The search covers
    // the window's descendants, so a dialog with another parent is not found. On timeout the
    // result is null.
    template <class Dialog> Dialog* openDialog() {
        Dialog* found = nullptr;
        // QTRY_VERIFY expands to a bare return on failure, which does not compile in a function
        // returning a pointer. The lambda returns void and so gives it something to return from.
        [&] { QTRY_VERIFY((found = window.findChild<Dialog*>()) != nullptr); }();
        return found;
    }
};

// Leaves out the dividers, so an expected list names only the texts, in menu order.
QStringList menuTexts(const DrawingContextMenu& menu) {
    QStringList out;
    for (const DrawingMenuItem* item : menu.items()) {
        if (item->spec().type != DrawingMenuItem::Type::divider)
            out << item->text();
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in turn; a slot ending in _data fills the table whose rows the
// slot of the same base name reads with QFETCH. Each test builds its own Window, so recorded
// updates do not carry over.
class TestDrawingEditBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::installStyle(); }

    // Only the horizontal line and the trend line have a header of their own; the other eight
    // kinds share "Drawing".
    void menuFollowsTheDrawing_data() {
        QTest::addColumn<DrawingKind>("kind");
        QTest::addColumn<QString>("header");
        QTest::newRow("horizontal line") << DrawingKind::horizontalLine << "Horizontal line";
        QTest::newRow("trend line") << DrawingKind::trendline << "Trendline";
        QTest::newRow("vertical line") << DrawingKind::verticalLine << "Drawing";
        QTest::newRow("rectangle") << DrawingKind::rectangle << "Drawing";
        QTest::newRow("Fibonacci") << DrawingKind::fibonacci << "Drawing";
        QTest::newRow("ray") << DrawingKind::ray << "Drawing";
        QTest::newRow("arrow") << DrawingKind::arrow << "Drawing";
        QTest::newRow("ellipse") << DrawingKind::ellipse << "Drawing";
        QTest::newRow("channel") << DrawingKind::channel << "Drawing";
        QTest::newRow("text label") << DrawingKind::textLabel << "Drawing";
    }
    void menuFollowsTheDrawing() {
        QFETCH(DrawingKind, kind);
        QFETCH(QString, header);
        Window w;
        auto* menu = DrawingContextMenu::open(w.canvas, drawingOf(kind), QPoint(50, 50), {});
        QStringList expected{header};
        if (kind == DrawingKind::textLabel)
            expected << "Edit text...";
        expected << "Change color..."
                 << "Width"
                 << "Thin"
                 << "Normal"
                 << "Thick"
                 << "Lock"
                 << "Delete";
        QCOMPARE(menuTexts(*menu), expected);
        // Headers are not choices.
        QVERIFY(!menu->items().first()->isEnabled());
        menu->close();
    }

    // The rows sit around the tolerance. 2.46 is 0.04 from Thick's 2.5 and ticks it; 1.05 is 0.05
    // from Thin's 1.0, a hair more as doubles, and does not. 1.4 is 0.2 away from its nearest
    // width, 1.6.
    void widthRowsTickTheCurrentWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("ticked"); // "" for none
        QTest::newRow("a new drawing's 1.4") << 1.4 << "";
        QTest::newRow("Normal") << 1.6 << "w-normal";
        QTest::newRow("within 0.05 of Thick") << 2.46 << "w-thick";
        QTest::newRow("0.05 off Thin") << 1.05 << "";
    }
    void widthRowsTickTheCurrentWidth() {
        QFETCH(double, width);
        QFETCH(QString, ticked);
        Window w;
        auto* menu = DrawingContextMenu::open(
            w.canvas, drawingOf(DrawingKind::trendline, style(kDefaultDrawingColor, width)),
            QPoint(50, 50), {});
        // Looks at the three rows each time, so a second tick fails as well as a missing one. An
        // empty `ticked` equals none of the values and so demands three unticked rows.
        for (const char* value : {"w-thin", "w-normal", "w-thick"})
            QCOMPARE(menu->item(QLatin1String(value))->spec().checked, ticked == value);
        menu->close();
    }

    // The columns give the whole expected result, starting from width 1.4 and unlocked: a width
    // choice must leave the lock off, and the lock choice must leave 1.4.
    void choicesChangeOneField_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("locked");
        QTest::newRow("thin") << "w-thin" << 1.0 << false;
        QTest::newRow("normal") << "w-normal" << 1.6 << false;
        QTest::newRow("thick") << "w-thick" << 2.5 << false;
        QTest::newRow("lock") << "lock" << 1.4 << true;
    }
    void choicesChangeOneField() {
        QFETCH(QString, value);
        QFETCH(double, width);
        QFETCH(bool, locked);
        Window w;
        const DrawingPtr before = drawingOf(DrawingKind::rectangle, style(0xFF26C281));
        w.choose(before, value);
        QCOMPARE(w.updates.size(), 1);
        const DrawingPtr after = w.updates.first();
        QCOMPARE(after->kind(), DrawingKind::rectangle);
        QCOMPARE(after->id(), before->id());
        QCOMPARE(after->color(), QRgb(0xFF26C281));
        QCOMPARE(after->strokeWidth(), width);
        QCOMPARE(after->locked(), locked);
        // Puts the two fields a choice may change back to their starting values and compares the
        // whole drawing. After "w-thick", 2.5 goes back to 1.4; a moved anchor would still fail.
        QVERIFY(*after->copyWith({.strokeWidth = 1.4, .locked = false}) == *before);
        QVERIFY(w.deletes.isEmpty());
    }

    // The item keeps the value "lock" in both directions and only its text changes, so choosing it
    // flips the current state.
    void lockedDrawingOffersUnlock() {
        Window w;
        const DrawingPtr locked = drawingOf(DrawingKind::trendline, style(0xFFFFD54F, 1.4, true));
        auto* menu = DrawingContextMenu::open(w.canvas, locked, QPoint(50, 50), {});
        QVERIFY(menu->item("lock"));
        QCOMPARE(menu->item("lock")->text(), QStringLiteral("Unlock"));
        // This menu only serves to read the text; it is closed before choose() opens a second one.
        menu->close();
        w.choose(locked, "lock");
        QCOMPARE(w.updates.size(), 1);
        QVERIFY(!w.updates.first()->locked());
    }

    void deleteHandsOnTheId() {
        Window w;
        w.choose(drawingOf(DrawingKind::ellipse), "delete");
        QCOMPARE(w.deletes, QStringList{"d-1"});
        QVERIFY(w.updates.isEmpty());
    }

    void dismissedMenuDoesNothing() {
        Window w;
        auto* menu = showDrawingContextMenu(w.canvas, drawingOf(DrawingKind::trendline),
                                            QPoint(50, 50), w.actions());
        // Turns null when the menu is deleted, so the wait below shows that a dismissed menu is
        // destroyed and not just hidden.
        QPointer<DrawingContextMenu> guard(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!guard);
        QVERIFY(w.updates.isEmpty() && w.deletes.isEmpty());
    }

    void canvasGoneWhileMenuOpen() {
        Window w;
        auto* menu = showDrawingContextMenu(w.canvas, drawingOf(DrawingKind::trendline),
                                            QPoint(50, 50), w.actions());
        // The menu pointer is used after this, so the menu has to outlive its canvas. The choice
        // must then end without an update, even though the callbacks themselves could still run.
        delete w.canvas;
        menu->choose("w-thick");
        QVERIFY(w.updates.isEmpty());
    }

    void colourPicker() {
        Window w;
        const DrawingPtr before = drawingOf(DrawingKind::arrow, style(0xFF4DD0E1));
        w.choose(before, "color");
        auto* dialog = w.openDialog<DrawingColorDialog>();
        QVERIFY(dialog);
        // The clicks below pick by position: index 3 is 0xFF4DD0E1 and index 6 is 0xFFE91E63, so a
        // reordered palette needs new indexes here.
        QCOMPARE(dialog->swatches().size(), 12);
        // The current colour's swatch is marked.
        for (QAbstractButton* b : dialog->swatches()) {
            auto* swatch = static_cast<ChartSwatch*>(b);
            QCOMPARE(swatch->isSelected(), swatch->color() == 0xFF4DD0E1);
        }
        QTest::mouseClick(dialog->swatches().at(6), Qt::LeftButton); // 0xFFE91E63
        // Checked without waiting: the update has to arrive within the click itself.
        QCOMPARE(w.updates.size(), 1);
        QCOMPARE(w.updates.first()->color(), QRgb(0xFFE91E63));
        QCOMPARE(w.updates.first()->strokeWidth(), before->strokeWidth());
        // This dialog must be gone before the next round, or openDialog() could find it again in
        // place of the new one.
        QTRY_VERIFY(!w.window.findChild<DrawingColorDialog*>());

        // The same colour again still goes to the screen; Cancel sends nothing.
        w.choose(before, "color");
        dialog = w.openDialog<DrawingColorDialog>();
        QTest::mouseClick(dialog->swatches().at(3), Qt::LeftButton);
        QCOMPARE(w.updates.size(), 2);
        QCOMPARE(w.updates.last()->color(), QRgb(0xFF4DD0E1));
        QTRY_VERIFY(!w.window.findChild<DrawingColorDialog*>());
        w.choose(before, "color");
        dialog = w.openDialog<DrawingColorDialog>();
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!w.window.findChild<DrawingColorDialog*>());
        QCOMPARE(w.updates.size(), 2);
    }

    // The two blank rows leave by different ways, Save for the spaces and Enter for the empty
    // field, so neither may store a blank label.
    void editText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("save");      // Save button, else Enter
        QTest::addColumn<QString>("stored"); // "" for no update
        QTest::newRow("spaces around the text are dropped") << "  Breakout  " << true << "Breakout";
        QTest::newRow("Enter saves") << "Resistance" << false << "Resistance";
        QTest::newRow("only spaces change nothing") << "   " << true << "";
        QTest::newRow("empty changes nothing") << "" << false << "";
    }
    void editText() {
        QFETCH(QString, typed);
        QFETCH(bool, save);
        QFETCH(QString, stored);
        Window w;
        // Being locked, it also shows that the text can be edited in spite of the lock, and the
        // style comparison at the end that the lock stays on.
        const DrawingPtr before = drawingOf(DrawingKind::textLabel, style(0xFF7C5CFF, 2.5, true));
        w.choose(before, "edit-text");
        auto* dialog = w.openDialog<DrawingTextDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->field()->text(), QStringLiteral("Support"));
        // The field has to take the focus unasked. Polled, because focus may come only after the
        // dialog is activated.
        QTRY_VERIFY(dialog->field()->hasFocus());
        // Typed keys replace the selection; without it they would be added to "Support".
        dialog->field()->selectAll();
        QTest::keyClicks(dialog->field(), typed);
        // Typing an empty string sends no keys and would leave the selected "Support" in place.
        if (typed.isEmpty())
            dialog->field()->clear();
        if (save)
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        else
            QTest::keyClick(dialog->field(), Qt::Key_Return);
        // The dialog has to close for blank input too; only the update is left out then.
        QTRY_VERIFY(!w.window.findChild<DrawingTextDialog*>());
        if (stored.isEmpty()) {
            QVERIFY(w.updates.isEmpty());
            return;
        }
        QCOMPARE(w.updates.size(), 1);
        const auto* label = dynamic_cast<const TextLabelDrawing*>(w.updates.first().get());
        QVERIFY(label);
        QCOMPARE(label->text, stored);
        QCOMPARE(label->style(), before->style());
        QCOMPARE(label->time, 1000);
    }

    void textPromptCancelled() {
        Window w;
        // The outer optional is set once the callback has run; the inner one is empty when the
        // prompt was cancelled. A single level could not tell a cancel from a callback that never
        // came.
        std::optional<std::optional<QString>> result;
        auto* dialog = DrawingTextDialog::open(
            w.canvas, "x", [&](std::optional<QString> answer) { result = answer; });
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->has_value());
    }

    void editBarButtons() {
        Window w;
        bool menuOpened = false;
        QStringList events;
        DrawingEditBar::Callbacks callbacks;
        callbacks.onOpenMenu = [&](QPoint) { menuOpened = true; };
        callbacks.onDeselect = [&] { events << "deselect"; };
        // Delete writes into the same list as deselect, so the order of the two can be compared.
        DrawingEditActions actions{{}, [&](const QString& id) { events << "delete " + id; }};
        // The canvas becomes the parent and so the owner, which is why the bar is not deleted
        // here.
        auto* bar = new DrawingEditBar(actions, callbacks, w.canvas);
        QVERIFY(!bar->isVisible());
        bar->setDrawing(drawingOf(DrawingKind::trendline, style(0xFFE74C3C)));
        bar->place(w.canvas->size());
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->swatchColor(), QRgb(0xFFE74C3C));
        // 10 px below the top, centred over the chart less its 72 px price axis.
        QCOMPARE(bar->y(), 10);
        // The target is 414, not 450, the middle of the whole canvas.
        QCOMPARE(bar->x() + bar->width() / 2, (900 - 72) / 2);
        QCOMPARE(bar->tuneButton()->toolTip(), QStringLiteral("Color, width, lock..."));
        QCOMPARE(bar->deleteButton()->toolTip(), QStringLiteral("Delete"));
        QCOMPARE(bar->closeButton()->toolTip(), QStringLiteral("Deselect"));
        QCOMPARE(bar->tuneButton()->size(), QSize(36, 30));

        QTest::mouseClick(bar->tuneButton(), Qt::LeftButton);
        QVERIFY(menuOpened);
        QVERIFY(events.isEmpty());
        QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
        QCOMPARE(events, QStringList{"deselect"});
        // Delete hands the id to the screen, then clears the selection.
        events.clear();
        QTest::mouseClick(bar->deleteButton(), Qt::LeftButton);
        QCOMPARE(events, (QStringList{"delete d-1", "deselect"}));

        // A null drawing is how the bar is hidden again.
        bar->setDrawing(nullptr);
        QVERIFY(!bar->isVisible());
    }
};

// Qt Test finds the slots through the meta-object. For a Q_OBJECT class defined in a .cpp file
// that code comes in with the .moc include at the end.
BRENVOX_TEST_MAIN(TestDrawingEditBar)

} // namespace drawing_edit_bar_suite

#include "tst_drawing_edit_bar.moc"
