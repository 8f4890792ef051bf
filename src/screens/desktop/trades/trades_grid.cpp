/*
 * Shows open positions or pending orders as a scrolling grid of equally high rows and turns mouse
 * presses into signals. Rows arrive as a shared snapshot through setRows or updateRows, and quotes
 * through setQuotes. Cell texts are written once per row on first need and kept, except that the
 * current price and the P/L are worked out again at each paint because they follow the quotes.
 * Painting, hit testing and the header take their columns from the same computed edges, and
 * positions are flipped for right-to-left layouts. updateRows compares old and new rows so that
 * only cells that look different are repainted.
 */
#include "screens/desktop/trades/trades_grid.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "screens/desktop/desktop_panel_kit.h"
#include "screens/desktop/trades/trades_kit.h"
#include "screens/desktop/trades/trades_table_state.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace trades_table {

namespace {

constexpr int kRowPadding = 10; // between the grid's edges and the first and last column
constexpr int kCellPadding = 6; // inside a cell
// Side of the square that an action icon is drawn and clicked in; the glyph is inset by 5 px on
// each side, which leaves 14 px.
constexpr int kActionBox = 24;

// Columns of these kinds have a click box from cellRect, a hover tint and a tooltip; a press
// elsewhere in a row counts as a tap on the row.
bool isAction(CellKind kind) {
    return kind == CellKind::modify || kind == CellKind::close || kind == CellKind::cancel;
}

// An empty text means there is no tooltip, and the tooltip timer then shows nothing.
QString actionTooltip(CellKind kind) {
    switch (kind) {
    case CellKind::modify:
        return QStringLiteral("Modify");
    case CellKind::close:
        return QStringLiteral("Close");
    case CellKind::cancel:
        return QStringLiteral("Cancel");
    default:
        return {};
    }
}

QColor actionColor(CellKind kind) {
    const AppColors& c = AppColors::current();
    return kind == CellKind::modify ? c.accent : c.negative;
}

// The fonts of the cells; the texts in the first three are laid out once and kept.
enum class TradesCellFont { regular, semiBold, bold, pill };

const QFont& tradesCellFont(TradesCellFont which) {
    // Indexed by the enum's value, so the entries must stay in the order of TradesCellFont.
    static const QFont fonts[] = {AppTheme::font(12), AppTheme::font(12, QFont::DemiBold),
                                  AppTheme::font(12, QFont::Bold),
                                  AppTheme::font(10, QFont::Bold, 0.4)};
    return fonts[int(which)];
}

// Never returns the pill font: the side cell paints itself and does not go through the kept text
// lines.
TradesCellFont tradesTextFont(CellKind kind) {
    switch (kind) {
    case CellKind::symbol:
        return TradesCellFont::semiBold;
    case CellKind::pnl:
        return TradesCellFont::bold;
    default:
        return TradesCellFont::regular;
    }
}

trades_kit::Glyph actionGlyph(CellKind kind) {
    switch (kind) {
    case CellKind::modify:
        return trades_kit::Glyph::edit;
    case CellKind::cancel:
        return trades_kit::Glyph::trash;
    default:
        return trades_kit::Glyph::close;
    }
}

} // namespace

QString pendingTypeLabel(const QJsonObject& order) {
    return pendingTypeLabel(pendingType(order), sideOf(order));
}

QString pendingTypeLabel(const QString& typeText, const QString& sideText) {
    const QString type = typeText.toLower();
    // The back end sends the side apart ("LIMIT" and "BUY"); older records carry it in the type
    // ("buy_limit"), which then wins.
    QString side = sideText;
    // A side found in the type replaces the one passed in, so "buy_limit" gives BUY whatever
    // sideText holds.
    if (type.contains(QLatin1String("buy")))
        side = QStringLiteral("BUY");
    else if (type.contains(QLatin1String("sell")))
        side = QStringLiteral("SELL");
    // "limit" is tested before "stop", so a type that contains both is labelled as a limit order.
    const QString kind = type.contains(QLatin1String("limit"))  ? QStringLiteral("Limit")
                         : type.contains(QLatin1String("stop")) ? QStringLiteral("Stop")
                                                                : QString();
    // Without a known kind and a side of exactly "BUY" or "SELL" no label can be composed, and the
    // type goes to orderTypeText as it was received. "LIMIT" with "BUY" passes and becomes "Buy
    // Limit".
    if (kind.isEmpty() || (side != QLatin1String("BUY") && side != QLatin1String("SELL")))
        return orderTypeText(typeText);
    return (side == QLatin1String("BUY") ? QStringLiteral("Buy ") : QStringLiteral("Sell ")) + kind;
}

