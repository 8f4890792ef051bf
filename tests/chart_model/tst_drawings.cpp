/*
 * Takes chart drawings through their stored JSON form and back, and checks what the decoder does
 * with text it cannot fully read. Builders make the drawings, encodeDrawings() writes them,
 * decodeDrawings() reads them, and sameDrawings() compares the results by value, since the lists
 * hold shared pointers. Elements are judged one at a time: a bad one is left out, while some bad
 * optional fields merely fall back to a default. Ids are settled during decoding, and the later
 * tests cover copying and the names tied to each kind.
 */
#include "chart/drawings.h"
#include "support/suite_registry.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace drawings_suite {

using namespace chart;

namespace {

// Builds the part all kinds share. The default colour and width are the ones the decoder uses for
// missing fields, so expected values can leave them out.
DrawingStyle style(const QString& id, QRgb color = kDefaultDrawingColor, double width = 1.4,
                   bool locked = false) {
    return {id, color, width, locked};
}

// One drawing of every kind, with styles that differ from the defaults.
Drawings everyKind() {
    // The base time does not fit in 32 bits, so narrowing would show. The values below also cover
    // second anchors that lie earlier or at the same time, negative and zero times, prices from
    // 1e-7 to -1e300, a third that needs full double precision, and text with quotes, control
    // characters and characters outside Latin script.
    const qint64 t = 1700000000000;
    return {
        std::make_shared<HorizontalLineDrawing>(style("h-1", 0xFF00FF00, 2.5, true), 1.08345),
        std::make_shared<VerticalLineDrawing>(style("v-1", 0x00000000), t),
        std::make_shared<TrendlineDrawing>(style("tr-1"), t, 1.1, t + 60000, 1.2),
        std::make_shared<RectangleDrawing>(style("box-1", 0x80123456, 1.0), t, 1.3, t - 60000, 0.9),
        std::make_shared<FibonacciDrawing>(style("fib-1", 0xFFFFFFFF, 0.1), t, 1e-7, t, -1e300),
        std::make_shared<RayDrawing>(style("ray-1", kDefaultDrawingColor, 1.6, true), -5, 1.0, 0,
                                     2.0),
        std::make_shared<ArrowDrawing>(style("arr-1"), t, 123456.789, t + 1, 123456.7891),
        std::make_shared<EllipseDrawing>(style("ell-1"), t, 1.0, t + 120000, 1.0 / 3.0),
        std::make_shared<ChannelDrawing>(style("ch-1"), t, 1.1, t + 60000, 1.2, t + 30000, 1.0),
        std::make_shared<TextLabelDrawing>(style("txt-1", kDefaultTextLabelColor), t, 1.5,
                                           "Say \"hi\"\\\n\t— 日本 📈 \x01\x1f"),
    };
}

// Treats the literal as UTF-8 and passes it on as the QString that decodeDrawings() takes.
Drawings decode(const char* json) {
    return decodeDrawings(QString::fromUtf8(json));
}

} // namespace

class TestDrawings : public QObject {
    Q_OBJECT
private slots:
    void encodeThenDecodeGivesEqualDrawings() {
        const Drawings drawings = everyKind();
        // The loop below ties list position to enum value, so a kind added to everyKind() must
        // stand at its enum position and this count must grow with it.
        QCOMPARE(drawings.size(), 10);
        for (int i = 0; i < drawings.size(); ++i)
            QCOMPARE(int(drawings[i]->kind()), i);
        const Drawings back = decodeDrawings(encodeDrawings(drawings));
        // On failure the decoded list is printed as JSON, which shows the damaged field.
        QVERIFY2(sameDrawings(back, drawings), qPrintable(encodeDrawings(back)));
        // An empty list is written as a pair of brackets, not as empty text.
        QCOMPARE(encodeDrawings({}), QStringLiteral("[]"));
    }

