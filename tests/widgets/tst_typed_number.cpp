// The one reader of typed numbers: what reads and what does not, in every script a shipped
// language types its digits in, and the field filter that shows what will be sent.

#include "support/suite_registry.h"
#include "support/widget_helpers.h"
#include "widgets/typed_number.h"

#include <QLineEdit>
#include <QtTest>

#include <optional>

namespace typed_number_suite {

using ui_kit::TypedNumberRules;

namespace {

// Typed as the optional itself, so it can stand wherever a table expects a missing value.
constexpr std::optional<double> none = std::nullopt;

// Starts from the default rules, which refuse a sign, and changes only that.
TypedNumberRules signedRules() {
    TypedNumberRules rules;
    rules.allowSign = true;
    return rules;
}

TypedNumberRules decimalsAtMost(int digits) {
    TypedNumberRules rules;
    rules.maxDecimals = digits;
    return rules;
}

} // namespace

class TestTypedNumber : public QObject {
    Q_OBJECT
private slots:
    // A text that can't be read gives no value rather than zero: "empty" expects none, while
    // "zero" expects 0.0.
    void reads_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<TypedNumberRules>("rules");
        QTest::addColumn<std::optional<double>>("value");
        const TypedNumberRules plain;
        // The typed parameters convert each argument before it is streamed. A test row accepts
        // only the exact type of its column, so a bare 12.0 would not fit the optional column.
        const auto row = [](const char* name, const QString& typed, TypedNumberRules rules,
                            std::optional<double> value) {
            QTest::newRow(name) << typed << rules << value;
        };
        row("whole", "12", plain, 12.0);
        row("decimal point", "1.23456", plain, 1.23456);
        row("decimal comma", "1,5", plain, 1.5);
        row("trailing separator", "1.", plain, 1.0);
        row("leading separator", ".5", plain, 0.5);
        row("leading comma", ",25", plain, 0.25);
        // Blanks, tabs included, are dropped at both ends only; "blank inside" below is refused,
        // not joined into 15.
        row("blanks around", "  7.5\t", plain, 7.5);
        row("zero", "0", plain, 0.0);
        // A comma is a decimal separator and never groups thousands, so this reads as one. For the
        // same reason "1,234.5" has two separators and is refused.
        row("comma thousand is three decimals", "1,000", plain, 1.0);
        // The escapes are the digits 1 and 2, the Arabic decimal separator and the digit 5.
        row("Arabic-Indic with the Arabic separator", QStringLiteral("\u0661\u0662\u066B\u0665"),
            plain, 12.5);
        row("Arabic-Indic with a comma", QStringLiteral("\u0660,\u0660\u0665"), plain, 0.05);
        row("Persian", QStringLiteral("\u06F1\u06F2\u06F3.\u06F4"), plain, 123.4);
        row("Devanagari", QStringLiteral("\u0967\u0966.\u0969"), plain, 10.3);
        row("full-width", QStringLiteral("\uFF11\uFF0E\uFF15"), plain, 1.5);
        row("scripts mixed", QStringLiteral("1\u0662.\u06F5"), plain, 12.5);
        row("empty", "", plain, none);
        row("blanks only", "   ", plain, none);
        // A separator may lack digits on one side, as in "1." and ".5", but not on both.
        row("separator alone", ".", plain, none);
        row("two points", "1..2", plain, none);
        row("point and comma", "1,234.5", plain, none);
        row("blank inside", "1 5", plain, none);
        row("letters", "12a", plain, none);
        // Exponents and "inf" are forms that general number parsers accept, so these rows keep
        // them from slipping through.
        row("exponent", "1e3", plain, none);
        row("infinity word", "inf", plain, none);
        // Unicode gives superscript two a digit value but does not class it as a decimal digit, so
        // a test for just a digit value would wrongly accept it.
        row("superscript is no digit", QStringLiteral("1\u00B2"), plain, none);
        row("minus refused by default", "-5", plain, none);
        row("plus refused by default", "+5", plain, none);
        row("minus allowed", "-0.5", signedRules(), -0.5);
        row("plus allowed", "+2", signedRules(), 2.0);
        row("minus and leading separator", "-,5", signedRules(), -0.5);
        // An allowed sign must come first, appear once and be followed by a digit.
        row("sign alone", "-", signedRules(), none);
        row("sign after digits", "5-", signedRules(), none);
        row("two signs", "--5", signedRules(), none);
        // 400 nines exceed the largest double, about 1.8e308, so the result would be infinite and
        // no value is given.
        row("too long to be finite", QString(400, u'9'), plain, none);
        row("decimals within the limit", "1.12345", decimalsAtMost(5), 1.12345);
        // The limit counts the digits after the separator, not the separator itself.
        row("trailing separator within a zero limit", "3.", decimalsAtMost(0), 3.0);
        // Six decimals against a limit of five are refused, not rounded or cut.
        row("decimals beyond the limit", "1.123456", decimalsAtMost(5), none);
        row("native decimals beyond the limit", QStringLiteral("\u0661\u066B\u0662\u0663"),
            decimalsAtMost(1), none);
    }
    void reads() {
        QFETCH(QString, typed);
        QFETCH(TypedNumberRules, rules);
        QFETCH(std::optional<double>, value);
        // Optionals are compared with ==, so two missing values match and two numbers must be
        // exactly equal, without the tolerance QCOMPARE allows plain doubles.
        QCOMPARE(ui_kit::readTypedNumber(typed, rules), value);
    }

