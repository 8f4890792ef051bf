// The desktop history screen offscreen against the stand-in back end: its strict read, the
// poll, the three display states, a failed read, the filters and sort chips, the custom range
// dialog, the table's expanded row with its copy actions, and the CSV export. Two hours ahead
// of UTC.

#include "history_fixture.h"
#include "support/painted_texts.h"
#include "support/suite_registry.h"

#include "platform/clipboard.h"
#include "screens/desktop/desktop_panel_kit.h"
#include "screens/desktop/history/desktop_history_screen.h"
#include "screens/desktop/history/desktop_history_table.h"
#include "services/api_service.h"
#include "support/widget_helpers.h"
#include "widgets/snack_bar.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <optional>

namespace history_screen_suite {

using namespace history_testing;
using closed_trades::Period;
using closed_trades::SortKey;
using history_table::Action;

namespace {

// Drives the history screen through its own widgets and checks what it shows, paints and puts on
// the clipboard. Before each test init() signs in afresh; the test then serves a list or injects a
// fault and builds the screen with show() or showLoaded(), or with a host of its own size. A test
// that changes the back end's answer midway clears the old one with clearFaults() first, then asks
// for a new read with pollTick(). The fixture and the clipboard are shared by the whole suite,
// while the window lasts for one test and has to go before the fixture is finished.
const bool zoneFixed = fixTimeZone();

// Gives an empty string when no snack bar is up, so a comparison with the expected message fails
// instead of following a null pointer.
QString snackText(QWidget* w) {
    SnackBar* bar = SnackBar::current(w);
    return bar ? bar->message() : QString();
}

} // namespace

class TestHistoryScreen : public QObject {
    Q_OBJECT

    HistoryFixture f;
    std::unique_ptr<Host> host;
    // Does not own the screen: it is good only as long as `host` holds the window, and cleanup()
    // resets both together.
    DesktopHistoryScreen* screen = nullptr;

    // Returns without waiting for a read. Tests that look at the screen before its first read, or
    // that expect that read to fail, call this instead of showLoaded().
    void show() {
        screen = new DesktopHistoryScreen();
        host = std::make_unique<Host>(screen, QSize(1100, 760));
    }

    // The screen after its first read of `list`.
    void showLoaded(const QJsonArray& list) {
        // The list must be in place before the screen is built, because the screen makes its first
        // read by itself.
        f.serveHistory(list);
        show();
        QTRY_VERIFY_WITH_TIMEOUT(screen->isLoaded(), 10000);
        // A failed first read also sets isLoaded(), so the size is compared to make sure that the
        // list itself arrived.
        QCOMPARE(screen->trades().size(), list.size());
    }

    // Matches the whole text, and the text can change: once a range is stored "Custom" becomes
    // "Custom ✓", so chips are looked up again at each use. The result is null when no chip has
    // that text, and most callers hand it straight to a click.
    panel_kit::Chip* chip(const QString& text) {
        for (auto* c : screen->findChildren<panel_kit::Chip*>()) {
            if (c->text() == text)
                return c;
        }
        return nullptr;
    }

private slots:
    void initTestCase() {
        QVERIFY(zoneFixed);
        QVERIFY(f.startSignedIn(11));
    }
    void cleanupTestCase() { f.stop(); }
    void init() { QVERIFY(f.freshSignedIn()); }
    // Qt Test runs this after a failed test too, so a check that returned early still gets its
    // window destroyed before the fixture is finished.
    void cleanup() {
        host.reset();
        screen = nullptr;
        f.finish();
    }

    // ---- the strict read -------------------------------------------------------------------

