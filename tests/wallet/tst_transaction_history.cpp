// The wallet's transaction history offscreen at 390 x 844 against the stand-in: opened from the
// wallet page, the cards of real deposits, transfers, withdrawals and commissions, the pills and
// the range of days, pull-to-refresh and the empty and failure states.

#include "app/app_colors.h"
#include "app/navigator.h"
#include "providers/theme_provider.h"
#include "screens/wallet/transaction_history_screen.h"
#include "screens/wallet/wallet_screen.h"
#include "screens/wallet/withdrawal_widgets.h"
#include "support/suite_registry.h"
#include "wallet/withdrawal_fixture.h"
#include "widgets/date_range_picker.h"
#include "widgets/modal_dialogs.h"
#include "widgets/pull_to_refresh.h"

#include <QLabel>
#include <QLocale>

namespace transaction_history_suite {

using namespace withdrawal_testing;
using Body = TransactionHistoryScreen::Body;

namespace {

// The path as f.sim knows it. One test looks up the last request under it, one holds a request to
// it and one makes it fail, so it has to match the path the page really asks for.
const QString historyPath = QStringLiteral("/history/wallet");

// What one card shows.
struct CardText {
    QString title;
    // Taken from the label's fullText property, not from its text(), so the comparison does not
    // depend on what the label itself currently displays.
    QString subtitle;
    QString date;
    QString amount;
    // The palette's WindowText colour, which tests compare with AppColors::current(); the theme
    // therefore has to be the same when the card is read and when it is compared.
    QColor amountColor;
    QString status;
};

} // namespace

// Each test puts records into f.sim for the signed-in user, opens the page with open() or
// openFromWallet(), and then reads back what the visible cards show. QtTest runs init() and
// cleanup() around each test and each data row, so both rows of emptyStates start with a new
// navigator and a new sign-in.
class TestTransactionHistory : public QObject {
    Q_OBJECT

    WithdrawalFixture f;
    // Holds the pages pushed during one test. cleanup() resets it before the fixture finishes, and
    // init() makes the next one.
    std::unique_ptr<Navigator> nav;
    // Set by open() and openFromWallet(). The helpers below use it without a check, so one of
    // those two has to run first. As a QPointer it turns null once the page is destroyed.
    QPointer<TransactionHistoryScreen> page;

    // Opens the page the way the wallet page does and waits for its list.
    void openFromWallet() {
        auto* wallet = new WalletScreen;
        nav->push(wallet);
        QTRY_COMPARE(wallet->view(), WalletScreen::View::accounts);
        // Forgets the requests made so far, among them those of the wallet page, so that a later
        // lastRequest() can find only what was sent from the tap on the history button onwards.
        f.sim->control("POST", "/requests/clear");
        QTest::mouseClick(wallet->findChild<QAbstractButton*>("historyButton"), Qt::LeftButton);
        page = qobject_cast<TransactionHistoryScreen*>(nav->currentWidget());
        QVERIFY(page);
        // Waits for the end of the spinner rather than for a list, so the same wait also serves
        // pages that end up empty.
        QTRY_VERIFY(page->body() != Body::spinner);
    }
    // Skips the wallet page and its requests, for tests that care about the history page alone.
    void open() {
        page = new TransactionHistoryScreen;
        nav->push(page);
        QTRY_VERIFY(page->body() != Body::spinner);
    }

