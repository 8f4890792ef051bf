#pragma once

// The table of a trade-maths suite's profit cases: side, symbol, price, open price, lots and the
// profit expected, checked against the profit function of the layer under test.

#include <QString>
#include <QtTest>

namespace testing {

inline void addProfitColumns() {
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("open");
    QTest::addColumn<double>("lots");
    QTest::addColumn<double>("pnl");
}

// Checks the current row against `profit(side, symbol, price, open, lots)`.
template <class Profit> void checkProfit(Profit profit) {
    QFETCH(QString, side);
    QFETCH(QString, symbol);
    QFETCH(double, price);
    QFETCH(double, open);
    QFETCH(double, lots);
    QFETCH(double, pnl);
    const double got = profit(side, symbol, price, open, lots);
    QVERIFY2(qAbs(got - pnl) < 1e-6, qPrintable(QString::number(got)));
}

} // namespace testing
