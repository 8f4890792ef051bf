// Messages of the phone chart page seen while a sheet is open: the page sits in a tab stack that
// hosts its snack bars, as in the phone layout, while the sheets cover the whole window.

#include "app/app_theme.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_order_sheet.h"
#include "screens/chart/chart_screen.h"
#include "screens/chart/chart_trade_drawer.h"
#include "support/suite_registry.h"
#include "widgets/bottom_sheet.h"
#include "widgets/snack_bar.h"

#include "shared_state/shared_state_fixture.h"

#include <QAbstractButton>
#include <QVBoxLayout>

namespace chart_messages_suite {

using namespace shared_state_testing;
using chart_screen::ChartOrderSheet;
using chart_screen::NewOrderMenu;

namespace {

class QuietChart : public ChartScreen {
public:
    using ChartScreen::ChartScreen;

protected:
    void loadHistory() override {}
};

// Whether the widget drawn at `widget`'s centre, seen from its window, is `widget` or a child
// of it: visible and on top of everything else there.
bool drawnOnTop(QWidget* widget) {
    QWidget* window = widget->window();
    const QPoint centre = widget->mapTo(window, widget->rect().center());
    for (QWidget* w = window->childAt(centre); w; w = w->parentWidget()) {
        if (w == widget)
            return true;
    }
    return false;
}

} // namespace

class TestChartMessages : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<QWidget> window;
    QuietChart* page = nullptr;

    void show() {
        window = std::make_unique<QWidget>();
        window->resize(390, 844);
        auto* tabs = new QWidget(window.get());
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(tabs);
        SnackBar::setHost(tabs);
        auto* stack = new QVBoxLayout(tabs);
        stack->setContentsMargins(0, 0, 0, 0);
        page = new QuietChart("EURUSD");
        stack->addWidget(page);
        window->show();
        testing::drainEvents();
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(73));
    }
    void init() { f.freshRun(); }
    void cleanup() {
        window.reset();
        page = nullptr;
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // BUY in the order sheet refused: the refusal shows over the sheet, which stays open.
    void aRefusalShowsAboveTheOrderSheet() {
        QVERIFY(f.signIn());
        f.scope->notifier(selectedAccountProvider).select(f.accountId("STANDARD"));
        f.sim->setPrice("EURUSD", 1.1);
        QVERIFY(!f.sim->control("POST", "/market", {{"symbol", "EURUSD"}, {"open", false}})
                     .isUndefined());
        show();
        QTest::mouseClick(page->tradeDrawer()->newOrderButton(), Qt::LeftButton);
        auto* menu = window->findChild<NewOrderMenu*>();
        QVERIFY(menu);
        QTest::mouseClick(menu->findChild<QAbstractButton*>("menuNewOrder"), Qt::LeftButton);
        ChartOrderSheet* sheet = page->newOrderSheet();
        QVERIFY(sheet);
        auto* overlay = ui_kit::BottomSheet::of(sheet);
        QVERIFY(overlay);
        QTRY_VERIFY(overlay->isVisible());

        QTest::mouseClick(sheet->findChild<QAbstractButton*>("buyButton"), Qt::LeftButton);
        QTRY_VERIFY(SnackBar::current(page));
        SnackBar* bar = SnackBar::current(page);
        QCOMPARE(bar->message(), QString("Market closed"));
        QVERIFY(bar->isVisible());
        QVERIFY(drawnOnTop(bar));
        // Above the sheet's panel, clear of its buttons, once it has settled.
        QVERIFY(window->rect().contains(bar->geometry()));
        QTRY_VERIFY(bar->geometry().bottom() < overlay->panelRect().top());
        auto* buy = sheet->findChild<QAbstractButton*>("buyButton");
        QCOMPARE(window->childAt(buy->mapTo(window.get(), buy->rect().center())), buy);
        QCOMPARE(page->newOrderSheet(), sheet);
        f.sim->control("POST", "/market", {{"open", true}});
    }

    // A sheet opened while a message shows does not bury it either.
    void aSheetOpenedLaterStaysUnder() {
        show();
        SnackBar::show(page, "Saved", {std::nullopt, 60000});
        SnackBar* bar = SnackBar::current(page);
        QVERIFY(bar);
        QTest::mouseClick(page->tradeDrawer()->newOrderButton(), Qt::LeftButton);
        auto* menu = window->findChild<NewOrderMenu*>();
        QVERIFY(menu);
        QTest::mouseClick(menu->findChild<QAbstractButton*>("menuNewOrder"), Qt::LeftButton);
        QVERIFY(page->newOrderSheet());
        QTRY_VERIFY(drawnOnTop(bar));
        QVERIFY(!drawnOnTop(page));
    }
};

BRENVOX_TEST_MAIN(TestChartMessages)

} // namespace chart_messages_suite

#include "tst_chart_messages.moc"
