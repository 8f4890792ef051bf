// The chart window's three menus driven by clicks: what they tick, what they hand back, where they
// sit, and that a click outside closes them without a change.

#include "app/app_theme.h"
#include "platform/preferences.h"
#include "screens/desktop/chart/chart_menus.h"
#include "screens/desktop/chart/indicator_settings_dialog.h"
#include "support/session_fixture.h"
#include "support/suite_registry.h"
#include "support/test_support.h"
#include "support/widget_helpers.h"

#include <QLineEdit>
#include <QtTest>

namespace chart_menus_suite {

using namespace chart;
using platform::Preferences;

namespace {

// Both loops of the drawing tools test run over this list, so a tool left out here has neither its
// label and tick nor its click checked.
constexpr DrawingTool kTools[] = {
    DrawingTool::cursor,    DrawingTool::horizontalLine, DrawingTool::verticalLine,
    DrawingTool::trendline, DrawingTool::rectangle,      DrawingTool::fibonacci,
    DrawingTool::ray,       DrawingTool::arrow,          DrawingTool::ellipse,
    DrawingTool::channel,   DrawingTool::textLabel};

// A chart window: a white top-level window holding the chart screen, with the screen's state
// and the calls the menus made.
struct Window : testing::ScreenWindow {
    // The pick lists and the clear counter record every callback in call order, so a test can tell
    // one call from two and not just see the last value.
    QList<DrawingTool> pickedTools;
    QList<ChartType> pickedTypes;
    int clears = 0;
    // configs and enabled are the state that the indicators menu reads and changes through its
    // model. The starting kinds matter to the toggle test: rsi is off, so a click turns it on,
    // while sma is on, so a click turns it off.
    IndicatorConfigs configs = defaultIndicatorConfigs();
    QList<IndicatorKind> enabled{IndicatorKind::sma, IndicatorKind::ema, IndicatorKind::bb};
    QList<QPair<IndicatorKind, bool>> toggles;
    // Set when the screen goes; the menus must not call into it after that.
    bool screenGone = false;
    // Counted only by the two callbacks that read state. A late write would show up in toggles or
    // configs instead, which the test compares separately.
    int callsAfterScreenGone = 0;

    // The white background is what makes the dimming measurable: the position test expects a known
    // grey where black at 30 % lies over white.
    Window()
        : ScreenWindow(QSize(1200, 800), QColor(Qt::white)) {}

    // The callbacks capture this, so the Window has to outlive any call the menu makes. A pick and
    // a clear are kept apart, which lets the tests show that one does not trigger the other.
    DrawingToolsMenu* drawingTools(DrawingTool current) {
        return DrawingToolsMenu::open(
            screen, current, [this](DrawingTool t) { pickedTools.append(t); },
            [this] { ++clears; });
    }
    ChartTypeMenu* chartType(ChartType current) {
        return ChartTypeMenu::open(screen, current, [this](ChartType t) { pickedTypes.append(t); });
    }
    // Builds the model from callbacks instead of copied values, so the menu sees the state at the
    // moment it asks. onToggle and onConfigChanged write to the same members that isEnabled and
    // configs read, which closes the loop between a click and what a row can show afterwards.
    IndicatorsMenu* indicators() {
        IndicatorsMenu::Model model;
        model.configs = [this] {
            // The bool adds 0 while the screen lives and 1 once it is gone.
            callsAfterScreenGone += screenGone;
            return configs;
        };
        model.isEnabled = [this](IndicatorKind k) {
            callsAfterScreenGone += screenGone;
            return enabled.contains(k);
        };
        model.onToggle = [this](IndicatorKind k, bool on) {
            toggles.append({k, on});
            // Removing the kind first keeps it in the list at most once, even if it is switched on
            // twice in a row.
            enabled.removeAll(k);
            if (on)
                enabled.append(k);
        };
        // Replaces the entry of that kind. This leaves no trace in toggles, so nothingChanged()
        // does not notice a changed configuration.
        model.onConfigChanged = [this](const IndicatorConfig& c) { configs.insert(c.kind, c); };
        return IndicatorsMenu::open(screen, model);
    }
    // Opens the menu named `which`; its overlay.
    ChartOverlay* open(const QString& which) {
        // Names are matched exactly and anything unmatched falls through to the indicators menu,
        // so a misspelt data row would test that menu without any error.
        if (which == "drawing tools")
            return drawingTools(DrawingTool::cursor)->overlay();
        if (which == "chart type")
            return chartType(ChartType::candles)->overlay();
        return indicators()->overlay();
    }
    // Covers picks, clears and toggles but not configs. A test that could alter a configuration
    // has to compare configs itself.
    bool nothingChanged() const {
        return pickedTools.isEmpty() && pickedTypes.isEmpty() && clears == 0 && toggles.isEmpty();
    }
};

} // namespace

class TestChartMenus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    // Qt Test calls this before each test function and each data row, so the EMA period that one
    // test saves is not found by the next.
    void init() { testing::resetPreferences(); }