// The P/L column of the positions grid, which follows the quotes like "Current".
constexpr int kProfitColumn = 9;

// The order is fixed by index elsewhere: cellTextOf, cellValue and setQuotes address columns by
// number (4 is the current price, 7 the swap, 8 the commission, 9 the P/L). Moving or inserting a
// column means changing those too. The second value is the column's share of the width; the shares
// add up to 18.
QList<Col> positionColumns() {
    return {
        {QStringLiteral("Symbol"), 2, false, CellKind::symbol},
        {QStringLiteral("Side"), 1, false, CellKind::side},
        {QStringLiteral("Volume"), 1, true, CellKind::number},
        {QStringLiteral("Open"), 2, true, CellKind::number},
        {QStringLiteral("Current"), 2, true, CellKind::currentPrice},
        {QStringLiteral("SL"), 2, true, CellKind::number},
        {QStringLiteral("TP"), 2, true, CellKind::number},
        {QStringLiteral("Swap"), 1, true, CellKind::pnlDim},
        {QStringLiteral("Comm"), 1, true, CellKind::pnlDim},
        {QStringLiteral("P/L"), 2, true, CellKind::pnl},
        {QString(), 1, true, CellKind::modify},
        {QString(), 1, true, CellKind::close},
    };
}

// cellTextOf addresses these by index as well, 0 to 6. "Created" is of the number kind although it
// holds a date, because that kind takes the plain text path. The width shares add up to 15.
QList<Col> orderColumns() {
    return {
        {QStringLiteral("Symbol"), 2, false, CellKind::symbol},
        {QStringLiteral("Type"), 2, false, CellKind::orderType},
        {QStringLiteral("Volume"), 1, true, CellKind::number},
        {QStringLiteral("Entry"), 2, true, CellKind::number},
        {QStringLiteral("SL"), 2, true, CellKind::number},
        {QStringLiteral("TP"), 2, true, CellKind::number},
        {QStringLiteral("Created"), 2, true, CellKind::number},
        {QString(), 1, true, CellKind::modify},
        {QString(), 1, true, CellKind::cancel},
    };
}

// The fixed header row; it follows the viewport's width so that its labels line up with the
// cells under them.
class TradesGrid::Header : public QWidget {
public:
    explicit Header(TradesGrid* grid)
        : QWidget(grid)
        , grid_(grid) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.fillRect(rect(), c.cardBackground);
        p.fillRect(rect(), withOpacity(c.pageBackground, 0.3));
        p.fillRect(QRect(0, height() - 1, width(), 1), c.border);
        p.setFont(AppTheme::font(11, QFont::DemiBold, 0.5));
        p.setPen(c.textSecondary);
        // Rectangles and alignments are mirrored by hand below; a right-to-left painter would flip
        // the left and right alignment a second time.
        p.setLayoutDirection(Qt::LeftToRight);
        const bool rtl = grid_->isRightToLeft();
        const std::vector<int> edges = grid_->columnEdges();
        const QList<Col>& cols = grid_->columns();
        for (int i = 0; i < cols.size(); ++i) {
            if (cols[i].label.isEmpty())
                continue;
            // Uses the same edges and padding as the cells, and leaves out the bottom pixel row,
            // where the border line is.
            const QRect cell(edges[size_t(i)] + kCellPadding, 0,
                             edges[size_t(i) + 1] - edges[size_t(i)] - 2 * kCellPadding,
                             height() - 1);
            p.drawText(
                panel_kit::mirrored(cell, width(), rtl),
                panel_kit::mirrored(
                    Qt::AlignVCenter | (cols[i].alignRight ? Qt::AlignRight : Qt::AlignLeft), rtl),
                cols[i].label);
        }
    }

private:
    TradesGrid* grid_;
};

