// The phone chart's display settings: what the page takes from the store before its first
// history request (every key, its fallback, values of the wrong type), what every change writes
// back, the "Chart Settings" sheet driven offscreen, and the "Pick color" dialog.

#include "app/app_theme.h"
#include "screens/chart/chart_color_picker.h"
#include "screens/chart/chart_screen.h"
#include "screens/chart/chart_settings.h"
#include "screens/chart/chart_sheet_kit.h"
#include "support/suite_registry.h"
#include "widgets/modal_dialogs.h"

#include "shared_state/shared_state_fixture.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

namespace chart_settings_suite {

using namespace shared_state_testing;
using chart_screen::DisplaySettings;
using phone_chart::ChartPalette;
using phone_chart::ChartThemePreset;
using platform::Preferences;

namespace {

// The hex text starts with the alpha byte, so opaque dark grey reads "ff0e1116". Nothing is
// padded: a colour with alpha below 0x10 would give fewer than eight digits. Expected values in
// the tests have to be written in this form.
QString argb(const QColor& c) {
    return QString::number(c.rgba(), 16);
}

// The stored values of a case, each written with the type its variant holds.
void store(const QVariantMap& values) {
    // The type matters as much as the value, since several load() rows check that a key holding
    // another type is refused. A text "3" therefore has to reach the store as text and not as a
    // number.
    auto& prefs = Preferences::instance();
    for (auto it = values.begin(); it != values.end(); ++it) {
        switch (it.value().typeId()) {
        case QMetaType::Bool:
            prefs.setBool(it.key(), it.value().toBool());
            break;
        case QMetaType::QString:
            prefs.setString(it.key(), it.value().toString());
            break;
        case QMetaType::Double:
            prefs.setDouble(it.key(), it.value().toDouble());
            break;
        default:
            // Integers of either width land here, and so would a type without a case of its own,
            // converted by toLongLong(). Colours need the 64-bit form: 0xFF123456 does not fit a
            // positive 32-bit int.
            prefs.setInt(it.key(), it.value().toLongLong());
        }
    }
}

// One line of text per settings object lets a load() row state its whole outcome and a failure
// show which part differs. With no switch on, the text would still end in the space before the
// flags.
QString describe(const DisplaySettings& d) {
    // Indexed by the preset's numeric value, so the order has to follow the stored numbers: 1 is
    // light, 2 blue and 3 custom. A new preset needs a name here, or the lookup runs past the
    // array.
    static const char* names[] = {"dark", "light", "blue", "custom"};
    QStringList flags;
    // The first pair is spelled out so that the list's element type can be deduced; the others
    // follow it as plain braces. The flags come out in this order whatever order the settings were
    // stored in.
    for (const auto& [on, name] : {std::pair{d.showGrid, "grid"},
                                   {d.showBidAsk, "bidAsk"},
                                   {d.showCrosshair, "cross"},
                                   {d.showGhost, "ghost"},
                                   {d.oneClick, "oneClick"}})
        if (on)
            flags << QString::fromLatin1(name);
    return QStringLiteral("%1 bg=%2 bull=%3 text=%4 %5")
        .arg(QString::fromLatin1(names[int(d.themePreset)]), argb(d.palette.bgMain),
             argb(d.palette.bull), argb(d.palette.text), flags.join(' '));
}

// Walks the slot table and reads each colour through its member pointer. storedCustomPalette()
// walks the same table, so the two lists can be compared position by position.
QStringList argbs(const ChartPalette& p) {
    QStringList out;
    for (const auto& slot : chart_screen::customPaletteSlots())
        out << argb(p.*slot.slot);
    return out;
}

// Gives the stored colours in the order and hex form of argbs(). A key without an integer shows as
// "-", which no colour can equal, so a comparison with a full palette fails when one key was not
// written.
QStringList storedCustomPalette() {
    QStringList out;
    for (const auto& slot : chart_screen::customPaletteSlots()) {
        const auto v = Preferences::instance().getInt(QLatin1String(slot.key));
        out << (v ? QString::number(*v, 16) : QStringLiteral("-"));
    }
    return out;
}

} // namespace

// A test first fills the preferences with store(), then calls show(), because the page takes its
// settings from there as it starts. Changes are then made through the sheet, the colour dialog or
// the page's button, and checked in up to three places: display() for the settings,
// painterInputs() for what is drawn, and Preferences for what is kept.
class TestChartSettings : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    // Held by pointer so that a test can destroy the page and build another over the same store,
    // as switches() does, and so that cleanup() can drop it before the fixture finishes.
    std::unique_ptr<ChartScreen> page;

