// The trades tab's pending-order sheets rendered at phone size, dark and light: the Edit sheet
// of a buy limit with both levels and the "Execute Now?" question with its summary box. Written
// to $BRENVOX_GALLERY_DIR.

#include "app/app_theme.h"
#include "providers/selected_account.h"
#include "screens/trades/trades_screen.h"
#include "support/session_fixture.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"

#include "shared_state/shared_state_fixture.h"

namespace trades_pending_gallery_suite {

using namespace shared_state_testing;

namespace {

class PendingGalleryTab : public TradesScreen {
public:
    using TradesScreen::executePendingNow;
    using TradesScreen::openEditPendingModal;
    using TradesScreen::TradesScreen;
};

} // namespace

class TestTradesPendingGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;

    void save(QWidget& window, const QString& name) {
        QVERIFY(testing::saveWhenSettled(
            &window, testing::galleryPath(QStringLiteral("trades_tab_pending_%1.png").arg(name))));
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(f.start(148));
    }
    void cleanupTestCase() { f.stop(); }

    void sheets_data() { testing::themeRows(); }
    void sheets() {
        QFETCH(bool, dark);
        const QString theme = dark ? "dark" : "light";
        testing::applyTheme(dark);
        f.freshRun();
        QVERIFY(f.signIn());
        // Execute asks only with an account to open the new trade in.
        f.scope->notifier(selectedAccountProvider).select(f.accountId("STANDARD"));
        const QJsonObject order{{"id", "1000042"},       {"symbol", "EURUSD"}, {"side", "BUY"},
                                {"order_type", "LIMIT"}, {"price", 1.0812},    {"sl", 1.0775},
                                {"tp", 1.0905},          {"volume_lots", 0.25}};
        QWidget window;
        window.resize(390, 844);
        auto* page = new PendingGalleryTab(&window);
        page->resize(390, 844);
        window.show();
        testing::drainEvents();

        page->openEditPendingModal(order);
        QVERIFY(page->pendingEditSheet());
        save(window, theme + "_edit_sheet");
        QVERIFY(testing::closeOverlays(&window));

        page->executePendingNow(order);
        QTRY_VERIFY(window.findChild<QWidget*>("executePendingDialog"));
        save(window, theme + "_execute");
        QVERIFY(testing::closeOverlays(&window));
        f.finish();
    }
};

BRENVOX_TEST_MAIN(TestTradesPendingGallery)

} // namespace trades_pending_gallery_suite

#include "tst_trades_pending_gallery.moc"
