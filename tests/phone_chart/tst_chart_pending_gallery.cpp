// Renders the phone chart's pending orders live against the stand-in at 390 x 844, dark and
// light: a selected order with the panel's pending row, the edit bar after a drag, the Edit
// sheet and the "Execute Now?" question, into PNG files in $BRENVOX_GALLERY_DIR (set by CTest
// to the build folder's gallery/) or a temporary folder.

#include "app/app_theme.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_screen.h"
#include "support/suite_registry.h"

#include "chart_gallery_fixture.h"

#include <QAbstractButton>
#include <QMouseEvent>

namespace chart_pending_gallery_suite {

using namespace shared_state_testing;

namespace {

// Gives the test direct hold of the chart screen's inherited state: overlay() and port() return
// references, so a write there changes the page itself. The test places two orders with the back
// end, waits until a snapshot has brought both to the page, and takes its pictures from that one
// page. Each picture builds on the state the last one left, so the steps depend on their order.
// yOf() and panel() are worked out from the current view at each call, so a position taken before
// a zoom is stale after it.
class PendingGalleryChart : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    using ChartScreen::selectObject;
    chart_screen::TradingOverlay& overlay() { return trading_; }
    chart_screen::ViewportState& port() { return viewport_; }
    double yOf(double price) const { return viewport_.yOfPrice(view(), price); }
    QRectF panel() const { return viewport_.priceRect(view()); }
    void refresh() { rebuild(); }
};

} // namespace

class TestChartPendingGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;

    void save(QWidget& page, const QString& name) {
        QVERIFY(chart_gallery::save(page, "phone_chart_pending", name));
    }
    // Plays a whole drag synchronously: sendEvent() returns once the box has handled the event.
    // The moves name no changed button but keep the left one among those held, and the release has
    // it as the changed button with none held any more, as Qt reports a real drag.
    void drag(QWidget* box, const QPointF& from, const QPointF& to) {
        auto send = [&](QEvent::Type type, const QPointF& p, Qt::MouseButton b,
                        Qt::MouseButtons held) {
            QMouseEvent e(type, p, box->mapToGlobal(p), b, held, Qt::NoModifier);
            QApplication::sendEvent(box, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

private slots:
    void initTestCase() { QVERIFY(f.start(147)); }
    void init() { f.freshRun(); }
    void cleanup() {
        // The candle clock is a static setting and outlives the page that pending() pinned it for.
        // Qt Test runs cleanup() after a failed row too, so the next row starts without the pin.
        chart_screen::CandleState::setClock(nullptr);
        f.finish();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    void cleanupTestCase() { f.stop(); }

    void pending_data() { testing::themeRows(); }
    void pending() {
        QFETCH(bool, dark);
        testing::applyTheme(dark);
        QVERIFY(f.signIn());
        const qint64 account = f.accountId("STANDARD");
        auto& api = ApiService::instance();
        const auto close = chart_gallery::lastClose("EURUSD");
        QVERIFY(close);
        const double p = *close;
        f.sim->setPrice("EURUSD", p);
        // The levels are in the order SL, TP, entry. With p = 1.1000 this is a buy limit at 1.0996
        // with its SL at 1.0992 and its TP at 1.1003; the sell stop that follows waits at 1.0993.
        // Both entries lie below the price just set, so neither is reached.
        QVERIFY(testing::await(api.openTrade(account, "EURUSD", "BUY", 0.1, p - 0.0008, p + 0.0003,
                                             p - 0.0004, QStringLiteral("LIMIT"))));
        QVERIFY(testing::await(api.openTrade(account, "EURUSD", "SELL", 0.2, std::nullopt,
                                             std::nullopt, p - 0.0007, QStringLiteral("STOP"))));
        f.scope->notifier(selectedAccountProvider).select(account);

        PendingGalleryChart page("EURUSD");
        chart_gallery::pinCandleClock(page);
        QVERIFY(chart_gallery::showPage(page));
        // The result of the wait is not looked at here; the size check after it is what stops the
        // test when the orders have not arrived.
        chart_gallery::snapshotUntil(f, [&] { return page.overlay().pendingOrders.size() == 2; });
        QCOMPARE(page.overlay().pendingOrders.size(), 2);

        // Zoomed out so that both orders' lines are in view.
        page.port().priceZoom = 0.25;
        page.selectObject(phone_chart::SelectedKind::pending, 0);
        QVERIFY(
            page.panel().contains(QPointF(100, page.yOf(page.overlay().pendingOrders[1].price))));
        save(page, "selected");

        const double entry = page.overlay().pendingOrders[0].price;
        const QPointF at(page.panel().center().x(), page.yOf(entry));
        // Starts on the entry line of order 0, which is still selected, and ends 24 px higher, at
        // a higher price because y grows downwards.
        drag(page.findChild<QWidget*>("chartBox"), at, at - QPointF(0, 24));
        save(page, "edit_bar");

        QTest::mouseClick(page.findChild<QAbstractButton*>("revertButton"), Qt::LeftButton);
        QTest::mouseClick(page.findChild<QAbstractButton*>("editPendingButton"), Qt::LeftButton);
        QVERIFY(page.pendingEditSheet());
        save(page, "edit_sheet");
        // The sheet has to be gone before the next steps, or it would lie over the page in the
        // last picture.
        QVERIFY(testing::closeOverlays(page.window()));

        page.selectObject(phone_chart::SelectedKind::pending, 1);
        QTest::mouseClick(page.findChild<QAbstractButton*>("executeButton"), Qt::LeftButton);
        QVERIFY(page.findChild<QWidget*>("executePendingDialog"));
        save(page, "execute");
        QVERIFY(testing::closeOverlays(page.window()));
    }
};

BRENVOX_TEST_MAIN(TestChartPendingGallery)

} // namespace chart_pending_gallery_suite

#include "tst_chart_pending_gallery.moc"
