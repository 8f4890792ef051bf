// The workspace in a right-to-left language: the panes stand in mirrored order with the pane
// strips towards the centre, a handle dragged away from the centre widens its pane as it does
// left to right, and the trades pane's "Total P/L:" still reads before its value.

#include "support/suite_registry.h"
#include "workspace_fixture.h"

#include "providers/desktop_selected_account.h"
#include "screens/desktop/nav_rail.h"
#include "services/api_service.h"

#include <QGuiApplication>
#include <QLabel>
#include <QtTest>

using namespace workspace;
using namespace workspace_testing;

// One fixture signs in once for the suite and is renewed before every test function and data row.
// Each test sets the application-wide layout direction first and only then shows the shell, so the
// panes are laid out under that direction, and cleanup() puts it back. The geometry checks compare
// rectangles in window coordinates, while the drag checks read the widths held in the shell's
// state.
class TestMirroredWorkspace : public QObject {
    Q_OBJECT

    WorkspaceFixture f;

    // Where a pane stands in the window.
    static QRect placed(QWidget* w) {
        // Mapping to the window gives physical coordinates with x growing rightwards in either
        // direction, so panes with different parents can be compared. The widget must not be null.
        return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    }

private slots:
    // A failed check here makes Qt Test skip the remaining test functions.
    void initTestCase() { QVERIFY(f.startSignedIn(41)); }
    void cleanupTestCase() { f.stop(); }
    void init() { QVERIFY(f.freshSignedIn()); }
    void cleanup() {
        // The direction belongs to the application, not to the shell, so without this reset a
        // right-to-left row would leak into the next test.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        testing::drainEvents();
        f.finish();
    }

    void panesFollowTheDirection_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void panesFollowTheDirection() {
        QFETCH(Qt::LayoutDirection, direction);
        QGuiApplication::setLayoutDirection(direction);
        auto shown = f.showShell();
        DesktopShell* shell = shown.shell;
        const bool rtl = direction == Qt::RightToLeft;
        const int width = shown.host->window->width();
        const QRect rail = placed(shell->findChild<NavRail*>());
        const QRect markets = placed(shell->watchlistSide());
        const QRect ticket = placed(shell->rightSide());
        const QRect centre = placed(shell->centerArea());
        // Rail, markets, charts, ticket from the leading edge.
        if (rtl) {
            // QRect::right() is left + width - 1, so a pane flush with the right edge of a 1000 px
            // window reports 999.
            QCOMPARE(rail.right(), width - 1);
            QVERIFY(markets.right() < rail.left());
            QVERIFY(centre.right() < markets.left());
            QCOMPARE(ticket.left(), 0);
            QVERIFY(ticket.right() < centre.left());
        } else {
            QCOMPARE(rail.left(), 0);
            QVERIFY(markets.left() > rail.right());
            QVERIFY(centre.left() > markets.right());
            QCOMPARE(ticket.right(), width - 1);
        }
        // Each pane's strip lies on its edge towards the charts.
        QWidget* strip = shell->watchlistSide()->strip();
        // Right to left, the markets pane is right of the charts, so its strip must start in the
        // pane's left half; left to right the comparison must be false. The ticket check below is
        // the opposite.
        QCOMPARE(placed(strip).left() < markets.center().x(), rtl);
        strip = shell->rightSide()->strip();
        QCOMPARE(placed(strip).left() < ticket.center().x(), !rtl);
    }

    // Dragged 100 px away from the charts, the markets pane grows by 100 px whichever side it
    // stands on; the ticket likewise.
    void handlesWidenTheirPanesOutwards_data() { panesFollowTheDirection_data(); }
    void handlesWidenTheirPanesOutwards() {
        QFETCH(Qt::LayoutDirection, direction);
        QGuiApplication::setLayoutDirection(direction);
        // This sign flips the drags: left to right it is -1, so the markets handle moves by -(20 *
        // -1) = +20 px a step and the ticket handle by 50 * -1 = -50 px.
        const int outwards = direction == Qt::RightToLeft ? 1 : -1;
        auto shown = f.showShell();
        DesktopShell* shell = shown.shell;
        const double markets = shell->state().watchlistWidth();
        const double ticket = shell->state().rightWidth();

        ResizeHandle* handle = shell->watchlistHandle();
        QPoint at = centreOf(handle);
        mouseAt(handle, QEvent::MouseButtonPress, at);
        // Five moves of 20 px make the 100 px expected below, so the steps must add up without
        // loss or double counting.
        for (int i = 0; i < 5; ++i) {
            at -= QPoint(20 * outwards, 0);
            mouseAt(handle, QEvent::MouseMove, at);
        }
        mouseAt(handle, QEvent::MouseButtonRelease, at);
        // The exact sum holds only if the starting width leaves room to grow by 100 px without
        // meeting a limit.
        QCOMPARE(shell->state().watchlistWidth(), markets + 100);

        handle = shell->rightHandle();
        at = centreOf(handle);
        mouseAt(handle, QEvent::MouseButtonPress, at);
        at += QPoint(50 * outwards, 0);
        mouseAt(handle, QEvent::MouseMove, at);
        mouseAt(handle, QEvent::MouseButtonRelease, at);
        QCOMPARE(shell->state().rightWidth(), ticket + 50);
        // The state is compared straight after the release, but the widget's own width only once
        // both sides have settled. qRound() bridges the fractional state width and the whole-pixel
        // widget width.
        QVERIFY(settled(shell->rightSide()));
        QVERIFY(settled(shell->watchlistSide()));
        QCOMPARE(shell->rightSide()->width(), qRound(ticket + 50));
    }

    void totalProfitReadsLabelFirst() {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        const qint64 account = f.accountId("STANDARD");
        f.scope->notifier(desktopSelectedAccountProvider).set(account);
        // The trade is opened on the account just selected, before the shell is shown, so that
        // there is an open position to total.
        QVERIFY(testing::await(ApiService::instance().openTrade(account, "EURUSD", "BUY", 0.10,
                                                                std::nullopt, std::nullopt)));
        auto shown = f.showShell();
        auto* value = shown.shell->findChild<QLabel*>("totalPnl");
        QVERIFY(value);
        // The value may appear some time after the shell does, so this polls for up to 10 seconds
        // before the label is looked up.
        QTRY_VERIFY_WITH_TIMEOUT(value->isVisible(), 10000);
        QLabel* label = nullptr;
        for (QLabel* l : shown.shell->findChildren<QLabel*>()) {
            // The label is found by its text; if several match, the last one is used.
            if (l->text().startsWith(QStringLiteral("Total P/L:")))
                label = l;
        }
        QVERIFY(label && label->isVisible());
        // Because right() is inclusive, touching labels pass: one at x = 10 and 60 px wide ends at
        // 69, before a value starting at 70.
        QVERIFY(placed(label).right() < placed(value).left());
    }
};

BRENVOX_TEST_MAIN(TestMirroredWorkspace)
#include "tst_mirrored_workspace.moc"
