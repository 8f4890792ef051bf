// The pending-order actions of the trades tab's cards: the Edit sheet, the cancel and the
// execution at market. Each works on the order's record as the card passed it and sends one
// request per order at a time.

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "providers/account_overview.h"
#include "providers/selected_account.h"
#include "screens/trades/card_values.h"
#include "screens/trades/pending_edit_sheet.h"
#include "screens/trades/pending_execution.h"
#include "screens/trades/trade_actions_kit.h"
#include "screens/trades/trade_symbols.h"
#include "screens/trades/trades_screen.h"
#include "screens/trades/trades_values.h"
#include "services/api_service.h"
#include "state/provider_scope.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"
#include "widgets/phone_labels.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The top byte is the alpha, FF for opaque, and QColor::fromRgba keeps it when the edit sheet's
// accent is made from this value.
constexpr QRgb tabPendingAmber = 0xFFFFA726;

// Called on the success paths of the update, the cancel and the execution. They get here after a
// wait, when a provider scope may no longer be current, so that is tested before the scope is
// touched.
void invalidateTabOverview() {
    if (state::ProviderScope::hasCurrent())
        state::ProviderScope::current().invalidate(accountOverviewProvider);
}

// The entry the sheet starts with: the first of "price", "open_price" and "entry_price" present.
double pendingEntryOf(const QJsonObject& order) {
    // Presence decides, not the value: an order with "price" 0 and "open_price" 1.25 stops at
    // "price" and never looks at the 1.25.
    for (const char* key : {"price", "open_price", "entry_price"}) {
        const QString k = QString::fromLatin1(key);
        if (order.contains(k))
            return trades_tab::d(order.value(k));
    }
    return 0;
}

// The box of the "Execute Now?" question: side and symbol, the lots, and the levels that are set.
class PendingExecuteSummary : public QWidget {
public:
    // The order is only read while the labels are built, so it need not outlive the constructor.
    // digits is the number of decimals of the two levels: with 5, a stop of 1.0825 reads "SL:
    // 1.08250". The lots always get two decimals.
    PendingExecuteSummary(const chart::MarketOrder& order, int digits, QWidget* parent = nullptr)
        : QWidget(parent) {
        const AppColors& c = AppColors::current();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 10);
        column->setSpacing(6);
        auto* top = new QHBoxLayout;
        auto* what = ui_kit::plainLabel(order.side + QLatin1Char(' ') + order.symbol,
                                        AppTheme::font(14, QFont::Bold), this);
        what->setObjectName(QStringLiteral("executeWhat"));
        // The comparison is exact and case-sensitive: whatever is not "BUY" gets the negative
        // colour.
        ui_kit::setLabelColour(what, order.side == QLatin1String("BUY") ? c.info : c.negative);
        auto* lots =
            ui_kit::plainLabel(QString::number(order.volume, 'f', 2) + QStringLiteral(" lots"),
                               AppTheme::font(13, QFont::DemiBold), this);
        lots->setObjectName(QStringLiteral("executeLots"));
        ui_kit::setLabelColour(lots, c.textPrimary);
        top->addWidget(what);
        top->addStretch(1);
        top->addWidget(lots);
        column->addLayout(top);
        // With neither level set the box ends after its first row. Leaving before the second
        // layout exists also avoids an empty row and the spacing above it.
        if (!order.sl && !order.tp)
            return;
        auto* levels = new QHBoxLayout;
        levels->setSpacing(0);
        // Captures by reference, which holds because it is called only within this constructor.
        auto add = [&](const QString& text, const QColor& colour, const char* name) {
            auto* label = ui_kit::plainLabel(text, AppTheme::font(11), this);
            label->setObjectName(QString::fromLatin1(name));
            ui_kit::setLabelColour(label, colour);
            levels->addWidget(label);
        };
        if (order.sl)
            add(QStringLiteral("SL: ") + QString::number(*order.sl, 'f', digits), c.negative,
                "executeSl");
        // The dot separates two levels, so an order with just one of them shows no stray
        // separator.
        if (order.sl && order.tp)
            add(QStringLiteral("  ·  "), c.textSecondary, "executeDot");
        if (order.tp)
            add(QStringLiteral("TP: ") + QString::number(*order.tp, 'f', digits), c.positive,
                "executeTp");
        levels->addStretch(1);
        column->addLayout(levels);
    }