TradesGrid::TradesGrid(Kind kind, QWidget* parent)
    : QAbstractScrollArea(parent)
    , kind_(kind)
    , columns_(kind == Kind::positions ? positionColumns() : orderColumns())
    , header_(new Header(this)) {
    setObjectName(kind == Kind::positions ? QStringLiteral("openPositionsGrid")
                                          : QStringLiteral("pendingOrdersGrid"));
    setFrameShape(QFrame::NoFrame);
    // Keeps a strip free above the viewport; resizeEvent puts the header there, so it stays in
    // place while the rows scroll.
    setViewportMargins(0, kHeaderHeight, 0, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events come only while a button is held, and hovering would not be
    // noticed.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    verticalScrollBar()->setSingleStep(kRowHeight);
    tooltipTimer_.setSingleShot(true);
    tooltipTimer_.setInterval(trades_kit::kTooltipDelayMs);
    // The text is read when the timer fires, not when it starts, so it belongs to the action
    // hovered at that moment.
    connect(&tooltipTimer_, &QTimer::timeout, this, [this] {
        const QString text = pendingTooltip();
        if (!text.isEmpty() && isVisible())
            QToolTip::showText(QCursor::pos(), text, viewport());
    });
}

// Replaces the rows and drops every kept text. Use updateRows when it is known which rows changed,
// as that repaints less.
void TradesGrid::setRows(std::shared_ptr<const TradeRows> rows,
                         std::shared_ptr<const LivePnl> live) {
    rows_ = std::move(rows);
    // Without a new P/L table the former one stays, but live() uses it only if it was made for the
    // rows now on show.
    if (live)
        givenLive_ = std::move(live);
    // One empty list per row; texts() fills it on first use. texts_ must have as many entries as
    // there are rows, since it is indexed without a check.
    texts_.assign(size_t(rowCount()), QStringList());
    if (hoverRow_ >= rowCount())
        setHover(-1, -1);
    updateScrollRange();
    viewport()->update();
}

// Takes a new snapshot in which changed[i] tells whether row i differs from the row formerly at
// that index. Unflagged rows keep their written texts, so a missed flag leaves old text on screen.
// With no rows before, or flags that do not match the new count, it falls back to setRows.
void TradesGrid::updateRows(std::shared_ptr<const TradeRows> rows, const std::vector<bool>& changed,
                            std::shared_ptr<const LivePnl> live) {
    const int count = rows ? int(rows->rows.size()) : 0;
    if (!rows_ || changed.size() != size_t(count)) {
        setRows(std::move(rows), std::move(live));
        return;
    }
    const int shown = rowCount();
    // The former snapshot is held until the end of the method, because changedArea compares its
    // rows with the new ones.
    const std::shared_ptr<const TradeRows> old = std::exchange(rows_, std::move(rows));
    if (live)
        givenLive_ = std::move(live);
    texts_.resize(size_t(count));
    if (hoverRow_ >= count)
        setHover(-1, -1);
    if (count != shown) {
        for (int i = 0; i < count; ++i) {
            if (changed[size_t(i)])
                texts_[size_t(i)] = QStringList();
        }
        // The scroll range and the rows past the old end move: all of the view is painted.
        updateScrollRange();
        viewport()->update();
        return;
    }
    // Row range in view: scrolled down by two and a half rows, the first is 2. The last may lie
    // just below the bottom edge, which costs only a needless comparison.
    const int offset = verticalScrollBar()->value();
    const int first = std::max(0, offset / kRowHeight);
    const int last = std::min(count - 1, (offset + viewport()->height()) / kRowHeight);
    const std::vector<int> edges = columnEdges();
    QRegion dirty;
    for (int i = 0; i < count; ++i) {
        if (!changed[size_t(i)])
            continue;
        // The old texts are taken out before changedArea runs, which writes the new ones into the
        // emptied entry. Changed rows out of view are only emptied and get written when they are
        // scrolled in.
        QStringList oldTexts = std::exchange(texts_[size_t(i)], QStringList());
        if (i >= first && i <= last)
            dirty += changedArea(old->rows[size_t(i)], oldTexts, i, edges);
    }
    if (!dirty.isEmpty())
        viewport()->update(dirty);
}

// Builds the rows straight from JSON records, with each row's decimals asked from the callback. No
// P/L table is passed on, so live() computes one from the quotes held here when needed.
void TradesGrid::setRecords(const QJsonArray& records,
                            const std::function<int(const QString&)>& digits) {
    SymbolSpecTable specs;
    auto rows = TradeRows::read(kind_ == Kind::positions ? TradeRows::Kind::positions
                                                         : TradeRows::Kind::orders,
                                records, specs);
    for (TradeRow& row : rows->rows)
        row.digits = digits(row.symbol);
    setRows(std::move(rows));
}

// The number behind a signed money column, used for both its text and its colour. Other columns
// and the orders grid give 0, and so does a P/L that cannot be worked out.
double TradesGrid::cellValue(const TradeRow& row, int column) const {
    if (kind_ != Kind::positions)
        return 0;
    switch (column) {
    case 7:
        return row.swap;
    case 8:
        return row.commission;
    case kProfitColumn:
        return pnlOf(row).value_or(0.0);
    default:
        return 0;
    }
}

// Prefers the table handed in, provided it belongs to the rows on show; otherwise computes one and
// keeps it. The kept table is checked against the rows only, which is why setQuotes has to discard
// it.
const LivePnl& TradesGrid::live() const {
    if (givenLive_ && givenLive_->isFor(rows_))
        return *givenLive_;
    if (!ownLive_ || !ownLive_->isFor(rows_))
        ownLive_ = LivePnl::compute(rows_, quotes_);
    return *ownLive_;
}

// Finds the row's index from its address, so only a reference into the current snapshot uses the
// shared table; a copied row or one from a former snapshot is valued by itself below.
std::optional<double> TradesGrid::pnlOf(const TradeRow& row) const {
    if (rows_ && !rows_->rows.empty()) {
        const TradeRow* first = rows_->rows.data();
        // std::less orders pointers into unrelated arrays consistently, which the plain < operator
        // does not promise. A row three places after the first gives index 3.
        const std::less<const TradeRow*> before;
        if (!before(&row, first) && before(&row, first + rows_->rows.size()))
            return live().of(size_t(&row - first));
    }
    // A row no longer on show, valued at the same quotes as those on show.
    return livePnlAt(pnlBasis(row), markOf(row.symbol, specs_.of(row.symbol), quotes_));
}

// Writes the text of one cell from the row alone, for the kept texts. Current price and action
// columns give an empty text here, the former because currentText writes it.
QString TradesGrid::cellTextOf(const TradeRow& row, int column) const {
    const auto levelText = [&](const std::optional<double>& value) {
        return value ? price(*value, row.digits) : kDash;
    };
    const CellKind kind = columns_[column].kind;
    if (kind == CellKind::pnl || kind == CellKind::pnlDim) {
        if (row.outOfRange)
            return kDash;
        const double value = cellValue(row, column);
        // A swap or commission of zero shows a dash, while a P/L of zero is written as an amount.
        return kind == CellKind::pnlDim && value == 0 ? kDash : signedMoney(value);
    }
    if (kind_ == Kind::positions) {
        switch (column) {
        case 0:
            return row.symbol;
        case 1:
            return row.side;
        case 2:
            return lots(row.volume);
        case 3:
            return price(row.openPrice, row.digits);
        case 5:
            return levelText(row.sl);
        case 6:
            return levelText(row.tp);
        default:
            return {};
        }
    }
    switch (column) {
    case 0:
        return row.symbol;
    case 1:
        return pendingTypeLabel(row.type, row.side);
    case 2:
        return lots(row.volume);
    case 3:
        return price(row.entry, row.digits);
    case 4:
        return levelText(row.sl);
    case 5:
        return levelText(row.tp);
    case 6:
        return shortDate(row.createdAt);
    default:
        return {};
    }
}

// Columns whose text must not be read from the kept texts, because a new quote changes it without
// a new row.
bool TradesGrid::followsQuotes(int column) const {
    return columns_[column].kind == CellKind::currentPrice ||
           (kind_ == Kind::positions && column == kProfitColumn);
}

// Takes a row rather than an index, so that changedArea can also ask it about a row from the
// former snapshot.
QString TradesGrid::liveText(const TradeRow& row, int column) const {
    return columns_[column].kind == CellKind::currentPrice ? currentText(row)
                                                           : cellTextOf(row, column);
}

// Fills the row's texts on first use; an empty list means not written yet. The entry for the P/L
// column is only a snapshot that cellText and paintCell pass over in favour of liveText. The
// reference holds until the rows are set or updated.
const QStringList& TradesGrid::texts(int row) const {
    QStringList& out = texts_[size_t(row)];
    if (out.isEmpty()) {
        const TradeRow& r = rowAtIndex(row);
        out.reserve(columns_.size());
        for (int c = 0; c < columns_.size(); ++c)
            out.append(cellTextOf(r, c));
    }
    return out;
}

// Unlike setRows, a null table here does clear the former one: it was made with older quotes, and
// so was the grid's own.
void TradesGrid::setQuotes(const QuoteMap& quotes, std::shared_ptr<const LivePnl> live) {
    quotes_ = quotes;
    givenLive_ = std::move(live);
    ownLive_.reset();
    if (kind_ != Kind::positions || rowCount() == 0)
        return;
    // Only the live price and the P/L it gives move with a quote.
    const std::vector<int> edges = columnEdges();
    // Column 4 is the current price. Both columns are repainted over the full height, without
    // finding out which symbols moved.
    for (const int column : {4, kProfitColumn})
        viewport()->update(panel_kit::mirrored(
            QRect(edges[column], 0, edges[column + 1] - edges[column], viewport()->height()),
            viewport()->width(), isRightToLeft()));
}

// Affects only colours: the current price and the P/L are painted through staleFaded, the other
// cells are not.
void TradesGrid::setPricesStale(bool stale) {
    if (stale == pricesStale_)
        return;
    pricesStale_ = stale;
    viewport()->update();
}

QString TradesGrid::currentText(const TradeRow& row) const {
    const auto it = quotes_.constFind(row.symbol);
    if (it == quotes_.constEnd())
        return kDash;
    // The price at which the position would close: a BUY at the bid, any other side at the ask.
    // With bid 1.1000 and ask 1.1002, a BUY row shows 1.1000 and a SELL row 1.1002. No quote, or
    // one without a usable number, gives a dash.
    const auto value = numberOrNone(
        it->value(row.side == QLatin1String("BUY") ? QLatin1String("bid") : QLatin1String("ask")));
    return value ? price(*value, row.digits) : kDash;
}

QString TradesGrid::cellText(int row, int column) const {
    if (followsQuotes(column))
        return liveText(rowAtIndex(row), column);
    return texts(row)[column];
}

QColor TradesGrid::cellColor(int row, int column) const {
    return colorOf(rowAtIndex(row), column);
}

// Works on a row rather than an index so that changedArea can compare a former row with its
// successor. A P/L of exactly zero takes the positive colour, while a zero swap or commission
// takes the secondary one, to match its dash.
QColor TradesGrid::colorOf(const TradeRow& r, int column) const {
    const AppColors& c = AppColors::current();
    switch (columns_[column].kind) {
    case CellKind::currentPrice:
        return staleFaded(c.textPrimary, pricesStale_);
    case CellKind::pnl:
        return staleFaded(cellValue(r, column) >= 0 ? c.positive : c.negative, pricesStale_);
    case CellKind::side:
        return r.side == QLatin1String("BUY") ? c.positive : c.negative;
    case CellKind::pnlDim:
        if (cellValue(r, column) == 0)
            return c.textSecondary;
        return cellValue(r, column) >= 0 ? c.positive : c.negative;
    case CellKind::modify:
    case CellKind::close:
    case CellKind::cancel:
        return actionColor(columns_[column].kind);
    default:
        return c.textPrimary;
    }
}

bool TradesGrid::cellBold(int, int column) const {
    const CellKind kind = columns_[column].kind;
    return kind == CellKind::pnl || kind == CellKind::symbol || kind == CellKind::side;
}

// Returns one more edge than there are columns, in left-to-right coordinates; callers mirror them.
// For positions in a viewport 740 px wide, 720 px are shared by 18 parts of 40 px, so the edges
// run 10, 90, 130 and so on up to 730.
std::vector<int> TradesGrid::columnEdges() const {
    int totalFlex = 0;
    for (const Col& c : columns_)
        totalFlex += c.flex;
    const int width = std::max(0, viewport()->width() - 2 * kRowPadding);
    std::vector<int> edges;
    edges.reserve(size_t(columns_.size()) + 1);
    int flex = 0;
    edges.push_back(kRowPadding);
    for (const Col& c : columns_) {
        flex += c.flex;
        // Each edge comes from the running sum, not from adding rounded widths, so rounding does
        // not pile up and the last edge meets the right padding exactly.
        edges.push_back(kRowPadding + width * flex / std::max(1, totalFlex));
    }
    return edges;
}

// In viewport coordinates; a row that is scrolled out gets a rectangle outside the viewport.
QRect TradesGrid::rowRect(int row) const {
    return QRect(0, row * kRowHeight - verticalScrollBar()->value(), viewport()->width(),
                 kRowHeight);
}

// The whole cell, also for an action column, where cellRect gives just the icon's box. The edges
// are passed in so that loops over cells compute them once.
QRect TradesGrid::cellArea(int row, int column, const std::vector<int>& edges) const {
    const QRect r = rowRect(row);
    return panel_kit::mirrored(QRect(edges[size_t(column)], r.y(),
                                     edges[size_t(column) + 1] - edges[size_t(column)], r.height()),
                               viewport()->width(), isRightToLeft());
}

int TradesGrid::sidePillWidth(const QString& side) {
    if (const auto found = pillWidths_.constFind(side); found != pillWidths_.constEnd())
        return *found;
    // Side texts come from the records, so the cache is emptied at 16 entries to keep it bounded.
    if (pillWidths_.size() >= 16)
        pillWidths_.clear();
    // The text's width plus 7 px on each side.
    const int width =
        QFontMetrics(tradesCellFont(TradesCellFont::pill)).horizontalAdvance(side) + 14;
    pillWidths_.insert(side, width);
    return width;
}

// Tells whether repainting single cells is enough for this row. If something may reach into a
// neighbouring cell, changedArea takes the whole row.
bool TradesGrid::paintsInsideCells(const TradeRow& row, const std::vector<int>& edges) {
    // A text is drawn clipped to its cell less the padding once it does not fit, and a glyph
    // reaches no further past its advance than the padding; the side's pill and the action icons
    // are drawn whole, wherever they end.
    for (int c = 0; c < columns_.size(); ++c) {
        const int width = edges[size_t(c) + 1] - edges[size_t(c)];
        const CellKind kind = columns_[c].kind;
        // The box needs 24 px plus 6 px of padding, so 30 px. In the positions grid a viewport 560
        // px wide gives exactly that: 540 px over 18 parts.
        if (isAction(kind) && width < kActionBox + kCellPadding)
            return false;
        if (kind == CellKind::side && !row.side.isEmpty() &&
            sidePillWidth(row.side) > width - 2 * kCellPadding)
            return false;
    }
    return true;
}

// Returns the part of the row that looks different now. The old row and its texts come from the
// former snapshot, while prices and P/L of both rows are taken at the current quotes, so only a
// change in the record counts as a difference.
QRegion TradesGrid::changedArea(const TradeRow& old, const QStringList& oldTexts, int index,
                                const std::vector<int>& edges) {
    const TradeRow& now = rowAtIndex(index);
    // A row whose texts were never written has not been painted as it was.
    if (oldTexts.size() != columns_.size() || !paintsInsideCells(old, edges) ||
        !paintsInsideCells(now, edges))
        return rowRect(index);
    const QStringList& nowTexts = texts(index);
    QRegion area;
    for (int c = 0; c < columns_.size(); ++c) {
        bool same = true;
        switch (columns_[c].kind) {
        case CellKind::side:
            same = old.side == now.side;
            break;
        // The modify icon looks the same for every row, so it never needs repainting here.
        case CellKind::modify:
            break;
        case CellKind::close:
        case CellKind::cancel:
            // The row at this index may now be another trade, and the icon is faded by id.
            same = busy_.contains(old.id) == busy_.contains(now.id);
            break;
        case CellKind::currentPrice:
            same = currentText(old) == currentText(now);
            break;
        default:
            // The colour is compared besides the text, because it is derived from the value and
            // not from what is written.
            same = (followsQuotes(c) ? liveText(old, c) == liveText(now, c)
                                     : oldTexts[c] == nowTexts[c]) &&
                   colorOf(old, c) == colorOf(now, c);
            break;
        }
        if (!same)
            area += cellArea(index, c, edges);
    }
    return area;
}

// Keeps laid-out lines in two generations. A line found in the older one is copied back to the
// newer one, so lines still in use survive while unused ones drop out at the second turnover. Draw
// with the returned reference at once, as a later call can discard the line.
const panel_kit::TextLine& TradesGrid::textLine(const QString& text, int font) {
    // The font's number is put in front of the text, because the same text in another font is a
    // different layout.
    const QString key = QChar(u'0' + font) + text;
    if (const auto found = lines_.constFind(key); found != lines_.constEnd())
        return *found;
    panel_kit::TextLine line;
    if (const auto older = olderLines_.constFind(key); older != olderLines_.constEnd())
        line = *older;
    else
        line = panel_kit::TextLine(text, tradesCellFont(TradesCellFont(font)), Qt::LeftToRight);
    // At 512 lines the newer generation becomes the older one and the former older one is freed.
    // The line was copied out before this, since its source may be among those freed.
    if (lines_.size() >= 512)
        olderLines_ = std::exchange(lines_, {});
    return *lines_.insert(key, line);
}

int TradesGrid::rowAt(const QPoint& pos) const {
    // While a button is held, positions outside the viewport are reported too; they must not hit a
    // row that is scrolled out.
    if (pos.y() < 0 || pos.y() >= viewport()->height())
        return -1;
    const int row = (pos.y() + verticalScrollBar()->value()) / kRowHeight;
    return row >= 0 && row < rowCount() ? row : -1;
}

QRect TradesGrid::cellRect(int row, int column) const {
    const std::vector<int> edges = columnEdges();
    const QRect r = rowRect(row);
    const QRect cell(edges[size_t(column)], r.y(),
                     edges[size_t(column) + 1] - edges[size_t(column)], r.height());
    if (!isAction(columns_[column].kind))
        return panel_kit::mirrored(cell, viewport()->width(), isRightToLeft());
    // QRect::right() is the last pixel inside, hence the + 1. For a cell from 690 to 729 the box
    // starts at 729 - 6 - 24 + 1 = 700 and ends at 723, leaving 6 px of padding. Mirroring comes
    // last, so the box moves to the other side in right-to-left layouts.
    return panel_kit::mirrored(QRect(cell.right() - kCellPadding - kActionBox + 1,
                                     cell.y() + (cell.height() - kActionBox) / 2, kActionBox,
                                     kActionBox),
                               viewport()->width(), isRightToLeft());
}

// Returns the column whose icon box holds the point, or -1. Hover, press and release all use it,
// so the highlighted icon is also the one that reacts.
int TradesGrid::actionAt(int row, const QPoint& pos) const {
    if (row < 0)
        return -1;
    for (int c = 0; c < columns_.size(); ++c) {
        if (isAction(columns_[c].kind) && cellRect(row, c).contains(pos))
            return c;
    }
    return -1;
}

// Busy ids are kept apart from the rows, so the mark outlasts a change of snapshot and follows the
// trade to another index. The caller must clear it again.
void TradesGrid::setBusy(const QString& id, bool busy) {
    if (busy == busy_.contains(id))
        return;
    if (busy)
        busy_.insert(id);
    else
        busy_.remove(id);
    viewport()->update();
}

QString TradesGrid::pendingTooltip() const {
    if (hoverRow_ < 0 || hoverAction_ < 0)
        return {};
    return actionTooltip(columns_[hoverAction_].kind);
}

void TradesGrid::updateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    // At least one row, so that paging still moves in a very low viewport.
    bar->setPageStep(std::max(kRowHeight, viewport()->height()));
    // The range ends where the last row meets the bottom edge: ten rows in a viewport four rows
    // high scroll by six. When the rows all fit it is 0, and the scroll bar pulls a larger value
    // back into the range.
    bar->setRange(0, std::max(0, rowCount() * kRowHeight - viewport()->height()));
}

void TradesGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    const QRect vp = viewport()->geometry();
    // The viewport's geometry already excludes the top margin, so the header goes one header
    // height above it and shares its left edge and width.
    header_->setGeometry(vp.x(), vp.y() - kHeaderHeight, vp.width(), kHeaderHeight);
    updateScrollRange();
}

void TradesGrid::scrollContentsBy(int, int) {
    // Row positions are computed from the scroll bar's value at paint time, so a repaint is all
    // that scrolling needs.
    viewport()->update();
}

// -1 stands for no row or no action. Any change hides the tooltip and starts its delay anew if an
// icon is hovered, so moving from one icon to the next waits again.
void TradesGrid::setHover(int row, int action) {
    if (row == hoverRow_ && action == hoverAction_)
        return;
    const bool actionChanged = action != hoverAction_ || row != hoverRow_;
    const int oldRow = hoverRow_;
    hoverRow_ = row;
    hoverAction_ = action;
    if (actionChanged) {
        tooltipTimer_.stop();
        QToolTip::hideText();
        if (action >= 0)
            tooltipTimer_.start();
    }
    // Both rows are repainted: the former loses its tint and the new one gains it. The former may
    // no longer exist after an update, but its rectangle depends only on the index.
    if (oldRow >= 0)
        viewport()->update(rowRect(oldRow));
    if (row >= 0)
        viewport()->update(rowRect(row));
}

void TradesGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos);
    setHover(row, actionAt(row, pos));
}

void TradesGrid::leaveEvent(QEvent* event) {
    setHover(-1, -1);
    QAbstractScrollArea::leaveEvent(event);
}

bool TradesGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip)
        return true; // shown by our own timer, after 400 ms
    // Covers the pointer leaving the viewport for the header or the scroll bar, while it is still
    // over the grid.
    if (event->type() == QEvent::Leave)
        setHover(-1, -1);
    return QAbstractScrollArea::viewportEvent(event);
}

void TradesGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // Only remembered here; mouseReleaseEvent acts if the release lands on the same target.
    pressRow_ = rowAt(pos);
    pressAction_ = actionAt(pressRow_, pos);
    tooltipTimer_.stop();
    QToolTip::hideText();
}

void TradesGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos);
    const int action = actionAt(row, pos);
    // Both row and action must match, so pressing an icon and letting go elsewhere does nothing,
    // not even a tap on the row.
    const bool same = row >= 0 && row == pressRow_ && action == pressAction_;
    // Cleared before the signals go out, so that a handler that runs its own event loop finds no
    // press pending.
    pressRow_ = pressAction_ = -1;
    if (!same)
        return;
    // Copied: the handlers may replace the rows.
    const TradeRow target = rowAtIndex(row);
    if (action < 0) {
        emit rowTapped(target.symbol);
    } else if (columns_[action].kind == CellKind::modify) {
        emit editRequested(target.record);
    } else {
        // Close and cancel share this signal; which one is meant follows from the kind of grid
        // that sent it.
        emit removeRequested(target.id);
    }
}

