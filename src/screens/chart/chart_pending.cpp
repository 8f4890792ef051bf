// The pending orders of the phone chart: the line hit test, the edit a drag starts and its save
// or revert, the Edit sheet, the cancel from that sheet and the execution at market.

#include "screens/chart/chart_pending.h"

#include "app/app_colors.h"
#include "providers/account_overview.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_prices.h"
#include "screens/chart/chart_screen.h"
#include "screens/trades/pending_edit_sheet.h"
#include "screens/trades/pending_execution.h"
#include "screens/trades/trade_actions_kit.h"
#include "services/api_service.h"
#include "state/provider_scope.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"
#include "widgets/snack_bar.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <cmath>

using phone_chart::PendingOrder;
using phone_chart::SelectedKind;

namespace chart_screen {

namespace {

// Orders are addressed by index while the user points at them and by id across a wait, because a
// new snapshot can reorder or shorten the list meanwhile. A server action claims its order with
// beginPendingAction(), waits, checks that the page still exists and releases the claim with
// endPendingAction(). A refusal is reported; a success updates the chart and invalidates the
// account overview; an unknown outcome first has the positions rechecked. Drag edits run beside
// this, with one backup that a revert restores and a finished save drops.
constexpr QRgb chartPendingAmber = 0xFFFFB300;

// While the overview reloads, onOverview() skips the old snapshot of the same account, so a change
// just made to the local list is not undone by it.
void invalidateOverviewAfterPending() {
    if (state::ProviderScope::hasCurrent())
        state::ProviderScope::current().invalidate(accountOverviewProvider);
}

} // namespace

// Finds the line nearest to the pointer by vertical distance alone. With an entry line at y 100, a
// take-profit at y 110 and the pointer at y 104, the distances are 4 and 6, so the entry wins if 4
// is within hitReach. An empty list, a point outside the panel or a price range without height
// gives the default hit, which hitTestPendingAny() recognises by its negative index.
PendingHit hitTestPendingLines(const QList<PendingOrder>& orders, const QPointF& p,
                               const HitView& v) {
    PendingHit hit;
    if (orders.isEmpty() || !v.inPanel(p) || !(v.range.maxP > v.range.minP))
        return hit;
    double best = 99999;
    auto test = [&](int index, PendingDrag part, double price) {
        const double distance = std::abs(p.y() - v.yOf(price));
        // Strictly less, so on equal distance the line tested first stays: the earlier order, and
        // within one order the entry before take-profit before stop-loss.
        if (distance < best) {
            best = distance;
            hit = {index, part};
        }
    };
    for (int i = 0; i < orders.size(); ++i) {
        const PendingOrder& o = orders[i];
        test(i, PendingDrag::entry, o.price);
        if (o.tp)
            test(i, PendingDrag::tp, *o.tp);
        if (o.sl)
            test(i, PendingDrag::sl, *o.sl);
    }
    // The reach is applied once at the end, to the nearest line, and a distance of exactly
    // hitReach still counts.
    return best <= hitReach ? hit : PendingHit{};
}

QString pendingSide(const PendingOrder& order) {
    return order.isBuy() ? QStringLiteral("BUY") : QStringLiteral("SELL");
}

} // namespace chart_screen

using namespace chart_screen;

std::optional<PendingHit> ChartScreen::hitTestPendingAny(const QPointF& p) const {
    const PendingHit hit =
        hitTestPendingLines(trading_.pendingOrders, p, HitView::of(viewport_, view()));
    if (hit.index < 0)
        return std::nullopt;
    return hit;
}

trades_tab::PendingEditSheet* ChartScreen::pendingEditSheet() const {
    return pendingSheet_;
}

// Allows one action per order id at a time. A caller that gets true must see to it that
// endPendingAction() is called, or the order stays locked; one that gets false must send nothing.
// The stored action name is read again by openEditPendingDialog().
bool ChartScreen::beginPendingAction(const QString& id, const QString& action) {
    if (trading_.pendingActions.contains(id)) {
        qDebug().noquote() << "[chart] pending order" << id << action
                           << "ignored: another action on it is in flight";
        return false;
    }
    trading_.pendingActions.insert(id, action);
    rebuild();
    return true;
}

void ChartScreen::endPendingAction(const QString& id) {
    trading_.pendingActions.remove(id);
    rebuild();
}

// Used after a wait, when an index from before it may point at another order or past the end.
// Returns -1 if the order has gone.
int ChartScreen::pendingIndexOf(const QString& id) const {
    const QList<PendingOrder>& orders = trading_.pendingOrders;
    for (int i = 0; i < orders.size(); ++i) {
        if (orders[i].id == id)
            return i;
    }
    return -1;
}

