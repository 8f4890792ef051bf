// A desktop chart window against the stand-in back end, offscreen: the choices it restores and
// stores per symbol, the toolbar's price, change and buttons, the menus' effect on the canvas,
// the symbol's drawings, fullscreen shared by all windows, and a change of symbol that never
// mixes two symbols' prices.

#include "chart_window_fixture.h"
#include "support/suite_registry.h"
#include "support/widget_helpers.h"

#include "platform/preferences.h"
#include "providers/chart_fullscreen.h"
#include "providers/market_providers.h"
#include "screens/desktop/chart/chart_menus.h"
#include "screens/desktop/chart/chart_toolbar.h"
#include "screens/desktop/chart/desktop_chart_screen.h"
#include "screens/desktop/chart/indicator_settings_dialog.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace chart_screen_suite {

using namespace chart;
using namespace chart_window_testing;
using platform::Preferences;

namespace {

// Display names carry the parameters, as in "SMA(20)", so one comparison of this list covers the
// kinds, their settings and their order on the canvas.
QStringList names(const QList<IndicatorConfig>& configs) {
    QStringList out;
    for (const IndicatorConfig& c : configs)
        out.append(c.displayName());
    return out;
}

// These are the short names that Preferences stores, such as "sma". The list keeps the order
// given, which may differ from the order on the canvas.
QStringList names(const QList<IndicatorKind>& kinds) {
    QStringList out;
    for (const IndicatorKind k : kinds)
        out.append(valueName(k));
    return out;
}

// Only the id is filled in; the rest of the style keeps its defaults. The id is what the canvas
// callbacks use to find a drawing, so tests tell their lines apart by it.
DrawingPtr hline(const QString& id, double price) {
    return std::make_shared<HorizontalLineDrawing>(DrawingStyle{id}, price);
}

// A missing key reads as "<absent>" and not as empty text. Several tests remove a key first and
// then look for this marker, or for its replacement, to tell whether an action wrote anything.
QString stored(const QString& key) {
    return Preferences::instance().getString(key).value_or("<absent>");
}

} // namespace

// Most tests open a window with show(), act through real clicks on the toolbar and menus or
// through the callbacks in the canvas parameters, then compare three places that must agree: the
// screen's own getters, the parameters handed to the canvas, and the stored preferences. A few
// build a bare ChartToolbar and feed it models directly, without a screen or a feed.
class TestChartScreen : public QObject {
    Q_OBJECT

    ChartWindowFixture f;
    // This class never deletes the screen itself. Once host is reset the pointer counts as dead:
    // cleanup() clears it, and tests that rebuild the window call show() before using it again.
    DesktopChartScreen* screen = nullptr;
    std::unique_ptr<Host> host;

