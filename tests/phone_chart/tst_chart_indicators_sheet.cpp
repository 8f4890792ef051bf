// The phone chart's indicators sheet driven offscreen on a page against the stand-in: its first
// look on a new page state, the steppers' limits, Reset, Cancel and Apply, colours through the
// colour chooser, the opacity sliders, and the oscillator sub-panel an Apply brings to the
// painted chart.

#include "app/app_theme.h"
#include "screens/chart/chart_screen.h"
#include "screens/chart/chart_sheet_kit.h"
#include "support/suite_registry.h"
#include "widgets/bottom_sheet.h"

#include "shared_state/shared_state_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>

namespace chart_indicators_sheet_suite {

using namespace shared_state_testing;
using chart_screen::DisplaySettings;

namespace {

// The order is shared with switches(): entry i here and value i there mean the same indicator, so
// a new row has to go into both at the same place. SMA stands first because it is the one that
// starts switched on, and kRows.mid(1) relies on that.
const QStringList kRows{"SMA", "EMA", "Bollinger Bands", "VWAP",    "RSI", "Stochastic", "MACD",
                        "ATR", "ADX", "Williams %R",     "Ichimoku"};

// Alpha comes first and the digits are lower case, so an opaque #FFC107 gives "ffffc107". The
// number isn't padded: an alpha below 0x10 would give fewer than eight digits.
QString argb(const QColor& c) {
    return QString::number(c.rgba(), 16);
}

// The switches of a settings value in the order of the rows.
QList<bool> switches(const DisplaySettings& d) {
    return {d.smaOn,  d.emaOn, d.bbOn,  d.vwapOn,  d.rsiOn,     d.stochOn,
            d.macdOn, d.atrOn, d.adxOn, d.willROn, d.ichimokuOn};
}

// Pixels of the image region within `tolerance` of `colour` in every channel.
int pixelsNear(const QImage& image, const QRect& region, const QColor& colour, int tolerance) {
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops. The region counts in image pixels, which match widget coordinates at a device
    // pixel ratio of 1.
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) <= tolerance &&
                std::abs(p.green() - colour.green()) <= tolerance &&
                std::abs(p.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

} // namespace

// Each test calls show() for a page and open() for the sheet; the helpers after them act on that
// sheet. The sheet edits its own values, page->display() and painterInputs() tell what the chart
// has, and the tests compare the two sides before and after closeWith(). Checks inside a helper
// that fail leave only the helper: the test is marked failed but runs on.
class TestChartIndicatorsSheet : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    // Owned here and destroyed in cleanup(), so no page outlives its test function or data row.
    std::unique_ptr<ChartScreen> page;
    // Set by open() and not owned: it turns null by itself when the sheet is deleted. The helpers
    // below use it unchecked, so they need an open sheet.
    QPointer<QWidget> sheet;

