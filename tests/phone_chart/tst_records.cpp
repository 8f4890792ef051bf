// The phone chart's records: Fibonacci levels and their stored form, the default levels, alert
// JSON, order captions, enum texts, the palettes and the opacity rule every layer paints with.

#include "phone_chart/phone_chart_records.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QtTest>

#include <cmath>
#include <limits>

namespace records_suite {

using namespace phone_chart;

namespace {

// Broken text or anything but an object gives an empty object, so a mistyped row would look like
// one with its keys missing.
QJsonObject parse(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void fibLevelFromJson_data() {
        // Rows with reads = false carry filler in the last three columns, which fibLevelFromJson()
        // never fetches.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("value");
        QTest::addColumn<quint32>("argb");
        QTest::addColumn<bool>("enabled");
        // The colour is one whole number with alpha in the top byte: 4284922730 is 0xFF66BB6A. A
        // missing enabled key means enabled.
        QTest::newRow("no enabled key") << QByteArray(R"({"value":0.5,"color":4284922730})") << true
                                        << 0.5 << 0xFF66BB6Au << true;
        QTest::newRow("enabled false")
            << QByteArray(R"({"value":0.5,"color":4284922730,"enabled":false})") << true << 0.5
            << 0xFF66BB6Au << false;
        // Only a JSON false switches a level off; 0, the text "false" and null all leave it on.
        QTest::newRow("enabled 0 is not false")
            << QByteArray(R"({"value":0.5,"color":4284922730,"enabled":0})") << true << 0.5
            << 0xFF66BB6Au << true;
        QTest::newRow("enabled text false is not false")
            << QByteArray(R"({"value":0.5,"color":4284922730,"enabled":"false"})") << true << 0.5
            << 0xFF66BB6Au << true;
        // Colour 0 is a valid, fully transparent black and not a sign of a missing colour.
        QTest::newRow("enabled null")
            << QByteArray(R"({"value":1,"color":0,"enabled":null})") << true << 1.0 << 0u << true;
        // 822083583 is 0x30FFFFFF, so the alpha has to survive reading. The whole number 2 reads
        // as 2.0.
        QTest::newRow("whole value, translucent colour")
            << QByteArray(R"({"value":2,"color":822083583})") << true << 2.0 << 0x30FFFFFFu << true;
        QTest::newRow("missing value")
            << QByteArray(R"({"color":4284922730})") << false << 0.0 << 0u << true;
        QTest::newRow("value as text")
            << QByteArray(R"({"value":"0.5","color":4284922730})") << false << 0.0 << 0u << true;
        QTest::newRow("missing color")
            << QByteArray(R"({"value":0.5})") << false << 0.0 << 0u << true;
        // A number is not enough: 1.5 is not whole, so the level as a whole is refused rather than
        // rounded.
        QTest::newRow("fractional color")
            << QByteArray(R"({"value":0.5,"color":1.5})") << false << 0.0 << 0u << true;
        QTest::newRow("color as text")
            << QByteArray(R"({"value":0.5,"color":"4284922730"})") << false << 0.0 << 0u << true;
        // 1e30 is whole but far above what 64 bits hold (about 9.2e18), so converting it would
        // give a meaningless colour.
        QTest::newRow("color beyond 64 bits")
            << QByteArray(R"({"value":0.5,"color":1e30})") << false << 0.0 << 0u << true;
    }
    void fibLevelFromJson() {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        const std::optional<FibLevel> level = FibLevel::fromJson(parse(json.constData()));
        QCOMPARE(level.has_value(), reads);
        // A refused level has no value to look into, so the test ends before dereferencing it.
        if (!reads)
            return;
        QFETCH(double, value);
        QFETCH(quint32, argb);
        QFETCH(bool, enabled);
        QCOMPARE(level->value, value);
        QCOMPARE(level->color.rgba(), argb);
        QCOMPARE(level->enabled, enabled);
    }

    void fibLevelWritesWhatItReads() {
        // Index 4 is the 0.618 level, whose colour 0xFF42A5F5 is written as 4282557941. The
        // enabled key is written even when true.
        const FibLevel golden = FibObj::defaultLevels().at(4);
        QCOMPARE(golden.toJson(), parse(R"({"value":0.618,"color":4282557941,"enabled":true})"));

        // Every field differs from what a careless reader would fall back to: translucent instead
        // of opaque, and off instead of on.
        const FibLevel off{0.236, QColor::fromRgba(0x80EF5350), false};
        const std::optional<FibLevel> back = FibLevel::fromJson(off.toJson());
        QVERIFY(back);
        QCOMPARE(back->value, 0.236);
        QCOMPARE(back->color.rgba(), 0x80EF5350u);
        QCOMPARE(back->enabled, false);
    }

    void defaultLevelsAreFreshPerObject() {
        const QList<FibLevel> levels = FibObj::defaultLevels();
        const QList<std::pair<double, QRgb>> expected{
            {0, 0xFF616161},     {0.236, 0xFFEF5350}, {0.382, 0xFFFF9800}, {0.5, 0xFF66BB6A},
            {0.618, 0xFF42A5F5}, {0.786, 0xFFAB47BC}, {1, 0xFF616161}};
        // Sizes are compared first, which keeps the indexing of expected in the loop within
        // bounds.
        QCOMPARE(levels.size(), expected.size());
        for (qsizetype i = 0; i < levels.size(); ++i) {
            QCOMPARE(levels[i].value, expected[i].first);
            QCOMPARE(levels[i].color.rgba(), expected[i].second);
            QVERIFY(levels[i].enabled);
        }

        FibObj a;
        FibObj b;
        // A change in one object must reach neither another object nor the list handed out next,
        // as it would if the defaults were shared.
        a.levels[3].enabled = false;
        QVERIFY(b.levels[3].enabled);
        QVERIFY(FibObj::defaultLevels()[3].enabled);
        QCOMPARE(a.activeLevels().size(), 6);
        QCOMPARE(b.activeLevels().size(), 7);

        // Switching levels off filters them from activeLevels() but removes nothing: all 7 stay in
        // levels and can be switched on again.
        for (FibLevel& level : a.levels)
            level.enabled = false;
        QVERIFY(a.activeLevels().isEmpty());
        QCOMPARE(a.levels.size(), 7);
    }

    void activeLevelsKeepOrder() {
        FibObj fib;
        // The values are deliberately out of order. Sorting would give 0.3, 0.9; the stored order
        // gives 0.9, 0.3.
        fib.levels = {{0.9, Qt::red, true}, {0.1, Qt::green, false}, {0.3, Qt::blue, true}};
        const QList<FibLevel> active = fib.activeLevels();
        QCOMPARE(active.size(), 2);
        QCOMPARE(active[0].value, 0.9);
        QCOMPARE(active[1].value, 0.3);
    }

    void alertPriceText_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("text");
        // The text has the fewest digits that read back to the same double, with ".0" added to
        // whole numbers. 1e20 and 0.000001 are still written out, while 1e21 and 1e-7 take an
        // exponent.
        QTest::newRow("whole keeps .0") << 2.0 << "2.0";
        QTest::newRow("negative whole") << -3.0 << "-3.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("shortest that reads back") << 1.085 << "1.085";
        // In doubles 0.1 + 0.2 is not 0.3, and all 17 digits are needed to tell the two apart.
        QTest::newRow("binary noise kept") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("large whole") << 1e20 << "100000000000000000000.0";
        QTest::newRow("exponent above") << 1e21 << "1e+21";
        QTest::newRow("exponent below") << 1e-7 << "1e-7";
        QTest::newRow("small positional") << 0.000001 << "0.000001";
    }
    void alertPriceText() {
        QFETCH(double, price);
        QFETCH(QString, text);
        AlertObj alert{std::nullopt, QStringLiteral("EURUSD"), price, QStringLiteral("ABOVE"), {}};
        const QJsonObject json = alert.toJson();
        QCOMPARE(json.value("price").toString(), text);
        // QCOMPARE allows doubles a small difference, so the text comparison above carries the
        // exact digits and this line confirms that they parse.
        QCOMPARE(json.value("price").toString().toDouble(), price);
    }

