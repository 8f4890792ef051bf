// The trades tab's Modify sheet (partial section open), its "Close Positions" sheet and the
// confirmation that follows a group's choice, rendered live against the stand-in at phone size
// in the dark and the light theme. Written to $BRENVOX_GALLERY_DIR.

#include "app/app_theme.h"
#include "providers/account_overview.h"
#include "providers/selected_account.h"
#include "screens/trades/new_order_sheet.h"
#include "screens/trades/smart_close.h"
#include "screens/trades/trade_modify_sheet.h"
#include "screens/trades/trades_screen.h"
#include "support/painted_texts.h"
#include "support/session_fixture.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/modal_dialogs.h"

#include "shared_state/shared_state_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <optional>

namespace position_actions_gallery_suite {

using namespace shared_state_testing;

namespace {

// Makes the two sheet openers public so that the gallery can show them without pressing through
// the cards.
class GalleryTrades : public TradesScreen {
public:
    using TradesScreen::openEditModal;
    using TradesScreen::showSmartCloseSheet;
    using TradesScreen::TradesScreen;
};

} // namespace

// For each theme row, sheets() opens three positions, waits until the page lists them and then
// takes three pictures in turn: the Modify sheet, the close sheet and the confirmation. Each
// overlay is opened from the state the step before it left, so their order matters.
class TestPositionActionsGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;

    // The row's tag goes into the file name, so rows do not overwrite each other's pictures, and
    // the call needs a running data row. A failed QVERIFY marks the test as failed but returns
    // from this helper only.
    void save(QWidget& window, const QString& name) {
        QVERIFY(testing::saveWhenSettled(
            &window,
            testing::galleryPath(QStringLiteral("trades_tab_%1_%2.png")
                                     .arg(name, QString::fromLatin1(QTest::currentDataTag())))));
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(f.start(145));
    }
    void init() { f.freshRun(); }
    void cleanup() {
        f.finish();
        // The theme is shared by the whole application, so a light row has to put the dark one
        // back.
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    void cleanupTestCase() { f.stop(); }

    void sheets_data() { testing::themeRowsWithArabic(); }
    void sheets() {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        testing::applyTheme(dark);
        std::optional<testing::ArabicPages> arabicPages;
        if (arabic)
            arabicPages.emplace();
        QVERIFY(f.signIn());
        const qint64 account = f.accountId("STANDARD");
        auto& api = ApiService::instance();
        // These are the entry prices, so they have to be set before the trades are opened.
        f.sim->setPrice("EURUSD", 1.085);
        f.sim->setPrice("XAUUSD", 2350);
        QVERIFY(testing::await(api.openTrade(account, "EURUSD", "BUY", 0.5, 1.082, 1.09)));
        QVERIFY(testing::await(
            api.openTrade(account, "EURUSD", "SELL", 0.2, std::nullopt, std::nullopt)));
        QVERIFY(testing::await(
            api.openTrade(account, "XAUUSD", "SELL", 0.1, std::nullopt, std::nullopt)));
        // Profits of both signs.
        f.sim->setPrice("EURUSD", 1.0862);
        // EURUSD rose from 1.085 to 1.0862, so its BUY gains and its SELL loses; gold fell from
        // 2350 to 2347, so its SELL gains.
        f.sim->setPrice("XAUUSD", 2347);
        f.scope->notifier(selectedAccountProvider).select(account);

        QWidget window;
        window.resize(390, 844);
        auto* page = new GalleryTrades(&window);
        page->resize(390, 844);
        window.show();
        // The page polls by the fixture's clock, so each round moves that clock by one period and
        // then gives the answer up to a second of real time, for at most 20 rounds.
        for (int i = 0; i < 20 && page->openPositions().size() < 3; ++i) {
            f.clock->advance(account_overview::pollPeriod);
            if (QTest::qWaitFor([&] { return page->openPositions().size() == 3; }, 1000))
                break;
        }
        QCOMPARE(page->openPositions().size(), 3);

        // Just one of the three positions is a BUY, the one opened with both levels, so the sheet
        // shows a stop loss and a take profit.
        QJsonObject buy;
        for (const QJsonObject& p : page->openPositions()) {
            if (p["side"] == "BUY")
                buy = p;
        }
        page->openEditModal(buy);
        QVERIFY(page->modifySheet());
        QTest::mouseClick(page->modifySheet()->partialToggle(), Qt::LeftButton);
        QTest::mouseClick(page->modifySheet()->chips()[1], Qt::LeftButton);
        save(window, "modify_sheet");
        QVERIFY(!arabic || testing::readsRight(&window));
        // The Modify sheet has to be gone before the next picture, or it would be on it too.
        QVERIFY(testing::closeOverlays(&window));

        page->showSmartCloseSheet(page->openPositions());
        auto* sheet = window.findChild<trades_tab::SmartCloseSheet*>();
        QVERIFY(sheet);
        save(window, "smart_close");
        QVERIFY(!arabic || testing::readsRight(&window));
        QTest::mouseClick(sheet->findChild<QAbstractButton*>("closeAllRow"), Qt::LeftButton);
        QTRY_VERIFY(window.findChild<ui_kit::ConfirmDialog*>());
        save(window, "smart_close_dialog");
        // Button 0 cancels, so the row ends without closing the positions.
        QTest::mouseClick(window.findChild<ui_kit::ConfirmDialog*>()->actionButton(0),
                          Qt::LeftButton);
        QTRY_VERIFY(!window.findChild<ui_kit::ConfirmDialog*>());
    }
};

BRENVOX_TEST_MAIN(TestPositionActionsGallery)

} // namespace position_actions_gallery_suite

#include "tst_position_actions_gallery.moc"
