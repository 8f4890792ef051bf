// The rewards page at the phone size against the stand-in back end: the five reads in order and
// their failures, the header, the tier ladder, the merged history, the contest cards with their
// prizes, joining (once per press, refusals only logged) and the leaderboard sheet.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "screens/programmes/rewards_screen.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "shared_state/shared_state_fixture.h"
#include "support/resend_pauses.h"
#include "support/short_deadlines.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/bottom_sheet.h"
#include "widgets/page_view.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/segmented_tabs.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QtTest>

#include <cmath>

namespace rewards_screen_suite {

using namespace shared_state_testing;

namespace {

constexpr QSize kPhone(390, 844);
const QString kStatus = QStringLiteral("/app/rewards/status");
const QString kTiers = QStringLiteral("/app/rewards/tiers");
const QString kContests = QStringLiteral("/app/rewards/contests");
const QString kCashback = QStringLiteral("/app/rewards/cashback-history");
const QString kBonus = QStringLiteral("/app/rewards/bonus-history");
// In the order in which the page sends them; readsOneAfterAnother walks this list and fails if
// either order changes alone.
const QStringList kReads{kStatus, kTiers, kContests, kCashback, kBonus};

// Gives an empty string for a null root and for a missing label as well as for a label without
// text. The header test uses this: an empty "stillNeeded" stands for no such label.
QString labelText(QWidget* root, const char* name) {
    auto* label = root ? root->findChild<QLabel*>(QLatin1String(name)) : nullptr;
    return label ? label->text() : QString();
}

// Texts come in the order Qt finds the labels, which the history test compares with the order of
// the rows. Unlike the helpers around it, this one needs a root that is not null.
QStringList labelTexts(QWidget* root, const char* name) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>(QLatin1String(name)))
        out.append(l->text());
    return out;
}

QList<QWidget*> named(QWidget* root, const char* name) {
    return root ? root->findChildren<QWidget*>(QLatin1String(name)) : QList<QWidget*>();
}

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by how
// bright the eye sees it. Black gives 0, white 1, and the grey 128 about 0.216.
double luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        // Very dark values, up to 10 of 255, lie on the straight part of the sRGB curve; the rest
        // follow the power.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// The order of the colours does not matter. Equal colours give 1, black on white (1 + 0.05) / (0 +
// 0.05) = 21, and the grey 128 on white about 1.05 / 0.266 = 3.9.
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The weakest contrast along a text painted in `box`: the box cut into spans 16 px wide; in each
// span that holds ink, the pixel that stands out most from the fill, which the box's top row
// (above the letters) shows in every column. Spans with under three inked columns (a glyph's
// last sliver) say nothing.
double weakestSpan(const QImage& image, const QRect& box) {
    // Starts at the highest contrast there is, so any span with ink can lower it. An empty box, or
    // one without ink, returns 21.
    double weakest = 21;
    // A box 40 px wide from 0 is cut into 0 to 15, 16 to 31 and 32 to 39. Taking the weakest span
    // keeps a well readable start of a text from hiding a pale end.
    for (int left = box.left(); left <= box.right(); left += 16) {
        double best = 1;
        int inked = 0;
        for (int x = left; x <= std::min(left + 15, box.right()); ++x) {
            // Read anew for each column because a gradient changes the fill from left to right.
            // The box must lie inside the image, which the caller sees to by intersecting it.
            const QRgb fill = image.pixel(x, box.top());
            double column = 1;
            for (int y = box.top() + 1; y <= box.bottom(); ++y)
                column = std::max(column, contrast(fill, image.pixel(x, y)));
            // A column counts as inked when some pixel stands out by more than 1.5:1, so slight
            // shifts of the gradient from top to bottom are not taken for letters.
            inked += column > 1.5 ? 1 : 0;
            // The strongest pixel speaks for the span, since smoothed glyph edges blend into the
            // fill and are paler than the stroke itself.
            best = std::max(best, column);
        }
        if (inked >= 3)
            weakest = std::min(weakest, best);
    }
    return weakest;
}

} // namespace

