// A tap on a pending order's line on the phone chart page (390 x 844, against the stand-in):
// it selects the order ahead of any drawing across the line and shows the order's row, whose
// buttons then act on that order.

#include "app/app_theme.h"
#include "providers/account_overview.h"
#include "screens/chart/chart_screen.h"
#include "support/suite_registry.h"

#include "chart_gallery_fixture.h"

#include <QAbstractButton>

namespace chart_pending_taps_suite {

using namespace shared_state_testing;
using phone_chart::HLineObj;
using phone_chart::SelectedKind;

namespace {

// Lets the test read and change the chart screen's orders, drawings and viewport in place, through
// the references that overlay(), objects() and port() return. The test hands the page a snapshot
// made by hand through takeOverview(), taps at heights worked out with yOf(), and reads the
// outcome from the selection and the row's buttons. Changes made through the references are
// followed by refresh() before anything is measured or tapped.
class TappedPage : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    using ChartScreen::takeOverview;
    chart_screen::TradingOverlay& overlay() { return trading_; }
    chart_screen::DrawingsState& objects() { return drawings_; }
    chart_screen::ViewportState& port() { return viewport_; }
    double yOf(double price) const { return viewport_.yOfPrice(view(), price); }
    double perPixel() const { return viewport_.pricePerPixel(view()); }
    QRectF panel() const { return viewport_.priceRect(view()); }
    void refresh() { rebuild(); }
};

// A pending order as the overview delivers it. The SL is fixed at 0, and a tp of 0 likewise leaves
// the order without that line, so an order made with tp 0 can be tapped at its entry alone.
QJsonObject record(const QString& id, double entry, double tp) {
    return {{"id", id},
            {"symbol", "EURUSD"},
            {"side", "BUY"},
            {"order_type", "LIMIT"},
            {"entry_price", entry},
            {"volume_lots", 0.1},
            {"sl", 0},
            {"tp", tp}};
}

} // namespace

class TestChartPendingTaps : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<TappedPage> page;
    qint64 account = 0;
    double market = 0;

    // Reports a failed step as false, so the caller has to wrap it in QVERIFY. The wait for
    // pendingAccountId makes sure that the page has taken in a first overview of this account
    // before the test puts its own orders in place.
    bool show() {
        if (!f.signIn())
            return false;
        market = chart_gallery::lastClose("EURUSD").value_or(1.1);
        account = chart_gallery::selectAtMarket(f, market);
        page = std::make_unique<TappedPage>("EURUSD");
        if (!chart_gallery::showPage(*page, QSize(390, 844), 10000))
            return false;
        if (!chart_gallery::snapshotUntil(
                f, [&] { return page->overlay().pendingAccountId == account; }))
            return false;
        chart_gallery::widestLiveView(page->port(), *page);
        page->refresh();
        return true;
    }
    QWidget* box() { return page->findChild<QWidget*>("chartBox"); }
    QPointF at(double price) { return {page->panel().center().x(), page->yOf(price)}; }
    // The page may hold a tap back for a while before acting on it. Waiting until none is pending
    // lets the caller look at the selection straight away.
    void tap(const QPointF& p) {
        QTest::mouseClick(box(), Qt::LeftButton, {}, p.toPoint());
        QTRY_VERIFY(!page->hasPendingTap());
        testing::drainEvents();
    }
    bool shown(const char* name) {
        auto* w = page->findChild<QWidget*>(name);
        return w && w->isVisibleTo(page.get());
    }
    // The selection holds a position in pendingOrders, not an id, so it is looked up in the list
    // as it stands now. value() keeps an index past the end from being an invalid access.
    QString selected() {
        const auto& s = page->objects().selected;
        if (!s)
            return "none";
        if (s->kind != SelectedKind::pending)
            return "other";
        return page->overlay().pendingOrders.value(s->index).id;
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(149));
    }
    void init() { f.freshRun(); }
    void cleanup() {
        page.reset();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // Entry and TP lines are tapped; a horizontal line drawn on B's entry does not take the tap.
    void aTapSelectsTheOrderAndShowsItsRow() {
        QVERIFY(show());
        // A step is 40 px worth of price but at most 0.0005: at 0.00001 per pixel it is 0.0004, at
        // 0.00002 the cap applies and it covers 25 px. A lies 1 step and B 3 steps below the
        // market, B's TP 2 steps above it, so any two of the lines are at least 2 steps apart.
        const double step = std::min(0.0005, page->perPixel() * 40);
        const double a = market - step, b = market - 3 * step, bTp = market + 2 * step;
        OverviewSnapshotRecord snap;
        snap.accountId = account;
        snap.pendingOrders = {record("A", a, 0), record("B", b, bTp)};
        // Work already queued runs before the hand-made snapshot goes in, not after it.
        testing::drainEvents();
        page->takeOverview(snap, account);
        page->objects().hLines.append(HLineObj{b, QColor(Qt::white), 1.2, false});
        page->refresh();
        // The 30 px margin also serves the tap on empty chart further down: made 10 px below the
        // panel's top, it stays at least 20 px away from B's TP line.
        QVERIFY(page->panel().adjusted(0, 30, 0, -30).contains(at(bTp)));
        QVERIFY(page->panel().adjusted(0, 30, 0, -30).contains(at(b)));

        tap(at(b));
        QCOMPARE(selected(), QString("B"));
        for (const char* button : {"cancelOrderButton", "editPendingButton", "executeButton"})
            QVERIFY2(shown(button), button);

        // Away from every line the selection ends; B's TP line selects B again.
        tap(QPointF(page->panel().center().x(), page->panel().top() + 10));
        QCOMPARE(selected(), QString("none"));
        QVERIFY(!shown("cancelOrderButton"));
        tap(at(bTp));
        QCOMPARE(selected(), QString("B"));

        // The row acts on the tapped order.
        tap(at(a));
        QCOMPARE(selected(), QString("A"));
        // A and B exist in the hand-made snapshot alone, so the test looks at the request the
        // button sends and not at a cancelled order. Holding the answer keeps the page waiting
        // while the body is read.
        const qint64 held = f.sim->hold("/trades/cancel");
        QTest::mouseClick(page->findChild<QAbstractButton*>("cancelOrderButton"), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        QCOMPARE(parse(f.sim->lastRequest("/trades/cancel")["body"].toString()).toObject(),
                 (QJsonObject{{"orderId", "A"}}));
        f.sim->release(held);
    }
};

BRENVOX_TEST_MAIN(TestChartPendingTaps)

} // namespace chart_pending_taps_suite

#include "tst_chart_pending_taps.moc"
