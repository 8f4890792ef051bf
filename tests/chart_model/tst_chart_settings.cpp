/*
 * Follows chart settings from stored JSON to typed values, to the palette drawn from them, and
 * back to the store when a setter is called. The early tests work on plain ChartSettings values
 * through parse() and toJson(). The later ones go through a ProviderScope, whose notifier reads
 * and writes one text under kChartSettingsKey in Preferences. That store is shared by the whole
 * process, so init() empties it before each test. A test that needs stored text must write it
 * before it first reads the provider.
 */
#include "chart/chart_settings.h"
#include "platform/preferences.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QJsonDocument>
#include <QtTest>

namespace chart_settings_suite {

using namespace chart;
using platform::Preferences;

namespace {

// Text that is not a JSON object becomes an empty QJsonObject here and so reads as the defaults.
// An empty result can therefore come only from fromJson() rejecting a field.
std::optional<ChartSettings> parse(const QByteArray& text) {
    return ChartSettings::fromJson(QJsonDocument::fromJson(text).object());
}

// Packs a colour as 0xAARRGGBB, so that comparisons cover alpha too and failures print one number.
QRgb argb(const QColor& c) {
    return c.rgba();
}

} // namespace

class TestChartSettings : public QObject {
    Q_OBJECT
private slots:
    // Test mode points Qt's standard paths at separate test locations. It runs once, ahead of the
    // first init(), and so before these tests touch Preferences.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        // Qt Test calls init() before each data row as well, so no row sees what an earlier one
        // stored.
        Preferences::resetInstance();
        Preferences::instance().clear();
    }

