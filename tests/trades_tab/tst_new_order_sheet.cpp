// The trades tab's new-order sheet on its own: what follows from the typed symbol (decimals,
// steps, suggestions, the quote box), the fields it reads into an order, and its busy state.

#include "app/app_theme.h"
#include "screens/trades/new_order_sheet.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace new_order_sheet_suite {

using namespace trades_tab;

// Each test fills `quotes` if it needs any, opens a new sheet, works its fields and buttons as a
// user would, and reads the outcome from the widgets or from the recorded signal. Parts are found
// by object name, so renaming one in the sheet breaks the look-ups here.
class TestNewOrderSheet : public QObject {
    Q_OBJECT

    trade_symbols::QuoteMap quotes;
    std::unique_ptr<NewOrderSheet> sheet;
    // Records each order the sheet submits. Declared after the sheet, so it is destroyed before
    // it.
    std::unique_ptr<QSignalSpy> sent;

    // The sheet gets its quotes through a callback that reads the member anew at each call, so the
    // fixture must outlive the sheet. The spy is made last and has to be made again for each
    // sheet, as it listens to that one object.
    void open(QStringList instruments = {}) {
        sheet = std::make_unique<NewOrderSheet>(instruments, [this] { return quotes; });
        sheet->resize(390, 700);
        sheet->show();
        sent = std::make_unique<QSignalSpy>(sheet.get(), &NewOrderSheet::submitted);
    }
    template <class T> T* part(const char* name) { return sheet->findChild<T*>(name); }
    QLineEdit* field(const char* name) { return part<QLineEdit>(name); }
    // The name belongs to the stepper around the field, so the line edit is looked up inside it.
    QLineEdit* stepperField(const char* name) {
        return part<QWidget>(name)->findChild<QLineEdit*>();
    }
    // Sends real key presses because a line edit reports typing through textEdited, which
    // setText() does not emit. An empty `symbol` just clears the field.
    void type(const QString& symbol) {
        field("symbolField")->clear();
        QTest::keyClicks(field("symbolField"), symbol);
    }
    // Needs at least one recorded signal; the tests check the count before calling it.
    OrderRequest lastOrder() { return sent->last().at(0).value<OrderRequest>(); }
    // Leaves out buttons that exist but are hidden, so the result is what a user could pick from.
    QStringList suggestionTexts() {
        QStringList out;
        for (auto* b : part<QWidget>("suggestions")->findChildren<QAbstractButton*>("suggestion"))
            if (b->isVisibleTo(sheet.get()))
                out << b->text();
        return out;
    }

private slots:
    void initTestCase() {
        // Points the standard paths at Qt's test locations, which keeps anything stored there
        // apart from the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::instance().apply(AppTheme::darkTheme());
    }
    void init() { quotes.clear(); }
    // Drops the spy before the sheet it listens to, so that the next open() starts with neither.
    void cleanup() {
        sent.reset();
        sheet.reset();
    }