    void alertJsonFields() {
        // An alert without an id writes null instead of leaving the key out, an empty note is
        // written as "", and the price is text even for a whole number.
        const AlertObj none{std::nullopt, QStringLiteral("EURUSD"), 2, QStringLiteral("BELOW"), {}};
        QCOMPARE(none.toJson(),
                 parse(R"({"id":null,"symbol":"EURUSD","price":"2.0","direction":"BELOW",)"
                       R"("note":""})"));
        // A present id is written as a JSON number, unlike the price beside it.
        const AlertObj some{42, QStringLiteral("XAUUSD"), 2350.5, QStringLiteral("ABOVE"), {}};
        QCOMPARE(some.toJson().value("id"), QJsonValue(42));
        QCOMPARE(some.toJson().value("price"), QJsonValue("2350.5"));
    }

    void pendingLabelsAndEnumTexts() {
        const QList<std::pair<PendingType, QString>> pending{{PendingType::buyLimit, "BUY LIMIT"},
                                                             {PendingType::sellLimit, "SELL LIMIT"},
                                                             {PendingType::buyStop, "BUY STOP"},
                                                             {PendingType::sellStop, "SELL STOP"}};
        // Only the type is set on an otherwise default order, so the caption is seen to depend on
        // nothing else.
        for (const auto& [type, label] : pending) {
            PendingOrder order;
            order.type = type;
            QCOMPARE(order.label(), label);
        }
        // The text is the enum's name, a dot and the enumerator, exactly as spelled in the code.
        QCOMPARE(enumText(PendingType::sellStop), "PendingType.sellStop");
        QCOMPARE(enumText(DrawTool::none), "DrawTool.none");
        QCOMPARE(enumText(DrawTool::trendline), "DrawTool.trendline");
        QCOMPARE(enumText(DrawTool::eqChannel), "DrawTool.eqChannel");
        QCOMPARE(enumText(SelectedKind::trendLine), "SelectedKind.trendLine");
        QCOMPARE(enumText(SelectedKind::eqChannel), "SelectedKind.eqChannel");
        QCOMPARE(enumText(ChartThemePreset::custom), "ChartThemePreset.custom");
        // The index is the stored form of a theme choice.
        QCOMPARE(int(ChartThemePreset::blue), 2);
        // This position is pinned too: an enumerator inserted ahead of alert would move it from 9.
        QCOMPARE(int(SelectedKind::alert), 9);
    }

