// Renders the phone chart's Modify sheet live against the stand-in at 390 x 844, dark and light,
// with its partial section open, into PNG files in $BRENVOX_GALLERY_DIR (set by CTest to the
// build folder's gallery/) or a temporary folder.

#include "app/app_theme.h"
#include "providers/account_overview.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_screen.h"
#include "screens/trades/trade_modify_sheet.h"
#include "widgets/modal_overlay.h"

#include "shared_state/shared_state_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QVariantAnimation>

using namespace shared_state_testing;

namespace {

class ModifyGalleryChart : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    chart_screen::TradingOverlay& overlay() { return trading_; }
    void refresh() { rebuild(); }
};

} // namespace

class TestChartModifyGallery : public QObject {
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
        QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
        if (dir.isEmpty())
            dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
        QDir().mkpath(dir);
        QVERIFY(image.save(
            QDir(dir).filePath(QStringLiteral("phone_chart_modify_%1_%2.png")
                                   .arg(QString::fromLatin1(QTest::currentDataTag()), name))));
    }

private slots:
    void initTestCase() { QVERIFY(f.start(146)); }
    void init() { f.freshRun(); }
    void cleanup() {
        f.finish();
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    void cleanupTestCase() { f.stop(); }

    void modifySheet_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void modifySheet() {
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
            testing::await(api.openTrade(account, "EURUSD", "BUY", 0.2, p - 0.0015, p + 0.002)));
        f.scope->notifier(selectedAccountProvider).select(account);

        ModifyGalleryChart page("EURUSD");
        page.resize(390, 844);
        page.show();
        QTRY_VERIFY(!page.candles().candles.isEmpty());
        for (int i = 0; i < 20 && page.overlay().openTrades.isEmpty(); ++i) {
            f.clock->advance(account_overview::pollPeriod);
            if (QTest::qWaitFor([&] { return !page.overlay().openTrades.isEmpty(); }, 1000))
                break;
        }
        QCOMPARE(page.overlay().openTrades.size(), 1);
        page.overlay().selectedTradeId =
            page.overlay().openTrades.first().value("id").toVariant().toInt();
        page.refresh();
        testing::drainEvents();
        QTest::mouseClick(page.findChild<QAbstractButton*>("tradeEditButton"), Qt::LeftButton);
        QVERIFY(page.modifySheet());
        QTest::mouseClick(page.modifySheet()->partialToggle(), Qt::LeftButton);
        QTest::mouseClick(page.modifySheet()->chips()[1], Qt::LeftButton);
        save(page, "partial_open");
        for (auto* open : page.window()->findChildren<ui_kit::ModalOverlay*>())
            open->finish();
        QTRY_VERIFY(page.window()->findChildren<ui_kit::ModalOverlay*>().isEmpty());
    }
};

QTEST_MAIN(TestChartModifyGallery)
#include "tst_chart_modify_gallery.moc"
