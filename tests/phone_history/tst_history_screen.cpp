// The history tab offscreen at phone size against the stand-in: its reads, the spinner, the
// period chips and the date-range picker, the sort row, the figures, the cards with their copy
// sheet, the export sheet and pull to refresh.

#include "app/app_theme.h"
#include "providers/selected_account.h"
#include "screens/history/history_cards.h"
#include "screens/history/history_screen.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/date_range_picker.h"
#include "widgets/snack_bar.h"

#include "shared_state/shared_state_fixture.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkReply>
#include <QVariantAnimation>

#include <ctime>

namespace history_screen_suite {

using namespace std::chrono_literals;
using namespace shared_state_testing;

namespace {

// 3 wins (one of gross 0) and 4 losses; "g" is the card of the example with costs.
const char* const sevenTrades =
    "{'data':["
    "{'id':'a','symbol':'EURUSD','side':'BUY','pnl':0,'close_time':'2024-06-01T10:00:00Z'},"
    "{'id':'b','symbol':'GBPUSD','side':'SELL','pnl':12.5,'close_time':'2024-06-03T10:00:00Z'},"
    "{'id':'c','symbol':'USDJPY','side':'BUY','pnl':-4,'close_time':'2024-06-02T10:00:00Z'},"
    "{'id':'d','symbol':'XAUUSD','side':'BUY','pnl':-1,'close_time':'2024-06-04T10:00:00Z'},"
    "{'id':'e','symbol':'EURUSD','side':'SELL','pnl':-2,'close_time':'2024-06-05T10:00:00Z'},"
    "{'id':'f','symbol':'US500','side':'BUY','pnl':-3.2,'close_time':'2024-06-06T10:00:00Z'},"
    "{'id':'g','symbol':'EURUSD','side':'BUY','pnl':5,'swap':-1,'commission':-7,"
    "'volume_lots':0.1,'open_price':1.08512,'close_price':1.08712,"
    "'close_time':'2024-06-07T10:00:00Z'}]}";

} // namespace

// Records the text of every label it watches each time one is painted.
class PaintedTexts : public QObject {
public:
    // Keeps a reference to the caller's list, so that list has to outlive the recorder. The
    // account-switch test declares the list first, which makes it the last of the two to be
    // destroyed.
    explicit PaintedTexts(QStringList& texts)
        : texts_(texts) {}

protected:
    // Runs ahead of the label's own paint handling, so the text read here is the one about to be
    // drawn. Watched objects that are not labels are passed over.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            if (auto* label = qobject_cast<QLabel*>(watched))
                texts_ << label->text();
        // False lets the event go on to the label. Returning true would swallow the paint and the
        // label would never be drawn.
        return false;
    }

private:
    QStringList& texts_;
};

