// The chart's trading lines built from the server records and the drag state, their hit tests,
// the position selection, the pending edits and the positions chip: pure logic, no widgets.

#include "screens/desktop/chart/positions_chip.h"
#include "screens/desktop/chart/trade_lines_layer.h"
#include "screens/desktop/trades/trades_table_state.h"
#include "support/suite_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace trade_lines_suite {

using namespace chart;

namespace {

// JSON written with ' for ".
QJsonArray list(QString text) {
    // Every ' becomes a ", so a test text cannot hold an apostrophe inside a value. The swap keeps
    // the JSON rows below free of escaped quotes.
    text.replace(QLatin1Char('\''), QLatin1Char('"'));
    // A text that does not parse gives a null document, whose array() is empty. A typo in a row
    // therefore shows up as missing lines in the comparison, not as a parse error.
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

// A line in short form: kind@price:label:id, with ":p" for a pending order's line.
QString describe(const QList<TradeLine>& lines) {
    // An empty list joins to an empty text, which is why rows that expect no lines state "".
    // Prices go through QString::number with its default of six significant digits, so rounding
    // noise such as 1.6500000000000001 still reads 1.65.
    QStringList out;
    for (const TradeLine& l : lines) {
        // Keeps what follows the first dot of the kind's name, so a name of the form "x.tp" is
        // written as "tp".
        QString kind = toString(l.kind).section(u'.', 1);
        out << kind + u'@' + QString::number(l.price) + u':' + l.label + u':' +
                   l.tradeId.value_or(QStringLiteral("-")) +
                   (l.isPending ? QStringLiteral(":p") : QString());
    }
    return out.join(u'|');
}

// The handle's position id is left out of the text, so tests that compare handles this way see
// kind, price and side but not whose handle it is.
QString describe(const QList<GhostHandle>& handles) {
    QStringList out;
    for (const GhostHandle& h : handles) {
        out << toString(h.kind).section(u'.', 1) + u'@' + QString::number(h.price) +
                   (h.above ? QStringLiteral(":above") : QStringLiteral(":below"));
    }
    return out.join(u'|');
}

// A plot of 800 x 400 px showing prices 1 to 2: y = (2 - price) * 400, the price axis from
// x 800 to 872.
ChartCoords plotCoords() {
    // The size leaves 72 px right of the plot for the price axis and 26 px below it. With 400 px
    // for a price span of 1, one pixel is 0.0025: price 1.5 lies at y 200, 1.49 at y 204 and 2.5
    // at y -200, above the plot. The hit and selection tests rely on these numbers.
    return ChartCoords(QSizeF(872, 426), 0, 1.0, 2.0, 0, 8);
}

// The label stays empty because the hit tests and the selection are checked by id, kind and price
// alone.
TradeLine line(double price, TradeLineKind kind, std::optional<QString> id, bool pending = false) {
    return TradeLine{price, kind, QString(), std::move(id), pending};
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills a table first, and the slot of the same name without the ending then runs once per row,
// fetching the columns by name. Renaming a slot or a column thus has to be done on both sides. A
// failed QCOMPARE or QVERIFY leaves the slot at once, so the checks after it may build on it.
class TestTradeLines : public QObject {
    Q_OBJECT

private slots:
    // --- Line lists --------------------------------------------------------------------------

    void tradeLines_data() {
        QTest::addColumn<QString>("trades");
        QTest::addColumn<QString>("expected");

        // One record covers several readings at once: the symbol matches in any case, the side is
        // upper-cased, a level may come as a text ('1.6'), the numeric id 7 becomes the text "7",
        // and 0.1 lots are written with two decimals.
        QTest::newRow("entry, take-profit and stop-loss in order")
            << "[{'id':7,'symbol':'eurusd','side':'buy','entry_price':1.5,'tp':'1.6','sl':1.4,"
               "'volume_lots':0.1}]"
            << "entryBuy@1.5:BUY 0.10:7|tp@1.6:TP:7|sl@1.4:SL:7";
        QTest::newRow("other symbols and records without symbol are skipped")
            << "[{'id':1,'symbol':'GBPUSD','entry_price':1.3},{'id':2,'entry_price':1.3}]"
            << "";
        QTest::newRow("side from type when side is absent")
            << "[{'id':'a','symbol':'EURUSD','type':'sell','open_price':1.5}]"
            << "entrySell@1.5:SELL:a";
        // The record carries both keys with opposite values, so a lookup in the wrong order would
        // give entrySell instead of entryBuy.
        QTest::newRow("side wins over type")
            << "[{'id':'a','symbol':'EURUSD','side':'BUY','type':'SELL','price':1.5}]"
            << "entryBuy@1.5:BUY:a";
        QTest::newRow("no id: drawn without one") << "[{'symbol':'EURUSD','entryPrice':1.5}]"
                                                  << "entryBuy@1.5:BUY:-";
        // The first id key that is present decides, even when its text is empty. Falling through
        // to 'ticket' would label the line with 5 instead of "-".
        QTest::newRow("an empty id text is no id, the next key is not tried")
            << "[{'id':'','ticket':5,'symbol':'EURUSD','entry_price':1.5}]"
            << "entryBuy@1.5:BUY:-";
        QTest::newRow("id under ticket") << "[{'ticket':5,'symbol':'EURUSD','entry_price':1.5}]"
                                         << "entryBuy@1.5:BUY:5";
        // All three prices differ, so the expected 1.4 can only come from entry_price, although it
        // stands last in the record.
        QTest::newRow("entry keys in their order")
            << "[{'id':1,'symbol':'EURUSD','open_price':1.2,'price':1.3,'entry_price':1.4}]"
            << "entryBuy@1.4:BUY:1";
        // Without an entry price a position still shows its levels. In the first record sl 0 means
        // that no stop-loss is set; in the second the one level cannot be read as a number, so
        // that record adds no line.
        QTest::newRow("no entry: levels only, 0 and unreadable levels left out")
            << "[{'id':1,'symbol':'EURUSD','tp':1.6,'sl':0},{'id':2,'symbol':'EURUSD','tp':'x'}]"
            << "tp@1.6:TP:1";
        QTest::newRow("volume from size, as text")
            << "[{'id':1,'symbol':'EURUSD','entry_price':1.5,'size':'0.5'}]"
            << "entryBuy@1.5:BUY 0.50:1";
        // A volume of 0 is treated as no volume: the label is "BUY", not "BUY 0.00".
        QTest::newRow("volume 0 leaves the side alone")
            << "[{'id':1,'symbol':'EURUSD','entry_price':1.5,'volume_lots':0}]"
            << "entryBuy@1.5:BUY:1";
    }
    void tradeLines() {
        QFETCH(QString, trades);
        QFETCH(QString, expected);
        QCOMPARE(describe(buildTradeLines(list(trades), "EURUSD")), expected);
    }

    void tradeLinesFollowDrags() {
        // Both positions have a take-profit, so a drag matched by kind alone would move two lines.
        // The drag names id 7 and tp: its first price, 1.65, is the one drawn in place of the
        // record's 1.6, while position 8 keeps 1.4.
        const QJsonArray trades = list("[{'id':7,'symbol':'EURUSD','entry_price':1.5,'tp':1.6},"
                                       "{'id':8,'symbol':'EURUSD','entry_price':1.3,'tp':1.4}]");
        // The dragged level of the dragged position moves; the other position's does not.
        QCOMPARE(describe(buildTradeLines(trades, "EURUSD",
                                          TradeDrag{"7", TradeLineKind::tp, 1.65, 1.6})),
                 QString("entryBuy@1.5:BUY:7|tp@1.65:TP:7|entryBuy@1.3:BUY:8|tp@1.4:TP:8"));
        // A stop-loss dragged on a position without one appears.
        const QJsonArray first{trades.first()};
        // The record has no 'sl', so the line comes from the drag alone. It takes the stop-loss's
        // usual place after the take-profit.
        QCOMPARE(describe(buildTradeLines(first, "EURUSD",
                                          TradeDrag{"7", TradeLineKind::sl, 1.45, 1.45})),
                 QString("entryBuy@1.5:BUY:7|tp@1.6:TP:7|sl@1.45:SL:7"));
        // A level being created from a ghost handle follows the pointer as one more line.
        QCOMPARE(describe(buildTradeLines(first, "EURUSD", std::nullopt,
                                          GhostDrag{"7", TradeLineKind::sl, 1.42})),
                 QString("entryBuy@1.5:BUY:7|tp@1.6:TP:7|sl@1.42:SL:7"));
    }

    void pendingLines_data() {
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("label with type and lots")
            << "[{'id':3,'symbol':'EURUSD','side':'SELL','order_type':'limit','entry_price':1.55,"
               "'volume_lots':0.5,'tp':1.45,'sl':1.6}]"
            << "entrySell@1.55:SELL LIMIT 0.50:3:p|tp@1.45:TP:3:p|sl@1.6:SL:3:p";
        // With both keys present the label takes STOP from 'type' and ignores LIMIT.
        QTest::newRow("type before order_type")
            << "[{'id':3,'symbol':'EURUSD','side':'buy','type':'stop','order_type':'LIMIT',"
               "'entry_price':1.55}]"
            << "entryBuy@1.55:BUY STOP:3:p";
        // For an open position 'type' can stand in for a missing side, but for an order it names
        // the order type. The word SELL therefore lands in the label, while the line stays an
        // entryBuy.
        QTest::newRow("side absent is a buy; type is not read as a side")
            << "[{'id':3,'symbol':'EURUSD','type':'SELL','entry_price':1.55}]"
            << "entryBuy@1.55:BUY SELL:3:p";
    }
    void pendingLines() {
        QFETCH(QString, orders);
        QFETCH(QString, expected);
        // Here the records are in upper case and the chart's symbol in lower case, the reverse of
        // the first row for open positions, so the match has to ignore case on both sides.
        QCOMPARE(describe(buildPendingLines(list(orders), "eurusd")), expected);
    }

    void pendingLinesShowEditsAndDrag() {
        const QJsonArray orders =
            list("[{'id':3,'symbol':'EURUSD','side':'BUY','entry_price':1.5,'tp':1.6}]");
        // Edits lie over the server's record without changing it. The entry edit replaces 1.5 by
        // 1.45, the stop-loss edit adds a line the record does not have, and the take-profit,
        // which has no edit, keeps the record's 1.6.
        PendingEdits edits;
        edits.set("3", PendingLine::entry, 1.45);
        edits.set("3", PendingLine::sl, 1.35);
        QCOMPARE(describe(buildPendingLines(orders, "EURUSD", edits)),
                 QString("entryBuy@1.45:BUY:3:p|tp@1.6:TP:3:p|sl@1.35:SL:3:p"));
        // The dragged line shows the drag price over the edit.
        QCOMPARE(describe(buildPendingLines(orders, "EURUSD", edits,
                                            PendingDrag{"3", PendingLine::entry, 1.47})),
                 QString("entryBuy@1.47:BUY:3:p|tp@1.6:TP:3:p|sl@1.35:SL:3:p"));
    }

    void alertLines() {
        // The list mixes the cases that matter: another symbol's alert, which is dropped, the
        // dragged alert 3, which is drawn at 1.25 instead of its stored 1.2, and an alert without
        // id, which is still drawn. That leaves three lines in list order.
        const QList<ChartAlert> alerts{{1, "EURUSD", 1.5, "ABOVE"},
                                       {2, "GBPUSD", 1.3, "ABOVE"},
                                       {3, "EURUSD", 1.2, "BELOW"},
                                       {std::nullopt, "EURUSD", 1.1, "ABOVE"}};
        QList<AlertLine> lines = buildAlertLines(alerts, "eurusd", AlertDrag{3, 1.25, 1.2});
        // The size is checked before the elements are read: a shorter list ends the test here
        // instead of indexing past its end.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], (AlertLine{1, 1.5, "ABOVE"}));
        QCOMPARE(lines[1], (AlertLine{3, 1.25, "BELOW"}));
        QCOMPARE(lines[2], (AlertLine{std::nullopt, 1.1, "ABOVE"}));
    }

    void ghostHandles_data() {
        QTest::addColumn<QString>("trades");
        QTest::addColumn<QString>("expected");
        // Both handles carry the entry price itself. Their distance from the line is a matter of
        // pixels, so only the above flag tells on which side each one sits.
        QTest::newRow("buy without levels: TP above, SL below")
            << "[{'id':7,'symbol':'EURUSD','side':'BUY','entry_price':1.5}]"
            << "tp@1.5:above|sl@1.5:below";
        // For a sell the profit side is below the entry, so the flags swap. The side comes from
        // 'type' here, and a tp of 0 counts as missing, so its handle is still offered.
        QTest::newRow("sell without levels: TP below, SL above")
            << "[{'id':7,'symbol':'EURUSD','type':'SELL','entry_price':1.5,'tp':0}]"
            << "tp@1.5:below|sl@1.5:above";
        QTest::newRow("only the missing level")
            << "[{'id':7,'symbol':'EURUSD','entry_price':1.5,'tp':1.6}]"
            << "sl@1.5:below";
        QTest::newRow("id only under _id: none")
            << "[{'_id':7,'symbol':'EURUSD','entry_price':1.5}]"
            << "";
        QTest::newRow("no entry price: none") << "[{'id':7,'symbol':'EURUSD'}]"
                                              << "";
        QTest::newRow("another position: none") << "[{'id':8,'symbol':'EURUSD','entry_price':1.5}]"
                                                << "";
    }
    void ghostHandles() {
        QFETCH(QString, trades);
        QFETCH(QString, expected);
        QCOMPARE(describe(buildGhostHandles(list(trades), "EURUSD", QString("7"))), expected);
    }

    void ghostHandlesNeedDataSelectionAndNoGhostDrag() {
        const QJsonArray trades = list("[{'id':7,'symbol':'EURUSD','entry_price':1.5}]");
        // Each call takes away one condition: no records at all, no selected position, and a
        // handle already being dragged. In the last case the level is drawn by buildTradeLines as
        // a line, so the handles give way to it.
        QVERIFY(buildGhostHandles(std::nullopt, "EURUSD", QString("7")).isEmpty());
        QVERIFY(buildGhostHandles(trades, "EURUSD", std::nullopt).isEmpty());
        QVERIFY(buildGhostHandles(trades, "EURUSD", QString("7"),
                                  GhostDrag{"7", TradeLineKind::tp, 1.6})
                    .isEmpty());
    }

    // A chart repaints only when what it shows of a record changed: two records with the same
    // shown fields build the same lines and handles, and a field any of them shows tells them
    // apart.
    void shownFieldsDecideTheLines_data() {
        // The shown column is the expected answer to two questions at once: whether shownTrade
        // tells the records apart, and whether the built lines or handles differ. A name that a
        // line builder newly reads needs a row here, or the two could drift apart unnoticed.
        QTest::addColumn<QString>("changed");
        QTest::addColumn<bool>("shown");
        QTest::newRow("current price") << "'current_price':1.6" << false;
        QTest::newRow("profit") << "'profit':-3" << false;
        QTest::newRow("swap and margin") << "'swap':-1,'margin':40" << false;
        QTest::newRow("stop-loss") << "'sl':1.45" << true;
        QTest::newRow("take-profit set") << "'tp':1.6" << true;
        QTest::newRow("entry") << "'entry_price':1.51" << true;
        QTest::newRow("side") << "'side':'SELL'" << true;
        QTest::newRow("lots") << "'volume_lots':0.3" << true;
        QTest::newRow("id") << "'id':8" << true;
        // This change is told by the handles. Before it the record has a stop-loss but no
        // take-profit and so offers a tp handle; with the id only under '_id' it offers none.
        QTest::newRow("ghost id only") << "'id':null,'_id':7" << true;
        // Every other name a shown value goes by.
        QTest::newRow("ticket") << "'id':null,'ticket':9" << true;
        QTest::newRow("side as type") << "'side':null,'type':'SELL'" << true;
        QTest::newRow("entryPrice") << "'entry_price':null,'entryPrice':1.52" << true;
        QTest::newRow("price") << "'entry_price':null,'price':1.52" << true;
        QTest::newRow("open price") << "'entry_price':null,'open_price':1.52" << true;
        QTest::newRow("volume") << "'volume_lots':null,'volume':0.3" << true;
        QTest::newRow("lots") << "'volume_lots':null,'lots':0.3" << true;
        QTest::newRow("size") << "'volume_lots':null,'size':0.3" << true;
        // entry_price is still 1.5 and comes first, so the open_price of 1.7 never reaches a line.
        // Counting it as shown would cause a repaint without any visible change.
        QTest::newRow("open price behind the entry") << "'open_price':1.7" << false;
    }
    void shownFieldsDecideTheLines() {
        QFETCH(QString, changed);
        QFETCH(bool, shown);
        const QString base = "'symbol':'EURUSD','side':'BUY','entry_price':1.5,'sl':1.4,"
                             "'volume_lots':0.2,'current_price':1.55,'profit':10,'swap':0";
        const QJsonArray before = list("[{'id':7," + base + "}]");
        // The change is laid over the base record by a lambda called on the spot, so the result
        // can stay const.
        const QJsonObject after = [&] {
            QJsonObject record = before[0].toObject();
            const QJsonObject change = list("[{" + changed + "}]")[0].toObject();
            for (auto it = change.begin(); it != change.end(); ++it) {
                // A null in the change stands for taking the key away. This lets a row drop the
                // usual name and supply the same value under another one, so that the second name
                // is really the one being read.
                if (it->isNull())
                    record.remove(it.key());
                else
                    record.insert(it.key(), *it);
            }
            return record;
        }();
        // If the records compared equal while their lines differed, the chart would go on showing
        // old lines; the other way round it would rebuild for nothing. Both this comparison and
        // the next therefore have to give the same answer.
        QCOMPARE(!(shownTrade(after) == shownTrade(before[0].toObject())), shown);
        // Trade lines are compared directly and handles through their text. The handles are needed
        // as well because a record can change what can be dragged out of it while a line looks the
        // same.
        const bool linesDiffer =
            buildTradeLines(QJsonArray{after}, "EURUSD") != buildTradeLines(before, "EURUSD") ||
            describe(buildGhostHandles(QJsonArray{after}, "EURUSD", QString("7"))) !=
                describe(buildGhostHandles(before, "EURUSD", QString("7")));
        QCOMPARE(linesDiffer, shown);
    }

    void shownOrderFields() {
        const QJsonObject order = list("[{'id':3,'symbol':'EURUSD','side':'BUY','order_type':"
                                       "'limit','entry_price':1.5,'volume_lots':0.1}]")[0]
                                      .toObject();
        // The edit is made on a copy, as QJsonObject has value semantics; order stays the
        // reference for each comparison that follows.
        QJsonObject moved = order;
        moved.insert("current_price", 1.52);
        QVERIFY(shownOrder(moved) == shownOrder(order));
        const std::pair<QString, QJsonValue> edits[] = {
            {"order_type", "STOP"}, {"tp", 1.7}, {"side", "SELL"}};
        for (const auto& [key, value] : edits) {
            QJsonObject edited = order;
            edited.insert(key, value);
            // The edits run in one loop, not as data rows, so the key is passed as the message to
            // tell which of them failed.
            QVERIFY2(!(shownOrder(edited) == shownOrder(order)), qPrintable(key));
        }
    }

    // What a chart shows of a record compares as the JSON values do, wherever and however the
    // list holds them.
    void shownValuesCompareAsJson_data() {
        QTest::addColumn<QJsonObject>("a");
        QTest::addColumn<QJsonObject>("b");
        QTest::addColumn<bool>("alike");
        const auto record = [](const QString& text) {
            return list("[" + text + "]")[0].toObject();
        };
        // Rows that compare against this base each change one thing, or add a field that is not
        // shown, so a wrong answer points to that field.
        const QJsonObject base = record("{'id':7,'side':'BUY','entry_price':1.5,'tp':1.6}");
        QTest::newRow("the same") << base
                                  << record("{'id':7,'side':'BUY','entry_price':1.5,"
                                            "'tp':1.6,'profit':4}")
                                  << true;
        QTest::newRow("a moved tp")
            << base << record("{'id':7,'side':'BUY','entry_price':1.5,'tp':1.61}") << false;
        QTest::newRow("a side in other case")
            << base << record("{'id':7,'side':'buy','entry_price':1.5,'tp':1.6}") << false;
        // The comparison looks at the JSON values, not at the price they stand for. A number
        // turned into a text of the same price counts as a change, which costs one rebuild but can
        // never hide a real one.
        QTest::newRow("a price as a text")
            << base << record("{'id':7,'side':'BUY','entry_price':'1.5','tp':1.6}") << false;
        QTest::newRow("a null level as none")
            << record("{'id':7,'tp':null}") << record("{'id':7}") << true;
        // The same id 7 counts as different when it moves from 'id' to 'ticket', yet the next row
        // holds 'ticket' and '_id' to be alike. What counts besides the value is whether it stood
        // under 'id'.
        QTest::newRow("the id under ticket")
            << record("{'id':7}") << record("{'ticket':7}") << false;
        QTest::newRow("the same id under ticket and under _id")
            << record("{'ticket':7}") << record("{'_id':7}") << true;
        // Read from the answer's text a whole price is a whole number; made in code it may be a
        // fractional one of the same value.
        QTest::newRow("a whole price made either way")
            << record("{'id':7,'entry_price':2}") << QJsonObject{{"id", 7}, {"entry_price", 2.0}}
            << true;
        // 9007199254740993 is 2^53 + 1, which a double cannot hold: it would round to
        // 9007199254740992, the other id. The two stay apart only if whole numbers are compared as
        // integers.
        QTest::newRow("ids past a double's precision")
            << record("{'id':9007199254740993}") << record("{'id':9007199254740992}") << false;
        QTest::newRow("text ids") << record("{'id':'a1','side':'SELL'}")
                                  << QJsonObject{{"id", "a1"}, {"side", "SELL"}} << true;
        QTest::newRow("other text ids") << record("{'id':'a1'}") << record("{'id':'a2'}") << false;
        // Both sides hold the same two characters, once through the JSON parser and once built
        // from their UTF-8 bytes, so the comparison must not depend on how the text came about.
        QTest::newRow("a text beyond ASCII")
            << record("{'id':'n\u00e9','side':'BUY'}")
            << QJsonObject{{"id", QString::fromUtf8("n\xc3\xa9")}, {"side", "BUY"}} << true;
        QTest::newRow("objects alike as JSON")
            << record("{'id':{'n':1}}") << QJsonObject{{"id", QJsonObject{{"n", 1.0}}}} << true;
    }
    void shownValuesCompareAsJson() {
        QFETCH(QJsonObject, a);
        QFETCH(QJsonObject, b);
        QFETCH(bool, alike);
        // Asked both ways round, since the two records may hold the same value in different forms
        // and the order of the operands must not matter.
        QCOMPARE(shownTrade(a) == shownTrade(b), alike);
        QCOMPARE(shownTrade(b) == shownTrade(a), alike);
    }

    // A chart taking its share of a new list: only a change of what its lines show of its
    // symbol's records rebuilds the lines; a moved figure of the chip alone moves the chip.
    void chartSharesTellWhatChanged_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("change");  // ChartShares::Change
        QTest::addColumn<QString>("ids"); // the chart's positions after, in order
        // Positions 1 and 3 belong to the chart's symbol and 2, of another symbol, stands between
        // them. A share that is right thus has to leave one out and keep the order of the others.
        const QString two =
            "[{'id':1,'symbol':'EURUSD','side':'BUY','open_price':1.1,'tp':1.2,"
            "'volume_lots':0.1,'profit':5},{'id':2,'symbol':'GBPUSD','side':'SELL',"
            "'open_price':1.3,'volume_lots':1,'profit':1},{'id':3,'symbol':"
            "'EURUSD','side':'SELL','open_price':1.1,'volume_lots':0.2,'profit':-2}]";
        // Replaces every occurrence of the text in the list, so a row has to quote enough to hit
        // one record only: "'open_price':1.1" alone would change positions 1 and 3. A text that
        // does not occur leaves the list as it was, so these rows depend on the exact spelling
        // above.
        const auto with = [&two](const QString& from, const QString& to) {
            QString out = two;
            return out.replace(from, to);
        };
        const int none = int(ChartShares::Change::none);
        const int chip = int(ChartShares::Change::chip);
        const int lines = int(ChartShares::Change::lines);
        QTest::newRow("read again alike") << two << two << none << "1,3";
        QTest::newRow("a profit moved")
            << two << with("'profit':-2", "'profit':-3") << chip << "1,3";
        QTest::newRow("another symbol's record moved")
            << two << with("'open_price':1.3", "'open_price':1.4") << none << "1,3";
        QTest::newRow("a moved tp") << two << with("'tp':1.2", "'tp':1.25") << lines << "1,3";
        // The side is quoted together with the price because 'side':'SELL' alone also occurs in
        // the GBPUSD position.
        QTest::newRow("a side in other case")
            << two << with("'side':'SELL','open_price':1.1", "'side':'sell','open_price':1.1")
            << lines << "1,3";
        QTest::newRow("the id under ticket")
            << two << with("{'id':3,", "{'ticket':3,") << lines << "1,3";
        // Its quote is looked up under the name the record gives, as the trades table does.
        QTest::newRow("the symbol in other case")
            << two << with("'symbol':'EURUSD','side':'BUY'", "'symbol':'eurusd','side':'BUY'")
            << chip << "1,3";
        // The first replacement turns position 1 into a GBPUSD buy, the second turns position 2
        // into a EURUSD sell; quoting the side keeps the second from turning position 1 back. The
        // chart has two positions before and after, so the change cannot be told from their
        // number.
        QTest::newRow("symbols trading places")
            << two
            << with("'symbol':'EURUSD','side':'BUY'", "'symbol':'GBPUSD','side':'BUY'")
                   .replace("'symbol':'GBPUSD','side':'SELL'", "'symbol':'EURUSD','side':'SELL'")
            << lines << "2,3";
        // Puts a number and an array behind the last record. Neither belongs to the symbol, so the
        // share and its ids stay as they were.
        QTest::newRow("a record that is not an object")
            << two << with("]", ",7,[1]]") << none << "1,3";
        // QJsonObject keeps its keys sorted, and 'gone' comes before 'id', so all the known keys
        // move one place along. The values must still be found by name.
        QTest::newRow("a key no line reads")
            << two << with("{'id':1,", "{'gone':1,'id':1,") << none << "1,3";
        QTest::newRow("a position closed")
            << two
            << with("{'id':1,'symbol':'EURUSD','side':'BUY','open_price':1.1,'tp':1.2,"
                    "'volume_lots':0.1,'profit':5},",
                    "")
            << lines << "3";
    }
    void chartSharesTellWhatChanged() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, change);
        QFETCH(QString, ids);
        // One order stays the same through all the takes, so each reported change comes from the
        // positions or from the flag.
        const QJsonArray orders = list("[{'id':9,'symbol':'EURUSD','side':'BUY','order_type':"
                                       "'LIMIT','entry_price':1,'volume_lots':0.1}]");
        const auto idsOf = [](const QJsonArray& records) {
            QStringList out;
            for (const QJsonValue& v : records) {
                const QJsonObject r = v.toObject();
                // Falls back to 'ticket' when 'id' is missing, so the row that moves id 3 to
                // 'ticket' still lists it as 3.
                out << QString::number(r.value("id").toInt(r.value("ticket").toInt()));
            }
            return out.join(u',');
        };
        ChartShares shares;
        // The first take counts as a change of the lines, as the share held nothing before. It
        // names the symbol in lower case and the next one in upper case; the row with an unchanged
        // list expects none, so the case of the symbol alone is no change.
        QCOMPARE(shares.take("eurusd", true, list(before), orders), ChartShares::Change::lines);
        QCOMPARE(idsOf(shares.lastTrades()), QString("1,3"));
        const QJsonArray next = list(after);
        QCOMPARE(int(shares.take("EURUSD", true, next, orders)), change);
        QCOMPARE(idsOf(shares.lastTrades()), ids);
        QVERIFY(shares.trades() == std::optional<QJsonArray>(shares.lastTrades()));
        // The share sees only its own symbol's records, yet its summary must equal the one worked
        // out from the whole list.
        QVERIFY(shares.summary() == summarizePositions(next, "EURUSD"));
        QCOMPARE(buildPendingLines(shares.pendings(), "EURUSD").size(), 1);
        // Taken again, nothing has changed; without the stream's own data the lines follow.
        QCOMPARE(shares.take("EURUSD", true, next, orders), ChartShares::Change::none);
        // Same records, but the flag is now false: the change is reported as one of the lines, and
        // trades() becomes empty. Given such an empty value, buildGhostHandles offers no handles.
        QCOMPARE(shares.take("EURUSD", false, next, orders), ChartShares::Change::lines);
        QVERIFY(!shares.trades());
    }

