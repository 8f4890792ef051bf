// The trades table's edit dialogs, price input rows, P&L previews and close-all chooser,
// offscreen against the stand-in: what they send, what they refuse, what they preview.

#include "support/suite_registry.h"
#include "trades_fixture.h"
#include "widgets/snack_bar.h"

#include "providers/desktop_account_state.h"
#include "screens/desktop/trades/close_all_dialog.h"
#include "screens/desktop/trades/trade_edit_dialogs.h"
#include "screens/desktop/trades/trades_kit.h"
#include "services/api_service.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>

namespace trade_dialogs_suite {

using namespace trades_testing;
using namespace trades_table;

namespace {

const QString kOpen = QStringLiteral("/trades/open");
const QString kPending = QStringLiteral("/trades/pending");
// A bare status without data is all the dialogs need in order to treat an edit or a close as done.
const QString kOk = QStringLiteral("{\"status\":\"ok\"}");

// Works through key events, so the field's filter, preview and refusal react as they do for a
// user. The separate Backspace matters when the text is empty: keyClicks() then sends nothing, and
// the old content would otherwise stay.
void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

} // namespace

class TestTradeDialogs : public QObject {
    Q_OBJECT

    TradesFixture f;

    // Opens the modify dialog of the first row of the active grid.
    template <class Dialog> Dialog* openEditor(TradesGrid* grid, int modifyColumn) {
        // The column is that of the modify icon: 10 in the positions grid, 7 in the orders grid.
        // The dialog is looked up as a descendant of the window, and the result is null when the
        // click opened none, so callers check it first. Draining the events lets a new dialog take
        // its layout before it is clicked.
        TradesFixture::clickCell(grid, 0, modifyColumn);
        Dialog* dialog = f.window->findChild<Dialog*>();
        if (dialog)
            testing::drainEvents();
        return dialog;
    }

    // Serves the given row as the list of open positions and opens its editor. The answer must be
    // queued before showTable(), whose first poll uses it up. Null means that the table did not
    // come up or the dialog did not open.
    OpenTradeEditDialog* showPosition(const char* row) {
        f.serve(kOpen, rowsOf(row));
        if (!f.showTable())
            return nullptr;
        return openEditor<OpenTradeEditDialog>(f.table->positionsGrid(), 10);
    }

    // The QPointer turns null when the object is destroyed, so this waits for the deletion itself
    // and not for the dialog to be hidden. The object must still exist when the call is made. Five
    // seconds leave room for a dialog that closes only after its answer has arrived.
    bool gone(QObject* dialog) {
        QPointer<QObject> p(dialog);
        return QTest::qWaitFor([&] { return p.isNull(); }, 5000);
    }

private slots:
    void initTestCase() { QVERIFY(f.startSuite(71)); }
    // Runs after each test, a failed one too. The table goes first, along with any dialog still
    // open in its window, so that no widget is left using the run that finish() ends.
    void cleanup() {
        f.closeTable();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Open-position dialog --------------------------------------------------------------------

    void setAndRemoveAStopLossOnTheStandIn() {
        QVERIFY(f.freshSignedIn());
        const qint64 account = f.accountId("STANDARD");
        f.sim->setPrice("EURUSD", 1.1);
        QVERIFY(testing::await(ApiService::instance().openTrade(account, "EURUSD", "BUY", 0.10,
                                                                std::nullopt, std::nullopt)));
        QVERIFY(f.showTable());
        QCOMPARE(f.table->openTrades().size(), 1);
        const QString id = trades_table::idOf(f.table->openTrades()[0].toObject());

        auto* dialog = openEditor<OpenTradeEditDialog>(f.table->positionsGrid(), 10);
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), "Modify Trade #" + id);
        // The open price comes from the table's own row, so the summary is compared with the
        // actual fill and not with an assumed 1.1.
        const double open = trades_table::number(f.table->openTrades()[0].toObject(), "open_price");
        QCOMPARE(dialog->summary(), "EURUSD  BUY  0.10 lots  Open " + price(open, 5));
        // No level yet: the fields open empty.
        QCOMPARE(dialog->slRow()->edit()->text(), QString());
        retype(dialog->slRow()->edit(), "1.09000");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(gone(dialog));
        QTRY_COMPARE(f.snack(), QStringLiteral("Trade updated"));
        // The untouched take-profit is left out of the body, and the typed 1.09000 goes out as the
        // number 1.09.
        QCOMPARE(f.sim->lastRequest("/trades/modify")["body"].toString(),
                 QString("{\"tradeId\":\"%1\",\"sl\":1.09}").arg(id));
        // The list has to be read again after the save; the next dialog takes its level from this
        // row.
        QTRY_COMPARE(trades_table::level(f.table->openTrades()[0].toObject(), "sl"),
                     std::optional<double>(1.09));

