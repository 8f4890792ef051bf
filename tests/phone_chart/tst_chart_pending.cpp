// Pending orders on the phone chart page offscreen at 390 x 844 against the stand-in with a
// frozen market: the line hit test, a drag with its edit bar, save and revert, the Edit sheet,
// execution at market (also after the page has closed), the invalid orders it refuses, and the
// selection and the drag following their order by id when a poll rebuilds the list.

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "providers/account_overview.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_pending.h"
#include "screens/chart/chart_prices.h"
#include "screens/chart/chart_screen.h"
#include "screens/trades/new_order_sheet.h"
#include "screens/trades/pending_edit_sheet.h"
#include "services/api_exception.h"
#include "support/suite_registry.h"
#include "widgets/modal_dialogs.h"
#include "widgets/snack_bar.h"
#include "widgets/ui_kit.h"

#include "chart_gallery_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace chart_pending_suite {

using namespace shared_state_testing;
using chart_screen::PendingDrag;
using chart_screen::PendingHit;
using phone_chart::PendingOrder;
using phone_chart::PendingType;
using phone_chart::SelectedKind;

namespace {

// Opens ChartScreen's gesture handlers, selection and order actions to the tests, so that they can
// call a step directly when no button for it is on screen or when the event loop must not run in
// between.
class PendingPage : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    using ChartScreen::executePendingNowFromChart;
    using ChartScreen::onScaleEnd;
    using ChartScreen::onScaleStart;
    using ChartScreen::onScaleUpdate;
    using ChartScreen::openEditPendingDialog;
    using ChartScreen::selectObject;
    using ChartScreen::takeOverview;
    // These four accessors return references to the page's own state. A test can put orders in or
    // switch a drag to another line, but the page does not redraw by itself: refresh() has to
    // follow where the layout matters.
    chart_screen::TradingOverlay& overlay() { return trading_; }
    chart_screen::DrawingsState& objects() { return drawings_; }
    chart_screen::ViewportState& port() { return viewport_; }
    chart_screen::GestureState& gesture() { return gesture_; }
    // The conversions read view() on each call, so a position or a price per pixel taken before a
    // zoom or a change of price range no longer matches afterwards.
    double yOf(double price) const { return viewport_.yOfPrice(view(), price); }
    double priceAt(double y) const { return viewport_.priceFromY(view(), y); }
    double perPixel() const { return viewport_.pricePerPixel(view()); }
    QRectF panel() const { return viewport_.priceRect(view()); }
    void refresh() { rebuild(); }
    // Runs the save without its button, which lets a test ask for a second save while the button
    // is hidden.
    void save() { confirmPendingEdit(); }
};

// The TP comes before the SL here, while place() below takes the SL first. Swapping them compiles
// without a warning, since both are optional doubles.
PendingOrder order(const QString& id, PendingType type, double price, std::optional<double> tp = {},
                   std::optional<double> sl = {}) {
    PendingOrder o;
    o.id = id;
    o.type = type;
    o.price = price;
    o.lots = 0.1;
    o.tp = tp;
    o.sl = sl;
    return o;
}

// Turns a hit into text such as "0 tp", so that a failed row reads plainly. The part's numeric
// value indexes the table, so the names must stay in the order of the enumerators. A miss has
// index -1 and reads "-1 none".
QString hitText(const PendingHit& hit) {
    static const char* parts[] = {"none", "entry", "tp", "sl"};
    return QStringLiteral("%1 %2").arg(hit.index).arg(parts[int(hit.part)]);
}

// An order as the overview lists it, for feeding the page without the server. Only the id and the
// entry vary; zero sl and tp leave the entry as the order's one price.
QJsonObject record(const QString& id, double entry) {
    return {{"id", id},
            {"symbol", "EURUSD"},
            {"side", "BUY"},
            {"order_type", "LIMIT"},
            {"entry_price", entry},
            {"volume_lots", 0.1},
            {"sl", 0},
            {"tp", 0}};
}

} // namespace