protected:
    // The fill colour is looked up at each paint, whereas the label colours were chosen once, in
    // the constructor.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::current().raisedBackground);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

} // namespace

trades_tab::PendingEditSheet* TradesScreen::pendingEditSheet() const {
    return pendingSheet_;
}

// The setup is filled from the record as it is now. The update and the cancel are tied to the
// order's id alone, so they need neither the record nor the reference to it after this call.
void TradesScreen::openEditPendingModal(const QJsonObject& order) {
    const QString symbol = trades_tab::s(order.value(QStringLiteral("symbol")));
    // The members hold one sheet and its frame, and updatePendingOrder takes its values from them.
    // The former sheet is therefore closed before the new pair is stored.
    if (pendingSheetFrame_)
        pendingSheetFrame_->close();
    trades_tab::PendingEditSetup setup;
    setup.title = QStringLiteral("Edit ") + trades_tab::orderTypeLabel(order);
    setup.symbol = symbol;
    setup.accent = QColor::fromRgba(tabPendingAmber);
    setup.digits = trade_symbols::digits(symbol);
    setup.step = trade_symbols::stepFor(symbol);
    setup.entry = pendingEntryOf(order);
    setup.sl = trades_tab::d(order.value(QStringLiteral("sl")));
    setup.tp = trades_tab::d(order.value(QStringLiteral("tp")));
    // Side, symbol and lots are captured by value because the sheet calls this after the order
    // reference has ended. The entry is an argument instead, so the projection can follow an entry
    // that is being edited.
    setup.projection = [side = trades_tab::s(order.value(QStringLiteral("side"))), symbol,
                        lots = trades_tab::d(order.value(QStringLiteral("volume_lots")))](
                           double level, double entry) -> std::optional<double> {
        // Written as a negated comparison so that NaN is turned away together with zero and
        // negative lots.
        if (!(lots > 0))
            return std::nullopt;
        return trade_symbols::calcPnL(side, symbol, level, entry, lots);
    };
    auto* sheet = new trades_tab::PendingEditSheet(setup);
    sheet->setObjectName(QStringLiteral("tabPendingEditSheet"));
    const QString id = trades_tab::idText(order);
    sheet->setBusy(pendingBusy_.contains(id));
    ui_kit::BottomSheet* frame = trade_actions::openSheet(this, sheet);
    pendingSheet_ = sheet;
    pendingSheetFrame_ = frame;
    connect(sheet, &trades_tab::PendingEditSheet::invalidEntry, this, [this] {
        trade_actions::replaceSnack(this, QStringLiteral("Entry price must be > 0"), std::nullopt);
    });
    connect(sheet, &trades_tab::PendingEditSheet::updateRequested, this,
            [this, id] { updatePendingOrder(id); });
    // The frame is captured here rather than read from the member, so the tap closes the sheet it
    // came from and not a later one. It closes before the cancel puts its spinner over the tab.
    connect(sheet, &trades_tab::PendingEditSheet::cancelOrderRequested, this,
            [this, id, frame = QPointer(frame)] {
                if (frame)
                    frame->close();
                confirmCancelOrder(id);
            });
}