    // The page, once its first history request has gone out.
    ChartScreen& show() {
        // The new page is built before the assignment destroys an old one. A test that wants the
        // old page gone first has to reset the pointer itself.
        page = std::make_unique<ChartScreen>("EURUSD");
        page->resize(390, 844);
        page->show();
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // reference. The results of both waits are dropped here; the checks in the calling test
        // have to notice a page that did not come up.
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(page.get());
        // Polls the simulator until it has recorded a chart request with a target, for ten seconds
        // at most. Settings read before that request are then in place, and load() can inspect the
        // request itself.
        [[maybe_unused]] const bool asked = QTest::qWaitFor(
            [&] { return f.sim->lastRequest("/charts/EURUSD").contains("target"); }, 10000);
        testing::drainEvents();
        return *page;
    }

    // Opens the sheet and finds it by object name, giving null if there is none. The sheet belongs
    // to the page, so the pointer is of no use after a page.reset().
    QWidget* settingsSheet() {
        page->openSettings();
        testing::drainEvents();
        return page->findChild<QWidget*>("chartSettingsSheet");
    }
    // A failed QVERIFY in here returns from this helper and not from the test, which then goes on
    // with the old theme.
    void chooseTheme(QWidget* sheet, const QString& text) {
        auto* box = sheet->findChild<QComboBox*>("themePreset");
        QVERIFY(box);
        QVERIFY(box->findText(text) >= 0);
        // Setting the index makes the box emit its change signal as a user's choice would, but
        // only if the index differs. Choosing the preset already shown would do nothing.
        box->setCurrentIndex(box->findText(text));
    }
    // Null while no dialog is open. Callers keep the result in a QPointer where they wait for the
    // dialog to be destroyed.
    QWidget* pickDialog() { return page->findChild<QWidget*>("pickColorDialog"); }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(66));
    }
    void init() { f.freshRun(); }
    // Runs after each data row, also a failed one. The page goes while the fixture is still
    // running, and the theme is set back because pickColorSwatches() may leave the light one
    // applied.
    void cleanup() {
        page.reset();
        AppTheme::instance().apply(AppTheme::darkTheme());
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Loading ------------------------------------------------------------------------------

    void load_data() {
        // "stored" is written with store() before the page exists, "settings" is the text of
        // describe(), "request" the timeframe as the server is asked for it, and "label" the start
        // of the page's subtitle.
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("label");
        // The fallbacks in one line: dark preset, with grid, bid/ask and ghost on, crosshair and
        // one-click off. Rows whose stored value has to be refused expect this same text.
        const QString dark = "dark bg=ff0e1116 bull=ff00d1a7 text=ffffffff grid bidAsk ghost";
        QTest::newRow("empty store") << QVariantMap{} << dark << "1m"
                                     << "M1";
        // One timeframe has three spellings: "h4" in the store, "4h" in the request and "H4" in
        // the subtitle.
        QTest::newRow("stored timeframe") << QVariantMap{{"chart_last_tf", "h4"}} << dark << "4h"
                                          << "H4";
        QTest::newRow("timeframe naming nothing")
            << QVariantMap{{"chart_last_tf", "x"}} << dark << "1m"
            << "M1";
        QTest::newRow("timeframe of another type")
            << QVariantMap{{"chart_last_tf", qint64(5)}} << dark << "1m"
            << "M1";
        // Each colour key falls back by itself. Only the bull colour is stored, so background and
        // text come from the custom defaults and not from the dark palette.
        QTest::newRow("custom with only the bull colour")
            << QVariantMap{{"chart_theme_preset", qint64(3)}, {"ct_bull", qint64(0xFF123456)}}
            << "custom bg=ff0a0a0a bull=ff123456 text=b3ffffff grid bidAsk ghost"
            << "1m"
            << "M1";
        QTest::newRow("light leaves the custom keys unread")
            << QVariantMap{{"chart_theme_preset", qint64(1)},
                           {"ct_bgMain", qint64(0xFF010203)},
                           {"ct_bull", qint64(0xFF123456)}}
            << "light bg=fff6f7f9 bull=ff00a884 text=ff000000 grid bidAsk ghost"
            << "1m"
            << "M1";
        QTest::newRow("blue") << QVariantMap{{"chart_theme_preset", qint64(2)}}
                              << "blue bg=ff06121c bull=ff00d1a7 text=ffffffff grid bidAsk ghost"
                              << "1m"
                              << "M1";
        // Valid presets run from 0 to 3. A 7 that got through would also index past the names in
        // describe().
        QTest::newRow("preset past the last")
            << QVariantMap{{"chart_theme_preset", qint64(7)}} << dark << "1m"
            << "M1";
        QTest::newRow("negative preset")
            << QVariantMap{{"chart_theme_preset", qint64(-1)}} << dark << "1m"
            << "M1";
        QTest::newRow("preset as text") << QVariantMap{{"chart_theme_preset", "3"}} << dark << "1m"
                                        << "M1";
        // Three unusable colours at once: a text, a 33-bit number and a negative one. Cutting to
        // 32 bits would turn 0x1FF000000 into ff000000, a black background, whereas the expected
        // ff0a0a0a shows that the value was refused.
        QTest::newRow("colours of another type or wider than 32 bits")
            << QVariantMap{{"chart_theme_preset", qint64(3)},
                           {"ct_bull", "0xFF123456"},
                           {"ct_bgMain", qint64(0x1FF000000)},
                           {"ct_text", qint64(-5)}}
            << "custom bg=ff0a0a0a bull=ff00e676 text=b3ffffff grid bidAsk ghost"
            << "1m"
            << "M1";
        // Each of the five switches is stored as the opposite of its fallback, so one that ignored
        // its key would appear in the text, or be missing from it.
        QTest::newRow("stored switches")
            << QVariantMap{{"chart_showGrid", false},     {"chart_showBidAsk", false},
                           {"chart_showCrosshair", true}, {"chart_showGhost", false},
                           {"chart_oneClick", true},      {"chart_last_tf", "d"}}
            << "dark bg=ff0e1116 bull=ff00d1a7 text=ffffffff cross oneClick"
            << "1d"
            << "D";
        // Neither value is converted: the text "false" does not turn the grid off, and the number
        // 1 does not turn the crosshair on.
        QTest::newRow("switches of another type")
            << QVariantMap{{"chart_showGrid", "false"}, {"chart_showCrosshair", qint64(1)}} << dark
            << "1m"
            << "M1";
    }
    void load() {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, settings);
        QFETCH(QString, request);
        QFETCH(QString, label);
        store(stored);
        show();
        QCOMPARE(describe(page->display()), settings);
        // The first request already asks for the stored timeframe.
        const QJsonObject first = f.sim->lastRequest("/charts/EURUSD");
        // The closing "&" makes the match exact, so that a longer timeframe name beginning with
        // the expected one does not pass.
        QVERIFY2(first["target"].toString().contains("timeframe=" + request + "&"),
                 qPrintable(first["target"].toString()));
        // The separator is part of the match for the same reason: "D" must not be satisfied by a
        // label such as "D1".
        QVERIFY(page->subtitle().startsWith(label + " | "));
        // The painter gets what was loaded.
        QCOMPARE(argbs(page->painterInputs().palette), argbs(page->display().palette));
        QCOMPARE(page->painterInputs().showGrid, page->display().showGrid);
        QCOMPARE(page->painterInputs().showCrosshair, page->display().showCrosshair);
        // Loading writes nothing back.
        QCOMPARE(Preferences::instance().keys().size(), stored.size());
    }

    // --- The sheet and what it stores ----------------------------------------------------------

    void themeChoicesReachTheChartAndTheStore() {
        // The preset is not stored, so the page starts dark and this colour is not shown. It is
        // here to be overwritten: choosing Custom has to replace it with the dark bull colour
        // instead of reviving it.
        store({{"ct_bull", qint64(0xFF111111)}});
        show();
        QWidget* sheet = settingsSheet();
        QVERIFY(sheet);
        QWidget* custom = sheet->findChild<QWidget*>("customColors");
        QVERIFY(!custom->isVisible());

        // Dark → Custom: the rows show the dark colours, and all eleven keys take them.
        chooseTheme(sheet, "Custom");
        QVERIFY(custom->isVisible());
        QStringList rows;
        for (const auto& slot : chart_screen::customPaletteSlots()) {
            // Some slots are stored without being offered in the sheet. They have no row name but
            // still take part in the comparison of all keys below.
            if (!slot.row)
                continue;
            auto* row = sheet->findChild<QWidget*>(QStringLiteral("color ") + slot.row);
            QVERIFY(row && row->isVisible());
            // The search is by object name and base class, and the cast is unchecked. Whatever is
            // named "swatch" inside a colour row has to be a SwatchButton.
            auto* swatch = static_cast<chart_screen::SwatchButton*>(
                row->findChild<QAbstractButton*>("swatch"));
            // The same member pointer that names the slot picks the expected colour, so a row
            // wired to a neighbouring slot would show here.
            QCOMPARE(argb(swatch->colour()), argb(ChartPalette::dark().*slot.slot));
            rows << QString::fromLatin1(slot.row);
        }
        QCOMPARE(rows, (QStringList{"Background", "Scale bg", "Grid", "Axis text", "Bull candle",
                                    "Bear candle", "Bid", "Ask", "Accent"}));
        QCOMPARE(storedCustomPalette(), argbs(ChartPalette::dark()));
        QCOMPARE(Preferences::instance().getInt("chart_theme_preset"), 3);
        QCOMPARE(page->display().themePreset, ChartThemePreset::custom);

        // Light: the chart changes, the custom keys stay as they are.
        chooseTheme(sheet, "Light");
        QVERIFY(!custom->isVisible());
        QCOMPARE(argbs(page->painterInputs().palette), argbs(ChartPalette::light()));
        QCOMPARE(Preferences::instance().getInt("chart_theme_preset"), 1);
        QCOMPARE(storedCustomPalette(), argbs(ChartPalette::dark()));

        // Custom again in the same opening: it starts from the light colours now shown.
        chooseTheme(sheet, "Custom");
        // The dark colours were still in the custom keys a moment ago. Getting light ones shows
        // that Custom copies the palette on display and does not read the store again.
        QCOMPARE(argbs(page->display().palette), argbs(ChartPalette::light()));
        QCOMPARE(storedCustomPalette(), argbs(ChartPalette::light()));
    }

    void pickingARowColourRepaintsAndStores() {
        // The custom preset without any colour key: the page shows the custom defaults, which is
        // where the ff00e676 of the bull row below comes from.
        store({{"chart_theme_preset", qint64(3)}});
        show();
        QWidget* sheet = settingsSheet();
        auto* swatch = static_cast<chart_screen::SwatchButton*>(
            sheet->findChild<QWidget*>("color Bull candle")->findChild<QAbstractButton*>("swatch"));
        QCOMPARE(argb(swatch->colour()), "ff00e676");

        // A dismissal changes nothing.
        QTest::mouseClick(swatch, Qt::LeftButton);
        // The dialog is destroyed once it closes, so a plain pointer would dangle. The QPointer
        // turns null by itself, and the test waits for that after the key press, as destruction
        // comes with the event loop.
        QPointer<QWidget> dialog = pickDialog();
        QVERIFY(dialog);
        // The row's colour is the twelfth swatch, which shows as marked.
        QVERIFY(dialog->findChild<QWidget*>("swatch12")->property("marked").toBool());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(argb(page->display().palette.bull), "ff00e676");
        // A dismissal must not even write the default. A key that exists with the old colour would
        // count as a failure here.
        QVERIFY(!Preferences::instance().contains("ct_bull"));

        QTest::mouseClick(swatch, Qt::LeftButton);
        dialog = pickDialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QAbstractButton*>("swatch19"), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(argb(swatch->colour()), "ffe74c3c");
        QCOMPARE(argb(page->painterInputs().palette.bull), "ffe74c3c");
        // Stored as a positive 64-bit number, 4293348412. The same bits held as a negative 32-bit
        // value would be refused on the next load.
        QCOMPARE(Preferences::instance().getInt("ct_bull"), qint64(0xFFE74C3C));
        // The other keys are written with it, at their custom defaults.
        QCOMPARE(Preferences::instance().getInt("ct_bgMain"), qint64(0xFF0A0A0A));
        // The sheet is still open for the next change.
        QVERIFY(sheet->isVisible());
    }

    void switches_data() {
        // "row" is the object name of the line in the sheet, "key" the preference it is stored
        // under, empty if it is not stored, and "before" the state with an empty store.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("before");
        QTest::newRow("grid") << "Grid"
                              << "chart_showGrid" << true;
        QTest::newRow("bid and ask") << "Bid/Ask lines + prices"
                                     << "chart_showBidAsk" << true;
        QTest::newRow("crosshair") << "Crosshair"
                                   << "chart_showCrosshair" << false;
        QTest::newRow("badges") << "Ghost badges (axis labels)"
                                << "chart_showGhost" << true;
        QTest::newRow("auto-follow, not stored") << "Auto-follow price"
                                                 << "" << true;
    }
    void switches() {
        QFETCH(QString, row);
        QFETCH(QString, key);
        QFETCH(bool, before);
        show();
        // Returns the setting as the page holds it and as the painter receives it, so one
        // comparison covers both. The page is looked up on every call because the test replaces it
        // halfway.
        const auto value = [&] {
            const DisplaySettings& d = page->display();
            const phone_chart::ChartPainterInputs& in = page->painterInputs();
            if (row == "Grid")
                return std::pair{d.showGrid, in.showGrid};
            if (row == "Crosshair")
                return std::pair{d.showCrosshair, in.showCrosshair};
            if (row.startsWith("Bid"))
                return std::pair{d.showBidAsk, in.showBidAsk};
            if (row.startsWith("Ghost"))
                return std::pair{d.showGhost, in.showGhost};
            // Auto-follow lives in the viewport and has no second copy to compare, so the one
            // value fills both halves of the pair.
            return std::pair{page->viewport().autoFollow, page->viewport().autoFollow};
        };
        QCOMPARE(value(), std::pair(before, before));
        QWidget* sheet = settingsSheet();
        auto* line = sheet->findChild<QAbstractButton*>(row);
        QVERIFY(line);
        // The click goes to the whole line and not to the small switch on it, so the line itself
        // has to act as the button.
        QTest::mouseClick(line, Qt::LeftButton);
        QCOMPARE(value(), std::pair(!before, !before));
        auto& prefs = Preferences::instance();
        if (!key.isEmpty())
            QCOMPARE(prefs.getBool(key), std::optional<bool>(!before));
        // Every save writes all keys.
        QCOMPARE(prefs.getString("chart_last_symbol"), QString("EURUSD"));
        QCOMPARE(prefs.getString("chart_last_tf"), QString("m1"));
        QCOMPARE(prefs.getBool("chart_oneClick"), false);
        QCOMPARE(prefs.getInt("chart_theme_preset"), 0);
        // The colour keys are left out of such a save while the preset is dark. They appear once
        // the custom theme is in use, as pickingARowColourRepaintsAndStores() shows.
        QVERIFY(!prefs.contains("ct_bull"));

        // A new page state: the stored values come back, auto-follow starts on again.
        page.reset();
        show();
        QCOMPARE(value().first, key.isEmpty() ? true : !before);
    }

    void crosshairButtonStoresTheMode() {
        // A timeframe other than the fallback, so that the save made by the button is seen to
        // write back the loaded "h1" and not "m1".
        store({{"chart_last_tf", "h1"}});
        show();
        QTest::mouseClick(page->findChild<QAbstractButton*>("crosshairButton"), Qt::LeftButton);
        auto& prefs = Preferences::instance();
        QCOMPARE(prefs.getBool("chart_showCrosshair"), true);
        QCOMPARE(prefs.getString("chart_last_tf"), QString("h1"));
        QCOMPARE(prefs.getString("chart_last_symbol"), QString("EURUSD"));

        // The sheet's copy is taken when it opens, and the sheet covers the page's controls.
        QWidget* sheet = settingsSheet();
        auto* toggle =
            sheet->findChild<QAbstractButton*>("Crosshair")->findChild<QWidget*>("switch");
        QVERIFY(toggle);
        QWidget* button = page->findChild<QWidget*>("crosshairButton");
        // The button's centre in page coordinates, where a user would tap. childAt() then gives
        // the widget that lies on top there, which has to belong to the overlay and not be the
        // button.
        const QPoint at = button->mapTo(page.get(), button->rect().center());
        QWidget* hit = page->childAt(at);
        QVERIFY(hit && hit != button);
        QVERIFY(ui_kit::ModalOverlay::of(hit));
        QTest::mouseClick(sheet->findChild<QAbstractButton*>("Crosshair"), Qt::LeftButton);
        // The button had turned the crosshair on, so one click in the sheet has to turn it off.
        // Had the sheet started from an older copy, the same click would have stored true again.
        QCOMPARE(prefs.getBool("chart_showCrosshair"), false);

        // "Close" closes; every change is already in.
        QPointer<ui_kit::ModalOverlay> overlay = ui_kit::ModalOverlay::of(sheet);
        QTest::mouseClick(sheet->findChild<QAbstractButton*>("closeSettings"), Qt::LeftButton);
        QTRY_VERIFY(overlay.isNull());
        QVERIFY(!page->display().showCrosshair);
    }

    // --- The colour chooser --------------------------------------------------------------------

    void pickColorSwatches_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark interface") << true;
        QTest::newRow("light interface") << false;
    }
    void pickColorSwatches() {
        QFETCH(bool, dark);
        // Two of the swatches take their colour from the interface theme, so the theme has to be
        // applied before the dialog is built.
        AppTheme::instance().apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        const AppColors& theme = dark ? AppColors::dark() : AppColors::light();
        testing::ScreenWindow window(QSize(390, 844));
        QPointer<ui_kit::ConfirmDialog> dialog =
            chart_screen::openColorPicker(window.screen, QColor::fromRgba(0xFF2E7DFF), {});
        testing::drainEvents();
        QStringList marked;
        QStringList colours;
        // Object names count from 1 and the list from 0: colours[3] belongs to swatch4 and
        // colours[22] to swatch23.
        for (int i = 1; i <= 23; ++i) {
            auto* s = static_cast<chart_screen::SwatchButton*>(
                dialog->findChild<QAbstractButton*>(QStringLiteral("swatch%1").arg(i)));
            QVERIFY(s && s->isVisible());
            QCOMPARE(s->size(), QSize(34, 34));
            if (s->property("marked").toBool())
                marked << s->objectName();
            colours << argb(s->colour());
        }
        // Comparing the whole list proves two things: the swatch with the starting colour is
        // marked, and no second one is.
        QCOMPARE(marked, QStringList{"swatch8"});
        QCOMPARE(colours[3], argb(theme.cardBackground));
        QCOMPARE(colours[5], argb(theme.raisedBackground));
        QCOMPARE(colours[0], "ffffffff");
        QCOMPARE(colours[22], "ff795548");
        QVERIFY(dialog->findChild<QLabel*>("dialogTitle"));
        QCOMPARE(dialog->findChild<QLabel*>("dialogTitle")->text(), "Pick color");
        // All 23 lie inside the card, none on top of another.
        const QRect card = dialog->panelRect();
        QRegion covered;
        for (int i = 1; i <= 23; ++i) {
            auto* s = dialog->findChild<QWidget*>(QStringLiteral("swatch%1").arg(i));
            // Brought into the dialog's coordinates to be compared with the card. Each rectangle
            // is tested against the region of those before it and then added, so every pair is
            // covered.
            const QRect r(s->mapTo(dialog.data(), QPoint(0, 0)), s->size());
            QVERIFY(card.contains(r));
            QVERIFY(!covered.intersects(r));
            covered += r;
        }
        dialog->finish();

        // A colour that is none of the swatches marks none.
        dialog = chart_screen::openColorPicker(window.screen, QColor::fromRgba(0xFF123456), {});
        // Takes in all the dialog's buttons. One without the property returns an invalid variant,
        // which reads as false and passes.
        for (QWidget* s : dialog->findChildren<QAbstractButton*>())
            QVERIFY(!s->property("marked").toBool());
        dialog->finish();
    }

    void pickColorCallsOnceOrNotAtAll() {
        testing::ScreenWindow window(QSize(390, 844));
        QList<QColor> picked;
        // Captures the list by reference, so the list has to outlive any dialog that still holds
        // this callback.
        const auto record = [&](const QColor& c) { picked << c; };

        // Dismissed: nothing, and the awaiting task ends.
        QPointer<ui_kit::ConfirmDialog> dialog =
            chart_screen::openColorPicker(window.screen, Qt::white, record);
        QTest::mouseClick(dialog.data(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(picked.isEmpty());

        // The marked swatch picks like any other, once, and closes the dialog.
        dialog = chart_screen::openColorPicker(window.screen, Qt::white, record);
        auto* first = dialog->findChild<QAbstractButton*>("swatch1");
        QTest::mouseClick(first, Qt::LeftButton);
        // A second signal sent straight to the handler, past any mouse handling. The count must
        // stay 1 although the button still exists, as the closed dialog has not been destroyed
        // yet.
        emit first->clicked();
        QCOMPARE(picked.size(), 1);
        QCOMPARE(argb(picked[0]), "ffffffff");
        QVERIFY(dialog->isFinished());
    }

    void pagePickColorCompletesWhenClosed() {
        show();
        std::optional<QColor> picked;
        bool done = false;
        // The coroutine uses the captures through the lambda object, so "run" has to stay alive
        // until the task has finished. Calling a temporary lambda here would leave it with
        // dangling references.
        auto run = [&]() -> QCoro::Task<> {
            co_await page->pickColor(Qt::black, [&](const QColor& c) { picked = c; });
            done = true;
        };
        // A QCoro task starts running at once and returns at its first suspension. The dialog can
        // therefore be looked up on the next line, while "done" is still false.
        auto task = run();
        QWidget* dialog = pickDialog();
        QVERIFY(dialog);
        QVERIFY(!done);
        QTest::mouseClick(dialog->findChild<QAbstractButton*>("swatch3"), Qt::LeftButton);
        QTRY_VERIFY(done);
        QCOMPARE(argb(*picked), "ff0e1116");
    }
};

BRENVOX_TEST_MAIN(TestChartSettings)

} // namespace chart_settings_suite

#include "tst_chart_settings.moc"
