// The selected-object panel of the phone chart page offscreen at 390 x 844: its forms, colour,
// width, lock and delete; the "Fibonacci Levels" sheet and the "Edit Text" dialog. Every change
// is checked in the stored drawings too.

#include "app/app_theme.h"
#include "screens/chart/chart_object_panel.h"
#include "screens/chart/chart_screen.h"
#include "screens/chart/chart_sheet_kit.h"
#include "support/suite_registry.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"

#include "shared_state/shared_state_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace chart_object_panel_suite {

using namespace shared_state_testing;
using namespace phone_chart;

namespace {

constexpr qint64 minute = 60'000;
const char* storeKey = "chart_shapes_guest_EURUSD";

// The page with its drawings and overlay in the test's hands; saves, order cancels and alert
// removals are recorded instead of reaching the server.
class PanelPage : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    using ChartScreen::selectObject;
    int saves = 0;
    QStringList cancelled;
    QList<int> removedAlerts;

    chart_screen::DrawingsState& objects() { return drawings_; }
    chart_screen::TradingOverlay& overlay() { return trading_; }
    void refresh() { rebuild(); }
    void setCandles() {
        viewport_.autoFollow = false;
        candles_.candles.clear();
        for (int i = 0; i < 60; ++i)
            candles_.candles.append(
                CandleX{1'700'000'000'000 + i * minute, 1.15, 1.16, 1.14, 1.15});
        rebuild();
    }

protected:
    void loadHistory() override {}
    QCoro::Task<> saveShapesForSymbol() override {
        ++saves;
        return ChartScreen::saveShapesForSymbol();
    }
    void cancelPendingOrder(const QString& id) override { cancelled << id; }
    void removeAlert(int index) override { removedAlerts << index; }
};

QString stored() {
    return platform::Preferences::instance().getString(storeKey).value_or(QString());
}

} // namespace