    // The orders' share: an order read again alike moves nothing, a moved entry the lines.
    void chartSharesOfOrders() {
        const QString text = "[{'id':9,'symbol':'EURUSD','side':'BUY','order_type':'LIMIT',"
                             "'entry_price':1,'volume_lots':0.1,'current_price':1.1}]";
        const QJsonArray trades = list("[]");
        // Two shares start alike and then take different paths: a sees a list with a moved current
        // price first and then the same content parsed anew, while b goes straight to the latter.
        // Both must find nothing changed, whichever list they last compared with.
        ChartShares a;
        ChartShares b;
        a.take("EURUSD", true, trades, list(text));
        b.take("EURUSD", true, trades, list(text));
        QString moved = text;
        moved.replace("'current_price':1.1", "'current_price':1.2");
        QCOMPARE(a.take("EURUSD", true, trades, list(moved)), ChartShares::Change::none);
        const QJsonArray again = list(moved);
        QCOMPARE(a.take("EURUSD", true, trades, again), ChartShares::Change::none);
        QCOMPARE(b.take("EURUSD", true, trades, again), ChartShares::Change::none);
        moved.replace("'entry_price':1,", "'entry_price':1.01,");
        QCOMPARE(a.take("EURUSD", true, trades, list(moved)), ChartShares::Change::lines);
        // value(0) gives a default line when the list is empty, so a lost order fails on the price
        // instead of reading out of range.
        QCOMPARE(buildPendingLines(a.pendings(), "EURUSD").value(0).price, 1.01);
    }