// The id is taken by value because the coroutine goes on using it after its caller has returned.
// The request ends in one of three ways: unknown, refused or accepted. The first and last close
// the sheet, and a refusal keeps it open.
QCoro::Task<> TradesScreen::updatePendingOrder(QString id) {
    // Both pointers are taken before the first wait, since the members may refer to another sheet
    // afterwards. A QPointer turns null if its widget is destroyed meanwhile.
    QPointer<trades_tab::PendingEditSheet> sheet = pendingSheet_;
    QPointer<ui_kit::BottomSheet> frame = pendingSheetFrame_;
    // pendingBusy_ is shared by the update, the cancel and the execution. While order 7 is being
    // cancelled, an update of 7 ends here, but one of order 8 goes ahead.
    if (!sheet || pendingBusy_.contains(id))
        co_return;
    const trades_tab::PendingEditValues values = sheet->values();
    pendingBusy_.insert(id);
    // The sheet stays while the request runs, so a refusal leaves what was typed in it.
    sheet->setBusy(true);
    QPointer<TradesScreen> self(this);
    const trade_actions::Failure error = co_await trade_actions::failureOf(
        ApiService::instance().modifyPending(id, values.entry, values.sl, values.tp));
    if (!self)
        co_return;
    // Tested before the plain error, so that a change which may have gone through is not reported
    // as refused.
    if (trade_actions::isUnknown(error)) {
        // The sheet waits, busy, until the orders have been read again, then gives way to the
        // cards, which show what the back end holds.
        co_await trade_actions::recheckPositions(this);
        // The recheck is a second wait, so the earlier test of self no longer counts.
        if (!self)
            co_return;
        pendingBusy_.remove(id);
        if (frame)
            frame->close();
        trade_actions::followUnknown(this, {error.key, QStringLiteral("Modify order #") + id,
                                            QStringLiteral("Pending order updated"),
                                            QStringLiteral("Update failed: ")});
        co_return;
    }
    // Released on success and refusal alike, otherwise a corrected order could not be sent again.
    pendingBusy_.remove(id);
    if (sheet)
        sheet->setBusy(false);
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
    trade_actions::replaceSnack(this, QStringLiteral("Pending order updated"),
                                AppColors::current().positive);
    invalidateTabOverview();
}

// The swipe is put back before the request starts. cancelOrder copies the id, so the caller's
// string may go once the coroutine first suspends.
void TradesScreen::confirmCancelOrder(const QString& id) {
    resetSwipe();
    cancelOrder(id);
}

QCoro::Task<> TradesScreen::cancelOrder(QString id) {
    if (pendingBusy_.contains(id))
        co_return;
    pendingBusy_.insert(id);
    // The spinner covers the tab while the request runs.
    QPointer<ui_kit::SpinnerDialog> spinner = ui_kit::SpinnerDialog::open(this);
    QPointer<TradesScreen> self(this);
    const trade_actions::Failure error =
        co_await trade_actions::failureOf(ApiService::instance().cancelOrder(id));
    // Runs before the spinner closes, so the tab stays covered and the id stays busy until the
    // positions have been read again.
    if (self && trade_actions::isUnknown(error))
        co_await trade_actions::recheckPositions(this);
    // Comes before the test of self because the spinner has its own pointer and is closed whether
    // or not the screen still exists.
    if (spinner)
        spinner->close();
    if (!self)
        co_return;
    pendingBusy_.remove(id);
    // The same answer is tested a second time because the clean-up in between is common to every
    // outcome.
    if (trade_actions::isUnknown(error)) {
        trade_actions::followUnknown(this, {error.key, QStringLiteral("Cancel order #") + id,
                                            QStringLiteral("Order Cancelled"),
                                            QStringLiteral("Error: ")});
        co_return;
    }
    if (error) {
        trade_actions::replaceSnack(
            this,
            QStringLiteral("Error: ") +
                trade_actions::failureText(error, QStringLiteral("Cancel Failed")),
            AppColors::current().negative);
        co_return;
    }
    trade_actions::replaceSnack(this, QStringLiteral("Order Cancelled"),
                                AppColors::current().positive);
    invalidateTabOverview();
}

// Does the same clean-up as the done step in executePending, but only after the recheck. Releasing
// the id earlier would let a second action start on an order whose state is not known yet.
QCoro::Task<> TradesScreen::settleUnknownExecution(QString id,
                                                   QPointer<ui_kit::SpinnerDialog> spinner) {
    // The order stays busy under the spinner until the back end's lists are on the page.
    QPointer<TradesScreen> self(this);
    co_await trade_actions::recheckPositions(this);
    if (spinner)
        spinner->close();
    if (self)
        pendingBusy_.remove(id);
}

