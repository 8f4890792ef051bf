// The rules of the chart's trading dialogs and menus that decide what is sent: the edit dialog's
// level checks and partial-close volume, execution at market's preconditions, an alert's
// direction and the texts of failures. Pure logic, no widgets.

#include "screens/desktop/chart/chart_order_menu.h"
#include "screens/desktop/chart/chart_trading_kit.h"
#include "screens/desktop/chart/pending_order_menu.h"
#include "screens/desktop/chart/position_edit_dialog.h"
#include "support/suite_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace trading_rules_suite {

using namespace chart;

// Qt Test runs each private slot as a test; a slot with a matching _data function runs once per
// row of that table and reads its columns by name, so a renamed column must be renamed in both.
// The rows feed typed text, JSON or numbers to functions of position_edit and chart, then compare
// the results with exact texts and values, so a reworded message fails here too. The tests share
// no state and need no order among themselves.
class TestTradingRules : public QObject {
    Q_OBJECT

private slots:
    // sentTp and sentSl are compared only in rows whose error is empty; the 0.0 pairs in the error
    // rows are fillers.
    void levelChecks_data() {
        QTest::addColumn<QString>("tp");
        QTest::addColumn<QString>("sl");
        QTest::addColumn<bool>("buy");
        QTest::addColumn<bool>("withMarket");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("sentTp");
        QTest::addColumn<double>("sentSl");

        // Market 1.10000.
        QTest::newRow("valid buy levels") << "1.105"
                                          << " 1.095 " << true << true << "" << 1.105 << 1.095;
        // Blank text, with or without spaces, is not an error: it means no level and comes back as
        // 0.0.
        QTest::newRow("empty fields remove both levels")
            << ""
            << "  " << true << true << "" << 0.0 << 0.0;
        // Clearing one field must not disturb the other: the stop-loss still comes back as 1.09.
        QTest::newRow("cleared take-profit, stop-loss kept")
            << ""
            << "1.09" << true << true << "" << 0.0 << 1.09;
        // The third character after the point is a letter O, so the whole text must parse, not
        // just its leading 1.1.
        QTest::newRow("take-profit that is not a number")
            << "1.1O5"
            << "1.09" << true << true << "TP is not a valid price" << 0.0 << 0.0;
        QTest::newRow("negative stop-loss")
            << "1.105"
            << "-1.09" << true << true << "SL is not a valid price" << 0.0 << 0.0;
        QTest::newRow("infinite take-profit")
            << "inf"
            << "" << true << true << "TP is not a valid price" << 0.0 << 0.0;
        QTest::newRow("not a number")
            << "nan"
            << "" << true << true << "TP is not a valid price" << 0.0 << 0.0;
        QTest::newRow("both invalid: take-profit named first")
            << "x"
            << "y" << true << true << "TP is not a valid price" << 0.0 << 0.0;
        // The comparison is strict: a level equal to the market is refused, since 1.10000 is not
        // above 1.1.
        QTest::newRow("buy take-profit at the market")
            << "1.10000"
            << "0" << true << true << "TP must be above market 1.10000 for BUY" << 0.0 << 0.0;
        // The take-profit of 1.2 passes, so the check goes on to the stop-loss and refuses 1.11
        // against 1.1.
        QTest::newRow("buy stop-loss above the market")
            << "1.2"
            << "1.11" << true << true << "SL must be below market 1.10000 for BUY" << 0.0 << 0.0;
        QTest::newRow("sell take-profit above the market")
            << "1.11"
            << "" << false << true << "TP must be below market 1.10000 for SELL" << 0.0 << 0.0;
        // The message quotes the market text handed in, 1.10000, and not the 1.1 typed by the
        // user.
        QTest::newRow("sell stop-loss at the market")
            << ""
            << "1.1" << false << true << "SL must be above market 1.10000 for SELL" << 0.0 << 0.0;
        QTest::newRow("valid sell levels") << "1.09"
                                           << "1.11" << false << true << "" << 1.09 << 1.11;
        // Against a market of 1.1 both levels would be on the wrong side for a buy. Without a
        // price they pass as typed, and the two are not compared with each other either.
        QTest::newRow("no market price: no side rules")
            << "1.0"
            << "1.2" << true << false << "" << 1.0 << 1.2;
    }
    void levelChecks() {
        QFETCH(QString, tp);
        QFETCH(QString, sl);
        QFETCH(bool, buy);
        QFETCH(bool, withMarket);
        QFETCH(QString, error);
        // The market goes in twice, as a number to compare with and as text for the messages;
        // "---" stands in when there is no price.
        const auto check = position_edit::checkLevels(
            tp, sl, buy, withMarket ? std::optional<double>(1.1) : std::nullopt,
            withMarket ? QString("1.10000") : QString("---"));
        QCOMPARE(check.error, error);
        if (error.isEmpty()) {
            QTEST(check.tp, "sentTp");
            QTEST(check.sl, "sentSl");
        }
    }

