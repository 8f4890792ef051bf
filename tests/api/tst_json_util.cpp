/*
 * Feeds literal JSON values to the lenient readers in the json namespace and checks which are read
 * and which count as absent, then checks the exact bytes of the ordered writer. The record readers
 * take a list of key names and let the first usable key decide, returning an empty optional when
 * nothing valid is found. Price, volume and money readers add range limits to the plain number
 * reading, and the quote reader also compares with the last good price.
 */
#include "services/json_util.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>

namespace json_util_suite {

namespace {

// Broken JSON or a top-level array gives an empty object, so a typo in a test literal shows up as
// missing keys and not as a parse error.
QJsonObject parse(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class TestJsonUtil : public QObject {
    Q_OBJECT

private slots:
    void numberOfReadsTheFirstPresentKeyLeniently_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("expected");
        QTest::newRow("number") << R"({"volume_lots": 0.5})" << true << 0.5;
        QTest::newRow("numeric text") << R"({"volume_lots": "1.25"})" << true << 1.25;
        QTest::newRow("text with spaces") << R"({"volume_lots": " 2 "})" << true << 2.0;
        QTest::newRow("second key when first missing") << R"({"lots": 3})" << true << 3.0;
        // Null counts as a missing key, so the search goes on to "volume".
        QTest::newRow("null falls through")
            << R"({"volume_lots": null, "volume": 4})" << true << 4.0;
        QTest::newRow("first present wins over later keys")
            << R"({"volume_lots": 1, "volume": 9})" << true << 1.0;
        // Unlike null, unreadable text ends the search: the 9 under "volume" must not stand in for
        // a broken "volume_lots".
        QTest::newRow("garbage under first present key is absent")
            << R"({"volume_lots": "abc", "volume": 9})" << false << 0.0;
        // Qt's text conversion accepts "inf" and "nan" as numbers, so a successful conversion
        // alone does not prove a usable figure.
        QTest::newRow("infinite text is absent") << R"({"volume_lots": "inf"})" << false << 0.0;
        QTest::newRow("nan text is absent") << R"({"volume_lots": "nan"})" << false << 0.0;
        QTest::newRow("group separator is not a number")
            << R"({"volume_lots": "1,000"})" << false << 0.0;
        QTest::newRow("boolean is absent") << R"({"volume_lots": true})" << false << 0.0;
        QTest::newRow("object is absent") << R"({"volume_lots": {}})" << false << 0.0;
        QTest::newRow("no key") << R"({"other": 1})" << false << 0.0;
    }
    void numberOfReadsTheFirstPresentKeyLeniently() {
        QFETCH(QString, record);
        QFETCH(bool, present);
        QFETCH(double, expected);
        // The order of the names is the order of preference: "lots" is read only when the two
        // before it are missing or null.
        const auto value = json::numberOf(QJsonDocument::fromJson(record.toUtf8()).object(),
                                          {"volume_lots", "volume", "lots"});
        QCOMPARE(value.has_value(), present);
        // The 0.0 in the absent rows is only a filler for the column and is not compared.
        if (present)
            QCOMPARE(*value, expected);
    }

    void integersAndIdsAreLenient() {
        const QJsonObject r = parse(R"({"a": 7, "b": "12", "c": 7.5, "d": "7.0", "e": " 42 ",
                                        "f": "", "g": 12.0, "h": "T-9", "i": 1e300})");
        QCOMPARE(json::integerOf(r, {"a"}), std::optional<qint64>(7));
        QCOMPARE(json::integerOf(r, {"b"}), std::optional<qint64>(12));
        // A fraction is refused, not rounded: 7.5 becomes neither 7 nor 8.
        QVERIFY(!json::integerOf(r, {"c"}));
        // Text has to be written as an integer. "7.0" is refused although its value is whole,
        // while the JSON number 12.0 below does give the id "12".
        QVERIFY(!json::integerOf(r, {"d"}));
        QCOMPARE(json::integerOf(r, {"e"}), std::optional<qint64>(42));
        // 1e300 is whole but far outside qint64, where a plain cast from double would be undefined
        // behaviour.
        QVERIFY(!json::integerOf(r, {"i"}));

        QCOMPARE(json::idOf(r, {"a"}), std::optional<QString>("7"));
        QCOMPARE(json::idOf(r, {"g"}), std::optional<QString>("12"));
        QCOMPARE(json::idOf(r, {"h"}), std::optional<QString>("T-9"));
        // Empty text is no id, so a record cannot end up with a blank identifier.
        QVERIFY(!json::idOf(r, {"f"}));
        QVERIFY(!json::idOf(r, {"c"}));
        QCOMPARE(json::idOf(r, {"missing", "_id", "b"}), std::optional<QString>("12"));
    }