    void drawingToolsMenuTicksTheActiveToolAndPicksEachTool() {
        Window w;
        // The active tool is passed in by the caller, and exactly the row of that tool must be
        // ticked. With rectangle passed, the other ten rows must report unselected.
        DrawingToolsMenu* menu = w.drawingTools(DrawingTool::rectangle);
        for (DrawingTool tool : kTools) {
            QCOMPARE(menu->row(tool)->text(), drawingToolLabel(tool));
            QCOMPARE(menu->row(tool)->isSelected(), tool == DrawingTool::rectangle);
        }
        QCOMPARE(menu->row(DrawingTool::channel)->text(), QStringLiteral("Channel (3-click)"));
        QVERIFY(menu->clearRow()->isDanger() && !menu->clearRow()->isSelected());
        menu->overlay()->dismiss();

        for (DrawingTool tool : kTools) {
            w.pickedTools.clear();
            // A pick closes its menu, so every tool needs a freshly opened one. QPointer becomes
            // null when the object is destroyed, which is how the test sees the closing without
            // touching a dead pointer.
            QPointer<DrawingToolsMenu> m = w.drawingTools(DrawingTool::rectangle);
            QTest::mouseClick(m->row(tool), Qt::LeftButton);
            // Comparing the whole list also fails when one click reports twice. The list is
            // cleared at the top of each round for this reason.
            QCOMPARE(w.pickedTools, QList<DrawingTool>{tool});
            // The destruction may come only after events are processed, so this polls with the
            // event loop running instead of checking once.
            QTRY_VERIFY(m.isNull());
        }
        QCOMPARE(w.clears, 0);
    }

    void clearAllDrawingsAsksNothingAndCloses() {
        Window w;
        QPointer<DrawingToolsMenu> menu = w.drawingTools(DrawingTool::trendline);
        // One click is enough: the clear count is already 1 on the next line, with no question in
        // between, and no tool is reported along with it.
        QTest::mouseClick(menu->clearRow(), Qt::LeftButton);
        QCOMPARE(w.clears, 1);
        QVERIFY(w.pickedTools.isEmpty());
        QTRY_VERIFY(menu.isNull());
    }

    void chartTypeMenuTicksTheTypeAndPicksEvenTheCurrentOne_data() {
        QTest::addColumn<int>("pick");
        // The menu is opened on area, so this row clicks the entry that is already ticked. It must
        // still be reported and still close the menu.
        QTest::newRow("the current type") << int(ChartType::area);
        QTest::newRow("another type") << int(ChartType::heikinAshi);
    }
    void chartTypeMenuTicksTheTypeAndPicksEvenTheCurrentOne() {
        QFETCH(int, pick);
        Window w;
        QPointer<ChartTypeMenu> menu = w.chartType(ChartType::area);
        const QStringList labels{"Candles", "Line", "Area", "Heikin-Ashi"};
        for (ChartType type : kAllChartTypes) {
            // The label is looked up by the enum's numeric value, so the list above has to follow
            // the enum's order: area has to be 2 to find "Area". A reordered or extended enum
            // needs this list changed with it.
            QCOMPARE(menu->row(type)->text(), labels[int(type)]);
            QCOMPARE(menu->row(type)->isSelected(), type == ChartType::area);
        }
        QTest::mouseClick(menu->row(ChartType(pick)), Qt::LeftButton);
        QCOMPARE(w.pickedTypes, QList<ChartType>{ChartType(pick)});
        QTRY_VERIFY(menu.isNull());
    }

