#pragma once

// The two grids of the trades table: open positions and pending orders. A fixed header over a
// scrolling list of rows 32 px high; only the rows in view are painted, so a list of hundreds
// costs no more than the rows that show. Each row ends in two action icons (modify, and close
// or cancel); a click elsewhere on the row opens the row's symbol.

#include "providers/market_providers.h"
#include "screens/desktop/desktop_panel_kit.h"
#include "screens/desktop/trades/trades_table_state.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace trades_table {

enum class CellKind {
    symbol,
    side,
    number,
    currentPrice,
    pnl,
    pnlDim, // a swap or commission: 0 reads as a dim "—"
    orderType,
    modify,
    close,
    cancel,
};

struct Col {
    QString label;
    int flex = 1;
    bool alignRight = false;
    CellKind kind = CellKind::number;
};

class TradesGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Kind { positions, orders };

    static constexpr int kRowHeight = 32;
    static constexpr int kHeaderHeight = 30;

    TradesGrid(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    const QList<Col>& columns() const { return columns_; }

    // Replaces the rows, one per record in the list's order. Their texts are written when a row
    // first comes into view, so a long list costs what its rows in view cost.
    // `live`, when given, is the P/L of these rows at the quotes on show (as the pane's other
    // figures use it); without it the grid works it out itself.
    void setRows(std::shared_ptr<const TradeRows> rows,
                 std::shared_ptr<const LivePnl> live = nullptr);
    // The same for rows that follow the rows on show place by place, where `changed` tells which
    // differ: the others keep their texts, and of the changed rows in view only the cells that
    // now read otherwise are painted again.
    void updateRows(std::shared_ptr<const TradeRows> rows, const std::vector<bool>& changed,
                    std::shared_ptr<const LivePnl> live = nullptr);
    // The same from the records themselves; `digits` gives a symbol's price decimals.
    void setRecords(const QJsonArray& records, const std::function<int(const QString&)>& digits);
    // The live quotes of the "Current" column, and the P/L of the rows at them (`live`, as for
    // setRows); repaints those two columns of the rows in view.
    void setQuotes(const QuoteMap& quotes, std::shared_ptr<const LivePnl> live = nullptr);
    // The P/L of the rows on show, as their P/L column shows it.
    const LivePnl& live() const;
    // While the feed is stale the "Current" and P/L cells are drawn faded.
    void setPricesStale(bool stale);
    bool pricesStale() const { return pricesStale_; }

    const std::shared_ptr<const TradeRows>& rows() const { return rows_; }
    int rowCount() const { return rows_ ? int(rows_->rows.size()) : 0; }
    QJsonObject record(int row) const { return rowAtIndex(row).record; }
    // What a cell shows, and in which colour.
    QString cellText(int row, int column) const;
    QColor cellColor(int row, int column) const;
    bool cellBold(int row, int column) const;
    // A cell's rectangle in the viewport; for an action column, the icon's square.
    QRect cellRect(int row, int column) const;
    int hoveredRow() const { return hoverRow_; }
    // The tooltip the hovered action icon shows (after the pointer has rested on it).
    QString pendingTooltip() const;
    // A row whose close or cancel is on its way: its icon is drawn faint, as a pressed control
    // that takes no second press.
    void setBusy(const QString& id, bool busy);
    bool isBusy(const QString& id) const { return busy_.contains(id); }

signals:
    void rowTapped(const QString& symbol);
    void editRequested(const QJsonObject& record);
    // Close for a position, cancel for an order; the record's "id" as text.
    void removeRequested(const QString& id);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class Header;

    const TradeRow& rowAtIndex(int row) const { return rows_->rows.at(size_t(row)); }
    // The texts of a row's cells, written on first use.
    const QStringList& texts(int row) const;
    // The figure of a money cell (swap, commission, P/L).
    double cellValue(const TradeRow& row, int column) const;
    // The live P/L of a row on show, or of one that was (a poll's change being compared).
    std::optional<double> pnlOf(const TradeRow& row) const;
    QColor colorOf(const TradeRow& row, int column) const;

    void updateScrollRange();
    void setHover(int row, int action);
    // The column edges at the viewport's width.
    std::vector<int> columnEdges() const;
    QRect rowRect(int row) const;
    QRect cellArea(int row, int column, const std::vector<int>& edges) const;
    // What of row `index`, shown before as `old` with the texts `oldTexts`, is to be painted
    // again now that it reads as the row at `index`.
    QRegion changedArea(const TradeRow& old, const QStringList& oldTexts, int index,
                        const std::vector<int>& edges);
    // Whether everything the row paints stays inside its own cells, so that a cell can be painted
    // again alone.
    bool paintsInsideCells(const TradeRow& row, const std::vector<int>& edges);
    int sidePillWidth(const QString& side);
    // The laid-out line of a cell's text in one of the grid's text fonts.
    const panel_kit::TextLine& textLine(const QString& text, int font);
    int rowAt(const QPoint& pos) const;
    int actionAt(int row, const QPoint& pos) const;
    void paintCell(QPainter& p, const TradeRow& row, int rowIndex, int column, const QRect& cell);
    QString currentText(const TradeRow& row) const;
    QString cellTextOf(const TradeRow& row, int column) const;
    // Whether a column's text follows the quotes and is never kept between paints.
    bool followsQuotes(int column) const;
    QString liveText(const TradeRow& row, int column) const;

    Kind kind_;
    QList<Col> columns_;
    std::shared_ptr<const TradeRows> rows_;
    mutable std::vector<QStringList> texts_;
    // Two generations of laid-out cell texts keep those of the last polls and no more: a poll
    // moves every P/L, but over and over to figures seen a moment before.
    QHash<QString, panel_kit::TextLine> lines_;
    QHash<QString, panel_kit::TextLine> olderLines_;
    QHash<QString, int> pillWidths_;
    QuoteMap quotes_;
    // The P/L of the rows as the pane gave it, else as the grid worked it out.
    std::shared_ptr<const LivePnl> givenLive_;
    mutable std::shared_ptr<const LivePnl> ownLive_;
    mutable SymbolSpecTable specs_;
    bool pricesStale_ = false;
    Header* header_;
    int hoverRow_ = -1;
    int hoverAction_ = -1;
    QSet<QString> busy_;
    int pressRow_ = -1;
    int pressAction_ = -1;
    QTimer tooltipTimer_;
};

// The "Type" cell of a pending order: its side with its kind ("Buy Limit", "Sell Stop"); a type
// that names neither a limit nor a stop, or an order without a side, as the type's own text.
QString pendingTypeLabel(const QJsonObject& order);
QString pendingTypeLabel(const QString& type, const QString& side);

// The columns of each grid.
QList<Col> positionColumns();
QList<Col> orderColumns();

} // namespace trades_table