    // The charts share one list out by symbol: each record under its symbol as the lines read
    // it, upper-cased, records of one symbol in the list's order, whatever shape each has.
    void placesBySymbol_data() {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cases of one symbol, in the list's order")
            << "[{'symbol':'eurusd'},{'symbol':'GBPUSD'},{'symbol':'EURUSD'},{'symbol':'EurUsd'}]"
            << "EURUSD:0,2,3|GBPUSD:1";
        // The places are indexes into the whole array, so elements that are not objects keep their
        // number and are filed as well. Here 0, 1, 2 and 4 have no usable symbol, and only index 3
        // has one.
        QTest::newRow("none, null and not a record under the empty symbol")
            << "[{'id':1},{'symbol':null},5,{'symbol':'X'},[]]"
            << ":0,1,2,4|X:3";
        // The value is turned into text before upper-casing, so true is filed under "TRUE".
        QTest::newRow("a number as its text") << "[{'symbol':7},{'symbol':true}]"
                                              << "7:0|TRUE:1";
        QTest::newRow("the symbol at another place in each record")
            << "[{'a':1,'symbol':'A'},{'symbol':'B'},{'b':1,'c':2,'d':3,'symbol':'a'},"
               "{'id':4,'symbol':'B','z':0}]"
            << "A:0,2|B:1,3";
        // Key names match exactly, in length and in case: 'symbolx' and 'symbo' do not hide the
        // real key next to them, and 'Symbol' does not count, which files the third record under
        // the empty symbol.
        QTest::newRow("keys that only look alike")
            << "[{'symbolx':'Q','symbol':'A'},{'symbo':'Z','symbol':'A'},{'Symbol':'C'}]"
            << ":2|A:0,1";
        QTest::newRow("empty list") << "[]"
                                    << "";
    }
    void placesBySymbol() {
        QFETCH(QString, records);
        QFETCH(QString, expected);
        const QJsonArray parsed = list(records);
        // The namespace is spelled out because inside this class the plain name finds the test
        // slot, which hides the function of the same name.
        const QHash<QString, QList<qsizetype>> places = chart::placesBySymbol(parsed);
        QStringList out;
        for (auto it = places.cbegin(); it != places.cend(); ++it) {
            QStringList at;
            for (const qsizetype i : it.value())
                at << QString::number(i);
            out << it.key() + u':' + at.join(u',');
        }
        // A QHash has no fixed order of iteration, so the groups are sorted to compare with one
        // expected text.
        out.sort();
        QCOMPARE(out.join(u'|'), expected);
        // Each record is where the lines of its symbol look for it.
        for (auto it = places.cbegin(); it != places.cend(); ++it) {
            // Each record is summed up alone under the key it was filed under. A count of 1 shows
            // that both functions read the symbol in the same way, for the empty symbol too.
            for (const qsizetype i : it.value())
                QCOMPARE(summarizePositions(QJsonArray{parsed[i]}, it.key()).count, 1);
        }
    }