    void writesKeysInOrder() {
        // Covers three anchor layouts: a lone price under p, a time t1 paired with p, and numbered
        // pairs up to t3 and p3.
        const Drawings d = {
            std::make_shared<HorizontalLineDrawing>(style("h-1"), 1.2345),
            std::make_shared<TextLabelDrawing>(style("txt-2", kDefaultTextLabelColor, 1.4, true),
                                               1700000000000, 1.5, "Note"),
            std::make_shared<ChannelDrawing>(style("ch-3"), 1, 1.5, 2, 2.5, 3, 3.5)};
        // Colours are written as unsigned decimals: 4294956367 is 0xFFFFD54F and 4286340351 is
        // 0xFF7C5CFF. Comparing the whole text also fixes the key order, which a round trip would
        // not notice.
        QCOMPARE(encodeDrawings(d),
                 QStringLiteral(
                     R"([{"id":"h-1","t":"h","color":4294956367,"sw":1.4,"lk":false,"p":1.2345},)"
                     R"({"id":"txt-2","t":"txt","color":4286340351,"sw":1.4,"lk":true,)"
                     R"("t1":1700000000000,"p":1.5,"text":"Note"},)"
                     R"({"id":"ch-3","t":"ch","color":4294956367,"sw":1.4,"lk":false,)"
                     R"("t1":1,"p1":1.5,"t2":2,"p2":2.5,"t3":3,"p3":3.5}])"));
    }

