// The order ticket's inputs on their own: quick volumes, the volume row, the price steppers and
// the optional price fields, driven offscreen with QTest input.

#include "app/app_theme.h"
#include "screens/desktop/ticket/desktop_buy_sell_panel_inputs.h"
#include "support/suite_registry.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace ticket_inputs_suite {

using namespace ticket;

namespace {

// A shown top-level window around one input.
std::unique_ptr<QWidget> host(QWidget* content) {
    // The window owns everything put into it: addWidget() makes the content its child, so tests
    // create inputs with a plain new and do not delete them. Whatever an input points to or
    // captures by reference, such as a controller or a list, is declared before the returned
    // window, so that it is destroyed after it.
    auto window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    column->addWidget(content);
    window->resize(320, 80);
    window->show();
    (void)QTest::qWaitForWindowExposed(window.get());
    return window;
}

void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

// Each test builds its own input and records what the callbacks hand over in local lists, so no
// state passes from one test to the next. The style set in initTestCase() is the one thing they
// share.
class TestTicketInputs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::installStyle(); }

    // Digits and separators show in the form that is sent; nothing else typed or pasted is taken
    // out, so a text that is no price stays one.
    void fieldsFilterTheirInput() {
        // The controller holds the text that is sent, the line edit the text that is seen. Both
        // are compared after each edit, because a filter that corrected just one of them would
        // send something other than what the user reads.
        TextController controller;
        auto* field = new PriceStepperField(&controller, "EURUSD", true, "Price");
        auto window = host(field);
        QLineEdit* edit = field->input();
        QCOMPARE(edit->placeholderText(), QString("Price"));
        edit->setFocus();
        // One string covers both halves of the rule: the comma turns into a point, while the space
        // and the letter stay where they are.
        edit->insert("1,2 a5"); // what a paste does
        QCOMPARE(edit->text(), QString("1.2 a5"));
        QCOMPARE(controller.text(), QString("1.2 a5"));
        edit->clear();
        // Arabic-Indic one and five around the Arabic decimal separator: digits of another script
        // are rewritten too, not just the comma.
        edit->insert(QString::fromUtf8("\u0661\u066B\u0665")); // "١٫٥"
        QCOMPARE(edit->text(), QString("1.5"));
        QCOMPARE(controller.text(), QString("1.5"));
        edit->clear();
        // Typed key by key, so the filter runs on each unfinished text as well; a sign, letters or
        // a second point must survive every pass.
        QTest::keyClicks(edit, "-a1b..c2");
        QCOMPARE(edit->text(), QString("-a1b..c2"));
        QCOMPARE(controller.text(), QString("-a1b..c2"));
    }

    void chipsMarkTheVolume_data() {
        QTest::addColumn<double>("volume");
        QTest::addColumn<int>("selected");
        // The selected column is the chip's index in the row, counted from 0, and -1 when no chip
        // matches.
        QTest::newRow("0.01") << 0.01 << 0;
        QTest::newRow("0.1 written and parsed back")
            << QString::number(0.01 + 0.09, 'f', 2).toDouble() << 2;
        // In doubles this sum lands a hair below 0.1, so a chip found by plain equality would stay
        // unmarked. The row above rounds to two decimals first and gets the exact 0.1 back.
        QTest::newRow("0.1 as a sum") << 0.01 + 0.01 * 9 << 2;
        QTest::newRow("5") << 5.0 << 5;
        QTest::newRow("0.07") << 0.07 << -1;
    }
    void chipsMarkTheVolume() {
        QFETCH(double, volume);
        QFETCH(int, selected);
        // The row is neither hosted nor shown here: marking a chip must not depend on a visible
        // window.
        QuickVolumeRow row([](double) {});
        row.setVolume(volume);
        QCOMPARE(row.selectedIndex(), selected);
    }

    void chipsPickTheirVolume() {
        QList<double> picked;
        auto* row = new QuickVolumeRow([&](double v) { picked.append(v); });
        auto window = host(row);
        // Chips are clicked from left to right, so the list checks both their values and their
        // order. The indexes are the ones chipsMarkTheVolume() expects, for example 2 for 0.1.
        for (int i = 0; i < 6; ++i)
            click(row->chip(i));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(picked, (QList<double>{0.01, 0.05, 0.1, 0.5, 1.0, 5.0}));
        QCOMPARE(row->chip(2)->text(), QString("0.10"));
    }

    void volumeFieldSubmits_data() {
        QTest::addColumn<QString>("typed");
        // Zero can stand for "nothing" because the row refuses a typed 0 itself, so no accepted
        // volume collides with it.
        QTest::addColumn<double>("handed"); // 0: nothing handed over
        // A volume is handed over as typed: the ticket judges it against the instrument's step.
        QTest::newRow("0.25") << "0.25" << 0.25;
        QTest::newRow("three decimals") << "0.257" << 0.257;
        QTest::newRow("trailing point") << "3." << 3.0;
        QTest::newRow("below a step") << "0.004" << 0.004;
        QTest::newRow("not clamped") << "250" << 250.0;
        QTest::newRow("two points") << "1..2" << 0.0;
        QTest::newRow("exponent") << "1e3" << 0.0;
        QTest::newRow("sign") << "-1" << 0.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("point alone") << "." << 0.0;
    }
    void volumeFieldSubmits() {
        QFETCH(QString, typed);
        QFETCH(double, handed);
        QList<double> changes;
        // The first callback receives volumes typed into the field, the second the signed steps of
        // the two buttons.
        auto* row = new VolumeRow(
            0.01, [&](double v) { changes.append(v); }, [](double) {});
        auto window = host(row);
        QLineEdit* field = row->field();
        QCOMPARE(field->text(), QString("0.01"));
        field->setFocus();
        // With the old text selected, the first key replaces "0.01" instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, typed);
        // Handed over as it is typed, before Enter; Enter hands the same again.
        const QList<double> typing = changes;
        // The copy taken before Enter keeps the two moments apart: its last entry shows what
        // typing alone handed over, while the live list also holds what Enter adds.
        QTest::keyClick(field, Qt::Key_Return);
        if (handed > 0) {
            QCOMPARE(typing.last(), handed);
            QCOMPARE(changes.last(), handed);
            QVERIFY(!row->isMarkedInvalid());
        } else {
            // Sizes are compared instead of expecting an empty list, since a refused text can
            // begin with a good one: the 1 of "1e3" is a volume of its own while it is being
            // typed. What counts is that Enter adds nothing.
            QCOMPARE(changes.size(), typing.size());
            QVERIFY(row->isMarkedInvalid());
            QCOMPARE(field->text(), typed); // the text stays as typed
        }
    }

    void volumeButtonsStep() {
        QList<double> steps;
        auto* row = new VolumeRow(
            0.01, [](double) {}, [&](double d) { steps.append(d); });
        auto window = host(row);
        click(row->minusButton());
        click(row->plusButton());
        // The buttons report a signed difference, not a new volume; adding it to the current
        // volume is left to the owner of the row.
        QCOMPARE(steps, (QList<double>{-0.01, 0.01}));
    }

    // A new volume from elsewhere replaces the typed text; the volume typed leaves it, and any
    // volume replaces a text that is no volume.
    void volumeFieldFollowsChanges() {
        auto* row = new VolumeRow(
            0.01, [](double) {}, [](double) {});
        auto window = host(row);
        QLineEdit* field = row->field();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "0.30");
        row->setVolume(0.3);
        QCOMPARE(field->text(), QString("0.30"));
        // This volume differs from the typed one, so the text is replaced, and the cursor goes to
        // the end, position 4 of "0.05".
        row->setVolume(0.05);
        QCOMPARE(field->text(), QString("0.05"));
        QCOMPARE(field->cursorPosition(), 4);
        // The text is now "0.05x", while the volume last set is still 0.05. Setting 0.05 again
        // must repair the text, so the row cannot skip the update just because the number is
        // unchanged.
        QTest::keyClicks(field, "x");
        QVERIFY(row->isMarkedInvalid());
        row->setVolume(0.05);
        QCOMPARE(field->text(), QString("0.05"));
        QVERIFY(!row->isMarkedInvalid());
    }

    // Direction is 1 for the plus button and -1 for minus. The results also fix the number of
    // decimals for each symbol: five for EURUSD, three for USDJPY, two for XAUUSD.
    void steppers_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty EURUSD, plus") << "EURUSD"
                                            << "" << 1 << "0.00010";
        // With no price to step from, both buttons write a single step; minus does not go below
        // zero or leave the field empty.
        QTest::newRow("empty EURUSD, minus") << "EURUSD"
                                             << "" << -1 << "0.00010";
        QTest::newRow("empty USDJPY") << "USDJPY"
                                      << "" << 1 << "0.010";
        // Zero is treated as no price, so even minus leads up to one step.
        QTest::newRow("zero takes a step") << "EURUSD"
                                           << "0" << -1 << "0.00010";
        QTest::newRow("unreadable takes a step") << "EURUSD"
                                                 << "1..2" << 1 << "0.00010";
        QTest::newRow("plus on 1.10000") << "EURUSD"
                                         << "1.10000" << 1 << "1.10010";
        QTest::newRow("minus on XAUUSD 2000.5") << "XAUUSD"
                                                << "2000.5" << -1 << "2000.40";
        QTest::newRow("minus to zero") << "EURUSD"
                                       << "0.00010" << -1 << "0.00000";
        // 0.00004 less a step of 0.00010 would be -0.00006, which is raised to zero.
        QTest::newRow("never negative") << "EURUSD"
                                        << "0.00004" << -1 << "0.00000";
        // The step here is 0.01, the last decimal shown, whereas EURUSD moves by ten of its last
        // decimal.
        QTest::newRow("US500 moves its last decimal") << "US500"
                                                      << "5200.00" << 1 << "5200.01";
        QTest::newRow("USOIL moves its last decimal") << "USOIL"
                                                      << "78.500" << -1 << "78.499";
        // The result stops at 10^12, written with the symbol's two decimals.
        QTest::newRow("capped") << "BTCUSD"
                                << "999999999999.5" << 1 << "1000000000000.00";
    }
    void steppers() {
        QFETCH(QString, symbol);
        QFETCH(QString, text);
        QFETCH(int, direction);
        QFETCH(QString, result);
        TextController controller;
        // The text is set before the field exists, so the field must pick up what its controller
        // already holds.
        controller.setText(text);
        auto* field = new PriceStepperField(&controller, symbol, true, "Price");
        auto window = host(field);
        click(direction < 0 ? field->minusButton() : field->plusButton());
        QCOMPARE(controller.text(), result);
        QCOMPARE(field->input()->text(), result);
        // The cursor ends behind the last digit with nothing selected, so a key typed next appends
        // and does not overwrite the stepped price.
        QCOMPARE(field->input()->cursorPosition(), result.size());
        QVERIFY(!field->input()->hasSelectedText());
    }

    void stepToZeroAndBack() {
        TextController controller;
        controller.setText("0.00010");
        auto* field = new PriceStepperField(&controller, "EURUSD", true, "Price");
        auto window = host(field);
        click(field->minusButton());
        QCOMPARE(controller.text(), QString("0.00000"));
        click(field->minusButton());
        QCOMPARE(controller.text(), QString("0.00010"));
        // Zero is shown but counts as empty for the next press, from either side: minus took
        // 0.00000 up to 0.00010 above, and after this press plus does the same.
        click(field->minusButton());
        click(field->plusButton());
        QCOMPARE(controller.text(), QString("0.00010"));
    }

    // Unchecked, the optional price keeps its text, and neither its buttons nor typing change it.
    void uncheckedStopLossIsInert() {
        TextController controller;
        controller.setText("1.09000");
        QList<bool> toggles;
        auto* sl = new OptionalField(
            "Stop Loss", false, &controller, [&](bool on) { toggles.append(on); }, "EURUSD");
        auto window = host(sl);
        QVERIFY(!sl->field()->input()->isEnabled());
        click(sl->field()->plusButton());
        click(sl->field()->minusButton());
        QTest::keyClicks(sl->field()->input(), "5");
        QCOMPARE(controller.text(), QString("1.09000"));

        // The click is checked through the callback first; setChecked() then plays the owner's
        // part of answering it with the new state.
        click(sl->checkBox());
        QCOMPARE(toggles, QList<bool>{true});
        sl->setChecked(true);
        QVERIFY(sl->field()->input()->isEnabled());
        // Proof that the field is live again: 1.09000 plus one step of 0.00010.
        click(sl->field()->plusButton());
        QCOMPARE(controller.text(), QString("1.09010"));
        sl->setChecked(false);
        QCOMPARE(controller.text(), QString("1.09010")); // unchecking keeps the text
    }

    // The three price rows line their labels up: the entry row's spacer matches the check box.
    void labelsLineUp() {
        // Both controllers outlive the window, as the fields keep pointers to them.
        TextController a;
        TextController b;
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        auto* entry = new EntryPriceField("Limit Price", &a, "EURUSD");
        auto* sl = new OptionalField(
            "Stop Loss", false, &b, [](bool) {}, "EURUSD");
        layout->addWidget(entry);
        layout->addWidget(sl);
        auto window = host(column);
        // The two fields sit in different rows, so their own x() values have different origins;
        // mapping both to the shared column makes them comparable.
        QCOMPARE(entry->field()->mapTo(column, QPoint()).x(),
                 sl->field()->mapTo(column, QPoint()).x());
        // Pins the position itself as well: without this, both rows could shift together and still
        // agree.
        QCOMPARE(entry->field()->x(), checkColumn + labelColumn);
    }
};

BRENVOX_TEST_MAIN(TestTicketInputs)

} // namespace ticket_inputs_suite

#include "tst_ticket_inputs.moc"