void TradesScreen::executePendingNow(const QJsonObject& order) {
    resetSwipe();
    executePending(order);
}

// Works in three stages: the plan is checked, the user is asked, then a MarketExecution runs and
// reports through its signals. The id becomes busy only after a yes, so an open question does not
// block the order's other actions.
QCoro::Task<> TradesScreen::executePending(QJsonObject order) {
    const QString id = trades_tab::s(order.value(QStringLiteral("id")));
    if (id.isEmpty() || pendingBusy_.contains(id))
        co_return;
    const qint64 account = state::ProviderScope::current().read(selectedAccountProvider);
    // Checked before asking: the cancel that comes first cannot be undone.
    const chart::ExecutionPlan plan = chart::planMarketExecution(QJsonArray{order}, id, account);
    // Without an order in the plan there is nothing to ask: its error text is shown and no request
    // is sent.
    if (!plan.order) {
        trade_actions::replaceSnack(this, plan.error, AppColors::current().negative);
        co_return;
    }
    // This copy feeds the question, the run and the success message, so what is executed is what
    // the user was shown.
    const chart::MarketOrder market = *plan.order;
    std::vector<ui_kit::ConfirmDialog::Action> actions;
    actions.push_back({.text = QStringLiteral("Cancel"), .result = false});
    actions.push_back({.text = QStringLiteral("Execute"),
                       .color = [](const AppColors& c) { return c.positive; },
                       .style = ui_kit::DialogButton::Style::filled,
                       .bold = true,
                       .result = true});
    QPointer<ui_kit::ConfirmDialog> dialog = ui_kit::ConfirmDialog::open(
        this, QStringLiteral("Execute Now?"),
        QStringLiteral("This will cancel the pending order and open a new %1 trade at current "
                       "market price.")
            .arg(market.side),
        new PendingExecuteSummary(market, trade_symbols::digits(market.symbol)), actions,
        ui_kit::ConfirmDialog::Look());
    dialog->setObjectName(QStringLiteral("executePendingDialog"));
    QPointer<TradesScreen> self(this);
    const bool yes = co_await ui_kit::ConfirmDialog::confirmed(dialog);
    // The busy test is repeated because the id was not marked while the question stood, and a
    // cancel or an update of the same order may have started since.
    if (!self || !yes || pendingBusy_.contains(id))
        co_return;
    pendingBusy_.insert(id);
    QPointer<ui_kit::SpinnerDialog> spinner = ui_kit::SpinnerDialog::open(this);
    auto* run = new pending_orders::MarketExecution(id, market);
    // Shared by the endings whose result is known. An unknown outcome goes to
    // settleUnknownExecution instead, which holds the id and the spinner longer. The connections
    // below have the screen as their context, so none of them runs once it is destroyed.
    auto done = [this, id, spinner] {
        pendingBusy_.remove(id);
        if (spinner)
            spinner->close();
    };
    connect(run, &pending_orders::MarketExecution::cancelFailed, this,
            [this, done](const QString& error) {
                done();
                trade_actions::replaceSnack(this,
                                            QStringLiteral("Failed to cancel pending: ") + error,
                                            AppColors::current().negative);
            });
    connect(run, &pending_orders::MarketExecution::executed, this, [this, done, market] {
        done();
        trade_actions::replaceSnack(this,
                                    market.side + QLatin1Char(' ') + market.symbol +
                                        QStringLiteral(" executed at market"),
                                    AppColors::current().positive);
        invalidateTabOverview();
    });
    connect(run, &pending_orders::MarketExecution::outcomeUnknown, this,
            [this, id, spinner] { settleUnknownExecution(id, spinner); });
    // Worded apart from a failed cancel because half the work is done: the pending order is gone,
    // but no trade has taken its place.
    connect(run, &pending_orders::MarketExecution::openFailed, this,
            [this, done](const QString& error) {
                done();
                trade_actions::replaceSnack(
                    this, QStringLiteral("Cancelled, but market open failed: ") + error,
                    AppColors::current().negative, 5000);
            });
    // Started after the connections are made, so a result emitted during the call itself would
    // still be received.
    run->start();
}