        dialog = openEditor<OpenTradeEditDialog>(f.table->positionsGrid(), 10);
        QVERIFY(dialog);
        // The stored 1.09 comes back with the five decimals EURUSD is quoted in.
        QCOMPARE(dialog->slRow()->edit()->text(), QStringLiteral("1.09000"));
        QTest::mouseClick(dialog->slRow()->removeButton(), Qt::LeftButton);
        QCOMPARE(dialog->slRow()->edit()->text(), QString());
        QVERIFY(dialog->slPreview()->isEmptyLine());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(gone(dialog));
        // Removing a level the position had sends an explicit 0; leaving the key out would mean
        // "unchanged". The body is awaited before the message, because the earlier save showed the
        // same words and only the body tells the two apart.
        QTRY_COMPARE(f.sim->lastRequest("/trades/modify")["body"].toString(),
                     QString("{\"tradeId\":\"%1\",\"sl\":0}").arg(id));
        QTRY_COMPARE(f.snack(), QStringLiteral("Trade updated"));
        // Asked of the back end directly, so the result does not depend on the table's refresh.
        // The removed level reads as none, not as a price of 0.
        const auto stored = testing::await(ApiService::instance().getOpenTrades(account));
        QVERIFY(stored);
        QCOMPARE(trades_table::level(stored->at(0).toObject(), "sl"), std::nullopt);
    }