    // Reads the cards from the widgets on each call, so the result reflects the filter in force at
    // that moment. Pending events run first, because the page rebuilds what it shows a turn after
    // its state has changed.
    QList<CardText> cards() const {
        testing::drainEvents();
        QList<CardText> out;
        for (QWidget* card : page->findChildren<QWidget*>("transactionCard")) {
            // Asks whether the card would be visible if the page were, so cards hidden inside the
            // page are left out of the result.
            if (!card->isVisibleTo(page))
                continue;
            auto* amount = card->findChild<QLabel*>("transactionAmount");
            out << CardText{
                card->findChild<QLabel*>("transactionTitle")->text(),
                card->findChild<QLabel*>("transactionSubtitle")->property("fullText").toString(),
                card->findChild<QLabel*>("transactionDate")->text(),
                amount->text(),
                amount->palette().color(QPalette::WindowText),
                card->findChild<QLabel*>("statusBadge")->text()};
        }
        return out;
    }
    // Goes through cards() anew on each call, which is what lets QTRY_COMPARE poll it until a late
    // answer has reached the page.
    QStringList titles() const {
        QStringList out;
        for (const CardText& c : cards())
            out << c.title;
        return out;
    }
    QStringList amounts() const {
        QStringList out;
        for (const CardText& c : cards())
            out << c.amount;
        return out;
    }
    // Finds the pill by its object name, "pill_" plus the label, so the argument has to match that
    // name exactly, as in "pill_Withdrawals".
    void tapPill(const QString& label) {
        QTest::mouseClick(page->findChild<QAbstractButton*>("pill_" + label), Qt::LeftButton);
    }
    // Works through the picker as a user does: open it, tap both days, confirm. For a single day
    // the same date is passed twice and tapped twice. Call it with no range set, as otherwise the
    // closing wait is met at once and proves nothing.
    void pickRange(QDate first, QDate last) {
        QTest::mouseClick(page->findChild<QAbstractButton*>("pickRange"), Qt::LeftButton);
        QTRY_VERIFY(page->picker());
        ui_kit::DateRangePicker::clickDay(page->picker(), first);
        ui_kit::DateRangePicker::clickDay(page->picker(), last);
        QTest::mouseClick(page->picker()->actionButton(1), Qt::LeftButton);
        QTRY_VERIFY(page->dateRange().has_value());
    }
    // Records a transaction for the user signed in at the time of the call. The id is inserted
    // last and would replace a userId in the given line. Sign in first, then add.
    void addLine(const QJsonObject& line) {
        QJsonObject body = line;
        body.insert("userId", f.userId());
        QVERIFY(!f.sim->control("POST", "/transaction", body).isUndefined());
    }
    // Gives the date text a card should show for a server time. With a local zone one hour ahead
    // of UTC, "2025-05-03T12:00:00Z" becomes "May 03, 13:00". The fixed English locale keeps the
    // month name independent of the machine.
    static QString localDate(const QString& iso) {
        return QLocale(QLocale::English)
            .toString(QDateTime::fromString(iso, Qt::ISODateWithMs).toLocalTime(), "MMM dd, HH:mm");
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(f.start(54));
    }
    void init() {
        f.freshRun();
        nav = testing::showNavigator(QSize(390, 844));
        QVERIFY(f.signInWith());
    }
    void cleanup() {
        // The pages go first, and the events left over from their destruction run before the
        // fixture closes the run.
        nav.reset();
        testing::drainEvents();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // A deposit, a transfer to an account, a withdrawal and a partner commission, as the
    // stand-in records them, newest first.
    void realTransactions() {
        const qint64 wallet = f.walletId();
        const auto deposit =
            testing::await(ApiService::instance().createDeposit(wallet, "btc", 100));
        QVERIFY(deposit);
        // Completes the deposit by its transactionId, which is why its card reads COMPLETED
        // further down. The 100 covers the 25 and the 20 that leave the wallet afterwards.
        QVERIFY(
            !f.sim
                 ->control("POST", "/deposit", {{"transactionId", deposit->value("transactionId")}})
                 .isUndefined());
        QVERIFY(testing::await(ApiService::instance().universalTransfer(
            wallet, f.user["accounts"][1]["id"].toInteger(), 25)));
        const qint64 address = f.approvedAddress(tronAddress());
        QVERIFY(testing::await(ApiService::instance().withdrawFunds(wallet, address, 20)));
        // Added last, so it is the newest line and becomes card 0. Its type has no title of its
        // own and shows as "Transaction", which leaves the description to tell it apart.
        addLine({{"type", "IB_COMMISSION"}, {"amount", 3.2}, {"description", "Partner rebate"}});

        openFromWallet();
        QCOMPARE(f.sim->lastRequest(historyPath)["query"].toObject()["userId"].toString(),
                 QString::number(f.userId()));
        // The completed deposit also earned its deposit bonus, a line of its own.
        QCOMPARE(titles(), QStringList({"Transaction", "Withdraw", "Transfer Out", "Transaction",
                                        "Deposit"}));
        const QList<CardText> shown = cards();
        // The same list read directly, since the creation times are those of the run and cannot be
        // written down here. Its indexes match the cards: 4 is the deposit, the oldest line.
        const QJsonArray sent =
            *testing::await(ApiService::instance().getWalletTransactions(f.userId()));
        const CardText& depositCard = shown.at(4);
        QCOMPARE(depositCard.amount, QString("+$100.00"));
        QCOMPARE(depositCard.amountColor, AppColors::current().positive);
        QCOMPARE(depositCard.date, localDate(sent.at(4)["created_at"].toString()));
        QCOMPARE(depositCard.status, QString("COMPLETED"));
        const CardText& transfer = shown.at(2);
        // Money going out carries no sign and the ordinary text colour, in contrast to the
        // green-toned "+$100.00" of the deposit.
        QCOMPARE(transfer.amount, QString("$25.00"));
        QCOMPARE(transfer.amountColor, AppColors::current().textPrimary);
        QCOMPARE(shown.at(1).amount, QString("$20.00"));
        QCOMPARE(shown.at(1).status, QString("PENDING"));
        QCOMPARE(shown.at(0).subtitle, QString("Partner rebate"));

        tapPill("Commission");
        QCOMPARE(titles(), QStringList{"Transaction"});
        tapPill("Withdrawals");
        QCOMPARE(titles(), QStringList{"Withdraw"});
        tapPill("Deposits");
        QCOMPARE(titles(), QStringList({"Transaction", "Deposit"}));
        // The bonus of 10 is listed under Deposits although its card is titled "Transaction": the
        // pill and the title judge the type by different rules.
        QCOMPARE(amounts(), QStringList({"+$10.00", "+$100.00"}));
        tapPill("Transfers");
        QCOMPARE(titles(), QStringList{"Transfer Out"});
        QCOMPARE(page->selectedTab(), int(wallet::txTransfers));
    }

    // The range keeps 3 May whole, local time; the pill and the range change independently.
    void pillsAndRange() {
        // Times without a zone count as local. The four lines surround 3 May: the second before
        // it, its last minute, its noon and the midnight that ends it. The amounts 1 to 4 identify
        // them in the comparisons.
        addLine({{"type", "DEPOSIT"}, {"amount", 1}, {"createdAt", "2025-05-02T23:59:59"}});
        addLine({{"type", "DEPOSIT"}, {"amount", 2}, {"createdAt", "2025-05-03T23:59:30"}});
        addLine({{"type", "TRANSFER"}, {"amount", 3}, {"createdAt", "2025-05-03T12:00:00"}});
        addLine({{"type", "DEPOSIT"}, {"amount", 4}, {"createdAt", "2025-05-04T00:00:00"}});
        open();
        // The order is that of adding, latest first, not that of createdAt: the transfer of 3 at
        // noon stands above the deposit of 2 made at 23:59:30. A transfer without a direction
        // counts as incoming, hence its plus.
        QCOMPARE(amounts(), QStringList({"+$4.00", "+$3.00", "+$2.00", "+$1.00"}));
        auto* calendar = page->findChild<wallet::GlyphButton*>("pickRange");
        auto* clear = page->findChild<QAbstractButton*>("clearRange");
        // The calendar's colour tells whether a range is set: textPrimary without one, info with
        // one.
        QCOMPARE(calendar->color(), AppColors::current().textPrimary);
        QVERIFY(!clear->isVisible());

        pickRange(QDate(2025, 5, 3), QDate(2025, 5, 3));
        QCOMPARE(amounts(), QStringList({"+$3.00", "+$2.00"}));
        QCOMPARE(calendar->color(), AppColors::current().info);
        QVERIFY(clear->isVisible());

        tapPill("Deposits");
        // Both filters have to pass. The 3 lies in the range but is a transfer; the 1 and the 4
        // are deposits outside the range.
        QCOMPARE(amounts(), QStringList{"+$2.00"});
        QVERIFY(page->dateRange().has_value());

        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(!page->dateRange());
        QCOMPARE(page->selectedTab(), int(wallet::txDeposits));
        // Clearing the range brings back the deposits of 4 and 1, while the transfer of 3 stays
        // out because the Deposits pill is still selected.
        QCOMPARE(amounts(), QStringList({"+$4.00", "+$2.00", "+$1.00"}));
        QVERIFY(!clear->isVisible());

        // A picker dismissed keeps what was there.
        QTest::mouseClick(calendar, Qt::LeftButton);
        QTRY_VERIFY(page->picker());
        page->picker()->finish();
        testing::drainEvents();
        QVERIFY(!page->dateRange());
    }

    // The pills' strip shows the page behind it in the light theme too, not a dark band.
    void theFilterStripSitsOnThePage() {
        auto& theme = state::ProviderScope::current().notifier(themeProvider);
        QVERIFY(theme.setTheme(appearance::alwaysLight));
        open();
        auto* strip = page->findChild<QWidget*>("typePills");
        QTRY_VERIFY(strip && strip->isVisible());
        testing::drainEvents();
        const QImage shot = page->grab().toImage();
        // Right of the last pill.
        const QPoint end = strip->mapTo(page, QPoint(strip->width() - 4, strip->height() / 2));
        // Read while the light theme is still in force; after the switch below, current() would
        // give the dark colour.
        const QColor background = AppColors::current().pageBackground;
        // The result is kept and checked only after the theme is dark again. A failing QVERIFY
        // returns at once and would otherwise leave the light theme to the tests that follow.
        const bool light = shot.pixelColor(end) == background;
        QVERIFY(theme.setTheme(appearance::alwaysDark));
        QVERIFY2(light, qPrintable(shot.pixelColor(end).name()));
    }

    // The pull's spinner stays until the answer comes, however long it takes.
    void pullWaitsForTheAnswer() {
        open();
        QCOMPARE(page->body(), Body::empty);
        // Added after the first answer, so the page can learn of it only through the pull.
        addLine({{"type", "DEPOSIT"}, {"amount", 7}});
        // Has to be in place before the pull, so that the request is caught and its answer
        // withheld.
        const qint64 hold = f.sim->hold(historyPath, "GET", 1);
        page->pull()->refresh();
        QVERIFY(f.sim->waitUntilHeld(hold));
        testing::drainEvents(5);
        QVERIFY(page->pull()->isRefreshing());
        // The last result stays on show meanwhile.
        QCOMPARE(page->body(), Body::empty);
        QCOMPARE(f.sim->release(hold), 1);
        QTRY_VERIFY(!page->pull()->isRefreshing());
        QCOMPARE(amounts(), QStringList{"+$7.00"});
    }

    // The page reads again when it opens, also when the provider already holds a list.
    void openingReadsAgain() {
        open();
        QCOMPARE(page->body(), Body::empty);
        addLine({{"type", "WITHDRAW"}, {"amount", 12}, {"direction", "OUT"}});
        nav->pop();
        testing::drainEvents();
        open();
        // Polls, because open() can return at once with the earlier empty result still showing,
        // before the new answer arrives.
        QTRY_COMPARE(titles(), QStringList{"Withdraw"});
    }

    // No transactions, and an unreachable list, both read "No transactions found".
    void emptyStates_data() {
        QTest::addColumn<bool>("failing");
        QTest::newRow("none yet") << false;
        QTest::newRow("back end fails") << true;
    }
    void emptyStates() {
        QFETCH(bool, failing);
        // Belongs to the first user. In the failing row it would be listed if the request
        // succeeded, so an empty page there can come only from the failure.
        addLine({{"type", "DEPOSIT"}, {"amount", 5}});
        if (failing)
            f.sim->injectFault({{"path", historyPath}, {"status", 500}});
        else
            QVERIFY(f.signInWith()); // another user, without transactions
        open();
        QTRY_COMPARE(page->body(), Body::empty);
        // The page shows its body a turn after the answer has set it.
        QWidget* empty = nullptr;
        QTRY_VERIFY((empty = page->findChild<QWidget*>("emptyState")) && empty->isVisibleTo(page));
        QStringList texts;
        // Collects the text of all labels in the empty state, so an additional line, such as an
        // error message, would fail the comparison.
        for (auto* label : empty->findChildren<QLabel*>())
            texts << label->text();
        QCOMPARE(texts, QStringList{"No transactions found"});
    }

    // A user record whose id is text still lists that user's transactions.
    void aTextUserIdIsRead() {
        addLine({{"type", "DEPOSIT"}, {"amount", 9}});
        auto& auth = f.scope->notifier(authProvider);
        QJsonObject user = *auth.state().dbUser;
        user.insert("id", QString::number(f.userId()));
        // Replaces the signed-in user's record before the page opens, so the page finds the text
        // id from its first read on.
        auth.setState(auth.state().copyWith(std::nullopt, user));
        open();
        QTRY_COMPARE(page->body(), Body::list);
        QTRY_COMPARE(amounts(), QStringList{"+$9.00"});
    }
};

BRENVOX_TEST_MAIN(TestTransactionHistory)

} // namespace transaction_history_suite

#include "tst_transaction_history.moc"