// Forgets the edit but leaves the prices in the list as they are. With the backup gone, a later
// revertPendingEdit() does nothing.
void ChartScreen::clearPendingEdit() {
    trading_.pendingDirty = false;
    trading_.pendingDirtyId.reset();
    trading_.pendingBackup.reset();
}

// Turns the selected and dragged indexes into ids. It must be called before the list changes, and
// its result given to followPendingOrders() afterwards; takeOverview() and
// cancelPendingFromSheet() both do so.
PendingHold ChartScreen::holdPendingOrders() const {
    PendingHold held;
    const QList<PendingOrder>& orders = trading_.pendingOrders;
    for (const PendingOrder& o : orders)
        held.ids.append(o.id);
    const auto& s = drawings_.selected;
    // An index out of range leaves selectedId empty, so it cannot be matched to an order later.
    if (s && s->kind == SelectedKind::pending && s->index >= 0 && s->index < orders.size())
        held.selectedId = orders[s->index].id;
    const int drag = gesture_.dragPending;
    if (drag >= 0 && drag < orders.size())
        held.dragId = orders[drag].id;
    return held;
}

// Points the selection and the drag at the same orders in the changed list. If the ids were A, B,
// C with index 2 selected and B is removed, C is found at 1 and the selection moves there. If C
// itself is gone, the selection is cleared.
void ChartScreen::followPendingOrders(const PendingHold& held) {
    QStringList ids;
    for (const PendingOrder& o : trading_.pendingOrders)
        ids.append(o.id);
    // Same ids in the same order mean that the indexes still fit, even for an order without an id.
    if (ids == held.ids)
        return;
    // An order without an id cannot be told from another one once the list has changed.
    auto find = [&](const std::optional<QString>& id) {
        return id && !id->isEmpty() ? int(ids.indexOf(*id)) : -1;
    };
    auto& s = drawings_.selected;
    // A selected drawing or other kind of object does not depend on this list and is left alone.
    if (s && s->kind == SelectedKind::pending) {
        const int at = find(held.selectedId);
        if (at < 0) {
            s.reset();
            drawings_.selectedId.reset();
        } else {
            s->index = at;
        }
    }
    if (gesture_.dragPending != -1) {
        const int at = find(held.dragId);
        // A vanished order gives -1, the value for no drag. The dragged part is then reset too, so
        // that the two do not contradict each other.
        gesture_.dragPending = at;
        if (at < 0)
            gesture_.pendingDragPart = PendingDrag::none;
    }
}

// Has to be called before the new price is written to the order, because the backup is a copy of
// the order as it stands at this call.
void ChartScreen::markPendingDirty(int index) {
    if (index < 0 || index >= trading_.pendingOrders.size())
        return;
    const PendingOrder& order = trading_.pendingOrders[index];
    TradingOverlay& t = trading_;
    // There is room for one backup. Starting on an order with another id replaces it, while
    // further moves of the same order leave it untouched.
    if (!t.pendingDirtyId || *t.pendingDirtyId != order.id) {
        // The snapshot is taken at the first move only, so it keeps the prices from before the
        // drag however many steps follow.
        t.pendingDirtyId = order.id;
        t.pendingBackup = order;
    }
    t.pendingDirty = true;
}

// Does nothing unless an edit with a backup is under way.
void ChartScreen::revertPendingEdit() {
    TradingOverlay& t = trading_;
    if (!t.pendingDirty || !t.pendingBackup)
        return;
    const PendingOrder backup = *t.pendingBackup;
    const int at = pendingIndexOf(backup.id);
    // The order is looked up by id, since the list may have been replaced since the drag began. If
    // it is no longer there, just the edit state is cleared. Price, both levels and lots go back;
    // the other fields keep their current values.
    if (at >= 0) {
        PendingOrder& o = t.pendingOrders[at];
        o.price = backup.price;
        o.tp = backup.tp;
        o.sl = backup.sl;
        o.lots = backup.lots;
    }
    clearPendingEdit();
    rebuild();
}

void ChartScreen::confirmPendingEdit() {
    savePendingEdit();
}