class TestChartObjectPanel : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<PanelPage> page;

    QWidget* panel() { return page->findChild<QWidget*>("selectedPanel"); }
    template <class T = QAbstractButton> T* part(const char* name) {
        return panel()->findChild<T*>(name);
    }
    template <class T> T* overlay(const char* name) { return page->window()->findChild<T*>(name); }
    void click(QWidget* w) {
        QVERIFY(w && w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    void select(SelectedKind kind, int index) {
        page->selectObject(kind, index);
        page->saves = 0;
    }
    static EllipseObj ellipse(QColor colour) {
        return {5, 1.155, 15, 1.145, std::nullopt, std::nullopt, colour, 1.2, false, true};
    }
    static TrendLineObj trend(bool locked = false) {
        return {5, 1.145, 25, 1.155, std::nullopt, std::nullopt, Qt::white, 1.2, locked};
    }
    FibObj fib() {
        return {5,
                1.145,
                25,
                1.155,
                std::nullopt,
                std::nullopt,
                QColor(0xFFFFD740),
                false,
                FibObj::defaultLevels()};
    }
    // Opens the sheet of the first Fibonacci through the panel.
    QWidget* openFibSheet() {
        page->objects().fibs = {fib()};
        select(SelectedKind::fib, 0);
        click(part("fibLevelsButton"));
        auto* sheet = overlay<QWidget>("fibLevelsSheet");
        return sheet;
    }
    void answerAddDialog(const QString& text) {
        ui_kit::ConfirmDialog* dialog = nullptr;
        for (auto* open : page->window()->findChildren<ui_kit::ConfirmDialog*>("addLevelDialog"))
            if (!open->isFinished())
                dialog = open;
        QVERIFY(dialog && dialog->isVisible());
        auto* field = dialog->findChild<QLineEdit*>("levelField");
        QVERIFY(field);
        QCOMPARE(field->placeholderText(), "e.g. 0.786");
        field->setText(text);
        QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(137));
    }
    void init() {
        f.freshRun();
        page = std::make_unique<PanelPage>("EURUSD");
        page->resize(390, 844);
        page->show();
        testing::drainEvents();
        page->setCandles();
    }
    void cleanup() {
        // Whatever is still open closes, and every wait on it ends, before the page goes.
        for (auto* open : page->window()->findChildren<ui_kit::ModalOverlay*>())
            open->finish();
        QTRY_VERIFY(page->window()->findChildren<ui_kit::ModalOverlay*>().isEmpty());
        page.reset();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // With nothing selected the panel is hidden and has no height; a selection shows it at the
    // bottom of the chart, and Close hides it again.
    void showsOnlyWithASelection() {
        QVERIFY(!panel()->isVisible());
        QCOMPARE(panel()->height(), 0);
        page->objects().trendLines = {trend()};
        select(SelectedKind::trendLine, 0);
        QVERIFY(panel()->isVisible());
        QVERIFY(panel()->height() > 0);
        QCOMPARE(panel()->geometry().bottom() + 1, page->chartSize().toSize().height() - 34);
        QCOMPARE(part<QLabel>("panelLabel")->text(), "Trendline");
        click(part("closeButton"));
        QVERIFY(!page->objects().selected);
        QVERIFY(!panel()->isVisible());
    }

    // An ellipse shows its colour and its label; picking red turns it red, makes red the colour
    // of the next drawings and stores it.
    void colourOfAnEllipse() {
        page->objects().ellipses = {ellipse(QColor(0xFFB388FF))};
        select(SelectedKind::ellipse, 0);
        QCOMPARE(part<QLabel>("panelLabel")->text(), "ellipse");
        click(part("panelSwatch"));
        auto* picker = overlay<QWidget>("pickColorDialog");
        QVERIFY(picker);
        QWidget* red = nullptr;
        for (auto* swatch : picker->findChildren<QAbstractButton*>())
            if (swatch->objectName().startsWith("swatch") &&
                static_cast<chart_screen::SwatchButton*>(swatch)->colour().rgba() == 0xFFE74C3C)
                red = swatch;
        QVERIFY(red);
        QVERIFY(red->property("marked") == false);
        click(red);
        const QColor wanted = QColor::fromRgba(0xFFE74C3C);
        QCOMPARE(page->objects().ellipses[0].color, wanted);
        QCOMPARE(page->objects().drawColor, wanted);
        QCOMPARE(page->saves, 1);
        QVERIFY(stored().contains(QString::number(qint64(0xFFE74C3C))));
    }

    // The width steps: 0.4 at a time, minus while above 0.5, plus while below 5. Trend lines and
    // ellipses take the width; a Fibonacci shows 1.2 and only the next drawings' width changes.
    void widthSteps_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("plus");
        QTest::addColumn<QList<double>>("widths"); // shown after each tap
        QTest::addColumn<double>("drawStroke");
        QTest::addColumn<int>("saves");
        QTest::newRow("trend line minus")
            << int(SelectedKind::trendLine) << false << QList<double>{0.8, 0.4, 0.4} << 0.4 << 2;
        QTest::newRow("trend line plus")
            << int(SelectedKind::trendLine) << true
            << QList<double>{1.6, 2.0, 2.4, 2.8, 3.2, 3.6, 4.0, 4.4, 4.8, 5.2, 5.2} << 5.2 << 10;
        QTest::newRow("ellipse plus")
            << int(SelectedKind::ellipse) << true << QList<double>{1.6, 2.0} << 2.0 << 2;
        QTest::newRow("fibonacci minus")
            << int(SelectedKind::fib) << false << QList<double>{1.2, 1.2} << 0.8 << 2;
    }
    void widthSteps() {
        QFETCH(int, kind);
        QFETCH(bool, plus);
        QFETCH(QList<double>, widths);
        QFETCH(double, drawStroke);
        QFETCH(int, saves);
        auto& d = page->objects();
        d.trendLines = {trend()};
        d.ellipses = {ellipse(Qt::white)};
        d.fibs = {fib()};
        select(SelectedKind(kind), 0);
        for (double width : widths) {
            click(part(plus ? "strokePlus" : "strokeMinus"));
            QCOMPARE(part<QLabel>("strokeWidth")->text(), QString::number(width, 'f', 1));
        }
        QVERIFY(std::abs(d.drawStroke - drawStroke) < 1e-9);
        if (SelectedKind(kind) == SelectedKind::trendLine)
            QVERIFY(std::abs(d.trendLines[0].strokePx - widths.last()) < 1e-9);
        if (SelectedKind(kind) == SelectedKind::ellipse)
            QVERIFY(std::abs(d.ellipses[0].strokePx - widths.last()) < 1e-9);
        // Every tap that changes something is stored, and only those.
        QCOMPARE(page->saves, saves);
        QVERIFY(stored().contains("\"strokePx\""));
    }

    // A locked object shows "Unlock"; a tap unlocks it and stores that. Alerts show no lock.
    void lock() {
        auto& d = page->objects();
        d.trendLines = {trend(true)};
        select(SelectedKind::trendLine, 0);
        QCOMPARE(part("lockButton")->toolTip(), "Unlock");
        click(part("lockButton"));
        QVERIFY(!d.trendLines[0].locked);
        QCOMPARE(part("lockButton")->toolTip(), "Lock");
        QCOMPARE(page->saves, 1);
        QVERIFY(stored().contains("\"locked\":false"));

        page->overlay().alerts = {AlertObj{7, "EURUSD", 1.15, "ABOVE", ""}};
        select(SelectedKind::alert, 0);
        QCOMPARE(part<QLabel>("panelLabel")->text(), "Alert");
        QVERIFY(!part("lockButton")->isVisible());
        QVERIFY(!part("panelSwatch")->isVisible());
        QCOMPARE(page->objects().selectedId, QString("7"));
    }

    // Delete removes a drawing, takes a pending order off the chart (asking the server only when
    // it has an id) and hands an alert to its own removal; the drawings are stored each time.
    void deleteSelected() {
        auto& d = page->objects();
        d.ellipses = {ellipse(Qt::white)};
        select(SelectedKind::ellipse, 0);
        click(part("deleteButton"));
        QVERIFY(d.ellipses.isEmpty());
        QVERIFY(!d.selected);
        QCOMPARE(page->saves, 1);

        auto& t = page->overlay();
        PendingOrder withId{PendingType::sellLimit, 1.16,         0.1,  "42",
                            std::nullopt,           std::nullopt, false};
        PendingOrder withoutId{PendingType::buyStop, 1.17,         0.2,  "",
                               std::nullopt,         std::nullopt, false};
        t.pendingOrders = {withoutId, withId};
        t.pendingDirty = true;
        t.pendingDirtyId = "other";
        select(SelectedKind::pending, 0);
        QCOMPARE(part<QLabel>("pendingChip")->text(), "BUY STP");
        QCOMPARE(part<QLabel>("pendingVolume")->text(), "0.20L @ 1.17000");
        click(part("cancelOrderButton"));
        QVERIFY(page->cancelled.isEmpty());
        QCOMPARE(t.pendingOrders.size(), 1);
        QVERIFY(!t.pendingDirty && !t.pendingDirtyId);
        select(SelectedKind::pending, 0);
        QCOMPARE(page->objects().selectedId, QString("42"));
        click(part("cancelOrderButton"));
        QCOMPARE(page->cancelled, QStringList{"42"});
        QVERIFY(t.pendingOrders.isEmpty());

        t.alerts = {AlertObj{3, "EURUSD", 1.15, "BELOW", ""}};
        select(SelectedKind::alert, 0);
        click(part("deleteButton"));
        QCOMPARE(page->removedAlerts, QList<int>{0});
        QCOMPARE(page->saves, 1);
    }

    // A pending order moved and not saved shows the revert-or-save bar instead.
    void unsavedPendingForm() {
        auto& t = page->overlay();
        t.pendingOrders = {
            PendingOrder{PendingType::buyLimit, 1.15, 0.1, "9", std::nullopt, std::nullopt, false}};
        t.pendingDirty = true;
        t.pendingDirtyId = "9";
        select(SelectedKind::pending, 0);
        QVERIFY(part<QLabel>("pendingChangedText")->isVisible());
        QCOMPARE(part("savePendingButton")->text(), "save");
        QVERIFY(part("revertButton")->isVisible());
        QVERIFY(!part("closeButton")->isVisible());
        QVERIFY(!part("cancelOrderButton")->isVisible());
    }

    // "+ Add" appends the typed ratio in the object's colour; letters add nothing and close the
    // dialog; removing every level leaves none and the reset brings back the seven defaults.
    void fibonacciLevels() {
        QWidget* sheet = openFibSheet();
        QVERIFY(sheet);
        // Read afresh each time: the page's lists detach from the painter's copies as they change.
        auto levels = [this] { return page->objects().fibs[0].levels; };
        QCOMPARE(levels().size(), 7);

        QTest::mouseClick(sheet->findChild<QAbstractButton*>("addLevelChip"), Qt::LeftButton);
        answerAddDialog("0.65");
        QCOMPARE(levels().size(), 8);
        QCOMPARE(levels().last().value, 0.65);
        QCOMPARE(levels().last().color, QColor(0xFFFFD740));
        QVERIFY(levels().last().enabled);
        QTRY_VERIFY(sheet->findChild<QWidget*>("fibLevel7"));
        QCOMPARE(
            sheet->findChild<QWidget*>("fibLevel7")->findChild<QLabel*>("levelPercent")->text(),
            "65.0%");
        QCOMPARE(page->saves, 1);

        QTest::mouseClick(sheet->findChild<QAbstractButton*>("addLevelChip"), Qt::LeftButton);
        answerAddDialog("abc");
        QCOMPARE(levels().size(), 8);

        while (auto* remove = sheet->findChild<QAbstractButton*>("removeLevel"))
            QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(levels().isEmpty());
        QVERIFY(stored().contains("\"levels\":[]"));
        QTest::mouseClick(sheet->findChild<QAbstractButton*>("resetLevels"), Qt::LeftButton);
        QCOMPARE(levels().size(), 7);
        QCOMPARE(sheet->findChildren<QAbstractButton*>("removeLevel").size(), 7);
    }

    // The check box turns a level off and on.
    void fibonacciLevelToggle() {
        QWidget* sheet = openFibSheet();
        QVERIFY(sheet);
        QTest::mouseClick(
            sheet->findChild<QWidget*>("fibLevel2")->findChild<QAbstractButton*>("levelEnabled"),
            Qt::LeftButton);
        QVERIFY(!page->objects().fibs[0].levels[2].enabled);
        QVERIFY(!sheet->findChild<QWidget*>("fibLevel2")
                     ->findChild<QAbstractButton*>("levelEnabled")
                     ->property("ticked")
                     .toBool());
    }

    // The saved text loses its surrounding blanks; nothing left gives "Label"; cancel keeps it.
    void editText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("text");
        QTest::newRow("only spaces") << "   " << true << "Label";
        QTest::newRow("trimmed") << "  Breakout  " << true << "Breakout";
        QTest::newRow("cancelled") << "Other" << false << "Support";
    }
    void editText() {
        QFETCH(QString, typed);
        QFETCH(bool, save);
        QFETCH(QString, text);
        page->objects().textLabels = {{5, 1.15, std::nullopt, "Support", Qt::white, 12, false}};
        page->editTextLabel(1); // beyond the list: nothing opens
        QVERIFY(!overlay<QWidget>("editTextDialog"));
        page->editTextLabel(0);
        auto* dialog = overlay<ui_kit::ConfirmDialog>("editTextDialog");
        QVERIFY(dialog);
        auto* field = dialog->findChild<QLineEdit*>("labelTextField");
        QCOMPARE(field->text(), "Support");
        QCOMPARE(field->placeholderText(), "Enter label text");
        QTRY_VERIFY(field->hasFocus());
        field->setText(typed);
        QCOMPARE(dialog->actionButton(1)->text(), "SAVE");
        QTest::mouseClick(dialog->actionButton(save ? 1 : 0), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(page->objects().textLabels[0].text, text);
        if (save)
            QVERIFY(stored().contains("\"" + text + "\""));
    }
};

BRENVOX_TEST_MAIN(TestChartObjectPanel)

} // namespace chart_object_panel_suite

#include "tst_chart_object_panel.moc"
