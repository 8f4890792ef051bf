// The wallet page's crypto deposit offscreen at 390 x 844 against the stand-in: the sheet and
// its amount check, the request, the payment details with a QR code that reads back as the
// address, the pending deposit in the preference store with its banner and 24-hour limit, the
// 20-second poll that settles it by its own transaction only, and a deposit left by another
// user of the machine.
//
// The QR code is read back with the zbar library: only a real decoder shows that the painted
// modules, margin and scaling make a symbol a phone camera can read.

#include "app/navigator.h"
#include "platform/clipboard.h"
#include "platform/preferences.h"
#include "platform/qr_image.h"
#include "providers/wallet_data.h"
#include "screens/wallet/wallet_screen.h"
#include "services/action_outcome.h"
#include "support/resend_pauses.h"
#include "support/short_deadlines.h"
#include "support/suite_registry.h"
#include "wallet/withdrawal_fixture.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <zbar.h>

namespace deposit_flow_suite {

using namespace std::chrono_literals;
using namespace withdrawal_testing;
using View = WalletScreen::View;

namespace {

const QString depositPath = QStringLiteral("/wallet/deposit");
const QString storeKey = QStringLiteral("active_deposit_v1");

// Every QR symbol zbar finds in the picture.
QStringList decodeQr(const QImage& picture) {
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // The symbol's bytes as they are, not converted from a guessed character set.
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    zbar::Image image(unsigned(gray.width()), unsigned(gray.height()), "Y800", pixels.constData(),
                      unsigned(pixels.size()));
    scanner.scan(image);
    QStringList found;
    for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol)
        found << QString::fromUtf8(symbol->get_data());
    image.set_data(nullptr, 0);
    return found;
}

QString storedText() {
    return platform::Preferences::instance().getString(storeKey).value_or(QString());
}

QStringList storedKeys() {
    QStringList keys;
    static const QRegularExpression key(QStringLiteral("\"(\\w+)\":"));
    for (const auto& m : key.globalMatch(storedText()))
        keys << m.captured(1);
    return keys;
}

} // namespace

class TestDepositFlow : public QObject {
    Q_OBJECT

    WithdrawalFixture f;
    std::unique_ptr<Navigator> nav;
    QPointer<WalletScreen> page;

    void open() {
        page = new WalletScreen;
        nav->push(page);
        QTRY_COMPARE(page->view(), View::accounts);
    }

    void tapDeposit() {
        QAbstractButton* action = visibleButton(page, "depositAction");
        QVERIFY(action);
        QTest::mouseClick(action, Qt::LeftButton);
        testing::drainEvents();
    }
    bool sheetOpen() const { return page->depositSheet() && !page->depositSheet()->isFinished(); }
    bool detailsOpen() const {
        return page->paymentDetails() && !page->paymentDetails()->isFinished();
    }

    // Opens the sheet, picks the coin by its label, types the amount and taps Generate.
    void generate(const QString& amount, const QString& coin = QStringLiteral("USDT (Tron)")) {
        tapDeposit();
        QVERIFY(sheetOpen());
        QWidget* content = page->depositSheet()->content();
        auto* coins = content->findChild<QComboBox*>("depositCoin");
        coins->setCurrentIndex(coins->findText(coin));
        QVERIFY(coins->currentIndex() >= 0);
        content->findChild<QLineEdit*>("depositAmount")->setText(amount);
        QTest::mouseClick(content->findChild<QAbstractButton*>("generateAddress"), Qt::LeftButton);
    }

    // Makes a deposit of 50 through the page and hides its details.
    QJsonObject depositAndHide() {
        generate("50");
        [&] { QTRY_VERIFY(detailsOpen()); }();
        QTest::mouseClick(page->paymentDetails()->findChild<QAbstractButton*>("hidePayment"),
                          Qt::LeftButton);
        testing::drainEvents();
        return QJsonDocument::fromJson(storedText().toUtf8()).object();
    }

    QString detailText(const char* name) const {
        auto* label = page->paymentDetails()->findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }
    bool bannerShown() const {
        auto* banner = page->findChild<QWidget*>("pendingDepositBanner");
        return banner && banner->isVisible();
    }
    QString bannerDetail() const {
        return page->findChild<QLabel*>("pendingDepositDetail")->text();
    }