// Sends the selected order with the prices the drag gave it. Without a valid pending selection it
// ends at once, and a second call during a running save is turned away by beginPendingAction().
QCoro::Task<> ChartScreen::savePendingEdit() {
    const auto& s = drawings_.selected;
    if (!s || s->kind != SelectedKind::pending || s->index < 0 ||
        s->index >= trading_.pendingOrders.size())
        co_return;
    // A copy, because the selection and the list can both change during the request; the id and
    // prices used below must stay those that were sent.
    const PendingOrder order = trading_.pendingOrders[s->index];
    if (order.id.isEmpty()) {
        // Nothing to address on the server: the edit ends and the lines stay where they are.
        clearPendingEdit();
        rebuild();
        co_return;
    }
    if (!beginPendingAction(order.id, QStringLiteral("save")))
        co_return;
    QPointer<ChartScreen> self(this);
    const trade_actions::Failure error = co_await trade_actions::failureOf(
        ApiService::instance().modifyPending(order.id, order.price, order.sl, order.tp));
    // Whether it was carried out is not known: the action stays busy until the back end's
    // positions and orders are on the chart.
    if (self && trade_actions::isUnknown(error))
        co_await trade_actions::recheckPositions(this);
    // The page can be destroyed during either wait, so no member may be touched before this check.
    if (!self)
        co_return;
    endPendingAction(order.id);
    if (trade_actions::isUnknown(error)) {
        // The backup is dropped without a revert: the server may have taken the new prices, so the
        // old ones cannot be assumed to be right.
        clearPendingEdit();
        rebuild();
        trade_actions::followUnknown(this, {error.key, QStringLiteral("Modify order #") + order.id,
                                            QStringLiteral("Pending order updated"),
                                            QStringLiteral("Update failed: ")});
        co_return;
    }
    if (error) {
        trade_actions::replaceSnack(
            this,
            QStringLiteral("Update failed: ") +
                trade_actions::failureText(error, QStringLiteral("Modify pending failed")),
            AppColors::current().negative);
        revertPendingEdit();
        co_return;
    }
    // The user may have begun to drag another order while the request ran. Its edit and backup
    // belong to a different id and must survive.
    if (trading_.pendingDirtyId == order.id)
        clearPendingEdit();
    rebuild();
    trade_actions::replaceSnack(this, QStringLiteral("Pending order updated"),
                                AppColors::current().positive);
    invalidateOverviewAfterPending();
}

// Opens the sheet for one order and ties its signals to that order's id, not to the index, which
// may be out of date when a button is pressed.
void ChartScreen::openEditPendingDialog(int index) {
    if (index < 0 || index >= trading_.pendingOrders.size())
        return;
    const PendingOrder order = trading_.pendingOrders[index];
    // A sheet still open from before is closed first, so that pendingSheet_ and pendingSheetFrame_
    // can go over to the new one.
    if (pendingSheetFrame_)
        pendingSheetFrame_->close();
    trades_tab::PendingEditSetup setup;
    setup.title = QStringLiteral("Edit ") + order.label();
    setup.symbol = symbol_;
    setup.accent = QColor::fromRgba(chartPendingAmber);
    setup.digits = digitsForSymbol(symbol_);
    setup.step = pointValue(symbol_);
    setup.entry = order.price;
    // A missing level is shown to the sheet as 0.
    setup.sl = order.sl.value_or(0);
    setup.tp = order.tp.value_or(0);
    // Side, symbol and lots are captured by value, so the projection keeps describing this order
    // even if the chart changes symbol or the list is replaced while the sheet is open.
    setup.projection = [side = pendingSide(order), symbol = symbol_,
                        lots = order.lots](double level, double entry) -> std::optional<double> {
        return calcPnL(side, symbol, level, entry, lots);
    };
    auto* sheet = new trades_tab::PendingEditSheet(setup);
    sheet->setObjectName(QStringLiteral("chartPendingEditSheet"));
    // Reopening the sheet while its update is still running shows it busy. Another action on the
    // order does not lock the sheet, but beginPendingAction() still refuses a second request.
    sheet->setBusy(trading_.pendingActions.value(order.id) == QLatin1String("update"));
    ui_kit::BottomSheet* frame = trade_actions::openSheet(this, sheet);
    pendingSheet_ = sheet;
    pendingSheetFrame_ = frame;
    connect(sheet, &trades_tab::PendingEditSheet::invalidEntry, this, [this] {
        trade_actions::replaceSnack(this, QStringLiteral("Entry price must be > 0"), std::nullopt);
    });
    connect(sheet, &trades_tab::PendingEditSheet::updateRequested, this,
            [this, id = order.id] { updatePendingFromSheet(id); });
    // The sheet closes before the cancel is sent, so the result is reported on the page. The frame
    // is held weakly because it may already be gone.
    connect(sheet, &trades_tab::PendingEditSheet::cancelOrderRequested, this,
            [this, id = order.id, frame = QPointer(frame)] {
                if (frame)
                    frame->close();
                cancelPendingFromSheet(id);
            });
}