    void textAndBooleans() {
        const QJsonObject r = parse(R"({"s": "x", "n": 1001, "d": 0.25, "t": true, "o": [],
                                        "bt": "TRUE", "b0": 0})");
        QCOMPARE(json::textOf(r, {"s"}), std::optional<QString>("x"));
        // Whole numbers are written without a decimal point or exponent.
        QCOMPARE(json::textOf(r, {"n"}), std::optional<QString>("1001"));
        QCOMPARE(json::textOf(r, {"d"}), std::optional<QString>("0.25"));
        QCOMPARE(json::textOf(r, {"t"}), std::optional<QString>("true"));
        // Arrays have no text form and read as absent, not as empty text.
        QVERIFY(!json::textOf(r, {"o"}));
        QCOMPARE(json::boolOf(r, {"t"}), std::optional<bool>(true));
        QCOMPARE(json::boolOf(r, {"bt"}), std::optional<bool>(true));
        QCOMPARE(json::boolOf(r, {"b0"}), std::optional<bool>(false));
        // Text that is no known boolean word is absent, not false, so the caller can still tell
        // "unknown" from "no".
        QVERIFY(!json::boolOf(r, {"s"}));
    }

    void pricesAreFiniteAndAboveZero_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("price");
        QTest::newRow("number") << QJsonValue(1.0855) << true;
        QTest::newRow("numeric text") << QJsonValue("149.5") << true;
        QTest::newRow("Infinity as text") << QJsonValue("Infinity") << false;
        QTest::newRow("NaN as text") << QJsonValue("NaN") << false;
        QTest::newRow("zero") << QJsonValue(0) << false;
        QTest::newRow("negative") << QJsonValue(-1.1) << false;
        // Too large for a double, so it must not slip through as infinity.
        QTest::newRow("1e400 as text") << QJsonValue("1e400") << false;
        QTest::newRow("boolean") << QJsonValue(true) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
    }
    // Calls toPrice() on the bare value, without a record or key search.
    void pricesAreFiniteAndAboveZero() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, price);
        QCOMPARE(json::toPrice(value).has_value(), price);
    }

    // Each kind of figure up to its bound and one step beyond; beyond reads as absent.
    void figuresBeyondTheirBoundReadAsAbsent_data() {
        using json::bounds::maxMoney;
        using json::bounds::maxPrice;
        using json::bounds::maxVolumeLots;
        // Selects the reader in the test body; any kind other than price, volume or money goes to
        // numberOf().
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("present");
        QTest::newRow("price at the bound") << "price" << QJsonValue(maxPrice) << true;
        // Gives the very next double above the bound, which shows that the limit itself is
        // inclusive. The second argument only sets the direction and must stay above maxPrice.
        QTest::newRow("price beyond")
            << "price" << QJsonValue(std::nextafter(maxPrice, 2e9)) << false;
        // Still a finite double, so a check for infinity would let it pass; only the bound stops
        // it.
        QTest::newRow("price 1e308") << "price" << QJsonValue(1e308) << false;
        QTest::newRow("price 1e308 as text") << "price" << QJsonValue("1e308") << false;
        QTest::newRow("smallest price") << "price" << QJsonValue(1e-9) << true;
        QTest::newRow("volume at the bound") << "volume" << QJsonValue(maxVolumeLots) << true;
        QTest::newRow("volume beyond") << "volume" << QJsonValue(maxVolumeLots + 0.01) << false;
        QTest::newRow("volume 1e308") << "volume" << QJsonValue(1e308) << false;
        QTest::newRow("volume 0") << "volume" << QJsonValue(0) << false;
        QTest::newRow("volume negative") << "volume" << QJsonValue(-0.1) << false;
        QTest::newRow("money at the bound") << "money" << QJsonValue(maxMoney) << true;
        // Money is limited by its size on both sides of zero, and zero itself is valid. Price and
        // volume must be above zero.
        QTest::newRow("a loss at the bound") << "money" << QJsonValue(-maxMoney) << true;
        QTest::newRow("money beyond") << "money" << QJsonValue("1000000000001") << false;
        QTest::newRow("a loss beyond") << "money" << QJsonValue(-1e13) << false;
        QTest::newRow("money 0") << "money" << QJsonValue(0) << true;
        QTest::newRow("money NaN text") << "money" << QJsonValue("NaN") << false;
        // Plain numbers carry times in milliseconds and ids: only beyond 2^53 are they absent.
        QTest::newRow("a time in milliseconds") << "number" << QJsonValue(1.7e12) << true;
        // Up to 2^53 a double holds every whole number exactly; beyond it neighbouring ids could
        // merge into one.
        QTest::newRow("number at 2^53") << "number" << QJsonValue(9007199254740992.0) << true;
        QTest::newRow("number beyond") << "number" << QJsonValue(-1e16) << false;
        QTest::newRow("number 1e308") << "number" << QJsonValue("1e308") << false;
    }
    void figuresBeyondTheirBoundReadAsAbsent() {
        QFETCH(QString, kind);
        QFETCH(QJsonValue, value);
        QFETCH(bool, present);
        const QJsonObject record{{"x", value}};
        std::optional<double> read;
        if (kind == "price")
            read = json::priceOf(record, {"x"});
        else if (kind == "volume")
            read = json::volumeOf(record, {"x"});
        else if (kind == "money")
            read = json::moneyOf(record, {"x"});
        else
            read = json::numberOf(record, {"x"});
        QCOMPARE(read.has_value(), present);
        // The bounded readers must hand on the same number that toNumber() reads, so limiting a
        // value to the bound instead of refusing it would not go unnoticed in the rows that are
        // present.
        if (present)
            QCOMPARE(*read, json::toNumber(value).value());
    }

    // Unlike the other readers, toRawNumber() lets NaN and infinity through. A caller can then
    // tell a broken figure, which has a value, from text that is no number, which has none.
    void rawNumbersTellBrokenFromNone() {
        // NaN is unequal even to itself, so comparing optionals could not confirm it.
        QVERIFY(std::isnan(json::toRawNumber(QJsonValue("NaN")).value()));
        QCOMPARE(json::toRawNumber(QJsonValue(" -Infinity ")),
                 -std::numeric_limits<double>::infinity());
        QCOMPARE(json::toRawNumber(QJsonValue("+inf")), std::numeric_limits<double>::infinity());
        // Overflow is reported as infinity here, whereas 1e308 still fits and keeps its value.
        QCOMPARE(json::toRawNumber(QJsonValue("1e400")), std::numeric_limits<double>::infinity());
        QCOMPARE(json::toRawNumber(QJsonValue("1e308")), 1e308);
        QCOMPARE(json::toRawNumber(QJsonValue(2.5)), 2.5);
        QVERIFY(!json::toRawNumber(QJsonValue("x")));
        // The word has to match as a whole; beginning with "inf" is not enough.
        QVERIFY(!json::toRawNumber(QJsonValue("infinite")));
        QVERIFY(!json::toRawNumber(QJsonValue(true)));
        QVERIFY(!json::toRawNumber(QJsonValue(QJsonValue::Null)));
    }

    void quotesFarFromTheLastGoodOneAreIgnored() {
        // The expected warning must be announced before the call that logs it, and Qt Test fails
        // the function if it never arrives. Each far-off quote below therefore needs its own
        // announcement.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("EURUSD.*hundredfold"));
        QCOMPARE(json::toQuotePrice(QJsonValue(1e6), 1.085, "EURUSD"), std::nullopt);
        // Beyond the price bound a quote is no price at all, whatever the last good one.
        QCOMPARE(json::toQuotePrice(QJsonValue(1e308), std::nullopt, "EURUSD"), std::nullopt);
        QCOMPARE(json::toQuotePrice(QJsonValue("Infinity"), 1.085, "EURUSD"), std::nullopt);
        // Without a last good price any price counts; with one, up to a hundredfold either way.
        QCOMPARE(json::toQuotePrice(QJsonValue(65000.0), std::nullopt, "BTCUSD"), 65000.0);
        // 108.0 / 1.085 is about 99.5, just inside the hundredfold limit; 109.0 / 1.085 is about
        // 100.5 and falls outside.
        QCOMPARE(json::toQuotePrice(QJsonValue(108.0), 1.085, "EURUSD"), 108.0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("EURUSD.*hundredfold"));
        QCOMPARE(json::toQuotePrice(QJsonValue(109.0), 1.085, "EURUSD"), std::nullopt);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("EURUSD.*hundredfold"));
        // The same limit downwards: 1.085 / 100 is 0.01085, and 0.0108 lies just below it.
        QCOMPARE(json::toQuotePrice(QJsonValue(0.0108), 1.085, "EURUSD"), std::nullopt);
    }

    void shownTextsAreCut() {
        QCOMPARE(json::shownText("Insufficient margin"), QStringLiteral("Insufficient margin"));
        // Text of exactly the maximum length is not cut and gets no ellipsis.
        const QString exact(json::maxShownTextLength, QLatin1Char('a'));
        QCOMPARE(json::shownText(exact), exact);
        const QString cut = json::shownText(QString(100000, QLatin1Char('b')));
        // The ellipsis counts towards the limit, so one unit less of the original text remains.
        QCOMPARE(cut.size(), json::maxShownTextLength);
        QVERIFY(cut.endsWith(QChar(0x2026)));
        // A pair of surrogates is never split.
        QString emoji(json::maxShownTextLength - 2, QLatin1Char('c'));
        // The emoji takes two UTF-16 units and is placed across the cut. With a limit of 10 there
        // are 8 letters and the pair sits at indexes 8 and 9; keeping 9 units before the ellipsis
        // would end on the first half of the pair.
        emoji += QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("tail");
        const QString kept = json::shownText(emoji);
        // The unit before the ellipsis is the last one kept from the text, so a high half there
        // would have lost its partner.
        QVERIFY(!kept.at(kept.size() - 2).isHighSurrogate());
        QVERIFY(kept.endsWith(QChar(0x2026)));
    }

    void objectListRejectsAnyNonObjectElement() {
        // An empty object is a valid element, and an empty array is a valid list, distinct from no
        // list at all.
        QVERIFY(json::objectList(QJsonArray{QJsonObject{{"a", 1}}, QJsonObject{}}));
        QVERIFY(json::objectList(QJsonArray{}));
        // One wrong element rejects the whole list; it is not skipped, which would hide that
        // entries are missing.
        QVERIFY(!json::objectList(QJsonArray{QJsonObject{}, "text"}));
        QVERIFY(!json::objectList(QJsonObject{{"id", 1}}));
        QVERIFY(!json::objectList(QJsonValue()));
    }

    void orderedWriterKeepsInsertionOrderAndExactBytes() {
        json::OrderedJson body;
        // The keys are out of alphabetical order on purpose, also in the nested object, because
        // QJsonObject would sort them. The id is 2^53 - 1 and must come out digit for digit,
        // without an exponent.
        body.add("zeta", 1)
            .add("alpha", QStringLiteral("a\"b\\c\n"))
            .add("price", 1.10005)
            .add("lots", 0.1)
            .add("flag", false)
            .add("none", std::optional<double>())
            .add("id", qint64(9007199254740991))
            .add("list", QJsonValue(QJsonArray{"EURUSD", 2}))
            .add("nested", json::OrderedJson().add("b", 1).add("a", 2));
        // Compares bytes, since parsing both sides first would lose the key order under test. An
        // empty optional given to add() is written as null.
        QCOMPARE(body.toJson(),
                 QByteArray("{\"zeta\":1,\"alpha\":\"a\\\"b\\\\c\\n\",\"price\":1.10005,"
                            "\"lots\":0.1,\"flag\":false,\"none\":null,"
                            "\"id\":9007199254740991,\"list\":[\"EURUSD\",2],"
                            "\"nested\":{\"b\":1,\"a\":2}}"));
        // The result is valid JSON.
        QVERIFY(QJsonDocument::fromJson(body.toJson()).isObject());
    }

    void orderedWriterReplacesInPlaceAndSkipsAbsentOptionals() {
        json::OrderedJson body;
        // The second add("a") changes the value where the key already stands, so "a" stays first
        // with 3. addIf() leaves out "c" because it is empty but writes "d", as 0.0 is a value.
        body.add("a", 1).add("b", 2).addIf("c", std::nullopt).addIf("d", 0.0).add("a", 3);
        QCOMPARE(body.toJson(), QByteArray(R"({"a":3,"b":2,"d":0})"));
        QCOMPARE(json::OrderedJson().toJson(), QByteArray("{}"));
        // JSON has no notation for NaN, so null takes its place and the output stays parseable.
        QCOMPARE(json::OrderedJson().add("x", std::nan("")).toJson(), QByteArray(R"({"x":null})"));
    }
};

BRENVOX_TEST_MAIN(TestJsonUtil)

} // namespace json_util_suite

#include "tst_json_util.moc"