    // Assigning to host builds the new window before the old one is destroyed. A test that wants
    // the second window to start from stored choices alone therefore resets host first.
    void show(const QString& symbol) {
        screen = new DesktopChartScreen(symbol);
        host = std::make_unique<Host>(screen, QSize(1280, 720));
    }
    ChartToolbar* bar() const { return screen->toolbar(); }
    DesktopChartCanvas* canvas() const { return screen->canvas(); }
    // The search covers the whole window and runs anew on each call, so it finds a menu that was
    // opened a moment ago. It gives null when no such menu exists, which is why some tests verify
    // the result before clicking in it.
    template <class T> T* menu() const { return host->window->findChild<T*>(); }
    // The press and release are delivered before the call returns, so the tests compare the
    // results of a click on the very next line without waiting.
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

private slots:
    // If this fails, Qt Test runs none of the tests, so they need not check the sign-in
    // themselves.
    void initTestCase() { QVERIFY(f.startSignedIn(222)); }
    // Runs before every data row as well as every plain test. The rows below depend on that: each
    // stores a single key and expects defaults for everything else.
    void init() { QVERIFY(f.freshSignedIn()); }
    // Also runs after a failed check, so a broken test does not leave its window to the next one.
    // The window goes first, while what it was built on is still in place; finish() comes last.
    void cleanup() {
        host.reset();
        screen = nullptr;
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // Nothing is stored at this point, so every value here is a fallback. The indicators are
    // compared by display name, which fixes their default periods too.
    void aNewWindowShowsTheDefaults() {
        show("EURUSD");
        QCOMPARE(screen->timeframe(), TF::m1);
        QCOMPARE(screen->chartType(), ChartType::candles);
        QCOMPARE(screen->tool(), DrawingTool::cursor);
        QVERIFY(screen->drawings().isEmpty());
        QCOMPARE(names(canvas()->params().indicators),
                 (QStringList{"SMA(20)", "EMA(50)", "BB(20, 2.0)"}));
        QCOMPARE(canvas()->params().timeframe, TF::m1);
        QCOMPARE(canvas()->params().symbol, QString("EURUSD"));
        QVERIFY(bar()->chip(TF::m1)->isSelected());
        // A timeframe without a button gives a null chip. The month can still be in force, as the
        // next test shows, but it cannot be picked from the bar.
        QVERIFY(!bar()->chip(TF::mn));
        QCOMPARE(bar()->model().displayName, QString("EUR/USD"));
        // The history arrives asynchronously after the window is up, so this is the one check here
        // that has to wait.
        QTRY_VERIFY_WITH_TIMEOUT(!canvas()->state().candles.isEmpty(), 10000);
    }

    // Each row writes one preference before the window exists and lists the full result. A value
    // that cannot be read falls back to the default for that choice alone.
    void restoresTheStoredChoices_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<TF>("tf");
        QTest::addColumn<ChartType>("type");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("onCanvas");
        const QString tf = DesktopChartScreen::timeframeKey("EURUSD");
        const QString type = DesktopChartScreen::chartTypeKey;
        const QString ind = DesktopChartScreen::indicatorsKey;
        const QStringList defaults{"sma", "ema", "bb"};
        const QStringList defaultsShown{"SMA(20)", "EMA(50)", "BB(20, 2.0)"};
        QTest::newRow("the month, offered by no chip")
            << tf << QVariant("mn") << TF::mn << ChartType::candles << defaults << defaultsShown;
        // Stored names are matched exactly: "M5" is not "m5", so the window opens on the default
        // m1.
        QTest::newRow("a name in upper case")
            << tf << QVariant("M5") << TF::m1 << ChartType::candles << defaults << defaultsShown;
        QTest::newRow("Heikin-Ashi") << type << QVariant("heikinAshi") << TF::m1
                                     << ChartType::heikinAshi << defaults << defaultsShown;
        QTest::newRow("a type in another case") << type << QVariant("Line") << TF::m1
                                                << ChartType::candles << defaults << defaultsShown;
        // An empty list is a choice of its own, meaning no indicators. It must not be confused
        // with an absent key, which gives the three defaults.
        QTest::newRow("an empty indicator list")
            << ind << QVariant(QStringList()) << TF::m1 << ChartType::candles << QStringList()
            << QStringList();
        // The two expected lists differ in order on purpose. The enabled kinds keep the stored
        // order, atr then sma, while the canvas receives SMA(20) before ATR(14). The unknown
        // "vwap" and the second "sma" are dropped from both.
        QTest::newRow("kinds in stored order, unknown and repeated names skipped")
            << ind << QVariant(QStringList{"atr", "sma", "vwap", "sma"}) << TF::m1
            << ChartType::candles << QStringList{"atr", "sma"} << QStringList{"SMA(20)", "ATR(14)"};
        // A plain text under a key that should hold a list is not taken as a list of one; the
        // defaults apply.
        QTest::newRow("indicators stored as a text")
            << ind << QVariant("rsi") << TF::m1 << ChartType::candles << defaults << defaultsShown;
    }
    void restoresTheStoredChoices() {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(TF, tf);
        QFETCH(ChartType, type);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, onCanvas);
        // The type of the variant picks the setter, so a row can store a text under the indicator
        // key and so test a value of the wrong type.
        if (value.typeId() == QMetaType::QStringList)
            QVERIFY(Preferences::instance().setStringList(key, value.toStringList()));
        else
            QVERIFY(Preferences::instance().setString(key, value.toString()));
        show("EURUSD");
        QCOMPARE(screen->timeframe(), tf);
        QCOMPARE(canvas()->params().timeframe, tf);
        QCOMPARE(screen->chartType(), type);
        QCOMPARE(canvas()->params().chartType, type);
        QCOMPARE(names(screen->enabledIndicators()), enabled);
        QCOMPARE(names(canvas()->params().indicators), onCanvas);
        int selectedChips = 0;
        // Each bool adds 0 or 1. The chip is used without a null check, so every offered timeframe
        // must have one.
        for (const TF offered : toolbarTimeframes())
            selectedChips += bar()->chip(offered)->isSelected();
        // The month has no chip, so with it in force none may look selected. In every other row
        // exactly one is.
        QCOMPARE(selectedChips, tf == TF::mn ? 0 : 1);
    }

    // Makes each choice by clicking, checks it on the screen, on the canvas and in the store, then
    // destroys the window and builds another that can know the choices only from the store.
    void choicesSurviveARebuildOfTheWindow() {
        show("EURUSD");
        const QString tfKey = DesktopChartScreen::timeframeKey("EURUSD");
        click(bar()->chip(TF::m5));
        QCOMPARE(screen->timeframe(), TF::m5);
        QCOMPARE(canvas()->params().timeframe, TF::m5);
        QCOMPARE(stored(tfKey), QString("m5"));
        QVERIFY(bar()->chip(TF::m5)->isSelected());
        // The chip of the timeframe in force writes nothing.
        Preferences::instance().remove(tfKey);
        // The key was just removed, so a write of any kind would bring it back. That it stays
        // absent shows that the click was ignored.
        click(bar()->chip(TF::m5));
        QCOMPARE(stored(tfKey), QString("<absent>"));
        // Stores a timeframe again after the removal above, and one that differs from the default,
        // so the rebuilt window cannot show h1 by falling back.
        click(bar()->chip(TF::h1));

        click(bar()->chartTypeButton());
        QVERIFY(menu<ChartTypeMenu>());
        click(menu<ChartTypeMenu>()->row(ChartType::line));
        QCOMPARE(screen->chartType(), ChartType::line);
        QCOMPARE(canvas()->params().chartType, ChartType::line);
        QCOMPARE(stored(DesktopChartScreen::chartTypeKey), QString("line"));
        QCOMPARE(bar()->chartTypeButton()->toolTip(), QString("Chart type: Line"));

        click(bar()->indicatorsButton());
        IndicatorsMenu* indicators = menu<IndicatorsMenu>();
        QVERIFY(indicators);
        // Both clicks go to the same open menu. From the default sma, ema, bb, the first adds rsi
        // at the end and the second takes sma out, which leaves ema, bb, rsi.
        click(indicators->row(IndicatorKind::rsi));
        click(indicators->row(IndicatorKind::sma));
        QCOMPARE(Preferences::instance().getStringList(DesktopChartScreen::indicatorsKey),
                 (QStringList{"ema", "bb", "rsi"}));
        QCOMPARE(names(canvas()->params().indicators),
                 (QStringList{"EMA(50)", "BB(20, 2.0)", "RSI(14)"}));
        click(indicators->doneButton());

        // The first window must be gone before the second is built, so that nothing but the
        // preferences carries over.
        host.reset();
        show("EURUSD");
        QCOMPARE(screen->timeframe(), TF::h1);
        QCOMPARE(screen->chartType(), ChartType::line);
        QCOMPARE(names(screen->enabledIndicators()), (QStringList{"ema", "bb", "rsi"}));
        // The timeframe is the symbol's; type and indicators are every window's.
        screen->setSymbol("GBPUSD");
        // Changing the symbol keeps the timeframe the window is on, although GBPUSD has none
        // stored. The fresh GBPUSD window below opens on m1, so the change did not store h1 under
        // the new symbol either.
        QCOMPARE(screen->timeframe(), TF::h1);
        host.reset();
        show("GBPUSD");
        QCOMPARE(screen->timeframe(), TF::m1);
        QCOMPARE(screen->chartType(), ChartType::line);
    }

    // The badge measures the change from the base price, the first bid the window saw for its
    // symbol. The price is set before the window opens so that this base is 1.1.
    void theToolbarShowsTheLivePriceAndItsChange() {
        f.sim->setPrice("EURUSD", 1.1);
        show("EURUSD");
        ToolbarSymbolBlock* block = bar()->symbolBlock();
        QTRY_COMPARE(block->priceText(), QString("1.10000"));
        QCOMPARE(*screen->basePrice(), 1.1);
        QCOMPARE(block->badgeText(), QString("0.00%"));

        f.sim->setPrice("EURUSD", 1.111);
        QVERIFY(f.feedUntil([&] { return block->priceText() == "1.11100"; }));
        // From a base of 1.1, a price of 1.111 is 0.011 higher, and 0.011 / 1.1 is 1.00%.
        QCOMPARE(block->badgeText(), QString("1.00%"));
        QVERIFY(block->arrowUp());
        QCOMPARE(block->priceColor(), appColors().positive);

        f.sim->setPrice("EURUSD", 1.089);
        QVERIFY(f.feedUntil([&] { return block->priceText() == "1.08900"; }));
        // The price is now 0.011 below the base, yet the text is the same 1.00%. The badge carries
        // no sign; only the arrow and the colour tell a fall from a rise.
        QCOMPARE(block->badgeText(), QString("1.00%"));
        QVERIFY(!block->arrowUp());
        QCOMPARE(block->priceColor(), appColors().negative);

        // Another symbol starts over from its own first bid, with its own decimals.
        f.sim->setPrice("USDJPY", 151.2);
        // Waits until the feed itself holds the USDJPY bid. The checks after setSymbol() do not
        // wait, so the quote has to be there already for the price to show at once.
        QVERIFY(f.feedUntil([&] {
            const auto quotes = f.scope->read(marketFeedProvider).data;
            return quotes && asDouble(quotes->value("USDJPY").value("bid")) == 151.2;
        }));
        screen->setSymbol("USDJPY");
        QCOMPARE(block->priceText(), QString("151.200"));
        QCOMPARE(*screen->basePrice(), 151.2);

        // A symbol the feed does not carry has no price and no badge.
        screen->setSymbol("GBPJPY");
        QCOMPARE(block->priceText(), QString("—"));
        QCOMPARE(block->badgeText(), QString());
        // With no price there is no direction, and the block falls back to the colour of a rise.
        QCOMPARE(block->priceColor(), appColors().positive);
        // The base of the previous symbol must be dropped as well. If 151.2 stayed, a later first
        // quote would be measured against another symbol's price.
        QVERIFY(!screen->basePrice());
    }

    void toolbarTexts_data() {
        QTest::addColumn<std::optional<double>>("price");
        QTest::addColumn<int>("digits");
        QTest::addColumn<std::optional<double>>("change");
        QTest::addColumn<QString>("priceText");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("up");
        QTest::newRow("five decimals")
            << std::optional(1.234567) << 5 << std::optional(0.5) << "1.23457"
            << "0.50%" << true;
        QTest::newRow("yen") << std::optional(151.2) << 3 << std::optional(-2.345) << "151.200"
                             << "2.35%" << false;
        // The text rounds to 0.00% but the arrow still points down: direction comes from the exact
        // change, not from the rounded text. An exact zero, in the next row, counts as up.
        QTest::newRow("a tiny fall")
            << std::optional(1.0) << 5 << std::optional(-0.004) << "1.00000"
            << "0.00%" << false;
        QTest::newRow("no change") << std::optional(1.0) << 5 << std::optional(0.0) << "1.00000"
                                   << "0.00%" << true;
        QTest::newRow("no price") << std::optional<double>() << 5 << std::optional<double>() << "—"
                                  << "" << true;
    }
    void toolbarTexts() {
        QFETCH(std::optional<double>, price);
        QFETCH(int, digits);
        QFETCH(std::optional<double>, change);
        QFETCH(QString, priceText);
        QFETCH(QString, badge);
        QFETCH(bool, up);
        ChartToolbar toolbar;
        ChartToolbarModel model;
        model.symbol = "X";
        model.price = price;
        model.digits = digits;
        model.changePct = change;
        // The toolbar is told the direction separately from the percentage, so the test has to
        // keep the two consistent. A missing change counts as zero and hence as up.
        model.isUp = change.value_or(0) >= 0;
        toolbar.setModel(model);
        QCOMPARE(toolbar.symbolBlock()->priceText(), priceText);
        QCOMPARE(toolbar.symbolBlock()->badgeText(), badge);
        QCOMPARE(toolbar.symbolBlock()->arrowUp(), up);
    }

    // Starts from EURUSD at 1.1 with a change of 0.5 and sends one more model per row. The last
    // column says how much of the symbol block may be painted in answer.
    void aQuoteRepaintsOnlyThePriceLine_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("change");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("painted"); // "none", "price line", "all"
        QTest::newRow("the same quote") << 1.1 << 0.5 << "EURUSD"
                                        << "none";
        QTest::newRow("the price moves") << 1.10003 << 0.5 << "EURUSD"
                                         << "price line";
        QTest::newRow("the change moves") << 1.1 << 0.51 << "EURUSD"
                                          << "price line";
        QTest::newRow("the price turns down") << 1.1 << -0.5 << "EURUSD"
                                              << "price line";
        // The block grows with it, and a widget that changes size paints whole.
        QTest::newRow("a wider price") << 11.1 << 0.5 << "EURUSD"
                                       << "all";
        QTest::newRow("another symbol") << 1.1 << 0.5 << "GBPUSD"
                                        << "all";
    }

    void aQuoteRepaintsOnlyThePriceLine() {
        QFETCH(double, price);
        QFETCH(double, change);
        QFETCH(QString, symbol);
        QFETCH(QString, painted);
        QWidget window;
        auto* toolbar = new ChartToolbar(&window);
        toolbar->resize(700, ChartToolbar::kHeight);
        window.resize(700, ChartToolbar::kHeight);
        ChartToolbarModel model;
        model.symbol = "EURUSD";
        model.displayName = "EUR/USD";
        model.price = 1.1;
        model.changePct = 0.5;
        toolbar->setModel(model);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first full paint has to be over before the log is attached, or it would be counted
        // as the answer to the second model.
        testing::drainEvents(5);

        ToolbarSymbolBlock* block = toolbar->symbolBlock();
        const testing::PaintLog paints(block);
        model.symbol = symbol;
        model.displayName = symbol == "EURUSD" ? "EUR/USD" : "GBP/USD";
        model.price = price;
        model.changePct = change;
        model.isUp = change >= 0;
        // In the first row this model equals the one already set, so the call must cause no paint
        // at all.
        toolbar->setModel(model);
        testing::drainEvents(5);

        const QRegion got = paints.painted();
        // The symbol line's rows: its glyphs reach from the top down to its name's baseline.
        const QRect symbolLine(0, 0, block->width(), block->height() / 2 - 2);
        if (painted == "none")
            QVERIFY(got.isEmpty());
        else if (painted == "price line")
            QVERIFY(!got.isEmpty() && !got.intersects(symbolLine));
        else
            QVERIFY(got.contains(symbolLine.center()));
        // Painting less is only right if no old pixels stay behind. After every row the whole
        // toolbar must therefore look as if it had been painted from scratch.
        QVERIFY(testing::showsAsFreshPaint(toolbar));
    }

    // Fixed names go before the general rule: XAUUSD has six letters but becomes Gold, not
    // XAU/USD. Other symbols of six letters are split after the third, whatever their case, and
    // the rest stay as they are, such as the seven letters of DOGEUSD.
    void displayNames_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("name");
        QTest::newRow("pair") << "GBPJPY"
                              << "GBP/JPY";
        QTest::newRow("gold") << "XAUUSD"
                              << "Gold";
        QTest::newRow("index") << "US500"
                               << "S&P 500";
        QTest::newRow("seven letters") << "DOGEUSD"
                                       << "DOGEUSD";
        QTest::newRow("the table minds case") << "usoil"
                                              << "usoil";
        QTest::newRow("six letters in lower case") << "eurusd"
                                                   << "eur/usd";
    }
    void displayNames() {
        QFETCH(QString, symbol);
        QFETCH(QString, name);
        QCOMPARE(DesktopChartScreen::displayName(symbol), name);
    }

    void keysAreBuiltFromTheSymbolSafely() {
        QCOMPARE(DesktopChartScreen::timeframeKey("EURUSD"), QString("desktop_chart_tf:EURUSD"));
        QCOMPARE(DesktopChartScreen::drawingsKey("US30"), QString("desktop_chart_drawings:US30"));
        // The store would take "/" as a group: such a symbol gets a flat key of its own.
        QCOMPARE(DesktopChartScreen::drawingsKey("EUR/USD"),
                 QString("desktop_chart_drawings:EUR%2FUSD"));
        // Writes through the key builder and reads back with the key spelled out, so the escaping
        // is tested in the real store. The last check makes sure the slash did not leave a key cut
        // off at "A".
        Preferences::instance().setString(DesktopChartScreen::timeframeKey("A/B"), "h4");
        QCOMPARE(stored("desktop_chart_tf:A%2FB"), QString("h4"));
        QVERIFY(!Preferences::instance().keys().contains("desktop_chart_tf:A"));
    }

    void drawingsAreStoredUnderTheirSymbol() {
        show("EURUSD");
        const QString eurKey = DesktopChartScreen::drawingsKey("EURUSD");
        // This copy shares its data with the canvas parameters. If the screen changed the list in
        // place, the canvas could not tell old from new.
        const Drawings before = canvas()->params().drawings;
        canvas()->params().onAddDrawing(hline("h-1", 1.1));
        QCOMPARE(screen->drawings().size(), 1);
        // The canvas gets a new list; the one it held is left as it was.
        QVERIFY(canvas()->params().drawings.constData() != before.constData());
        QVERIFY(before.isEmpty());
        // Compares through the decoder, so the test does not depend on how the stored text is laid
        // out.
        QVERIFY(sameDrawings(decodeDrawings(stored(eurKey)), screen->drawings()));

        // An update of an id that is not there changes nothing but still stores the list.
        Preferences::instance().remove(eurKey);
        canvas()->params().onUpdateDrawing(hline("h-9", 2.0));
        QCOMPARE(screen->drawings().size(), 1);
        QCOMPARE(screen->drawings()[0]->id(), QString("h-1"));
        // The key was removed before the update, so the list can only be here if the update wrote
        // it, although no drawing matched h-9.
        QVERIFY(sameDrawings(decodeDrawings(stored(eurKey)), screen->drawings()));
        canvas()->params().onUpdateDrawing(hline("h-1", 1.2));
        // The cast is unchecked at run time. It holds because every drawing in this test comes
        // from hline().
        QCOMPARE(
            std::static_pointer_cast<const HorizontalLineDrawing>(screen->drawings()[0])->price,
            1.2);

        // Another symbol reads and writes its own key only.
        screen->setSymbol("GBPUSD");
        QVERIFY(screen->drawings().isEmpty());
        QVERIFY(canvas()->params().drawings.isEmpty());
        canvas()->params().onAddDrawing(hline("h-2", 1.3));
        QCOMPARE(decodeDrawings(stored(DesktopChartScreen::drawingsKey("GBPUSD"))).size(), 1);
        // Read from the store while GBPUSD is showing: adding h-2 there must not have touched the
        // EURUSD list.
        const Drawings eur = decodeDrawings(stored(eurKey));
        QCOMPARE(eur.size(), 1);
        QCOMPARE(eur[0]->id(), QString("h-1"));
        screen->setSymbol("EURUSD");
        QCOMPARE(screen->drawings().size(), 1);
        QCOMPARE(screen->drawings()[0]->id(), QString("h-1"));

        canvas()->params().onDeleteDrawing("h-1");
        QVERIFY(screen->drawings().isEmpty());
        // Removing the last drawing stores an empty list and keeps the key, so the stored text is
        // "[]" and not absent.
        QCOMPARE(stored(eurKey), QString("[]"));

        // "Clear all drawings" writes the empty list even when there was nothing to clear.
        Preferences::instance().remove(eurKey);
        click(bar()->drawingToolsButton());
        click(menu<DrawingToolsMenu>()->clearRow());
        QCOMPARE(stored(eurKey), QString("[]"));
    }

    // Only a tool other than the cursor lights the button. The other two menu buttons stay dark,
    // as the choice is not theirs.
    void theDrawingToolsButtonFollowsTheTool() {
        show("EURUSD");
        QVERIFY(!bar()->drawingToolsButton()->isActive());
        click(bar()->drawingToolsButton());
        click(menu<DrawingToolsMenu>()->row(DrawingTool::rectangle));
        QCOMPARE(screen->tool(), DrawingTool::rectangle);
        QCOMPARE(canvas()->params().activeTool, DrawingTool::rectangle);
        QVERIFY(bar()->drawingToolsButton()->isActive());
        QVERIFY(!bar()->chartTypeButton()->isActive());
        QVERIFY(!bar()->indicatorsButton()->isActive());
        // A placed drawing sets the cursor again.
        canvas()->params().onToolDone();
        QCOMPARE(screen->tool(), DrawingTool::cursor);
        QVERIFY(!bar()->drawingToolsButton()->isActive());
    }

    // The bar's icons are drawn once and shared by every window: each bar still shows the icons
    // of its own choices, and a choice taken back shows the first icon again.
    void iconsFollowEachBarsChoices_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("chart type") << 0;
        QTest::newRow("drawing tools") << 1;
        QTest::newRow("fullscreen") << 2;
    }
    void iconsFollowEachBarsChoices() {
        QFETCH(int, button);
        // Switches one field between two values and leaves the others alone, so any difference
        // between the images comes from the icon under test.
        const auto set = [button](ChartToolbarModel& m, bool other) {
            if (button == 0)
                m.chartType = other ? ChartType::line : ChartType::candles;
            else if (button == 1)
                m.tool = other ? DrawingTool::rectangle : DrawingTool::cursor;
            else
                m.isFullscreen = other;
        };
        // Sets the model first and then renders the button into an image. Grabbing works on a
        // widget that was never shown, so these bars need no window.
        const auto icon = [button](ChartToolbar& bar, const ChartToolbarModel& m) {
            bar.setModel(m);
            ToolbarIconButton* b = button == 0   ? bar.chartTypeButton()
                                   : button == 1 ? bar.drawingToolsButton()
                                                 : bar.fullscreenButton();
            return b->grab().toImage();
        };
        ChartToolbarModel model;
        model.timeframes = toolbarTimeframes();
        ChartToolbar first, second;
        set(model, false);
        // The two bars take turns: the first draws the plain icon, the second the other one. Each
        // then has to show an icon that the other bar drew first, and both finally return to the
        // plain one.
        const QImage plain = icon(first, model);
        set(model, true);
        const QImage other = icon(second, model);
        // Without this the comparisons below would pass even if the icon never changed.
        QVERIFY(other != plain);
        QCOMPARE(icon(first, model), other);
        set(model, false);
        QCOMPARE(icon(first, model), plain);
        QCOMPARE(icon(second, model), plain);
    }

    void aClippedToolbarMarksItsHiddenEnd() {
        // A chart window too narrow for its toolbar.
        show("EURUSD");
        host->window->resize(560, 600);
        auto* strip = bar()->findChild<QScrollArea*>();
        QVERIFY(strip);
        // A maximum above zero means the content is wider than the visible part. The layout
        // settles only after the resize has been handled, hence the wait.
        QTRY_VERIFY(strip->horizontalScrollBar()->maximum() > 0);
        auto* right = bar()->findChild<QWidget*>("stripEdgeRight");
        auto* left = bar()->findChild<QWidget*>("stripEdgeLeft");
        QVERIFY(right && left);
        // What lies beyond the right edge is marked there; nothing is hidden at the left.
        QTRY_VERIFY(right->isVisible());
        QVERIFY(!left->isVisible());
        QVERIFY(right->geometry().right() >= strip->viewport()->geometry().right());
        // No chip is ever drawn under a mark: whatever of the strip shows lies between them.
        const auto nothingUnderTheMarks = [&] {
            // The visible part of the strip, mapped into the strip's own coordinates. Chips are
            // mapped the same way, and the geometry of the marks has to be in that system too for
            // the comparisons to mean anything.
            const QRect shown(strip->viewport()->mapTo(strip, QPoint(0, 0)),
                              strip->viewport()->size());
            for (const QWidget* mark : {left, right}) {
                if (mark->isVisible() && mark->geometry().intersects(shown))
                    return false;
            }
            for (const TfChip* chip : bar()->findChildren<TfChip*>()) {
                const QRect at(chip->mapTo(strip, QPoint(0, 0)), chip->size());
                for (const QWidget* mark : {left, right}) {
                    // Only the visible part of a chip counts. For a chip scrolled out of view the
                    // intersection is empty, which intersects nothing, so it may lie beneath a
                    // mark.
                    if (mark->isVisible() && mark->geometry().intersects(at & shown))
                        return false;
                }
            }
            return true;
        };
        QVERIFY(nothingUnderTheMarks());
        // Clicks on the mark scroll to the end, where the mark moves to the other side.
        for (int i = 0; i < 10 && right->isVisible(); ++i) {
            QTest::mouseClick(right, Qt::LeftButton, {}, right->rect().center());
            QVERIFY(nothingUnderTheMarks());
        }
        QVERIFY(!right->isVisible());
        QVERIFY(left->isVisible());
        // Back one page: the first chips come out from under the left mark, not under it.
        QTest::mouseClick(left, Qt::LeftButton, {}, left->rect().center());
        QVERIFY(nothingUnderTheMarks());
        // Wide enough for everything, no mark at all.
        host->window->resize(1600, 600);
        QTRY_VERIFY(!right->isVisible() && !left->isVisible());
    }

    // Fullscreen is one value in a shared provider, not a state of each window. The first window
    // turns it on and the second turns it off, and both bars must follow each time.
    void fullscreenIsSharedByEveryWindow() {
        show("EURUSD");
        auto* other = new DesktopChartScreen("GBPUSD");
        Host otherHost(other, QSize(1280, 720));
        QCOMPARE(bar()->fullscreenButton()->toolTip(), QString("Fullscreen"));
        click(bar()->fullscreenButton());
        QVERIFY(f.scope->read(chartFullscreenProvider));
        QVERIFY(bar()->fullscreenButton()->isActive());
        QVERIFY(other->toolbar()->fullscreenButton()->isActive());
        QCOMPARE(other->toolbar()->fullscreenButton()->toolTip(), QString("Exit fullscreen"));
        click(other->toolbar()->fullscreenButton());
        QVERIFY(!f.scope->read(chartFullscreenProvider));
        QVERIFY(!bar()->fullscreenButton()->isActive());
    }

    void zoomButtonsReachTheCanvas() {
        show("EURUSD");
        QTRY_VERIFY_WITH_TIMEOUT(!canvas()->state().candles.isEmpty(), 10000);
        click(bar()->zoomInButton());
        // The width starts at 8 and one step multiplies it by 1.4, giving 11.2. Resetting in
        // between lets the zoom out start from 8 again, where it divides by the same 1.4 and gives
        // about 5.71.
        QVERIFY(qFuzzyCompare(canvas()->state().candleWidth, 11.2));
        click(bar()->resetZoomButton());
        QCOMPARE(canvas()->state().candleWidth, 8.0);
        click(bar()->zoomOutButton());
        QVERIFY(qFuzzyCompare(canvas()->state().candleWidth, 8 / 1.4));
    }

    // EURUSD trades below 10 and USDJPY above 100, so any single price tells which symbol it
    // belongs to. The test holds back both histories and lets them go in the awkward order: the
    // new symbol's first, the old one's last.
    void aNewSymbolNeverShowsItsPriceOnTheOldCandles() {
        show("EURUSD");
        // The reference is kept across the change of symbol, so the checks below look at the same
        // state object the canvas goes on using.
        DesktopChartCanvasState& s = canvas()->state();
        QTRY_VERIFY_WITH_TIMEOUT(!s.candles.isEmpty(), 10000);
        QVERIFY(s.candles.constLast().close < 10);

        // A silent reload of EURUSD is on its way when the window turns to USDJPY, whose own
        // history is held back while the feed runs.
        const qint64 eur = f.sim->hold("/charts/EURUSD");
        const qint64 jpy = f.sim->hold("/charts/USDJPY");
        AnswerCounter eurAnswers("/charts/EURUSD");
        f.clock->advance(DesktopChartCanvas::reloadPeriod);
        // Makes sure the EURUSD reload has really been sent before the symbol changes. Otherwise
        // there would be no late answer to drop.
        QVERIFY(f.sim->waitUntilHeld(eur));

        screen->setSymbol("USDJPY");
        QVERIFY(s.candles.isEmpty());
        QVERIFY(canvas()->spinner()->isVisible());
        QCOMPARE(bar()->model().symbol, QString("USDJPY"));
        // The new symbol may have no bid yet, shown as 0, or one of its own. A value near 1 would
        // be the EURUSD bid left over.
        QVERIFY(s.liveBid == 0 || s.liveBid > 100);
        QVERIFY(f.sim->waitUntilHeld(jpy));
        // Quotes keep coming while the history is held. None of them may start a candle in the
        // empty chart.
        for (int i = 0; i < 3; ++i) {
            f.feedTick();
            QVERIFY(s.candles.isEmpty());
        }
        QVERIFY(f.sim->release(jpy) >= 1);
        QTRY_VERIFY(!s.candles.isEmpty());
        QVERIFY(f.feedUntil([&] { return s.liveBid > 100; }));
        // The EURUSD answer arrives later and is dropped.
        QCOMPARE(f.sim->release(eur), 1);
        // Waits until the late answer has arrived, and the drain after it lets its handlers run.
        // Without both, the loop below could pass simply because nothing had happened yet.
        QTRY_COMPARE(eurAnswers.count(), 1);
        testing::drainEvents();
        for (const DCandle& k : std::as_const(s.candles))
            QVERIFY2(k.close > 100 && k.low > 100, qPrintable(QString::number(k.close)));
        QVERIFY(!canvas()->spinner()->isVisible());
    }
};

BRENVOX_TEST_MAIN(TestChartScreen)

} // namespace chart_screen_suite

#include "tst_chart_screen.moc"
