#pragma once

// The wallet's transaction history, "History": the user's deposits, withdrawals, transfers and
// commissions as the back end lists them, read afresh each time the page opens, filtered by type
// with five pills and by a range of days.

#include "screens/wallet/wallet_history_values.h"
#include "state/providers.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QStackedLayout;
class QVBoxLayout;

namespace ui_kit {
class ConfirmDialog;
class PullToRefresh;
} // namespace ui_kit

// The signed-in user's wallet transactions in the back end's order; empty without a user (and,
// as the read answers an empty list on any failure, when the back end cannot be reached).
// Auto-disposed; read again when the session changes.
extern const state::FutureProvider<QJsonArray> transactionHistoryProvider;

class TransactionHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit TransactionHistoryScreen(QWidget* parent = nullptr);

    enum class Body { spinner, error, empty, list };
    Body body() const { return body_; }
    int selectedTab() const { return selectedTab_; }
    std::optional<wallet::DaySpan> dateRange() const { return dateRange_; }

    // Pull to refresh: reads again and completes once the answer has come.
    QCoro::Task<> refresh();
    // The shared picker from 1 January 2020 to today, starting from the current range; a saved
    // range replaces it, a dismissed picker keeps it.
    QCoro::Task<> pickDateRange();
    ui_kit::ConfirmDialog* picker() const { return picker_; }
    ui_kit::PullToRefresh* pull() const { return pull_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    void selectTab(int index);
    void clearRange();
    QAbstractButton* buildTabPill(const QString& label, int index, QWidget* parent);
    QWidget* buildTransactionItem(const QJsonObject& transaction);
    QWidget* buildStatusBadge(const QString& status, QWidget* parent);
    QWidget* buildEmptyState();
    QWidget* centred(QWidget* inner);

    state::AsyncValue<QJsonArray> value_;
    Body body_ = Body::spinner;
    int selectedTab_ = 0;
    std::optional<wallet::DaySpan> dateRange_;
    bool refreshedOnShow_ = false;

    QList<QAbstractButton*> pills_;
    QAbstractButton* calendarButton_ = nullptr;
    QAbstractButton* clearButton_ = nullptr;
    ui_kit::PullToRefresh* pull_ = nullptr;
    QVBoxLayout* stateColumn_ = nullptr;
    QWidget* stateView_ = nullptr;
    QPointer<ui_kit::ConfirmDialog> picker_;
};