    // A former page is still alive while the new one is constructed, since the assignment comes
    // last. A test that needs the old one gone first calls page.reset() itself.
    ChartScreen& show() {
        page = std::make_unique<ChartScreen>("EURUSD");
        page->resize(390, 844);
        page->show();
        // The result is deliberately unused: a platform that doesn't report the window as exposed
        // only costs the waiting time and doesn't fail the test.
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(page.get());
        testing::drainEvents();
        return *page;
    }
    QWidget* open() {
        page->openIndicators();
        testing::drainEvents();
        // The lookup is by name over the whole page, so an earlier sheet must be gone by now;
        // closeWith() waits for that.
        sheet = page->findChild<QWidget*>("indicatorsSheet");
        return sheet;
    }
    void closeWith(const char* button) {
        // Taken before the click, because afterwards the sheet may no longer be there to ask for
        // its overlay. The wait ends when the overlay is deleted, not merely hidden.
        QPointer<ui_kit::ModalOverlay> overlay = ui_kit::ModalOverlay::of(sheet);
        QTest::mouseClick(sheet->findChild<QAbstractButton*>(button), Qt::LeftButton);
        QTRY_VERIFY(overlay.isNull());
    }
    // The name is logged when it isn't found, so a test that stops there shows which part was
    // asked for.
    QWidget* part(const QString& name) {
        QWidget* w = sheet->findChild<QWidget*>(name);
        if (!w)
            qWarning("no part %s", qPrintable(name));
        return w;
    }
    // isVisibleTo() looks at the hidden state from the part up to the sheet, so a part that is
    // merely scrolled out of view still counts as shown.
    bool shown(const QString& name) { return part(name)->isVisibleTo(sheet); }
    // This toggles rather than sets: the result depends on the state before, and a second flip
    // undoes the first.
    void flip(const QString& row) {
        QTest::mouseClick(part(row)->findChild<QAbstractButton*>("switch"), Qt::LeftButton);
    }
    QString valueOf(const QString& stepper) {
        return part(stepper)->findChild<QLabel*>("value")->text();
    }
    // The button is looked up once and gets all the clicks, including those beyond a limit, so the
    // stepper must keep the same button while its value changes.
    void press(const QString& stepper, const char* button, int times) {
        auto* b = part(stepper)->findChild<QAbstractButton*>(button);
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(b, Qt::LeftButton);
    }
    QString swatchColour(const QString& row, const QString& name = "") {
        QWidget* holder = part(row);
        // The cast is unchecked, so the name has to belong to a swatch button.
        auto* s = static_cast<chart_screen::SwatchButton*>(
            holder->findChild<QAbstractButton*>(name.isEmpty() ? QStringLiteral("swatch") : name));
        return argb(s->colour());
    }
    // Picks swatch `number` of the colour chooser opened by `swatch`.
    void pick(QAbstractButton* swatch, int number) {
        // The click has to return with the chooser still open, as the next line looks for it. It
        // is searched from the page, not from the sheet.
        QTest::mouseClick(swatch, Qt::LeftButton);
        QPointer<QWidget> dialog = page->findChild<QWidget*>("pickColorDialog");
        QVERIFY(dialog);
        QTest::mouseClick(
            dialog->findChild<QAbstractButton*>(QStringLiteral("swatch%1").arg(number)),
            Qt::LeftButton);
        // One click on a swatch both picks and closes. Waiting for the deletion keeps the next
        // pick() from finding this dialog again under the same name.
        QTRY_VERIFY(dialog.isNull());
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        // When this fails, QTest runs none of the test functions.
        QVERIFY(f.start(67));
    }
    void init() { f.freshRun(); }
    void cleanup() {
        page.reset();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    void firstLookOnANewPageState() {
        // The page is 844 px high, and 65 % of that is 548.6, which the sheet rounds to 549.
        show();
        QVERIFY(open());
        // 65 % of the window's height.
        QCOMPARE(ui_kit::ModalOverlay::of(sheet)->panelRect().height(), 549);
        QVERIFY(shown("SMA P:"));
        QCOMPARE(valueOf("SMA P:"), "20");
        // Steppers belong to rows that are switched on, and at the start that is SMA alone. For
        // rows with several steppers one or two stand for the rest.
        for (const QString stepper :
             {"EMA P:", "Bollinger Bands P:", "Bollinger Bands σ:", "RSI P:", "Stochastic K:",
              "MACD F:", "ATR P:", "ADX P:", "Williams %R P:", "Ichimoku T:"})
            QVERIFY2(!shown(stepper), qPrintable(stepper));
        QCOMPARE(part("indicatorOpacity")->findChild<QLabel*>("value")->text(), "85%");
        QCOMPARE(part("shapesOpacity")->findChild<QLabel*>("value")->text(), "80%");
        // The names of rows that are off are drawn in the secondary colour.
        const auto nameColour = [&](const QString& row) {
            // A QLabel draws its text in the palette's WindowText colour, so this reads the colour
            // without looking at pixels.
            return part(row)->findChild<QLabel*>("name")->palette().color(QPalette::WindowText);
        };
        QCOMPARE(nameColour("SMA"), AppColors::current().textPrimary);
        QCOMPARE(nameColour("EMA"), AppColors::current().textSecondary);
    }

    void steppers_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("stepper");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("shows");
        // From 20, 18 presses reach 2 and the other 7 must change nothing.
        QTest::newRow("SMA period stops at 2") << "SMA"
                                               << "SMA P:"
                                               << "minus" << 25 << "2";
        // 20 + 480 = 500: no upper limit gets in the way up to there.
        QTest::newRow("SMA period counts on") << "SMA"
                                              << "SMA P:"
                                              << "plus" << 480 << "500";
        QTest::newRow("stochastic K stops at 2") << "Stochastic"
                                                 << "Stochastic K:"
                                                 << "minus" << 20 << "2";
        QTest::newRow("stochastic D stops at 1") << "Stochastic"
                                                 << "Stochastic D:"
                                                 << "minus" << 5 << "1";
        QTest::newRow("MACD signal stops at 1") << "MACD"
                                                << "MACD Sig:"
                                                << "minus" << 10 << "1";
        // The fast period isn't held below the slow one; each is limited by itself.
        QTest::newRow("MACD fast may pass slow") << "MACD"
                                                 << "MACD F:"
                                                 << "plus" << 20 << "32";
        QTest::newRow("Ichimoku B stops at 4") << "Ichimoku"
                                               << "Ichimoku B:"
                                               << "minus" << 60 << "4";
        QTest::newRow("band width one step") << "Bollinger Bands"
                                             << "Bollinger Bands σ:"
                                             << "plus" << 1 << "2.1";
        // At 0.1 a press from 2.0 the top is reached after 30 presses and the bottom, in the next
        // row, after 15, so 40 go past either end. The text keeps its decimal: "5.0", not "5".
        QTest::newRow("band width top") << "Bollinger Bands"
                                        << "Bollinger Bands σ:"
                                        << "plus" << 40 << "5.0";
        QTest::newRow("band width bottom") << "Bollinger Bands"
                                           << "Bollinger Bands σ:"
                                           << "minus" << 40 << "0.5";
    }
    void steppers() {
        QFETCH(QString, row);
        QFETCH(QString, stepper);
        QFETCH(QString, button);
        QFETCH(int, presses);
        QFETCH(QString, shows);
        show();
        open();
        // SMA is on already; a flip would switch it off and hide the stepper under test.
        if (row != "SMA")
            flip(row);
        QVERIFY(shown(stepper));
        // The temporary from toLatin1() lives until the whole call is over, so the pointer stays
        // valid during the presses.
        press(stepper, button.toLatin1().constData(), presses);
        QCOMPARE(valueOf(stepper), shows);
        // Applied, the next opening starts from it.
        closeWith("applyIndicators");
        // No flip this time: the row's switch was applied together with its value, and flipping
        // would turn it off again.
        open();
        QVERIFY(shown(stepper));
        QCOMPARE(valueOf(stepper), shows);
    }