class TestRewardsScreen : public QObject, public SharedStateFixture {
    Q_OBJECT

    std::unique_ptr<Navigator> nav;
    // Borrowed from the navigator and valid only as long as it lives; cleanup and
    // closedWhileLoading clear both together.
    RewardsScreen* page = nullptr;

    // Tests that hold a read pass false, because with an answer held back the wait for the end of
    // loading would time out.
    void open(bool waitForData = true) {
        nav = testing::showNavigator(kPhone);
        page = new RewardsScreen;
        nav->push(page);
        if (waitForData)
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
    }

    // Every read of `path` answers {"status":"ok","data": data}.
    void serve(const QString& path, const QString& data) {
        // Without a count the answer stays in force, so a reload after a join or a retry gets the
        // same data as the first load.
        QVERIFY(sim->injectFault({{"path", path},
                                  {"kind", "statusError"},
                                  {"status", 200},
                                  {"body", J("{'status':'ok','data':" + data + "}")}}) > 0);
    }

    // Finds a card by its exact title within one tab, since the overview tab shows contest cards
    // too. Returns null when none matches. Ask again after a reload instead of keeping the
    // pointer, as the join test does.
    QWidget* card(int tab, const QString& title) {
        for (QWidget* w : named(page->tabContent(tab), "contestCard"))
            if (w->property("title").toString() == title)
                return w;
        return nullptr;
    }

