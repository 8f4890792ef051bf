// The phone chart's menu drawer and timeframe sheet offscreen at 390 x 844 against the stand-in:
// the tool lines and their toggling, the objects list with its numbering, shortened labels,
// single and bulk deletion, and the timeframe chips switching the chart.

#include "app/app_theme.h"
#include "screens/chart/chart_menu_drawer.h"
#include "screens/chart/chart_screen.h"
#include "screens/chart/chart_trade_drawer.h"
#include "support/suite_registry.h"
#include "widgets/bottom_sheet.h"

#include "shared_state/shared_state_fixture.h"

#include <QAbstractButton>
#include <QLabel>

namespace chart_menu_drawer_suite {

using namespace shared_state_testing;
using namespace phone_chart;
using chart_screen::EndDrawer;

namespace {

// The page with its drawings, alerts and trades in the test's hands; what the drawer opens is
// written down.
class MenuPage : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    QStringList opened;
    bool realHistory = false;

    chart_screen::DrawingsState& objects() { return drawings_; }
    chart_screen::TradingOverlay& overlay() { return trading_; }
    const chart_screen::CandleState& series() const { return candles_; }
    void refresh() { rebuild(); }
    void setCandles(int n) {
        candles_.candles.clear();
        for (int i = 0; i < n; ++i)
            candles_.candles.append(CandleX{1'700'000'000'000 + i * 60'000LL, 1, 1, 1, 1});
        rebuild();
    }

protected:
    void loadHistory() override {
        if (realHistory)
            ChartScreen::loadHistory();
    }
    void openAddAlertDialog() override { opened << "alert"; }
};

TrendLineObj trend(QColor colour) {
    return {0, 1, 1, 1, std::nullopt, std::nullopt, colour, 1.2, false};
}

TextLabelObj label(const QString& text) {
    return {1, 1, std::nullopt, text, Qt::yellow, 12, false};
}

} // namespace

class TestChartMenuDrawer : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<MenuPage> page;

    MenuPage& show() {
        page = std::make_unique<MenuPage>("EURUSD");
        page->resize(390, 844);
        page->show();
        testing::drainEvents();
        return *page;
    }
    EndDrawer* openDrawer() {
        QTest::mouseClick(page->findChild<QAbstractButton*>("menuButton"), Qt::LeftButton);
        EndDrawer* drawer = page->endDrawer();
        if (drawer)
            testing::drainEvents();
        return drawer;
    }
    QList<QAbstractButton*> toolLines(EndDrawer* drawer) {
        return drawer->findChildren<QAbstractButton*>("toolLine");
    }
    QAbstractButton* toolLine(EndDrawer* drawer, const QString& label) {
        for (QAbstractButton* line : toolLines(drawer))
            if (line->text() == label)
                return line;
        return nullptr;
    }
    QStringList shapeTexts(EndDrawer* drawer) {
        QStringList texts;
        for (QLabel* text : drawer->findChildren<QLabel*>("shapeText"))
            if (text->isVisibleTo(drawer))
                texts << text->text();
        return texts;
    }
    void click(QAbstractButton* button) {
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        testing::drainEvents();
    }
    QString stored() {
        return platform::Preferences::instance()
            .getString("chart_shapes_guest_EURUSD")
            .value_or("(none)");
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(97));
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

    // The drawer opens at the page's end edge, 240 px wide; the eleven tools in their order; a
    // line closes the drawer and then acts; the active tool chosen again leaves none, another
    // tool drops the half-placed point.
    void toolLines() {
        EndDrawer* drawer = openDrawer();
        QVERIFY(drawer);
        QCOMPARE(drawer->panelRect(), QRect(390 - 240, 0, 240, 844));
        QStringList labels;
        for (QAbstractButton* line : toolLines(drawer))
            labels << line->text();
        QCOMPARE(labels, QStringList({"Horizontal Line", "Vertical Line", "Trendline", "Rectangle",
                                      "Ellipse", "Fibonacci", "Ray", "Channel",
                                      "Equidistant Channel", "Arrow", "Text Label"}));

        click(toolLine(drawer, "Trendline"));
        QTRY_VERIFY(!page->endDrawer());
        QCOMPARE(page->objects().drawTool, DrawTool::trendline);
        page->objects().trendP1 = ChartPoint{1.1, 3};

        drawer = openDrawer();
        click(toolLine(drawer, "Ray"));
        QCOMPARE(page->objects().drawTool, DrawTool::ray);
        QVERIFY(!page->objects().trendP1);

        drawer = openDrawer();
        click(toolLine(drawer, "Ray"));
        QCOMPARE(page->objects().drawTool, DrawTool::none);

        // A tap outside the panel closes the drawer and changes nothing.
        drawer = openDrawer();
        QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(40, 400));
        QTRY_VERIFY(!page->endDrawer());
        QCOMPARE(page->objects().drawTool, DrawTool::none);

        // The alert line closes the drawer, then opens the alert dialog.
        drawer = openDrawer();
        click(drawer->findChild<QAbstractButton*>("priceAlertLine"));
        QCOMPARE(page->opened, QStringList{"alert"});
    }

    // In a right-to-left language the drawer comes from the left edge.
    void rightToLeft() {
        page->setLayoutDirection(Qt::RightToLeft);
        EndDrawer* drawer = openDrawer();
        QVERIFY(drawer);
        QCOMPARE(drawer->panelRect(), QRect(0, 0, 240, 844));
    }

