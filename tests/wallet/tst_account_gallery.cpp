// Renders the wallet's account actions and transaction history at the phone size, dark and
// light, against the stand-in into $BRENVOX_GALLERY_DIR: the options sheet, the leverage and
// top-up dialogs, both new-account sheets, and the history with every kind of card, with a range
// of days set, and empty.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "screens/wallet/transaction_history_screen.h"
#include "screens/wallet/wallet_screen.h"
#include "support/suite_registry.h"
#include "wallet/withdrawal_fixture.h"
#include "widgets/date_range_picker.h"
#include "widgets/modal_dialogs.h"
#include "widgets/segmented_tabs.h"

#include <QDir>
#include <QVariantAnimation>

#include <algorithm>

namespace account_gallery_suite {

using namespace withdrawal_testing;

namespace {

// Opens the wallet page or the transaction history once for each scene and theme and saves a
// picture of the navigator's window. Each row starts a fresh run and signs in, then brings the
// page into its scene through taps or direct calls and waits until loading and animations are
// done. The row's name becomes the file's name in the directory found here, so names must stay
// unique or one picture would replace another. When the variable is unset or empty, a folder under
// the system's temporary directory is used and created if needed.
QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestAccountGallery : public QObject {
    Q_OBJECT
    WithdrawalFixture f;

    // Takes the line by value and adds the signed-in user's id, so it can be called only after
    // sign-in.
    void addLine(QJsonObject line) {
        line.insert("userId", f.userId());
        QVERIFY(!f.sim->control("POST", "/transaction", line).isUndefined());
    }

    // One line of every kind the page tells apart, oldest first.
    void fillHistory() {
        // All lines fall on one day, two days back, so the range scene can choose that single day
        // and still find them.
        const QString day = QDate::currentDate().addDays(-2).toString(Qt::ISODate);
        // Joins the day and a clock time into an ISO timestamp without a zone, such as the day
        // followed by T09:12:00.
        const auto at = [&day](const char* time) { return day + "T" + time; };
        addLine({{"type", "DEPOSIT"},
                 {"amount", 250},
                 {"description", "Deposit via BTC"},
                 {"createdAt", at("09:12:00")}});
        addLine({{"type", "TRANSFER"},
                 {"amount", 100},
                 {"direction", "OUT"},
                 {"description", "Wallet to account #7000002"},
                 {"createdAt", at("10:30:00")}});
        // This line carries its description inside meta instead of at the top level, so the
        // picture shows whether the card finds it there.
        addLine({{"type", "TRANSFER"},
                 {"amount", 40},
                 {"direction", "IN"},
                 {"meta", QJsonObject{{"description", "Account #7000002 to wallet"}}},
                 {"createdAt", at("11:05:00")}});
        addLine({{"type", "WITHDRAW"},
                 {"amount", 75.5},
                 {"direction", "OUT"},
                 {"description", "Withdrawal to USDTTRC20, to an address with a long label"},
                 {"status", "pending"},
                 {"createdAt", at("12:40:00")}});
        addLine({{"type", "IB_COMMISSION"},
                 {"amount", 3.2},
                 {"description", "Partner rebate EURUSD"},
                 {"createdAt", at("13:15:00")}});
        // A failed line without any description, to show what the card writes in its place.
        addLine({{"type", "CRYPTO_DEPOSIT"},
                 {"amount", 500},
                 {"status", "FAILED"},
                 {"createdAt", at("14:00:00")}});
        addLine({{"type", "DEPOSIT"},
                 {"amount", 20},
                 {"status", "ABANDONED"},
                 {"createdAt", at("15:20:00")}});
    }

    // The file is named after the current data row, and its path is the failure message if it
    // can't be written. A failed check here leaves only this helper, so render() still goes on to
    // take down the page.
    void save(QWidget* window) {
        testing::drainEvents(5);
        const QImage image = window->grab().toImage();
        const QString file =
            QDir(galleryDir()).filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
        QVERIFY2(image.save(file), qPrintable(file));
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(f.start(55));
    }
    void cleanupTestCase() { f.stop(); }

    void render_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("dark");
        // Eight scenes in two themes give 16 rows, with names such as
        // wallet_history_range_phone_dark.
        for (const char* scene : {"options", "leverage", "topup", "new_trading", "new_demo",
                                  "history", "history_range", "history_empty"})
            for (bool dark : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("wallet_%1_phone_%2")
                                             .arg(QLatin1String(scene), dark ? "dark" : "light")))
                    << QString::fromLatin1(scene) << dark;
    }