    // Label and error are judged separately for the same text, so a button can carry a volume or
    // the full-position wording while the close itself is refused.
    void partialClose_data() {
        QTest::addColumn<QString>("lots");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("error");
        // Open volume 0.20.
        QTest::newRow("empty") << ""
                               << "CLOSE"
                               << "Lots must be > 0 and ≤ 0.20";
        QTest::newRow("not a number") << "abc"
                                      << "CLOSE"
                                      << "Lots must be > 0 and ≤ 0.20";
        QTest::newRow("part") << " 0.05 "
                              << "CLOSE 0.05 LOTS"
                              << "";
        QTest::newRow("all of it") << "0.20"
                                   << "CLOSE FULL POSITION"
                                   << "";
        // At or above the open volume the label names the full position, but only the exact volume
        // is accepted: 0.25 of 0.20 is an error.
        QTest::newRow("more than open") << "0.25"
                                        << "CLOSE FULL POSITION"
                                        << "Lots must be > 0 and ≤ 0.20";
        QTest::newRow("negative") << "-0.1"
                                  << "CLOSE"
                                  << "Lots must be > 0 and ≤ 0.20";
        // Infinity is greater than 0.20, yet it must not give the full-position label as 0.25
        // does.
        QTest::newRow("infinite") << "inf"
                                  << "CLOSE"
                                  << "Lots must be > 0 and ≤ 0.20";
        QTest::newRow("decimal comma") << "0,05"
                                       << "CLOSE 0.05 LOTS"
                                       << "";
        // A part the back end would refuse is refused here, as the ticket refuses it.
        QTest::newRow("half a lot step") << "0.015"
                                         << "CLOSE 0.01 LOTS"
                                         << "Volume must be 0.01 to 100.00 lots in steps of 0.01";
        // 0.001 is above 0 and below 0.20, so it passes the range rule and fails on the minimum.
        // The label prints two decimals, hence 0.00.
        QTest::newRow("below the minimum") << "0.001"
                                           << "CLOSE 0.00 LOTS"
                                           << "Volume must be 0.01 to 100.00 lots in steps of 0.01";
    }
    // The text is parsed once and the same number drives both label and error, so unusable input
    // has to yield a value that both functions recognise.
    void partialClose() {
        QFETCH(QString, lots);
        QFETCH(QString, label);
        QFETCH(QString, error);
        const double v = position_edit::parseLots(lots);
        QCOMPARE(position_edit::closeButtonLabel(v, 0.2), label);
        QCOMPARE(position_edit::partialCloseError(v, 0.2).value_or(QString()), error);
    }

    void chipsAndFields() {
        QCOMPARE(position_edit::chipValue(0.2, 25), QString("0.05"));
        // Rounded down to the lot step, at least one step.
        QCOMPARE(position_edit::chipValue(0.1, 25), QString("0.02"));
        // 25% of 0.01 is 0.0025, which rounds down to no steps at all and is lifted to one step.
        QCOMPARE(position_edit::chipValue(0.01, 25), QString("0.01"));
        QCOMPARE(position_edit::chipValue(0.2, 100), QString("0.20"));
        QCOMPARE(position_edit::fieldText(1.23456789, 5), QString("1.23457"));
        // A level of zero shows as an empty field, matching checkLevels, which reads an empty
        // field back as 0.0.
        QCOMPARE(position_edit::fieldText(0.0, 5), QString());
        QCOMPARE(position_edit::fieldText(std::nullopt, 5), QString());
    }