    // Without objects there is no objects header; with them each row is numbered in its list,
    // and deleting the second of three trend lines renumbers the third; labels are shortened
    // past 10 characters; a deletion keeps the drawer open and stores the change.
    void objectsList() {
        EndDrawer* drawer = openDrawer();
        QVERIFY(!drawer->findChild<QWidget*>("objectsHeader"));
        drawer->finish();

        auto& d = page->objects();
        d.trendLines = {trend(Qt::red), trend(Qt::green), trend(Qt::blue)};
        d.hLines = {{1.123456, Qt::white, 1.2, false}};
        d.textLabels = {label("0123456789"), label("0123456789A")};
        page->refresh();
        drawer = openDrawer();
        QCOMPARE(shapeTexts(drawer),
                 QStringList({"H-Line  1.12346", "Trend  #1", "Trend  #2", "Trend  #3",
                              "Text  \"0123456789\"", "Text  \"0123456789…\""}));
        auto* header = drawer->findChild<QWidget*>("objectsHeader");
        QVERIFY(header);

        d.selected = SelectedObject{SelectedKind::hLine, 0};
        const auto removes = drawer->findChildren<QAbstractButton*>("removeShapeButton");
        click(removes[2]); // the second trend line
        QCOMPARE(page->endDrawer(), drawer);
        QCOMPARE(d.trendLines.size(), 2);
        QCOMPARE(d.trendLines[1].color, QColor(Qt::blue));
        QVERIFY(!d.selected);
        QCOMPARE(shapeTexts(drawer),
                 QStringList({"H-Line  1.12346", "Trend  #1", "Trend  #2", "Text  \"0123456789\"",
                              "Text  \"0123456789…\""}));
        QVERIFY(stored().contains("\"trendLines\":[{"));
        QCOMPARE(stored().count("\"x1\""), 2);
    }

    // "Clear all" removes the drawings only, stores the empty document at once and keeps the
    // drawer open.
    void clearAll() {
        auto& d = page->objects();
        d.hLines = {{1.1, Qt::white, 1.2, false}};
        d.fibs = {FibObj{}};
        d.selected = SelectedObject{SelectedKind::fib, 0};
        page->overlay().alerts = {AlertObj{4, "EURUSD", 1.2, "ABOVE", {}}};
        page->overlay().openTrades = {QJsonObject{{"id", 3}, {"symbol", "EURUSD"}}};
        page->refresh();
        EndDrawer* drawer = openDrawer();
        QCOMPARE(shapeTexts(drawer).size(), 2);
        click(drawer->findChild<QAbstractButton*>("clearAllButton"));
        QCOMPARE(page->endDrawer(), drawer);
        QVERIFY(!drawer->findChild<QWidget*>("objectsHeader"));
        QVERIFY(d.hLines.isEmpty() && d.fibs.isEmpty());
        QVERIFY(!d.selected);
        QCOMPARE(page->overlay().alerts.size(), 1);
        QCOMPARE(page->overlay().openTrades.size(), 1);
        QVERIFY(!stored().contains("\"price\""));
        QVERIFY(!stored().contains("\"x1\""));
    }

    // Objects list texts are plain text.
    void labelsArePlainText() {
        page->objects().textLabels = {label("<b>x</b>")};
        page->refresh();
        EndDrawer* drawer = openDrawer();
        const auto texts = drawer->findChildren<QLabel*>("shapeText");
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts[0]->textFormat(), Qt::PlainText);
    }

    // The trade drawer's timeframe button opens the sheet. The current timeframe closes it and
    // changes nothing; another empties the chart, asks its history and stores the choice.
    void timeframeSheet() {
        page->realHistory = true;
        page->setCandles(30);
        click(page->tradeDrawer()->timeframeButton());
        auto chips = [this] { return page->window()->findChildren<QAbstractButton*>("tfChip"); };
        QStringList labels;
        for (QAbstractButton* chip : chips())
            labels << chip->text();
        QCOMPARE(labels, QStringList({"M1", "M5", "M15", "M30", "H1", "H4", "D", "W", "M"}));
        f.sim->control("POST", "/requests/clear");
        click(chips()[0]);
        QTRY_VERIFY(chips().isEmpty());
        QVERIFY(page->series().candles.size() >= 30); // a live quote may have opened one more
        QCOMPARE(page->series().tf, chart::TF::m1);
        QVERIFY(f.sim->lastRequest("/charts/EURUSD").isEmpty());
        QVERIFY(!platform::Preferences::instance().contains("chart_last_tf"));

        click(page->tradeDrawer()->timeframeButton());
        const qint64 hold = f.sim->hold("/charts/EURUSD");
        click(chips()[6]);
        QTRY_VERIFY(chips().isEmpty());
        QCOMPARE(page->series().tf, chart::TF::d);
        QVERIFY(page->series().candles.isEmpty());
        QCOMPARE(platform::Preferences::instance().getString("chart_last_tf"),
                 std::optional<QString>("d"));
        QVERIFY(f.sim->waitUntilHeld(hold));
        const QJsonObject asked = f.sim->lastRequest("/charts/EURUSD");
        QCOMPARE(asked["query"].toObject()["timeframe"].toString(), "1d");
        QCOMPARE(asked["query"].toObject()["limit"].toString(), "1000");
        f.sim->release(hold);
        QTRY_VERIFY(!page->series().candles.isEmpty());
    }
};

BRENVOX_TEST_MAIN(TestChartMenuDrawer)

} // namespace chart_menu_drawer_suite

#include "tst_chart_menu_drawer.moc"
