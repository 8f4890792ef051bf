// The workspace in a right-to-left language: the panes stand in mirrored order with the pane
// strips towards the centre, a handle dragged away from the centre widens its pane as it does
// left to right, and the trades pane's "Total P/L:" still reads before its value; the positions
// grid and the account strip mirror their cells while every figure keeps its left-to-right ink.

#include "support/suite_registry.h"
#include "workspace_fixture.h"

#include "providers/desktop_selected_account.h"
#include "screens/desktop/shell/nav_rail.h"
#include "screens/desktop/trades/trades_grid.h"
#include "services/api_service.h"

#include <QGuiApplication>
#include <QLabel>
#include <QtTest>

namespace mirrored_workspace_suite {

using namespace workspace;
using namespace workspace_testing;

class TestMirroredWorkspace : public QObject {
    Q_OBJECT

    WorkspaceFixture f;

    // The part of `image` inside `box` that holds ink: the smallest rectangle around the pixels
    // that differ from the box's top-left pixel (its background).
    static QImage ink(const QImage& image, const QRect& box) {
        const QRgb ground = image.pixel(box.topLeft());
        QRect found;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (image.pixel(x, y) != ground)
                    found |= QRect(x, y, 1, 1);
        return found.isEmpty() ? QImage() : image.copy(found);
    }

    // Two renderings of one text, up to the sub-pixel placement that right and left alignment
    // give it: the same size within a pixel, and nearly every pixel alike. The same characters in
    // another order differ almost everywhere.
    static bool sameInk(const QImage& a, const QImage& b) {
        if (a.isNull() || b.isNull() || std::abs(a.width() - b.width()) > 1 ||
            std::abs(a.height() - b.height()) > 1)
            return false;
        const int w = std::min(a.width(), b.width());
        const int h = std::min(a.height(), b.height());
        int unlike = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QColor p = a.pixelColor(x, y);
                const QColor q = b.pixelColor(x, y);
                if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                        std::abs(p.blue() - q.blue()) >
                    150)
                    ++unlike;
            }
        return unlike * 10 < w * h;
    }

    // Where a pane stands in the window.
    static QRect placed(QWidget* w) {
        return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    }

private slots:
    void initTestCase() { QVERIFY(f.startSignedIn(41)); }
    void cleanupTestCase() { f.stop(); }
    void init() { QVERIFY(f.freshSignedIn()); }
    void cleanup() {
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
        const int outwards = direction == Qt::RightToLeft ? 1 : -1;
        auto shown = f.showShell();
        DesktopShell* shell = shown.shell;
        const double markets = shell->state().watchlistWidth();
        const double ticket = shell->state().rightWidth();

        ResizeHandle* handle = shell->watchlistHandle();
        QPoint at = centreOf(handle);
        mouseAt(handle, QEvent::MouseButtonPress, at);
        for (int i = 0; i < 5; ++i) {
            at -= QPoint(20 * outwards, 0);
            mouseAt(handle, QEvent::MouseMove, at);
        }
        mouseAt(handle, QEvent::MouseButtonRelease, at);
        QCOMPARE(shell->state().watchlistWidth(), markets + 100);

        handle = shell->rightHandle();
        at = centreOf(handle);
        mouseAt(handle, QEvent::MouseButtonPress, at);
        at += QPoint(50 * outwards, 0);
        mouseAt(handle, QEvent::MouseMove, at);
        mouseAt(handle, QEvent::MouseButtonRelease, at);
        QCOMPARE(shell->state().rightWidth(), ticket + 50);
        QVERIFY(settled(shell->rightSide()));
        QVERIFY(settled(shell->watchlistSide()));
        QCOMPARE(shell->rightSide()->width(), qRound(ticket + 50));
    }

    void totalProfitReadsLabelFirst() {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        const qint64 account = f.accountId("STANDARD");
        f.scope->notifier(desktopSelectedAccountProvider).set(account);
        QVERIFY(testing::await(ApiService::instance().openTrade(account, "EURUSD", "BUY", 0.10,
                                                                std::nullopt, std::nullopt)));
        auto shown = f.showShell();
        auto* value = shown.shell->findChild<QLabel*>("totalPnl");
        QVERIFY(value);
        QTRY_VERIFY_WITH_TIMEOUT(value->isVisible(), 10000);
        QLabel* label = nullptr;
        for (QLabel* l : shown.shell->findChildren<QLabel*>()) {
            if (l->text().startsWith(QStringLiteral("Total P/L:")))
                label = l;
        }
        QVERIFY(label && label->isVisible());
        QVERIFY(placed(label).right() < placed(value).left());
    }

    // "-$1.20" drawn on a right-to-left page must not read "1.20-$": the grid mirrors where its
    // cells stand, not the figures in them.
    void positionsGridMirrorsItsCellsOnly() {
        const qint64 account = f.accountId("STANDARD");
        f.scope->notifier(desktopSelectedAccountProvider).set(account);
        QVERIFY(testing::await(ApiService::instance().openTrade(account, "EURUSD", "BUY", 0.10,
                                                                std::nullopt, std::nullopt)));
        auto shown = f.showShell();
        auto* grid = shown.shell->findChild<trades_table::TradesGrid*>("openPositionsGrid");
        QVERIFY(grid);
        QTRY_VERIFY_WITH_TIMEOUT(grid->isVisible() && grid->rowCount() == 1, 10000);
        int symbolColumn = -1;
        int pnlColumn = -1;
        for (int c = 0; c < grid->columns().size(); ++c) {
            if (grid->columns()[c].label == QStringLiteral("Symbol"))
                symbolColumn = c;
            if (grid->columns()[c].label == QStringLiteral("P/L"))
                pnlColumn = c;
        }
        QVERIFY(symbolColumn >= 0 && pnlColumn >= 0);
        QVERIFY(grid->cellText(0, pnlColumn).startsWith(QLatin1Char('-')) ||
                grid->cellText(0, pnlColumn).startsWith(QLatin1Char('+')) ||
                grid->cellText(0, pnlColumn).startsWith(QLatin1Char('$')));

        const auto shot = [&] {
            grid->viewport()->repaint();
            return grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QRect symbolLtr = grid->cellRect(0, symbolColumn);
        const QRect pnlLtr = grid->cellRect(0, pnlColumn);
        const QImage ltr = shot();
        const QImage pnlInk = ink(ltr, pnlLtr.adjusted(1, 1, -1, -1));
        QVERIFY(!pnlInk.isNull());

        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        testing::drainEvents();
        QVERIFY(grid->isRightToLeft());
        // The pane may settle to another width in the other direction: the first column keeps
        // its distance from the edge it starts at, and the P/L stands on the symbol's left.
        const QRect symbolRtl = grid->cellRect(0, symbolColumn);
        QCOMPARE(symbolRtl.right(), grid->viewport()->width() - 1 - symbolLtr.left());
        QVERIFY(grid->cellRect(0, pnlColumn).right() < symbolRtl.left());
        QVERIFY(symbolLtr.right() < pnlLtr.left());
        const QImage rtl = shot();
        QVERIFY(sameInk(ink(rtl, grid->cellRect(0, pnlColumn).adjusted(1, 1, -1, -1)), pnlInk));
    }
};

BRENVOX_TEST_MAIN(TestMirroredWorkspace)

} // namespace mirrored_workspace_suite

#include "tst_mirrored_workspace.moc"