QCoro::Task<> ChartScreen::updatePendingFromSheet(QString id) {
    // Local weak pointers, because another sheet may be opened during the wait and take over the
    // members. This request then still closes its own sheet and not the new one.
    QPointer<trades_tab::PendingEditSheet> sheet = pendingSheet_;
    QPointer<ui_kit::BottomSheet> frame = pendingSheetFrame_;
    if (!sheet || !beginPendingAction(id, QStringLiteral("update")))
        co_return;
    // Read once before the wait: the same values go to the server and, on success, into the list.
    const trades_tab::PendingEditValues values = sheet->values();
    // The sheet stays while the request runs, so a refusal leaves what was typed in it.
    sheet->setBusy(true);
    QPointer<ChartScreen> self(this);
    const trade_actions::Failure error = co_await trade_actions::failureOf(
        ApiService::instance().modifyPending(id, values.entry, values.sl, values.tp));
    // Whether it was carried out is not known: the action stays busy until the back end's
    // positions and orders are on the chart.
    if (self && trade_actions::isUnknown(error))
        co_await trade_actions::recheckPositions(this);
    if (!self)
        co_return;
    // The claim is released before the outcome is sorted out, so a refused update can be tried
    // again from the sheet that stays open.
    endPendingAction(id);
    if (sheet)
        sheet->setBusy(false);
    if (trade_actions::isUnknown(error)) {
        if (frame)
            frame->close();
        rebuild();
        trade_actions::followUnknown(this, {error.key, QStringLiteral("Modify order #") + id,
                                            QStringLiteral("Pending order updated"),
                                            QStringLiteral("Update failed: ")});
        co_return;
    }
    if (error) {
        trade_actions::replaceSnack(
            this,
            QStringLiteral("Update failed: ") +
                trade_actions::failureText(error, QStringLiteral("Modify pending failed")),
            AppColors::current().negative);
        co_return;
    }
    if (frame)
        frame->close();
    // Looked up after the wait. An order missing by now is no error; there is simply no local copy
    // to update.
    const int at = pendingIndexOf(id);
    if (at >= 0) {
        PendingOrder& o = trading_.pendingOrders[at];
        o.price = values.entry;
        o.sl = values.sl;
        o.tp = values.tp;
    }
    // A backup from an earlier drag would now hold outdated prices, and a revert could put them
    // back over the update.
    clearPendingEdit();
    rebuild();
    trade_actions::replaceSnack(this, QStringLiteral("Pending order updated"),
                                AppColors::current().positive);
    invalidateOverviewAfterPending();
}

// An order without an id cannot be named to the server, so nothing is sent for it.
QCoro::Task<> ChartScreen::cancelPendingFromSheet(QString id) {
    if (id.isEmpty() || !beginPendingAction(id, QStringLiteral("cancel")))
        co_return;
    QPointer<ChartScreen> self(this);
    const trade_actions::Failure error =
        co_await trade_actions::failureOf(ApiService::instance().cancelOrder(id));
    // Whether it was carried out is not known: the action stays busy until the back end's
    // positions and orders are on the chart.
    if (self && trade_actions::isUnknown(error))
        co_await trade_actions::recheckPositions(this);
    if (!self)
        co_return;
    endPendingAction(id);
    if (trade_actions::isUnknown(error)) {
        rebuild();
        trade_actions::followUnknown(this, {error.key, QStringLiteral("Cancel order #") + id,
                                            QStringLiteral("Pending order cancelled"),
                                            QStringLiteral("Cancel failed: ")});
        co_return;
    }
    if (error) {
        trade_actions::replaceSnack(
            this,
            QStringLiteral("Cancel failed: ") +
                trade_actions::failureText(error, QStringLiteral("Cancel Failed")),
            AppColors::current().negative);
        co_return;
    }
    // The order matters: note the ids, remove the order, then move the selection and the drag.
    // Otherwise removing order 0 would leave an index of 1 pointing at what used to be order 2.
    const PendingHold held = holdPendingOrders();
    const int at = pendingIndexOf(id);
    if (at >= 0)
        trading_.pendingOrders.removeAt(at);
    followPendingOrders(held);
    clearPendingEdit();
    rebuild();
    invalidateOverviewAfterPending();
    trade_actions::replaceSnack(this, QStringLiteral("Pending order cancelled"),
                                AppColors::current().positive);
}

QCoro::Task<> ChartScreen::settleUnknownExecution(QString id) {
    // The order stays busy until the back end's positions and orders are on the chart.
    QPointer<ChartScreen> self(this);
    co_await trade_actions::recheckPositions(this);
    if (!self)
        co_return;
    endPendingAction(id);
    // The selection is dropped whatever the recheck found, since the pending order may have been
    // cancelled or replaced by a position.
    clearSelection();
    rebuild();
}