    void readsStoredObjects_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<ChartSettings>("expected");
        const ChartSettings defaults;
        QTest::newRow("empty object gives the defaults") << QByteArray("{}") << true << defaults;
        QTest::newRow("nulls give the defaults")
            << QByteArray(R"({"gridOn":null,"oneClick":null,"theme":null,"customColors":null})")
            << true << defaults;
        QTest::newRow("switches and theme")
            << QByteArray(R"({"gridOn":false,"oneClick":true,"theme":"blue"})") << true
            << defaults.copyWith({.gridOn = false, .oneClick = true, .theme = ChartTheme::blue});
        // A theme that cannot be read falls back to the default and the read still succeeds, while
        // a switch of the wrong type, further down, makes the whole read fail.
        QTest::newRow("unknown theme")
            << QByteArray(R"({"theme":"solarized"})") << true << defaults;
        QTest::newRow("theme in other letter case")
            << QByteArray(R"({"theme":"Light"})") << true << defaults;
        QTest::newRow("theme given as a number")
            << QByteArray(R"({"theme":1})") << true << defaults;
        // Entries are judged one by one: the text and the fraction go, bg stays. 4294967295 is
        // 0xFFFFFFFF, too big for a signed 32-bit int, hence the qint64 values.
        QTest::newRow("only integer custom colours are kept")
            << QByteArray(R"({"customColors":{"bg":4294967295,"text":"white","red":1.5}})") << true
            << defaults.copyWith({.customColors = QMap<QString, qint64>{{"bg", 4294967295}}});
        QTest::newRow("custom colours that are no object")
            << QByteArray(R"({"customColors":[1,2]})") << true << defaults;
        // The valid gridOn is given up along with the bad switch. The expected column is not
        // compared in rows marked unreadable.
        QTest::newRow("switch as text spoils the read")
            << QByteArray(R"({"gridOn":false,"crosshair":"true"})") << false << defaults;
        QTest::newRow("switch as number spoils the read")
            << QByteArray(R"({"oneClick":1})") << false << defaults;
    }
    void readsStoredObjects() {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(ChartSettings, expected);
        const auto settings = parse(json);
        QCOMPARE(settings.has_value(), readable);
        if (readable)
            QVERIFY(*settings == expected);
    }

    void writesKeysInOrderAndReadsThemBack() {
        // Red is listed first, but QMap sorts by key, so bg comes first in the written text.
        const ChartSettings s = ChartSettings{}.copyWith(
            {.bidAskLine = false,
             .theme = ChartTheme::custom,
             .customColors = QMap<QString, qint64>{{"red", 0xFF112233}, {"bg", 0xFFFFFFFF}}});
        // The switches are not in alphabetical order, and a QJsonObject would sort them, so this
        // exact text guards the writer's own order. 0xFF112233 appears as decimal 4279312947.
        QCOMPARE(
            s.toJson(),
            QByteArray(R"({"gridOn":true,"bidAskLine":false,"crosshair":true,)"
                       R"("autoFollow":true,"oneClick":false,"ghostBadges":true,)"
                       R"("theme":"custom","customColors":{"bg":4294967295,"red":4279312947}})"));
        QVERIFY(parse(s.toJson()) == s);
    }

    void presetsAreSharedObjects() {
        for (const ChartTheme theme : {ChartTheme::dark, ChartTheme::light, ChartTheme::blue}) {
            const ChartSettings s = ChartSettings{}.copyWith({.theme = theme});
            // Compares addresses, not contents: two calls must hand out the same preset object.
            QCOMPARE(s.toPalette().get(), s.toPalette().get());
        }
        const auto dark = ChartSettings{}.toPalette();
        QCOMPARE(argb(dark->bg), 0xFF0E1116u);
        QCOMPARE(argb(dark->divider), 0x0FFFFFFFu);
        const auto light = ChartSettings{}.copyWith({.theme = ChartTheme::light}).toPalette();
        QCOMPARE(argb(light->textDim), 0x8A000000u);
        QCOMPARE(argb(light->brand), 0xFF1565C0u);
        const auto blue = ChartSettings{}.copyWith({.theme = ChartTheme::blue}).toPalette();
        QCOMPARE(argb(blue->card), 0xFF041018u);
    }

    void customPaletteFallsBackToDark() {
        // Custom colours of another theme stay stored but unused.
        const QMap<QString, qint64> colors{{"bg", 0xFFFFFFFF}, {"brand", 0x1'80FF0000}};
        const ChartSettings s = ChartSettings{}.copyWith({.customColors = colors});
        // The theme is still the default dark one, so the stored colours are ignored and the
        // shared preset itself comes back.
        QCOMPARE(s.toPalette().get(), DesktopChartPalette::darkPreset().get());

        const ChartSettings custom = s.copyWith({.theme = ChartTheme::custom});
        const auto palette = custom.toPalette();
        // A custom palette is built anew on each call, so its address says nothing about whether
        // the colours changed.
        QVERIFY(palette.get() != custom.toPalette().get());
        QCOMPARE(argb(palette->bg), 0xFFFFFFFFu);
        // Only the low 32 bits of a stored integer count.
        QCOMPARE(argb(palette->brand), 0x80FF0000u);
        // Starts from a copy of the dark preset and replaces just the two stored colours, so a
        // difference in any other compared field fails the test.
        DesktopChartPalette expected = *DesktopChartPalette::darkPreset();
        expected.bg = palette->bg;
        expected.brand = palette->brand;
        QVERIFY(*palette == expected);
    }

    void presetColoursAndLabels() {
        QCOMPARE(argb(colorFromPreset(ChartTheme::custom, u"card")), 0xFF0B0D11u);
        // An unknown key gives opaque black rather than an error; colorKeyLabel() likewise hands
        // an unknown key back as its own label.
        QCOMPARE(argb(colorFromPreset(ChartTheme::light, u"nothing")), 0xFF000000u);
        QCOMPARE(argb(colorFromPreset(ChartTheme::blue, u"divider")), 0x12FFFFFFu);
        QCOMPARE(colorKeys(), (QStringList{"bg", "text", "textDim", "green", "red", "divider",
                                           "brand", "card"}));
        QCOMPARE(colorKeyLabel("divider"), QStringLiteral("Grid / divider"));
        QCOMPARE(colorKeyLabel("textDim"), QStringLiteral("Text (dim)"));
        QCOMPARE(colorKeyLabel("nothing"), QStringLiteral("nothing"));
    }

    void opacityRoundsHalfAwayFromZero() {
        const QColor c = QColor::fromRgba(0xFF123456);
        // On an opaque colour, alpha is 255 * opacity, rounded: 89.25 gives 89, 178.5 gives 179,
        // 216.75 gives 217 and 127.5 gives 128.
        QCOMPARE(withOpacity(c, 0.35).alpha(), 89);
        QCOMPARE(withOpacity(c, 0.7).alpha(), 179);
        QCOMPARE(withOpacity(c, 0.85).alpha(), 217);
        QCOMPARE(withOpacity(c, 0.5).alpha(), 128);
        // rgb() leaves alpha out, so this shows that red, green and blue are untouched.
        QCOMPARE(withOpacity(c, 0.5).rgb(), c.rgb());
    }

    void enumNames() {
        QCOMPARE(valueName(ChartType::heikinAshi), QStringLiteral("heikinAshi"));
        QCOMPARE(chartTypeFromName(u"heikinAshi"), std::optional(ChartType::heikinAshi));
        QVERIFY(!chartTypeFromName(u"Line"));
        QCOMPARE(chartThemeFromName(u"custom"), std::optional(ChartTheme::custom));
    }

    void notifierReadsTheStoreBeforeTheFirstValue() {
        Preferences::instance().setString(kChartSettingsKey, R"({"gridOn":false,"theme":"light"})");
        state::ProviderScope scope;
        // No event loop turn: the stored value is already in force.
        const ChartSettings s = scope.read(chartSettingsProvider);
        QCOMPARE(s.gridOn, false);
        QCOMPARE(s.theme, ChartTheme::light);

        scope.notifier(chartSettingsProvider).setCrosshair(false);
        // Lets queued events run before the second read, so that a late load of the stored text
        // would show up by undoing the crosshair change.
        testing::drainEvents();
        const ChartSettings after = scope.read(chartSettingsProvider);
        QCOMPARE(after.crosshair, false);
        QCOMPARE(after.gridOn, false);
        QCOMPARE(after.theme, ChartTheme::light);
    }

    void unreadableStoreKeepsDefaultsAndItsText_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "{gridOn: false";
        QTest::newRow("not an object") << "[false]";
        // The readable gridOn must not be applied alone: the state has to equal the defaults in
        // full.
        QTest::newRow("switch of the wrong type") << R"({"gridOn":false,"crosshair":"true"})";
    }
    void unreadableStoreKeepsDefaultsAndItsText() {
        QFETCH(QString, stored);
        Preferences::instance().setString(kChartSettingsKey, stored);
        state::ProviderScope scope;
        QVERIFY(scope.read(chartSettingsProvider) == ChartSettings{});
        // Falling back to defaults must not write them out, or the user's unreadable text would be
        // lost.
        QCOMPARE(Preferences::instance().getString(kChartSettingsKey), std::optional(stored));
    }

    void everyChangeIsStored() {
        state::ProviderScope scope;
        auto& n = scope.notifier(chartSettingsProvider);
        QVERIFY(!Preferences::instance().contains(kChartSettingsKey)); // nothing written at start
        n.setGridOn(false);
        n.setBidAskLine(false);
        n.setAutoFollow(false);
        n.setOneClick(true);
        n.setGhostBadges(false);
        // Reads and parses the store afresh on each call, so every check sees the latest write.
        // value() throws if the key was never written.
        const auto stored = [] {
            return parse(Preferences::instance().getString(kChartSettingsKey).value().toUtf8());
        };
        // Values stand in the order of the written keys, from gridOn to customColors. The third,
        // crosshair, stays true because its setter is not called here.
        const ChartSettings expected{false, false, true, false, true, false, ChartTheme::dark, {}};
        QVERIFY(scope.read(chartSettingsProvider) == expected);
        // No events are drained after the setters, so the write has to be done by the time they
        // return.
        QVERIFY(stored() == expected);

        // Custom colours survive custom -> blue -> custom.
        n.setTheme(ChartTheme::custom);
        n.setCustomColor("bg", QColor::fromRgba(0x80FFFFFF));
        n.setTheme(ChartTheme::blue);
        // The colour must stay in the stored text while another theme is active, its 0x80 alpha
        // included.
        QCOMPARE(stored()->customColors.value("bg"), qint64(0x80FFFFFF));
        n.setTheme(ChartTheme::custom);
        QCOMPARE(argb(scope.read(chartSettingsProvider).toPalette()->bg), 0x80FFFFFFu);
        QCOMPARE(stored()->theme, ChartTheme::custom);

        n.clearCustomColors();
        QVERIFY(stored()->customColors.isEmpty());
        // Clearing removes the colours only; the theme does not drop back to a preset.
        QCOMPARE(stored()->theme, ChartTheme::custom);

        // A new scope (a restart) starts from what was stored.
        state::ProviderScope restarted;
        // The first scope is still alive, so the match shows that the new one took its state from
        // the store.
        QVERIFY(restarted.read(chartSettingsProvider) == *stored());
    }
};

BRENVOX_TEST_MAIN(TestChartSettings)

} // namespace chart_settings_suite

#include "tst_chart_settings.moc"
