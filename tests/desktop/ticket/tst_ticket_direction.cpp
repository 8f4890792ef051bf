// The order ticket in both reading directions: each quote box stands over the button that trades
// at its price, read from the rendered pixels, and a tap under the red SELL box sends a sale.

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "screens/desktop/ticket/desktop_buy_sell_panel.h"
#include "shared_state/shared_state_fixture.h"
#include "support/suite_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace ticket_direction_suite {

using shared_state_testing::J;

namespace {

// How far a rendered pixel is from a colour, summed over the channels.
int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

} // namespace

class TestTicketDirection : public QObject {
    Q_OBJECT

    shared_state_testing::SharedStateFixture f;

private slots:
    void initTestCase() {
        QVERIFY(f.start(23));
        AppTheme::installStyle();
    }
    void cleanup() {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    void quoteBoxesStandOverTheirButtons_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void quoteBoxesStandOverTheirButtons() {
        QFETCH(Qt::LayoutDirection, direction);
        f.freshRun();
        QVERIFY(f.signIn());
        QVERIFY(f.sim->injectFault(
                    {{"path", "/app/accounts"},
                     {"status", 200},
                     {"body", J("{'status':'ok','data':[{'id':5,'type':'standard','account_no':"
                                "'1000523','balance':12480.5,'leverage':500}]}")}}) > 0);
        QVERIFY(f.sim->injectFault({{"path", "/feed/bulk"},
                                    {"status", 200},
                                    {"body", J("{'status':'ok','data':{'EURUSD':{'bid':1.08512,"
                                               "'ask':1.08524}}}")}}) > 0);
        // The direction comes from the application, as the chosen language sets it.
        QGuiApplication::setLayoutDirection(direction);
        auto window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto* panel = new DesktopBuySellPanel(QStringLiteral("EURUSD"));
        column->addWidget(panel);
        window->resize(340, 760);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        QTRY_VERIFY(!panel->isLoadingAccounts());
        QTRY_COMPARE(panel->sellPriceText(), QString("1.08512"));
        QAbstractButton* sell = panel->sellButton();
        QAbstractButton* buy = panel->buyButton();
        QTRY_VERIFY(sell->isEnabled());

        // The buttons follow the reading direction: SELL leads.
        const QRect sellBox(sell->mapTo(window.get(), QPoint(0, 0)), sell->size());
        const QRect buyBox(buy->mapTo(window.get(), QPoint(0, 0)), buy->size());
        QCOMPARE(sellBox.center().x() < buyBox.center().x(), direction == Qt::LeftToRight);

        // Just inside the top edge of each quote box, above its label: the box's tint.
        QWidget* quotes = panel->findChild<QWidget*>("symbolQuotes");
        QVERIFY(quotes);
        const int tintRow = quotes->mapTo(window.get(), QPoint(0, 30 + 4)).y();
        const QImage image = window->grab().toImage();
        const AppColors& c = AppColors::current();
        const QColor card = image.pixelColor(quotes->mapTo(window.get(), QPoint(2, 2)));
        const auto tintOf = [&card](QColor ink) {
            return QColor(qRound(card.red() * 0.9 + ink.red() * 0.1),
                          qRound(card.green() * 0.9 + ink.green() * 0.1),
                          qRound(card.blue() * 0.9 + ink.blue() * 0.1));
        };
        for (const auto& [button, ink, other] : {std::tuple{sellBox, c.negative, c.positive},
                                                 std::tuple{buyBox, c.positive, c.negative}}) {
            // Over the middle and both ends of the button's width.
            for (int x : {button.left() + 10, button.center().x(), button.right() - 10}) {
                const QColor seen = image.pixelColor(x, tintRow);
                QVERIFY2(distance(seen, tintOf(ink)) < distance(seen, tintOf(other)),
                         qPrintable(QStringLiteral("x %1: %2").arg(x).arg(seen.name())));
            }
        }

        // A tap on the button under the red box sells.
        QTest::mouseClick(sell, Qt::LeftButton, {}, sell->rect().center());
        QTRY_VERIFY(!f.sim->lastRequest("/trades/open").isEmpty());
        const QJsonObject order =
            QJsonDocument::fromJson(
                f.sim->lastRequest("/trades/open").value("body").toString().toUtf8())
                .object();
        QCOMPARE(order.value("side").toString(), QStringLiteral("SELL"));
    }
};

BRENVOX_TEST_MAIN(TestTicketDirection)

} // namespace ticket_direction_suite

#include "tst_ticket_direction.moc"