void TradesGrid::paintCell(QPainter& p, const TradeRow& row, int rowIndex, int column,
                           const QRect& cell) {
    const Col& col = columns_[column];
    const AppColors& c = AppColors::current();
    const QRect inner = cell.adjusted(kCellPadding, 0, -kCellPadding, 0);
    const bool rtl = isRightToLeft();
    const Qt::Alignment align = panel_kit::mirrored(
        Qt::AlignVCenter | (col.alignRight ? Qt::AlignRight : Qt::AlignLeft), rtl);
    switch (col.kind) {
    case CellKind::side: {
        if (row.side.isEmpty())
            return;
        const QColor color = colorOf(row, column);
        p.setFont(tradesCellFont(TradesCellFont::pill));
        const int w = sidePillWidth(row.side);
        // The pill is 18 px high and centred in the row. It starts at the side the text would be
        // aligned to, the right one in right-to-left layouts.
        const QRectF box(rtl ? inner.right() + 1 - w : inner.x(), inner.center().y() - 9 + 0.5, w,
                         18);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(color, 0.14));
        p.drawRoundedRect(box, 9, 9);
        p.setPen(color);
        p.drawText(box, Qt::AlignCenter, row.side);
        return;
    }
    case CellKind::modify:
    case CellKind::close:
    case CellKind::cancel: {
        QColor color = actionColor(col.kind);
        // Only close and cancel fade while their request runs; modify keeps its full colour.
        if (col.kind != CellKind::modify && busy_.contains(row.id))
            color = withOpacity(color, 0.35);
        // The same box that actionAt tests, so what is drawn and what can be clicked coincide.
        const QRect box = cellRect(rowIndex, column);
        if (rowIndex == hoverRow_ && column == hoverAction_) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(color, 0.15));
            p.drawRoundedRect(QRectF(box), 4, 4);
        }
        trades_kit::paintGlyph(p, actionGlyph(col.kind), QRectF(box).adjusted(5, 5, -5, -5), color);
        return;
    }
    default:
        break;
    }
    p.setPen(col.kind == CellKind::symbol ? c.textPrimary : colorOf(row, column));
    // The two quote-driven columns are written afresh here; reading them from the kept texts would
    // show the price at which the row was first written.
    const QString text = followsQuotes(column) ? liveText(row, column) : texts(rowIndex)[column];
    const TradesCellFont font = tradesTextFont(col.kind);
    // Texts that count as one line use the kept layouts; the rest go through the painter's slower
    // drawText.
    if (panel_kit::TextLine::drawsAsOneLine(text)) {
        textLine(text, int(font)).draw(p, inner, align);
    } else {
        p.setFont(tradesCellFont(font));
        p.drawText(inner, align, text);
    }
}