    void strictRead_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        // Holds either the list as compact JSON or "raise: " and the exception's message. Single
        // quotes stand for double ones in both text columns and are replaced in strictRead().
        QTest::addColumn<QString>("expected");
        QTest::newRow("200 with a list") << 200 << "{'data':[{'id':1}]}"
                                         << "[{'id':1}]";
        QTest::newRow("200 with an empty list") << 200 << "{'data':[]}"
                                                << "[]";
        QTest::newRow("200 without data")
            << 200 << "{'status':'ok'}"
            << "raise: getTradeHistoryStrict: bad response (status 200)";
        QTest::newRow("200 with data null")
            << 200 << "{'data':null}"
            << "raise: getTradeHistoryStrict: bad response (status 200)";
        // The body is as good as in the empty-list row; the status alone makes it a bad response,
        // since only 200 is accepted.
        QTest::newRow("201 with data") << 201 << "{'data':[]}"
                                       << "raise: getTradeHistoryStrict: bad response (status 201)";
        // A status that the request layer already refuses keeps that layer's message and does not
        // get the "bad response" text of the strict read.
        QTest::newRow("a refused status passes through")
            << 500 << "{'error':'down'}"
            << "raise: Request failed with status 500 (Internal Server Error)";
    }
    void strictRead() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QVERIFY(f.sim->injectFault({{"path", "/trades/history"},
                                    {"status", status},
                                    {"body", body.replace('\'', '"')},
                                    {"count", 1}}) > 0);
        QString got;
        try {
            // Success and failure both end up as text in `got`, so one comparison serves all rows.
            // Only ApiException is turned into text; another kind of exception would leave the
            // test function and fail it.
            const auto list = testing::await(
                ApiService::instance().getTradeHistoryStrict(f.accountId("STANDARD")));
            QVERIFY(list);
            got = shared_state_testing::compact(*list);
        } catch (const ApiException& e) {
            got = "raise: " + e.message();
        }
        QCOMPARE(got, expected.replace('\'', '"'));
        // Checked in the failing rows as well: the account's id has to go out with the request
        // whatever the answer is.
        const QJsonObject request = f.sim->lastRequest("/trades/history");
        QCOMPARE(request["query"].toObject()["accountId"].toString(),
                 QString::number(f.accountId("STANDARD")));
    }

    // ---- poll and display states -----------------------------------------------------------

    void waitsForAnAccountThenPolls() {
        // A selection of 0 stands for no account. It is set before the screen is built, so that
        // the screen never sees an account at its start.
        f.scope->notifier(desktopSelectedAccountProvider).set(0);
        f.serveHistory(tradeList(acceptanceJson));
        show();
        testing::drainEvents(5);
        f.pollTick();
        testing::drainEvents(5);
        // Before any load a missing account counts as waiting, and even a poll sends no request.
        // After a load the same missing account gives noAccount, as the end of this test shows.
        QCOMPARE(screen->display(), DesktopHistoryScreen::Display::waiting);
        QVERIFY(f.sim->lastRequest("/trades/history").isEmpty());

        f.selectAccount();
        QCOMPARE(screen->display(), DesktopHistoryScreen::Display::content);
        // Selecting an account changes the display at once but reads nothing by itself; the list
        // comes with the next poll.
        QVERIFY(!screen->isLoaded());
        f.pollTick();
        QTRY_VERIFY_WITH_TIMEOUT(screen->isLoaded(), 10000);
        QCOMPARE(screen->trades().size(), 2);
        QCOMPARE(screen->countText(), QString("2 trades"));

        // Back to no selection after a load: the notice, and nothing more is asked.
        f.scope->notifier(desktopSelectedAccountProvider).set(0);
        QCOMPARE(screen->display(), DesktopHistoryScreen::Display::noAccount);
        QVERIFY(testing::visibleTexts(screen).contains("No trading account selected"));
    }

    void eachPollReplacesTheList() {
        showLoaded(tradeList(acceptanceJson));
        f.sim->clearFaults();
        f.serveHistory(tradeList("[{'id':9,'symbol':'GBPUSD','pnl':-4}]"));
        f.pollTick();
        // One trade, not three: the new answer takes the place of the old list and is not merged
        // into it.
        QTRY_COMPARE_WITH_TIMEOUT(screen->trades().size(), 1, 10000);
        QCOMPARE(screen->trades()[0].symbol, QString("GBPUSD"));
        // The trade has no swap or commission, so the net is the P/L of -4. A negative amount has
        // its sign after the dollar, "$-4.00", while a positive one is written "+$4.00".
        QCOMPARE(screen->statTexts()[0], QString("$-4.00"));
    }

    // A failed read keeps what is shown; the notice shows only when no row is shown.
    void failedReadKeepsTheRows() {
        showLoaded(tradeList(acceptanceJson));
        f.sim->clearFaults();
        QVERIFY(f.sim->injectFault({{"path", "/trades/history"}, {"status", 500}}) > 0);
        f.pollTick();
        // Waiting for the error proves that the failing poll has ended; the two trades were there
        // before it, so their number alone would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(screen->error().has_value(), 10000);
        QCOMPARE(screen->trades().size(), 2);
        QCOMPARE(screen->table()->rows().size(), 2);
        QVERIFY(screen->table()->noticeTexts().isEmpty());

        // Filtered down to nothing, the failure shows.
        QTest::keyClicks(screen->searchEdit(), "zzz");
        // With an error stored, an empty table gives the failure and not "No trades match your
        // filters", which is what the same empty table says after a good read.
        QCOMPARE(screen->table()->noticeTexts(),
                 QStringList({"Failed to load trades",
                              "Request failed with status 500 (Internal Server Error)"}));
        // Export still sees the rows of the last good read.
        screen->searchEdit()->clear();
        // The search is cleared first because the export takes the rows that are shown. With "zzz"
        // still typed it would find none.
        screen->exportCsv();
        QCOMPARE(snackText(screen), QString("CSV copied to clipboard (2 trades)"));

        // The next good read clears the error.
        f.sim->clearFaults();
        f.serveHistory(tradeList(acceptanceJson));
        f.pollTick();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->error().has_value(), 10000);
    }

    void failedFirstReadShowsTheMessage_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("500") << 500 << ""
                             << "Request failed with status 500 (Internal Server Error)";
        QTest::newRow("200 without a list") << 200 << "{\"data\":null}"
                                            << "getTradeHistoryStrict: bad response (status 200)";
    }
    void failedFirstReadShowsTheMessage() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, message);
        QJsonObject fault{{"path", "/trades/history"}, {"status", status}};
        // An empty body is left out of the fault altogether, so the "500" row is a fault given by
        // its status alone.
        if (!body.isEmpty())
            fault.insert("body", body);
        QVERIFY(f.sim->injectFault(fault) > 0);
        show();
        // isLoaded() means that the first read is over, not that it succeeded; a failed one sets
        // it too.
        QTRY_VERIFY_WITH_TIMEOUT(screen->isLoaded(), 10000);
        QCOMPARE(screen->table()->noticeTexts(), QStringList({"Failed to load trades", message}));
        screen->exportCsv();
        QCOMPARE(snackText(screen), QString("No trades to export"));
    }

    // A history that could not be read is no flat account: no figure of the header reads 0
    // (as painted), each one "—", beside the failure; the next good read fills them.
    void failedReadShowsNoFigure_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("refused") << QJsonObject{{"path", "/trades/history"}, {"status", 500}};
        // A dropped connection brings no status at all, yet the header must show the same dashes
        // as for a refused request.
        QTest::newRow("connection dropped")
            << QJsonObject{{"path", "/trades/history"}, {"kind", "drop"}};
    }
    void failedReadShowsNoFigure() {
        QFETCH(QJsonObject, fault);
        QVERIFY(f.sim->injectFault(fault) > 0);
        show();
        QTRY_VERIFY_WITH_TIMEOUT(screen->isLoaded(), 10000);
        QVERIFY(screen->error().has_value());
        // Only the first line is compared, since the second tells the cause and differs between
        // the two rows. value(0) gives an empty string on an empty list, so a missing notice fails
        // the comparison and does not crash.
        QCOMPARE(screen->table()->noticeTexts().value(0), QString("Failed to load trades"));
        QCOMPARE(screen->countText(), QString("— trades"));
        // Five figures turn into dashes, and the sixth, the wins and losses, is left empty.
        QCOMPARE(screen->statTexts(), QStringList({"—", "—", "—", "—", "—", ""}));
        QStringList painted;
        for (const testing::PaintedText& t : testing::paintedTexts(host->window.get()))
            painted << t.text;
        // These are the texts a header has when its list is known to be empty. The painted window
        // is searched for them as well, because statTexts() could be right while an old zero is
        // still drawn.
        for (const char* zero : {"+$0.00", "$0.00", "0.0%", "0W / 0L", "0 trades"})
            QVERIFY2(!painted.contains(zero), zero);

        f.sim->clearFaults();
        f.serveHistory(tradeList(acceptanceJson));
        f.pollTick();
        QTRY_COMPARE_WITH_TIMEOUT(screen->countText(), QString("2 trades"), 10000);
        // The first figure is the net: 160.50 of P/L, with a swap of -1.25 and a commission of
        // 3.00, gives 160.50 - 1.25 - 3.00 = 156.25. Both trades won, hence 100.0% and "2W / 0L".
        QCOMPARE(screen->statTexts(),
                 QStringList({"+$156.25", "100.0%", "+$160.50", "$-1.25", "$3.00", "2W / 0L"}));
    }

    // ---- acceptance: export and cards ------------------------------------------------------

    void exportsTheShownRows() {
        showLoaded(tradeList(acceptanceJson));
        // A known text goes in first, so that the comparison below can pass only if the export
        // wrote to the clipboard.
        platform::clipboard::setText("before");
        QTest::mouseClick(screen->findChild<QAbstractButton*>("exportCsv"), Qt::LeftButton);
        // The rows come in the table's order, latest close first. Prices keep the symbol's
        // decimals, three for USDJPY and five for EURUSD, and the times stay in UTC although the
        // suite runs in another zone. For trade 7 the net is 110.50 - 1.25 - 3.00 = 106.25.
        QCOMPARE(platform::clipboard::text(),
                 QString("id,symbol,side,lots,open_price,close_price,open_time,close_time,pnl,"
                         "swap,commission,net\n7,USDJPY,SELL,0.50,151.234,150.900,"
                         "2024-03-05T10:00:00Z,2024-03-05T14:07:09Z,110.50,-1.25,3.00,106.25\n"
                         "A1,EURUSD,BUY,0.10,1.10000,1.10500,2024-03-04T09:00:00Z,"
                         "2024-03-04T10:00:00Z,50.00,0.00,0.00,50.00\n"));
        QCOMPARE(snackText(screen), QString("CSV copied to clipboard (2 trades)"));
        QCOMPARE(SnackBar::current(screen)->background(), AppColors::current().positive);
        QCOMPARE(screen->statTexts(),
                 QStringList({"+$156.25", "100.0%", "+$160.50", "$-1.25", "$3.00", "2W / 0L"}));

        // Nothing shown: the clipboard is left alone.
        QTest::keyClicks(screen->searchEdit(), " eur");
        // One trade is EURUSD, yet " eur" finds nothing: the leading space is part of the search
        // and is not trimmed away.
        QCOMPARE(screen->countText(), QString("0 trades"));
        // The history is known here and only filtered down to nothing, so the figures are zeros
        // and not the dashes of a failed read.
        QCOMPARE(screen->statTexts(),
                 QStringList({"+$0.00", "0.0%", "+$0.00", "$0.00", "$0.00", "0W / 0L"}));
        QTest::mouseClick(screen->findChild<QAbstractButton*>("exportCsv"), Qt::LeftButton);
        QCOMPARE(snackText(screen), QString("No trades to export"));
        QCOMPARE(SnackBar::current(screen)->background(), AppColors::current().negative);
        // The CSV starts with its "id" column, so these two letters show that the first export is
        // still on the clipboard.
        QCOMPARE(platform::clipboard::text().left(2), QString("id"));
        QCOMPARE(screen->table()->noticeTexts(), QStringList({"No trades match your filters"}));
    }

    // ---- filters and sort ------------------------------------------------------------------

    void sortChipsFlipAndReset() {
        showLoaded(tradeList(acceptanceJson));
        QCOMPARE(screen->table()->rows()[0].id(), QString("7")); // latest close first
        // Time is already the sort key, so a click on its chip turns the direction round. A click
        // on another chip changes the key instead.
        QTest::mouseClick(chip("Time"), Qt::LeftButton);
        QVERIFY(screen->sortAscending());
        QCOMPARE(screen->table()->rows()[0].id(), QString("A1"));
        QCOMPARE(chip("Time")->arrow(), panel_kit::Chip::Arrow::up);
        QTest::mouseClick(chip("Time"), Qt::LeftButton);
        QVERIFY(!screen->sortAscending());
        // Leaves the order ascending on purpose. Only then does the next click show that a new key
        // starts descending and does not take over the direction.
        QTest::mouseClick(chip("Time"), Qt::LeftButton);
        QTest::mouseClick(chip("Symbol"), Qt::LeftButton);
        QCOMPARE(screen->sortKey(), SortKey::symbol);
        QVERIFY(!screen->sortAscending());
        QCOMPARE(chip("Time")->arrow(), panel_kit::Chip::Arrow::none);
        QCOMPARE(screen->table()->rows()[0].symbol, QString("USDJPY"));
        QTest::mouseClick(chip("P/L"), Qt::LeftButton);
        // Descending by P/L puts 110.5 before 50.
        QCOMPARE(screen->table()->rows()[0].pnl, 110.5);
    }

    void customRangeDialog() {
        showLoaded(tradeList(acceptanceJson));
        // Cancelling changes nothing.
        QTest::mouseClick(chip("Custom"), Qt::LeftButton);
        QTRY_VERIFY(screen->rangeDialog() && screen->rangeDialog()->isVisible());
        QTest::mouseClick(screen->rangeDialog()->findChild<QPushButton*>("rangeCancel"),
                          Qt::LeftButton);
        // The dialog goes away some time after the click, so the test waits until rangeDialog() is
        // null before it opens another.
        QTRY_VERIFY(!screen->rangeDialog());
        QCOMPARE(screen->period(), Period::all);
        QCOMPARE(chip("Custom")->text(), QString("Custom"));

        // 4 to 5 March 2024 keeps both trades; 5 March alone only trade 7.
        QTest::mouseClick(chip("Custom"), Qt::LeftButton);
        QTRY_VERIFY(screen->rangeDialog());
        auto* start = screen->rangeDialog()->findChild<QCalendarWidget*>("rangeStart");
        auto* end = screen->rangeDialog()->findChild<QCalendarWidget*>("rangeEnd");
        // The calendars offer the days from 1 January 2020 up to today.
        QCOMPARE(start->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(end->maximumDate(), QDate::currentDate());
        // The same day at both ends is a valid range, as both ends are included. Trade 7 closes on
        // 5 March at 14:07 UTC, 16:07 in the suite's zone, and is kept; A1 closes on 4 March and
        // drops out.
        start->setSelectedDate(QDate(2024, 3, 5));
        end->setSelectedDate(QDate(2024, 3, 5));
        QTest::mouseClick(screen->rangeDialog()->findChild<QPushButton*>("rangeOk"),
                          Qt::LeftButton);
        QTRY_COMPARE(screen->period(), Period::custom);
        QCOMPARE(screen->customRange(),
                 std::optional(closed_trades::DateRange{QDate(2024, 3, 5), QDate(2024, 3, 5)}));
        QCOMPARE(screen->table()->rows().size(), 1);
        QCOMPARE(chip("Custom ✓")->isSelected(), true);

        // "All" shows everything; the chip still tells of the stored range.
        QTest::mouseClick(chip("All"), Qt::LeftButton);
        // The period and the stored range are separate: "All" changes the first and leaves the
        // second, which is why the tick stays on a chip that is no longer selected.
        QCOMPARE(screen->period(), Period::all);
        QCOMPARE(screen->table()->rows().size(), 2);
        QVERIFY(chip("Custom ✓"));
        QVERIFY(!chip("Custom ✓")->isSelected());

        // Opening it again starts on the stored range.
        QTest::mouseClick(chip("Custom ✓"), Qt::LeftButton);
        QTRY_VERIFY(screen->rangeDialog());
        QCOMPARE(screen->rangeDialog()->findChild<QCalendarWidget*>("rangeStart")->selectedDate(),
                 QDate(2024, 3, 5));
        QTest::mouseClick(screen->rangeDialog()->findChild<QPushButton*>("rangeCancel"),
                          Qt::LeftButton);
        QTRY_VERIFY(!screen->rangeDialog());
        // The dialog was opened from "All" and cancelled, so the period stays as it was even
        // though a range is stored.
        QCOMPARE(screen->period(), Period::all);
    }

    // ---- the table -------------------------------------------------------------------------

    // The details show every label and value whole at the width the workspace's centre has with
    // the default panes, at 1440 and at the least window of 1280; the copy actions still answer
    // where they are painted.
    void detailsShowWholeAtCentreWidths_data() {
        QTest::addColumn<int>("width");
        // The widths are those of the list's pane and not of the window named in the row.
        QTest::newRow("window 1440") << 653;
        QTest::newRow("window 1280") << 493;
        QTest::newRow("wide") << 1100;
    }
    void detailsShowWholeAtCentreWidths() {
        QFETCH(int, width);
        // The long id, the five-digit loss and the full dates make the texts wide. The net is
        // -12345.67 - 123.45 - 88.80 = -12557.92, which is looked for below.
        f.serveHistory(tradeList("[{'id':1234567,'symbol':'BTCUSD','side':'BUY','volume_lots':12.5,"
                                 "'open_time':'2024-12-28T23:59:58Z',"
                                 "'close_time':'2024-12-31T22:48:57Z','pnl':-12345.67,"
                                 "'swap':-123.45,'commission':88.8}]"));
        screen = new DesktopHistoryScreen();
        // Built here because show() has a fixed size of 1100 by 760.
        host = std::make_unique<Host>(screen, QSize(width, 720));
        QTRY_VERIFY_WITH_TIMEOUT(screen->isLoaded(), 10000);
        history_table::TradeListView* list = screen->table()->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
        QVERIFY(list->isExpanded(0));
        // Repaints at once, so the recorded texts belong to the expanded state and not to the
        // paint before the click.
        list->viewport()->repaint();
        const auto& texts = list->paintedTexts();
        for (const auto& t : texts)
            QVERIFY2(t.shown == t.full, qPrintable(t.shown + " instead of " + t.full));
        // The row keeps its symbol, side, close time and net; the details hold all the rest.
        for (const char* expected : {"BTCUSD", "BUY", "$-12557.92", "Open Time", "Close Time",
                                     "Commission", "#1234567", "12.50 lots"})
            QVERIFY2(std::any_of(texts.begin(), texts.end(),
                                 [&](const auto& t) { return t.full == QLatin1String(expected); }),
                     expected);

        // Both actions lie inside the panel and apart.
        const QRect panel(0, list->rowRect(0).bottom() + 1, list->viewport()->width(),
                          history_table::detailsHeightFor(list->width()));
        const QRect summary = list->actionRect(0, Action::copySummary);
        const QRect id = list->actionRect(0, Action::copyId);
        QVERIFY(panel.contains(summary) && panel.contains(id));
        QVERIFY(!summary.intersects(id));
        // The click goes to the middle of the rectangle just checked, which ties the place that
        // answers to the place reported for the action.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, id.center());
        QCOMPARE(platform::clipboard::text(), QString("1234567"));
    }

    void expandedRowAndCopyActions() {
        // Trade 43 comes without side, volume or P/L, so rows with missing fields have to be taken
        // too. Trade 42 closed a day later and therefore stands in row 0.
        showLoaded(tradeList("[{'id':42,'symbol':'EURUSD','side':'BUY','volume_lots':0.1,"
                             "'close_time':'2024-03-05T14:07:09Z','pnl':-3.5},"
                             "{'id':43,'symbol':'GBPUSD','close_time':'2024-03-04T14:07:09Z'}]"));
        history_table::TradeListView* list = screen->table()->list();
        QCOMPARE(list->rows()[0].id(), QString("42"));

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
        QCOMPARE(screen->expandedId(), std::optional<QString>("42"));
        QVERIFY(list->isExpanded(0));
        // The second row moves down under the details.
        QCOMPARE(list->rowRect(1).top(), list->rowRect(0).bottom() + 1 +
                                             history_table::detailsHeightFor(list->width()) + 1);

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->actionRect(0, Action::copySummary).center());
        // The amount is the net. No swap or commission is given, so it equals the P/L of -3.50.
        QCOMPARE(platform::clipboard::text(), QString("Trade #42 EURUSD 0.10 lot — $-3.50"));
        QCOMPARE(snackText(screen), QString("Trade summary copied"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->actionRect(0, Action::copyId).center());
        QCOMPARE(platform::clipboard::text(), QString("42"));
        QCOMPARE(snackText(screen), QString("Trade ID copied"));
        // The id is on the clipboard from the action before. Unless it is emptied, the next check
        // would pass even if copyTradeId copied nothing.
        platform::clipboard::setText("");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->actionRect(0, Action::copyTradeId).center());
        QCOMPARE(platform::clipboard::text(), QString("42"));
        QCOMPARE(snackText(screen), QString("Copied"));
        // Clicks on the details do not close the row.
        QVERIFY(list->isExpanded(0));

        // Another row moves the expansion; the same row closes it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(1).center());
        // One id is kept for the whole screen, so opening a second row closes the first.
        QCOMPARE(screen->expandedId(), std::optional<QString>("43"));
        QVERIFY(!list->isExpanded(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(1).center());
        QVERIFY(!screen->expandedId());

        // The expanded id outlives filtering and polls.
        screen->toggleRow("42");
        QTest::keyClicks(screen->searchEdit(), "GBP");
        // With "GBP" typed, row 0 is trade 43, while the kept id is 42. No shown row matches it
        // until the search is cleared.
        QVERIFY(!screen->table()->list()->isExpanded(0));
        screen->searchEdit()->clear();
        f.pollTick();
        testing::drainEvents(5);
        QVERIFY(screen->table()->list()->isExpanded(0));
    }

    // The details run from the page's reading start in both directions: their columns, each
    // line's label before its value, and the copy actions where their pills are painted.
    void detailsReadFromThePageStart_data() {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void detailsReadFromThePageStart() {
        QFETCH(bool, arabic);
        // Has to be set before the screen is built, and it must outlive the window; the reset at
        // the end of this test sees to that.
        std::optional<testing::ArabicPages> pages;
        if (arabic)
            pages.emplace();
        showLoaded(tradeList("[{'id':42,'symbol':'EURUSD','side':'BUY','volume_lots':0.1,"
                             "'close_time':'2024-03-05T14:07:09Z','pnl':-3.5}]"));
        history_table::TradeListView* list = screen->table()->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
        QVERIFY(list->isExpanded(0));
        const QList<testing::PaintedText> texts = testing::paintedTexts(list->viewport());
        // Gives the box of the first painted text that matches in full, or a null rectangle if
        // there is none.
        const auto box = [&](const QString& text) {
            for (const testing::PaintedText& t : texts)
                if (t.text == text)
                    return t.box;
            return QRectF();
        };
        // "a" comes before "b" in reading order.
        const auto before = [&](const QString& a, const QString& b) {
            const QRectF first = box(a), second = box(b);
            // A text that was not painted makes the check fail. Without this its null box would
            // take part in the comparison as a place at 0.
            if (first.isNull() || second.isNull())
                return false;
            // Left to right, `a` must end where `b` starts or earlier. Right to left it is
            // mirrored: `a` must start at or beyond the right edge of `b`. Boxes that overlap fail
            // in both directions.
            return arabic ? first.left() >= second.right() : first.right() <= second.left();
        };
        QVERIFY(before("TRADE DETAILS", "P/L BREAKDOWN"));
        QVERIFY(before("P/L BREAKDOWN", "QUICK ACTIONS"));
        QVERIFY(before("Volume", "0.10 lots"));
        QVERIFY(before("Net", "$-3.50"));
        // The rectangle that answers to clicks must hold the centre of the painted label, so a
        // pill drawn on the mirrored side with its click area left behind is caught.
        for (const auto& [action, label] :
             {std::pair{Action::copySummary, "Copy Summary"}, std::pair{Action::copyId, "Copy ID"}})
            QVERIFY2(QRectF(list->actionRect(0, action)).contains(box(label).center()), label);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->actionRect(0, Action::copyId).center());
        QCOMPARE(platform::clipboard::text(), QString("42"));
        // `pages` ends with this function, before cleanup() runs. Dropping the window here keeps
        // it from living on after the Arabic setting is gone.
        host.reset();
    }

    void rowsSharingAnIdOpenTogether() {
        showLoaded(tradeList("[{'symbol':'EURUSD','close_time':'2024-03-05T10:00:00Z'},"
                             "{'symbol':'GBPUSD','close_time':'2024-03-04T10:00:00Z'},"
                             "{'id':1,'symbol':'USDJPY','close_time':'2024-03-03T10:00:00Z'}]"));
        // The first two trades have no id and so share the empty one. Expansion goes by id and not
        // by row, so both open, while trade 1 stays closed.
        screen->toggleRow("");
        auto* list = screen->table()->list();
        QVERIFY(list->isExpanded(0));
        QVERIFY(list->isExpanded(1));
        QVERIFY(!list->isExpanded(2));
    }

    void hoverFollowsThePointer() {
        showLoaded(tradeList(acceptanceJson));
        auto* list = screen->table()->list();
        history_testing::hover(list->viewport(), list->rowRect(1).center());
        QTRY_COMPARE(list->hoveredRow(), 1);
        QCOMPARE(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
        // Five pixels above the bottom edge lies well below the two rows, and there the hovered
        // row is -1, meaning none.
        history_testing::hover(list->viewport(), QPoint(10, list->viewport()->height() - 5));
        QTRY_COMPARE(list->hoveredRow(), -1);
    }
};

BRENVOX_TEST_MAIN(TestHistoryScreen)

} // namespace history_screen_suite

#include "tst_history_screen.moc"