    // A price with more decimals than the symbol has is previewed and sent as the symbol quotes it.
    void pricesGoOutWithTheSymbolsDigits() {
        QVERIFY(f.freshSignedIn());
        const qint64 account = f.accountId("STANDARD");
        f.sim->setPrice("EURUSD", 1.1);
        QVERIFY(testing::await(ApiService::instance().openTrade(account, "EURUSD", "BUY", 1.0,
                                                                std::nullopt, std::nullopt)));
        QVERIFY(f.showTable());
        const QString id = trades_table::idOf(f.table->openTrades()[0].toObject());
        auto* dialog = openEditor<OpenTradeEditDialog>(f.table->positionsGrid(), 10);
        QVERIFY(dialog);
        // The reference: a price that already has the symbol's five decimals.
        retype(dialog->slRow()->edit(), "1.09601");
        const QString previewAtFiveDigits = dialog->slPreview()->text();
        QVERIFY(!previewAtFiveDigits.isEmpty());
        // Rounds to 1.09601. At one lot the surplus digits are worth about $0.23 (0.0000023 times
        // 100000), so a preview worked out from the unrounded text would show another amount.
        retype(dialog->slRow()->edit(), "1.0960123456789");
        QCOMPARE(dialog->slPreview()->text(), previewAtFiveDigits);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sim->lastRequest("/trades/modify")["body"].toString(),
                     QString("{\"tradeId\":\"%1\",\"sl\":1.09601}").arg(id));
    }

    void refusals_data() {
        QTest::addColumn<QString>("sl");
        QTest::addColumn<QString>("tp");
        QTest::addColumn<QString>("message");
        QTest::newRow("a lone dot") << "."
                                    << ""
                                    << "Invalid Stop Loss price";
        QTest::newRow("two dots") << "1..2"
                                  << ""
                                  << "Invalid Stop Loss price";
        // The stop-loss is checked first and ends the save, so the take-profit shows no message of
        // its own yet.
        QTest::newRow("both invalid: only the stop-loss") << "."
                                                          << "."
                                                          << "Invalid Stop Loss price";
        // A typed 0 is refused as a price; a level is taken away by emptying its field.
        QTest::newRow("zero take-profit") << ""
                                          << "0"
                                          << "Invalid Take Profit price";
    }
    void refusals() {
        QFETCH(QString, sl);
        QFETCH(QString, tp);
        QFETCH(QString, message);
        QVERIFY(f.freshSignedIn());
        // Levels of 0 in the row mean none, so both fields open empty.
        auto* dialog = showPosition("[{'id':42,'symbol':'EURUSD','side':'BUY','volume_lots':0.1,"
                                    "'open_price':1.1,'sl':0,'tp':0}]");
        QVERIFY(dialog);
        retype(dialog->slRow()->edit(), sl);
        retype(dialog->tpRow()->edit(), tp);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // Under its own field, inside the dialog, and nothing over the window.
        PriceInputRow* row = message.contains("Stop Loss") ? dialog->slRow() : dialog->tpRow();
        // The message itself names the field, which is how the test finds the row that should
        // carry it.
        QCOMPARE(row->refusal(), message);
        QVERIFY(row->findChild<QLabel*>("refusal")->isVisible());
        QVERIFY(!SnackBar::current(f.window.get()));
        // The dialog stays with what was typed; nothing went out.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->slRow()->edit()->text(), sl);
        // Each test has a fresh run, so an empty last request means that nothing was sent to this
        // path at all.
        QVERIFY(f.sim->lastRequest("/trades/modify").isEmpty());
        // It stays until its field is changed.
        QTest::keyClicks(row == dialog->slRow() ? dialog->tpRow()->edit() : dialog->slRow()->edit(),
                         "1");
        QCOMPARE(row->refusal(), message);
        // One key in its own field is enough to clear the refusal, even when the text is still no
        // price: "1..2" becomes "1..21". The message follows the edit and is judged again on the
        // next Save.
        QTest::keyClicks(row->edit(), "1");
        QCOMPARE(row->refusal(), QString());
    }

    // The ticket's filter: a decimal comma shows as the point that is sent, and nothing else is
    // taken out of what is typed or pasted: a text that is no price is refused as typed.
    void typingKeepsWhatIsTyped() {
        QVERIFY(f.freshSignedIn());
        auto* dialog = showPosition("[{'id':42,'symbol':'EURUSD','side':'BUY','volume_lots':0.1,"
                                    "'open_price':1.1}]");
        QVERIFY(dialog);
        QLineEdit* edit = dialog->slRow()->edit();
        retype(edit, "1,2");
        QCOMPARE(edit->text(), QStringLiteral("1.2"));
        // Pasted in front of "1.2", the text becomes one long string that is no price. The sign
        // and the letters must stay visible, since dropping them would quietly turn it into a
        // different number.
        QGuiApplication::clipboard()->setText("-5abc");
        edit->setCursorPosition(0);
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("-5abc1.2"));
        // A text that is no price gets no preview, not an amount worked out from its readable
        // part.
        QVERIFY(dialog->slPreview()->isEmptyLine());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(dialog->slRow()->refusal(), QStringLiteral("Invalid Stop Loss price"));
        QVERIFY(f.sim->lastRequest("/trades/modify").isEmpty());
        // A level saved untouched at its 0 opens empty and "Save SL/TP" sends the id alone.
        dialog->slRow()->edit()->clear();
        // Queued before the click, because an injected answer goes to the next request on the
        // path.
        f.serveBody("/trades/modify", 200, kOk);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sim->lastRequest("/trades/modify")["body"].toString(),
                     QStringLiteral("{\"tradeId\":\"42\"}"));
    }

    void steppers() {
        QVERIFY(f.freshSignedIn());
        // USDJPY has three decimals and a step of 0.010, the same step the ticket's price field
        // uses.
        auto* dialog = showPosition("[{'id':42,'symbol':'USDJPY','side':'BUY','volume_lots':1,"
                                    "'open_price':150}]");
        QVERIFY(dialog);
        PriceInputRow* row = dialog->tpRow();
        QTest::mouseClick(row->plusButton(), Qt::LeftButton);
        QCOMPARE(row->edit()->text(), QStringLiteral("0.010"));
        QTest::mouseClick(row->minusButton(), Qt::LeftButton);
        QCOMPARE(row->edit()->text(), QStringLiteral("0.000"));
        // From zero, minus gives one step again, as it does in the ticket: zero counts as an empty
        // field.
        QTest::mouseClick(row->minusButton(), Qt::LeftButton);
        QCOMPARE(row->edit()->text(), QStringLiteral("0.010"));
        // 151.5 plus 0.010, padded to the symbol's three decimals.
        retype(row->edit(), "151.5");
        QTest::mouseClick(row->plusButton(), Qt::LeftButton);
        QCOMPARE(row->edit()->text(), QStringLiteral("151.510"));
        QCOMPARE(row->edit()->cursorPosition(), int(row->edit()->text().size()));
        // One step more would be 1000000000000.005, so the result is held at 10^12.
        retype(row->edit(), "999999999999.995");
        QTest::mouseClick(row->plusButton(), Qt::LeftButton);
        QCOMPARE(row->edit()->text(), QStringLiteral("1000000000000.000"));
    }

    void partialClose_data() {
        QTest::addColumn<double>("volume");
        QTest::addColumn<int>("percent"); // 0: type the volume written
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("outcome"); // the refusal, or the body sent
        QTest::addColumn<QString>("limits");  // the instrument's volumes; empty: the stand-in's
        QTest::newRow("half of 0.10") << 0.10 << 50 << "0.05"
                                      << "{\"tradeId\":\"42\",\"closeVolume\":0.05}" << QString();
        // A partial close has to leave something open, so the full volume is refused as well.
        QTest::newRow("the whole volume") << 0.10 << 0 << "0.10"
                                          << "Volume must be less than 0.10" << QString();
        // A share rounds down to the lot step, and is at least one step.
        QTest::newRow("a quarter of 0.10")
            << 0.10 << 25 << "0.02"
            << "{\"tradeId\":\"42\",\"closeVolume\":0.02}" << QString();
        // 0.0525 falls to 0.05.
        QTest::newRow("three quarters of 0.07")
            << 0.07 << 75 << "0.05"
            << "{\"tradeId\":\"42\",\"closeVolume\":0.05}" << QString();
        // A quarter is 0.0025, which rounds down to nothing and is raised to one step of 0.01.
        // That is the whole position, so the button fills the field but the close is refused.
        QTest::newRow("a quarter of 0.01") << 0.01 << 25 << "0.01"
                                           << "Volume must be less than 0.01" << QString();
        QTest::newRow("half of 0.01") << 0.01 << 50 << "0.01"
                                      << "Volume must be less than 0.01" << QString();
        // The volumes the back end refuses are refused here, as the ticket refuses them.
        const QString fine = "Volume must be 0.01 to 100.00 lots in steps of 0.01";
        // 0.015 is less than the position and above the minimum, so the step is the only rule it
        // breaks.
        QTest::newRow("half a lot step") << 0.10 << 0 << "0.015" << fine << QString();
        QTest::newRow("a tenth of the minimum") << 0.10 << 0 << "0.001" << fine << QString();
        // An instrument traded in tenths: its shares and checks go by its step.
        const QString tenths = "{\"min_lot\":0.1,\"max_lot\":50,\"lot_step\":0.1}";
        // A quarter is 0.25; with a step of 0.1 it falls to 0.2, shown with two decimals but sent
        // as 0.2.
        QTest::newRow("a quarter of 1.00 in tenths")
            << 1.0 << 25 << "0.20"
            << "{\"tradeId\":\"42\",\"closeVolume\":0.2}" << tenths;
        // The same 0.25 typed by hand is refused, not rounded: only the percent buttons adjust a
        // volume.
        QTest::newRow("0.25 in tenths")
            << 1.0 << 0 << "0.25"
            << "Volume must be 0.10 to 50.00 lots in steps of 0.10" << tenths;
    }
    void partialClose() {
        QFETCH(double, volume);
        QFETCH(int, percent);
        QFETCH(QString, written);
        QFETCH(QString, outcome);
        QFETCH(QString, limits);
        QVERIFY(f.freshSignedIn());
        if (!limits.isEmpty())
            f.serveBody("/app/instruments/EURUSD/details", 200,
                        "{\"status\":\"ok\",\"data\":" + limits + "}");
        f.serve(kOpen, QJsonArray{QJsonObject{{"id", 42},
                                              {"symbol", "EURUSD"},
                                              {"side", "BUY"},
                                              {"volume_lots", volume},
                                              {"open_price", 1.1}}});
        QVERIFY(f.showTable());
        auto* dialog = openEditor<OpenTradeEditDialog>(f.table->positionsGrid(), 10);
        QVERIFY(dialog);
        // The instrument's volumes are read as the dialog opens.
        QTRY_VERIFY(f.scope->notifier(instrumentDetailsProvider).want("EURUSD"));
        // By now the limits have arrived. Pressing a percent button earlier could round by another
        // step, giving 0.25 where the tenths instrument expects 0.20.
        if (percent > 0)
            QTest::mouseClick(dialog->percentButton(percent), Qt::LeftButton);
        else
            retype(dialog->partialRow()->edit(), written);
        // A percent button only fills the field; nothing is sent until the close button is
        // pressed.
        QCOMPARE(dialog->partialRow()->edit()->text(), written);
        f.serveBody("/trades/close-partial", 200, kOk);
        QTest::mouseClick(dialog->closePartialButton(), Qt::LeftButton);
        // An outcome that starts with a brace is the body expected at the back end; anything else
        // is the refusal expected under the field. In the second case the answer queued above
        // stays unused.
        if (outcome.startsWith('{')) {
            QVERIFY(gone(dialog));
            QTRY_COMPARE(f.snack(), QStringLiteral("Partial close done"));
            QCOMPARE(f.sim->lastRequest("/trades/close-partial")["body"].toString(), outcome);
        } else {
            QCOMPARE(dialog->partialRow()->refusal(), outcome);
            QVERIFY(f.sim->lastRequest("/trades/close-partial").isEmpty());
        }
    }

    void previews_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tone");
        // A SELL of one lot opened at 1.1 and stopped at 1.105 loses 0.005 times 100000, that is
        // $500.
        QTest::newRow("a loss") << "1.10500"
                                << "If SL hit: \u2212$500.00"
                                << "negative";
        // Exactly zero counts as a gain: plus sign and positive colour.
        QTest::newRow("exactly 0") << "1.1"
                                   << "If SL hit: +$0.00"
                                   << "positive";
        // A stop loss can lock in a profit: 1.09 is below the open price yet above the market of
        // 1.05, so it is a valid level for a SELL and worth 0.01 times 100000.
        QTest::newRow("a gain") << "1.09"
                                << "If SL hit: +$1000.00"
                                << "positive";
        QTest::newRow("unparsable") << "."
                                    << ""
                                    << "";
        // A SELL's stop loss below the market would be hit at once: no gain is shown for it.
        QTest::newRow("wrong side") << "1.0"
                                    << "If SL hit: SL must be above market "
                                    << "wrong";
    }
    void previews() {
        QFETCH(QString, level);
        QFETCH(QString, text);
        QFETCH(QString, tone);
        QVERIFY(f.freshSignedIn());
        // The market well below every level but the wrong one.
        f.sim->setPrice("EURUSD", 1.05);
        auto* dialog = showPosition("[{'id':42,'symbol':'EURUSD','side':'SELL','volume_lots':1,"
                                    "'open_price':1.1}]");
        QVERIFY(dialog);
        // The wrong-side check compares the level with the market, so the quote has to be in the
        // feed before anything is typed.
        QTRY_VERIFY(f.scope->read(marketFeedProvider).valueOr({}).contains("EURUSD"));
        retype(dialog->slRow()->edit(), level);
        PnlPreview* preview = dialog->slPreview();
        if (tone == "wrong") {
            // Only the two ends are compared, as the market price between them comes from the
            // feed.
            QVERIFY2(preview->text().startsWith(text) && preview->text().endsWith(" for SELL"),
                     qPrintable(preview->text()));
            QCOMPARE(preview->color(), AppColors::current().negative);
            // Save refuses it under the field, with the same words.
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
            // The preview's lead-in is cut off; the rest must match the refusal word for word.
            QCOMPARE(dialog->slRow()->refusal(),
                     preview->text().mid(QString("If SL hit: ").size()));
            QVERIFY(f.sim->lastRequest("/trades/modify").isEmpty());
            return;
        }
        QCOMPARE(preview->text(), text);
        if (tone.isEmpty()) {
            // An empty preview shrinks to a two-pixel gap and takes up no line of text.
            QCOMPARE(preview->height(), 2);
        } else {
            QCOMPARE(preview->color(), tone == "negative" ? AppColors::current().negative
                                                          : AppColors::current().positive);
        }
    }

    void previewWithoutARate() {
        QVERIFY(f.freshSignedIn());
        // No quote of GBPUSD yet (the feed does not watch EURGBP's conversion pair in this test).
        auto* dialog = showPosition("[{'id':42,'symbol':'EURGBP','side':'BUY','volume_lots':1,"
                                    "'open_price':0.85}]");
        QVERIFY(dialog);
        // 0.85 less 0.84 on one lot is 1000 pounds, the profit currency of EURGBP, so a dollar
        // figure needs the GBPUSD rate.
        retype(dialog->slRow()->edit(), "0.84");
        const QString text = dialog->slPreview()->text();
        // Either a converted figure once GBPUSD is quoted, or the dash: never pounds as dollars.
        QVERIFY2(text == QStringLiteral("If SL hit: —") || text.startsWith("If SL hit: \u2212$"),
                 qPrintable(text));
        // The unconverted 1000 with a dollar sign in front would pass the check above, so it is
        // ruled out separately.
        QVERIFY(text != QStringLiteral("If SL hit: \u2212$1000.00"));
    }

    // --- Pending-order dialog --------------------------------------------------------------------

    void pendingEntryEmptied() {
        QVERIFY(f.freshSignedIn());
        // With half a lot, the 0.01 between entry and stop loss is worth $500, the figure the
        // preview shows below. A pending order has no open price, so the entry takes its place.
        f.serve(kPending, rowsOf("[{'id':101,'symbol':'EURUSD','order_type':'LIMIT','side':'BUY',"
                                 "'volume_lots':0.5,'entry_price':1.05,'sl':1.04}]"));
        QVERIFY(f.showTable());
        // The positions tab is in front when the table opens; the orders grid has to be brought up
        // before its cells can be clicked.
        f.table->setActiveTab(DesktopTradesTable::Tab::pending);
        auto* dialog = openEditor<PendingOrderEditDialog>(f.table->ordersGrid(), 7);
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Modify Pending #101"));
        QCOMPARE(dialog->summary(), QStringLiteral("EURUSD  LIMIT  0.50 lots"));
        QCOMPARE(dialog->entryRow()->edit()->text(), QStringLiteral("1.05000"));
        QCOMPARE(dialog->slPreview()->text(), QStringLiteral("If SL hit: \u2212$500.00"));
        // Levels can be removed, an entry price cannot, so this row has no such button.
        QVERIFY(!dialog->entryRow()->removeButton());

        retype(dialog->entryRow()->edit(), ".");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(dialog->entryRow()->refusal(), QStringLiteral("Invalid entry price"));

        // An empty entry is treated differently from an unreadable one: it is accepted and leaves
        // the order's entry as it is. The previews go blank because they have no price to measure
        // from.
        dialog->entryRow()->edit()->clear();
        QVERIFY(dialog->slPreview()->isEmptyLine());
        QVERIFY(dialog->tpPreview()->isEmptyLine());
        f.serveBody("/trades/modify-pending", 200, kOk);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(gone(dialog));
        QTRY_COMPARE(f.snack(), QStringLiteral("Order updated"));
        // The entry key is missing, while the stop loss is sent although nobody touched it.
        QCOMPARE(f.sim->lastRequest("/trades/modify-pending")["body"].toString(),
                 QStringLiteral("{\"orderId\":\"101\",\"sl\":1.04}"));
    }

    // A level on the wrong side of the entry it would go with is refused under its own field on
    // Save, as the position dialog does against the market, and nothing is sent.
    void pendingWrongSideRefusedOnSave_data() {
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("sl");
        QTest::addColumn<QString>("tp");
        QTest::addColumn<QString>("slRefusal");
        QTest::addColumn<QString>("tpRefusal");
        QTest::newRow("buy: stop loss above the entry") << "BUY"
                                                        << "1.05000"
                                                        << "1.06"
                                                        << ""
                                                        << "SL must be below entry 1.05000 for BUY"
                                                        << "";
        // Both levels are judged in one Save and each gets its own message, unlike unreadable
        // prices in the position dialog, where the first one ends the check.
        QTest::newRow("buy: both wrong") << "BUY"
                                         << "1.05000"
                                         << "1.06"
                                         << "1.04"
                                         << "SL must be below entry 1.05000 for BUY"
                                         << "TP must be above entry 1.05000 for BUY";
        // The kept stop loss of 1.04 is judged against the typed entry, not the order's.
        QTest::newRow("buy: entry moved below the stop loss")
            << "BUY"
            << "1.03"
            << "1.04"
            << ""
            << "SL must be below entry 1.03000 for BUY"
            << "";
        // For a SELL the sides swap: the take-profit belongs below the entry and the stop loss
        // above it.
        QTest::newRow("sell: take profit above the entry")
            << "SELL"
            << "1.05000"
            << ""
            << "1.06"
            << ""
            << "TP must be below entry 1.05000 for SELL";
    }
    void pendingWrongSideRefusedOnSave() {
        QFETCH(QString, side);
        QFETCH(QString, entry);
        QFETCH(QString, sl);
        QFETCH(QString, tp);
        QFETCH(QString, slRefusal);
        QFETCH(QString, tpRefusal);
        QVERIFY(f.freshSignedIn());
        const QByteArray rows = "[{'id':101,'symbol':'EURUSD','order_type':'LIMIT','side':'" +
                                side.toUtf8() + "','volume_lots':0.5,'entry_price':1.05}]";
        f.serve(kPending, rowsOf(rows.constData()));
        QVERIFY(f.showTable());
        f.table->setActiveTab(DesktopTradesTable::Tab::pending);
        auto* dialog = openEditor<PendingOrderEditDialog>(f.table->ordersGrid(), 7);
        QVERIFY(dialog);
        // All three fields are retyped, so an empty column leaves its field empty. The refusals
        // quote the entry as typed here, written with five decimals: "1.03" appears as 1.03000.
        retype(dialog->entryRow()->edit(), entry);
        retype(dialog->slRow()->edit(), sl);
        retype(dialog->tpRow()->edit(), tp);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // Both rows are compared each time, so an empty expectation proves that the correct level
        // was not refused along with the wrong one.
        QCOMPARE(dialog->slRow()->refusal(), slRefusal);
        QCOMPARE(dialog->tpRow()->refusal(), tpRefusal);
        // The refusal comes before any request, so the dialog must not be left waiting for an
        // answer.
        QVERIFY(!dialog->isBusy());
        QVERIFY(f.sim->lastRequest("/trades/modify-pending").isEmpty());
    }

    // The dialog waits for the answer with a spinner; a refusal shows in it and keeps what was
    // typed, so the user can correct it.
    void refusedModifyStaysInTheDialog() {
        QVERIFY(f.freshSignedIn());
        auto* dialog = showPosition("[{'id':42,'symbol':'EURUSD','side':'BUY','volume_lots':0.1,"
                                    "'open_price':1.1}]");
        QVERIFY(dialog);
        // Tells whether the dialog still exists without touching it, which the raw pointer could
        // not do after a deletion.
        QPointer<OpenTradeEditDialog> alive(dialog);
        retype(dialog->tpRow()->edit(), "1.2");
        const qint64 hold = f.sim->hold("/trades/modify", "POST", 1);
        f.serveBody("/trades/modify", 400,
                    QStringLiteral("{\"status\":\"error\",\"error\":\"Invalid take profit\"}"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(hold));
        QVERIFY(alive);
        QVERIFY(dialog->isBusy());
        QVERIFY(dialog->findChild<QWidget*>("dialogSpinner")->isVisible());
        // While the answer is pending, Save is disabled, so a second click cannot send the change
        // twice.
        QVERIFY(!dialog->saveButton()->isEnabled());
        // Exactly one request was waiting, so a single click sent a single request.
        QCOMPARE(f.sim->release(hold), 1);
        QTRY_VERIFY(!dialog->isBusy());
        QVERIFY(alive);
        // Inside the dialog, under the field it names, in the failure colour; no timer of the
        // dialog can take it away, so it is as readable seconds later as now.
        QLabel* refusal = dialog->tpRow()->findChild<QLabel*>("refusal");
        QVERIFY(refusal && refusal->isVisible());
        QCOMPARE(refusal->text(), QStringLiteral("Invalid take profit"));
        QCOMPARE(refusal->palette().color(QPalette::WindowText), AppColors::current().negative);
        QVERIFY(!SnackBar::current(dialog));
        // A poll's worth of the clock later it is still there.
        QVERIFY(f.pollOnce());
        QVERIFY(refusal->isVisible());
        QCOMPARE(dialog->tpRow()->refusal(), QStringLiteral("Invalid take profit"));
        // The typed price is still there and Save works again, so the user can correct the value
        // and retry in the same dialog.
        QCOMPARE(dialog->tpRow()->edit()->text(), QStringLiteral("1.2"));
        QVERIFY(dialog->saveButton()->isEnabled());
    }

    void clickOutsideCloses() {
        QVERIFY(f.freshSignedIn());
        auto* dialog = showPosition("[{'id':42,'symbol':'EURUSD','side':'BUY','volume_lots':0.1,"
                                    "'open_price':1.1}]");
        QVERIFY(dialog);
        ui_kit::DialogSurface* surface = dialog->surface();
        // The surface lies behind the dialog's panel, and a point three pixels from its corner is
        // clear of the panel. Such a click dismisses the dialog without saving.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(gone(dialog));
        QVERIFY(f.sim->lastRequest("/trades/modify").isEmpty());
    }

    // --- Close-all chooser -----------------------------------------------------------------------

    void chooserGroupsAndASequentialRun() {
        QVERIFY(f.freshSignedIn());
        // Two winners and one loser over two symbols: the groups below add up to 12, 15 and -3.
        f.serve(kOpen, rowsOf("[{'id':42,'symbol':'EURUSD','side':'BUY','profit':10},"
                              "{'id':43,'symbol':'EURUSD','side':'BUY','profit':5},"
                              "{'id':44,'symbol':'GBPUSD','side':'BUY','profit':-3}]"));
        QVERIFY(f.showTable());
        auto* closeAll = f.table->findChild<QAbstractButton*>("closeAllButton");
        QTest::mouseClick(closeAll, Qt::LeftButton);
        auto* chooser = f.window->findChild<CloseAllDialog*>();
        QVERIFY(chooser);
        // The positions are all buys, so no choice by side is offered; a list with a sell in it
        // does get one, as chooserReports() uses. Symbols carry the number of their positions.
        QCOMPARE(chooser->shownChoices(),
                 (QStringList{"Close All", "Close Profitable", "Close Losing", "EURUSD (2)",
                              "GBPUSD (1)"}));
        // A reference into the chooser, valid only while it is open, so the totals are read before
        // a choice is clicked.
        const CloseSnapshot& s = chooser->snapshot();
        QCOMPARE(tradeCount(int(s.all.positions.size())) + ' ' + signedMoney(s.all.sum),
                 QStringLiteral("3 trades +$12.00"));
        QCOMPARE(tradeCount(int(s.profitable.positions.size())) + ' ' +
                     signedMoney(s.profitable.sum),
                 QStringLiteral("2 trades +$15.00"));
        QCOMPARE(tradeCount(int(s.losing.positions.size())) + ' ' + signedMoney(s.losing.sum),
                 QStringLiteral("1 trade $-3.00"));

        // The first close is held: the second waits for its answer.
        shared_state_testing::RequestCounter closes(*f.sim, "/trades/close");
        // The delay of a second and a half keeps the first close unanswered long enough to see
        // that the second has not been sent.
        closes.answer(200, kOk, 1500);
        closes.answer(200, kOk);
        QTest::mouseClick(chooser->choice("Close Profitable"), Qt::LeftButton);
        QVERIFY(gone(chooser));
        QTRY_COMPARE(closes.seen(), 1);
        // The run belongs to the table and goes on after the chooser is gone.
        QVERIFY(f.table->isClosingAll());
        QCOMPARE(closeAll->text(), QStringLiteral("Closing..."));
        // Still one request although two positions were chosen: the closes go out one after
        // another, not together.
        QCOMPARE(closes.seen(), 1);
        // While the run lasts, "Close All" opens nothing.
        QTest::mouseClick(closeAll, Qt::LeftButton);
        QVERIFY(!f.window->findChild<CloseAllDialog*>());
        QTRY_COMPARE(f.snack(), QStringLiteral("Closed 2 profitable positions"));
        QCOMPARE(closes.seen(), 2);
        // 43 is the last one closed: the winners go in list order, 42 and then 43, and the losing
        // 44 is left alone.
        QCOMPARE(f.sim->lastRequest("/trades/close")["body"].toString(),
                 QStringLiteral("{\"tradeId\":\"43\"}"));
        // The button is usable again only after the last answer, with the count already reported.
        QVERIFY(!f.table->isClosingAll());
        QCOMPARE(closeAll->text(), QStringLiteral("Close All"));
    }

    void chooserReports_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("statuses"); // the answers in order: o = ok, x = refused
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("ok");
        QTest::newRow("every position") << "Close All"
                                        << "ooo"
                                        << "Closed 3 positions" << true;
        // A refusal in the middle does not stop the run: the third position is still closed, which
        // gives two closed and one failed.
        QTest::newRow("one refusal among three") << "Close All"
                                                 << "oxo"
                                                 << "Closed 2, failed 1" << false;
        // The chip is addressed by its symbol without the count, and the report uses the singular
        // for one position.
        QTest::newRow("a symbol chip with one position") << "GBPUSD"
                                                         << "o"
                                                         << "Closed 1 GBPUSD position" << true;
        // Only position 44 is a sell, so one answer is enough.
        QTest::newRow("the sells") << "SELLs"
                                   << "o"
                                   << "Closed 1 sell position" << true;
    }
    void chooserReports() {
        QFETCH(QString, choice);
        QFETCH(QString, statuses);
        QFETCH(QString, report);
        QFETCH(bool, ok);
        QVERIFY(f.freshSignedIn());
        f.serve(kOpen, rowsOf("[{'id':42,'symbol':'EURUSD','side':'BUY','profit':10},"
                              "{'id':43,'symbol':'EURUSD','side':'BUY','profit':5},"
                              "{'id':44,'symbol':'GBPUSD','side':'SELL','profit':-3}]"));
        QVERIFY(f.showTable());
        QTest::mouseClick(f.table->findChild<QAbstractButton*>("closeAllButton"), Qt::LeftButton);
        auto* chooser = f.window->findChild<CloseAllDialog*>();
        QVERIFY(chooser);
        // One answer is queued for each letter, and each serves a single request. As the closes go
        // out one at a time, the nth letter answers the nth position.
        for (const QChar s : statuses)
            f.serveBody("/trades/close", s == 'o' ? 200 : 400,
                        s == 'o' ? kOk
                                 : QStringLiteral("{\"status\":\"error\",\"error\":\"No such\"}"));
        QTest::mouseClick(chooser->choice(choice), Qt::LeftButton);
        QTRY_COMPARE(f.snack(), report);
        // A single failure is enough to turn the whole report to the negative colour, even when
        // other positions were closed.
        QCOMPARE(f.snackColor(),
                 ok ? AppColors::current().positive : AppColors::current().negative);
    }
};

BRENVOX_TEST_MAIN(TestTradeDialogs)

} // namespace trade_dialogs_suite

#include "tst_trade_dialogs.moc"