    void marketExecution_data() {
        QTest::addColumn<QString>("orders");
        QTest::addColumn<qint64>("account");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("sent"); // account symbol side volume sl tp, "-" for none

        // Single quotes keep the JSON readable here; marketExecution swaps them before parsing.
        // The lower-case side, the volume as a string and the zero tp are deliberate variations in
        // the input.
        const QString full = "[{'id':9,'symbol':'EURUSD','side':'buy','volume_lots':'0.3',"
                             "'sl':1.05,'tp':0}]";
        // The side comes out in capitals, the volume text as a number, and tp 0 as no level rather
        // than a price of 0.
        QTest::newRow("complete order") << full << qint64(4) << ""
                                        << "4 EURUSD BUY 0.3 1.05 -";
        // The order is matched by ticket when it has no id, its volume is read from lots, and
        // missing sl and tp become no level.
        QTest::newRow("found under ticket")
            << "[{'ticket':'9','symbol':'EURUSD','side':'SELL','lots':1}]" << qint64(4) << ""
            << "4 EURUSD SELL 1 - -";
        QTest::newRow("not in the list")
            << QString(full).replace("'id':9", "'id':8") << qint64(4) << "Pending order not found"
            << "";
        QTest::newRow("no account") << "[{'id':9,'symbol':'EURUSD','side':'BUY','volume':1}]"
                                    << qint64(0) << "Invalid order data"
                                    << "";
        QTest::newRow("volume 0") << "[{'id':9,'symbol':'EURUSD','side':'BUY','volume':0}]"
                                  << qint64(4) << "Invalid order data"
                                  << "";
        // An order whose volume appears only under size is refused instead of being sent with a
        // guessed volume.
        QTest::newRow("volume under size only")
            << "[{'id':9,'symbol':'EURUSD','side':'BUY','size':1}]" << qint64(4)
            << "Invalid order data"
            << "";
        QTest::newRow("no symbol")
            << "[{'id':9,'side':'BUY','volume':1}]" << qint64(4) << "Invalid order data"
            << "";
        QTest::newRow("no side") << "[{'id':9,'symbol':'EURUSD','volume':1}]" << qint64(4)
                                 << "Invalid order data"
                                 << "";
        // Only a buy or sell side can be executed; other text is refused, not passed on.
        QTest::newRow("side that is no side")
            << "[{'id':9,'symbol':'EURUSD','side':'LIMIT','volume':1}]" << qint64(4)
            << "Invalid order data"
            << "";
    }
    void marketExecution() {
        QFETCH(QString, orders);
        QFETCH(qint64, account);
        QFETCH(QString, error);
        QFETCH(QString, sent);
        orders.replace('\'', '"');
        const auto plan =
            planMarketExecution(QJsonDocument::fromJson(orders.toUtf8()).array(), "9", account);
        QCOMPARE(plan.error, error);
        // A plan holds either an order or an error, never both and never neither.
        QCOMPARE(plan.order.has_value(), error.isEmpty());
        if (plan.order) {
            const MarketOrder& o = *plan.order;
            // An absent level prints as "-", so a level wrongly planned as 0 would print "0" and
            // fail the row.
            auto level = [](std::optional<double> v) {
                return v ? QString::number(*v) : QString("-");
            };
            QCOMPARE(QStringList({QString::number(o.accountId), o.symbol, o.side,
                                  QString::number(o.volume), level(o.sl), level(o.tp)})
                         .join(' '),
                     sent);
        }
    }

    void alertDirections() {
        // The first argument is compared with the second, and equality counts as ABOVE.
        QCOMPARE(alertDirection(1.1, 1.1), QString("ABOVE"));
        QCOMPARE(alertDirection(1.0999, 1.1), QString("BELOW"));
        // With nothing to compare against, the direction falls back to ABOVE whatever the level.
        QCOMPARE(alertDirection(0.5, std::nullopt), QString("ABOVE"));
    }
};

BRENVOX_TEST_MAIN(TestTradingRules)

} // namespace trading_rules_suite

#include "tst_trading_rules.moc"
