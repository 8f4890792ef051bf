// The stored indicator configurations and their settings dialog: reading member by member,
// storing one kind over what another window stored, the field rules of Save, and the dialog
// driven by clicks and typing.

#include "platform/preferences.h"
#include "screens/desktop/chart/chart_overlay.h"
#include "screens/desktop/chart/indicator_config_store.h"
#include "screens/desktop/chart/indicator_settings_dialog.h"
#include "support/session_fixture.h"
#include "support/suite_registry.h"
#include "support/test_support.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QtTest>

namespace indicator_settings_suite {

using namespace chart;
using platform::Preferences;

namespace {

using Field = IndicatorSettingsDialog::Field;

// Builds the expected set for a comparison: the defaults, with the given kinds replaced. An empty
// list gives the plain defaults, and if a kind is given twice the later entry wins.
IndicatorConfigs defaultsWith(std::initializer_list<IndicatorConfig> changed) {
    IndicatorConfigs configs = defaultIndicatorConfigs();
    for (const IndicatorConfig& c : changed)
        configs.insert(c.kind, c);
    return configs;
}

// Everything but the period stays at the kind's default, so a comparison against it also catches a
// member that changed by accident.
IndicatorConfig withPeriod(IndicatorKind kind, int period) {
    return defaultIndicatorConfig(kind).copyWith({.period = period});
}

// Nothing stored gives an empty string, so a caller cannot tell that from a stored empty text.
QString storedText() {
    return Preferences::instance().getString(kIndicatorConfigsKey).value_or(QString());
}

// A chart window: a top-level window with the chart screen inside, the screen's own copy of the
// configurations, and what it was handed by the dialog.
struct Window : testing::ScreenWindow {
    // Loaded once, when the window is built, and changed after that only by this window's own
    // dialogs. Anything a test wants a window to start with must be stored before the window
    // exists.
    IndicatorConfigs configs = loadIndicatorConfigs();
    // Every configuration the dialog reported, in order, so that a second report for one Save
    // would be noticed.
    QList<IndicatorConfig> changes;
    int closedCount = 0;

    Window()
        : ScreenWindow(QSize(1100, 760)) {}

    // Opens the dialog on this window's copy of the kind and not on what the store holds now. That
    // is how a test can edit from a copy that has gone stale.
    IndicatorSettingsDialog* edit(IndicatorKind kind) {
        return IndicatorSettingsDialog::open(
            screen, configs.value(kind),
            [this](const IndicatorConfig& c) {
                configs.insert(c.kind, c);
                changes.append(c);
            },
            [this] { ++closedCount; });
    }
};

// QVERIFY returns from this helper only. With a null field the test is marked as failed, but the
// calling function carries on.
void typeInto(QLineEdit* edit, const QString& text) {
    QVERIFY(edit);
    edit->selectAll();
    // This keystroke does the clearing. Typing would replace the selection by itself, but for an
    // empty text nothing is typed and the old value would stay in the field.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

} // namespace

class TestIndicatorSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testing::prepareWidgetSuite(); }
    void init() { testing::resetPreferences(); }

