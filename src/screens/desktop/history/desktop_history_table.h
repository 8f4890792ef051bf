#pragma once

// The table of the desktop closed-trade history: a card with a strip of column titles, one
// painted row per shown trade (only the rows in view are painted, so long histories cost what
// the screen shows), the details panel under the expanded rows with its copy actions, and the
// notices for an empty list and a failed read. Which id is expanded belongs to the screen: the
// table only reports taps.

#include "screens/desktop/desktop_panel_kit.h"
#include "screens/desktop/history/closed_trades.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace history_table {

// Row and panel heights in logical pixels.
inline constexpr int headerHeight = 26;
inline constexpr int rowHeight = 40;
// The details panel with its three columns side by side; where the table is too narrow for the
// times beside their labels, the quick actions move under the other two columns and the panel
// grows to `detailsHeightFor` of the table's width.
inline constexpr int detailsHeight = 136;
int detailsHeightFor(int tableWidth);
inline constexpr int chevronWidth = 24;

enum class Column { symbol, side, lots, open, close, openTime, closeTime, pnl, net };
inline constexpr Column columns[] = {Column::symbol,    Column::side,  Column::lots,
                                     Column::open,      Column::close, Column::openTime,
                                     Column::closeTime, Column::pnl,   Column::net};

QString title(Column column);
int weight(Column column);
bool rightAligned(Column column);
// The text a row shows in a column.
QString cellText(const ClosedTradeRow& row, Column column);

enum class Action { copyTradeId, copySummary, copyId };

// The width each column's widest text needs, by column.
using ColumnNeeds = std::array<int, std::size(columns)>;

class TradeListView;

class TradeTable : public QWidget {
    Q_OBJECT
public:
    using Toggle = std::function<void(const QString& id)>;

    TradeTable(Toggle onToggle, QWidget* parent = nullptr);

    void setData(QList<ClosedTradeRow> rows, std::optional<QString> expandedId,
                 std::optional<QString> error);

    const QList<ClosedTradeRow>& rows() const;
    // The texts of the empty or failed notice; empty while rows are shown.
    QStringList noticeTexts() const;
    TradeListView* list() const { return list_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    TradeListView* list_;
    std::optional<QString> error_;
};

// The scrolling rows under the title strip.
class TradeListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    TradeListView(TradeTable::Toggle onToggle, QWidget* parent);

    void setData(QList<ClosedTradeRow> rows, std::optional<QString> expandedId);
    const QList<ClosedTradeRow>& rows() const { return rows_; }
    bool isExpanded(int index) const;

    // Geometry in viewport coordinates at the current scroll position (tests and the gallery).
    QRect rowRect(int index) const;
    QRect actionRect(int index, Action action) const;
    // Scrolls so that the row is in view.
    void scrollToRow(int index);
    int hoveredRow() const { return hovered_; }
    // The cells, labels and values of the last paint, each as it was meant and as it showed
    // (elided where its room was short).
    struct PaintedText {
        QString full;
        QString shown;
    };
    const QList<PaintedText>& paintedTexts() const { return painted_; }
    const ColumnNeeds& columnNeeds() const { return needs_; }
    // The width the shown columns are chosen for.
    int columnsBasis() const;
    // The hover fades at their end (pictures taken at once).
    void finishFades() { fades_.finish(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void relayout();
    int rowAt(int contentY) const;
    int contentY(int index) const { return offsets_[std::size_t(index)]; }
    void setHovered(int index);
    void runAction(int index, Action action);
    void paintRow(QPainter& p, int index, int y);
    void paintDetails(QPainter& p, const ClosedTradeRow& row, const QRect& box);
    int detailsHeightNow() const { return detailsHeightFor(width()); }

    TradeTable::Toggle onToggle_;
    QList<ClosedTradeRow> rows_;
    std::optional<QString> expandedId_;
    std::vector<bool> expanded_; // per row: its id is expandedId_
    std::vector<int> offsets_;   // content y of every row
    int contentHeight_ = 0;
    int hovered_ = -1;
    panel_kit::Fades<int> fades_;
    QList<PaintedText> painted_;
    ColumnNeeds needs_{};
    // The measured width of each cell text, in the fonts they were measured in.
    static constexpr std::size_t maxKeptWidths = 100'000;
    std::pair<QFont, QFont> widthFonts_;
    closed_trades::TextTable<int> plainWidths_;
    closed_trades::TextTable<int> boldWidths_;
};

} // namespace history_table
