// The withdrawal-address whitelist offscreen at 390 x 844 against the stand-in: adding an
// address (trimmed, without a blank label, refused when too short or already there), the review
// states on the cards, copy, resend and remove, and the loading, error and empty views.

#include "app/navigator.h"
#include "platform/clipboard.h"
#include "screens/wallet/withdrawal_addresses_screen.h"
#include "screens/wallet/withdrawal_widgets.h"
#include "services/action_keys.h"
#include "services/api_service.h"
#include "support/suite_registry.h"
#include "wallet/withdrawal_fixture.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkRequest>

namespace addresses_page_suite {

using namespace shared_state_testing;
using namespace withdrawal_testing;
using View = WithdrawalAddressesScreen::View;

namespace {

// Listing and adding share this path and differ by method. Removing appends "/" and the id, and
// resending goes to a path below it, so a counter on the bare path sees adds and reloads but
// neither of those two.
const QString addressesPath = QStringLiteral("/app/wallet-addresses");

} // namespace

class TestAddressesPage : public QObject {
    Q_OBJECT

    WithdrawalFixture f;
    std::unique_ptr<Navigator> nav;
    // Allocated in open() and handed to the navigator. The QPointer turns null once the page is
    // deleted, so it does not dangle after cleanup() has reset nav.
    QPointer<WithdrawalAddressesScreen> page;

    // Whatever the first read should meet, such as stored addresses or a fault, must be set up
    // before this call. It returns once the view has left loading, which may mean list, empty or
    // error, so a test that depends on one of them checks it itself.
    void open() {
        page = new WithdrawalAddressesScreen;
        nav->push(page);
        QTRY_VERIFY(page->view() != View::loading);
    }

    // The cards in list order, each as its visible texts.
    QList<QWidget*> cards() const {
        // Queued events run first because the view changes a turn after the answer.
        // isVisibleTo(page) then leaves out cards in a hidden container, as during a reload, so an
        // empty result does not prove that the page holds no addresses.
        testing::drainEvents();
        QList<QWidget*> shown;
        for (QWidget* card : page->findChildren<QWidget*>("addressCard"))
            if (card->isVisibleTo(page))
                shown << card;
        return shown;
    }
    wallet::StatusChip* chipOf(QWidget* card) const {
        return card->findChild<wallet::StatusChip*>("statusChip");
    }

    // Works from whichever add button the current view shows: the empty view has its own, the list
    // view the floating one. Null means that neither was visible or that the click opened no
    // sheet.
    ui_kit::BottomSheet* openAddSheet() {
        QAbstractButton* add = visibleButton(page, "addAddressFab");
        if (!add)
            add = visibleButton(page, "emptyAddButton");
        if (!add)
            return nullptr;
        QTest::mouseClick(add, Qt::LeftButton);
        testing::drainEvents();
        return nav->findChild<ui_kit::BottomSheet*>();
    }