    void render() {
        QFETCH(QString, scene);
        QFETCH(bool, dark);
        // The theme is applied before any widget exists, so the page is built in its colours from
        // the start.
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        f.freshRun();
        QVERIFY(f.signInWith());
        auto nav = testing::showNavigator(QSize(390, 844));

        if (scene.startsWith("history")) {
            // The lines are added before the page is pushed, so its first load brings them in.
            // Leaving them out gives the empty history.
            if (scene != "history_empty")
                fillHistory();
            auto* page = new TransactionHistoryScreen;
            nav->push(page);
            // Once the spinner is gone the load has ended, whether it leads to cards or to the
            // empty state.
            QTRY_VERIFY(page->body() != TransactionHistoryScreen::Body::spinner);
            if (scene == "history_range") {
                QTest::mouseClick(page->findChild<QAbstractButton*>("pickRange"), Qt::LeftButton);
                QTRY_VERIFY(page->picker());
                const QDate day = QDate::currentDate().addDays(-2);
                // The same day is clicked twice, once as the start and once as the end, which
                // makes a range of one day.
                ui_kit::DateRangePicker::clickDay(page->picker(), day);
                ui_kit::DateRangePicker::clickDay(page->picker(), day);
                QTest::mouseClick(page->picker()->actionButton(1), Qt::LeftButton);
                QTRY_VERIFY(page->dateRange());
                // The deposits filter is set on top of the range, so this picture shows both at
                // work.
                QTest::mouseClick(page->findChild<QAbstractButton*>("pill_Deposits"),
                                  Qt::LeftButton);
            }
            save(nav.get());
        } else {
            auto* page = new WalletScreen;
            nav->push(page);
            QTRY_COMPARE(page->view(), WalletScreen::View::accounts);
            // These scenes belong to the demo tab; the others stay on the trading tab the page
            // opens with.
            const bool demo = scene == "options" || scene == "topup" || scene == "new_demo";
            if (demo) {
                auto* tabs = page->findChild<ui_kit::SegmentedTabs*>("accountTabs");
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
                QTRY_VERIFY(!tabs->isAnimating());
            }
            const qint64 demoId = f.accountId("DEMO");
            // The sheets and dialogs are opened by direct calls rather than through a card, so the
            // leverage they show is the one passed here and not read from the account.
            if (scene == "options")
                page->showAccountOptions(demoId, false, 200, true);
            if (scene == "leverage")
                page->showLeverageModal(f.accountId("STANDARD"), 100);
            if (scene == "topup")
                page->showTopUpModal(demoId);
            if (scene == "new_trading" || scene == "new_demo")
                page->showCreateAccountModal(demo);
            if (scene == "new_trading") {
                // Standard is the choice a new sheet starts with, so Raw Spread is tapped to show
                // a selection that was made by hand.
                for (auto* card :
                     page->createAccountSheet()->content()->findChildren<QAbstractButton*>(
                         "accountTypeCard"))
                    if (card->text() == "Raw Spread")
                        QTest::mouseClick(card, Qt::LeftButton);
                // The selection fades in over 150 ms.
                QTRY_VERIFY(std::ranges::all_of(
                    page->createAccountSheet()->content()->findChildren<QVariantAnimation*>(),
                    [](QVariantAnimation* a) {
                        // The animations are looked up anew on every try, so one that starts late
                        // is waited for as well. With no animation at all the condition holds at
                        // once.
                        return a->state() == QAbstractAnimation::Stopped;
                    }));
            }
            save(nav.get());
        }
        // The window and its page go before the fixture ends the run, and the events in between
        // carry out their queued deletions. The next row then begins without a page left over.
        nav.reset();
        testing::drainEvents();
        f.finish();
    }
};

BRENVOX_TEST_MAIN(TestAccountGallery)

} // namespace account_gallery_suite

#include "tst_account_gallery.moc"
