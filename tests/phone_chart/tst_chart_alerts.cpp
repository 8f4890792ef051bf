// Price alerts on the phone chart page offscreen at 390 x 844 against the stand-in: records read
// into alerts, the line hit test, the add dialog's presets and what it sends, refreshes on the
// hand-moved clock, the direction of a new or dragged alert, a drag that outlives a refresh
// reordering the list, and the removal from the drawer's rows.

#include "app/app_theme.h"
#include "screens/chart/chart_alerts.h"
#include "screens/chart/chart_menu_drawer.h"
#include "screens/chart/chart_screen.h"
#include "support/answer_counter.h"
#include "support/suite_registry.h"
#include "widgets/modal_dialogs.h"
#include "widgets/snack_bar.h"

#include "chart_gallery_fixture.h"
#include "shared_state/shared_state_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>

#include <functional>

namespace chart_alerts_suite {

using namespace shared_state_testing;
using phone_chart::AlertObj;

namespace {

// Opens the page's inner state to the cases. The accessors return references to the live objects,
// so a case can put in a quote or move the view without a copy to write back; yOf and priceAt are
// opposite conversions over the same current view.
class AlertsPage : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    using ChartScreen::openAddAlertDialog;
    chart_screen::TradingOverlay& overlay() { return trading_; }
    chart_screen::CandleState& quotes() { return candles_; }
    const chart_screen::DrawingsState& objects() const { return drawings_; }
    double yOf(double price) const { return viewport_.yOfPrice(view(), price); }
    double priceAt(double y) const { return viewport_.priceFromY(view(), y); }
    QRectF panel() const { return viewport_.priceRect(view()); }
    chart_screen::ViewportState& port() { return viewport_; }
    // A change made through port() shows once the page is rebuilt, so call this before relying on
    // what is displayed.
    void rebuildView() { rebuild(); }
};

// Puts an alert into one line that a data row can spell out. A missing id is written as "-", and
// an empty symbol leaves two spaces in a row.
QString alertText(const AlertObj& a) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(a.id ? QString::number(*a.id) : QStringLiteral("-"), a.symbol)
        .arg(a.price)
        .arg(a.direction);
}

} // namespace