    // Clicks the card's button as a user would: turns to the contests tab, lets the layout settle,
    // scrolls the button into view and clicks. It does so whatever the button says, so the same
    // call joins a contest or opens its leaderboard. The card must not be null.
    void press(QWidget* contestCard) {
        auto* button = contestCard->findChild<QAbstractButton*>("contestButton");
        QVERIFY(button);
        page->pages()->jumpToPage(RewardsScreen::contestsTab);
        // The page just turned to has to be laid out before the scroll area can work out where the
        // button is.
        QCoreApplication::processEvents();
        if (auto* area = qobject_cast<QScrollArea*>(page->tabPull(page->tabIndex())->area()))
            area->ensureWidgetVisible(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QString buttonText(QWidget* contestCard) {
        auto* button = contestCard->findChild<QAbstractButton*>("contestButton");
        return button ? button->text() : QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(start(57));
        AppTheme::installStyle();
        i18n::setLanguage("en");
    }
    void init() {
        freshRun();
        QVERIFY(signIn());
    }
    // The page goes first and leftover events are delivered before the run is closed, so no late
    // callback of a page reaches the next test.
    void cleanup() {
        nav.reset();
        page = nullptr;
        testing::drainEvents();
        finish();
    }
    void cleanupTestCase() { stop(); }

    // Holds all five reads and lets them go one at a time. Before each release the reads further
    // down the list must not have been sent, which proves that the page waits for each answer.
    void readsOneAfterAnother() {
        QList<qint64> holds;
        // All holds are placed before the page opens, otherwise an early read could be answered
        // before its turn is checked.
        for (const QString& path : kReads)
            holds.append(sim->hold(path, "GET"));
        // Also a check: Qt Test fails the test if this message never comes. Its numbers are the
        // five tiers and three contests counted at the end.
        QTest::ignoreMessage(QtInfoMsg, "[REWARDS] loaded: status=true, tiers=5, contests=3");
        open(false);
        QVERIFY(page->isLoading());
        for (int i = 0; i < kReads.size(); ++i) {
            QVERIFY2(sim->waitUntilHeld(holds[i]), qPrintable(kReads[i]));
            // The next read waits for this one's answer.
            for (int later = i + 1; later < kReads.size(); ++later)
                QVERIFY2(sim->lastRequest(kReads[later]).isEmpty(), qPrintable(kReads[later]));
            QCOMPARE(sim->lastRequest(kReads[i])["query"].toObject()["userId"].toString(),
                     QString::number(userId()));
            // The page still counts as loading at every step, the last included, until that answer
            // is released.
            QVERIFY(page->isLoading());
            // Release returns how many requests it let go; 1 means that the page sent this read
            // once.
            QCOMPARE(sim->release(holds[i]), 1);
        }
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(named(page->tabContent(RewardsScreen::tiersTab), "tierCard").size(), 5);
        QCOMPARE(named(page->tabContent(RewardsScreen::contestsTab), "contestCard").size(), 3);
        // The stand-in's new user holds the Silver tier (funded live accounts).
        QVERIFY(!labelText(page->headerCard(), "tierName").isEmpty());
    }

    // One failing read shows as tiers=0 in the log and as an error in its own tab, while the reads
    // after it are still sent and shown.
    void aFailedReadLeavesTheOthers() {
        QVERIFY(sim->injectFault({{"path", kTiers}, {"status", 500}}) > 0);
        QTest::ignoreMessage(QtInfoMsg, "[REWARDS] loaded: status=true, tiers=0, contests=3");
        open();
        QWidget* tiers = page->tabContent(RewardsScreen::tiersTab);
        QCOMPARE(labelText(tiers, "readError"), QStringLiteral("Error loading data"));
        QCOMPARE(named(page->tabContent(RewardsScreen::contestsTab), "contestCard").size(), 3);
        QVERIFY(!labelText(page->headerCard(), "equityLine").isEmpty());

        // "Retry" reads everything again; the tiers come back.
        sim->clearFaults();
        // Counts from after the first load, so the single status read seen below belongs to the
        // retry.
        RequestCounter statusReads(*sim, kStatus);
        statusReads.arm();
        auto* retry = tiers->findChild<QAbstractButton*>("retryRead");
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        // Loading is set within the click itself, which lets the next line wait for the end of
        // this reload.
        QVERIFY(page->isLoading());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(statusReads.seen(), 1);
        QCOMPARE(named(page->tabContent(RewardsScreen::tiersTab), "tierCard").size(), 5);
    }

    // An empty list is a good answer, not a failed read: the tab shows its empty state with a
    // button of its own, "retryTiers", where a failure would show "readError" and "retryRead".
    void emptyTiersAfterALoad() {
        serve(kTiers, "[]");
        open();
        QWidget* tiers = page->tabContent(RewardsScreen::tiersTab);
        QCOMPARE(labelText(tiers, "emptyTitle"), QStringLiteral("Loading tiers..."));
        QVERIFY(tiers->findChild<QAbstractButton*>("retryTiers"));
    }

    // The bar shows how far the equity has come from this tier's minimum to the next one's. Toward
    // Gold that is (1500 - 1000) / (5000 - 1000) = 0.125, with 5000 - 1500 = $3500 still needed.
    void header_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("equity");
        QTest::addColumn<QString>("needed"); // empty: the top tier
        QTest::addColumn<double>("fraction");
        QTest::addRow("toward Gold")
            << "{'tier_name':'Silver','total_equity':1500,'min_equity':1000,"
               "'next_tier':{'name':'Gold','min_equity':5000}}"
            << "Equity: $1500"
            << "$3500 to Gold" << 0.125;
        // Both figures are held within their range: 1200 - 1250.4 would be negative and reads $0,
        // and 250.4 / 200 would be over 1 and fills the bar exactly. The equity is shown without
        // decimals.
        QTest::addRow("past the next minimum")
            << "{'tier_name':'Silver','total_equity':1250.4,'min_equity':1000,"
               "'next_tier':{'name':'Gold','min_equity':1200}}"
            << "Equity: $1250"
            << "$0 to Gold" << 1.0;
        // A next tier that is not an object counts as none, so the page shows the top tier and
        // does not fail on the odd answer.
        QTest::addRow("next tier a text") << "{'tier_name':'VIP','total_equity':9,'next_tier':'x'}"
                                          << "Equity: $9"
                                          << "" << 0.0;
        // Without a name there is nothing to head for, so this too is the top tier. The missing
        // equity reads as $0.
        QTest::addRow("next tier without name")
            << "{'tier_name':'VIP','next_tier':{'min_equity':5}}"
            << "Equity: $0"
            << "" << 0.0;
    }
    void header() {
        QFETCH(QString, status);
        QFETCH(QString, equity);
        QFETCH(QString, needed);
        QFETCH(double, fraction);
        serve(kStatus, status);
        open();
        QWidget* h = page->headerCard();
        QCOMPARE(labelText(h, "equityLine"), equity);
        QCOMPARE(labelText(h, "stillNeeded"), needed);
        QWidget* bar = h->findChild<QWidget*>("tierProgress");
        // The bar and the amount still needed appear together or not at all; without them the
        // header says that the top tier is reached.
        QCOMPARE(bar != nullptr, !needed.isEmpty());
        if (bar)
            QCOMPARE(bar->property("fraction").toDouble(), fraction);
        else
            QCOMPARE(labelText(h, "maxTier"), QStringLiteral("MAX TIER ACHIEVED"));
    }

    // Three tiers whose names differ only in case: just the one spelled like the user's tier may
    // be marked. The percentage comes as text in the status and still reads 10%.
    void currentTierByExactName() {
        serve(kStatus, "{'tier_name':'Gold','cashback_pct':'10'}");
        serve(kTiers, "[{'name':'gold'},{'name':'Gold','cashback_pct':10},{'name':'GOLD'}]");
        open();
        QStringList current;
        for (QWidget* c : named(page->tabContent(RewardsScreen::tiersTab), "tierCard"))
            if (c->property("current").toBool())
                current.append(c->property("tierName").toString());
        QCOMPARE(current, QStringList{"Gold"});
        QCOMPARE(labelText(page->headerCard(), "cashbackPct"), QStringLiteral("10%"));
    }

    // The bonus is a day younger than the cashback and must come first, although the cashback is
    // read before it. One amount is a number and the other a text, and both must print as +$12.50.
    // Dates read day, month, year.
    void historyNewestFirst() {
        serve(kCashback, "[{'amount':12.5,'lots':2,'tier_name':'Gold',"
                         "'created_at':'2025-03-05T10:00:00Z'}]");
        serve(kBonus, "[{'bonus_amount':'12.5','bonus_pct':10,'tier_name':'Gold',"
                      "'created_at':'2025-03-06T09:00:00Z'}]");
        open();
        QWidget* history = page->tabContent(RewardsScreen::historyTab);
        QCOMPARE(labelTexts(history, "historySubtitle"),
                 (QStringList{"Gold tier \u2022 6/3/2025", "Gold tier \u2022 5/3/2025"}));
        QCOMPARE(labelTexts(history, "historyAmount"), (QStringList{"+$12.50", "+$12.50"}));
    }

    // Pale tiers on a light card and light texts on the contest card's gradient, which ends in
    // the card colour, white in the light theme: every text's ink stands out 4.5:1 from the fill
    // around it, all along the text.
    void textsReadOnTheirFills_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    // Gathers the labels to check, brings each card into view, grabs the window and measures the
    // contrast in the picture itself, so that what counts is the colour painted and not the one
    // asked for.
    void textsReadOnTheirFills() {
        QFETCH(bool, dark);
        testing::applyTheme(dark);
        // Makes Silver the current tier, so one of the five cards carries the "currentTag" whose
        // text is measured too.
        serve(kStatus, "{'tier_name':'Silver','cashback_pct':5}");
        serve(kTiers, "[{'name':'Bronze'},{'name':'Silver'},{'name':'Gold'},{'name':'Platinum'},"
                      "{'name':'VIP'}]");
        // A long title and description run across much of the card, so their letters lie on many
        // shades of the gradient.
        serve(kContests,
              "[{'id':7,'title':'Quarterly Volume Marathon Cup','end_date':'2099-01-01T00:00:00Z',"
              "'description':'Trade the most lots on your live accounts this quarter; every "
              "closed lot counts, whichever side it was on.','participants':1280,'type':'lots'}]");
        open();

        struct Checked {
            QWidget* card;
            QList<QLabel*> labels;
        };
        QList<Checked> checked;
        for (QWidget* c : named(page->tabContent(RewardsScreen::tiersTab), "tierCard")) {
            // A missing label goes into the list as null and is caught by the check in the loop
            // below, before it is used.
            QList<QLabel*> labels{c->findChild<QLabel*>("tierTitle")};
            if (QWidget* tag = c->findChild<QWidget*>("currentTag"))
                labels << tag->findChild<QLabel*>();
            checked.append({c, labels});
        }
        QCOMPARE(checked.size(), 5);
        QWidget* contest = card(RewardsScreen::contestsTab, "Quarterly Volume Marathon Cup");
        QVERIFY(contest);
        QList<QLabel*> contestLabels;
        for (const char* name :
             {"contestTitle", "contestDescription", "contestParticipants", "contestType"})
            contestLabels << contest->findChild<QLabel*>(name);
        checked.append({contest, contestLabels});

        for (const Checked& entry : checked) {
            const int tab =
                entry.card == contest ? RewardsScreen::contestsTab : RewardsScreen::tiersTab;
            // A grab holds only what is on screen, so the tab is turned to, the bar left to come
            // to rest and the card scrolled into view before the picture is taken.
            page->pages()->jumpToPage(tab);
            QTRY_VERIFY(!page->tabBar()->isAnimating());
            if (auto* area = qobject_cast<QScrollArea*>(page->tabPull(tab)->area()))
                area->ensureWidgetVisible(entry.card, 0, 0);
            testing::drainEvents();
            const QImage image = nav->grab().toImage();
            for (QLabel* label : entry.labels) {
                QVERIFY(label);
                // The label's place in the navigator's coordinates, which are also those of the
                // grabbed image as long as one logical pixel is one image pixel.
                const QRect box(label->mapTo(nav.get(), QPoint(0, 0)), label->size());
                // Cuts off whatever lies outside the picture, since a pixel may not be read beyond
                // its edges.
                const double weakest = weakestSpan(image, box.intersected(image.rect()));
                QVERIFY2(weakest >= 4.5,
                         qPrintable(QString("%1 reads %2:1").arg(label->text()).arg(weakest)));
            }
        }
        testing::applyTheme(true);
    }

    // The overview shows two of the three contests, the contests tab all of them. The ended one
    // still offers "Join Contest", which endedJoinIsOnlyLogged builds on.
    void contestCardsOfTheStandIn() {
        open();
        QWidget* overview = page->tabContent(RewardsScreen::overviewTab);
        QCOMPARE(named(overview, "contestCard").size(), 2);
        QWidget* monthly = card(RewardsScreen::contestsTab, "Monthly Lots Challenge");
        QWidget* weekly = card(RewardsScreen::contestsTab, "Weekly PnL Sprint");
        QWidget* spring = card(RewardsScreen::contestsTab, "Spring Cup");
        QVERIFY(monthly && weekly && spring);
        // Only the ending is compared, so the test does not depend on how many days are left.
        QVERIFY(named(monthly, "contestStatus")
                    .value(0)
                    ->property("text")
                    .toString()
                    .endsWith(" days left"));
        QCOMPARE(named(spring, "contestStatus").value(0)->property("text").toString(),
                 QStringLiteral("Ended"));
        QCOMPARE(labelText(monthly, "contestType"), QStringLiteral("LOTS"));
        // The chips' texts in the order shown, so the comparisons below cover the places 1st to
        // 3rd as well as the amounts.
        const auto chips = [](QWidget* c) {
            QStringList out;
            for (QWidget* chip : named(c, "prizeChip"))
                out.append(chip->property("text").toString());
            return out;
        };
        // A list, a list sent as text, and amounts given as numbers.
        QCOMPARE(chips(monthly), (QStringList{"1st: $1000", "2nd: $500", "3rd: $250"}));
        QCOMPARE(chips(weekly), (QStringList{"1st: $300", "2nd: $150"}));
        // An amount sent as a plain number is shown without a currency sign.
        QCOMPARE(chips(spring), (QStringList{"1st: 500", "2nd: 250", "3rd: 100"}));
        QCOMPARE(buttonText(monthly), QStringLiteral("Join Contest"));
    }

    // The join is held at the back end while the button is pressed again. After its release there
    // must be one join, one reload, the message and a button that now opens the leaderboard.
    void joinOncePerPress() {
        open();
        // Set up after the first load, so that it sees only the reload which follows a successful
        // join.
        RequestCounter statusReads(*sim, kStatus);
        statusReads.arm();
        const QString joinPath = QStringLiteral("/app/rewards/contests/1/join");
        RequestCounter joins(*sim, joinPath);
        joins.arm();
        // Keeps the first join under way for as long as the test needs, so the second press surely
        // falls within it.
        const qint64 hold = sim->hold(joinPath, "POST");
        QWidget* monthly = card(RewardsScreen::contestsTab, "Monthly Lots Challenge");
        QVERIFY(monthly);
        press(monthly);
        QVERIFY(sim->waitUntilHeld(hold));
        // A second press while the first is on its way sends nothing.
        press(monthly);
        QCoreApplication::processEvents();
        // Only one request was waiting, so the second press sent nothing that was held alongside
        // the first.
        QCOMPARE(sim->release(hold), 1);
        QTRY_COMPARE(SnackBar::current(page) ? SnackBar::current(page)->message() : QString(),
                     QStringLiteral("Joined contest!"));
        QCOMPARE(joins.seen(), 1);
        QCOMPARE(statusReads.seen(), 1);
        QCOMPARE(sim->lastRequest(joinPath)["body"].toString(),
                 QStringLiteral("{\"userId\":%1}").arg(userId()));
        // The card is looked up afresh because the contests have been read again since the join.
        QCOMPARE(buttonText(card(RewardsScreen::contestsTab, "Monthly Lots Challenge")),
                 QStringLiteral("View Leaderboard"));
        QCOMPARE(page->tabIndex(), int(RewardsScreen::contestsTab));

        // Its leaderboard: the stand-in's rivals and the user, ten rows at most.
        press(card(RewardsScreen::contestsTab, "Monthly Lots Challenge"));
        QTRY_VERIFY(nav->findChild<QWidget*>("leaderboardSheet"));
        QWidget* sheet = nav->findChild<QWidget*>("leaderboardSheet");
        QCOMPARE(labelText(sheet, "leaderboardTitle"), QStringLiteral("Monthly Lots Challenge"));
        QCOMPARE(named(sheet, "leaderRow").size(), 10);
    }

    // A join whose answer does not come while the back end stays silent for it: the page says
    // that its result is unknown until the back end answers for the attempt, then reads the
    // contests again and says that it was joined.
    void aLostJoinIsReportedOnceAnswered() {
        using namespace std::chrono_literals;
        const testing::ResendPauses pauses(200ms, 1s);
        open();
        const QString joinPath = QStringLiteral("/app/rewards/contests/1/join");
        // The hold also catches repeats of the join, not just the first one; the later wait for a
        // second held request needs this.
        const qint64 held = sim->hold(joinPath, "POST", 100);
        // Put in place after the page has loaded, so that the shortened deadline strikes the join
        // and not the first reads.
        testing::ShortDeadlines deadlines;
        press(card(RewardsScreen::contestsTab, "Monthly Lots Challenge"));
        QVERIFY(sim->waitUntilHeld(held));
        // The join is already on its way with its short deadline. The repeats and the reload that
        // follow run with the normal ones.
        deadlines.restore();
        const auto shown = [this] {
            return SnackBar::current(page) ? SnackBar::current(page)->message() : QString();
        };
        const QString unknown = outcome::stillUnknown("Join contest");
        QTRY_COMPARE_WITH_TIMEOUT(shown(), unknown, 10000);
        // A second held request shows that the page asks again by itself while the message still
        // says that the result is unknown.
        QVERIFY(sim->waitUntilHeld(held, 2));
        QCOMPARE(shown(), unknown);

        // How many repeats have gathered depends on the timing, so only the least number is
        // checked.
        QVERIFY(sim->release(held) >= 2);
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QStringLiteral("Joined contest!"), 10000);
        // Once the result is known, no key of the attempt may remain.
        QCOMPARE(ActionKeys::instance().size(), 0);
        // Waits, because the button changes only when the contests have been read again.
        QTRY_COMPARE(buttonText(card(RewardsScreen::contestsTab, "Monthly Lots Challenge")),
                     QStringLiteral("View Leaderboard"));
    }

