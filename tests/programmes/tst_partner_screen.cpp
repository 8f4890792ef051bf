// The partner page against the stand-in: what it asks for, what a referee's trade shows, and
// how it stands a failed summary, a missing wallet and a refresh.

#include "programmes/partner_fixture.h"
#include "screens/programmes/partner_values.h"
#include "support/suite_registry.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/segmented_tabs.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>

namespace partner_screen_suite {

using namespace partner_testing;
using partner_page::Body;

namespace {

// Drives the partner page as a user would and checks both what it shows and what it requested.
// Before each case a new partner is signed in, and after it the page and the run are torn down, so
// no case depends on another. A case arranges referees, faults or holds before the request they
// are meant to affect, then opens the page, switches tabs or pulls to refresh. Replies arrive
// asynchronously, so changes are awaited with a time limit, and the back end's record of the last
// request per path shows the query that was sent.
QString queryOf(const QJsonObject& request, const char* key) {
    return request.value("query").toObject().value(QLatin1String(key)).toString();
}

// Matches the whole text and gives null when no label has it. It searches descendants whether or
// not they are visible, unlike the visibleTexts checks. Passing a single card as root keeps a
// match in another card from counting.
QLabel* labelWithText(QWidget* root, const QString& text) {
    for (QLabel* l : root->findChildren<QLabel*>()) {
        if (l->text() == text)
            return l;
    }
    return nullptr;
}

// Serves texts whose ending varies from run to run, such as the amount after "+$" or the date
// after "Joined ".
bool anyStartsWith(const QStringList& texts, const QString& prefix) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const QString& t) { return t.startsWith(prefix); });
}

} // namespace

class TestPartnerScreen : public QObject {
    Q_OBJECT
    PartnerFixture f;

private slots:
    void initTestCase() { QVERIFY(f.startSuite(56)); }
    // A failure here makes Qt Test skip the case itself, so the cases can take a signed-in partner
    // for granted.
    void init() { QVERIFY(f.freshPartner()); }
    void cleanup() { f.teardown(); }
    void cleanupTestCase() { f.stop(); }

    void asksForTheFirstWalletsSummaryAndItsReferees() {
        f.open();
        QCOMPARE(f.screen->body(), Body::content);
        const QJsonObject wallets = f.sim->lastRequest("/app/wallets");
        QCOMPARE(wallets.value("method").toString(), QStringLiteral("GET"));
        QCOMPARE(queryOf(wallets, "userId"), QString::number(f.userId()));
        const QJsonObject summary = f.sim->lastRequest("/app/ib/summary");
        // The wallet's id, not the user's, is what the summary is asked for, so the wallets reply
        // has to be in before this request can be made.
        QCOMPARE(queryOf(summary, "accountId"), QString::number(f.walletId()));
        // A new partner: the no-referrals form and nothing earned.
        const QStringList texts = f.overviewTexts();
        QVERIFY(texts.contains("No referrals yet"));
        QVERIFY(texts.contains("No rebates yet"));
        // The referees are read only once their tab is chosen: an empty object here means that no
        // such request has been recorded yet.
        QVERIFY(f.sim->lastRequest("/app/ib/referees").isEmpty());

        f.screen->setTabIndex(1);
        // The null test is part of the wait because the referees view need not exist the moment
        // the tab index changes.
        QTRY_VERIFY_WITH_TIMEOUT(
            f.screen->referees() && f.screen->referees()->body() == Body::empty, 10000);
        QCOMPARE(queryOf(f.sim->lastRequest("/app/ib/referees"), "accountId"),
                 QString::number(f.walletId()));
        QVERIFY(testing::visibleTexts(f.screen->referees()->content()).contains("No referees yet"));
    }