    void clickOutsideOrEscapeClosesWithoutAChange_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("escape");
        // Crosses three menus with two ways of closing, which gives six rows. The names must be
        // ones that Window::open() recognises.
        for (const char* menu : {"drawing tools", "chart type", "indicators"}) {
            QTest::addRow("%s, click outside", menu) << QString::fromLatin1(menu) << false;
            QTest::addRow("%s, escape", menu) << QString::fromLatin1(menu) << true;
        }
    }
    void clickOutsideOrEscapeClosesWithoutAChange() {
        QFETCH(QString, menu);
        QFETCH(bool, escape);
        Window w;
        QPointer<ChartOverlay> overlay = w.open(menu);
        // A click on the panel's own background changes nothing and keeps it open.
        const QRect panel = overlay->panelRect();
        // The point is 3 px inside the panel's top-left corner. For the 240 px menu in a 1200 px
        // window the panel starts at 1200 - 24 - 240 = 936, so the click lands at (939, 113).
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(panel.left() + 3, panel.top() + 3));
        QVERIFY(!overlay->isDismissed());
        if (escape)
            QTest::keyClick(overlay, Qt::Key_Escape);
        else
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(40, 600));
        // The outside click at x = 40 is well left of even the widest menu, which starts at 1200 -
        // 24 - 280 = 896. Both ways of closing must end with the overlay destroyed, not merely
        // hidden.
        QTRY_VERIFY(overlay.isNull());
        QVERIFY(w.nothingChanged());
    }

    // Each menu sits 110 px below the window's top and 24 px from its right edge, at its width,
    // on the card colour over the window dimmed by black at 30 %.
    void menusSitAtTheTopRightOverADimmedWindow_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("width");
        QTest::newRow("drawing tools") << "drawing tools" << 240;
        QTest::newRow("chart type") << "chart type" << 220;
        QTest::newRow("indicators") << "indicators" << 280;
    }
    void menusSitAtTheTopRightOverADimmedWindow() {
        QFETCH(QString, menu);
        QFETCH(int, width);
        Window w;
        ChartOverlay* overlay = w.open(menu);
        // Pending events are handled before the geometry is read and the window is grabbed.
        testing::drainEvents();
        const QRect panel = overlay->panelRect();
        QCOMPARE(panel.top(), 110);
        // QRect::right() is left + width - 1, hence the + 1. In the 1200 px window the panel's
        // last column is 1175, and 1176 = 1200 - 24.
        QCOMPARE(panel.right() + 1, w.window.width() - 24);
        QCOMPARE(panel.width(), width);
        QVERIFY(panel.bottom() < w.window.height());
        const QImage image = w.window.grab().toImage();
        // With the variable unset or empty no picture is written. Spaces in the menu's name become
        // underscores, so "chart type" is saved as chart_menu_chart_type.png.
        if (const QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR"); !dir.isEmpty())
            image.save(
                QDir(dir).filePath("chart_menu_" + QString(menu).replace(' ', '_') + ".png"));
        // The point lies above the panel, which starts at y = 110. White under black at 30 % gives
        // 255 * 0.7 = 178.5, so 177 to 179 are accepted to allow for rounding.
        const QColor dimmed = image.pixelColor(20, 20);
        QVERIFY2(qAbs(dimmed.red() - 178) <= 1 && dimmed.red() == dimmed.blue(),
                 qPrintable(dimmed.name()));
        // Samples the panel's margin close to its bottom-left corner, away from the rows. Widget
        // coordinates are used directly as image pixels, which holds at a device pixel ratio of 1.
        QCOMPARE(image.pixelColor(panel.left() + 4, panel.bottom() - 3).rgb(),
                 AppColors::current().cardBackground.rgb());
    }

    void indicatorsMenuTogglesAndStaysOpen() {
        Window w;
        IndicatorsMenu* menu = w.indicators();
        QPointer<ChartOverlay> overlay = menu->overlay();
        // The names are built from the default configurations, with the parameters in brackets and
        // the band width shown with one decimal.
        QCOMPARE(menu->row(IndicatorKind::macd)->name(), QStringLiteral("MACD(12, 26, 9)"));
        QCOMPARE(menu->row(IndicatorKind::bb)->name(), QStringLiteral("BB(20, 2.0)"));
        for (IndicatorKind kind : kAllIndicatorKinds)
            QCOMPARE(menu->row(kind)->isOn(), w.enabled.contains(kind));

        QTest::mouseClick(menu->row(IndicatorKind::rsi), Qt::LeftButton);
        // The rsi click above hits the row's centre, this one a spot near its corner, so both
        // places have to toggle.
        QTest::mouseClick(menu->row(IndicatorKind::sma), Qt::LeftButton, {}, QPoint(8, 8));
        // The extra parentheses keep the commas inside the braces from being taken as macro
        // argument separators.
        QCOMPARE(w.toggles, (QList<QPair<IndicatorKind, bool>>{{IndicatorKind::rsi, true},
                                                               {IndicatorKind::sma, false}}));
        QVERIFY(menu->row(IndicatorKind::rsi)->isOn());
        QVERIFY(!menu->row(IndicatorKind::sma)->isOn());
        QVERIFY(!overlay->isDismissed());

        // Toggling leaves the menu open, so the Done button is what closes it here.
        QTest::mouseClick(menu->doneButton(), Qt::LeftButton);
        QTRY_VERIFY(overlay.isNull());
    }

    // The settings button opens the kind's dialog over the menu without toggling it; once the
    // dialog has saved and closed, the row shows the new name at once.
    void settingsButtonEditsTheKindAndTheRowFollows() {
        Window w;
        IndicatorsMenu* menu = w.indicators();
        QPointer<ChartOverlay> menuOverlay = menu->overlay();
        // The button sits on a row that toggles when clicked, so the empty toggles list shows that
        // the click did not also reach the row.
        QTest::mouseClick(menu->row(IndicatorKind::ema)->settingsButton(), Qt::LeftButton);
        QVERIFY(w.toggles.isEmpty());
        IndicatorSettingsDialog* dialog = menu->settingsDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->config().kind, IndicatorKind::ema);
        QLineEdit* period = dialog->field(IndicatorSettingsDialog::Field::period);
        // Selecting the text first makes the typed digits replace the old period instead of being
        // added to it.
        period->selectAll();
        QTest::keyClicks(period, QStringLiteral("21"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(menu->row(IndicatorKind::ema)->name(), QStringLiteral("EMA(21)"));
        // A save has to reach two places: the window's own copy through onConfigChanged, and the
        // preference store, which the next line reads afresh.
        QCOMPARE(w.configs.value(IndicatorKind::ema).period, 21);
        QCOMPARE(loadIndicatorConfigs().value(IndicatorKind::ema).period, 21);
        QVERIFY(menu->row(IndicatorKind::ema)->isOn());
        QVERIFY(!menuOverlay.isNull() && !menuOverlay->isDismissed());

        // A click outside the dialog closes only the dialog.
        QTest::mouseClick(menu->row(IndicatorKind::atr)->settingsButton(), Qt::LeftButton);
        QPointer<ChartOverlay> dialogOverlay = menu->settingsDialog()->overlay();
        QTest::mouseClick(dialogOverlay, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(dialogOverlay.isNull());
        QVERIFY(!menuOverlay->isDismissed());
        // Compares the complete set of configurations. Only EMA may differ from the defaults, so
        // the ATR dialog that was clicked away left nothing behind.
        QCOMPARE(w.configs, [] {
            IndicatorConfigs c = defaultIndicatorConfigs();
            c.insert(IndicatorKind::ema, c.value(IndicatorKind::ema).copyWith({.period = 21}));
            return c;
        }());
    }

    // The chart screen goes while its menu and a dialog are open: both close, calling nobody.
    void menusCloseSilentlyWhenTheScreenGoes() {
        Window w;
        IndicatorsMenu* menu = w.indicators();
        QPointer<ChartOverlay> menuOverlay = menu->overlay();
        QTest::mouseClick(menu->row(IndicatorKind::rsi)->settingsButton(), Qt::LeftButton);
        QPointer<ChartOverlay> dialogOverlay = menu->settingsDialog()->overlay();
        // A second menu is opened on the same screen, so three overlays are up when it goes: the
        // indicators menu, the RSI dialog and the drawing tools.
        QPointer<ChartOverlay> tools = w.drawingTools(DrawingTool::cursor)->overlay();
        // Set before the delete so that calls made during the screen's destruction are counted
        // too.
        w.screenGone = true;
        delete w.screen;
        QTRY_VERIFY(menuOverlay.isNull() && dialogOverlay.isNull() && tools.isNull());
        QVERIFY(w.nothingChanged());
        QCOMPARE(w.callsAfterScreenGone, 0);
        // nothingChanged() does not look at configs, so a configuration written on the way out
        // would be caught only here.
        QVERIFY(w.configs == defaultIndicatorConfigs());
    }
};

BRENVOX_TEST_MAIN(TestChartMenus)

} // namespace chart_menus_suite

#include "tst_chart_menus.moc"