// The first cases check plain rules without a page. The others call show() for a signed-in page,
// change alerts by mouse, dialog or API, and move the clock for the page to read the list again.
// The fixture is started once for the suite, while init and cleanup frame every case with a fresh
// run.
class TestChartAlerts : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    // Built by show() and dropped in cleanup, so it is null in the cases that test rules alone.
    std::unique_ptr<AlertsPage> page;

    // Signs in first, since the page is opened for that user. It returns true once candles are
    // there, which lastClose() and the price to pixel conversions need.
    bool show() {
        if (!f.signIn())
            return false;
        page = std::make_unique<AlertsPage>("EURUSD");
        page->resize(390, 844);
        page->show();
        return QTest::qWaitFor([&] { return !page->candles().candles.isEmpty(); }, 10000);
    }
    // Requires a candle in the list, so a case must have passed show().
    double lastClose() const { return page->candles().candles.last().close; }
    // Creates an alert on the stand-in and waits for the next refresh to bring it in.
    qint64 stored(double price, const QString& direction, const QString& symbol = "EURUSD") {
        // Returns the new id as soon as the server has answered, or 0 when the creation fails or
        // the answer has no id. The page itself learns of the alert at its next read, which the
        // cases bring about with refreshUntil.
        const auto created = testing::await(
            ApiService::instance().createAlert(f.userId(), symbol, price, direction));
        return created && *created ? json::integerOf(**created, {"id"}).value_or(0) : 0;
    }
    // The counter is set up before the clock moves, so a quick answer can't be missed, and the
    // events are drained so that the page has taken the answer in on return. Answers count
    // whatever their status: a failed read also returns true, and false means none came within the
    // wait.
    bool refresh() {
        AnswerCounter reads("/app/alerts");
        f.clock->advance(std::chrono::seconds(10));
        const bool ok = QTest::qWaitFor([&] { return reads.count() > 0; }, 10000);
        testing::drainEvents();
        return ok;
    }
    // A read that left before a change may answer after it: reads again until the page shows
    // what is asked.
    bool refreshUntil(const std::function<bool()>& shown) {
        // The condition is checked after a read, so at least one refresh takes place even if it
        // already holds. It gives up after three reads, or at once when one isn't answered.
        for (int i = 0; i < 3; ++i) {
            if (!refresh())
                return false;
            if (shown())
                return true;
        }
        return false;
    }
    // The child widget that takes the chart's mouse input; the points passed to tap and mouse are
    // in its coordinates.
    QWidget* box() { return page->findChild<QWidget*>("chartBox"); }
    QPointF at(double price) { return {page->panel().center().x(), page->yOf(price)}; }
    // Follows Qt's rule for mouse events: button is the one that caused the event, held the ones
    // down after it. So a press has left in both, a move has no button but left held, and a
    // release has left as its button and none held. sendEvent delivers at once, so the page has
    // handled the step when this returns.
    void mouse(QEvent::Type type, const QPointF& p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, p, box()->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(box(), &e);
    }
    // The page doesn't settle a tap at the release but keeps it pending for a while. Waiting here
    // makes sure the selection is made before a case looks at it.
    void tap(const QPointF& p) {
        QTest::mouseClick(box(), Qt::LeftButton, {}, p.toPoint());
        QTRY_VERIFY(!page->hasPendingTap());
    }
    SnackBar* snack() { return SnackBar::current(page.get()); }
    QString snackText() { return snack() ? snack()->message() : QString(); }
    // Looks at the latest request on the path whatever its method, so a list read that follows a
    // creation on the same path would take its place.
    QJsonObject lastBody(const QString& path) {
        return parse(f.sim->lastRequest(path)["body"].toString()).toObject();
    }
    // Searched from the window, as the dialog need not be a child of the page. Null means that no
    // dialog is open, which the cases also use to wait for it to close.
    ui_kit::ConfirmDialog* dialog() {
        return page->window()->findChild<ui_kit::ConfirmDialog*>("addAlertDialog");
    }
    // Needs an open dialog, because the result of dialog() is used unchecked.
    chart_screen::AddAlertForm* form() {
        return static_cast<chart_screen::AddAlertForm*>(
            dialog()->findChild<QWidget*>("addAlertForm"));
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(109));
    }
    void init() { f.freshRun(); }
    // The page goes first, so that it is no longer polling or holding answers while the run is
    // being finished.
    void cleanup() {
        page.reset();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Rules -------------------------------------------------------------------------------

    void records_data() {
        // An id may be a number or numeric text; 'x8' is neither and leaves the alert without one.
        // The price is also read from text. Missing fields fall back to an empty symbol, a price
        // of 0 and the direction ABOVE.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("alert");
        QTest::newRow("integer id") << "{'id': 7, 'symbol': 'EURUSD', 'target_price': 1.1, "
                                       "'direction': 'BELOW'}"
                                    << "7 EURUSD 1.1 BELOW";
        QTest::newRow("text id and price")
            << "{'id': '8', 'symbol': 'EURUSD', 'target_price': '1.2'}"
            << "8 EURUSD 1.2 ABOVE";
        QTest::newRow("no id") << "{'id': 'x8', 'symbol': 'GBPUSD', 'target_price': 2}"
                               << "- GBPUSD 2 ABOVE";
        QTest::newRow("bare") << "{}"
                              << "-  0 ABOVE";
    }
    void records() {
        QFETCH(QString, record);
        QFETCH(QString, alert);
        QCOMPARE(alertText(chart_screen::alertFromRecord(parse(J(record)).toObject())), alert);
    }

    // A panel from y 0 to 500, 1 px per 0.0001 from 1.20 down.
    void lineHitTest_data() {
        // A line is hit from up to 24 px away, the limit included: y 176 is 24 from the line at
        // 200, y 175.5 is 24.5. At 212 the distances are 12 and 8, so the line at 220 wins; at 210
        // both are 10 and the earlier one is taken. At y 100 lie an alert for another symbol and
        // one written in lower case, and neither counts. The result is a position in the whole
        // list, not an id or a position among the matching alerts.
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("index");
        // 0: GBPUSD at y 100; 1: "eurusd" at y 100; 2: EURUSD at y 200; 3: EURUSD at y 220.
        QTest::newRow("24 px away") << QPointF(50, 176) << 2;
        QTest::newRow("24.5 px away") << QPointF(50, 175.5) << -1;
        QTest::newRow("nearest") << QPointF(50, 212) << 3;
        QTest::newRow("first of equals") << QPointF(50, 210) << 2;
        QTest::newRow("other symbol and case") << QPointF(50, 100) << -1;
        QTest::newRow("outside the panel") << QPointF(50, 600) << -1;
    }
    void lineHitTest() {
        QFETCH(QPointF, point);
        QFETCH(int, index);
        const QList<AlertObj> alerts{{1, "GBPUSD", 1.19, "ABOVE", {}},
                                     {2, "eurusd", 1.19, "ABOVE", {}},
                                     {3, "EURUSD", 1.18, "ABOVE", {}},
                                     {4, "EURUSD", 1.178, "ABOVE", {}}};
        // Rounded to a tenth of a pixel, because 1.20 - 1.18 is not exact in binary and a tiny
        // error would tip the 24 px limit or the tie at 210. 1.178 comes out as 2200 / 10, or 220.
        const auto yOf = [](double p) { return std::round((1.20 - p) * 100000) / 10; };
        QCOMPARE(
            chart_screen::hitTestAlertLines(point, QRectF(0, 0, 300, 500), yOf, alerts, "EURUSD"),
            index);
    }

    void presets_data() {
        // The size of one step depends on the decimals. With 5 it is 0.0001, ten times the last
        // digit, so +50 turns 1.085 into 1.09000. With 3, 2 or 1 it is the last digit itself: +50
        // adds 0.050, 0.50 or 5.0.
        QTest::addColumn<double>("base");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("5 decimals")
            << 1.085 << 5 << QStringList{"1.08000", "1.08400", "1.08600", "1.09000"};
        QTest::newRow("2 decimals")
            << 2000.0 << 2 << QStringList{"1999.50", "1999.90", "2000.10", "2000.50"};
        QTest::newRow("3 decimals")
            << 150.0 << 3 << QStringList{"149.950", "149.990", "150.010", "150.050"};
        QTest::newRow("1 decimal") << 100.0 << 1 << QStringList{"95.0", "99.0", "101.0", "105.0"};
    }
    void presets() {
        QFETCH(double, base);
        QFETCH(int, digits);
        QFETCH(QStringList, written);
        // The form works without page or server; it needs just the symbol, the base price and the
        // decimals.
        chart_screen::AddAlertForm form("EURUSD", base, digits);
        QStringList labels;
        QStringList values;
        for (QAbstractButton* preset : form.presets()) {
            labels << preset->text();
            // Pressed twice: the presets do not add up.
            QTest::mouseClick(preset, Qt::LeftButton);
            QTest::mouseClick(preset, Qt::LeftButton);
            values << form.field()->text();
        }
        // The order matters too, since addFromDialog picks its preset by position.
        QCOMPARE(labels, (QStringList{"-50", "-10", "+10", "+50"}));
        QCOMPARE(values, written);
    }

    // --- Page --------------------------------------------------------------------------------

    void addFromDialog() {
        QVERIFY(show());
        // Live bid and last price are set alike, so the dialog's starting price is the same
        // whichever of them it is taken from.
        page->quotes().liveBid = 1.085;
        page->quotes().lastPrice = 1.085;
        page->openAddAlertDialog();
        QVERIFY(dialog());
        auto* form = this->form();
        QCOMPARE(dialog()->findChild<QLabel*>("addAlertTitle")->text(),
                 QString("Alert for EURUSD"));
        QCOMPARE(form->field()->text(), QString("1.08500"));
        // Preset 2 is +10: ten steps of 0.0001 take 1.08500 to 1.08600, which lies above the
        // reference and so is sent as ABOVE.
        QTest::mouseClick(form->presets()[2], Qt::LeftButton);
        QCOMPARE(form->field()->text(), QString("1.08600"));
        QCOMPARE(dialog()->actionButton(1)->text(), QString("SET ALERT"));
        // Set up before the button is pressed, so that the answer to the creation is counted as
        // well as the read after it.
        AnswerCounter reads("/app/alerts");
        // The creation is held while its body is read: the list read follows it on the path.
        const qint64 held = f.sim->hold("/app/alerts", "POST");
        QTest::mouseClick(dialog()->actionButton(1), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        QCOMPARE(lastBody("/app/alerts"), (QJsonObject{{"userId", f.userId()},
                                                       {"symbol", "EURUSD"},
                                                       {"targetPrice", 1.086},
                                                       {"direction", "ABOVE"}}));
        // Until the release the creation has no answer, so the alert can't have reached the page's
        // list yet.
        f.sim->release(held);
        QTRY_COMPARE(page->overlay().alerts.size(), 1);
        QVERIFY(reads.count() >= 2); // the creation, then the list read again
        // The list in the page's state is not enough: the alert also has to be handed to the
        // painter, or no line would be drawn.
        QCOMPARE(page->painterInputs().alerts.size(), 1);
        QCOMPARE(page->painterInputs().alerts[0].price, 1.086);

        // Every 10 s on the clock the list is read again.
        for (int i = 0; i < 2; ++i)
            QVERIFY(refresh());

        // An empty or zero target only closes the dialog.
        RequestCounter posts(*f.sim, "/app/alerts");
        // The clock is not moved from here on, so no poll falls due and a request seen would be
        // one sent by the dialog.
        posts.arm();
        for (const char* typed : {"", "0", "abc"}) {
            page->openAddAlertDialog();
            this->form()->field()->setText(typed);
            QTest::mouseClick(dialog()->actionButton(1), Qt::LeftButton);
            QTRY_VERIFY(!dialog());
        }
        // Lets a request that was merely queued go out before the count is checked.
        testing::drainEvents();
        QCOMPARE(posts.seen(), 0);
    }

    // A definite refusal says so; a server error leaves it open whether the alert stands:
    // the page says the result is not known and reads the alerts again.
    void addRefusedOrUnknown_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("refused") << 400;
        QTest::newRow("server error") << 503;
    }
    void addRefusedOrUnknown() {
        QFETCH(int, status);
        QVERIFY(show());
        // The fault applies to a single POST, so the list read that follows an uncertain creation
        // gets a normal answer.
        QVERIFY(
            f.sim->injectFault(
                {{"path", "/app/alerts"}, {"method", "POST"}, {"status", status}, {"count", 1}}) >
            0);
        testing::AnswerCounter reads(QStringLiteral("/app/alerts"));
        page->addAlert(1.2);
        if (status == 400) {
            // After a definite refusal the user can simply try again. The red background and the 3
            // seconds set this message apart as an error.
            QTRY_COMPARE(snackText(), QString("Failed to set alert. Try again."));
            QCOMPARE(snack()->background(), QColor::fromRgba(0xFFF44336));
            QCOMPARE(snack()->options().durationMs, 3000);
        } else {
            QTRY_COMPARE(snackText(), QString("No answer from the server — checking your alerts…"));
            // The POST's answer and then the list read again.
            QTRY_VERIFY(reads.count() >= 2);
        }
        // In both cases the chart shows no alert that the server hasn't confirmed, not even for a
        // moment before the next read.
        QVERIFY(page->overlay().alerts.isEmpty());
    }

    // The reference is the last live price, else the last close; with neither nothing is sent.
    void directions() {
        QVERIFY(show());
        struct Case {
            double lastPrice;
            bool candles;
            double offset; // from the reference
            const char* direction;
        };
        // Taken once at the start, as the loop changes the page's quotes and the last case empties
        // its candles.
        const double close = lastClose();
        // A target exactly at the reference counts as ABOVE; 0.0001 under 1.085 is BELOW. A last
        // price of 0 means there is none, so the two later cases are measured from the last close.
        for (const Case& c : {Case{1.085, true, 0, "ABOVE"}, Case{1.085, true, -0.0001, "BELOW"},
                              Case{0, true, -0.001, "BELOW"}, Case{0, true, 0.001, "ABOVE"}}) {
            page->quotes().lastPrice = c.lastPrice;
            page->quotes().liveBid = c.lastPrice;
            if (!c.candles)
                page->quotes().candles.clear();
            const double reference = c.lastPrice > 0 ? c.lastPrice : close;
            const double price = reference + c.offset;
            // Once this has been awaited the list has been read again, and since the alerts of
            // earlier rounds stay on the server, the new one is the last entry.
            QVERIFY(testing::await(page->addAlert(price)));
            // As stored: the list read after the creation brings it in.
            const AlertObj& added = page->overlay().alerts.last();
            QCOMPARE(added.price, price);
            QCOMPARE(added.direction, QString(c.direction));
        }
        page->quotes().lastPrice = 0;
        page->quotes().liveBid = 0;
        page->quotes().candles.clear();
        RequestCounter posts(*f.sim, "/app/alerts");
        posts.arm();
        // 0.5 would be a valid target, so the missing reference is what stops it here: addAlert
        // finishes normally but sends nothing.
        QVERIFY(testing::await(page->addAlert(0.5)));
        testing::drainEvents();
        QCOMPARE(posts.seen(), 0);
    }

    void dragStoresDirectionById() {
        // Drags an ABOVE alert from 60 px over the market to 40 px under it while a refresh swaps
        // the two alerts. The page has to follow the alert by its id: a drag tied to position 1
        // would end up changing the GBPUSD alert.
        QVERIFY(show());
        const double last = lastClose();
        // The market holds at the last close, so a live quote during the drag cannot move the
        // reference past the drop point: set there, and frozen, since a set price walks on.
        f.sim->setPrice("EURUSD", last);
        f.sim->freeze(true);
        // A failed check leaves the function early, so the thaw is tied to the scope; otherwise
        // the market would stay frozen for the cases after this one.
        const auto thaw = qScopeGuard([this] { f.sim->freeze(false); });
        page->quotes().lastPrice = last;
        // When the last close is the view's high, 60 px above it is off the panel: the widest
        // view of the live end leaves room on both sides.
        chart_gallery::widestLiveView(page->port(), *page);
        page->rebuildView();
        QVERIFY(page->panel().adjusted(0, 100, 0, -100).contains(at(last)));
        const double above = page->priceAt(page->yOf(last) - 60);
        // Created first, so it takes position 0 and the EURUSD alert position 1. Its symbol isn't
        // the chart's, so the pointer can't hit it.
        const qint64 other = stored(1.3, "ABOVE", "GBPUSD");
        const qint64 id = stored(above, "ABOVE");
        QVERIFY(other > 0 && id > 0);
        // Both alerts must be on the page before the tap, since the selection is kept as a
        // position in this list.
        QVERIFY(refreshUntil([&] { return page->overlay().alerts.size() == 2; }));
        tap(at(above));
        QVERIFY(page->objects().selected);
        QCOMPARE(page->objects().selected->kind, phone_chart::SelectedKind::alert);
        QCOMPARE(page->objects().selected->index, 1);

        // The server answers the next read with the list reversed while the drag runs.
        const QJsonArray records =
            testing::await(ApiService::instance().getAlerts(f.userId())).value_or(QJsonArray());
        // Fetched before the prepared answer is armed; this read goes to the same path and would
        // otherwise use that answer up.
        QCOMPARE(records.size(), 2);
        RequestCounter reads(*f.sim, "/app/alerts");
        reads.answer(200, compact(QJsonObject{{"status", "success"},
                                              {"data", QJsonArray{records[1], records[0]}}}));
        reads.arm();

        const QPointF from = at(above);
        const QPointF to = at(last) + QPointF(0, 40);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // After 30 of the 100 px the alert is still above the market, so the direction can't have
        // turned when the refresh arrives.
        mouse(QEvent::MouseMove, from + QPointF(0, 30), Qt::NoButton, Qt::LeftButton);
        QVERIFY(refresh());
        // Shows that the swapped list really has come in during the drag; the selection must then
        // have moved from 1 to 0 with its alert.
        QCOMPARE(page->overlay().alerts[0].id, std::optional<qint64>(id));
        QCOMPARE(page->objects().selected->index, 0);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);

        const QString patched = QStringLiteral("/app/alerts/%1").arg(id);
        // The change goes to the path with the dragged alert's id. Waiting is needed because it is
        // sent after the release and not within it.
        QTRY_VERIFY(!f.sim->lastRequest(patched).isEmpty());
        QCOMPARE(f.sim->lastRequest(patched)["method"].toString(), QString("PATCH"));
        const QJsonObject body = lastBody(patched);
        QCOMPARE(body["direction"].toString(), QString("BELOW"));
        // The stored price is the one under the pointer at release, and it lies below the
        // reference, so the direction turns to BELOW along with it.
        QCOMPARE(body["targetPrice"].toDouble(), page->priceAt(to.y()));
        QCOMPARE(body["userId"].toInteger(), f.userId());
        // No request may have gone to the other alert, and its price on the page must be unchanged
        // at its new position 1.
        QVERIFY(f.sim->lastRequest(QStringLiteral("/app/alerts/%1").arg(other)).isEmpty());
        QCOMPARE(page->overlay().alerts[1].price, 1.3);
        QCOMPARE(page->overlay().alerts[0].direction, QString("BELOW"));
    }

    void removeFromDrawerRow() {
        // With a single alert in the list, the first row found in the drawer is certain to be its
        // own.
        QVERIFY(show());
        const qint64 id = stored(lastClose() + 0.001, "ABOVE");
        QVERIFY(id > 0);
        QVERIFY(refreshUntil([&] { return page->overlay().alerts.size() == 1; }));
        page->openMenu();
        QTRY_VERIFY(page->endDrawer());
        QWidget* row = page->endDrawer()->findChild<QWidget*>("alertRow");
        QVERIFY(row);
        // The row writes the price with five decimals, taken from the page's list and not from the
        // amount asked for.
        QCOMPARE(row->findChild<QLabel*>("alertRowText")->text(),
                 "@ " + QString::number(page->overlay().alerts[0].price, 'f', 5));
        QTest::mouseClick(row->findChild<QAbstractButton*>("alertRowRemove"), Qt::LeftButton);
        QTRY_VERIFY(page->overlay().alerts.isEmpty());
        QCOMPARE(f.sim->lastRequest(QStringLiteral("/app/alerts/%1").arg(id))["method"].toString(),
                 QString("DELETE"));
        // The drawer stays open through the removal, so its rows have to follow the list without
        // being opened again.
        QTRY_VERIFY(!page->endDrawer()->findChild<QWidget*>("alertRow"));
    }

    void failedReadEmptiesUntilNext() {
        QVERIFY(show());
        QVERIFY(stored(1.5, "ABOVE") > 0);
        QVERIFY(refreshUntil([&] { return page->overlay().alerts.size() == 1; }));
        // No method is given, and the next request on the path is the page's own poll, so exactly
        // that one read fails.
        QVERIFY(f.sim->injectFault({{"path", "/app/alerts"}, {"status", 500}, {"count", 1}}) > 0);
        // True here means that an answer came, even though it is the failure.
        QVERIFY(refresh());
        // After a failed read the page shows no alerts at all and doesn't keep the old ones; the
        // alert still stands on the server, so the next good read brings it back.
        QVERIFY(page->overlay().alerts.isEmpty());
        QVERIFY(refreshUntil([&] { return page->overlay().alerts.size() == 1; }));
    }
};

BRENVOX_TEST_MAIN(TestChartAlerts)

} // namespace chart_alerts_suite

#include "tst_chart_alerts.moc"