    void positionsChip() {
        // The third position's size of 9 adds no lots, although a line's label does read 'size';
        // the second position's 'lots' is taken. The profits are -5.5, given as a text, plus 2.3,
        // and 'x' adds nothing, which makes -3.2. All three positions count, whether their figures
        // can be read or not.
        const QJsonArray trades =
            list("[{'id':1,'symbol':'EURUSD','volume_lots':0.1,'profit':'-5.5'},"
                 "{'id':2,'symbol':'EURUSD','lots':0.2,'size':9,'profit':2.3},"
                 "{'id':3,'symbol':'EURUSD','size':9,'profit':'x'},"
                 "{'id':4,'symbol':'GBPUSD','volume_lots':1,'profit':100}]");
        const PositionsSummary s = summarizePositions(trades, "EURUSD");
        QCOMPARE(s.count, 3);
        QCOMPARE(s.lots, 0.1 + 0.2);
        QCOMPARE(positionsChipText(s), QString("3 pos · 0.30 lots · $-3.20"));
        // A profit of exactly 0 is written with a plus sign, before the dollar sign, whereas a
        // loss has its minus after it.
        QCOMPARE(positionsChipText({1, 0.1, 0}), QString("1 pos · 0.10 lots · +$0.00"));
    }

    // The chip and the trades table value the same positions alike at the same quotes: each
    // symbol's chip shows the sum of what the table's rows of that symbol show, converted at the
    // same rate; where no quote is known both show the back end's profit.
    void chipTellsWhatTheTableRowsShow() {
        // The back end's profits differ from the live values, so a wrong fallback shows: position
        // 1 reports 7 but is worth 10 at the quotes. Position 7 has an unreadable volume; it
        // counts as a position but adds neither lots nor profit.
        const QJsonArray trades =
            list("[{'id':1,'symbol':'EURUSD','side':'BUY','volume_lots':1,'open_price':1.10539,"
                 "'profit':7},"
                 "{'id':2,'symbol':'USDJPY','side':'SELL','volume_lots':0.3,'open_price':150.12,"
                 "'profit':1},"
                 "{'id':3,'symbol':'EURUSD','side':'BUY','volume_lots':0.5,'open_price':1.10549,"
                 "'profit':-3},"
                 "{'id':4,'symbol':'EURGBP','side':'BUY','volume_lots':0.7,'open_price':0.8512,"
                 "'profit':2},"
                 "{'id':5,'symbol':'XAUUSD','side':'SELL','volume_lots':0.02,'open_price':2300.5,"
                 "'profit':-4.5},"
                 "{'id':6,'symbol':'eurusd','side':'SELL','volume_lots':0.1,'open_price':1.1,"
                 "'profit':1.25},"
                 "{'id':7,'symbol':'EURUSD','side':'BUY','volume_lots':'x','open_price':1.1,"
                 "'profit':9}]");
        // A buy is valued at the bid and a sell at the ask: for USDJPY 150.12 - 149.886 = 0.234.
        // No position is in GBPUSD; its quote is there to turn the EURGBP result from pounds into
        // dollars, and its bid is a text, which has to be read as a number too.
        QuoteMap quotes;
        quotes.insert("EURUSD", QJsonObject{{"bid", 1.10549}, {"ask", 1.10551}});
        quotes.insert("USDJPY", QJsonObject{{"bid", 149.874}, {"ask", 149.886}});
        quotes.insert("EURGBP", QJsonObject{{"bid", 0.85321}, {"ask", 0.85335}});
        quotes.insert("GBPUSD", QJsonObject{{"bid", "1.27011"}, {"ask", 1.27019}});
        SymbolSpecTable specs;
        const auto rows =
            trades_table::TradeRows::read(trades_table::TradeRows::Kind::positions, trades, specs);
        const auto live = trades_table::LivePnl::compute(rows, quotes);
        // EURUSD: +$10.00, +$0.00, the back end's +$1.25 ("eurusd" has no quote of its own) and
        // no figure; USDJPY: 0.234 × 30 000 yen at 149.874; EURGBP: 0.00201 × 70 000 pounds at
        // 1.27011; XAUUSD: no quote.
        const QList<std::pair<QString, QString>> expected{
            {"EURUSD", "4 pos · 1.60 lots · +$11.25"},
            {"USDJPY", "1 pos · 0.30 lots · +$46.84"},
            {"EURGBP", "1 pos · 0.70 lots · +$178.70"},
            {"XAUUSD", "1 pos · 0.02 lots · $-4.50"}};
        double chips = 0;
        for (const auto& [symbol, text] : expected) {
            double rowsOfSymbol = 0;
            for (std::size_t i = 0; i < rows->rows.size(); ++i) {
                // The row keeps the symbol as the record spells it, so "eurusd" has to be
                // upper-cased to count towards the EURUSD chip.
                if (rows->rows[i].symbol.toUpper() == symbol)
                    rowsOfSymbol += live->of(i).value_or(0.0);
            }
            const PositionsSummary summary = summarizePositions(trades, symbol, quotes);
            QCOMPARE(positionsChipText(summary), text);
            // The chip's profit is already rounded to the cent, so the sum of the rows is rounded
            // the same way before comparing.
            QCOMPARE(summary.profit, trades_table::toCent(rowsOfSymbol));
            ChartShares share;
            // The share is taken without quotes and valued with them afterwards, so new quotes can
            // move the chip without another take.
            share.take(symbol, true, trades, QJsonArray());
            QCOMPARE(share.summary(quotes), summary);
            chips += summary.profit;
        }
        // 11.25 + 46.84 + 178.70 - 4.50 = 232.29. Rounding the sum once more removes the noise of
        // adding doubles before it is held against the table's total.
        QCOMPARE(trades_table::toCent(chips), live->total);
    }