    // Each row pairs a stored text with the full set it has to load as. A kind whose object cannot
    // be read falls back as a whole: in the row with the "wide" deviation, the valid period 30 is
    // dropped along with it.
    void readsStoredConfigsMemberByMember_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<IndicatorConfigs>("expected");
        const IndicatorConfigs defaults = defaultIndicatorConfigs();
        // The null string tells the test to store nothing, which differs from storing an empty
        // text.
        QTest::newRow("nothing stored") << QString() << defaults;
        QTest::newRow("not JSON") << QStringLiteral("{sma:") << defaults;
        QTest::newRow("an array") << QStringLiteral("[1,2]") << defaults;
        QTest::newRow("only rsi with only a period")
            << QStringLiteral(R"({"rsi":{"period":9}})")
            << defaultsWith({withPeriod(IndicatorKind::rsi, 9)});
        // Names are matched with their case, so "RSI" does not set the period of rsi. Unknown
        // names cause no failure and add no entry.
        QTest::newRow("upper-case and unknown names are skipped")
            << QStringLiteral(R"({"RSI":{"period":9},"vwap":{"period":3}})") << defaults;
        // "bb" sorts first: an unreadable member must not stop the members after it.
        QTest::newRow("unreadable member keeps only its own defaults")
            << QStringLiteral(
                   R"({"bb":{"period":30,"bbStdDev":"wide"},"ema":{"period":21},"sma":{"period":5}})")
            << defaultsWith(
                   {withPeriod(IndicatorKind::ema, 21), withPeriod(IndicatorKind::sma, 5)});
        // A number where an object is expected costs only that kind its stored values; atr after
        // it is still read.
        QTest::newRow("member that is not an object")
            << QStringLiteral(R"({"adx":7,"atr":{"period":10}})")
            << defaultsWith({withPeriod(IndicatorKind::atr, 10)});
        // The outer name decides the kind. If the inner one were believed, the period 9 would end
        // up at rsi.
        QTest::newRow("inner kind is not read")
            << QStringLiteral(R"({"sma":{"kind":"rsi","period":9}})")
            << defaultsWith({withPeriod(IndicatorKind::sma, 9)});
        // 100000 is the largest length accepted, so the two members sit on either side of the
        // limit: ema keeps its value and sma returns to its default period.
        QTest::newRow("periods beyond the largest length are not taken")
            << QStringLiteral(R"({"sma":{"period":100001},"ema":{"period":100000}})")
            << defaultsWith({withPeriod(IndicatorKind::ema, 100000)});
        // The bands' former default, which every save wrote, reads as today's default; a colour
        // the user chose stays.
        QTest::newRow("former default band colour")
            << QStringLiteral(R"({"bb":{"period":20,"color":4292927712}})") << defaults;
        // Colours are stored as decimal ARGB numbers. 4294901760 is 0xFFFF0000, an opaque red,
        // while 4292927712 in the row before is 0xFFE0E0E0, the former default.
        QTest::newRow("chosen band colour")
            << QStringLiteral(R"({"bb":{"period":20,"color":4294901760}})")
            << defaultsWith(
                   {defaultIndicatorConfig(IndicatorKind::bb).copyWith({.color = 0xFFFF0000})});
        // 4294967295 is 0xFFFFFFFF, beyond a signed 32-bit integer, so a colour has to be read as
        // a wider number.
        QTest::newRow("colours and MACD lengths")
            << QStringLiteral(
                   R"({"macd":{"macdFast":5,"macdSlow":35,"macdSignal":4,"color":4294967295}})")
            << defaultsWith({defaultIndicatorConfig(IndicatorKind::macd)
                                 .copyWith({.macdFast = 5,
                                            .macdSlow = 35,
                                            .macdSignal = 4,
                                            .color = 0xFFFFFFFF})});
    }
    void readsStoredConfigsMemberByMember() {
        QFETCH(QString, stored);
        QFETCH(IndicatorConfigs, expected);
        if (!stored.isNull())
            QVERIFY(Preferences::instance().setString(kIndicatorConfigsKey, stored));
        const IndicatorConfigs loaded = loadIndicatorConfigs();
        // Every kind has to be present after loading, including those the stored text does not
        // mention, so callers can look up a kind without checking for it.
        QCOMPARE(loaded.keys(), expected.keys());
        // Compares kind by kind so that a failure names the configuration that differs.
        for (IndicatorKind kind : kAllIndicatorKinds)
            QVERIFY2(loaded.value(kind) == expected.value(kind),
                     qPrintable(loaded.value(kind).displayName()));
    }

    void writesAllNineKindsInKindOrder() {
        // Only one kind is passed in, yet the text written must hold the other eight as well, with
        // their defaults.
        QVERIFY(storeIndicatorConfig(withPeriod(IndicatorKind::rsi, 9)));
        const QString text = storedText();
        const QStringList names{"sma",        "ema",       "bb",  "rsi", "macd",
                                "stochastic", "williamsR", "atr", "adx"};
        // Starting at -1 makes one comparison cover two faults: indexOf() gives -1 for a missing
        // name, which is not greater than last, and a name out of order gives a position before
        // the previous one.
        qsizetype last = -1;
        for (const QString& name : names) {
            // Searching for the quoted name followed by the colon and brace finds the member
            // itself and not the same letters elsewhere in the text.
            const qsizetype at = text.indexOf(QLatin1Char('"') + name + QStringLiteral("\":{"));
            QVERIFY2(at > last, qPrintable(name));
            last = at;
        }
        // The loop above would not notice an additional member, so the count is checked too.
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object().size(), 9);
        QCOMPARE(loadIndicatorConfigs(), defaultsWith({withPeriod(IndicatorKind::rsi, 9)}));
    }

    // Each row types one text into one field and gives the configuration that Save must produce.
    // Text that breaks the field's rule leaves the old value in place, which for EMA is the
    // default period of 50.
    void saveReadsEachField_data() {
        QTest::addColumn<IndicatorKind>("kind");
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<IndicatorConfig>("expected");
        const auto ema = [](int period) { return withPeriod(IndicatorKind::ema, period); };
        const IndicatorConfig bb = defaultIndicatorConfig(IndicatorKind::bb);
        const IndicatorConfig macd = defaultIndicatorConfig(IndicatorKind::macd);
        const IndicatorConfig stoch = defaultIndicatorConfig(IndicatorKind::stochastic);
        const auto row = [](const char* name, IndicatorKind kind, Field field, const char* text,
                            const IndicatorConfig& expected) {
            QTest::newRow(name) << kind << field << QString::fromUtf8(text) << expected;
        };
        row("period between spaces", IndicatorKind::ema, Field::period, "  21 ", ema(21));
        row("period 0", IndicatorKind::ema, Field::period, "0", ema(50));
        row("negative period", IndicatorKind::ema, Field::period, "-5", ema(50));
        row("period not a number", IndicatorKind::ema, Field::period, "abc", ema(50));
        row("empty period", IndicatorKind::ema, Field::period, "", ema(50));
        // A fraction is refused as a whole and not cut down to 14.
        row("fractional period", IndicatorKind::ema, Field::period, "14.5", ema(50));
        // The dialog has the same upper limit as reading the store, so a period that can be saved
        // can also be loaded again.
        row("largest period", IndicatorKind::ema, Field::period, "100000", ema(100000));
        row("period beyond the largest", IndicatorKind::ema, Field::period, "100001", ema(50));
        // Twenty nines do not fit even an unsigned 64-bit integer, so the conversion itself fails
        // before any range can be checked.
        row("period beyond any integer", IndicatorKind::ema, Field::period, "99999999999999999999",
            ema(50));
        row("width 2.5", IndicatorKind::bb, Field::stdDev, "2.5", bb.copyWith({.bbStdDev = 2.5}));
        // A width must be greater than zero; the bands keep their default of 2.0.
        row("width 0", IndicatorKind::bb, Field::stdDev, "0", bb);
        row("width not a number", IndicatorKind::bb, Field::stdDev, "x", bb);
        // The largest double is about 1.8e308, so this text has no finite value and must not be
        // stored as infinity.
        row("width beyond doubles", IndicatorKind::bb, Field::stdDev, "1e999", bb);
        // The fast and signal lengths have to come through the same Save unchanged, since the
        // whole configuration is compared.
        row("MACD slow", IndicatorKind::macd, Field::macdSlow, "30",
            macd.copyWith({.macdSlow = 30}));
        row("%D smoothing", IndicatorKind::stochastic, Field::stochD, "5",
            stoch.copyWith({.stochD = 5}));
    }
    void saveReadsEachField() {
        QFETCH(IndicatorKind, kind);
        QFETCH(Field, field);
        QFETCH(QString, text);
        QFETCH(IndicatorConfig, expected);
        Window w;
        IndicatorSettingsDialog* dialog = w.edit(kind);
        // Only the field under test is edited. The other fields go into the Save with the text the
        // dialog filled in.
        typeInto(dialog->field(field), text);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // The change is reported during the click, exactly once, even when the typed text was
        // refused and the configuration is the same as before.
        QCOMPARE(w.changes.size(), 1);
        QVERIFY2(w.changes.first() == expected, qPrintable(w.changes.first().displayName()));
        // Reads the store again, so what was written has to match what the window was told.
        QVERIFY(loadIndicatorConfigs().value(kind) == expected);
        // The closing call may arrive later than the change, so this one is waited for.
        QTRY_COMPARE(w.closedCount, 1);
    }

    // A width stored with more decimals than the field shows survives a Save that leaves it be.
    void untouchedWidthKeepsItsDecimals() {
        const IndicatorConfig bb =
            defaultIndicatorConfig(IndicatorKind::bb).copyWith({.bbStdDev = 2.25});
        // The edits are the texts a dialog would show for this configuration. 2.25 is shown as
        // "2.3", and applying that unchanged text must give 2.25 back and not 2.3.
        const IndicatorEdits shown = indicatorEditsOf(bb);
        QCOMPARE(shown.stdDev, QStringLiteral("2.3"));
        QCOMPARE(applyIndicatorEdits(bb, shown).bbStdDev, 2.25);
    }

    // A marked index says which swatch of a row matches the kind's current colour. It is -1 when
    // the default is not among the colours offered, in which case no swatch may look selected.
    void showsTheFieldsAndColourRowsOfItsKind_data() {
        QTest::addColumn<IndicatorKind>("kind");
        QTest::addColumn<QList<Field>>("fields");
        QTest::addColumn<int>("colorRows");
        QTest::addColumn<QList<int>>("markedSwatches"); // per colour row; -1 for none
        QTest::newRow("sma") << IndicatorKind::sma << QList<Field>{Field::period} << 1
                             << QList<int>{0};
        QTest::newRow("bb, default colour not offered")
            << IndicatorKind::bb << QList<Field>{Field::period, Field::stdDev} << 1
            << QList<int>{-1};
        // MACD is described by three lengths, so asking its dialog for a period field must give
        // null.
        QTest::newRow("macd has no period")
            << IndicatorKind::macd
            << QList<Field>{Field::macdFast, Field::macdSlow, Field::macdSignal} << 2
            << QList<int>{4, 10};
        QTest::newRow("stochastic, defaults not offered")
            << IndicatorKind::stochastic << QList<Field>{Field::period, Field::stochD} << 2
            << QList<int>{-1, -1};
        QTest::newRow("adx") << IndicatorKind::adx << QList<Field>{Field::period} << 3
                             << QList<int>{1, 6, 11};
    }
    void showsTheFieldsAndColourRowsOfItsKind() {
        QFETCH(IndicatorKind, kind);
        QFETCH(QList<Field>, fields);
        QFETCH(int, colorRows);
        QFETCH(QList<int>, markedSwatches);
        Window w;
        IndicatorSettingsDialog* dialog = w.edit(kind);
        // Goes through all six fields, so it finds both a missing field and one that this kind
        // should not have.
        for (Field f : {Field::period, Field::stdDev, Field::macdFast, Field::macdSlow,
                        Field::macdSignal, Field::stochD})
            QCOMPARE(dialog->field(f) != nullptr, fields.contains(f));
        // Always asks for three rows. A row the kind does not have must come back empty, and then
        // the inner loop does not run. For sma this keeps rows 1 and 2 from reading past the
        // single entry of markedSwatches.
        for (int row = 0; row < 3; ++row) {
            const QList<QAbstractButton*> swatches = dialog->swatches(row);
            QCOMPARE(swatches.size(), row < colorRows ? 15 : 0);
            // Every swatch is compared, so a second mark in the same row fails as well.
            for (int i = 0; i < swatches.size(); ++i)
                QCOMPARE(static_cast<ChartSwatch*>(swatches[i])->isSelected(),
                         i == markedSwatches[row]);
        }
    }

    void swatchesSetTheColoursThatSaveStores() {
        Window w;
        IndicatorSettingsDialog* dialog = w.edit(IndicatorKind::adx);
        // Row 0 starts with swatch 1 marked. The mark has to move to 13, and the checks below look
        // at both the new and the old place.
        QTest::mouseClick(dialog->swatches(0)[13], Qt::LeftButton); // white
        QTest::mouseClick(dialog->swatches(2)[3], Qt::LeftButton);  // 0xFF42A5F5
        QVERIFY(static_cast<ChartSwatch*>(dialog->swatches(0)[13])->isSelected());
        QVERIFY(!static_cast<ChartSwatch*>(dialog->swatches(0)[1])->isSelected());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // The second colour row is not touched, so the secondary colour has to stay at its default
        // while the first and third change.
        const IndicatorConfig expected =
            defaultIndicatorConfig(IndicatorKind::adx)
                .copyWith({.color = 0xFFFFFFFF, .tertiaryColor = 0xFF42A5F5});
        QCOMPARE(w.changes, QList<IndicatorConfig>{expected});
        QVERIFY(loadIndicatorConfigs().value(IndicatorKind::adx) == expected);
    }

    void resetDropsEditsAndStoresTheDefault() {
        // Stored before the window is built, because the window loads its copy only once.
        QVERIFY(storeIndicatorConfig(defaultIndicatorConfig(IndicatorKind::ema)
                                         .copyWith({.period = 30, .color = 0xFFFFFFFF})));
        Window w;
        QCOMPARE(w.configs.value(IndicatorKind::ema).period, 30);
        IndicatorSettingsDialog* dialog = w.edit(IndicatorKind::ema);
        // This edit is never saved. If Reset went through the same path as Save, the 99 could end
        // up in the store.
        typeInto(dialog->field(Field::period), QStringLiteral("99"));
        QTest::mouseClick(dialog->resetButton(), Qt::LeftButton);
        const IndicatorConfig ema = defaultIndicatorConfig(IndicatorKind::ema);
        // Pins the default as plain numbers. The comparisons that follow use the same function as
        // the code under test and would not notice a wrong default.
        QCOMPARE(ema.period, 50);
        QCOMPARE(ema.color, QRgb(0xFF42A5F5));
        QCOMPARE(w.changes, QList<IndicatorConfig>{ema});
        QVERIFY(loadIndicatorConfigs().value(IndicatorKind::ema) == ema);
        // The window's own copy has to return to the default too, and not just the stored one.
        QVERIFY(w.configs == defaultIndicatorConfigs());
        QTRY_COMPARE(w.closedCount, 1);
    }

    void cancelOutsideClickAndEscapeChangeNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("click outside") << "outside";
        QTest::newRow("escape") << "escape";
    }
    void cancelOutsideClickAndEscapeChangeNothing() {
        QFETCH(QString, how);
        Window w;
        IndicatorSettingsDialog* dialog = w.edit(IndicatorKind::rsi);
        QPointer<ChartOverlay> overlay = dialog->overlay();
        // An edit that would be valid is pending when the dialog closes, so a way of closing that
        // saves by mistake leaves evidence in changes and in the store.
        typeInto(dialog->field(Field::period), QStringLiteral("7"));
        if (how == "cancel") {
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        } else if (how == "outside") {
            // A click inside the panel does not close it.
            QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->panelRect().center());
            QVERIFY(!overlay->isDismissed());
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(10, 10));
        } else {
            // The key goes to the field that was just typed into, so Escape has to work from there
            // and not only on the overlay.
            QTest::keyClick(dialog->field(Field::period), Qt::Key_Escape);
        }
        QTRY_VERIFY(overlay.isNull());
        // The closing callback also runs when nothing was saved, and only once.
        QCOMPARE(w.closedCount, 1);
        QVERIFY(w.changes.isEmpty());
        // Stricter than comparing with the defaults: the entry must not have been written at all,
        // which holds because the preferences are reset before each row.
        QVERIFY(!Preferences::instance().contains(kIndicatorConfigsKey));
    }

    // Two windows hold their own copies; each stores only the kind it edited, so the second
    // window's stale copy of EMA does not undo the first window's change.
    void windowsEditingDifferentKindsKeepEachOthersChanges() {
        // Both windows load their copies here, before anything is stored, so both start with an
        // EMA period of 50.
        Window first;
        Window second;
        IndicatorSettingsDialog* ema = first.edit(IndicatorKind::ema);
        typeInto(ema->field(Field::period), QStringLiteral("21"));
        QTest::mouseClick(ema->saveButton(), Qt::LeftButton);

        IndicatorSettingsDialog* rsi = second.edit(IndicatorKind::rsi);
        QCOMPARE(second.configs.value(IndicatorKind::ema).period, 50); // stale copy
        typeInto(rsi->field(Field::period), QStringLiteral("9"));
        QTest::mouseClick(rsi->saveButton(), Qt::LeftButton);

        // Had the second window written its complete copy, EMA would be back at 50. The store must
        // therefore merge the one saved kind into what it holds at that moment.
        QVERIFY(loadIndicatorConfigs() == defaultsWith({withPeriod(IndicatorKind::ema, 21),
                                                        withPeriod(IndicatorKind::rsi, 9)}));

        // A reset in the second window stores the default of its kind only.
        IndicatorSettingsDialog* again = second.edit(IndicatorKind::rsi);
        QTest::mouseClick(again->resetButton(), Qt::LeftButton);
        // RSI is back at its default while the first window's EMA period of 21 is still there.
        QVERIFY(loadIndicatorConfigs() == defaultsWith({withPeriod(IndicatorKind::ema, 21)}));
    }

    // Storing over an unreadable stored text starts from the defaults.
    void storesOverUnreadableText() {
        QVERIFY(Preferences::instance().setString(kIndicatorConfigsKey, QStringLiteral("oops")));
        // The old text cannot be merged with, yet storing must succeed and leave a complete,
        // readable set behind.
        QVERIFY(storeIndicatorConfig(withPeriod(IndicatorKind::atr, 7)));
        QVERIFY(loadIndicatorConfigs() == defaultsWith({withPeriod(IndicatorKind::atr, 7)}));
    }

    // The window that opened the dialog goes away: the dialog closes and calls nobody.
    void closesWithoutCallbacksWhenTheScreenGoes() {
        Window w;
        IndicatorSettingsDialog* dialog = w.edit(IndicatorKind::sma);
        QPointer<ChartOverlay> overlay = dialog->overlay();
        // The dialog was opened for this screen, so deleting the screen has to take the overlay
        // with it.
        delete w.screen;
        QTRY_VERIFY(overlay.isNull());
        // Every other way of closing calls back once. Here the count must stay at 0, because the
        // owner that would receive the call is gone.
        QCOMPARE(w.closedCount, 0);
        QVERIFY(w.changes.isEmpty());
    }
};

BRENVOX_TEST_MAIN(TestIndicatorSettings)

} // namespace indicator_settings_suite

#include "tst_indicator_settings.moc"