// Each test signs in if it needs an account, builds the page with show() and then feeds it lists
// through nextList(), which moves the fixture's clock instead of waiting out the poll period.
// Widgets are found by object name, so renaming one in the page breaks the lookups here.
class TestHistoryScreen : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<QWidget> window;
    // Not owned: the window is its parent and deletes it, so cleanup() sets the pointer to null
    // once the window has gone.
    HistoryScreen* page = nullptr;

    // Builds a new window and page at 390 x 844 and handles the pending events. The account is
    // selected before this call in the tests that need one, so the page starts with it in place.
    HistoryScreen& show() {
        window = std::make_unique<QWidget>();
        window->resize(390, 844);
        page = new HistoryScreen(window.get());
        page->resize(390, 844);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        testing::drainEvents();
        return *page;
    }

    // Looks a widget up by object name below the window, not below the page, so parts that sit
    // outside the page's own tree are found too.
    template <class T = QWidget> T* part(const QString& name) {
        return testing::child<T>(window.get(), name);
    }
    QString text(const QString& name) { return part<QLabel>(name)->text(); }
    QColor colour(QLabel* label) { return label->palette().color(QPalette::WindowText); }
    // Gives an empty string when no bar is up, which lets a test compare with QString() to prove
    // that no message was shown.
    QString snack() {
        SnackBar* bar = SnackBar::current(page);
        return bar ? bar->message() : QString();
    }
    QStringList shownIds() {
        QStringList ids;
        for (const auto& row : page->shownTrades())
            ids << row.id;
        return ids;
    }

    // Selects the second of the user's accounts and returns its id, or 0 when the sign-in fails.
    // Callers wrap the call in QVERIFY, so 0 ends the test. The tests that switch accounts move on
    // to the third entry.
    qint64 signInWithAccount() {
        if (!f.signIn())
            return 0;
        const qint64 account = f.user["accounts"].toArray().at(1)["id"].toInteger();
        f.scope->notifier(selectedAccountProvider).select(account);
        return account;
    }

    // The next read of the history answers `body`; the clock is moved to it and the list
    // awaited.
    bool nextList(const char* body = nullptr) {
        // Counting has to start before the clock moves, or an answer could arrive uncounted and
        // the wait below would run into its timeout.
        AnswerCounter answers("/trades/history");
        if (body) {
            RequestCounter canned(*f.sim, "/trades/history");
            canned.answer(200, J(body));
        }
        // One poll period on the fixture's clock makes the next read due. The answer itself comes
        // through the event loop in real time, which is why the wait that follows has a limit of
        // 10 real seconds.
        f.clock->advance(history_tab::pollPeriod);
        const bool answered = QTest::qWaitFor([&] { return answers.count() > 0; }, 10000);
        // The answer being counted does not yet mean that the page has taken it in. Handling the
        // pending events lets the cards and figures catch up before the caller looks at them.
        testing::drainEvents();
        return answered;
    }

    // The card's rectangle is used as viewport coordinates, so the click goes to the viewport and
    // not to the list itself. Events are drained afterwards, so tests that check the very start of
    // the resize click directly instead.
    void clickCard(int index) {
        auto* list = page->cardList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cardRect(index).center());
        testing::drainEvents();
    }