    // The contest is over and the back end refuses the join. The page writes a warning and does
    // nothing else: no message, no reload, and the button stays as it was.
    void endedJoinIsOnlyLogged() {
        open();
        RequestCounter statusReads(*sim, kStatus);
        statusReads.arm();
        // The test fails if this warning does not come, so the refusal must really have reached
        // the page.
        QTest::ignoreMessage(QtWarningMsg, "[rewards_screen] swallowed");
        press(card(RewardsScreen::contestsTab, "Spring Cup"));
        QTRY_VERIFY(!sim->lastRequest("/app/rewards/contests/3/join").isEmpty());
        testing::drainEvents();
        QVERIFY(!page->isLoading());
        QCOMPARE(statusReads.seen(), 0);
        QVERIFY(!SnackBar::current(page));
        QCOMPARE(buttonText(card(RewardsScreen::contestsTab, "Spring Cup")),
                 QStringLiteral("Join Contest"));
    }

    // Serves 25 rows and expects ten. The fifth has neither a rank nor a number for its score: its
    // place in the list gives "#5" and the text 12.5 reads $12.50.
    void leaderboardSheet() {
        serve(kContests, "[{'id':5,'title':'Cup','joined':true,'end_date':'2099-01-01T00:00:00Z'},"
                         "{'id':'x','title':'Odd','joined':true}]");
        QString rows = "[";
        for (int i = 0; i < 25; ++i) {
            if (i)
                rows += ",";
            if (i == 4)
                rows += "{'name':'Me','score':'12.5','is_me':true}";
            else
                rows += QString("{'rank':%1,'name':'T%1','score':%1}").arg(i + 1);
        }
        serve("/app/rewards/contests/5/leaderboard", rows + "]");
        open();
        // A contest whose id is not a whole number asks for nothing.
        press(card(RewardsScreen::contestsTab, "Odd"));
        // Gives a sheet the chance to open before its absence is checked.
        testing::drainEvents();
        QVERIFY(!nav->findChild<QWidget*>("leaderboardSheet"));

        press(card(RewardsScreen::contestsTab, "Cup"));
        QTRY_VERIFY(nav->findChild<QWidget*>("leaderboardSheet"));
        QWidget* sheet = nav->findChild<QWidget*>("leaderboardSheet");
        const QList<QWidget*> shown = named(sheet, "leaderRow");
        QCOMPARE(shown.size(), 10);
        QStringList mine;
        for (QWidget* r : shown)
            if (r->property("me").toBool())
                mine.append(labelText(r, "leaderRank") + " " + labelText(r, "leaderScore"));
        QCOMPARE(mine, QStringList{"#5 $12.50"});
        // Only first place is gold; the second row shows where that ends.
        QVERIFY(named(shown[0], "leaderRank").value(0)->property("gold").toBool());
        QVERIFY(!named(shown[1], "leaderRank").value(0)->property("gold").toBool());
    }