    void aRefereesTradeShowsOnBothTabs() {
        // The referee has already opened and closed a trade when the page appears, so the first
        // summary contains its rebate.
        f.addReferee(true);
        f.open();
        QCOMPARE(f.screen->body(), Body::content);
        auto* tier = testing::child<QWidget>(f.screen->overviewContent(), "tierCard");
        QVERIFY(tier);
        // The unpaid rebate counts as activity, which takes the card out of its no-referrals form
        // and into progress towards a next tier.
        QCOMPARE(tier->property("form").toInt(), int(partner_page::TierForm::progress));
        const QStringList texts = f.overviewTexts();
        QVERIFY(texts.contains("Current Tier"));
        QVERIFY(texts.contains("Paid Out"));
        QVERIFY(texts.contains("Pending"));
        QVERIFY(texts.contains("1 unpaid"));
        QVERIFY(texts.contains("Recent Rebates"));
        // Some amount must be shown as earned, and none may read +$0.00; otherwise a rebate that
        // was listed but worth nothing would pass. The joined texts are printed on failure.
        QVERIFY2(anyStartsWith(texts, "+$") && !texts.contains("+$0.00"),
                 qPrintable(texts.join('|')));
        // Matches the trade made by addReferee: EURUSD with a volume of 1.0, shown with two
        // decimals.
        QVERIFY(anyStartsWith(texts, "EURUSD * 1.00 lots"));

        f.screen->setTabIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(
            f.screen->referees() && f.screen->referees()->body() == Body::content, 10000);
        const QStringList referees = testing::visibleTexts(f.screen->referees()->content());
        QVERIFY(referees.contains("Total Referees"));
        QCOMPARE(f.screen->referees()->content()->findChildren<QWidget*>("refereeCard").size(), 1);
        QVERIFY2(anyStartsWith(referees, "Joined ") && anyStartsWith(referees, "KYC: ") &&
                     anyStartsWith(referees, "Last: "),
                 qPrintable(referees.join('|')));
    }

    void aFailedSummaryShowsTheErrorState() {
        // A count of 1 limits the fault to the first summary request, so the refresh further down
        // gets the real answer. The result is checked because a fault that was not registered
        // would let the page load normally.
        QVERIFY(f.sim->injectFault({{"path", "/app/ib/summary"}, {"status", 500}, {"count", 1}}) >
                0);
        f.open();
        QCOMPARE(f.screen->body(), Body::error);
        // The error state has its own scroll area, apart from the overview's content, so its texts
        // are collected from that area's widget.
        auto* error = static_cast<QScrollArea*>(f.screen->errorPull()->area())->widget();
        const QStringList texts = testing::visibleTexts(error);
        QVERIFY(texts.contains("Unable to load IB data"));
        // A failed read must not look like a partner who has earned nothing, so zero amounts may
        // not appear.
        QVERIFY(!texts.contains("$0.00"));
        QVERIFY(!f.screen->tabBar()->isVisible());

        f.screen->errorPull()->refresh();
        QTRY_COMPARE_WITH_TIMEOUT(f.screen->body(), Body::content, 10000);
        QVERIFY(f.overviewTexts().contains("How IB Partner works"));

        // A later failure keeps what was read.
        QVERIFY(f.sim->injectFault({{"path", "/app/ib/summary"}, {"status", 500}, {"count", 1}}) >
                0);
        // Taken before the failing refresh, to be compared text by text once it is over.
        const QStringList before = f.overviewTexts();
        auto* pull = f.screen->overviewPull();
        pull->refresh();
        // The body stays content throughout, so it cannot tell when the refresh has ended; the
        // pull's own flag can.
        QTRY_VERIFY_WITH_TIMEOUT(!pull->isRefreshing(), 10000);
        QCOMPARE(f.screen->body(), Body::content);
        QCOMPARE(f.overviewTexts(), before);
    }