    void resetCancelApply() {
        show();
        open();
        // The first row, SMA, is left out since it starts on.
        for (const QString& row : kRows.mid(1))
            flip(row);
        closeWith("applyIndicators");
        // One value for each entry of kRows. The parentheses matter: they mean a size and a fill
        // value, where braces would list elements.
        const QList<bool> allOn(11, true);
        QCOMPARE(switches(page->display()), allOn);
        // display() holds the settings and painterInputs() what is painted; Apply has to reach
        // both.
        QCOMPARE(page->painterInputs().ichimokuOn, true);

        // Reset turns off eight in the sheet only; Cancel leaves the chart as it was.
        open();
        QTest::mouseClick(static_cast<QAbstractButton*>(part("resetIndicators")), Qt::LeftButton);
        QVERIFY(sheet->isVisible());
        QVERIFY(!shown("SMA P:"));
        // The three rows Reset leaves on are the last three of kRows, which is why threeOn below
        // ends in three true values.
        QVERIFY(shown("ADX P:") && shown("Williams %R P:") && shown("Ichimoku T:"));
        QCOMPARE(switches(page->display()), allOn);
        closeWith("cancelIndicators");
        QCOMPARE(switches(page->display()), allOn);

        // Reset and Apply: the eight are off on the chart, periods untouched.
        open();
        // Reset is pressed again because Cancel dropped the first one: this opening started with
        // all rows on.
        QTest::mouseClick(static_cast<QAbstractButton*>(part("resetIndicators")), Qt::LeftButton);
        closeWith("applyIndicators");
        const QList<bool> threeOn{false, false, false, false, false, false,
                                  false, false, true,  true,  true};
        QCOMPARE(switches(page->display()), threeOn);
        QCOMPARE(page->painterInputs().smaOn, false);
        QCOMPARE(page->painterInputs().adxOn, true);
        QCOMPARE(page->display().smaPeriod, 20);
    }

    void colourPairs_data() {
        // The pairs are object names of the extra colour swatches that a row shows while it is on.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("pairs");
        QTest::newRow("ADX") << "ADX" << QStringList{"+DI", "-DI"};
        QTest::newRow("Ichimoku") << "Ichimoku"
                                  << QStringList{"Tenkan", "Kijun", "SenkouA", "SenkouB"};
        QTest::newRow("Stochastic") << "Stochastic" << QStringList{"K", "D"};
        QTest::newRow("MACD") << "MACD" << QStringList{"Line", "Signal"};
    }
    void colourPairs() {
        QFETCH(QString, row);
        QFETCH(QStringList, pairs);
        show();
        open();
        for (const QString& p : pairs)
            QVERIFY(!shown(p));
        flip(row);
        for (const QString& p : pairs)
            QVERIFY2(shown(p), qPrintable(p));
        // Nothing reaches the chart before Apply.
        QCOMPARE(switches(page->display()), (QList<bool>{true, false, false, false, false, false,
                                                         false, false, false, false, false}));
        // The second flip turns the row off again, and its colour swatches must go with it.
        flip(row);
        for (const QString& p : pairs)
            QVERIFY(!shown(p));
    }

