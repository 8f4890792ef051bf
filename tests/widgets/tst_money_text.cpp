// The one writer of money every screen's money texts wrap: the sign rules at and around zero,
// the unknown amount and the values that are not finite.

#include "support/suite_registry.h"
#include "widgets/money_text.h"

#include <QtTest>

#include <limits>
#include <optional>

namespace money_text_suite {

using ui_kit::MoneySign;

class TestMoneyText : public QObject {
    Q_OBJECT
private slots:
    void written_data() {
        QTest::addColumn<std::optional<double>>("amount");
        QTest::addColumn<MoneySign>("sign");
        QTest::addColumn<QString>("text");
        constexpr auto plain = MoneySign::minusOnly;
        constexpr auto plus = MoneySign::plusFromZero;
        const double inf = std::numeric_limits<double>::infinity();
        const auto row = [](const char* name, std::optional<double> amount, MoneySign sign,
                            const char* text) {
            QTest::newRow(name) << amount << sign << QString::fromUtf8(text);
        };
        row("gain", 12.5, plain, "$12.50");
        row("loss, minus after the dollar", -3.2, plain, "$-3.20");
        // 2.675 itself has no exact double and is stored slightly below, so it could round to
        // 2.67; the added 0.000001 puts the value clearly above the half.
        row("rounded half up", 2.675001, plain, "$2.68");
        row("no group separators", 1234567.891, plain, "$1234567.89");
        row("gain with plus", 12.5, plus, "+$12.50");
        row("zero with plus", 0.0, plus, "+$0.00");
        // -0.0 compares equal to 0, so a test on the value gives a plus, where a test on the sign
        // bit would give a minus.
        row("negative zero counts as zero", -0.0, plus, "+$0.00");
        // The sign comes from the amount before rounding: -0.004 is below zero, although its
        // digits round to 0.00.
        row("loss under half a cent keeps its minus", -0.004, plus, "$-0.00");
        row("loss with plus asked", -3.2, plus, "$-3.20");
        // Without an amount the sign rule has no say: both rows give the bare dash, with no
        // dollar.
        row("unknown", std::nullopt, plain, "\u2014");
        row("unknown with plus", std::nullopt, plus, "\u2014");
        // NaN fails every ordered comparison, so it gets no plus even when one is asked for.
        row("not a number", std::numeric_limits<double>::quiet_NaN(), plus, "$NaN");
        row("infinity", inf, plus, "+$Infinity");
        row("minus infinity", -inf, plain, "$-Infinity");
    }
    void written() {
        QFETCH(std::optional<double>, amount);
        QFETCH(MoneySign, sign);
        QFETCH(QString, text);
        QCOMPARE(ui_kit::moneyText(amount, sign), text);
        // A known amount is also passed as a plain double, which has to give the same text as the
        // optional.
        if (amount)
            QCOMPARE(ui_kit::moneyText(*amount, sign), text);
    }
};

BRENVOX_TEST_MAIN(TestMoneyText)

} // namespace money_text_suite

#include "tst_money_text.moc"