    // Without a user the page has no id to ask with, so it sends no status read, ends its loading
    // and shows its defaults. These are empty states and not read errors.
    void signedOutSendsNothing() {
        auto& auth = scope->notifier(authProvider);
        // Init has signed a user in; the empty state takes that back and must be set before the
        // page opens.
        auth.setState(AuthState());
        RequestCounter statusReads(*sim, kStatus);
        statusReads.arm();
        open();
        QCOMPARE(statusReads.seen(), 0);
        QCOMPARE(labelText(page->headerCard(), "tierName"), QStringLiteral("BRONZE"));
        QCOMPARE(labelText(page->headerCard(), "maxTier"), QStringLiteral("MAX TIER ACHIEVED"));
        QCOMPARE(labelText(page->tabContent(RewardsScreen::historyTab), "emptyTitle"),
                 QStringLiteral("No reward history yet"));
        QCOMPARE(labelText(page->tabContent(RewardsScreen::contestsTab), "emptyTitle"),
                 QStringLiteral("No active contests"));
    }

    // Tab bar and pages drive each other: a click on the bar moves the pages, and a drag on the
    // pages moves the bar.
    void tabsAndSwipesFollowEachOther() {
        open();
        ui_kit::SegmentedTabs* tabs = page->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {},
                          tabs->tabRect(RewardsScreen::tiersTab).center());
        // The position is a fraction while the pages slide and reaches a whole number when they
        // rest, so the drag below starts from a still page.
        QTRY_COMPARE(page->pages()->position(), 1.0);
        QCOMPARE(page->tabIndex(), int(RewardsScreen::tiersTab));

