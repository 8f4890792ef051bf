// Renders the phone chart's open positions and price alerts live against the stand-in at
// 390 x 844, dark and light: a selected position with its trade info panel and the positions
// chip, the "Partial Close" sheet, the add-alert dialog, and an alert line, into PNG files in
// $BRENVOX_GALLERY_DIR (set by CTest to the build folder's gallery/) or a temporary folder.

#include "app/app_theme.h"
#include "providers/account_overview.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_screen.h"
#include "widgets/modal_overlay.h"

#include "shared_state/shared_state_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QVariantAnimation>

using namespace shared_state_testing;

namespace {

QString positionsGalleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

class PositionsGalleryChart : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    using ChartScreen::openAddAlertDialog;
    using ChartScreen::refreshAlertsFromServer;
    chart_screen::TradingOverlay& overlay() { return trading_; }
    void refresh() { rebuild(); }
};

} // namespace

class TestChartPositionsGallery : public QObject {
    Q_OBJECT

    SharedStateFixture f;

    void save(QWidget& page, const QString& name) {
        testing::drainEvents(5);
        for (auto* animation : page.window()->findChildren<QVariantAnimation*>()) {
            if (animation->loopCount() != -1)
                QTRY_COMPARE(animation->state(), QAbstractAnimation::Stopped);
        }
        testing::drainEvents(5);
        const QImage image = page.window()->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(
            QDir(positionsGalleryDir())
                .filePath(QStringLiteral("phone_chart_positions_%1_%2.png")
                              .arg(QString::fromLatin1(QTest::currentDataTag()), name))));
    }
    void closeOverlays(QWidget& page) {
        for (auto* open : page.window()->findChildren<ui_kit::ModalOverlay*>())
            open->finish();
        QTRY_VERIFY(page.window()->findChildren<ui_kit::ModalOverlay*>().isEmpty());
    }

private slots:
    void initTestCase() { QVERIFY(f.start(143)); }
    void init() { f.freshRun(); }
    void cleanup() {
        chart_screen::CandleState::setClock(nullptr);
        f.finish();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    void cleanupTestCase() { f.stop(); }

    void positions_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void positions() {
        QFETCH(bool, dark);
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        QVERIFY(f.signIn());
        const qint64 account = f.accountId("STANDARD");
        auto& api = ApiService::instance();
        const auto history = testing::await(api.getHistory("EURUSD", "1m"));
        QVERIFY(history && !history->isEmpty());
        const double p = history->last().toObject().value("close").toDouble();
        f.sim->setPrice("EURUSD", p);
        QVERIFY(
            testing::await(api.openTrade(account, "EURUSD", "BUY", 0.1, p - 0.0009, p + 0.0012)));
        QVERIFY(testing::await(
            api.openTrade(account, "EURUSD", "SELL", 0.2, std::nullopt, std::nullopt)));
        QVERIFY(testing::await(api.createAlert(f.userId(), "EURUSD", p + 0.0002, "ABOVE")));
        f.scope->notifier(selectedAccountProvider).select(account);

        PositionsGalleryChart page("EURUSD");
        chart_screen::CandleState::setClock([&page] {
            const auto& candles = page.candles().candles;
            return candles.isEmpty() ? 0 : candles.last().t / 1000 + 17;
        });
        page.resize(390, 844);
        page.show();
        QTRY_VERIFY(!page.candles().candles.isEmpty());
        for (int i = 0; i < 20 && page.overlay().openTrades.size() < 2; ++i) {
            f.clock->advance(account_overview::pollPeriod);
            if (QTest::qWaitFor([&] { return page.overlay().openTrades.size() == 2; }, 1000))
                break;
        }
        QCOMPARE(page.overlay().openTrades.size(), 2);
        QTRY_COMPARE(page.overlay().alerts.size(), 1);

        page.overlay().selectedTradeId =
            page.overlay().openTrades.first().value("id").toVariant().toInt();
        page.refresh();
        save(page, "selected");

        QTest::mouseClick(page.findChild<QAbstractButton*>("tradePartialButton"), Qt::LeftButton);
        save(page, "partial_close");
        closeOverlays(page);

        page.overlay().selectedTradeId = -1;
        page.refresh();
        save(page, "alert_line");

        page.openAddAlertDialog();
        save(page, "add_alert");
        closeOverlays(page);
    }
};

QTEST_MAIN(TestChartPositionsGallery)
#include "tst_chart_positions_gallery.moc"
