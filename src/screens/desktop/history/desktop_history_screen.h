#pragma once

// The History destination of the desktop workspace: the closed trades of the desktop's selected
// trading account, read every 5 seconds while the screen is shown, with a period filter, a
// symbol search, three sort keys, five summary figures, the trade table and an export of the
// shown trades to the clipboard as CSV. Everything it holds lives as long as the screen: the
// workspace builds it afresh at every visit, so each visit starts with the defaults.
//
// A read that fails keeps the rows already shown; the failure shows only when no row is shown.
// Until a read of the account's history has come, every summary figure reads "—", never 0.

#include "screens/desktop/history/closed_trades.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class QLineEdit;
class QStackedLayout;
class Spinner;

namespace panel_kit {
class Chip;
class Painted;
} // namespace panel_kit

namespace history_table {
class TradeTable;
}

class DesktopHistoryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds pollPeriod{5};

    explicit DesktopHistoryScreen(QWidget* parent = nullptr);
    ~DesktopHistoryScreen() override;

    // What the screen holds and shows (tests and the gallery).
    enum class Display { waiting, content, noAccount };
    Display display() const;
    bool isLoaded() const { return loaded_; }
    const std::optional<QString>& error() const { return error_; }
    const QList<ClosedTradeRow>& trades() const { return rows_; }
    QList<ClosedTradeRow> filteredTrades() const;
    closed_trades::Stats currentStats() const;
    const std::optional<QString>& expandedId() const { return expandedId_; }
    closed_trades::Period period() const { return view_.period; }
    closed_trades::SortKey sortKey() const { return view_.sortKey; }
    bool sortAscending() const { return view_.sortAsc; }
    const std::optional<closed_trades::DateRange>& customRange() const { return view_.custom; }
    history_table::TradeTable* table() const { return table_; }
    QLineEdit* searchEdit() const { return search_; }
    // The custom range dialog while it is open.
    QDialog* rangeDialog() const { return rangeDialog_; }
    // The value texts of the five stat cards and the "Win Rate" sub-line (empty while the
    // figures are unknown).
    QStringList statTexts() const;
    QString countText() const;

    // Row toggle, as a tap on a row of the table does.
    void toggleRow(const QString& id);
    // "Export CSV".
    void exportCsv();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void buildContent(QWidget* page);
    void startPolling();
    QCoro::Task<> fetchOnce();
    void build();
    void setStats(const closed_trades::Stats& s);
    void selectPeriod(closed_trades::Period period);
    void selectSort(closed_trades::SortKey key);
    void pickCustomRange();
    void toast(const QString& message, bool ok = true);

    // State
    QObject* pollTimer_ = nullptr;
    bool disposed_ = false;
    bool fetching_ = false;
    QJsonArray trades_;
    QList<ClosedTradeRow> rows_; // trades_ as rows, read once per answer
    bool loaded_ = false;
    bool listRead_ = false; // a read of lastAccountId_'s history has come
    std::optional<QString> error_;
    closed_trades::View view_;
    std::optional<QString> expandedId_;
    qint64 lastAccountId_ = 0;
    qint64 accountId_ = 0; // the selection, as watched

    // Views
    QObject* subscriptions_ = nullptr;
    QStackedLayout* pages_ = nullptr;
    QStackedLayout* tableArea_ = nullptr;
    QLineEdit* search_ = nullptr;
    panel_kit::Painted* countPill_ = nullptr;
    QList<panel_kit::Chip*> periodChips_;
    QList<panel_kit::Chip*> sortChips_;
    QList<QWidget*> statCards_;
    history_table::TradeTable* table_ = nullptr;
    QPointer<QDialog> rangeDialog_;
    QString countText_;
};
