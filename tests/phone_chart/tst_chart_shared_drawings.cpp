// Two chart pages of one symbol open at once, as the chart tab and a chart opened from a trades
// card are: they show one set of drawings, an edit on either appears on the other at once, a pan
// of one never writes back lists the other has changed, and only the tab stores the settings.

#include "app/app_theme.h"
#include "platform/preferences.h"
#include "screens/chart/chart_drawings_store.h"
#include "screens/chart/chart_menu_drawer.h"
#include "screens/chart/chart_screen.h"
#include "screens/chart/chart_settings.h"
#include "support/suite_registry.h"

#include "shared_state/shared_state_fixture.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QMouseEvent>

namespace chart_shared_drawings_suite {

using namespace shared_state_testing;
using namespace phone_chart;
using chart_screen::EndDrawer;

namespace {

constexpr qint64 minute = 60'000;

class SharedPage : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    chart_screen::DrawingsState& objects() { return drawings_; }
    QRectF priceRect() const { return viewport_.priceRect(view()); }
    // The same fixed candles on every page, the oldest in view.
    void setCandles() {
        viewport_.autoFollow = false;
        candles_.candles.clear();
        for (int i = 0; i < 60; ++i) {
            const double mid = 1.15 + 0.04 * std::sin(i / 6.0);
            candles_.candles.append(
                CandleX{1'700'000'000'000 + i * minute, mid, mid + 0.01, mid - 0.01, mid});
        }
        rebuild();
    }

protected:
    void loadHistory() override {}
};

platform::Preferences& prefs() {
    return platform::Preferences::instance();
}

} // namespace

class TestChartSharedDrawings : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<SharedPage> tab;
    std::unique_ptr<SharedPage> card;

    std::unique_ptr<SharedPage> open(bool pushed) {
        auto page = std::make_unique<SharedPage>("EURUSD", pushed);
        page->resize(390, 844);
        page->show();
        testing::drainEvents();
        page->setCandles();
        return page;
    }
    QWidget* box(SharedPage& page) { return page.findChild<QWidget*>("chartBox"); }
    // The menu's tool line, then a tap on the chart, as the user places a drawing.
    void draw(SharedPage& page, const QString& tool, const QPointF& at) {
        QTest::mouseClick(page.findChild<QAbstractButton*>("menuButton"), Qt::LeftButton);
        EndDrawer* drawer = page.endDrawer();
        QVERIFY(drawer);
        testing::drainEvents();
        QAbstractButton* line = nullptr;
        for (QAbstractButton* candidate : drawer->findChildren<QAbstractButton*>("toolLine"))
            if (candidate->text() == tool)
                line = candidate;
        QVERIFY(line);
        QTest::mouseClick(line, Qt::LeftButton);
        QTRY_VERIFY(!page.endDrawer());
        QTest::mouseClick(box(page), Qt::LeftButton, {}, at.toPoint());
        QTRY_VERIFY(!page.hasPendingTap());
    }
    void mouse(SharedPage& page, QEvent::Type type, const QPointF& p, Qt::MouseButton button,
               Qt::MouseButtons held) {
        QMouseEvent e(type, p, box(page)->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(box(page), &e);
    }
    void pan(SharedPage& page) {
        const QPointF from = page.priceRect().center() + QPointF(0, 120);
        mouse(page, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            mouse(page, QEvent::MouseMove, from + QPointF(15 * i, 0), Qt::NoButton, Qt::LeftButton);
        mouse(page, QEvent::MouseButtonRelease, from + QPointF(60, 0), Qt::LeftButton,
              Qt::NoButton);
        testing::drainEvents();
    }
    QJsonObject stored() {
        const QString key = chart_screen::shapeKey(std::nullopt, "EURUSD");
        return parse(prefs().getString(key).value_or("{}")).toObject();
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(151));
    }
    void init() { f.freshRun(); }
    void cleanup() {
        card.reset();
        tab.reset();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    void bothPagesShowEveryDrawing() {
        tab = open(false);
        card = open(true);
        const QPointF mid = tab->priceRect().center();
        draw(*tab, "Horizontal Line", mid);
        QCOMPARE(tab->objects().hLines.size(), 1);
        QCOMPARE(card->objects().hLines.size(), 1);

        draw(*card, "Vertical Line", mid + QPointF(-60, 40));
        QCOMPARE(card->objects().vLines.size(), 1);
        // Back on the tab the vertical line is there, and a pan of it keeps it stored.
        QCOMPARE(tab->objects().vLines.size(), 1);
        QCOMPARE(tab->objects().hLines.size(), 1);
        pan(*tab);
        QCOMPARE(stored()["vLines"].toArray().size(), 1);
        QCOMPARE(stored()["hLines"].toArray().size(), 1);
        pan(*card);
        QCOMPARE(stored()["vLines"].toArray().size(), 1);
        QCOMPARE(stored()["hLines"].toArray().size(), 1);

        // A page opened later reads them too.
        auto third = open(true);
        QCOMPARE(third->objects().vLines.size(), 1);
    }

    // A page that has not read the latest lists writes nothing over them.
    void aStalePageDoesNotWrite() {
        tab = open(false);
        const QString key = chart_screen::shapeKey(std::nullopt, "EURUSD");
        auto& store = chart_screen::DrawingsStore::instance();
        quint64 seen = store.revision(key);
        chart_screen::DrawingsState other;
        other.hLines.append(HLineObj{1.15, Qt::yellow, 1.2, false});
        QCOMPARE(store.write(key, chart_screen::drawingsDocument(other), seen, nullptr),
                 chart_screen::DrawingsStore::Write::written);
        QCOMPARE(tab->objects().hLines.size(), 1);
        quint64 old = seen - 1;
        QCOMPARE(store.write(key, "{}", old, nullptr), chart_screen::DrawingsStore::Write::stale);
        QCOMPARE(stored()["hLines"].toArray().size(), 1);
    }

    // The card's chart changes its crosshair: the tab's stored settings and last symbol stay.
    void onlyTheTabStoresSettings() {
        prefs().setString(chart_screen::settings_keys::lastSymbol, "GBPUSD");
        card = open(true);
        const QStringList before = prefs().keys();
        QTest::mouseClick(card->findChild<QAbstractButton*>("crosshairButton"), Qt::LeftButton);
        testing::drainEvents();
        QCOMPARE(prefs().keys(), before);
        QCOMPARE(prefs().getString(chart_screen::settings_keys::lastSymbol), QString("GBPUSD"));
        QVERIFY(!prefs().contains(chart_screen::settings_keys::showCrosshair));

        tab = open(false);
        QTest::mouseClick(tab->findChild<QAbstractButton*>("crosshairButton"), Qt::LeftButton);
        testing::drainEvents();
        QVERIFY(prefs().contains(chart_screen::settings_keys::showCrosshair));
        QCOMPARE(prefs().getString(chart_screen::settings_keys::lastSymbol), QString("EURUSD"));
    }
};

BRENVOX_TEST_MAIN(TestChartSharedDrawings)

} // namespace chart_shared_drawings_suite

#include "tst_chart_shared_drawings.moc"