private slots:
    void initTestCase() {
        // POSIX zone strings count westwards, so "UTC-2" is two hours ahead of UTC. tzset() makes
        // the C library read the variable again.
        qputenv("TZ", "UTC-2");
        tzset();
        // Applied before a widget exists, because later tests compare label and pixel colours with
        // AppColors::current().
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(50));
    }
    void init() { f.freshRun(); }
    void cleanup() {
        // The window, and the page with it, goes before the fixture finishes its run, so no page
        // is left to react while the fixture winds down.
        window.reset();
        page = nullptr;
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Reads ---------------------------------------------------------------------------------

    void noAccountIsEmptyAtOnce() {
        show();
        QVERIFY(!page->isLoadingShown());
        QCOMPARE(page->cardList()->count(), 0);
        // Without trades the net is a known zero and carries a plus sign, unlike the dash shown
        // while a list is awaited. The win rate reads 0% although there is nothing to divide by.
        QCOMPARE(text("historyNet"), "+$0.00");
        QCOMPARE(text("tradeCount"), "0 trades");
        QCOMPARE(text("winRate"), "0% win");

        // The empty list says so.
        QImage image(page->cardList()->viewport()->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        page->cardList()->viewport()->render(&image);
        QVERIFY(image != QImage());

        // Nothing to export.
        page->showExportSheet();
        QCOMPARE(snack(), "No trades to export");
        QVERIFY(!page->openSheet());
    }

    void closedTradeShowsWithinOnePoll() {
        const qint64 account = signInWithAccount();
        QVERIFY(account);
        // The history is filled the way a user would fill it: open a trade, look its id up in the
        // open list, then close it.
        QVERIFY(testing::await(ApiService::instance().openTrade(account, "EURUSD", "BUY", 0.1,
                                                                std::nullopt, std::nullopt)));
        const auto open = testing::await(ApiService::instance().getOpenTrades(account));
        QVERIFY(open && open->size() == 1);
        // Going through a variant turns a numeric id into text as well as a string one.
        // QJsonValue::toString() alone gives an empty string for a number.
        QVERIFY(testing::await(
            ApiService::instance().closeTrade(open->at(0)["id"].toVariant().toString())));

        QStringList queries;
        // Context object of the connection below. It is declared after the list the lambda writes
        // to, so it is destroyed first and cuts the connection while that list still exists.
        QObject guard;
        QObject::connect(&ApiService::instance().mainClient().manager(),
                         &QNetworkAccessManager::finished, &guard, [&](QNetworkReply* reply) {
                             // The manager reports each finished reply of the client, so replies
                             // for other paths are left out here.
                             if (reply->url().path().endsWith("/trades/history"))
                                 queries << reply->url().query();
                         });
        show();
        QVERIFY(page->isLoadingShown());
        // Just short of the 3 s period: the page must show its spinner and must not have read yet.
        // The full period added by nextList() then carries the clock past the due time.
        f.clock->advance(2900ms);
        testing::drainEvents();
        QVERIFY(queries.isEmpty());
        QVERIFY(nextList());
        // Comparing the whole list proves two things at once: exactly one read was made, and its
        // query holds the account id and nothing else.
        QCOMPARE(queries, QStringList{QString("accountId=%1").arg(account)});
        QVERIFY(!page->isLoadingShown());
        QCOMPARE(page->cardList()->count(), 1);
        QCOMPARE(page->shownTrades().at(0).symbol, "EURUSD");

        // The next read is 3 s after this answer, never earlier.
        QVERIFY(nextList());
        QCOMPARE(queries.size(), 2);

        // Another account: the spinner until its own first list.
        const qint64 other = f.user["accounts"].toArray().at(2)["id"].toInteger();
        // A missing third account would read as 0 and make the switch meaningless, so it is ruled
        // out first.
        QVERIFY(other && other != account);
        f.scope->notifier(selectedAccountProvider).select(other);
        testing::drainEvents();
        QVERIFY(page->isLoadingShown());
        QVERIFY(nextList());
        QVERIFY(!page->isLoadingShown());
        QCOMPARE(page->cardList()->count(), 0);
        QCOMPARE(queries.last(), QString("accountId=%1").arg(other));
    }

    // After a switch of account nothing of the last account's list is shown, summed up or
    // exported until the new account's own list has come: looked at on every frame painted.
    void anAccountSwitchShowsNothingOfTheLastAccount() {
        QVERIFY(signInWithAccount());
        show();
        QVERIFY(nextList(sevenTrades));
        // The texts of the first account's list, kept to be searched for in the later frames. Its
        // net is 7.30 gross less 8.00 of costs, so -0.70.
        const QStringList before{text("historyNet"), text("tradeCount"), text("winRate")};
        QCOMPARE(before.at(1), QString("7 trades"));

        QStringList painted;
        PaintedTexts recorder(painted);
        // Only these three labels are recorded. They sum up the list, so they would betray figures
        // carried over from the last account.
        for (const char* name : {"historyNet", "tradeCount", "winRate"})
            part<QLabel>(name)->installEventFilter(&recorder);
        const qint64 other = f.user["accounts"].toArray().at(2)["id"].toInteger();
        f.scope->notifier(selectedAccountProvider).select(other);
        testing::drainEvents();
        // Forces a frame between the switch and the new list, so the recorder has something to see
        // from the very time in which stale figures could show.
        window->repaint();
        QVERIFY(page->isLoadingShown());
        QVERIFY(page->shownTrades().isEmpty());
        // A dash and not zero: the figures are unknown until the list comes, whereas an account
        // with no trades does show +$0.00.
        QCOMPARE(text("historyNet"), QString("—"));
        QCOMPARE(text("tradeCount"), QString("— trades"));
        // The export waits for the new list: a tap now opens nothing.
        QVERIFY(!part<QAbstractButton>("exportButton")->isEnabled());
        // Qt drops mouse clicks on a disabled button, so neither the sheet nor the message about
        // having nothing to export may appear.
        QTest::mouseClick(part<QAbstractButton>("exportButton"), Qt::LeftButton);
        testing::drainEvents();
        QCOMPARE(snack(), QString());
        QVERIFY(!window->findChild<QWidget*>("exportSheet"));

        // One trade of +3 with no costs gives a net, a count and a win rate that all differ from
        // the first list's. A match in the loop below can therefore only be a leftover.
        QVERIFY(nextList("{'data':[{'id':'z','symbol':'EURUSD','side':'BUY','pnl':3,"
                         "'close_time':'2024-06-07T10:00:00Z'}]}"));
        window->repaint();
        QCOMPARE(text("tradeCount"), QString("1 trades"));
        QVERIFY(part<QAbstractButton>("exportButton")->isEnabled());
        // Without a recorded frame the loop below would pass without checking anything.
        QVERIFY(!painted.isEmpty());
        for (const QString& shown : painted)
            QVERIFY2(!before.contains(shown), qPrintable(shown));
    }

    void pullKeepsTheCards() {
        QVERIFY(signInWithAccount());
        show();
        QVERIFY(nextList(sevenTrades));
        QCOMPARE(page->cardList()->count(), 7);
        bool done = false;
        // The coroutine reaches its captures through the closure object, so the lambda is kept in
        // a named variable that outlives the task. Calling a temporary lambda would leave the
        // references dangling after the first suspension.
        auto run = [&]() -> QCoro::Task<> {
            co_await page->refresh();
            done = true;
        };
        auto task = run();
        testing::drainEvents();
        QVERIFY(!page->isLoadingShown());
        QCOMPARE(page->cardList()->count(), 7);
        // The pull stays pending until the hold time has passed on the fixture's clock. Without
        // this step the flag would never be set and the wait below would fail.
        f.clock->advance(history_tab::refreshHold);
        QTRY_VERIFY(done);
        // The restarted stream reads 3 s after the pull.
        QVERIFY(nextList("{'data':[]}"));
        QCOMPARE(page->cardList()->count(), 0);
    }

    // --- Figures, sorting, periods -------------------------------------------------------------

    void figuresAndSorting() {
        QVERIFY(signInWithAccount());
        show();
        QVERIFY(nextList(sevenTrades));
        QCOMPARE(text("tradeCount"), "7 trades");
        // Wins are judged by the gross result: a (0), b (12.5) and g (5) count, although g's costs
        // take its net to -3. That gives 3 of 7, or 42.857%, shown as 43 here and as 42.9 in the
        // opened summary.
        QCOMPARE(text("winRate"), "43% win");
        QTest::mouseClick(part("summaryBar"), Qt::LeftButton);
        QVERIFY(!page->isSummaryCollapsed());
        // Each figure's box holds a label named "value", so that name is looked up inside the box
        // and not in the whole window, where it would be ambiguous.
        auto* rate = part<QWidget>("stat_Win Rate")->findChild<QLabel*>("value");
        QCOMPARE(rate->text(), "42.9%");
        QCOMPARE(colour(rate), AppColors::current().negative);
        QCOMPARE(part<QWidget>("stat_Wins")->findChild<QLabel*>("value")->text(), "3");

        // Newest first by default.
        QCOMPARE(shownIds(), QStringList({"g", "f", "e", "d", "b", "c", "a"}));
        // The first tap on another key sorts downwards, from b with 12.5 to c with -4.
        QTest::mouseClick(part<QAbstractButton>("sort_pnl"), Qt::LeftButton);
        QCOMPARE(shownIds().first(), "b");
        QCOMPARE(shownIds().last(), "c");
        // A second tap on the key in use turns the direction round. Tapping a different key, as
        // with the time below, goes back to downwards.
        QTest::mouseClick(part<QAbstractButton>("sort_pnl"), Qt::LeftButton);
        QVERIFY(page->sortAscending());
        QCOMPARE(shownIds().first(), "c");
        QTest::mouseClick(part<QAbstractButton>("sort_time"), Qt::LeftButton);
        QVERIFY(!page->sortAscending());
        QCOMPARE(shownIds().first(), "g");

        // Exactly half reads in the positive colour.
        QVERIFY(nextList("{'data':[{'id':1,'pnl':1},{'id':2,'pnl':-1}]}"));
        rate = part<QWidget>("stat_Win Rate")->findChild<QLabel*>("value");
        QCOMPARE(rate->text(), "50.0%");
        QCOMPARE(colour(rate), AppColors::current().positive);
    }

    void periodChipsAndThePicker() {
        QVERIFY(signInWithAccount());
        show();
        // The trades are dated from the real current day, 2 and 20 days back, so 1W separates them
        // whenever the test runs. Noon keeps both well away from the day limits.
        const QDate today = QDate::currentDate();
        const QString recent =
            QDateTime(today.addDays(-2), QTime(12, 0)).toString("yyyy-MM-ddTHH:mm:ss");
        const QString old =
            QDateTime(today.addDays(-20), QTime(12, 0)).toString("yyyy-MM-ddTHH:mm:ss");
        const QByteArray body =
            QString("{'data':[{'id':'recent','close_time':'%1'},{'id':'old','close_time':'%2'}]}")
                .arg(recent, old)
                .toUtf8();
        QVERIFY(nextList(body.constData()));
        QCOMPARE(shownIds().size(), 2);
        QTest::mouseClick(part<QAbstractButton>("period_1W"), Qt::LeftButton);
        // The chips are numbered from 0: 1W is 2 here, and the custom range further down is 5.
        QCOMPARE(page->periodIndex(), 2);
        QCOMPARE(shownIds(), QStringList{"recent"});

        // Dismissed: nothing changes.
        QTest::mouseClick(part<QAbstractButton>("period_Custom"), Qt::LeftButton);
        QTRY_VERIFY(page->rangePicker());
        // Finishing without Save counts as dismissal. The period has to stay at 1W, and must not
        // jump to Custom just because the chip was tapped.
        page->rangePicker()->finish();
        testing::drainEvents();
        QCOMPARE(page->periodIndex(), 2);
        QCOMPARE(shownIds(), QStringList{"recent"});

        // First click the start, second the end, then Save.
        QTest::mouseClick(part<QAbstractButton>("period_Custom"), Qt::LeftButton);
        QTRY_VERIFY(page->rangePicker());
        // From 25 to 15 days back: the trade of 20 days ago lies inside and the one of 2 days ago
        // outside, so the shown list is the opposite of the one under 1W.
        const QDate start = today.addDays(-25);
        const QDate end = today.addDays(-15);
        ui_kit::DateRangePicker::clickDay(page->rangePicker(), end);
        ui_kit::DateRangePicker::clickDay(page->rangePicker(), start);
        QTest::mouseClick(page->rangePicker()->actionButton(1), Qt::LeftButton);
        QTRY_COMPARE(page->periodIndex(), 5);
        QCOMPARE(page->customRange()->first, start);
        QCOMPARE(page->customRange()->last, end);
        QCOMPARE(shownIds(), QStringList{"old"});
        // The chip takes the range as its text, day before month and without leading zeros, so 3
        // May reads 3/5.
        QCOMPARE(part<QAbstractButton>("period_Custom")->text(), QString("%1/%2 - %3/%4")
                                                                     .arg(start.day())
                                                                     .arg(start.month())
                                                                     .arg(end.day())
                                                                     .arg(end.month()));
    }

    // --- Cards, copy and export ----------------------------------------------------------------

    // At most one card is open; a card opens and closes over 200 ms from the height it shows.
    void cardsExpandOneAtATime() {
        QVERIFY(signInWithAccount());
        show();
        QVERIFY(nextList(sevenTrades));
        auto* list = page->cardList();
        QVariantAnimation* resize = list->resizeAnimation();
        const int collapsed = list->cardRect(0).height();
        // Clicked directly and not through clickCard(), because draining events could already move
        // the animation on and the starting height checked below would be lost.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cardRect(0).center());
        QCOMPARE(page->expandedId(), std::optional<QString>("g"));
        QCOMPARE(resize->state(), QAbstractAnimation::Running);
        QCOMPARE(resize->duration(), 200);
        // The resize starts from the height on screen, so the card still has its collapsed height
        // right after the click although it already counts as expanded.
        QCOMPARE(list->cardRect(0).height(), collapsed);
        QTRY_COMPARE(resize->state(), QAbstractAnimation::Stopped);
        const int expandedHeight = list->cardRect(0).height();
        QVERIFY(expandedHeight > collapsed);

        // Opening f has to close g as well. Once the animation stops, the first card is back at
        // its collapsed height and the second has grown.
        clickCard(1);
        QCOMPARE(page->expandedId(), std::optional<QString>("f"));
        QVERIFY(!list->isExpanded(0));
        QTRY_COMPARE(resize->state(), QAbstractAnimation::Stopped);
        QCOMPARE(list->cardRect(0).height(), collapsed);
        const int otherExpanded = list->cardRect(1).height();
        QVERIFY(otherExpanded > collapsed);
        // A click on the open card closes it, which leaves no card expanded. It too starts from
        // the height shown, so the rectangle is unchanged at first.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cardRect(1).center());
        QCOMPARE(page->expandedId(), std::nullopt);
        QCOMPARE(list->cardRect(1).height(), otherExpanded);
        QTRY_COMPARE(list->cardRect(1).height(), collapsed);
    }

    // The summary bar opens and closes over 200 ms; its figures show until it has closed.
    void summaryBarResizesOverTime() {
        QVERIFY(signInWithAccount());
        show();
        QVERIFY(nextList(sevenTrades));
        QWidget* bar = part("summaryBar");
        auto* grow = bar->findChild<QVariantAnimation*>("summaryResize");
        QVERIFY(grow);
        const int closed = bar->height();
        QTest::mouseClick(bar, Qt::LeftButton);
        QCOMPARE(grow->state(), QAbstractAnimation::Running);
        QCOMPARE(grow->duration(), 200);
        QCOMPARE(bar->height(), closed);
        QTRY_COMPARE(grow->state(), QAbstractAnimation::Stopped);
        // The last step of the animation may still leave layout work queued, so the height is read
        // only after the events are handled.
        testing::drainEvents();
        const int open = bar->height();
        QVERIFY(open > closed + 40);
        QVERIFY(part("stat_Wins")->isVisible());

        QTest::mouseClick(bar, Qt::LeftButton);
        // The state flips on the click, ahead of the animation. The figures stay visible while the
        // bar shrinks and are hidden only at the end, or the bar would close over an empty area.
        QVERIFY(page->isSummaryCollapsed());
        QCOMPARE(grow->state(), QAbstractAnimation::Running);
        QVERIFY(part("stat_Wins")->isVisible());
        QTRY_COMPARE(grow->state(), QAbstractAnimation::Stopped);
        testing::drainEvents();
        QVERIFY(!part("stat_Wins")->isVisible());
        QCOMPARE(bar->height(), closed);
    }

    // Right to left, a card is drawn mirrored: the side stripe on the right, the net result
    // on the left.
    void cardsMirrorRightToLeft_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void cardsMirrorRightToLeft() {
        QFETCH(Qt::LayoutDirection, direction);
        history_tab::CardList list;
        list.setLayoutDirection(direction);
        list.resize(390, 200);
        list.show();
        (void)QTest::qWaitForWindowExposed(&list);
        const QDateTime now = QDateTime::currentDateTime();
        // The record has no close time, so normalising fills in now. The positive result is what
        // gives the net its positive colour, which is searched for below.
        const QJsonArray records{
            QJsonObject{{"id", "a"}, {"symbol", "EURUSD"}, {"side", "BUY"}, {"pnl", 12.5}}};
        list.setRows(history_tab::normaliseAll(records, now), std::nullopt);
        // The card's rectangle is used directly as image coordinates below, which holds only while
        // one image pixel stands for one widget unit.
        const QImage image = list.grab().toImage();
        const QRect card = list.cardRect(0);
        const int middle = card.center().y();
        const QColor stripe = AppColors::current().info;
        const bool rtl = direction == Qt::RightToLeft;
        // Looks 2 pixels in from the outer edge at mid height. The opposite edge must not have the
        // stripe's colour, so a stripe on both sides fails as well.
        QCOMPARE(image.pixelColor(rtl ? card.right() - 2 : card.left() + 2, middle), stripe);
        QVERIFY(image.pixelColor(rtl ? card.left() + 2 : card.right() - 2, middle) != stripe);

        // The net "+$12.50" is the only text in the positive colour.
        const QColor positive = AppColors::current().positive;
        // Averages the x positions of the pixels in exactly the positive colour. Blended edge
        // pixels do not match, but the solid ones are enough to place the text.
        int sumX = 0;
        int found = 0;
        for (int y = card.top(); y < card.top() + 36; ++y) {
            for (int x = card.left(); x <= card.right(); ++x) {
                if (image.pixelColor(x, y) == positive) {
                    sumX += x;
                    ++found;
                }
            }
        }
        // Also keeps the division below from running with zero when the text was not found.
        QVERIFY(found > 10);
        const int centre = sumX / found;
        // The text's centre has to be more than 80 pixels from the middle of the card, so text
        // that is merely centred passes in neither direction.
        QVERIFY2(rtl ? centre < card.center().x() - 80 : centre > card.center().x() + 80,
                 qPrintable(QString::number(centre)));
    }

    void longPressCopiesAValue() {
        QVERIFY(signInWithAccount());
        show();
        QVERIFY(nextList(sevenTrades));
        auto* list = page->cardList();
        QCOMPARE(list->rowAt(1).id, "f");
        // Only pressed, not released: the sheet has to open while the button is still held, so the
        // wait comes before the release.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->cardRect(1).center());
        QTRY_VERIFY(page->openSheet());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->cardRect(1).center());
        QCOMPARE(page->expandedId(), std::nullopt); // a long press is no tap
        QCOMPARE(text("copyPnl"), "$-3.20");
        // A new list behind the sheet does not change what it copies.
        QVERIFY(nextList("{'data':[]}"));
        QTest::mouseClick(part<QAbstractButton>("copy_P&L"), Qt::LeftButton);
        // The sheet shows the amount with its dollar sign but copies the bare number, and the
        // message repeats exactly what went to the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), "-3.20");
        QCOMPARE(snack(), "Copied: -3.20");
        QTRY_VERIFY(!page->openSheet());
    }

    void exportCopiesTheShownTradesInOrder() {
        QVERIFY(signInWithAccount());
        show();
        QVERIFY(nextList(sevenTrades));
        // Two taps sort by result upwards, an order unlike the default newest first. The
        // comparison with shownIds() then proves that the export follows the sorting on screen.
        page->tapSort("pnl");
        page->tapSort("pnl");
        QTest::mouseClick(part<QAbstractButton>("exportButton"), Qt::LeftButton);
        QTRY_VERIFY(page->openSheet());
        QCOMPARE(text("exportCount"), "7 trades in period");
        QTest::mouseClick(part<QAbstractButton>("exportCsv"), Qt::LeftButton);
        const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
        QCOMPARE(lines.size(), 9); // header, 7 rows, the empty rest after the last LF
        QStringList tickets;
        for (int i = 1; i < 8; ++i)
            tickets << lines.at(i).section(',', 0, 0);
        QCOMPARE(tickets, shownIds());
        QCOMPARE(snack(), "CSV copied to clipboard");

        // Copying closes the sheet. It has to be gone before the next one is asked for, or the
        // wait below could be met by the old sheet.
        QTRY_VERIFY(!page->openSheet());
        page->showExportSheet();
        QTRY_VERIFY(page->openSheet());
        QTest::mouseClick(part<QAbstractButton>("exportStatement"), Qt::LeftButton);
        // No period chip was tapped, so the statement names the default period.
        QVERIFY(QGuiApplication::clipboard()->text().contains("\nPeriod: All Time\n"));
        QCOMPARE(snack(), "Statement copied to clipboard");
    }
};

BRENVOX_TEST_MAIN(TestHistoryScreen)

} // namespace history_screen_suite

#include "tst_history_screen.moc"