    // The `minus` text is `from` less one step, written with the symbol's decimals: 150.000 - 0.01
    // gives 149.990 for USDJPY. `plus` adds the step to that again. An empty symbol behaves like a
    // five-decimal pair, and a text that is no number is stepped from 0, which lets a level go
    // below zero.
    void followsTheSymbol_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("minus");
        QTest::addColumn<QString>("plus"); // from the minus text
        QTest::newRow("empty field") << "" << 5 << 0.0001 << "0.0000"
                                     << "-0.00010"
                                     << "0.00000";
        QTest::newRow("yen pair") << "USDJPY" << 3 << 0.01 << "150.000"
                                  << "149.990"
                                  << "150.000";
        QTest::newRow("gold in lower case") << "xauusd" << 2 << 0.1 << "2350.00"
                                            << "2349.90"
                                            << "2350.00";
        QTest::newRow("not a number counts 0") << "EURUSD" << 5 << 0.0001 << "abc"
                                               << "-0.00010"
                                               << "0.00000";
    }
    void followsTheSymbol() {
        QFETCH(QString, symbol);
        QFETCH(int, decimals);
        QFETCH(double, step);
        QFETCH(QString, from);
        QFETCH(QString, minus);
        QFETCH(QString, plus);
        open();
        type(symbol);
        QCOMPARE(sheet->decimals(), decimals);
        QCOMPARE(sheet->step(), step);
        QLineEdit* sl = stepperField("stopLoss");
        sl->setText(from);
        // The stepper's first button lowers the value and its second, used for the take profit
        // below, raises it. They are told apart by their order as children alone.
        QTest::mouseClick(part<QWidget>("stopLoss")->findChildren<QAbstractButton*>()[0],
                          Qt::LeftButton);
        QCOMPARE(sl->text(), minus);
        QLineEdit* tp = stepperField("takeProfit");
        // Starts from the lowered text, so one row checks both directions and that a written value
        // is read back correctly.
        tp->setText(minus);
        QTest::mouseClick(part<QWidget>("takeProfit")->findChildren<QAbstractButton*>()[1],
                          Qt::LeftButton);
        QCOMPARE(tp->text(), plus);
    }

    // A market order takes the side of its button and the symbol as typed; untouched levels are
    // sent as 0, a volume that is no number as 0.01.
    void marketOrder() {
        open();
        type("xauusd");
        field("volumeField")->setText("lots");
        QTest::mouseClick(part<QAbstractButton>("sellButton"), Qt::LeftButton);
        QCOMPARE(sent->count(), 1);
        const OrderRequest o = lastOrder();
        QCOMPARE(o.side, QString("SELL"));
        QCOMPARE(o.symbol, QString("xauusd"));
        QCOMPARE(o.lots, 0.01);
        // An untouched level is a present 0, whereas the order type and entry price below are
        // absent altogether; that absence is what sets a market order apart.
        QCOMPARE(o.sl, std::optional<double>(0.0));
        QCOMPARE(o.tp, std::optional<double>(0.0));
        QCOMPARE(o.orderType, std::nullopt);
        QCOMPARE(o.entryPrice, std::nullopt);
        QVERIFY(!part<QWidget>("placeOrderButton")->isVisible());
        QVERIFY(!part<QWidget>("entryField")->isVisible());
    }

    // The chosen text splits into side and kind, so "Buy Limit" is sent as BUY and LIMIT. An entry
    // that is no number leaves the price empty instead of 0, and the order is still submitted.
    void pendingOrders_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::optional<double>>("price");
        QTest::newRow("buy limit") << "Buy Limit"
                                   << "1.0800"
                                   << "BUY"
                                   << "LIMIT" << std::optional<double>(1.08);
        QTest::newRow("sell stop") << "Sell Stop"
                                   << "1.07"
                                   << "SELL"
                                   << "STOP" << std::optional<double>(1.07);
        QTest::newRow("entry not a number") << "Sell Limit"
                                            << "x"
                                            << "SELL"
                                            << "LIMIT" << std::optional<double>();
    }
    void pendingOrders() {
        QFETCH(QString, type);
        QFETCH(QString, entry);
        QFETCH(QString, side);
        QFETCH(QString, kind);
        QFETCH(std::optional<double>, price);
        open();
        // Written with this-> because the fetched column `type` hides the method of that name.
        this->type("EURUSD");
        part<QComboBox>("orderType")->setCurrentText(type);
        // Choosing a pending type swaps the controls: the entry field appears, holding 0.0000, and
        // the buy button goes.
        QVERIFY(part<QWidget>("entryField")->isVisible());
        QVERIFY(!part<QWidget>("buyButton")->isVisible());
        QCOMPARE(field("entryField")->text(), QString("0.0000"));
        field("entryField")->setText(entry);
        QTest::mouseClick(part<QAbstractButton>("placeOrderButton"), Qt::LeftButton);
        QCOMPARE(sent->count(), 1);
        const OrderRequest o = lastOrder();
        QCOMPARE(o.side, side);
        QCOMPARE(o.orderType, std::optional<QString>(kind));
        QCOMPARE(o.entryPrice, price);
    }

    // Blanks alone count as no symbol, so the press submits nothing.
    void emptySymbolSendsNothing() {
        open();
        type("   ");
        QTest::mouseClick(part<QAbstractButton>("buyButton"), Qt::LeftButton);
        QCOMPARE(sent->count(), 0);
    }

    // While an order is out the buttons are off and the pressed one spins; a second press sends
    // nothing.
    void busy() {
        open();
        type("EURUSD");
        auto* buy = part<QAbstractButton>("buyButton");
        QTest::mouseClick(buy, Qt::LeftButton);
        sheet->setBusy(true);
        QVERIFY(!buy->isEnabled());
        QVERIFY(!part<QAbstractButton>("sellButton")->isEnabled());
        // The first child widget of a button is its spinner, which shows on the pressed button
        // alone.
        QVERIFY(buy->findChild<QWidget*>()->isVisible());
        QVERIFY(!part<QAbstractButton>("sellButton")->findChild<QWidget*>()->isVisible());
        // A disabled button ignores the mouse, so the signal is emitted directly. The count
        // staying at 1 shows that the sheet itself turns the second press away.
        emit buy->clicked();
        QCOMPARE(sent->count(), 1);
        sheet->setBusy(false);
        QVERIFY(buy->isEnabled());
        QVERIFY(!buy->findChild<QWidget*>()->isVisible());
        // The end of the busy state leaves the typed symbol in place.
        QCOMPARE(field("symbolField")->text(), QString("EURUSD"));
    }

    void quickVolumes() {
        open();
        const auto chips = sheet->findChildren<QAbstractButton*>("quickVolume");
        QStringList labels;
        for (auto* chip : chips)
            labels << chip->text();
        QCOMPARE(labels, (QStringList{"0.01", "0.05", "0.10", "0.50", "1.0", "5.0"}));
        QVERIFY(chips[0]->isChecked()); // the field starts at 0.01
        QTest::mouseClick(chips[2], Qt::LeftButton);
        // The chip labelled 0.10 writes 0.1: the field gets the number in its shortest form, not
        // the label. The checked chip follows the volume, so the 0.01 chip is released.
        QCOMPARE(field("volumeField")->text(), QString("0.1"));
        QVERIFY(chips[2]->isChecked());
        QVERIFY(!chips[0]->isChecked());
        QTest::mouseClick(chips[4], Qt::LeftButton);
        QCOMPARE(field("volumeField")->text(), QString("1"));
    }

    void suggestions() {
        QStringList instruments;
        // Makes US00 to US19, so that "us" matches twenty instruments and the limit of six
        // suggestions shows.
        for (int n = 0; n < 20; ++n)
            instruments << QString("US%1").arg(n, 2, 10, QChar('0'));
        instruments << "EURUSD";
        open(instruments);
        QVERIFY(!part<QWidget>("suggestions")->isVisible());
        type("us");
        // Retries because the list may need a turn of the event loop to follow the typing.
        QTRY_COMPARE(suggestionTexts().size(), 6);
        QCOMPARE(suggestionTexts().first(), QString("US00"));
        type("eur");
        QTRY_COMPARE(suggestionTexts(), QStringList{"EURUSD"});
        // Buttons of the previous search may still exist, so the pick is the one that shows.
        QAbstractButton* pick = nullptr;
        for (auto* b : part<QWidget>("suggestions")->findChildren<QAbstractButton*>("suggestion"))
            if (b->isVisibleTo(sheet.get()))
                pick = b;
        QTest::mouseClick(pick, Qt::LeftButton);
        QCOMPARE(field("symbolField")->text(), QString("EURUSD"));
        QVERIFY(part<QWidget>("suggestions")->isVisible()); // still matches
        type("zzz");
        QVERIFY(!part<QWidget>("suggestions")->isVisible());
    }

    // The spread is ask less bid: 1.08524 - 1.08512 gives 0.00012. Its decimals may differ from
    // those of the prices, as for US30, where 102.0 - 100.5 is written 1.50. The box also finds a
    // quote under a suffixed name or the other index name.
    void quoteBox_data() {
        QTest::addColumn<QString>("quotedAs");
        QTest::addColumn<double>("bid");
        QTest::addColumn<double>("ask");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown"); // bid, spread, ask; empty for no box
        QTest::newRow("broker suffix") << "EURUSDm" << 1.08512 << 1.08524 << "EURUSD"
                                       << QStringList{"1.08512", "0.00012", "1.08524"};
        QTest::newRow("US500 from SPX500") << "SPX500" << 5000.0 << 5000.5 << "US500"
                                           << QStringList{"5000.00000", "0.50000", "5000.50000"};
        QTest::newRow("index, two-decimal spread")
            << "US30" << 100.5 << 102.0 << "US30" << QStringList{"100.5", "1.50", "102.0"};
        QTest::newRow("not quoted") << "GBPUSD" << 1.2 << 1.3 << "EURUSD" << QStringList{};
    }
    void quoteBox() {
        QFETCH(QString, quotedAs);
        QFETCH(double, bid);
        QFETCH(double, ask);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        // The quote goes in before the sheet opens, so it is there when the symbol is typed.
        quotes.insert(quotedAs, {{"bid", bid}, {"ask", ask}});
        open();
        type(typed);
        QCOMPARE(part<QWidget>("quoteBox")->isVisible(), !shown.isEmpty());
        // With no quote the box is hidden, and its labels have nothing to compare.
        if (shown.isEmpty())
            return;
        QCOMPARE((QStringList{part<QLabel>("bidText")->text(), part<QLabel>("spreadText")->text(),
                              part<QLabel>("askText")->text()}),
                 shown);
    }
};

BRENVOX_TEST_MAIN(TestNewOrderSheet)

} // namespace new_order_sheet_suite

#include "tst_new_order_sheet.moc"