// Tests other than the hit test begin with show(), which signs in, freezes the market and opens a
// fresh page. They then place orders through ApiService or write them into the overlay, act by
// mouse or by direct calls, and check three things: the page's order list, the message shown, and
// the request bodies the simulated server received. Orders are looked up by id each time, because
// every poll may rebuild the list.
class TestChartPending : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    // Null before show(), after cleanup(), and once a test has closed the page itself. Most
    // helpers dereference it unchecked; executeDialog() is the one that tests it first.
    std::unique_ptr<PendingPage> page;
    qint64 account = 0;
    // The frozen price. Entries are set relative to it on the side where they wait: a BUY LIMIT or
    // SELL STOP below, a SELL LIMIT above. On the other side an order could fill at once and leave
    // the pending list.
    double market = 0;

    // A signed-in user with the STANDARD account selected, the market held at the end of the
    // history, and the page shown with its history, zoomed out around the market.
    bool show() {
        if (!f.signIn())
            return false;
        // The price has to be known before the account is selected, because selectAtMarket() takes
        // it. 1.1 serves when the history gives no last close.
        market = chart_gallery::lastClose("EURUSD").value_or(1.1);
        account = chart_gallery::selectAtMarket(f, market);
        page = std::make_unique<PendingPage>("EURUSD");
        if (!chart_gallery::showPage(*page, QSize(390, 844), 10000))
            return false;
        // The first snapshot is in: later ones come only when the test moves the clock.
        if (!snapshotUntil([&] { return page->overlay().pendingAccountId == account; }))
            return false;
        chart_gallery::widestLiveView(page->port(), *page);
        page->refresh();
        // Requires the market to lie at least 100 px inside the top and bottom edges, which leaves
        // room for lines on both sides of it and for drags of 10 to 20 px.
        return page->panel().adjusted(0, 100, 0, -100).contains(at(market));
    }
    // Places a pending order and waits until the page holds it; returns its id.
    QString place(const QString& side, const QString& type, double entry,
                  std::optional<double> sl = {}, std::optional<double> tp = {}) {
        // The size before the order is the yardstick: the wait ends at exactly one more, and the
        // newest order is then read from the end of the list. An order that filled at once would
        // never raise the count, and the wait would fail.
        const qsizetype before = page->overlay().pendingOrders.size();
        try {
            // A false answer, a refusal by exception and a snapshot that never shows the order all
            // end in an empty id, which the callers check before going on.
            if (!testing::await(ApiService::instance().openTrade(account, "EURUSD", side, 0.10, sl,
                                                                 tp, entry, type)))
                return {};
        } catch (const ApiException& e) {
            qWarning().noquote() << "order refused:" << e.message();
            return {};
        }
        if (!snapshotUntil([&] { return page->overlay().pendingOrders.size() == before + 1; }))
            return {};
        return page->overlay().pendingOrders.last().id;
    }
    bool snapshotUntil(const std::function<bool()>& shown) {
        return chart_gallery::snapshotUntil(f, shown);
    }
    // Gives the position in the list as it is now, or -1. Do not keep the result across a poll,
    // since another order may have moved into that place.
    int indexOf(const QString& id) {
        const auto& orders = page->overlay().pendingOrders;
        for (int i = 0; i < orders.size(); ++i)
            if (orders[i].id == id)
                return i;
        return -1;
    }
    // Returns a copy, so an order fetched before a drag keeps its old prices for later comparison.
    // For an unknown id, value() gives a default-made order rather than failing, so check presence
    // through indexOf().
    PendingOrder orderOf(const QString& id) {
        return page->overlay().pendingOrders.value(indexOf(id));
    }
    // The events are drained so that the panel's buttons match the new selection before a test
    // clicks them.
    void select(const QString& id) {
        page->selectObject(SelectedKind::pending, indexOf(id));
        testing::drainEvents();
    }
    QWidget* box() { return page->findChild<QWidget*>("chartBox"); }
    // Finds a child by object name and type, and gives null if either differs. The default type
    // suits clicks; shown() asks for a plain QWidget to reach labels and the spinner too.
    template <class T = QAbstractButton> T* part(const char* name) {
        return page->findChild<T*>(name);
    }
    // Visibility is taken relative to the page, so a hidden ancestor inside it counts but the
    // state of the page's own window does not. A missing widget counts as not shown.
    bool shown(const char* name) {
        QWidget* w = part<QWidget>(name);
        return w && w->isVisibleTo(page.get());
    }
    // Sends straight to the chart box and returns once the event is handled. Widgets lying over
    // that point do not get it, and p is in the box's own coordinates.
    void mouse(QEvent::Type type, const QPointF& p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, p, box()->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(box(), &e);
    }
    // The move comes in two halves, so a price that ends up right shows that the steps add up to
    // the whole distance. For a 10 px drag each step is 5 px.
    void drag(const QPointF& from, const QPointF& to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        testing::drainEvents();
    }
    // The middle of the panel's width at the height of a price. Screen y grows downward, so
    // subtracting from the y of this point means a higher price.
    QPointF at(double price) { return {page->panel().center().x(), page->yOf(price)}; }
    SnackBar* snack() { return SnackBar::current(page.get()); }
    // Gives an empty text while no message is up, so that QTRY_COMPARE can keep polling until one
    // appears.
    QString snackText() { return snack() ? snack()->message() : QString(); }
    QJsonObject lastBody(const QString& path) {
        return parse(f.sim->lastRequest(path)["body"].toString()).toObject();
    }
    ui_kit::ConfirmDialog* executeDialog() {
        return page ? page->findChild<ui_kit::ConfirmDialog*>("executePendingDialog") : nullptr;
    }
    // Compares whole label texts, so a changed word or lot format in the question fails the test.
    bool dialogSays(ui_kit::ConfirmDialog* dialog, const QString& text) {
        for (QLabel* l : dialog->findChildren<QLabel*>())
            if (l->text() == text)
                return true;
        return false;
    }
    trades_tab::PendingEditSheet* sheet() { return page->pendingEditSheet(); }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(47));
    }
    void init() { f.freshRun(); }
    void cleanup() {
        // The page goes before the fixture is finished, so that it cannot outlive the state it
        // works on.
        page.reset();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Hit test ----------------------------------------------------------------------------

    // A panel 400 px tall from 2.0 down to 1.0: 0.0025 per pixel, 1.5 at y 200.
    void hitTest_data() {
        QTest::addColumn<QList<PendingOrder>>("orders");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("hit");
        const PendingOrder a = order("a", PendingType::buyLimit, 1.5, 1.6, 1.4);
        const PendingOrder b = order("b", PendingType::sellStop, 1.5);
        const PendingOrder lone = order("l", PendingType::buyLimit, 1.5);
        // The reach includes its limit: the entry lies at y 200, so y 224 still hits, and the next
        // row at 224.5 misses.
        QTest::newRow("24 px from the entry") << QList{lone} << QPointF(100, 224) << "0 entry";
        QTest::newRow("24.5 px from the entry") << QList{lone} << QPointF(100, 224.5) << "-1 none";
        // 1.6 lies at (2.0 - 1.6) / 0.0025 = y 160, and 135.5 is 24.5 px above it.
        QTest::newRow("24.5 px beyond the TP") << QList{a} << QPointF(100, 135.5) << "-1 none";
        // y 165 is 5 px from the TP at 160 and 35 px from the entry at 200. In the next row y 235
        // is 5 px from the SL at 240.
        QTest::newRow("nearer the TP") << QList{a} << QPointF(100, 165) << "0 tp";
        QTest::newRow("nearer the SL") << QList{a} << QPointF(100, 235) << "0 sl";
        // Both entries lie at y 200, 10 px from the point, and a's SL at y 240 is 30 px away. A
        // later line has to be strictly nearer to win.
        QTest::newRow("equal distances: the first order")
            << QList{b, a} << QPointF(100, 210) << "0 entry";
        QTest::newRow("entry and TP at one price: the entry")
            << QList{order("c", PendingType::buyStop, 1.5, 1.5)} << QPointF(100, 201) << "0 entry";
        // The height is exactly that of the entry, but x 320 lies past the right edge at 300, so
        // the panel check decides.
        QTest::newRow("outside the panel") << QList{a} << QPointF(320, 200) << "-1 none";
        QTest::newRow("no orders") << QList<PendingOrder>{} << QPointF(100, 200) << "-1 none";
    }
    void hitTest() {
        QFETCH(QList<PendingOrder>, orders);
        QFETCH(QPointF, point);
        QFETCH(QString, hit);
        chart_screen::HitView v;
        v.panel = QRectF(0, 0, 300, 400);
        v.range = {2.0, 1.0};
        QCOMPARE(hitText(chart_screen::hitTestPendingLines(orders, point, v)), hit);
    }

    // --- Drag, save, revert --------------------------------------------------------------------

    void dragShowsTheBarAndRevertRestores() {
        QVERIFY(show());
        const QString id = place("BUY", "LIMIT", market - 0.0005, std::nullopt, market + 0.0005);
        QVERIFY(!id.isEmpty());
        const PendingOrder before = orderOf(id);
        const double ppp = page->perPixel();
        QVERIFY(ppp > 0);
        // Nothing is selected beforehand: the press on the line both selects the order and starts
        // the drag. Ten pixels up raise the price by 10 * ppp.
        drag(at(before.price), at(before.price) - QPointF(0, 10));
        QCOMPARE(page->objects().selected->index, indexOf(id));
        QVERIFY(std::abs(orderOf(id).price - (before.price + 10 * ppp)) < 1e-9);
        QVERIFY(shown("pendingChangedText"));
        QVERIFY(shown("revertButton"));
        QVERIFY(!shown("cancelOrderButton"));

        // Several drags, TP line too: the snapshot is the one from before the first move.
        drag(at(orderOf(id).price), at(orderOf(id).price) - QPointF(0, 15));
        drag(at(*orderOf(id).tp), at(*orderOf(id).tp) - QPointF(0, 20));
        QVERIFY(std::abs(*orderOf(id).tp - (*before.tp + 20 * ppp)) < 1e-9);
        QTest::mouseClick(part("revertButton"), Qt::LeftButton);
        // The entry moved 10 and then 15 px, the TP 20 px, and one revert undoes all three drags.
        // A snapshot renewed at each drag would bring back only the last one.
        QCOMPARE(orderOf(id).price, before.price);
        QCOMPARE(orderOf(id).tp, before.tp);
        QVERIFY(!page->overlay().pendingDirty);
        QVERIFY(!shown("pendingChangedText"));
        QVERIFY(shown("cancelOrderButton"));
    }

    // The TP line of an order without one starts at the entry and moves with the finger.
    void dragMissingTpStartsAtEntry() {
        QVERIFY(show());
        const QString id = place("BUY", "LIMIT", market - 0.0005);
        QVERIFY(!id.isEmpty());
        select(id);
        const QPointF p = at(orderOf(id).price);
        page->onScaleStart(p);
        // With no TP there is no line to press, so the drag starts on the entry and is switched to
        // the TP by hand. This must come after onScaleStart(), which picks the part, and before
        // the first update.
        page->gesture().pendingDragPart = PendingDrag::tp;
        page->onScaleUpdate({p - QPointF(0, 10), QPointF(0, -10), 1});
        page->onScaleEnd();
        const PendingOrder moved = orderOf(id);
        QVERIFY(moved.tp);
        // The entry must not have moved: the TP is measured from it and ends 10 px above.
        QVERIFY(std::abs(*moved.tp - (moved.price + 10 * page->perPixel())) < 1e-9);
        QVERIFY(!moved.sl);
    }

    void saveSendsOnceAndRefusalJumpsBack() {
        QVERIFY(show());
        const QString id = place("BUY", "LIMIT", market - 0.0005, market - 0.001);
        QVERIFY(!id.isEmpty());
        const PendingOrder before = orderOf(id);
        drag(at(before.price), at(before.price) - QPointF(0, 10));
        const double moved = orderOf(id).price;

        RequestCounter modifies(*f.sim, "/trades/modify-pending");
        modifies.arm();
        // Holding the answer keeps the save under way, so that the busy state can be checked. The
        // hold must be in place before the click.
        const qint64 held = f.sim->hold("/trades/modify-pending");
        QTest::mouseClick(part("savePendingButton"), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        // While it runs a spinner stands in for the buttons; a second save sends nothing.
        QVERIFY(shown("pendingBusy"));
        QVERIFY(!shown("savePendingButton"));
        page->save();
        f.sim->release(held);
        QTRY_COMPARE(snackText(), QString("Pending order updated"));
        QCOMPARE(snack()->background(), AppColors::current().positive);
        QCOMPARE(modifies.seen(), 1);
        // The whole body is compared: the SL goes along although only the entry was dragged, and
        // an order without a TP sends no "tp" key.
        QCOMPARE(lastBody("/trades/modify-pending"),
                 (QJsonObject{{"orderId", id}, {"entryPrice", moved}, {"sl", *before.sl}}));
        QVERIFY(!page->overlay().pendingDirty);
        QVERIFY(shown("cancelOrderButton"));
        QCOMPARE(page->objects().selected->index, indexOf(id));

        // The order keeps its saved price while the overview reloads.
        QCOMPARE(orderOf(id).price, moved);

        // Refused: the message, and the lines go back to where they were before this drag.
        drag(at(moved), at(moved) - QPointF(0, 12));
        f.sim->clearFaults();
        QVERIFY(f.sim->injectFault({{"path", "/trades/modify-pending"},
                                    {"status", 400},
                                    {"count", 1},
                                    {"body", J("{'error': 'Price too close'}")}}) > 0);
        QTest::mouseClick(part("savePendingButton"), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QString("Update failed: Price too close"));
        QCOMPARE(snack()->background(), AppColors::current().negative);
        // The refused drag returns to the price saved just before, not to the one the order was
        // placed at: a successful save becomes the new starting point.
        QCOMPARE(orderOf(id).price, moved);
        QVERIFY(!page->overlay().pendingDirty);
    }

    // An order the server gave no id: Save ends the edit, sends nothing and leaves the lines.
    void saveWithoutIdSendsNothing() {
        QVERIFY(show());
        // The order is written straight into the overlay, as place() gives only orders with an id.
        // refresh() then lays out its line before the drag.
        page->overlay().pendingOrders = {order("", PendingType::buyLimit, market - 0.0005)};
        page->refresh();
        drag(at(market - 0.0005), at(market - 0.0005) - QPointF(0, 10));
        const double moved = page->overlay().pendingOrders[0].price;
        QVERIFY(moved > market - 0.0005);
        QVERIFY(shown("pendingChangedText"));
        RequestCounter modifies(*f.sim, "/trades/modify-pending");
        modifies.arm();
        QTest::mouseClick(part("savePendingButton"), Qt::LeftButton);
        // Gives a request sent by mistake the chance to go out before the count is read.
        testing::drainEvents();
        QVERIFY(!shown("pendingChangedText"));
        QCOMPARE(page->overlay().pendingOrders[0].price, moved);
        QCOMPARE(modifies.seen(), 0);
    }

    // --- Edit sheet ----------------------------------------------------------------------------

    void editSheet() {
        QVERIFY(show());
        const QString id = place("BUY", "LIMIT", market - 0.0005, std::nullopt, market + 0.0005);
        QVERIFY(!id.isEmpty());
        select(id);
        QTest::mouseClick(part("editPendingButton"), Qt::LeftButton);
        // The QPointer turns null when the sheet is deleted, which is how the test sees further
        // down that it stayed open or closed.
        QPointer<trades_tab::PendingEditSheet> s = sheet();
        QVERIFY(s);
        QCOMPARE(s->findChild<QLabel*>("pendingEditTitle")->text(), QString("Edit BUY LIMIT"));
        QCOMPARE(s->slStepper()->field()->text(), QString("0.00000"));
        QCOMPARE(s->entryStepper()->field()->text(), QString::number(market - 0.0005, 'f', 5));
        // A missing SL shows as zero and has no hint, while the TP above a BUY's entry promises a
        // profit.
        QVERIFY(!s->slHint()->isVisibleTo(s));
        QVERIFY(s->tpHint()->isVisibleTo(s));
        QVERIFY2(s->tpHint()->text().startsWith("If TP hit: +$"), qPrintable(s->tpHint()->text()));

        // A stop below the entry: its hint is a loss; an emptied entry hides both.
        QTest::mouseClick(s->slStepper()->plusButton(), Qt::LeftButton);
        s->slStepper()->field()->setText(QString::number(market - 0.001, 'f', 5));
        // Setting the text by code does not emit textEdited as typing would; the step button makes
        // the sheet take the new value in before the hint is read.
        QTest::mouseClick(s->slStepper()->plusButton(), Qt::LeftButton);
        QVERIFY(s->slHint()->isVisibleTo(s));
        QVERIFY2(s->slHint()->text().startsWith("If SL hit: -$"), qPrintable(s->slHint()->text()));
        s->slStepper()->field()->setText("0.00000");
        s->entryStepper()->field()->clear();
        // The TP still holds a price, but without an entry there is nothing to measure a profit
        // from, so its hint goes as well.
        QTest::mouseClick(s->tpStepper()->minusButton(), Qt::LeftButton);
        QVERIFY(!s->tpHint()->isVisibleTo(s));
        QVERIFY(!s->slHint()->isVisibleTo(s));

        // The first update is refused, the second accepted.
        RequestCounter modifies(*f.sim, "/trades/modify-pending");
        modifies.answer(400, J("{'error': 'Too close'}"));
        modifies.arm();
        // The entry is still empty, so the sheet itself turns this click down. No request goes
        // out, and the prepared 400 is left for the next click.
        QTest::mouseClick(s->updateButton(), Qt::LeftButton);
        QCOMPARE(snackText(), QString("Entry price must be > 0"));
        QCOMPARE(modifies.seen(), 0);
        QVERIFY(s);

        // Refused: the sheet stays with what was typed.
        const QString entry = QString::number(market - 0.00075, 'f', 5);
        s->entryStepper()->field()->setText(entry);
        QTest::mouseClick(s->updateButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QString("Update failed: Too close"));
        QVERIFY(s);
        QCOMPARE(s->entryStepper()->field()->text(), entry);

        // Accepted: one request while it runs, no "sl", then the sheet closes.
        const qint64 held = f.sim->hold("/trades/modify-pending");
        QTest::mouseClick(s->updateButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        QVERIFY(s->updateButton()->isLoading());
        QTest::mouseClick(s->updateButton(), Qt::LeftButton);
        f.sim->release(held);
        QTRY_COMPARE(snackText(), QString("Pending order updated"));
        QTRY_VERIFY(!s);
        // Three clicks reached for the server, but only the refused and the accepted update count:
        // the one made while loading sent nothing.
        QCOMPARE(modifies.seen(), 2);
        const QJsonObject body = lastBody("/trades/modify-pending");
        QCOMPARE(body["orderId"].toString(), id);
        QCOMPARE(body["entryPrice"].toDouble(), entry.toDouble());
        // A zero in the SL field means no stop, so the key is left out instead of sending a price
        // of 0.
        QVERIFY(!body.contains("sl"));
        QCOMPARE(orderOf(id).price, entry.toDouble());
        QVERIFY(!orderOf(id).sl);
    }

    void sheetCancelRemovesTheOrder() {
        QVERIFY(show());
        const QString id = place("SELL", "LIMIT", market + 0.0005);
        QVERIFY(!id.isEmpty());
        select(id);
        page->openEditPendingDialog(indexOf(id));
        QPointer<trades_tab::PendingEditSheet> s = sheet();
        QTest::mouseClick(s->cancelOrderButton(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QString("Pending order cancelled"));
        QVERIFY(!s);
        QVERIFY(!page->objects().selected);
        // Until the refreshed overview answers, the page may show the last snapshot's list.
        QVERIFY(snapshotUntil([&] { return indexOf(id) == -1; }));
        // Read after the refresh, this is still the cancel's body, because lastBody() looks up
        // requests by path.
        QCOMPARE(lastBody("/trades/cancel"), (QJsonObject{{"orderId", id}}));
    }

    // --- Execute at market ---------------------------------------------------------------------

    void executeAtMarket() {
        QVERIFY(show());
        const QString id = place("SELL", "STOP", market - 0.0005);
        QVERIFY(!id.isEmpty());
        select(id);
        QTest::mouseClick(part("executeButton"), Qt::LeftButton);
        QPointer<ui_kit::ConfirmDialog> dialog = executeDialog();
        QVERIFY(dialog);
        QVERIFY(dialogSays(dialog, "Execute Now?"));
        QVERIFY(dialogSays(dialog, "Cancel this pending and open a SELL EURUSD 0.10-lot trade at "
                                   "current market price?"));
        const qint64 held = f.sim->hold("/trades/cancel");
        QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        // One action per order: another press neither asks nor sends.
        QVERIFY(!shown("executeButton"));
        // The button is hidden by now, so the action is called directly to show that the running
        // execution itself blocks a second one.
        page->executePendingNowFromChart(indexOf(id));
        testing::drainEvents();
        QVERIFY(!executeDialog());
        f.sim->release(held);
        QTRY_COMPARE(snackText(), QString("SELL EURUSD executed at market"));
        QCOMPARE(snack()->background(), AppColors::current().positive);
        QCOMPARE(lastBody("/trades/cancel"), (QJsonObject{{"orderId", id}}));
        const QJsonObject open = lastBody("/trades/open");
        QCOMPARE(open["side"].toString(), QString("SELL"));
        QCOMPARE(open["volumeLots"].toDouble(), 0.10);
        QCOMPARE(open["accountId"].toInteger(), account);
        // isNull() is true for a JSON null but not for an absent key, so both keys must be present
        // and empty. The next check wants the other two keys absent, which makes this a plain
        // market order.
        QVERIFY(open["sl"].isNull() && open["tp"].isNull());
        QVERIFY(!open.contains("orderType") && !open.contains("entryPrice"));
        QVERIFY(!page->objects().selected);
        QVERIFY(snapshotUntil([&] { return !page->overlay().openTrades.isEmpty(); }));
    }

    void executeFailures() {
        QVERIFY(show());
        const QString id = place("BUY", "LIMIT", market - 0.0005);
        QVERIFY(!id.isEmpty());
        select(id);
        // The first market order is refused.
        RequestCounter opens(*f.sim, "/trades/open");
        // Prepared before the refused cancel, yet meant for the second attempt: the count of 0
        // after the first shows that no market order used it up.
        opens.answer(400, J("{'error': 'No money'}"));
        opens.arm();

        // A refused cancel opens nothing.
        QVERIFY(f.sim->injectFault({{"path", "/trades/cancel"},
                                    {"status", 400},
                                    {"count", 1},
                                    {"body", J("{'error': 'Order locked'}")}}) > 0);
        page->executePendingNowFromChart(indexOf(id));
        QTest::mouseClick(executeDialog()->actionButton(1), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QString("Cancel failed: Order locked"));
        QCOMPARE(opens.seen(), 0);
        // The order still exists after a refused cancel, so it stays selected and can be executed
        // again.
        QVERIFY(page->objects().selected);

        // A refused market order after the cancel: 5 s, and the order stays cancelled.
        QTRY_VERIFY(!executeDialog());
        // The first dialog is gone by now; otherwise executeDialog() could find the old one and
        // the click would miss the new question.
        page->executePendingNowFromChart(indexOf(id));
        QTest::mouseClick(executeDialog()->actionButton(1), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QString("Cancelled, but market open failed: No money"));
        QCOMPARE(snack()->options().durationMs, 5000);
        QVERIFY(snapshotUntil([&] { return indexOf(id) == -1; }));
    }

    // The market order follows the cancel even when the page has closed in between.
    void executeOutlivesThePage() {
        QVERIFY(show());
        const QString id = place("BUY", "LIMIT", market - 0.0005);
        QVERIFY(!id.isEmpty());
        select(id);
        RequestCounter opens(*f.sim, "/trades/open");
        opens.arm();
        const qint64 held = f.sim->hold("/trades/cancel");
        page->executePendingNowFromChart(indexOf(id));
        QTest::mouseClick(executeDialog()->actionButton(1), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        // The page is destroyed while the cancel waits for its answer, so the market order cannot
        // depend on the page or its widgets. From here on no helper that uses the page may be
        // called.
        page.reset();
        f.sim->release(held);
        QTRY_COMPARE(opens.seen(), 1);
        QCOMPARE(lastBody("/trades/open")["side"].toString(), QString("BUY"));
    }

    // Checked before asking: nothing is asked, nothing is sent.
    void executeRefusesInvalidOrders_data() {
        QTest::addColumn<bool>("noAccount");
        QTest::addColumn<double>("lots");
        QTest::newRow("no account selected") << true << 0.1;
        QTest::newRow("no lots") << false << 0.0;
    }
    void executeRefusesInvalidOrders() {
        QFETCH(bool, noAccount);
        QFETCH(double, lots);
        QVERIFY(show());
        if (noAccount)
            f.scope->notifier(selectedAccountProvider).select(0);
        // Lets the page react to the changed account first, so that this reaction does not replace
        // the order put in below.
        testing::drainEvents();
        PendingOrder o = order("123", PendingType::buyLimit, market - 0.0005);
        o.lots = lots;
        page->overlay().pendingOrders = {o};
        page->selectObject(SelectedKind::pending, 0);
        RequestCounter cancels(*f.sim, "/trades/cancel");
        cancels.arm();
        page->executePendingNowFromChart(0);
        testing::drainEvents();
        QCOMPARE(snackText(), QString("Invalid order data"));
        QCOMPARE(snack()->background(), AppColors::current().negative);
        QVERIFY(!executeDialog());
        QCOMPARE(cancels.seen(), 0);
    }

    // --- Orders by id --------------------------------------------------------------------------

    // With B selected and held by a drag, a poll puts a new order before it: the selection and
    // the drag stay on B, and "Cancel order" cancels B. When B is gone, both end.
    void selectionAndDragFollowTheId() {
        QVERIFY(show());
        // Levels 30 px apart below the market (0.0005 at most), so that they lie on the panel
        // however much the stand-in's history spans.
        const double step = std::min(0.0005, page->perPixel() * 30);
        // At 0.00001 per pixel the step is 0.0003, or 30 px; at 0.00005 it is capped at 0.0005, or
        // 10 px. N lies halfway between A and B in price, but the tests put it first in the list.
        const double a = market - step, b = market - 2 * step, n = market - 1.5 * step;
        OverviewSnapshotRecord snap;
        snap.accountId = account;
        snap.pendingOrders = {record("A", a), record("B", b)};
        // Answers still under way land first; from here to the press no event runs, so none
        // can replace the snapshot's orders under the pointer.
        testing::drainEvents();
        page->takeOverview(snap, account);
        page->selectObject(SelectedKind::pending, indexOf("B"));
        const QPointF p = at(b);
        page->onScaleStart(p);
        // Index 1 is B. After the next snapshot the same index belongs to A, so a drag remembered
        // by index alone would move the wrong order.
        QCOMPARE(page->gesture().dragPending, 1);

        snap.pendingOrders = {record("N", n), record("A", a), record("B", b)};
        page->takeOverview(snap, account);
        QCOMPARE(page->objects().selected->index, 2);
        page->onScaleUpdate({p - QPointF(0, 5), QPointF(0, -5), 1});
        // The snapshot brought B in again at price b, so a higher price shows that the update
        // after it still reached B.
        QVERIFY(orderOf("B").price > b);
        QCOMPARE(orderOf("N").price, n);
        page->onScaleEnd();

        const qint64 held = f.sim->hold("/trades/cancel");
        QTest::mouseClick(part("cancelOrderButton"), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        // Read while the answer is held, so no reload has changed the list yet.
        QCOMPARE(lastBody("/trades/cancel"), (QJsonObject{{"orderId", "B"}}));
        f.sim->release(held);

        // Gone from the next list: the selection ends.
        select("A");
        // N stays in the list, so the selection has to end rather than pass to whatever order is
        // left.
        snap.pendingOrders = {record("N", n)};
        page->takeOverview(snap, account);
        QVERIFY(!page->objects().selected);
    }
};

BRENVOX_TEST_MAIN(TestChartPending)

} // namespace chart_pending_suite

#include "tst_chart_pending.moc"
