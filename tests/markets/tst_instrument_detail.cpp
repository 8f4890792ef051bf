// The instrument specification page: how one details record reads (a table of records through
// the pure builder) and the page itself against the stand-in back end at phone size, with its
// spinner, error view, Retry and an answer that comes after the page has closed.

#include "markets_fixture.h"
#include "support/suite_registry.h"

#include "app/navigator.h"
#include "screens/markets/instrument_detail_screen.h"
#include "screens/markets/instrument_details.h"
#include "support/widget_helpers.h"
#include "widgets/spinner.h"

#include <QAbstractButton>
#include <QLabel>

namespace instrument_detail_suite {

using namespace markets_testing;
using instrument_details::Spec;
using instrument_details::SpecRow;
using instrument_details::Tone;

namespace {

// Gives a pointer into `spec` itself, so the Spec has to be a named variable that outlives the
// row; a row found in a temporary would dangle. The first match in section order wins, and a label
// found in none of the sections gives null.
const SpecRow* findRow(const Spec& spec, const QString& label) {
    for (const auto& section : spec.sections) {
        for (const auto& row : section.rows) {
            if (row.label == label)
                return &row;
        }
    }
    return nullptr;
}

// Goes by object names: the row widget is called "specRow:" plus its label, for example
// "specRow:Swap Long", and holds its value in a child named "specValue". Null means the page built
// no such row, which aRecordFromTheWireFallsBack uses to show that two margin rows are left out.
QLabel* valueLabel(QWidget* page, const QString& label) {
    auto* row = page->findChild<QWidget*>(QStringLiteral("specRow:") + label);
    return row ? row->findChild<QLabel*>(QStringLiteral("specValue")) : nullptr;
}

// A missing row turns into a text that no specification shows, so the comparison fails with a
// readable message instead of following a null pointer.
QString valueText(QWidget* page, const QString& label) {
    QLabel* value = valueLabel(page, label);
    return value ? value->text() : QStringLiteral("<no row>");
}

// Reads the palette role that a QLabel paints its text with. A missing row gives an invalid
// QColor, which compares unequal to any theme colour, so a colour check cannot pass by accident.
QColor valueColor(QWidget* page, const QString& label) {
    QLabel* value = valueLabel(page, label);
    return value ? value->palette().color(QPalette::WindowText) : QColor();
}

QString labelText(QWidget* page, const QString& name) {
    auto* label = page->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

class TestInstrumentDetail : public QObject {
    Q_OBJECT

    MarketsFixture f;
    // Held by the test object because open() returns a bare page pointer, which has to stay usable
    // after open() has returned. cleanup() takes the navigator down after each test.
    std::unique_ptr<Navigator> navigator;

    // Returns while the details request is still under way, so callers wait on showsContent() or
    // error() before reading any labels. Faults, holds and counters have to be set up before this
    // call, since the page asks for its record as it opens. The pointer must not be used once the
    // page is popped.
    InstrumentDetailScreen* open(const QString& symbol, const QString& name) {
        navigator = testing::showNavigator(phoneSize);
        auto* page = new InstrumentDetailScreen(symbol, name);
        navigator->push(page);
        return page;
    }

    // Asks for both the finished state and the content widget, because the page's state and its
    // widgets need not change in the same turn of the event loop. It is meant for polling with
    // QTRY_VERIFY.
    bool showsContent(InstrumentDetailScreen* page) {
        return !page->isLoading() && page->findChild<QWidget*>("detailsContent");
    }

private slots:
    // When this check fails, Qt Test runs none of the test functions, so they can count on a
    // running back end.
    void initTestCase() { QVERIFY(f.startSuite(54)); }
    // Qt Test calls this before each data row as well as before each plain test, so the record
    // tables also run with a fresh sign-in.
    void init() { QVERIFY(f.freshSignedIn()); }
    void cleanup() {
        // The page goes first, then the event loop gets to finish what closing it left behind, and
        // the fixture is taken down last, so that the page does not outlive what it was working
        // with.
        navigator.reset();
        testing::drainEvents();
        f.teardown();
    }
    void cleanupTestCase() { f.stop(); }

    // --- One record, read -------------------------------------------------------------------

    void tripleSwapDay_data() {
        // Days count from Monday as 1 to Sunday as 7. Whole numbers in that range are taken as a
        // number or as text ('2' is Tuesday); 0, 8, '5.0', other text, null and an absent key all
        // end up as Wednesday.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("day");
        QTest::newRow("5") << J("{'triple_swap_day': 5}") << "Friday";
        QTest::newRow("1") << J("{'triple_swap_day': 1}") << "Monday";
        QTest::newRow("7") << J("{'triple_swap_day': 7}") << "Sunday";
        QTest::newRow("text 2") << J("{'triple_swap_day': '2'}") << "Tuesday";
        QTest::newRow("0") << J("{'triple_swap_day': 0}") << "Wednesday";
        QTest::newRow("8") << J("{'triple_swap_day': 8}") << "Wednesday";
        QTest::newRow("x") << J("{'triple_swap_day': 'x'}") << "Wednesday";
        QTest::newRow("text 5.0") << J("{'triple_swap_day': '5.0'}") << "Wednesday";
        QTest::newRow("null") << J("{'triple_swap_day': null}") << "Wednesday";
        QTest::newRow("absent") << J("{}") << "Wednesday";
    }
    void tripleSwapDay() {
        QFETCH(QString, record);
        QFETCH(QString, day);
        // Kept in a variable because findRow points into it. The symbol passed along has no part
        // in the day; it is there for the title.
        const Spec spec = instrument_details::buildSpec(parse(record).toObject(), "EURUSD");
        // The row is expected whatever the record holds: even the empty object has a Triple Swap
        // Day.
        QCOMPARE(findRow(spec, "Triple Swap Day")->value, day);
    }

    void valuesReadAsText_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("tone");
        // The tones travel through the table as plain ints, which need no metatype registration as
        // an enum column would, and are compared as ints at the end.
        const int primary = int(Tone::primary);
        const int positive = int(Tone::positive);
        const int negative = int(Tone::negative);
        // Qt reads 100.0 as the integer 100: a whole number shows without decimals.
        QTest::newRow("whole decimal") << J("{'contract_size': 100.0}") << "Contract Size"
                                       << "100" << primary;
        QTest::newRow("small lot") << J("{'min_lot': 0.01}") << "Min Lot"
                                   << "0.01" << primary;
        QTest::newRow("text kept") << J("{'lot_step': 'tiny'}") << "Lot Step"
                                   << "tiny" << primary;
        QTest::newRow("no digits") << J("{}") << "Digits"
                                   << "-" << primary;
        QTest::newRow("spread") << J("{'spread_std': 12}") << "Spread (Standard)"
                                << "12 points" << primary;
        // A missing spread loses the number but keeps its unit, so the text is "- points" and not
        // a lone dash.
        QTest::newRow("no spread") << J("{}") << "Spread (Raw)"
                                   << "- points" << primary;
        QTest::newRow("commission") << J("{'commission_raw': 6}") << "Commission (Raw)"
                                    << "$6 / lot" << primary;
        // Unlike the spread, a missing commission reads as zero and not as a dash.
        QTest::newRow("no commission") << J("{}") << "Commission (Standard)"
                                       << "$0 / lot" << primary;
        QTest::newRow("swap below 0") << J("{'swap_long': -2.35}") << "Swap Long"
                                      << "-2.35" << negative;
        QTest::newRow("swap above 0") << J("{'swap_short': 0.8}") << "Swap Short"
                                      << "0.8" << positive;
        // The line between the tones is strictly below zero: -2.35 is negative, while 0 already
        // counts as positive.
        QTest::newRow("swap zero") << J("{'swap_short': 0}") << "Swap Short"
                                   << "0" << positive;
        // Text that is no number is shown as it came and takes the positive tone, since it cannot
        // be read as below zero.
        QTest::newRow("swap text") << J("{'swap_long': 'n/a'}") << "Swap Long"
                                   << "n/a" << positive;
        // Here the text is shown unchanged but its number still decides the tone: '-1.5' is below
        // zero, so the row is negative.
        QTest::newRow("swap numeric text") << J("{'swap_long': '-1.5'}") << "Swap Long"
                                           << "-1.5" << negative;
        // A missing swap shows the dash, yet keeps the positive tone of the swap rows and not the
        // primary tone that the other dashes have.
        QTest::newRow("no swap") << J("{}") << "Swap Short"
                                 << "-" << positive;
        QTest::newRow("margin percent") << J("{'margin_percent': 0.2}") << "Margin %"
                                        << "0.2%" << primary;
        QTest::newRow("leverage") << J("{'max_leverage': 500}") << "Max Leverage"
                                  << "1:500" << primary;
        // The mode has its row even when the record says nothing about margin; the percentage and
        // the leverage have none in that case, as headerAndMarginFallBack checks.
        QTest::newRow("no margin mode") << J("{}") << "Margin Mode"
                                        << "-" << primary;
    }
    void valuesReadAsText() {
        QFETCH(QString, record);
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(int, tone);
        const Spec spec = instrument_details::buildSpec(parse(record).toObject(), "EURUSD");
        const SpecRow* row = findRow(spec, label);
        // Stops here and names the label when the row is missing, so the next two lines never read
        // through a null pointer.
        QVERIFY2(row, qPrintable(label));
        QCOMPARE(row->value, value);
        QCOMPARE(int(row->tone), tone);
    }

    // Checks the order in which the title is chosen: the record's display name, then the record's
    // symbol, then the symbol the page was opened with. "GOLD" and "XAUUSD" differ on purpose of
    // the check, so the title tells which source was used.
    void headerAndMarginFallBack() {
        const Spec bare =
            instrument_details::buildSpec(parse(J("{'symbol': 'XAUUSD'}")).toObject(), "GOLD");
        QCOMPARE(bare.title, QStringLiteral("XAUUSD"));
        QCOMPARE(bare.category, QStringLiteral("Unknown"));
        // Missing currencies stay empty, where missing values in the rows are written as a dash.
        QCOMPARE(bare.baseCurrency, QString());
        QCOMPARE(bare.quoteCurrency, QString());
        // Without a margin share and a leverage the last card holds the mode alone.
        QCOMPARE(bare.sections.size(), 4);
        // A failed QCOMPARE leaves the function, so the check on four sections above keeps this
        // index within the list.
        QCOMPARE(bare.sections[3].rows.size(), 1);
        QCOMPARE(bare.sections[3].rows[0].label, QStringLiteral("Margin Mode"));
        // A record naming no instrument at all (a 200 without "data") takes the page's symbol.
        QCOMPARE(instrument_details::buildSpec({}, "GOLD").title, QStringLiteral("GOLD"));
        const Spec named = instrument_details::buildSpec(
            parse(J("{'symbol': 'XAUUSD', 'display_name': 'Gold'}")).toObject(), "GOLD");
        QCOMPARE(named.title, QStringLiteral("Gold"));
    }

    // --- The page -----------------------------------------------------------------------------

    void pageShowsTheStandInsSpecification() {
        RequestCounter details(*f.sim, "/app/instruments/EURUSD/details");
        // Armed before the page opens, because the request goes out on opening and would otherwise
        // be missed by the count.
        details.arm();
        auto* page = open("EURUSD", "EUR/USD");
        QTRY_VERIFY(showsContent(page));
        // One opening costs exactly one request; a second load of the same record would show here.
        QCOMPARE(details.seen(), 1);
        const QJsonObject request = f.sim->lastRequest("/app/instruments/EURUSD/details");
        QCOMPARE(request["method"].toString(), QStringLiteral("GET"));
        QCOMPARE(labelText(page, "detailsSymbol"), QStringLiteral("EURUSD"));
        QCOMPARE(labelText(page, "detailsName"), QStringLiteral("EUR/USD"));
        QCOMPARE(labelText(page, "specTitle"), QStringLiteral("EUR/USD"));
        QCOMPARE(labelText(page, "specCategory"), QStringLiteral("Forex"));
        QCOMPARE(labelText(page, "specBase"), QStringLiteral("EUR"));
        QCOMPARE(labelText(page, "specQuote"), QStringLiteral("USD"));
        QCOMPARE(valueText(page, "Contract Size"), QStringLiteral("100000"));
        QCOMPARE(valueText(page, "Digits"), QStringLiteral("5"));
        QCOMPARE(valueText(page, "Spread (Standard)"), QStringLiteral("12 points"));
        // The unit is not bent to the number: a spread of 1 still reads "1 points".
        QCOMPARE(valueText(page, "Spread (Raw)"), QStringLiteral("1 points"));
        QCOMPARE(valueText(page, "Commission (Standard)"), QStringLiteral("$0 / lot"));
        QCOMPARE(valueText(page, "Commission (Raw)"), QStringLiteral("$6 / lot"));
        QCOMPARE(valueText(page, "Swap Long"), QStringLiteral("-7.3"));
        // Compared with the theme in force and not with a fixed colour, so the test holds
        // whichever theme is applied. The swap below zero must differ in colour from the one above
        // it and from the plain rows.
        QCOMPARE(valueColor(page, "Swap Long"), AppColors::current().negative);
        QCOMPARE(valueText(page, "Swap Short"), QStringLiteral("2.2"));
        QCOMPARE(valueColor(page, "Swap Short"), AppColors::current().positive);
        QCOMPARE(valueText(page, "Contract Size").isEmpty(), false);
        QCOMPARE(valueColor(page, "Contract Size"), AppColors::current().textPrimary);
        QCOMPARE(valueText(page, "Triple Swap Day"), QStringLiteral("Wednesday"));
        QCOMPARE(valueText(page, "Margin %"), QStringLiteral("0.2%"));
        QCOMPARE(valueText(page, "Max Leverage"), QStringLiteral("1:500"));
        // The translated section titles, in order.
        QStringList titles;
        for (QLabel* l : page->findChildren<QLabel*>("sectionHeader"))
            titles << l->text();
        QCOMPARE(titles, QStringList({"Contract Specifications", "Spread & Commission",
                                      "Swap Rates", "Margin"}));
        // The back arrow closes the page.
        QTest::mouseClick(page->findChild<QAbstractButton*>("backButton"), Qt::LeftButton);
        // The pushed page made the depth 2; the entry beneath it is left.
        QCOMPARE(navigator->depth(), 1);
    }

    void cryptoWithoutTripleDayShowsWednesday() {
        auto* page = open("BTCUSD", "Bitcoin");
        QTRY_VERIFY(showsContent(page));
        // Looks at the received record first, so that the Wednesday on the page is known to come
        // from the fallback and not from a day that was sent.
        QCOMPARE(page->details()->value("triple_swap_day").isNull(), true);
        QCOMPARE(valueText(page, "Triple Swap Day"), QStringLiteral("Wednesday"));
        QCOMPARE(valueText(page, "Max Leverage"), QStringLiteral("1:20"));
    }

    void aRecordFromTheWireFallsBack() {
        // Answers one request with a successful status and a thin record, so the fallbacks of the
        // table tests are seen through the whole path from response to label. It has to be in
        // place before open(), which sends the request.
        f.sim->injectFault(
            {{"path", "/app/instruments/XAUUSD/details"},
             {"status", 200},
             {"count", 1},
             {"body", J("{'status': 'ok', 'data': {'symbol': 'XAUUSD', 'triple_swap_day': '5.0', "
                        "'swap_long': 'n/a', 'contract_size': 100.0}}")}});
        auto* page = open("XAUUSD", "Gold");
        QTRY_VERIFY(showsContent(page));
        QCOMPARE(labelText(page, "specTitle"), QStringLiteral("XAUUSD"));
        QCOMPARE(labelText(page, "specCategory"), QStringLiteral("Unknown"));
        QCOMPARE(valueText(page, "Triple Swap Day"), QStringLiteral("Wednesday"));
        QCOMPARE(valueText(page, "Swap Long"), QStringLiteral("n/a"));
        QCOMPARE(valueColor(page, "Swap Long"), AppColors::current().positive);
        QCOMPARE(valueText(page, "Contract Size"), QStringLiteral("100"));
        QCOMPARE(valueText(page, "Margin Mode"), QStringLiteral("-"));
        // These two rows are absent altogether. The mode above is a row with a dash, so the two
        // ways of showing missing data must not be confused.
        QVERIFY(!valueLabel(page, "Margin %") && !valueLabel(page, "Max Leverage"));
    }

    void unknownSymbolThenRetryWhileDropped() {
        auto* page = open("NOPE", "Nothing");
        // Checked without waiting: the spinner has to be there as soon as the page is pushed.
        QVERIFY(page->findChild<Spinner*>("detailsSpinner"));
        QTRY_VERIFY(page->error().has_value());
        // An unknown symbol and a lost connection give different texts; the dropped retry below
        // ends in "Failed to load instrument details".
        QCOMPARE(*page->error(), QStringLiteral("Instrument not found"));
        QTRY_VERIFY(page->findChild<QWidget*>("detailsError"));
        // A layout shows a new child on the next turn of the event loop.
        QTRY_VERIFY(testing::visibleTexts(page).contains("Failed to load details"));
        QCOMPARE(labelText(page, "detailsErrorText"), QStringLiteral("Instrument not found"));

        // Retry while the back end drops the connection (every time: the network layer may
        // resend once on a kept-alive connection): the spinner, then the other failure.
        QVERIFY(f.sim->injectFault({{"path", "/app/instruments/NOPE/details"}, {"kind", "drop"}}) >
                0);
        // Keeps the retried request waiting at the back end. Without it the failure could arrive
        // before the loading state had been looked at. It must be set before the click that sends
        // the request.
        const qint64 hold = f.sim->hold("/app/instruments/NOPE/details");
        auto* retry = page->findChild<QAbstractButton*>("retryButton");
        QVERIFY(retry);
        QCOMPARE(retry->text(), QStringLiteral("Retry"));
        QTest::mouseClick(retry, Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(hold));
        // The state is checked at once and the widgets with waiting checks: loading is on and the
        // old error is cleared by the time the request is held, while swapping the error view for
        // the spinner may take further turns of the event loop.
        QVERIFY(page->isLoading());
        QVERIFY(!page->error());
        QTRY_VERIFY(page->findChild<Spinner*>("detailsSpinner"));
        QTRY_VERIFY(!page->findChild<QWidget*>("detailsError"));
        f.sim->release(hold);
        // The old error was seen to be cleared above, so a value here can only come from the
        // retry.
        QTRY_VERIFY(page->error().has_value());
        QCOMPARE(*page->error(), QStringLiteral("Failed to load instrument details"));
        QTRY_COMPARE(labelText(page, "detailsErrorText"),
                     QStringLiteral("Failed to load instrument details"));
    }

    // Puts an answer on its way to a page that is gone. The order matters: the request must have
    // reached the back end before the page is popped, and the events are drained before the
    // release so that the page is really closed when the answer comes.
    void anAnswerAfterClosingIsDropped() {
        const qint64 hold = f.sim->hold("/app/instruments/EURUSD/details");
        AnswerCounter answers("/app/instruments/EURUSD/details");
        open("EURUSD", "EUR/USD");
        QVERIFY(f.sim->waitUntilHeld(hold));
        QVERIFY(navigator->pop());
        testing::drainEvents();
        f.sim->release(hold);
        // Waits until the answer has reached the client, since releasing it alone would not show
        // that anything was delivered. The drain after it gives late handlers their turn.
        QTRY_COMPARE(answers.count(), 1);
        testing::drainEvents();
        // Getting this far without a crash is half of the test; the other half is that the answer
        // brings no page back.
        QCOMPARE(navigator->depth(), 1);
    }
};

BRENVOX_TEST_MAIN(TestInstrumentDetail)

} // namespace instrument_detail_suite

#include "tst_instrument_detail.moc"
