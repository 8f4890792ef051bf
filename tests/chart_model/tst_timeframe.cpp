/*
 * Pins the table of timeframes and the way a candle is copied. Each row of table_data() states
 * position, stored name, label, length in seconds and API text of one timeframe, and table()
 * checks them together with the way back from name to timeframe. Only the stored name is accepted
 * when reading; labels and API texts are not.
 */
#include "chart/candle.h"
#include "chart/timeframe.h"
#include "support/suite_registry.h"

#include <QtTest>

namespace timeframe_suite {

using namespace chart;

class TestTimeframe : public QObject {
    Q_OBJECT
private slots:
    void table_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("api");
        QTest::newRow("m1") << 0 << "m1"
                            << "M1" << 60 << "1m";
        QTest::newRow("m5") << 1 << "m5"
                            << "M5" << 300 << "5m";
        QTest::newRow("m15") << 2 << "m15"
                             << "M15" << 900 << "15m";
        QTest::newRow("m30") << 3 << "m30"
                             << "M30" << 1800 << "30m";
        QTest::newRow("h1") << 4 << "h1"
                            << "H1" << 3600 << "1h";
        QTest::newRow("h4") << 5 << "h4"
                            << "H4" << 14400 << "4h";
        QTest::newRow("d") << 6 << "d"
                           << "D" << 86400 << "1d";
        QTest::newRow("w") << 7 << "w"
                           << "W" << 604800 << "1w";
        // 30 * 86400 = 2592000 seconds. The stored name is "mn", which keeps it apart from the
        // minute frames.
        QTest::newRow("month is 30 days, labelled M") << 8 << "mn"
                                                      << "M" << 2592000 << "1mn";
    }
    void table() {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(int, seconds);
        QFETCH(QString, api);
        const TF tf = kAllTimeframes[index];
        // The fetched variables index, label and seconds hide the functions of the same names, so
        // these calls need the chart:: prefix.
        QCOMPARE(chart::index(tf), index);
        QCOMPARE(valueName(tf), name);
        QCOMPARE(chart::label(tf), label);
        QCOMPARE(chart::seconds(tf), seconds);
        QCOMPARE(apiTimeframe(tf), api);
        QCOMPARE(tfFromName(name), std::optional<TF>(tf));
    }

    void onlyExactValueNamesAreRead_data() {
        QTest::addColumn<QString>("text");
        // "M1" differs from the stored "m1" only in case, so reading must not fold case.
        QTest::newRow("label") << "M1";
        QTest::newRow("api value") << "1m";
        QTest::newRow("upper-case name") << "MN";
        QTest::newRow("padded") << " m5";
        QTest::newRow("empty") << "";
    }
    void onlyExactValueNamesAreRead() {
        QFETCH(QString, text);
        QVERIFY(!tfFromName(text));
    }

    void copyWithKeepsTimeAndOpen() {
        const DCandle c{1700000000000, 1.1, 1.2, 1.0, 1.15};
        // The arguments are close, high and low, in that order.
        const DCandle next = c.copyWith(1.25, 1.25, 1.0);
        QCOMPARE(next, (DCandle{1700000000000, 1.1, 1.25, 1.0, 1.25}));
    }
};

BRENVOX_TEST_MAIN(TestTimeframe)

} // namespace timeframe_suite

#include "tst_timeframe.moc"
