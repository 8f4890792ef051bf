#pragma once

// The history tab of the phone layout: the selected trading account's closed trades, re-read
// every three seconds, filtered by a period, sorted, summed up in a header and a summary bar,
// and drawn as cards that expand on a tap and open a copy sheet on a long press. The header's
// export button copies the trades shown as CSV or as a text statement.
//
// The phone layout keeps the tab built, so its reads run whichever tab is in front.

#include "screens/history/history_values.h"
#include "state/coalesced_call.h"
#include "state/providers.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;
class QStackedWidget;

namespace ui_kit {
class PullToRefresh;
} // namespace ui_kit

namespace history_tab {
class CardList;
class HeaderCard;
class SummaryBar;
class ChipButton;

inline constexpr std::chrono::milliseconds pollPeriod{3000};
inline constexpr std::chrono::milliseconds refreshHold{500};
} // namespace history_tab

// ClosedTradeRecord objects of the phone layout's selected account: the first read 3 s after it
// is listened to, each later one 3 s after the previous answer. With no user or no account, one
// empty list at once. A failed read gives an empty list.
extern const state::StreamProvider<QJsonArray> tradeHistoryProvider;

class HistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit HistoryScreen(QWidget* parent = nullptr);
    ~HistoryScreen() override;

    // The tab's own state.
    int periodIndex() const { return periodIndex_; }
    void setPeriodIndex(int index);
    std::optional<history_tab::DayRange> customRange() const { return customRange_; }
    QString sortKey() const { return sortKey_; }
    bool sortAscending() const { return sortAsc_; }
    // A tap on a sort chip: the chosen one flips, another starts largest first.
    void tapSort(const QString& key);
    bool isSummaryCollapsed() const { return summaryCollapsed_; }
    void toggleSummary();
    std::optional<QString> expandedId() const { return expandedId_; }
    // A tap on the card of `id`.
    void tapCard(const QString& id);

    // What the last build showed; whether it showed the spinner.
    const QList<history_tab::Row>& shownTrades() const { return shownTrades_; }
    const history_tab::Stats& stats() const { return stats_; }
    bool isLoadingShown() const;
    history_tab::CardList* cardList() const { return list_; }

    // The date-range picker; completes when it closes. The picker open meanwhile.
    QCoro::Task<> pickCustomDateRange();
    ui_kit::ConfirmDialog* rangePicker() const { return picker_; }
    // Pull to refresh: asks afresh and completes half a second later (on the poll clock).
    QCoro::Task<> refresh();

    // The sheets and the clipboard.
    void showExportSheet();
    void showCopyMenu(const history_tab::Row& row);
    void copyCsv(const QList<history_tab::Row>& rows);
    void copyStatement(const QList<history_tab::Row>& rows);
    ui_kit::BottomSheet* openSheet() const { return sheet_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void scheduleBuild() { rebuild_.request(); }
    void build();
    void applyTheme();
    void copyText(const QString& text, const QString& message, int durationMs, bool light);

    // Fields that survive from one build to the next.
    int periodIndex_ = 0;
    std::optional<history_tab::DayRange> customRange_;
    QString sortKey_ = QStringLiteral("time");
    bool sortAsc_ = false;
    bool summaryCollapsed_ = true;
    std::optional<QString> expandedId_;

    // What the last build derived.
    QList<history_tab::Row> shownTrades_;
    history_tab::Stats stats_;
    // The account of the list last received: another one shows the spinner until its own.
    std::optional<qint64> dataAccount_;
    // One build per event-loop turn, however many changes came in it.
    state::CoalescedCall rebuild_{this, [this] { build(); }};
    bool pickerOpen_ = false;

    history_tab::HeaderCard* header_ = nullptr;
    QList<history_tab::ChipButton*> periodChips_;
    QList<history_tab::ChipButton*> sortChips_;
    history_tab::SummaryBar* summary_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* spinnerPage_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    history_tab::CardList* list_ = nullptr;
    ui_kit::PullToRefresh* pull_ = nullptr;
    QPointer<ui_kit::ConfirmDialog> picker_;
    QPointer<ui_kit::BottomSheet> sheet_;
};