    void decodesStoredText_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<Drawings>("expected");
        // The expected line has a fixed id and price, so the rows using it differ only in colour
        // and lock.
        const auto h = [](QRgb color, bool locked = false) -> Drawings {
            return {std::make_shared<HorizontalLineDrawing>(style("a", color, 1.4, locked), 1.5)};
        };
        QTest::newRow("empty text") << "" << Drawings{};
        QTest::newRow("object instead of a list") << "{}" << Drawings{};
        QTest::newRow("not JSON") << "[{\"t\":" << Drawings{};
        // Each element fails in its own way, being no object or having no kind tag, and is skipped
        // without an error.
        QTest::newRow("no element is a drawing") << "[1, {}, null, \"h\", []]" << Drawings{};
        QTest::newRow("unknown kind tag") << R"([{"id":"a","t":"line","p":1.5}])" << Drawings{};
        QTest::newRow("kind tag of another case")
            << R"([{"id":"a","t":"H","p":1.5}])" << Drawings{};
        QTest::newRow("colour as digits text")
            << R"([{"id":"a","t":"h","p":1.5,"color":"4294956367"}])" << h(0xFFFFD54F);
        // Text with a 0x prefix is read as hexadecimal, while a colour name falls back to the
        // default.
        QTest::newRow("colour as hex text")
            << R"([{"id":"a","t":"h","p":1.5,"color":"0xFF00FF00"}])" << h(0xFF00FF00);
        QTest::newRow("colour as a name")
            << R"([{"id":"a","t":"h","p":1.5,"color":"amber"}])" << h(0xFFFFD54F);
        QTest::newRow("white") << R"([{"id":"a","t":"h","p":1.5,"color":4294967295}])"
                               << h(0xFFFFFFFF);
        // A fraction is not cut to an integer, which would give white; the default colour is used
        // instead.
        QTest::newRow("colour with a fraction")
            << R"([{"id":"a","t":"h","p":1.5,"color":4294967295.5}])" << h(0xFFFFD54F);
        // 8589934591 is 2^33 - 1. Only its low 32 bits are kept, all ones, which is 0xFFFFFFFF.
        QTest::newRow("colour beyond 32 bits")
            << R"([{"id":"a","t":"h","p":1.5,"color":8589934591}])" << h(0xFFFFFFFF);
        // In two's complement, the low 32 bits of -1 are all ones, so this is white as well.
        QTest::newRow("negative colour")
            << R"([{"id":"a","t":"h","p":1.5,"color":-1}])" << h(0xFFFFFFFF);
        // A lock of the wrong type counts as unlocked and the drawing survives. A width given as
        // text is treated more strictly and costs the whole element.
        QTest::newRow("lock as text")
            << R"([{"id":"a","t":"h","p":1.5,"lk":"true"}])" << h(0xFFFFD54F, false);
        QTest::newRow("lock") << R"([{"id":"a","t":"h","p":1.5,"lk":true}])" << h(0xFFFFD54F, true);
        QTest::newRow("width null") << R"([{"id":"a","t":"h","p":1.5,"sw":null}])" << h(0xFFFFD54F);
        QTest::newRow("channel without its third price")
            << R"([{"id":"a","t":"ch","t1":1,"p1":1,"t2":2,"p2":2,"t3":3}])" << Drawings{};
        // A null anchor counts as missing. Anchors have no default, so the drawing is left out.
        QTest::newRow("trend line with a null anchor")
            << R"([{"id":"a","t":"tr","t1":1,"p1":1,"t2":2,"p2":null}])" << Drawings{};
        // The missing text becomes "Note". The missing colour becomes the general default, not
        // kDefaultTextLabelColor, which applies to none of these decoded labels.
        QTest::newRow("text label without text")
            << R"([{"id":"a","t":"txt","t1":5,"p":1.5}])"
            << Drawings{std::make_shared<TextLabelDrawing>(style("a", 0xFFFFD54F), 5, 1.5, "Note")};
        QTest::newRow("text label with a number as text")
            << R"([{"id":"a","t":"txt","t1":5,"p":1.5,"text":42}])"
            << Drawings{std::make_shared<TextLabelDrawing>(style("a", 0xFFFFD54F), 5, 1.5, "42")};
        // 1.9 becomes 1 and -1.9 becomes -1; rounding down would give -2 for the second.
        QTest::newRow("times are cut towards zero")
            << R"([{"id":"a","t":"v","t1":1.9},{"id":"b","t":"v","t1":-1.9}])"
            << Drawings{std::make_shared<VerticalLineDrawing>(style("a"), 1),
                        std::make_shared<VerticalLineDrawing>(style("b"), -1)};
        // The decoder reads just the keys its kind uses, so wrong types under the others do no
        // harm.
        QTest::newRow("anchor keys of other kinds are not looked at")
            << R"([{"id":"a","t":"h","p":1.5,"t1":"x","p1":"y","text":false}])" << h(0xFFFFD54F);
    }
    void decodesStoredText() {
        QFETCH(QString, json);
        QFETCH(Drawings, expected);
        const Drawings actual = decodeDrawings(json);
        QVERIFY2(sameDrawings(actual, expected), qPrintable(encodeDrawings(actual)));
    }

    void defaultsOfABareHorizontalLine() {
        const Drawings d = decode(R"([{"t": "h", "p": 1.2345}])");
        // QCOMPARE leaves the test when it fails, so the element access below is not reached with
        // an empty list.
        QCOMPARE(d.size(), 1);
        // The cast is unchecked and relies on the "h" tag having produced this type.
        const auto& line = static_cast<const HorizontalLineDrawing&>(*d[0]);
        QCOMPARE(line.kind(), DrawingKind::horizontalLine);
        QCOMPARE(line.price, 1.2345);
        QCOMPARE(line.color(), 0xFFFFD54Fu);
        QCOMPARE(line.strokeWidth(), 1.4);
        QVERIFY(!line.locked());
        // The stored id was empty: the drawing gets one of its own kind.
        QVERIFY(QRegularExpression("^h-\\d+$").match(line.id()).hasMatch());
    }

    // One unreadable element (a wrong type, a number out of range) drops only itself, so the
    // symbol's other drawings stay visible and are not erased by the next save.
    void unreadableElementsDropOnlyThemselves_data() {
        QTest::addColumn<QString>("bad");
        // Text is not converted to a number, even when it looks like one such as "1.2".
        QTest::newRow("price as text") << R"({"id":"x","t":"tr","t1":1,"p1":"1.2","t2":2,"p2":1})";
        QTest::newRow("width as text") << R"({"id":"x","t":"v","t1":1,"sw":"2"})";
        QTest::newRow("width on an unknown kind") << R"({"id":"x","t":"zz","sw":"2"})";
        // 1e300 lies far outside qint64, which ends near 9.2e18, and converting such a double is
        // undefined in C++, so the range has to be checked first.
        QTest::newRow("time beyond 64 bits") << R"({"id":"x","t":"v","t1":1e300})";
        QTest::newRow("time as boolean") << R"({"id":"x","t":"txt","t1":true,"p":1})";
    }
    void unreadableElementsDropOnlyThemselves() {
        QFETCH(QString, bad);
        // The bad element sits between two good ones, so a decoder that stopped at it would lose
        // "b".
        const QString json =
            QStringLiteral(R"([{"id":"a","t":"h","p":1.5},%1,{"id":"b","t":"v","t1":7}])").arg(bad);
        const Drawings d = decodeDrawings(json);
        QCOMPARE(d.size(), 2);
        QCOMPARE(d[0]->id(), QStringLiteral("a"));
        QCOMPARE(d[1]->id(), QStringLiteral("b"));
    }

    void emptyAndRepeatedIdsBecomeUnique() {
        // Covers an empty id, one id used twice and an id key that is absent; "keep" is the
        // control that must not change.
        const Drawings d = decode(R"([{"id":"","t":"h","p":1},)"
                                  R"({"id":"tr-5","t":"tr","t1":1,"p1":1,"t2":2,"p2":2},)"
                                  R"({"id":"tr-5","t":"tr","t1":3,"p1":3,"t2":4,"p2":4},)"
                                  R"({"t":"v","t1":9},)"
                                  R"({"id":"keep","t":"v","t1":10}])");
        QCOMPARE(d.size(), 5);
        QSet<QString> ids;
        for (const auto& x : d)
            ids.insert(x->id());
        QCOMPARE(ids.size(), 5);
        // The first holder of an id keeps it; the later copy is the one renamed.
        QCOMPARE(d[1]->id(), QStringLiteral("tr-5"));
        QVERIFY(d[2]->id().startsWith("tr-") && d[2]->id() != "tr-5");
        // Time 3 belongs to the second "tr-5" element, which confirms that list order held and
        // that it is the later copy that got the new id.
        QCOMPARE(static_cast<const TrendlineDrawing&>(*d[2]).time1, 3);
        QVERIFY(d[0]->id().startsWith("h-"));
        QVERIFY(d[3]->id().startsWith("v-"));
        QCOMPARE(d[4]->id(), QStringLiteral("keep"));
        // Stable from then on: a second round trip keeps every id.
        QVERIFY(sameDrawings(decodeDrawings(encodeDrawings(d)), d));
    }

    void copiesKeepWhatTheyDoNotChange() {
        const auto label =
            std::make_shared<TextLabelDrawing>(style("txt-1", 0xFF7C5CFF, 1.4, true), 5, 1.5, "a");
        // withText() returns a new drawing with the id and style of the old one.
        const auto renamed = label->withText("b");
        const auto expected =
            std::make_shared<TextLabelDrawing>(style("txt-1", 0xFF7C5CFF, 1.4, true), 5, 1.5, "b");
        QVERIFY(*renamed == *expected);

        // Giving locked = false is a real change here, as the label starts out locked; the colour
        // is not named and so must carry over.
        const auto styled = label->copyWith({.strokeWidth = 2.5, .locked = false});
        QCOMPARE(styled->kind(), DrawingKind::textLabel);
        QCOMPARE(styled->strokeWidth(), 2.5);
        QVERIFY(!styled->locked());
        QCOMPARE(styled->color(), 0xFF7C5CFFu);
        // The copy comes back through the base interface, so the cast is needed to see that the
        // label's own text was kept.
        QCOMPARE(static_cast<const TextLabelDrawing&>(*styled).text, QStringLiteral("a"));

        const auto ray = std::make_shared<RayDrawing>(style("ray-1", 0xFF010203, 1.6), 1, 1, 2, 2);
        // Only the anchors are replaced; the kind, the id and the style come from the ray.
        const auto moved = ray->withPoints(3, 3, 4, 4);
        QCOMPARE(moved->kind(), DrawingKind::ray);
        QVERIFY(*moved == RayDrawing(style("ray-1", 0xFF010203, 1.6), 3, 3, 4, 4));
        // Kinds with the same anchors are still different drawings.
        QVERIFY(
            !(TrendlineDrawing(style("x"), 1, 1, 2, 2) == ArrowDrawing(style("x"), 1, 1, 2, 2)));
    }

    void toolsKindsAndIds() {
        // The cursor tool draws nothing, so it has no kind, and callers must handle the empty
        // result.
        QVERIFY(!drawingKindOf(DrawingTool::cursor));
        QCOMPARE(drawingKindOf(DrawingTool::horizontalLine),
                 std::optional(DrawingKind::horizontalLine));
        QCOMPARE(drawingKindOf(DrawingTool::textLabel), std::optional(DrawingKind::textLabel));
        QCOMPARE(drawingKindOf(DrawingTool::rectangle), std::optional(DrawingKind::rectangle));
        // The prefix need not match the enum name: a rectangle's ids start with "box-".
        QCOMPARE(idPrefix(DrawingKind::rectangle), QStringLiteral("box-"));
        QCOMPARE(kindTag(DrawingKind::arrow), QStringLiteral("arr"));
        // A fresh id is the kind's prefix and at least 16 digits. Only the pattern is checked,
        // because the number is not known beforehand.
        QVERIFY(QRegularExpression("^ell-\\d{16,}$")
                    .match(newDrawingId(DrawingKind::ellipse))
                    .hasMatch());
    }
};

BRENVOX_TEST_MAIN(TestDrawings)

} // namespace drawings_suite

#include "tst_drawings.moc"