    void anEmptySummaryShowsTheDefaults() {
        // The fault answers 200 with a body of its own: a successful summary with an empty data
        // record. That has to show the defaults, not the error state.
        QVERIFY(f.sim->injectFault({{"path", "/app/ib/summary"},
                                    {"status", 200},
                                    {"body", J("{'status':'ok','data':{}}")}}) > 0);
        f.open();
        QCOMPARE(f.screen->body(), Body::content);
        const QStringList texts = f.overviewTexts();
        for (const char* shown :
             {"-", "$0.00", "/ lot", "INACTIVE", "No referrals yet",
              "Bring active traders to unlock higher commission rates", "0 payouts", "0 unpaid",
              "No rebates yet", "How IB Partner works"})
            QVERIFY2(texts.contains(shown), shown);
        QCOMPARE(texts.count("$0.00"), 3); // the rate, paid out and pending

        // Cleared first, so that a dash found there afterwards can only have come from the click.
        QGuiApplication::clipboard()->clear();
        auto* copy = testing::child<QAbstractButton>(f.screen->overviewContent(), "copyCode");
        QVERIFY(copy);
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("-"));
        // There is no snack bar until the copy has been announced, so the pointer is tested before
        // its message is read.
        QTRY_VERIFY_WITH_TIMEOUT(SnackBar::current(f.screen) &&
                                     SnackBar::current(f.screen)->message() == "Copied: -",
                                 10000);
    }

    // Two ways to have nothing to ask a summary for. Without a wallet, the page asks for the
    // wallets and stops there; with user id 0 it does not even ask for those. Both end in the same
    // error state with the tab bar hidden.
    void withoutAUsableUserTheErrorState_data() {
        QTest::addColumn<bool>("noWallet");
        QTest::newRow("no wallet") << true;
        QTest::newRow("user id 0") << false;
    }
    void withoutAUsableUserTheErrorState() {
        QFETCH(bool, noWallet);
        if (noWallet) {
            // Starts the run afresh, replacing the partner that init() signed in, who does have a
            // wallet.
            f.freshRun();
            f.user = f.sim->createUser({{"wallet", false}});
            QVERIFY(testing::await(f.scope->notifier(authProvider)
                                       .loginWithEmail(f.user["email"].toString(),
                                                       f.user["password"].toString()))
                        .value_or(false));
        } else {
            auto& auth = f.scope->notifier(authProvider);
            // Swaps the signed-in user's record for one holding only the id 0, leaving the rest of
            // the state as the login made it.
            auth.setState(auth.state().copyWith(std::nullopt, QJsonObject{{"id", 0}}));
        }
        // Placed after the login and before open(), so that the checks below see only what the
        // page itself asked for.
        f.sim->control("POST", "/requests/clear");
        f.open();
        QCOMPARE(f.screen->body(), Body::error);
        const QStringList texts = testing::visibleTexts(
            static_cast<QScrollArea*>(f.screen->errorPull()->area())->widget());
        QVERIFY(texts.contains("Unable to load IB data"));
        QVERIFY(texts.contains("Pull down to refresh"));
        QVERIFY(!f.screen->tabBar()->isVisible());
        QVERIFY(f.sim->lastRequest("/app/ib/summary").isEmpty());
        // One comparison covers both rows: without a wallet the request must be on record (false
        // equals false), with user id 0 it must not be (true equals true).
        QCOMPARE(f.sim->lastRequest("/app/wallets").isEmpty(), !noWallet);
    }

    void aPullCompletesWhenTheNewValueHasArrived() {
        f.open();
        QVERIFY(f.overviewTexts().contains("No rebates yet"));
        // The trade is made after the page has read its summary, so the rebate can only reach the
        // page through a new read.
        f.addReferee(true);

        const qint64 summaryHold = f.sim->hold("/app/ib/summary");
        auto* pull = f.screen->overviewPull();
        pull->refresh();
        // Once the request is known to be held, the refresh is certainly under way and unanswered,
        // so the two checks that follow do not depend on timing.
        QVERIFY(f.sim->waitUntilHeld(summaryHold));
        QVERIFY(pull->isRefreshing());
        QVERIFY(f.overviewTexts().contains("No rebates yet")); // the old value stays meanwhile
        // A result of 1 means that a single request was waiting: one pull asks for the summary
        // once.
        QCOMPARE(f.sim->release(summaryHold), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!pull->isRefreshing(), 10000);
        QVERIFY(f.overviewTexts().contains("Recent Rebates"));

        f.screen->setTabIndex(1);
        auto* referees = f.screen->referees();
        QTRY_VERIFY_WITH_TIMEOUT(referees->body() == Body::content, 10000);
        const qint64 refereesHold = f.sim->hold("/app/ib/referees");
        referees->pull()->refresh();
        QVERIFY(f.sim->waitUntilHeld(refereesHold));
        QVERIFY(referees->pull()->isRefreshing());
        // Set only now, when the first read has succeeded, so that it cannot spoil the content the
        // failed refresh is supposed to keep.
        QVERIFY(f.sim->injectFault({{"path", "/app/ib/referees"}, {"status", 500}}) > 0);
        QCOMPARE(f.sim->release(refereesHold), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!referees->pull()->isRefreshing(), 10000);
        // A failed request keeps the referees read before.
        QCOMPARE(referees->body(), Body::content);
    }

    void aFailedFirstRefereesReadShowsTheErrorState() {
        // Can be set before open() because opening the page does not read the referees; the fault
        // waits for the tab change.
        QVERIFY(f.sim->injectFault({{"path", "/app/ib/referees"}, {"status", 500}, {"count", 1}}) >
                0);
        f.open();
        f.screen->setTabIndex(1);
        auto* referees = f.screen->referees();
        // With nothing read before, a failure gives the error state, whereas a successful read of
        // no referees gives the empty one.
        QTRY_COMPARE_WITH_TIMEOUT(referees->body(), Body::error, 10000);
        const QStringList texts = testing::visibleTexts(referees->content());
        QVERIFY(texts.contains("Unable to load referees"));
        QVERIFY(!texts.contains("Total Referees"));

        // The single fault is used up by now, so this read reaches the back end's own answer.
        referees->pull()->refresh();
        // The new partner has referred no one: now that is the answer.
        QTRY_COMPARE_WITH_TIMEOUT(referees->body(), Body::empty, 10000);
    }

    void refereeCardsShowWhatWasSent() {
        f.open();
        // The reply mixes types on purpose: "isActive" once as text and once as a boolean, dates
        // that cannot be read, and the number 7 where a referee is expected. The total of 12 does
        // not match the list and must be shown as sent.
        const QString body =
            J("{'status':'ok','data':{'total':12,'referees':["
              "{'email':'tr***@example.com','kycStatus':'verified','isActive':'true',"
              "'joinedAt':'not a date','lastTradeAt':''},"
              "{'name':'ann','kycStatus':'VERIFIED','isActive':true},7]}}");
        QVERIFY(f.sim->injectFault(
                    {{"path", "/app/ib/referees"}, {"status", 200}, {"body", body}}) > 0);
        f.screen->setTabIndex(1);
        auto* referees = f.screen->referees();
        QTRY_VERIFY_WITH_TIMEOUT(referees->body() == Body::content, 10000);
        QWidget* content = referees->content();
        const QStringList texts = testing::visibleTexts(content);
        QVERIFY(texts.contains("12"));
        QVERIFY(texts.contains("0")); // no "activeCount"
        const auto cards = content->findChildren<QWidget*>("refereeCard");
        // The 7 is not a map and gets no card, which leaves two.
        QCOMPARE(cards.size(), 2);
        // The text 'true' does not make a referee active; only the boolean in the second record
        // does.
        QCOMPARE(cards[0]->property("active").toBool(), false);
        QCOMPARE(cards[1]->property("active").toBool(), true);
        QCOMPARE(testing::child<QLabel>(cards[0], "refereeName")->text(), "tr***@example.com");
        // With no name the address stands in for it, and its first letter is raised to a capital:
        // "tr***" gives T.
        QCOMPARE(testing::child<QLabel>(cards[0], "avatarInitial")->text(), "T");
        // Only the exact "VERIFIED" earns the positive colour. The lower-case "verified" of the
        // first card gets this opaque orange instead.
        QCOMPARE(testing::child<QWidget>(cards[0], "kycChip")->property("colour").value<QColor>(),
                 QColor::fromRgba(0xFFFF9800));
        QCOMPARE(testing::child<QWidget>(cards[1], "kycChip")->property("colour").value<QColor>(),
                 AppColors::current().positive);
        // A joining date that cannot be parsed becomes a dash, while an empty last trade reads as
        // never having traded.
        QVERIFY(labelWithText(cards[0], "Joined -"));
        QVERIFY(labelWithText(cards[0], "Never traded"));
        QVERIFY(labelWithText(cards[1], "ACTIVE"));
    }
};

BRENVOX_TEST_MAIN(TestPartnerScreen)

} // namespace partner_screen_suite

#include "tst_partner_screen.moc"