    QString lastBody(const QString& path) {
        return f.sim->lastRequest(path).value("body").toString();
    }

private slots:
    void initTestCase() {
        testing::prepareWidgetSuite();
        QVERIFY(f.start(51));
    }
    // Signing in comes after the reset and before the navigator, so a page opened by a test reads
    // the list of the user just signed in.
    void init() {
        f.freshRun();
        QVERIFY(f.signInWith());
        nav = testing::showNavigator(QSize(390, 844));
    }
    // aLostRemovalIsCheckedNotFailed shortens the client's timeouts, and a failed check leaves a
    // test at once, so they are put back here too. The snack bar is cleared while the navigator it
    // is looked up by still exists.
    void cleanup() {
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        SnackBar::clear(nav.get());
        nav.reset();
        testing::drainEvents();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Adding --------------------------------------------------------------------------------

    void addingAnAddressFromTheEmptyPage() {
        open();
        QCOMPARE(page->view(), View::empty);
        // The page shows its view a turn after the answer has set it.
        QTRY_VERIFY(testing::visibleTexts(page).contains("No addresses yet"));
        QVERIFY(!visibleButton(page, "addAddressFab"));

        QPointer<ui_kit::BottomSheet> sheet = openAddSheet();
        QVERIFY(sheet);
        // The choice is left untouched, so its default is what the add uses. The count pins the
        // number of networks offered and has to change along with that list.
        auto* network = sheet->content()->findChild<QComboBox*>("networkChoice");
        QCOMPARE(network->currentData().toString(), QString("usdttrc20"));
        QCOMPARE(network->count(), 9);
        sheet->content()
            ->findChild<QLineEdit*>("addressField")
            ->setText("  " + tronAddress() + " ");
        sheet->content()->findChild<QLineEdit*>("labelField")->setText("   ");
        RequestCounter adds(*f.sim, addressesPath);
        adds.arm();
        QTest::mouseClick(sheet->content()->findChild<QAbstractButton*>("submitAddress"),
                          Qt::LeftButton);
        // A closed sheet may already be deleted, which makes the QPointer null, or may still exist
        // as finished; both count as closed.
        QTRY_VERIFY(sheet.isNull() || sheet->isFinished());
        QTRY_COMPARE(adds.seen(), 2); // the add, then the reload (sent as the sheet closes)
        QTRY_COMPARE(page->view(), View::list);
        QCOMPARE(snackText(page), QString("Check your email for the confirmation link"));
        const QList<QWidget*> shown = cards();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(chipOf(shown[0])->text(), QString("Awaiting email confirmation"));
        QCOMPARE(chipOf(shown[0])->color(), AppColors::current().accent);
        // No label line for a blank label; the network's name under it.
        QVERIFY(!shown[0]->findChild<QLabel*>("addressLabel"));
        QCOMPARE(shown[0]->findChild<QLabel*>("addressNetwork")->text(), QString("USDT (Tron)"));
        QVERIFY(visibleButton(page, "addAddressFab"));
    }

    void theAddedBodyCarriesNoBlankLabel() {
        open();
        QPointer<ui_kit::BottomSheet> sheet = openAddSheet();
        sheet->content()->findChild<QLineEdit*>("addressField")->setText(" " + tronAddress('F'));
        sheet->content()->findChild<QLineEdit*>("labelField")->setText("   ");
        // Holding the POST keeps the request in flight, so its body and the button's busy state
        // can be checked without racing the answer.
        const qint64 hold = f.sim->hold(addressesPath, "POST", 1);
        QTest::mouseClick(sheet->content()->findChild<QAbstractButton*>("submitAddress"),
                          Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(hold));
        // The whole text is compared, so a label sent as an empty string or as spaces would fail
        // here, as would an untrimmed address.
        QCOMPARE(lastBody(addressesPath),
                 J("{'address':'%1','network':'usdttrc20'}").arg(tronAddress('F')));
        // The button spins and takes no second press meanwhile.
        auto* submit = sheet->content()->findChild<ui_kit::SpinnerButton*>("submitAddress");
        QVERIFY(submit->isLoading());
        QVERIFY(!submit->isEnabled());
        f.sim->release(hold);
        QTRY_VERIFY(sheet.isNull() || sheet->isFinished());
    }

    void refusedAddsKeepTheSheet_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // False where the page itself refuses the input, true where the message comes back from
        // the server.
        QTest::addColumn<bool>("sent");
        // 13 characters are typed but 9 remain after trimming, so the length that counts is the
        // trimmed one.
        QTest::newRow("nine characters after trimming") << "  123456789  "
                                                        << "Address is too short" << false;
        QTest::newRow("already submitted")
            << tronAddress() << "You have already submitted this address (status: EMAIL_PENDING)"
            << true;
        QTest::newRow("not an address of the network")
            << "0x52908400098527886E0F7030069857D2E4169EE7"
            << "This is not a valid USDTTRC20 address" << true;
    }
    void refusedAddsKeepTheSheet() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, sent);
        // Stored first, so that the "already submitted" row finds its duplicate and the final size
        // check shows that a refusal neither adds nor drops an entry.
        QVERIFY(f.addAddress(tronAddress()) > 0);
        open();
        QPointer<ui_kit::BottomSheet> sheet = openAddSheet();
        QVERIFY(sheet);
        auto* field = sheet->content()->findChild<QLineEdit*>("addressField");
        field->setText(typed);
        sheet->content()->findChild<QLineEdit*>("labelField")->setText("Cold");
        RequestCounter adds(*f.sim, addressesPath);
        adds.arm();
        QTest::mouseClick(sheet->content()->findChild<QAbstractButton*>("submitAddress"),
                          Qt::LeftButton);
        QTRY_COMPARE(snackText(page), message);
        // A refused add causes no reload: the one request is the POST alone, where a successful
        // add gives two.
        QCOMPARE(adds.seen(), sent ? 1 : 0);
        // The sheet stays with its inputs, ready for another try.
        QVERIFY(sheet && !sheet->isFinished());
        // The typed spaces are still there, so trimming applies to the value that is checked and
        // sent, not to the input field.
        QCOMPARE(field->text(), typed);
        QTRY_VERIFY(sheet->content()->findChild<QAbstractButton*>("submitAddress")->isEnabled());
        QCOMPARE(page->addresses().size(), 1);
    }

    void pasteTakesTheClipboardTrimmed() {
        open();
        QPointer<ui_kit::BottomSheet> sheet = openAddSheet();
        auto* field = sheet->content()->findChild<QLineEdit*>("addressField");
        platform::clipboard::setText("\n  " + tronAddress() + "\t ");
        QTest::mouseClick(sheet->content()->findChild<QAbstractButton*>("pasteAddress"),
                          Qt::LeftButton);
        QCOMPARE(field->text(), tronAddress());
        // An empty clipboard leaves the field alone.
        platform::clipboard::setText(QString());
        QTest::mouseClick(sheet->content()->findChild<QAbstractButton*>("pasteAddress"),
                          Qt::LeftButton);
        QCOMPARE(field->text(), tronAddress());
    }

    void theMailedLinkApprovesTheAddress() {
        const qint64 id = f.addAddress(tronAddress(), "Ledger");
        QVERIFY(id > 0);
        open();
        QCOMPARE(chipOf(cards()[0])->text(), QString("Awaiting email confirmation"));
        QString link;
        // The outbox can hold mails of other kinds. There is no break, so the last matching mail
        // supplies the link.
        for (const QJsonValue& mail : f.sim->outbox())
            if (mail["kind"].toString() == "withdrawal-address")
                link = mail["link"].toString();
        QVERIFY(!link.isEmpty());
        QVERIFY(testing::await(
            ApiService::instance().mainClient().send(QNetworkRequest(QUrl(link)), "GET")));
        QTest::mouseClick(page->findChild<QAbstractButton*>("refreshAddresses"), Qt::LeftButton);
        QTRY_COMPARE(page->view(), View::list);
        // Every try calls cards() again, so the chip belongs to a current card and not to one kept
        // from before the reload.
        QTRY_COMPARE(chipOf(cards()[0])->text(), QString("Approved"));
        QCOMPARE(chipOf(cards()[0])->color(), AppColors::current().positive);
        QCOMPARE(cards()[0]->findChild<QLabel*>("addressLabel")->text(), QString("Ledger"));
        // Only an address waiting for its e-mail offers Resend.
        QVERIFY(!cards()[0]->findChild<QAbstractButton*>("resendEmail"));
    }

    // --- The review states ---------------------------------------------------------------------

    void reviewStatesOnTheCards() {
        // One stored address and the chip expected for it. The last character keeps the addresses
        // distinct, and an unset whitelisted flag is a case of its own, different from false.
        struct Row {
            QChar last;
            const char* status;
            std::optional<bool> whitelisted;
            const char* reason;
            const char* chip;
            QColor color;
        };
        const AppColors& c = AppColors::current();
        const QColor amber(0xFFFFC107u);
        // APPROVED is complete only with whitelisted true; with false the card still waits for the
        // broker. Status matching is case-sensitive: lower-case "approved" is not recognised even
        // with whitelisted true, and is shown as written in the secondary colour.
        const std::vector<Row> rows{
            {'A', "APPROVED", false, "", "Awaiting broker approval", amber},
            {'B', "EXPORT_PENDING", {}, "", "Awaiting broker approval", amber},
            {'C', "ADMIN_REVIEW", {}, "", "Awaiting broker approval", amber},
            {'D', "approved", true, "", "approved", c.textSecondary},
            {'F',
             "REJECTED",
             {},
             "Address belongs to a sanctioned exchange",
             "Rejected",
             c.negative},
            {'G', "EXPIRED", {}, "", "Expired", c.textSecondary},
            {'H', "APPROVED", true, "", "Approved", c.positive},
        };
        // addAddress() returns the id that review() needs. The rows are stored before the page
        // opens, and the loop below relies on the cards keeping the order in which they were
        // added.
        for (const Row& row : rows)
            f.review(f.addAddress(tronAddress(row.last)), row.status, row.whitelisted, row.reason);
        open();
        const QList<QWidget*> shown = cards();
        QCOMPARE(shown.size(), int(rows.size()));
        for (int i = 0; i < shown.size(); ++i) {
            const Row& row = rows[size_t(i)];
            QCOMPARE(chipOf(shown[i])->text(), QString(row.chip));
            QCOMPARE(chipOf(shown[i])->color(), row.color);
            auto* reason = shown[i]->findChild<QWidget*>("rejectedReason");
            QCOMPARE(reason != nullptr, QString(row.status) == "REJECTED");
        }
        // Index 4 is the REJECTED row, so inserting a row before it shifts this check.
        QVERIFY(
            testing::visibleTexts(shown[4]).contains("Address belongs to a sanctioned exchange"));
    }

    // --- Copy, resend, remove ------------------------------------------------------------------

    void copyPutsTheWholeAddressOnTheClipboard() {
        f.addAddress(tronAddress());
        open();
        QWidget* card = cards()[0];
        // The label shows the first eight and last eight characters around an ellipsis, while the
        // button copies the full address, so the label's text cannot serve as the source of the
        // copy.
        QCOMPARE(card->findChild<QLabel*>("shortAddress")->text(), QString("TQn9Y2kh…w5KcbLSE"));
        QTest::mouseClick(card->findChild<QAbstractButton*>("copyAddress"), Qt::LeftButton);
        QCOMPARE(platform::clipboard::text(), tronAddress());
        QCOMPARE(snackText(page), QString("Copied"));
        QCOMPARE(SnackBar::current(page)->background(), AppColors::current().positive);
    }

    void resendMailsAgainAndReloads() {
        f.addAddress(tronAddress());
        open();
        const int mails = f.sim->outbox().size();
        RequestCounter reads(*f.sim, addressesPath);
        reads.arm();
        // A double tap sends one e-mail.
        const qint64 hold = f.sim->hold(addressesPath + "/*", "POST", 1);
        QTest::mouseDClick(cards()[0]->findChild<QAbstractButton*>("resendEmail"), Qt::LeftButton);
        QTest::mouseClick(cards()[0]->findChild<QAbstractButton*>("resendEmail"), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(hold));
        f.sim->release(hold);
        QTRY_COMPARE(snackText(page), QString("Check your email for the confirmation link"));
        QCOMPARE(f.sim->outbox().size(), mails + 1);
        // The resend goes to a path below the counted one, so this single request is the reload.
        QTRY_COMPARE(reads.seen(), 1);
    }

    void removeAsksFirst() {
        const qint64 id = f.addAddress(tronAddress());
        open();
        const QString deletePath = addressesPath + "/" + QString::number(id);
        RequestCounter deletes(*f.sim, deletePath);
        deletes.arm();
        // Cancel: nothing sent.
        QTest::mouseClick(cards()[0]->findChild<QAbstractButton*>("removeAddress"), Qt::LeftButton);
        // Button 0 cancels and button 1 confirms; the other removal tests rely on the same order.
        auto* dialog = nav->findChild<ui_kit::ConfirmDialog*>("removeAddressDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->content()->property("text").toString(), QString("TQn9Y2kh…w5KcbLSE"));
        QTest::mouseClick(dialog->actionButton(0), Qt::LeftButton);
        testing::drainEvents();
        QCOMPARE(deletes.seen(), 0);
        // Remove: DELETE, then the list is read again.
        QTest::mouseClick(cards()[0]->findChild<QAbstractButton*>("removeAddress"), Qt::LeftButton);
        // The cancelled dialog can still exist below the navigator under the same object name, and
        // findChild might return it, so the search picks the one that is not finished.
        QPointer<ui_kit::ConfirmDialog> second;
        for (auto* d : nav->findChildren<ui_kit::ConfirmDialog*>("removeAddressDialog"))
            if (!d->isFinished())
                second = d;
        QVERIFY(second);
        QTest::mouseClick(second->actionButton(1), Qt::LeftButton);
        QTRY_COMPARE(snackText(page), QString("Address removed"));
        QCOMPARE(deletes.seen(), 1);
        QCOMPARE(f.sim->lastRequest(deletePath).value("method").toString(), QString("DELETE"));
        QTRY_COMPARE(page->view(), View::empty);
    }

    void removeOfAnIdThatIsNotWholeSendsNothing() {
        f.addAddress(tronAddress());
        open();
        RequestCounter deletes(*f.sim, addressesPath + "/*");
        deletes.arm();
        // confirmDelete() is called directly with a made-up record, because the addresses stored
        // through the fixture have whole ids. The dialog still opens; the id is turned down after
        // the confirmation, with neither a request nor a message.
        page->confirmDelete(QJsonObject{{"id", "7.5"}, {"address", tronAddress()}});
        auto* dialog = nav->findChild<ui_kit::ConfirmDialog*>("removeAddressDialog");
        QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        testing::drainEvents(10);
        QCOMPARE(deletes.seen(), 0);
        QCOMPARE(snackText(page), QString());
    }

    void aFailedRemoveSaysWhy() {
        const qint64 id = f.addAddress(tronAddress());
        open();
        QVERIFY(f.sim->injectFault({{"path", addressesPath + "/" + QString::number(id)},
                                    {"status", 409},
                                    {"body", J("{'error':'Address is in use by a withdrawal'}")}}));
        QTest::mouseClick(cards()[0]->findChild<QAbstractButton*>("removeAddress"), Qt::LeftButton);
        QTest::mouseClick(
            nav->findChild<ui_kit::ConfirmDialog*>("removeAddressDialog")->actionButton(1),
            Qt::LeftButton);
        QTRY_COMPARE(snackText(page), QString("Address is in use by a withdrawal"));
        QCOMPARE(SnackBar::current(page)->background(), AppColors::current().negative);
        QCOMPARE(page->addresses().size(), 1);
    }

    // The removal is carried out but its answer is lost: the page says the result is not
    // known and reads the list again, which shows the address gone.
    void aLostRemovalIsCheckedNotFailed() {
        const qint64 id = f.addAddress(tronAddress());
        open();
        const QString deletePath = addressesPath + "/" + QString::number(id);
        // An acting hold carries out the request but keeps back its answer, which is what sets
        // this case apart from a refused removal. The count of 1 leaves a later resend unaffected.
        const qint64 acting = f.sim->injectFault({{"path", deletePath},
                                                  {"method", "DELETE"},
                                                  {"kind", "hold"},
                                                  {"acting", true},
                                                  {"count", 1}});
        QVERIFY(acting > 0);
        // Holding the reread as well stops the page between the lost answer and the fresh list, so
        // the interim message can be checked.
        const qint64 reread = f.sim->hold(addressesPath, "GET", 1);
        ApiService::instance().mainClient().setTimeouts({std::chrono::milliseconds(2000),
                                                         std::chrono::milliseconds(2000),
                                                         std::chrono::milliseconds(300),
                                                         {}});
        QTest::mouseClick(cards()[0]->findChild<QAbstractButton*>("removeAddress"), Qt::LeftButton);
        QTest::mouseClick(
            nav->findChild<ui_kit::ConfirmDialog*>("removeAddressDialog")->actionButton(1),
            Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(acting));
        // The short limits were meant for the DELETE, which is now under way. The reread is held
        // too and would risk timing out itself if they stayed in force.
        ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts);
        QVERIFY(f.sim->waitUntilHeld(reread));
        QCOMPARE(snackText(page), QString("No answer from the server — checking your addresses…"));
        QCOMPARE(f.sim->release(acting), 1);
        // Reads the list directly, past the page, until the removal shows; the page's own reread
        // has already used up the single hold on GET. The one-element fallback makes a failed read
        // count as not empty. The reread is released after this, so it finds the address gone.
        QTRY_VERIFY(testing::await(ApiService::instance().getMyWithdrawalAddresses())
                        .value_or(QJsonArray{QJsonObject{}})
                        .isEmpty());
        QCOMPARE(f.sim->release(reread), 1);
        QTRY_COMPARE(page->view(), View::empty);
        QVERIFY(!snackText(page).contains("in use"));
        // The attempt's resend learns that it was done; no notice of an unknown result stays.
        QTRY_COMPARE_WITH_TIMEOUT(ActionKeys::instance().size(), 0, 20000);
        QTRY_VERIFY(!snackText(page).startsWith("Result unknown"));
    }

    // --- Loading -------------------------------------------------------------------------------

    void aFailedLoadShowsRetryAndKeepsTheAddButton() {
        f.addAddress(tronAddress());
        open();
        QCOMPARE(page->view(), View::list);
        // Fault and hold apply to one request each, so the reload is held and then fails, while
        // the retry further down gets the real list.
        QVERIFY(f.sim->injectFault({{"path", addressesPath},
                                    {"method", "GET"},
                                    {"status", 500},
                                    {"count", 1},
                                    {"body", J("{'error':'Whitelist service unavailable'}")}}));
        const qint64 hold = f.sim->hold(addressesPath, "GET", 1);
        QTest::mouseClick(page->findChild<QAbstractButton*>("refreshAddresses"), Qt::LeftButton);
        // Cards hidden behind the spinner while the list is read again.
        QCOMPARE(page->view(), View::loading);
        QVERIFY(cards().isEmpty());
        QVERIFY(f.sim->waitUntilHeld(hold));
        f.sim->release(hold);
        QTRY_COMPARE(page->view(), View::error);
        QCOMPARE(page->findChild<QLabel*>("errorMessage")->text(),
                 QString("Whitelist service unavailable"));
        QVERIFY(visibleButton(page, "addAddressFab"));
        // The error view replaces the cards, but the entries of the last good read are kept.
        QCOMPARE(page->addresses().size(), 1);
        QTest::mouseClick(visibleButton(page, "retryButton"), Qt::LeftButton);
        QTRY_COMPARE(page->view(), View::list);
    }

    void anUnreadableAnswerGivesTheFixedText() {
        // Injected before open() because the first read is the one that has to fail. An HTML
        // answer carries no error field to show, so the page falls back to its own message.
        QVERIFY(f.sim->injectFault({{"path", addressesPath}, {"kind", "html"}, {"count", 1}}));
        open();
        QCOMPARE(page->view(), View::error);
        QCOMPARE(page->errorText(), QString("Failed to load addresses"));
    }
};

BRENVOX_TEST_MAIN(TestAddressesPage)

} // namespace addresses_page_suite

#include "tst_addresses_page.moc"
