// Renders the phone chart's selected-object panel and its editors live against the stand-in at
// 390 x 844, dark and light: a selected trend line with its panel, a selected Fibonacci with its
// "Fibonacci Levels" sheet, and the "Edit Text" dialog of a label, into PNG files in
// $BRENVOX_GALLERY_DIR (set by CTest to the build folder's gallery/) or a temporary folder.

#include "app/app_theme.h"
#include "screens/chart/chart_hit_tests.h"
#include "screens/chart/chart_screen.h"
#include "support/suite_registry.h"

#include "chart_gallery_fixture.h"

namespace chart_panel_gallery_suite {

using namespace shared_state_testing;
using namespace phone_chart;

namespace {

// The page with a trend line, a Fibonacci and a label placed across what it shows.
class PanelChart : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    using ChartScreen::selectObject;

    void dress() {
        const chart_screen::HitView v = chart_screen::HitView::of(viewport_, view());
        auto x = [&](double across) {
            return (v.scroll + across * v.panel.width()) / v.barWidth - 0.5;
        };
        auto y = [&](double up) { return v.range.minP + up * (v.range.maxP - v.range.minP); };
        auto& d = drawings_;
        d.trendLines = {{x(0.08), y(0.25), x(0.6), y(0.7), std::nullopt, std::nullopt,
                         QColor(0xFF4FC3F7), 2.0, false}};
        d.fibs = {FibObj{x(0.55), y(0.92), x(0.8), y(0.5), std::nullopt, std::nullopt,
                         QColor(0xFFFFD740), false, FibObj::defaultLevels()}};
        d.textLabels = {
            {x(0.1), y(0.12), std::nullopt, "Breakout retest", QColor(0xFFFFEE58), 12, false}};
        rebuild();
    }
};

} // namespace

class TestChartPanelGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;

    void save(QWidget& page, const QString& name) {
        QVERIFY(chart_gallery::save(page, "phone_chart_panel", name));
    }

private slots:
    void initTestCase() { QVERIFY(f.start(139)); }
    void init() { f.freshRun(); }
    void cleanup() {
        chart_screen::CandleState::setClock(nullptr);
        f.finish();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    void cleanupTestCase() { f.stop(); }

    void panel_data() { testing::themeRows(); }
    void panel() {
        QFETCH(bool, dark);
        testing::applyTheme(dark);
        PanelChart page("EURUSD");
        chart_gallery::pinCandleClock(page);
        QVERIFY(chart_gallery::showPage(page));
        testing::drainEvents(5);
        page.dress();

        page.selectObject(SelectedKind::trendLine, 0);
        save(page, "trendline");

        page.selectObject(SelectedKind::fib, 0);
        page.openFibSettings(0);
        save(page, "fibonacci_levels");
        QVERIFY(testing::closeOverlays(page.window()));

        page.editTextLabel(0);
        save(page, "edit_text");
        QVERIFY(testing::closeOverlays(page.window()));
    }
};

BRENVOX_TEST_MAIN(TestChartPanelGallery)

} // namespace chart_panel_gallery_suite

#include "tst_chart_panel_gallery.moc"
