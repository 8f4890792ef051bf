// Renders the phone chart's drawing tools live against the stand-in at 390 x 844, dark and
// light: the menu drawer with an active tool and a few objects, the timeframe sheet, and a chart
// holding one object of each kind with one selected, into PNG files in $BRENVOX_GALLERY_DIR (set
// by CTest to the build folder's gallery/) or a temporary folder.

#include "app/app_theme.h"
#include "screens/chart/chart_hit_tests.h"
#include "screens/chart/chart_menu_drawer.h"
#include "screens/chart/chart_screen.h"
#include "screens/chart/chart_trade_drawer.h"
#include "support/suite_registry.h"

#include "chart_gallery_fixture.h"

#include <QAbstractButton>

namespace chart_tools_gallery_suite {

using namespace shared_state_testing;
using namespace phone_chart;

namespace {

// The page with one drawing of each kind placed across what it shows.
class ToolsChart : public ChartScreen {
public:
    using ChartScreen::ChartScreen;

    void dress() {
        const chart_screen::HitView v = chart_screen::HitView::of(viewport_, view());
        // A slot at `across` of the panel's width, a price at `up` of its height.
        auto x = [&](double across) {
            return (v.scroll + across * v.panel.width()) / v.barWidth - 0.5;
        };
        auto y = [&](double up) { return v.range.minP + up * (v.range.maxP - v.range.minP); };
        auto& d = drawings_;
        const QColor white(Qt::white);
        d.hLines = {{y(0.88), QColor(0xFF42A5F5), 1.2, false}};
        d.vLines = {{x(0.12), std::nullopt, QColor(0xFF78909C), 1.2, false}};
        d.trendLines = {
            {x(0.05), y(0.2), x(0.55), y(0.6), std::nullopt, std::nullopt, white, 1.2, false}};
        d.boxes = {{x(0.6), y(0.3), x(0.85), y(0.18), std::nullopt, std::nullopt,
                    QColor(0xFF26A69A), 1.2, false, true}};
        d.ellipses = {{x(0.2), y(0.78), x(0.42), y(0.66), std::nullopt, std::nullopt,
                       QColor(0xFFB388FF), 1.2, false, true}};
        d.fibs = {FibObj{x(0.5), y(0.95), x(0.7), y(0.55), std::nullopt, std::nullopt,
                         QColor(0xFFFFD740), false, FibObj::defaultLevels()}};
        d.rays = {{x(0.3), y(0.1), x(0.45), y(0.16), std::nullopt, std::nullopt, QColor(0xFF80DEEA),
                   1.2, false}};
        d.channels = {{x(0.05), y(0.45), x(0.3), y(0.5), 0, std::nullopt, std::nullopt,
                       QColor(0xFF80DEEA), 1.2, false}};
        d.channels[0].yOffset = y(0.1) - y(0);
        d.eqChannels = {{x(0.62), y(0.72), x(0.9), y(0.8), x(0.75), y(0.64), std::nullopt,
                         std::nullopt, std::nullopt, QColor(0xFFAB47BC), 1.2, false, true}};
        d.arrows = {{x(0.7), y(0.4), x(0.9), y(0.48), std::nullopt, std::nullopt,
                     QColor(0xFFFF7043), 1.6, false}};
        d.textLabels = {
            {x(0.08), y(0.05), std::nullopt, "Support zone", QColor(0xFFFFEE58), 12, false}};
        d.selected = SelectedObject{SelectedKind::trendLine, 0};
        rebuild();
    }
};

} // namespace

class TestChartToolsGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;

    void save(QWidget& page, const QString& name) {
        QVERIFY(chart_gallery::save(page, "phone_chart_tools", name));
    }

private slots:
    void initTestCase() { QVERIFY(f.start(74)); }
    void init() { f.freshRun(); }
    void cleanup() {
        chart_screen::CandleState::setClock(nullptr);
        f.finish();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    void cleanupTestCase() { f.stop(); }

    void tools_data() { testing::themeRows(); }
    void tools() {
        QFETCH(bool, dark);
        testing::applyTheme(dark);
        ToolsChart page("EURUSD");
        chart_gallery::pinCandleClock(page);
        QVERIFY(chart_gallery::showPage(page));
        testing::drainEvents(5);
        page.dress();
        save(page, "objects");

        page.setDrawTool(DrawTool::fib);
        page.openMenu();
        QVERIFY(page.endDrawer());
        save(page, "drawer");
        page.endDrawer()->finish();
        QTRY_VERIFY(!page.endDrawer());

        QTest::mouseClick(page.tradeDrawer()->timeframeButton(), Qt::LeftButton);
        save(page, "timeframes");
    }
};

BRENVOX_TEST_MAIN(TestChartToolsGallery)

} // namespace chart_tools_gallery_suite

#include "tst_chart_tools_gallery.moc"