    // The pieces a reader of exact cents works from keep every digit as typed.
    void splitKeepsTheDigits() {
        // The outer blanks go, the minus becomes a flag, and the digits turn Latin with their
        // zeros kept: "01" and "50", not 1 and 5.
        const auto split =
            ui_kit::splitTypedNumber(QStringLiteral(" -\u0660\u0661,\u0665\u0660 "), signedRules());
        QVERIFY(split);
        QVERIFY(split->negative);
        QCOMPARE(split->whole, QString("01"));
        QCOMPARE(split->decimals, QString("50"));
        QVERIFY(split->separated);
        // With no separator the decimals are empty and separated is false, so a caller can tell
        // that none was typed.
        const auto bare = ui_kit::splitTypedNumber("7");
        QVERIFY(bare);
        QVERIFY(!bare->separated);
        QCOMPARE(bare->decimals, QString());
    }

    // One press of a price stepper, bounded like the desktop ticket's or free like the phone
    // sheets'.
    void steps_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("bounded");
        QTest::addColumn<QString>("shown");
        QTest::newRow("up by a point") << "1.10000" << 1 << true << "1.10001";
        QTest::newRow("down by a point") << "1.10000" << -1 << true << "1.09999";
        // 1.123456 plus 0.00001 is 1.123466, which shows as 1.12347 with five digits.
        QTest::newRow("rounded to the digits") << "1.123456" << 1 << true << "1.12347";
        QTest::newRow("native digits and comma")
            << QStringLiteral("\u0661,\u0665") << 1 << true << "1.50001";
        // With nothing readable to start from, the direction does not matter: even a step down
        // gives one step above zero.
        QTest::newRow("bounded empty starts at a step") << "" << -1 << true << "0.00001";
        QTest::newRow("bounded unreadable starts at a step") << "1..2" << 1 << true << "0.00001";
        // 0.000005 minus 0.00001 would be negative, so the result is held at zero and shown
        // without a minus.
        QTest::newRow("bounded stops at zero") << "0.000005" << -1 << true << "0.00000";
        QTest::newRow("bounded stops at the ceiling") << "100" << 1 << true << "100.00000";
        QTest::newRow("free goes below zero") << "0.00000" << -1 << false << "-0.00001";
        // Without a ceiling, unreadable text counts as zero and the step is added to that.
        QTest::newRow("free steps from zero") << "x" << 1 << false << "0.00001";
        QTest::newRow("free reads a sign") << "-1" << 1 << false << "-0.99999";
    }
    void steps() {
        QFETCH(QString, typed);
        QFETCH(int, direction);
        QFETCH(bool, bounded);
        QFETCH(QString, shown);
        // The ceiling also decides the lower end: the rows with one stop at zero, while those
        // without may go negative.
        const std::optional<double> ceiling = bounded ? std::optional<double>(100) : std::nullopt;
        QCOMPARE(ui_kit::steppedPriceText(typed, direction, 0.00001, 5, ceiling), shown);
    }

    // The filter writes native digits and a decimal comma in Latin form and keeps every other
    // character, so that a text that is no number never turns into one (1e3 into 13, -1 into 1).
    void filterKeepsWhatIsTyped_data() {
        // The last column says whether the filtered text still reads as a number under the default
        // rules, which is why "-1" stays as typed but does not read.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("reads");
        QTest::newRow("comma") << "1,5"
                               << "1.5" << true;
        QTest::newRow("Arabic-Indic")
            << QStringLiteral("\u0660\u066B\u0660\u0665") << "0.05" << true;
        QTest::newRow("Devanagari") << QStringLiteral("\u0967\u0968") << "12" << true;
        QTest::newRow("exponent") << "1e3"
                                  << "1e3" << false;
        QTest::newRow("sign") << "-1"
                              << "-1" << false;
        QTest::newRow("several separators") << "1,2,3"
                                            << "1.2.3" << false;
        QTest::newRow("letters and blanks") << "1 a2"
                                            << "1 a2" << false;
        QTest::newRow("junk around a price") << "-5abc1.2.3"
                                             << "-5abc1.2.3" << false;
    }
    void filterKeepsWhatIsTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, reads);
        QLineEdit edit;
        // The line edit is the filter's parent and deletes it. A validator may rewrite the text it
        // checks, which is how the typed characters change form in the field.
        edit.setValidator(new ui_kit::TypedNumberFilter(&edit));
        edit.show();
        edit.setFocus();
        testing::typeText(&edit, typed);
        QCOMPARE(edit.text(), shown);
        QCOMPARE(ui_kit::readTypedNumber(edit.text()).has_value(), reads);
    }

    // A paste is kept whole and the caret stays after what was pasted, also past a digit that
    // takes two code units.
    void pasteKeepsTheCaret() {
        QLineEdit edit;
        edit.setValidator(new ui_kit::TypedNumberFilter(&edit));
        edit.setText("19");
        edit.setCursorPosition(1);
        // Goes in between 1 and 9. Three characters go in and three remain after filtering, so the
        // caret moves from 1 to 4, just before the 9.
        edit.insert(QStringLiteral("x\u0662,"));
        QCOMPARE(edit.text(), QString("1x2.9"));
        QCOMPARE(edit.cursorPosition(), 4);
        edit.setText("5");
        edit.setCursorPosition(1);
        // MATHEMATICAL BOLD DIGIT SEVEN, one code point in two code units.
        edit.insert(QString::fromUcs4(U"\U0001D7D5") + QStringLiteral("0"));
        // The bold seven shrinks from two code units to one. The caret would be at 4 after the raw
        // paste, so it has to move back to 3, the end of "570".
        QCOMPARE(edit.text(), QString("570"));
        QCOMPARE(edit.cursorPosition(), 3);
    }
};

BRENVOX_TEST_MAIN(TestTypedNumber)

} // namespace typed_number_suite

#include "tst_typed_number.moc"
