// The wallet page when the answer to an account action is lost though the back end carried it
// out, and when a read of the accounts fails: offscreen at 390 x 844 against the stand-in.

#include "app/navigator.h"
#include "providers/wallet_data.h"
#include "screens/wallet/wallet_screen.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "support/suite_registry.h"
#include "wallet/withdrawal_fixture.h"
#include "widgets/bottom_sheet.h"

#include <QComboBox>
#include <QLabel>

namespace unknown_outcomes_suite {

using namespace withdrawal_testing;
using shared_state_testing::RequestCounter;
using View = WalletScreen::View;

namespace {

const QString accountsPath = QStringLiteral("/app/accounts");

} // namespace

class TestWalletUnknownOutcomes : public QObject {
    Q_OBJECT

    WithdrawalFixture f;
    std::unique_ptr<Navigator> nav;
    QPointer<WalletScreen> page;

    void open() {
        page = new WalletScreen;
        nav->push(page);
        QTRY_COMPARE(page->view(), View::accounts);
    }
    QAbstractButton* card(qint64 id) const {
        testing::drainEvents();
        for (auto* c : page->findChildren<QAbstractButton*>("accountCard"))
            if (c->isVisibleTo(page) && c->property("accountId").toLongLong() == id)
                return c;
        return nullptr;
    }
    QString subtitleOf(qint64 id) const {
        QAbstractButton* c = card(id);
        return c ? c->findChild<QLabel*>("cardSubtitle")->text() : QString();
    }
    void optionOf(qint64 id, const QString& label) {
        QAbstractButton* tapped = card(id);
        QVERIFY(tapped);
        QTest::mouseClick(tapped, Qt::LeftButton);
        QTRY_VERIFY(page->optionsSheet());
        for (auto* row :
             page->optionsSheet()->content()->findChildren<QAbstractButton*>("optionRow")) {
            if (row->text() == label) {
                QTest::mouseClick(row, Qt::LeftButton);
                return;
            }
        }
        QFAIL(qPrintable("no option " + label));
    }
    // Starts the action on the account as the user does.
    void act(const QString& action, qint64 id) {
        if (action == "archive") {
            optionOf(id, "Archive Account");
            return;
        }
        optionOf(id, "Change Leverage");
        QTRY_VERIFY(page->leverageDialog());
        auto* choice = page->leverageDialog()->findChild<QComboBox*>("leverageChoice");
        choice->setCurrentIndex(choice->findText("1:50"));
        QTest::mouseClick(page->leverageDialog()->actionButton(1), Qt::LeftButton);
    }
    bool snackOnTop() {
        SnackBar* bar = SnackBar::current(nav.get());
        if (!bar || !bar->isVisible())
            return false;
        QWidget* top = bar->window();
        QWidget* hit = top->childAt(top->mapFromGlobal(bar->mapToGlobal(bar->rect().center())));
        return hit && (hit == bar || bar->isAncestorOf(hit));
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(f.start(67));
    }
    void init() {
        f.freshRun();
        nav = testing::showNavigator(QSize(390, 844));
        QVERIFY(f.signInWith());
    }
    void cleanup() {
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        SnackBar::clear(nav.get());
        nav.reset();
        testing::drainEvents();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // The back end carries the action out and its answer is lost: the page says that the
    // result is not known, on top; the accounts are read again before the action can be sent
    // once more, and the page then shows what the back end did.
    void aLostAnswerIsCheckedNotFailed_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("archive") << "archive"
                                 << "/app/accounts/archive";
        QTest::newRow("leverage") << "leverage"
                                  << "/app/accounts/leverage";
    }
    void aLostAnswerIsCheckedNotFailed() {
        QFETCH(QString, action);
        QFETCH(QString, path);
        open();
        const qint64 id = f.accountId(action == "archive" ? "RAW" : "STANDARD");
        const qint64 acting = f.sim->injectFault(
            {{"path", path}, {"method", "POST"}, {"kind", "hold"}, {"acting", true}, {"count", 1}});
        QVERIFY(acting > 0);
        RequestCounter sent(*f.sim, path);
        sent.arm();
        const qint64 reread = f.sim->hold(accountsPath, "GET", 1);
        ApiService::instance().mainClient().setTimeouts({std::chrono::milliseconds(2000),
                                                         std::chrono::milliseconds(2000),
                                                         std::chrono::milliseconds(300),
                                                         {}});
        act(action, id);
        QVERIFY(f.sim->waitUntilHeld(acting));
        const QString firstKey = shared_state_testing::lastKeyOn(*f.sim, path);
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);

        QVERIFY(f.sim->waitUntilHeld(reread));
        QCOMPARE(snackText(page), outcome::noAnswer("accounts"));
        QVERIFY(snackOnTop());
        // A second press while the accounts are read again sends nothing.
        act(action, id);
        testing::drainEvents();
        QVERIFY(sent.seen() >= 1);
        QCOMPARE(shared_state_testing::lastKeyOn(*f.sim, path), firstKey);

        // The back end finishes the action before the re-read is answered.
        QCOMPARE(f.sim->release(acting), 1);
        const auto done = [&] {
            const QJsonArray accounts =
                testing::await(ApiService::instance().getUserAccounts(f.userId()))
                    .value_or(QJsonArray{});
            for (const QJsonValue& a : accounts) {
                if (a["id"].toInteger() != id)
                    continue;
                return action == "archive" ? a["archived"].toBool()
                                           : a["leverage"].toInteger() == 50;
            }
            return false;
        };
        QTRY_VERIFY(done());
        QCOMPARE(f.sim->release(reread), 1);
        if (action == "archive")
            QTRY_VERIFY(!card(id));
        else
            QTRY_VERIFY(subtitleOf(id).contains(" • 1:50 • "));
        QVERIFY(!snackText(page).startsWith("Failed"));
        QVERIFY(sent.seen() >= 1);
        QCOMPARE(shared_state_testing::lastKeyOn(*f.sim, path), firstKey);
    }

    // A cycle whose accounts read fails never shows the accounts as none: before any full
    // read the page offers its retry, after one the last full read stays.
    void aFailedAccountsReadShowsNoEmptyList() {
        QVERIFY(f.sim->injectFault(
                    {{"path", accountsPath}, {"method", "GET"}, {"status", 500}, {"count", 1}}) >
                0);
        page = new WalletScreen;
        nav->push(page);
        QTRY_COMPARE(page->view(), View::retry);

        QTest::mouseClick(page->findChild<QAbstractButton*>("retryButton"), Qt::LeftButton);
        QTRY_COMPARE(page->view(), View::accounts);
        const qint64 standard = f.accountId("STANDARD");
        QVERIFY(card(standard));

        QVERIFY(f.sim->injectFault(
                    {{"path", accountsPath}, {"method", "GET"}, {"status", 500}, {"count", 1}}) >
                0);
        state::ProviderScope::current().invalidate(walletDataProvider);
        QTRY_VERIFY(f.sim->control("GET", "/faults").toObject()["faults"].toArray().isEmpty());
        testing::drainEvents(5);
        QCOMPARE(page->view(), View::accounts);
        QVERIFY(card(standard));
    }
};

BRENVOX_TEST_MAIN(TestWalletUnknownOutcomes)

} // namespace unknown_outcomes_suite

#include "tst_unknown_outcomes.moc"