    // The chip keeps its picture between the chart's frames: a new summary must still show.
    void positionsChipRepaintsItsFigures() {
        // Converting to ARGB32 makes each pixel comparable with a QRgb. Only exact matches count,
        // so the blended pixels at the edges of the letters are left out.
        const auto inkPixels = [](QWidget& chip, QRgb ink) {
            const QImage shot = chip.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            int count = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x)
                    count += shot.pixel(x, y) == ink;
            }
            return count;
        };
        PositionsChip chip;
        chip.setSummary({2, 0.3, 12.5});
        // A lower bound, not an exact count, since the number of solid pixels depends on the font.
        // The other colour, by contrast, must not occur at all.
        QVERIFY(inkPixels(chip, kChipProfitColor) > 20);
        QCOMPARE(inkPixels(chip, kChipLossColor), 0);

        // At the same size, so that only the new figures can call for a new picture.
        const QSize size = chip.size();
        chip.setSummary({2, 0.3, -12.5});
        chip.resize(size);
        QVERIFY(inkPixels(chip, kChipLossColor) > 20);
        QCOMPARE(inkPixels(chip, kChipProfitColor), 0);
        // Unchanged figures paint the same picture again.
        const QImage once = chip.grab().toImage();
        QCOMPARE(chip.grab().toImage(), once);
    }

    // --- Hit tests -----------------------------------------------------------------------------

    void tradeLineHits_data() {
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<bool>("draggableOnly");
        QTest::addColumn<QString>("expected"); // id of the hit line, "" for none

        // Lines: A entry at y 200, B tp at y 204 (ids A, B), C without id at y 100,
        // D entry far above the plot.
        QTest::newRow("nearest line wins") << QPointF(300, 203) << false << "B";
        // At y 202 both A at 200 and B at 204 are 2 px away, and the one listed first is taken.
        QTest::newRow("equal distances: the earlier line") << QPointF(300, 202) << false << "A";
        QTest::newRow("8 px away still hits") << QPointF(300, 212) << false << "B";
        QTest::newRow("9 px away misses") << QPointF(300, 213) << false << "";
        QTest::newRow("a line without id cannot be hit") << QPointF(300, 100) << false << "";
        // At y 199 A is 1 px away and B 5 px. With entry lines passed over, B is found although it
        // is farther off.
        QTest::newRow("draggable only: the entry line is passed over")
            << QPointF(300, 199) << true << "B";
        QTest::newRow("on the price axis") << QPointF(860, 200) << false << "A";
        QTest::newRow("beyond the price axis") << QPointF(873, 200) << false << "";
        QTest::newRow("below the plot") << QPointF(300, 401) << false << "";
    }
    void tradeLineHits() {
        QFETCH(QPointF, pos);
        QFETCH(bool, draggableOnly);
        QFETCH(QString, expected);
        const QList<TradeLine> lines{
            line(1.5, TradeLineKind::entryBuy, "A"), line(1.49, TradeLineKind::tp, "B"),
            line(1.75, TradeLineKind::sl, std::nullopt), line(2.5, TradeLineKind::entrySell, "D")};
        const auto hit = hitTestTradeLine(lines, pos, plotCoords(), draggableOnly);
        // A hit on a line without id would read "?", which no row expects, so it cannot be
        // mistaken for a miss.
        QCOMPARE(hit ? hit->tradeId.value_or("?") : QString(), expected);
    }

    void alertAndPendingHits() {
        const ChartCoords c = plotCoords();
        const QList<AlertLine> alerts{{5, 1.5, "ABOVE"}, {std::nullopt, 1.25, "BELOW"}};
        // The alert at price 1.5 lies at y 200: 6 px away is still a hit and 7 px is not, a
        // shorter reach than the 8 px of the trade lines.
        QCOMPARE(hitTestAlert(alerts, {300, 206}, c)->alertId, std::optional<qint64>(5));
        QVERIFY(!hitTestAlert(alerts, {300, 207}, c));
        // An alert without id can be found; its callers ignore it.
        QVERIFY(hitTestAlert(alerts, {300, 300}, c).has_value());

        const QList<TradeLine> pending{line(1.5, TradeLineKind::entrySell, "9", true),
                                       line(1.4, TradeLineKind::sl, std::nullopt, true)};
        // 7 px from the order's line at y 200 is within reach. The second line, at y 240, has no
        // id and is not found even by a click right on it.
        QCOMPARE(hitTestPendingLine(pending, {10, 207}, c)->tradeId, std::optional<QString>("9"));
        QVERIFY(!hitTestPendingLine(pending, {10, 240}, c));
    }

    void ghostHits() {
        const ChartCoords c = plotCoords();
        // Above the entry at y 200: centre (14, 186); below: (14, 214).
        const QList<GhostHandle> handles{{"7", GhostKind::tp, 1.5, true},
                                         {"7", GhostKind::sl, 1.5, false}};
        // The first point is 4 px from the upper centre. The next is 6 px across and 8 px down
        // from the lower one, so 10 px away, and still hits; further down, 10.1 px straight up
        // from the upper centre misses.
        QVERIFY(hitTestGhost(handles, {14, 190}, c)->kind == GhostKind::tp);
        QVERIFY(hitTestGhost(handles, {20, 222}, c)->kind == GhostKind::sl);
        QVERIFY(!hitTestGhost(handles, {14, 200}, c)); // 14 px from both centres
        QVERIFY(!hitTestGhost(handles, {14, 175.9}, c));
        // No vertical bound: a handle above the plot's top is still found.
        const QList<GhostHandle> top{{"7", GhostKind::tp, 2.0, true}};
        // The entry at price 2.0 lies at y 0, so the handle's centre is at y -14 and the point is
        // 4 px from it.
        QVERIFY(hitTestGhost(top, {14, -10}, c).has_value());
    }

    // --- Selection -------------------------------------------------------------------------------

    void selectionTogglesAndCycles() {
        const std::optional<ChartCoords> c = plotCoords();
        // Entry lines of A at y 200 and B at y 210; a TP line of C at y 205.
        const QList<TradeLine> lines{
            line(1.5, TradeLineKind::entryBuy, "A"), line(1.475, TradeLineKind::entrySell, "B"),
            line(1.4875, TradeLineKind::tp, "C"), line(1.25, TradeLineKind::entryBuy, "E")};
        TradeSelection sel;
        // The click is 5 px from the entries A and B and right on C's take-profit line, which does
        // not count because only entry lines select. With nothing selected yet, the first entry in
        // reach is taken.
        QVERIFY(toggleTradeSelectionAt(sel, lines, {300, 205}, c));
        QCOMPARE(sel.selectedTradeId, std::optional<QString>("A"));
        // A is selected and in reach, so the click moves on to the next entry in reach, B. The
        // following click finds B selected and last, and wraps round to A. The distance does not
        // decide: at y 206 B is nearer, but at 204 so is A.
        QVERIFY(toggleTradeSelectionAt(sel, lines, {300, 206}, c));
        QCOMPARE(sel.selectedTradeId, std::optional<QString>("B"));
        QVERIFY(toggleTradeSelectionAt(sel, lines, {300, 204}, c));
        QCOMPARE(sel.selectedTradeId, std::optional<QString>("A"));
        // A single entry line: a second click deselects it.
        QVERIFY(toggleTradeSelectionAt(sel, lines, {300, 300}, c));
        QCOMPARE(sel.selectedTradeId, std::optional<QString>("E"));
        QVERIFY(toggleTradeSelectionAt(sel, lines, {300, 301}, c));
        QCOMPARE(sel.selectedTradeId, std::nullopt);
        // A click meeting no entry line is used only to clear a selection.
        QVERIFY(!toggleTradeSelectionAt(sel, lines, {300, 50}, c));
        QVERIFY(toggleTradeSelectionAt(sel, lines, {300, 300}, c));
        QVERIFY(toggleTradeSelectionAt(sel, lines, {300, 50}, c));
        QCOMPARE(sel, TradeSelection{});
        // Outside the plot, or without coordinates, nothing.
        QVERIFY(!toggleTradeSelectionAt(sel, lines, {850, 200}, c));
        QVERIFY(!toggleTradeSelectionAt(sel, lines, {300, 200}, std::nullopt));
    }

    void selectionNeedsAnId() {
        const QList<TradeLine> lines{line(1.5, TradeLineKind::entryBuy, std::nullopt)};
        TradeSelection sel;
        // The click is exactly on the entry line, yet without an id there is nothing to remember
        // as selected, so it is reported as unused.
        QVERIFY(!toggleTradeSelectionAt(sel, lines, {300, 200}, plotCoords()));
    }

    // --- Pending edits ---------------------------------------------------------------------------

    void pendingEditsKeepFirstEditOrder() {
        PendingEdits edits;
        edits.set("B", PendingLine::tp, 1.6);
        edits.set("A", PendingLine::entry, 1.5);
        // B already has an entry, so the stop-loss joins its take-profit there and B keeps its
        // place before A. That is why there are two entries after three edits.
        edits.set("B", PendingLine::sl, 1.4);
        QCOMPARE(edits.size(), 2);
        QCOMPARE(edits.entries()[0].first, QString("B"));
        QCOMPARE(*edits.find("B"), (PendingEdit{std::nullopt, 1.6, 1.4}));
        QVERIFY(edits.remove("B"));
        // A second removal finds nothing and says so. A then moves up to the first place.
        QVERIFY(!edits.remove("B"));
        QCOMPARE(edits.entries()[0].first, QString("A"));
    }

    void restoreAfterFailedSave() {
        // A save of A, B, C failed at B: A was accepted. Meanwhile C's stop-loss and a new
        // order D were edited.
        const QList<PendingEdits::Entry> unsent{{"B", {1.5, std::nullopt, std::nullopt}},
                                                {"C", {1.2, std::nullopt, 1.1}}};
        PendingEdits edits;
        edits.set("D", PendingLine::tp, 1.9);
        edits.set("C", PendingLine::sl, 1.15);
        // The orders that were not saved go back to the front in their old order, so B and C come
        // before D, although D was edited first. Where an order is in both, the values are merged
        // line by line: C gets its entry of 1.2 from the failed save, but its stop-loss stays at
        // the later 1.15 instead of 1.1.
        edits.restore(unsent);
        QCOMPARE(edits.size(), 3);
        QCOMPARE(edits.entries()[0].first, QString("B"));
        QCOMPARE(edits.entries()[1].first, QString("C"));
        QCOMPARE(edits.entries()[2].first, QString("D"));
        QVERIFY(!edits.find("A"));
        // The later stop-loss of C stays; its entry comes back from the failed save.
        QCOMPARE(*edits.find("C"), (PendingEdit{1.2, std::nullopt, 1.15}));
    }
};

BRENVOX_TEST_MAIN(TestTradeLines)

} // namespace trade_lines_suite

#include "tst_trade_lines.moc"
