// The drawings writer's numbers: byte for byte what Qt's own JSON writer (through encodeValue)
// produces, so that the document is the same text whichever writer wrote it.

#include "screens/chart/chart_drawings_store.h"
#include "services/json_util.h"
#include "support/suite_registry.h"

#include <QJsonValue>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace drawings_numbers_suite {

namespace {

QByteArray written(double value) {
    QByteArray out = "x";
    chart_screen::appendJsonNumber(out, value);
    return out.mid(1);
}

// Fails with the first value written otherwise than encodeValue writes it.
void compareAll(const QList<double>& values) {
    for (double value : values) {
        const QByteArray expected = json::encodeValue(QJsonValue(value));
        if (written(value) != expected)
            QFAIL(qPrintable(
                QStringLiteral("%1: %2 instead of %3")
                    .arg(value, 0, 'g', 17)
                    .arg(QString::fromLatin1(written(value)), QString::fromLatin1(expected))));
    }
}

} // namespace

class TestDrawingsNumbers : public QObject {
    Q_OBJECT

private slots:
    // Where the layout changes: whole numbers in full up to 2^53, above it and for fractions the
    // shorter of the exponent and positional forms, a tie, and what is not finite.
    void edgesAreWrittenAsQtWritesThem() {
        const double inf = std::numeric_limits<double>::infinity();
        compareAll({0.0,
                    -0.0,
                    1.0,
                    -1.0,
                    5.0,
                    100000.0,
                    1e15,
                    -1e15,
                    9007199254740992.0,
                    9007199254740994.0,
                    9.1e15,
                    1e16,
                    1e21,
                    9e15,
                    9.0072e15,
                    28410162706463660.0,
                    -28410162706463660.0,
                    1.2345678901234568e17,
                    1.25e16,
                    0.001,
                    0.00015,
                    0.01,
                    1.234e-3,
                    1500000.5,
                    1.2345e-7,
                    1e300,
                    -2.5,
                    1.2,
                    1.6,
                    0.1,
                    0.618,
                    1.0855,
                    -0.004,
                    0.0001,
                    0.00012,
                    1e-5,
                    -1.5e-5,
                    1234567.5,
                    12345678.25,
                    1.5e17,
                    123456789012345678.0,
                    4294967295.0,
                    1700000100000.0,
                    std::numeric_limits<double>::denorm_min(),
                    std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::min(),
                    inf,
                    -inf,
                    std::numeric_limits<double>::quiet_NaN()});
    }

    // A fixed sweep of prices, indices, whole numbers and arbitrary bit patterns.
    void aSweepOfValuesIsWrittenAsQtWritesIt() {
        quint64 state = 88172645463325252ull;
        const auto next = [&state] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return state;
        };
        QList<double> values;
        for (int i = 0; i < 20000; ++i) {
            double bits = 0;
            const quint64 pattern = next();
            std::memcpy(&bits, &pattern, sizeof bits);
            values << bits;
            values << double(qint64(next() % 100000000000ll)) / double(1 + next() % 100000);
            values << double(qint64(next() >> 9)) * ((next() & 1) ? 1 : -1);
            values << std::round(double(next() % 2000000) * 10.0) / 1000.0;
        }
        compareAll(values);
    }
};

BRENVOX_TEST_MAIN(TestDrawingsNumbers)

} // namespace drawings_numbers_suite

#include "tst_drawings_numbers.moc"