        // A sideways drag over a tier card turns to the contests, and the bar follows.
        QWidget* from = named(page->tabContent(RewardsScreen::tiersTab), "tierCard").value(0);
        QVERIFY(from);
        // Kept in global coordinates because the card moves along with the page during the drag.
        // Each step is turned back into the card's own coordinates, so the pointer keeps moving
        // evenly across the screen.
        const QPoint start = from->mapToGlobal(from->rect().center());
        QTest::mousePress(from, Qt::LeftButton, {}, from->mapFromGlobal(start));
        // Eight steps of 20 px, from -20 to -160. A drag to the left brings in the next page.
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(from, from->mapFromGlobal(start + QPoint(-160 * i / 8, 0)));
        QTest::mouseRelease(from, Qt::LeftButton, {}, from->mapFromGlobal(start + QPoint(-160, 0)));
        QTRY_COMPARE(page->pages()->position(), 2.0);
        QCOMPARE(tabs->currentIndex(), int(RewardsScreen::contestsTab));
    }

    // Destroys the page while its first read is held, then lets the answer arrive. Nothing may
    // touch the dead page, and the second read must never be sent.
    void closedWhileLoading() {
        const qint64 hold = sim->hold(kStatus, "GET");
        AnswerCounter answers(kStatus);
        open(false);
        QVERIFY(sim->waitUntilHeld(hold));
        nav.reset();
        page = nullptr;
        QCOMPARE(sim->release(hold), 1);
        // The answer has to have come in before the check means anything, since a page still alive
        // would send the next read only then.
        QTRY_COMPARE(answers.count(), 1);
        testing::drainEvents();
        // The answer is dropped and the reads stop with the page.
        QVERIFY(sim->lastRequest(kTiers).isEmpty());
    }

    // Pulling down on the history tab reloads everything and must leave both the pages and the tab
    // bar where they were.
    void pullKeepsTheTab() {
        open();
        page->pages()->jumpToPage(RewardsScreen::historyTab);
        QTRY_COMPARE(page->tabIndex(), int(RewardsScreen::historyTab));
        // The bonus history is the last read, so the reload stays unfinished until it is released.
        // Placed after the first load, the hold catches only the one from the pull.
        const qint64 hold = sim->hold(kBonus, "GET");
        page->tabPull(RewardsScreen::historyTab)->refresh();
        QVERIFY(page->isLoading());
        QVERIFY(sim->waitUntilHeld(hold));
        sim->release(hold);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->tabIndex(), int(RewardsScreen::historyTab));
        QCOMPARE(page->tabBar()->currentIndex(), int(RewardsScreen::historyTab));
    }
};

BRENVOX_TEST_MAIN(TestRewardsScreen)

} // namespace rewards_screen_suite

#include "tst_rewards_screen.moc"