void ChartScreen::executePendingNowFromChart(int index) {
    executePending(index);
}

// Checks the order, plans the market trade, asks the user, claims the order and then starts the
// run. The claim comes after the question, so an open dialog does not lock the order; the four
// handlers below take over its release.
QCoro::Task<> ChartScreen::executePending(int index) {
    if (index < 0 || index >= trading_.pendingOrders.size())
        co_return;
    const PendingOrder order = trading_.pendingOrders[index];
    // An early test that spares the user a question that could not be carried out. It claims
    // nothing.
    if (order.id.isEmpty() || trading_.pendingActions.contains(order.id))
        co_return;
    const QString side = pendingSide(order);
    const qint64 account = state::ProviderScope::current().read(selectedAccountProvider);
    // Checked before asking: the cancel that comes first cannot be undone.
    QJsonObject record{{QStringLiteral("id"), order.id},
                       {QStringLiteral("symbol"), symbol_},
                       {QStringLiteral("side"), side},
                       {QStringLiteral("volume_lots"), order.lots},
                       {QStringLiteral("sl"), order.sl.value_or(0)},
                       {QStringLiteral("tp"), order.tp.value_or(0)}};
    // The plan is fixed before the dialog opens, so a change of symbol or of the list meanwhile
    // does not alter what the user confirms.
    const chart::ExecutionPlan plan =
        chart::planMarketExecution(QJsonArray{record}, order.id, account);
    if (!plan.order) {
        trade_actions::replaceSnack(this, plan.error, AppColors::current().negative);
        co_return;
    }
    std::vector<ui_kit::ConfirmDialog::Action> actions;
    actions.push_back({.text = QStringLiteral("Cancel"), .result = false});
    actions.push_back({.text = QStringLiteral("Execute"),
                       .color = [](const AppColors& c) { return c.positive; },
                       .style = ui_kit::DialogButton::Style::filled,
                       .bold = true,
                       .result = true});
    // Lots are written with two decimals: a buy of 0.5 lots on EURUSD reads "a BUY EURUSD 0.50-lot
    // trade".
    QPointer<ui_kit::ConfirmDialog> dialog = ui_kit::ConfirmDialog::open(
        this, QStringLiteral("Execute Now?"),
        QStringLiteral("Cancel this pending and open a %1 %2 %3-lot trade at current market price?")
            .arg(side, symbol_, QString::number(order.lots, 'f', 2)),
        nullptr, actions, ui_kit::ConfirmDialog::Look());
    dialog->setObjectName(QStringLiteral("executePendingDialog"));
    QPointer<ChartScreen> self(this);
    const bool yes = co_await ui_kit::ConfirmDialog::confirmed(dialog);
    // The claim can fail here although the test above passed, because another action may have
    // started on the order while the dialog was open.
    if (!self || !yes || !beginPendingAction(order.id, QStringLiteral("execute")))
        co_return;
    auto* run = new pending_orders::MarketExecution(order.id, *plan.order);
    const QString id = order.id;
    const QString symbol = plan.order->symbol;
    // With the page as context object, Qt drops these connections when the page is destroyed, so
    // the handlers can use this without a guard.
    connect(run, &pending_orders::MarketExecution::cancelFailed, this,
            [this, id](const QString& error) {
                endPendingAction(id);
                trade_actions::replaceSnack(this, QStringLiteral("Cancel failed: ") + error,
                                            AppColors::current().negative);
            });
    connect(run, &pending_orders::MarketExecution::executed, this, [this, id, side, symbol] {
        endPendingAction(id);
        trade_actions::replaceSnack(
            this, side + QLatin1Char(' ') + symbol + QStringLiteral(" executed at market"),
            AppColors::current().positive);
        clearSelection();
        // The list is not edited here; the reloaded overview brings the new position and the list
        // without this order.
        invalidateOverviewAfterPending();
    });
    connect(run, &pending_orders::MarketExecution::outcomeUnknown, this,
            [this, id] { settleUnknownExecution(id); });
    // The pending order is already cancelled at this point, so the message says both what was done
    // and what failed.
    connect(run, &pending_orders::MarketExecution::openFailed, this,
            [this, id](const QString& error) {
                endPendingAction(id);
                trade_actions::replaceSnack(
                    this, QStringLiteral("Cancelled, but market open failed: ") + error,
                    AppColors::current().negative, 5000);
            });
    // Started after all handlers are connected, so that no outcome can be signalled before there
    // is anyone to release the order.
    run->start();
}