    void coloursGoThroughTheChooser() {
        show();
        open();
        // A colour changed and cancelled is gone at the next opening, and never reached the chart.
        QCOMPARE(swatchColour("SMA"), "ffffc107");
        // Numbers are places in the chooser's palette: 19 gives e74c3c, 20 gives 9c27b0 and 8
        // gives 2e7dff. Reordering that palette breaks the expected colours here.
        pick(part("SMA")->findChild<QAbstractButton*>("swatch"), 19);
        QCOMPARE(swatchColour("SMA"), "ffe74c3c");
        QCOMPARE(argb(page->display().smaColor), "ffffc107");
        closeWith("cancelIndicators");
        open();
        QCOMPARE(swatchColour("SMA"), "ffffc107");

        // The stochastic's "K" and its row swatch are one value; Apply hands it to the painter.
        flip("Stochastic");
        pick(part("Stochastic")->findChild<QAbstractButton*>("K"), 20);
        QCOMPARE(swatchColour("Stochastic"), "ff9c27b0");
        pick(part("Stochastic")->findChild<QAbstractButton*>("D"), 8);
        closeWith("applyIndicators");
        // K still has its colour after the later pick for D, so the two are separate values.
        QCOMPARE(argb(page->painterInputs().stochKColor), "ff9c27b0");
        QCOMPARE(argb(page->painterInputs().stochDColor), "ff2e7dff");
    }

    void opacitySliders() {
        show();
        open();
        auto* indicators = part("indicatorOpacity")->findChild<QSlider*>("slider");
        auto* shapes = part("shapesOpacity")->findChild<QSlider*>("slider");
        // Home and End go to the slider's ends, so the texts also pin its range: 10 % at the
        // bottom, 100 % at the top.
        QTest::keyClick(indicators, Qt::Key_Home);
        QCOMPARE(part("indicatorOpacity")->findChild<QLabel*>("value")->text(), "10%");
        QTest::keyClick(shapes, Qt::Key_End);
        QCOMPARE(part("shapesOpacity")->findChild<QLabel*>("value")->text(), "100%");
        // The sheet already shows 10 %, yet the painter keeps the starting 0.85 until Apply.
        // Labels count in percent, the painter in fractions.
        QCOMPARE(page->painterInputs().indicatorOpacity, 0.85);
        closeWith("applyIndicators");
        // QCOMPARE allows a tiny relative difference between doubles, so a value worked out from
        // the percentage still matches.
        QCOMPARE(page->painterInputs().indicatorOpacity, 0.1);
        QCOMPARE(page->painterInputs().shapesOpacity, 1.0);
    }

    void applyWithRsiAddsItsSubPanel() {
        show();
        // An RSI has no value until it has seen a period's worth of candles, so the history must
        // have arrived before its line can be looked for.
        QTRY_VERIFY(page->candles().candles.size() > 40);
        testing::drainEvents();
        QWidget* box = page->findChild<QWidget*>("chartBox");
        // The lowest fifth of the candle area, above the time axis, where an oscillator's panel
        // goes.
        const int bottom = box->height() - 27;
        // With a box 500 px high, bottom is 473 and the band covers rows 373 to 472.
        const QRect band(0, bottom - box->height() / 5, box->width() - 64, box->height() / 5);
        const QColor rsi = page->display().rsiColor;
        // Nothing else in the band may come near the RSI colour; only this zero makes the later
        // count proof of the sub-panel. The tolerance of 32 allows for line pixels blended with
        // the background.
        QCOMPARE(pixelsNear(box->grab().toImage(), band, rsi, 32), 0);

        open();
        flip("RSI");
        // grab() paints the box and its children only, so the sheet lying over the chart doesn't
        // disturb the count.
        QCOMPARE(pixelsNear(box->grab().toImage(), band, rsi, 32), 0);
        closeWith("applyIndicators");
        QVERIFY(page->painterInputs().rsiOn);
        QVERIFY(pixelsNear(box->grab().toImage(), band, rsi, 32) > 20);

        // Nothing of it is stored: a new page state starts from the defaults.
        page.reset();
        // The old page was destroyed first, so the values below can't come from it.
        show();
        QCOMPARE(switches(page->display()), (QList<bool>{true, false, false, false, false, false,
                                                         false, false, false, false, false}));
        QCOMPARE(page->display().smaPeriod, 20);
    }
};

BRENVOX_TEST_MAIN(TestChartIndicatorsSheet)

} // namespace chart_indicators_sheet_suite

#include "tst_chart_indicators_sheet.moc"