    void storeDeposit(qint64 walletId, qint64 ageMs, const QJsonValue& transactionId = 77) {
        const QJsonObject record{{"walletId", walletId},
                                 {"transactionId", transactionId},
                                 {"payAddress", tronAddress()},
                                 {"payAmount", 12.5},
                                 {"currency", "usdttrc20"},
                                 {"createdAt", QDateTime::currentMSecsSinceEpoch() - ageMs}};
        platform::Preferences::instance().setString(
            storeKey, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(f.start(52));
    }
    void init() {
        f.freshRun();
        nav = testing::showNavigator(QSize(390, 844));
    }
    void cleanup() {
        SnackBar::clear(nav.get());
        nav.reset();
        testing::drainEvents();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- The QR image ------------------------------------------------------------------------

    // The version follows the length in byte mode at level L (17, 32 and 53 bytes fill
    // versions 1 to 3), and the tile reads back as exactly the text.
    void qrCodesReadBackExactly() {
        QCOMPARE(platform::qrModules(QString(17, 'A')).width(), 21);
        QCOMPARE(platform::qrModules(QString(18, 'A')).width(), 25);
        QCOMPARE(platform::qrModules(tronAddress()).width(), 29);
        QVERIFY(platform::qrModules(QString()).isNull());
        for (const QString& text : {tronAddress(), QStringLiteral("bc1q memo=ä?&x")}) {
            const QImage tile = platform::qrTile(text);
            QCOMPARE(tile.size(), QSize(160, 160));
            // A white margin of 10 and the finder pattern's black corner right inside it.
            QCOMPARE(tile.pixel(9, 9), qRgb(255, 255, 255));
            QCOMPARE(tile.pixel(10, 10), qRgb(0, 0, 0));
            QCOMPARE(tile.pixel(150, 150), qRgb(255, 255, 255));
            QCOMPARE(decodeQr(tile), QStringList({text}));
        }
    }

    // --- Making a deposit --------------------------------------------------------------------

    void aDepositShowsItsPaymentAndIsStored() {
        QVERIFY(f.signInWith());
        open();
        tapDeposit();
        QVERIFY(sheetOpen());
        auto* coins = page->depositSheet()->content()->findChild<QComboBox*>("depositCoin");
        QCOMPARE(coins->count(), 9);
        QCOMPARE(coins->currentText(), QString("USDT (Tron)"));
        page->depositSheet()->close();
        testing::drainEvents();

        generate("50");
        QTRY_VERIFY(detailsOpen());
        QVERIFY(!sheetOpen());
        QCOMPARE(f.sim->lastRequest(depositPath)["body"].toString(),
                 QString("{\"accountId\":%1,\"amountUsd\":50,\"cryptoCurrency\":\"usdttrc20\"}")
                     .arg(f.walletId()));
        const QJsonObject stored = QJsonDocument::fromJson(storedText().toUtf8()).object();
        QCOMPARE(storedKeys(), QStringList({"walletId", "transactionId", "payAddress", "payAmount",
                                            "currency", "createdAt"}));
        QCOMPARE(stored["walletId"].toInteger(), f.walletId());
        QVERIFY(stored["transactionId"].toInteger() > 0);

        QCOMPARE(detailText("paymentTitle"), QString("Send Payment"));
        bool warned = false;
        for (auto* label : page->paymentDetails()->findChildren<QLabel*>())
            warned = warned || label->text() == "SEND EXACTLY";
        QVERIFY(warned);
        QVERIFY(detailText("paymentAmount").endsWith(" USDTTRC20"));
        QCOMPARE(detailText("paymentAmount").section(' ', 0, 0).toDouble(),
                 stored["payAmount"].toDouble());
        // What the dialog paints decodes to the shown address.
        const QString address = stored["payAddress"].toString();
        QCOMPARE(page->paymentDetails()->findChild<QLabel*>("paymentAddress")->toolTip(), address);
        QWidget* qr = page->paymentDetails()->findChild<QWidget*>("depositQr");
        QCOMPARE(decodeQr(qr->grab().toImage()), QStringList({address}));

        // Neither Escape nor a tap outside closes it.
        QTest::keyClick(page->paymentDetails(), Qt::Key_Escape);
        QTest::mouseClick(page->paymentDetails(), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(detailsOpen());

        QTest::mouseClick(page->paymentDetails()->findChild<QAbstractButton*>("copyAmount"),
                          Qt::LeftButton);
        QCOMPARE(snackText(page), QString("Amount copied!"));
        QCOMPARE(platform::clipboard::text(), detailText("paymentAmount").section(' ', 0, 0));
        QTest::mouseClick(page->paymentDetails()->findChild<QAbstractButton*>("copyAddress"),
                          Qt::LeftButton);
        QCOMPARE(snackText(page), QString("Address copied!"));
        QCOMPARE(platform::clipboard::text(), address);

        QTest::mouseClick(page->paymentDetails()->findChild<QAbstractButton*>("hidePayment"),
                          Qt::LeftButton);
        testing::drainEvents();
        QVERIFY(!detailsOpen());
        QVERIFY(bannerShown());
        QCOMPARE(bannerDetail(), QString("%1 USDTTRC20 • tap to view payment")
                                     .arg(detailText("paymentAmount").section(' ', 0, 0)));

        // With a deposit pending, Deposit and the banner bring its details back.
        tapDeposit();
        QVERIFY(detailsOpen());
        QVERIFY(!sheetOpen());
        QTest::mouseClick(page->paymentDetails()->findChild<QAbstractButton*>("hidePayment"),
                          Qt::LeftButton);
        QTest::mouseClick(page->findChild<QAbstractButton*>("pendingDepositBanner"),
                          Qt::LeftButton);
        testing::drainEvents();
        QVERIFY(detailsOpen());
    }

    void amountsBelowTheMinimumSendNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("snack");
        QTest::newRow("a cent short") << "9.99"
                                      << "Minimum deposit is $10";
        QTest::newRow("empty") << ""
                               << "Minimum deposit is $10";
        QTest::newRow("letters") << "abc"
                                 << "Minimum deposit is $10";
        QTest::newRow("fraction of a cent") << "10.001"
                                            << "Amounts are limited to whole cents";
    }
    void amountsBelowTheMinimumSendNothing() {
        QFETCH(QString, typed);
        QFETCH(QString, snack);
        QVERIFY(f.signInWith());
        open();
        generate(typed);
        testing::drainEvents();
        QCOMPARE(snackText(page), snack);
        QVERIFY(sheetOpen());
        QVERIFY(f.sim->lastRequest(depositPath).isEmpty());
    }

    void exactlyTheMinimumIsAccepted() {
        QVERIFY(f.signInWith());
        open();
        generate("10", "Bitcoin (BTC)");
        QTRY_VERIFY(detailsOpen());
        QVERIFY(detailText("paymentAmount").endsWith(" BTC"));
    }

    // A reply without a usable address stores nothing; a refused request keeps the sheet.
    void unusableRepliesStoreNothing() {
        QVERIFY(f.signInWith());
        open();
        QVERIFY(f.sim->injectFault(
            {{"path", depositPath},
             {"status", 200},
             {"count", 1},
             {"body", "{\"data\":{\"payAddress\":\"Error\",\"transactionId\":5}}"}}));
        generate("10");
        QTRY_COMPARE(snackText(page), QString("Could not generate address. Minimum for usdttrc20 "
                                              "might be higher than $10.00."));
        QVERIFY(!sheetOpen());
        QVERIFY(!detailsOpen());
        QVERIFY(storedText().isEmpty());

        QVERIFY(f.sim->injectFault({{"path", depositPath},
                                    {"status", 400},
                                    {"count", 1},
                                    {"body", "{\"error\":\"Unsupported currency\"}"}}));
        generate("20");
        QTRY_COMPARE(snackText(page), QString("Deposit Failed:  Unsupported currency"));
        QVERIFY(sheetOpen());
        QVERIFY(storedText().isEmpty());
    }

    // A reply that comes after the page has gone is dropped.
    void aReplyAfterThePageWentIsDropped() {
        QVERIFY(f.signInWith());
        open();
        const qint64 hold = f.sim->hold(depositPath, "POST", 1);
        generate("50");
        QVERIFY(f.sim->waitUntilHeld(hold));
        nav->pop();
        QTRY_VERIFY(!page);
        QCOMPARE(f.sim->release(hold), 1);
        testing::drainEvents();
        QTest::qWait(0);
        QVERIFY(storedText().isEmpty());
    }

    // A deposit request whose answer does not come while the back end stays silent for it: the
    // page keeps saying that its result is unknown, and once the back end answers for the
    // attempt it shows the payment address that answer holds; one deposit is made.
    void aDepositLearnedLaterShowsItsPayment() {
        const testing::ResendPauses pauses(200ms, 1s);
        QVERIFY(f.signInWith());
        open();
        const qint64 held = f.sim->hold(depositPath, "POST", 100);
        testing::ShortDeadlines deadlines;
        generate("50");
        QVERIFY(f.sim->waitUntilHeld(held));
        deadlines.restore();
        const QString unknown = outcome::stillUnknown("Deposit request");
        QTRY_COMPARE_WITH_TIMEOUT(snackText(page), unknown, 10000);
        QVERIFY(f.sim->waitUntilHeld(held, 2));
        QCOMPARE(snackText(page), unknown);
        QVERIFY(!detailsOpen());
        QVERIFY(storedText().isEmpty());

        QVERIFY(f.sim->release(held) >= 2);
        QTRY_VERIFY_WITH_TIMEOUT(detailsOpen(), 10000);
        QVERIFY(!sheetOpen());
        QVERIFY(!snackText(page).startsWith("Result unknown"));
        const QJsonObject stored = QJsonDocument::fromJson(storedText().toUtf8()).object();
        QCOMPARE(page->paymentDetails()->findChild<QLabel*>("paymentAddress")->toolTip(),
                 stored["payAddress"].toString());
        int deposits = 0;
        const QJsonArray moves =
            testing::await(ApiService::instance().getWalletTransactions(f.userId()))
                .value_or(QJsonArray{});
        for (const QJsonValue& move : moves)
            deposits += move["id"].toInteger() == stored["transactionId"].toInteger() ? 1 : 0;
        QCOMPARE(deposits, 1);
        QCOMPARE(moves.size(), 1);
    }

    // --- Cancelling and the poll -------------------------------------------------------------

    void cancelAsksFirst() {
        QVERIFY(f.signInWith());
        open();
        depositAndHide();
        tapDeposit();
        QTest::mouseClick(page->paymentDetails()->findChild<QAbstractButton*>("cancelPayment"),
                          Qt::LeftButton);
        auto* question = nav->findChild<ui_kit::ConfirmDialog*>("cancelPaymentQuestion");
        QVERIFY(question);
        QTest::mouseClick(question->actionButton(0), Qt::LeftButton); // Keep
        testing::drainEvents();
        QVERIFY(detailsOpen());
        QVERIFY(!storedText().isEmpty());
        QTest::mouseClick(page->paymentDetails()->findChild<QAbstractButton*>("cancelPayment"),
                          Qt::LeftButton);
        for (auto* q : nav->findChildren<ui_kit::ConfirmDialog*>("cancelPaymentQuestion"))
            if (!q->isFinished())
                QTest::mouseClick(q->actionButton(1), Qt::LeftButton); // Cancel payment
        testing::drainEvents();
        QVERIFY(!detailsOpen());
        QVERIFY(storedText().isEmpty());
        QVERIFY(!bannerShown());
        QVERIFY(!page->isDepositPollRunning());
    }

    void thePollSettlesTheDeposit_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("snack");
        QTest::newRow("completed") << "COMPLETED"
                                   << "Deposit credited! Pull to refresh balance.";
        QTest::newRow("abandoned") << "ABANDONED"
                                   << "Deposit cancelled.";
        QTest::newRow("failed") << "FAILED"
                                << "";
    }
    void thePollSettlesTheDeposit() {
        QFETCH(QString, status);
        QFETCH(QString, snack);
        QVERIFY(f.signInWith());
        open();
        const QJsonObject stored = depositAndHide();
        SnackBar::clear(nav.get());
        // Still pending: the tick leaves it.
        f.clock->advance(20s);
        testing::drainEvents();
        QTRY_VERIFY(!f.sim->lastRequest("/history/wallet").isEmpty());
        QVERIFY(bannerShown());
        // The payment details open again while the deposit ends.
        tapDeposit();
        QTRY_VERIFY(detailsOpen());
        QVERIFY(!f.sim
                     ->control("POST", "/deposit",
                               {{"transactionId", stored["transactionId"]}, {"status", status}})
                     .isUndefined());
        f.clock->advance(20s);
        QTRY_VERIFY(storedText().isEmpty());
        QVERIFY(!bannerShown());
        // An ended deposit no longer says it waits for the blockchain.
        QTRY_VERIFY(!detailsOpen());
        QVERIFY(!testing::visibleTexts(nav.get()).join('\n').contains("Waiting for blockchain"));
        QCOMPARE(snackText(page), snack);
        QVERIFY(!page->isDepositPollRunning());
    }

    // --- The stored deposit at page start ----------------------------------------------------

    void aStoredDepositOlderThanADayIsRemoved_data() {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("kept");
        QTest::newRow("almost a day") << qint64(24 * 3600 * 1000 - 60000) << true;
        QTest::newRow("a day and a millisecond") << qint64(24 * 3600 * 1000 + 1) << false;
    }
    void aStoredDepositOlderThanADayIsRemoved() {
        QFETCH(qint64, ageMs);
        QFETCH(bool, kept);
        QVERIFY(f.signInWith());
        storeDeposit(f.walletId(), ageMs);
        open();
        QCOMPARE(!storedText().isEmpty(), kept);
        QCOMPARE(bannerShown(), kept);
        if (kept)
            QCOMPARE(bannerDetail(), QString("12.5 USDTTRC20 • tap to view payment"));
    }

    // A stored value that does not read as a deposit is kept as it is and shows nothing.
    void anUnreadableStoredDepositIsKept() {
        QVERIFY(f.signInWith());
        platform::Preferences::instance().setString(storeKey, "[1,2]");
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^\\[wallet_screen\\] swallowed"));
        open();
        QVERIFY(!bannerShown());
        QCOMPARE(storedText(), QString("[1,2]"));
        tapDeposit();
        QVERIFY(sheetOpen());
    }

    // Another user's deposit on this machine is not shown, polled or cleared; Deposit opens the
    // sheet, and a new deposit replaces it.
    void anotherUsersDepositIsLeftAlone() {
        QVERIFY(f.signInWith());
        storeDeposit(f.walletId() + 1000, 1000);
        const QString theirs = storedText();
        open();
        QVERIFY(!bannerShown());
        f.clock->advance(20s);
        testing::drainEvents();
        QVERIFY(f.sim->lastRequest("/history/wallet").isEmpty());
        QCOMPARE(storedText(), theirs);
        tapDeposit();
        QVERIFY(sheetOpen());
        QVERIFY(!detailsOpen());
        page->depositSheet()->close();
        testing::drainEvents();
        const QJsonObject mine = depositAndHide();
        QCOMPARE(mine["walletId"].toInteger(), f.walletId());
        QVERIFY(bannerShown());
    }

    // A deposit whose transaction id is missing keeps its banner: nothing can settle it, not
    // even another transaction whose id does not read as a number either.
    void aDepositWithoutItsTransactionStaysPending() {
        QVERIFY(f.signInWith());
        storeDeposit(f.walletId(), 1000, "not-a-number");
        open();
        QVERIFY(bannerShown());
        // Another deposit of this user is completed on the back end.
        const auto other =
            testing::await(ApiService::instance().createDeposit(f.walletId(), "btc", 20));
        QVERIFY(other);
        QVERIFY(
            !f.sim->control("POST", "/deposit", {{"transactionId", other->value("transactionId")}})
                 .isUndefined());
        f.clock->advance(20s);
        f.clock->advance(20s);
        testing::drainEvents();
        QVERIFY(bannerShown());
        QVERIFY(!storedText().isEmpty());
        QCOMPARE(snackText(page), QString());
    }
};

BRENVOX_TEST_MAIN(TestDepositFlow)

} // namespace deposit_flow_suite

#include "tst_deposit_flow.moc"