void TradesGrid::paintEvent(QPaintEvent* event) {
    const AppColors& c = AppColors::current();
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const QRect dirty = event->rect();
    // The cells of a poll's changes lie apart: only those the region touches are drawn.
    const QRegion& region = event->region();
    // Fills the bounding rectangle, yet cells between the changed ones are not erased, because Qt
    // clips painting to the event's region.
    p.fillRect(dirty, c.cardBackground);
    p.setLayoutDirection(Qt::LeftToRight);
    if (rowCount() == 0)
        return;
    const int offset = verticalScrollBar()->value();
    // The bounding rectangle selects the rows, and the region then selects the cells inside them.
    const int first = std::max(0, (dirty.top() + offset) / kRowHeight);
    const int last = std::min(rowCount() - 1, (dirty.bottom() + offset) / kRowHeight);
    const std::vector<int> edges = columnEdges();
    const QColor divider = withOpacity(c.border, 0.5);
    for (int i = first; i <= last; ++i) {
        const QRect r = rowRect(i);
        if (i == hoverRow_)
            p.fillRect(r, withOpacity(c.textSecondary, 0.05));
        // The divider takes the last pixel line of the row itself, so repainting a row redraws its
        // own line and not its neighbour's.
        p.fillRect(QRect(r.x(), r.bottom(), r.width(), 1), divider);
        const TradeRow& row = rowAtIndex(i);
        for (int col = 0; col < columns_.size(); ++col) {
            const QRect cell = cellArea(i, col, edges);
            if (region.intersects(cell))
                paintCell(p, row, i, col, cell);
        }
    }
}

} // namespace trades_table