    void withOpacityRule_data() {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("alpha");
        // Alpha is 255 times the opacity, rounded with halves going up: 0.5 gives 127.5 and so
        // 128, while 0.35 gives 89.25 and so 89.
        QTest::newRow("half rounds away from zero") << 0.5 << 128;
        QTest::newRow("0.7 is 178.5") << 0.7 << 179;
        QTest::newRow("0.06") << 0.06 << 15;
        QTest::newRow("0.35") << 0.35 << 89;
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("one") << 1.0 << 255;
        // Opacities outside 0 to 1 are clamped: 1.5 gives 255 and -0.2 gives 0.
        QTest::newRow("above one") << 1.5 << 255;
        QTest::newRow("negative") << -0.2 << 0;
        // NaN fails every ordered comparison and can slip through a plain clamp, so its result of
        // 0 is pinned separately.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void withOpacityRule() {
        QFETCH(double, opacity);
        QFETCH(int, alpha);
        // The colour's own alpha is discarded, not multiplied.
        const QColor out = phone_chart::withOpacity(QColor::fromRgba(0x40123456), opacity);
        QCOMPARE(out.alpha(), alpha);
        // QColor::rgb() reports alpha as 255 whatever it is, so this compares red, green and blue
        // alone.
        QCOMPARE(out.rgb(), QColor::fromRgba(0xFF123456).rgb());
    }

    void palettes_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QColor>("grid");
        QTest::addColumn<QColor>("text2");
        QTest::addColumn<quint32>("bgMain");
        QTest::addColumn<quint32>("accent");
        // The translucent colours go through withOpacity(), so they follow its rounding: white at
        // 0.06 has alpha 15 and at 0.7 alpha 179.
        QTest::newRow("dark") << 0 << phone_chart::withOpacity(Qt::white, 0.06)
                              << phone_chart::withOpacity(Qt::white, 0.7) << 0xFF0E1116u
                              << 0xFF2E7DFFu;
        QTest::newRow("light") << 1 << phone_chart::withOpacity(Qt::black, 0.08)
                               << phone_chart::withOpacity(Qt::black, 0.54) << 0xFFF6F7F9u
                               << 0xFF1565C0u;
        QTest::newRow("blue") << 2 << phone_chart::withOpacity(Qt::white, 0.07)
                              << phone_chart::withOpacity(Qt::white, 0.7) << 0xFF06121Cu
                              << 0xFF4FC3F7u;
    }
    void palettes() {
        QFETCH(int, preset);
        QFETCH(QColor, grid);
        QFETCH(QColor, text2);
        QFETCH(quint32, bgMain);
        QFETCH(quint32, accent);
        // Builds a new palette on each call. 0 is dark, 1 is light, and any other number gives
        // blue.
        const auto make = [preset] {
            return preset == 0   ? ChartPalette::dark()
                   : preset == 1 ? ChartPalette::light()
                                 : ChartPalette::blue();
        };
        ChartPalette first = make();
        // rgba() brings both sides to 8 bits per channel, so colours built in different ways
        // compare by what is painted.
        QCOMPARE(first.grid.rgba(), grid.rgba());
        QCOMPARE(first.text2.rgba(), text2.rgba());
        QCOMPARE(first.bgMain.rgba(), bgMain);
        QCOMPARE(first.accent.rgba(), accent);
        // Each call is a palette of its own.
        first.bull = Qt::magenta;
        QVERIFY(make().bull != QColor(Qt::magenta));
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestRecords)

} // namespace records_suite

#include "tst_records.moc"
