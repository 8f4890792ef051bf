// The chart settings panel and its colour picker driven by clicks and typing: every change goes
// to chartSettingsProvider (and so to the preference store) while the panel stays open.

#include "platform/preferences.h"
#include "screens/desktop/chart/chart_overlay.h"
#include "screens/desktop/chart/chart_settings_panel.h"
#include "screens/desktop/chart/colour_picker.h"
#include "state/provider_scope.h"
#include "support/session_fixture.h"
#include "support/suite_registry.h"
#include "support/test_support.h"
#include "support/widget_helpers.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QtTest>

namespace chart_settings_panel_suite {

using namespace chart;
using platform::Preferences;

namespace {

// Holds no settings of its own. They live in the provider and the preference store, which the
// tests read through current() and stored().
struct Window : testing::ScreenWindow {
    Window()
        : ScreenWindow(QSize(1200, 900)) {}
};

// Reads from the current ProviderScope, so a test builds its scope before it calls this or opens a
// panel.
ChartSettings current() {
    return state::ProviderScope::current().read(chartSettingsProvider);
}

// The settings as the preference store holds them.
ChartSettings stored() {
    // A missing entry and one that ChartSettings cannot read both come back as default settings. A
    // check on stored() therefore proves a write only when the expected value differs from the
    // default.
    const auto text = Preferences::instance().getString(kChartSettingsKey);
    if (!text)
        return {};
    return ChartSettings::fromJson(QJsonDocument::fromJson(text->toUtf8()).object())
        .value_or(ChartSettings{});
}

// The picker that a tile of the panel opened.
ColorPickerDialog* openPicker(ChartSettingsPanel* panel, const QString& key) {
    // The search starts at the panel's top-level window because the picker need not be a child of
    // the panel. If several are found the last one is taken, and null is returned when the click
    // opened none.
    QTest::mouseClick(panel->customGrid()->tile(key), Qt::LeftButton);
    auto pickers = panel->window()->findChildren<ColorPickerDialog*>();
    return pickers.isEmpty() ? nullptr : pickers.last();
}

// Goes through real key events, so the field's own handling of edits runs for each character. The
// Backspace empties the selected text, and typing then starts from an empty field.
void typeHex(ColorPickerDialog* picker, const QString& text) {
    picker->hexField()->selectAll();
    QTest::keyClick(picker->hexField(), Qt::Key_Backspace);
    QTest::keyClicks(picker->hexField(), text);
}

} // namespace

class TestChartSettingsPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testing::prepareWidgetSuite(); }
    void init() { testing::resetPreferences(); }

    void switchRowsFlipTheirSettingAndStoreIt_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("field");
        // The position in this list is the field number used everywhere in the test. It has to
        // match the order of values in valueOf and the order of the panel's rows: "Crosshair" is 2
        // in all three.
        const char* titles[] = {"Grid lines",
                                "Live price line",
                                "Crosshair",
                                "Ghost TP / SL handles",
                                "Auto-follow live price",
                                "One-click trading"};
        for (int i = 0; i < 6; ++i)
            QTest::newRow(titles[i]) << QString::fromLatin1(titles[i]) << i;
    }
    void switchRowsFlipTheirSettingAndStoreIt() {
        QFETCH(QString, title);
        QFETCH(int, field);
        // Turns a field number into the setting it stands for, so one test body can serve six rows
        // and can also look at the five settings that must not move.
        const auto valueOf = [](const ChartSettings& s, int which) {
            const bool values[] = {s.gridOn,      s.bidAskLine, s.crosshair,
                                   s.ghostBadges, s.autoFollow, s.oneClick};
            return values[which];
        };
        // Built before the window and so destroyed after it, which keeps the provider available
        // for as long as the panel exists.
        state::ProviderScope scope;
        Window w;
        ChartSettingsPanel* panel = ChartSettingsPanel::open(w.screen);
        SettingsToggleRow* row = panel->toggleRow(title);
        QVERIFY(row);
        QCOMPARE(panel->toggleRows().indexOf(row), field);
        const ChartSettings defaults;
        // The preferences were reset before this row, so the panel has to start from the values of
        // a default-constructed ChartSettings.
        const bool before = valueOf(defaults, field);
        QCOMPARE(row->value(), before);
        // Clicks near the left end of the row, far from the switch, to show that the whole row
        // reacts.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, row->height() / 2));
        QCOMPARE(row->value(), !before);
        // Checks all six settings in both the provider and the store. Only the clicked one may
        // have flipped, so a row wired to the wrong setting fails here twice over.
        for (const ChartSettings& s : {current(), stored()})
            for (int i = 0; i < 6; ++i)
                QCOMPARE(valueOf(s, i), i == field ? !before : valueOf(defaults, i));
        // A click on the switch itself flips it back.
        const QPoint onSwitch(row->width() - 20, row->height() / 2);
        // The point is 20 px from the right edge. If the switch and the row both handled this
        // click the setting would flip twice and end up unchanged.
        QTest::mouseClick(row, Qt::LeftButton, {}, onSwitch);
        QCOMPARE(valueOf(current(), field), before);
        QVERIFY(!panel->overlay()->isDismissed());
    }

    // The panel redraws on changes it did not make, such as another window's.
    void followsChangesMadeElsewhere() {
        state::ProviderScope scope;
        Window w;
        ChartSettingsPanel* panel = ChartSettingsPanel::open(w.screen);
        QVERIFY(panel->toggleRow("Crosshair")->value());
        // isVisibleTo() asks whether the grid would show if the panel did, so the answer does not
        // depend on the window being on screen.
        QVERIFY(!panel->customGrid()->isVisibleTo(panel));
        // The change goes straight to the notifier, past the panel's controls. The checks below do
        // not wait, so the panel has to follow within the call.
        scope.notifier(chartSettingsProvider).setCrosshair(false);
        scope.notifier(chartSettingsProvider).setTheme(ChartTheme::custom);
        QVERIFY(!panel->toggleRow("Crosshair")->value());
        QVERIFY(panel->themeChip(ChartTheme::custom)->isSelected());
        QVERIFY(panel->customGrid()->isVisibleTo(panel));
    }

    // Custom colours are chosen in the picker, survive custom -> blue -> custom, and "Reset all"
    // empties them while the theme stays custom.
    void themeChipsAndCustomColours() {
        state::ProviderScope scope;
        QList<ChartTheme> seen;
        QObject watcher;
        // The listener writes into seen by reference, and seen is declared before watcher so that
        // it is destroyed after it.
        scope.listen(chartSettingsProvider, &watcher,
                     [&seen](const ChartSettings& s) { seen.append(s.theme); });
        Window w;
        ChartSettingsPanel* panel = ChartSettingsPanel::open(w.screen);
        QVERIFY(panel->themeChip(ChartTheme::dark)->isSelected());

        QTest::mouseClick(panel->themeChip(ChartTheme::custom), Qt::LeftButton);
        QCOMPARE(current().theme, ChartTheme::custom);
        QVERIFY(panel->themeChip(ChartTheme::custom)->isSelected());
        QVERIFY(!panel->themeChip(ChartTheme::dark)->isSelected());
        CustomColorGrid* grid = panel->customGrid();
        QVERIFY(grid->isVisibleTo(panel));
        // With no custom colours chosen yet, each tile has to show the dark preset's colour for
        // its key.
        for (const QString& key : colorKeys()) {
            QCOMPARE(grid->tile(key)->text(), colorKeyLabel(key));
            QCOMPARE(grid->tile(key)->color(), colorFromPreset(ChartTheme::dark, key));
        }

        ColorPickerDialog* picker = openPicker(panel, "bg");
        QVERIFY(picker);
        // The text is alpha first, so the opaque background 0E1116 is shown with FF in front.
        QCOMPARE(picker->hexField()->text(), QStringLiteral("#FF0E1116"));
        // Six digits, in lower case and without "#", are a colour without alpha. FF is put in
        // front, which gives 0xFFFF6B6B.
        typeHex(picker, QStringLiteral("ff6b6b"));
        QTest::mouseClick(picker->applyButton(), Qt::LeftButton);
        // Custom colours are held as 64-bit numbers: 0xFFFF6B6B is 4294929259, more than a signed
        // 32-bit integer can hold.
        QTRY_COMPARE(current().customColors.value("bg"), qint64(0xFFFF6B6B));
        QCOMPARE(grid->tile("bg")->color(), QColor::fromRgba(0xFFFF6B6B));
        QCOMPARE(current().toPalette()->bg, QColor::fromRgba(0xFFFF6B6B));
        QCOMPARE(stored().customColors.value("bg"), qint64(0xFFFF6B6B));

        // Leaving the custom theme hides the grid but must not drop its colours, so the chosen
        // background has to be there again after coming back.
        QTest::mouseClick(panel->themeChip(ChartTheme::blue), Qt::LeftButton);
        QVERIFY(!grid->isVisibleTo(panel));
        QTest::mouseClick(panel->themeChip(ChartTheme::custom), Qt::LeftButton);
        QVERIFY(grid->isVisibleTo(panel));
        QCOMPARE(current().customColors.value("bg"), qint64(0xFFFF6B6B));
        QCOMPARE(grid->tile("bg")->color(), QColor::fromRgba(0xFFFF6B6B));

        QTest::mouseClick(grid->resetButton(), Qt::LeftButton);
        QVERIFY(current().customColors.isEmpty());
        QCOMPARE(current().theme, ChartTheme::custom);
        // With its custom colour gone the tile falls back to the dark preset, the same source it
        // had before the first pick.
        QCOMPARE(grid->tile("bg")->color(), colorFromPreset(ChartTheme::dark, u"bg"));
        // The first theme heard is custom and not the initial dark, so listening reports changes
        // and not the value already there.
        QCOMPARE(seen.first(), ChartTheme::custom);
        QVERIFY(seen.contains(ChartTheme::blue));

        QPointer<ChartOverlay> overlay = panel->overlay();
        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(overlay.isNull());
    }

    void pickerClosedOtherwiseLeavesTheColour_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("click outside") << "outside";
        QTest::newRow("escape") << "escape";
    }
    void pickerClosedOtherwiseLeavesTheColour() {
        QFETCH(QString, how);
        state::ProviderScope scope;
        scope.notifier(chartSettingsProvider).setTheme(ChartTheme::custom);
        // Gives the key a value that can be recognised later, so that a picker which changed or
        // removed it would be noticed.
        scope.notifier(chartSettingsProvider).setCustomColor("red", QColor::fromRgba(0xFF123456));
        Window w;
        ChartSettingsPanel* panel = ChartSettingsPanel::open(w.screen);
        ColorPickerDialog* picker = openPicker(panel, "red");
        QPointer<ChartOverlay> pickerOverlay = picker->overlay();
        // Changes the colour inside the picker before it is closed. Without this, a picker that
        // wrongly applied its colour would write back the same value and pass.
        QTest::mouseClick(picker->swatches()[0], Qt::LeftButton);
        // Escape is sent to the hex field and not to the overlay, so the key must also close the
        // picker while the user is typing.
        if (how == "cancel")
            QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
        else if (how == "outside")
            QTest::mouseClick(pickerOverlay, Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::keyClick(picker->hexField(), Qt::Key_Escape);
        QTRY_VERIFY(pickerOverlay.isNull());
        QCOMPARE(current().customColors.value("red"), qint64(0xFF123456));
        // Only the picker closed; the panel stays.
        QVERIFY(!panel->overlay()->isDismissed());
    }

    void parsesHexText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QRgb>>("expected");
        // nullopt marks text that must be refused, as opposed to text that yields a colour.
        const auto row = [](const char* text, std::optional<QRgb> expected) {
            QTest::newRow(text) << QString::fromLatin1(text) << expected;
        };
        row("ff6b6b", 0xFFFF6B6B);
        // Eight digits are read alpha first: alpha FF, red 6B, green 6B, blue FF. Read with alpha
        // last, the same text would be a different colour.
        row("FF6B6BFF", 0xFF6B6BFF);
        row("#80FF0000", 0x80FF0000);
        // More than one leading "#" is accepted, as when a copied value is pasted behind the one
        // already there.
        row("##FF6B6B", 0xFFFF6B6B);
        // Surrounding spaces are dropped and the leading zero counts as a digit, so this is eight
        // digits with alpha 0A.
        row("  #0a1b2c3d ", 0x0A1B2C3D);
        // Only six or eight digits make a colour here; five and seven are refused and not padded.
        row("FF6B6", std::nullopt);
        row("FF6B6BF", std::nullopt);
        row("GG6B6BFF", std::nullopt);
        // Eight characters long, but the sign is not a hex digit and must not be swallowed by the
        // number conversion.
        row("+F6B6BFF", std::nullopt);
        row("", std::nullopt);
    }
    void parsesHexText() {
        QFETCH(QString, text);
        QFETCH(std::optional<QRgb>, expected);
        QCOMPARE(ColorPickerDialog::parseHex(text), expected);
    }

    void writesHexText() {
        QCOMPARE(ColorPickerDialog::toHex(0xFFFFFFFF), QStringLiteral("#FFFFFFFF"));
        // Small alpha values keep their leading zero. Without the padding this would come out with
        // seven digits, which parseHex() refuses.
        QCOMPARE(ColorPickerDialog::toHex(0x0A00FF00), QStringLiteral("#0A00FF00"));
        QCOMPARE(ColorPickerDialog::toHex(0x00000000), QStringLiteral("#00000000"));
    }

    // Swatches rewrite the hex text; typed text that stops parsing keeps the last good colour.
    void pickerFollowsSwatchesAndTypedText() {
        state::ProviderScope scope;
        Window w;
        // Two levels are needed: the outer optional tells whether the callback ran, the inner one
        // whether it brought a colour.
        std::optional<std::optional<QColor>> result;
        ColorPickerDialog* picker = ColorPickerDialog::open(
            w.screen, QColor::fromRgba(0x0A123456), QStringLiteral("Accent"),
            [&result](std::optional<QColor> c) { result = c; });
        QCOMPARE(picker->hexField()->text(), QStringLiteral("#0A123456"));
        QCOMPARE(picker->swatches().size(), 40);
        // A swatch replaces the whole colour, alpha included: the picker goes from alpha 0A to the
        // opaque 0xFFFF6B6B.
        QTest::mouseClick(picker->swatches()[15], Qt::LeftButton);
        QCOMPARE(picker->hexField()->text(), QStringLiteral("#FFFF6B6B"));
        QVERIFY(static_cast<ChartSwatch*>(picker->swatches()[15])->isSelected());
        typeHex(picker, QStringLiteral("#80FF0000"));
        QCOMPARE(picker->color(), QRgb(0x80FF0000));
        // The mark follows the colour and not the last click, so typing a different colour takes
        // it off the swatch.
        QVERIFY(!static_cast<ChartSwatch*>(picker->swatches()[15])->isSelected());
        // Removes the last digit, which leaves seven. The field shows the broken text while
        // color() stays at the last value that parsed.
        QTest::keyClick(picker->hexField(), Qt::Key_Backspace);
        QCOMPARE(picker->hexField()->text(), QStringLiteral("#80FF000"));
        QCOMPARE(picker->color(), QRgb(0x80FF0000));
        QTest::mouseClick(picker->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->has_value());
        // Apply hands over the last good colour even though the field still holds text that does
        // not parse.
        QCOMPARE((*result)->rgba(), QRgb(0x80FF0000));
    }
};

BRENVOX_TEST_MAIN(TestChartSettingsPanel)

} // namespace chart_settings_panel_suite

#include "tst_chart_settings_panel.moc"
