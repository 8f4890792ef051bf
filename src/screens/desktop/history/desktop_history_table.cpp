/*
 * Paints the history's trades as a table and answers the mouse on it. TradeTable draws the card,
 * the title strip and the notice of an empty list; its child TradeListView draws and scrolls the
 * rows and an open row's details. New rows enter through TradeTable::setData, which hands them to
 * the list; the list measures their texts, marks the expanded row and only then lays out and
 * repaints. Header and rows take their columns from the same helpers, and the details' painting
 * and click areas share one geometry, so a change to either belongs in those helpers. Toggling a
 * row goes out through the callback and comes back as new data.
 */
#include "screens/desktop/history/desktop_history_table.h"

#include "app/app_theme.h"
#include "platform/clipboard.h"
#include "widgets/reading_order.h"
#include "widgets/snack_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

using namespace closed_trades;
using panel_kit::Icon;

namespace history_table {

namespace {

constexpr int sidePadding = 10;
constexpr int cellGap = 6; // free space at the right of every cell
// The times stand off the right-aligned prices before them.
constexpr int timeInset = 6;

// One laid-out cell, measured from the reading start before any mirroring. The width still
// includes cellGap, so painters subtract it to get the room for text.
struct Span {
    Column column;
    int left;
    int width;
};

// setData measures the cell texts with this font and paintRow draws with it. The two must stay the
// same, or the measured least widths no longer fit what is drawn.
QFont cellFont(bool bold = false) {
    return AppTheme::font(13, bold ? QFont::Bold : QFont::Normal);
}

QFont timeFont() {
    return AppTheme::font(12);
}

// Used both to paint the header titles and to measure the time columns' headings, always on the
// upper-case text.
QFont titleFont() {
    return AppTheme::font(10, QFont::Bold, 0.6);
}

// The least width of a column's cell (its gap included), so that a narrow centre still shows
// whole sides, lots, prices and times, and whole titles over them.
int fixedMinimumWidth(Column column) {
    switch (column) {
    case Column::symbol:
        return 62;
    case Column::side:
        return 42;
    case Column::lots:
        return 40;
    case Column::open:
    case Column::close:
        return 64;
    case Column::openTime:
    case Column::closeTime: {
        // The sample stands for a short date at full length. With a text of 66 px and a heading of
        // 70 px, the result is 70 + 6 + 6 + 1 = 83 px: the wider of the two, the inset, the gap
        // and one spare pixel.
        const int text = QFontMetrics(timeFont()).horizontalAdvance(QStringLiteral("00/00 00:00"));
        const int heading = QFontMetrics(titleFont()).horizontalAdvance(title(column).toUpper());
        return std::max(text, heading) + timeInset + cellGap + 1;
    }
    case Column::pnl:
    case Column::net:
        return 68;
    }
    return 60;
}

// A column's least width with the widest text its rows show (`needs`, by column).
int minimumWidth(Column column, const ColumnNeeds& needs) {
    // The list measures six columns only; side and the two times keep a need of 0, so their fixed
    // width decides. A symbol need of 87 beats the fixed 62, while a need of 50 leaves it at 62.
    return std::max(fixedMinimumWidth(column), needs[std::size_t(column)]);
}

// The columns a row of `width` shows: all while their least widths fit; narrower, the open time,
// the open price and the gross P/L give way in that order (the details under a row still show
// them), so that the rest stay whole.
std::vector<Column> shownColumns(int width, const ColumnNeeds& needs) {
    std::vector<Column> shown(std::begin(columns), std::end(columns));
    // Adds up the columns still in the list, so it must be called again after each one dropped.
    const auto need = [&] {
        int sum = 2 * sidePadding + chevronWidth;
        for (const Column c : shown)
            sum += minimumWidth(c, needs);
        return sum;
    };
    // The fit is tested before each drop and not after the last. A row too narrow even for the
    // remaining six columns still gets all six, and their cells then run past the room left for
    // them.
    for (const Column dropped : {Column::openTime, Column::open, Column::pnl}) {
        if (need() <= width)
            break;
        shown.erase(std::find(shown.begin(), shown.end(), dropped));
    }
    return shown;
}

// The cells of a row of `width`, showing the columns that a table of `basis` shows (the header
// and the rows under it agree on them while a scroll bar narrows the rows): the weights share what
// the paddings and the chevron leave; a cell that its share would make narrower than its least
// width keeps that width, and the others share the rest.
std::vector<Span> spans(int width, int basis, const ColumnNeeds& needs) {
    const std::vector<Column> shown = shownColumns(basis, needs);
    const std::size_t n = shown.size();
    // Clamped because a widget can be narrower than its paddings and chevron, and a negative room
    // would yield negative shares.
    const int flex = std::max(0, width - 2 * sidePadding - chevronWidth);
    std::vector<double> widths(n, 0.0);
    std::vector<bool> pinned(n, false);
    // Pinning one cell takes room from the others, which can push another below its least width,
    // so the sharing is repeated. With 440 px for the six lasting columns (weights 11) a unit is
    // 40: side needs 42 and is pinned. Next, 398 over 10 gives 39.8, so lots is pinned at 40; then
    // 358 over 9 gives 39.8 a unit to the rest. A round that goes on pins at least one cell, so n
    // rounds are enough.
    for (std::size_t round = 0; round < n; ++round) {
        int weights = 0;
        double free = flex;
        for (std::size_t i = 0; i < n; ++i) {
            if (pinned[i])
                free -= widths[i];
            else
                weights += weight(shown[i]);
        }
        bool changed = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (pinned[i])
                continue;
            // Cells pinned earlier in this same round are not yet taken off `free`; the next round
            // does that. Once the least widths exceed the room, `free` is negative and is held at
            // 0, which pins the cells that are left.
            widths[i] = weights > 0 ? std::max(0.0, free) * weight(shown[i]) / weights : 0;
            if (widths[i] < minimumWidth(shown[i], needs)) {
                widths[i] = minimumWidth(shown[i], needs);
                pinned[i] = true;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    std::vector<Span> out;
    double x = sidePadding;
    for (std::size_t i = 0; i < n; ++i) {
        // The width is the difference of two truncated edges, not a truncated width, so neighbours
        // meet without holes and the error does not add up. Widths of 62.6 from x = 10 give the
        // left edges 10, 72 and 135, and cells of 62 and 63 px.
        out.push_back({shown[i], int(x), int(x + widths[i]) - int(x)});
        x += widths[i];
    }
    return out;
}

QRect chevronRect(int width, int y) {
    return QRect(width - sidePadding - chevronWidth, y, chevronWidth, rowHeight);
}

// One label and value line of the details panel. Without a colour the value takes the primary text
// colour; a copyable line gives up 18 px at its end to the copy icon.
struct DetailEntry {
    QString label;
    QString value;
    bool bold = false;
    std::optional<QColor> color;
    bool copyable = false;
};

constexpr int detailMargin = 12;
constexpr int detailGap = 24;
constexpr int detailTitle = 14;
constexpr int detailEntry = 22;
constexpr int pillHeight = 28;

QRect detailsInner(const QRect& box) {
    return box.adjusted(detailMargin, detailMargin, -detailMargin, -detailMargin);
}

// Splits the inner box into thirds with two gaps between them. A box 900 px wide has 876 inside,
// so a column is (876 - 48) / 3 = 276 px and the three start at 12, 312 and 612.
QRect detailColumn(const QRect& box, int index) {
    const QRect inner = detailsInner(box);
    const int width = (inner.width() - 2 * detailGap) / 3;
    return QRect(inner.left() + index * (width + detailGap), inner.top(), width, inner.height());
}

// Entries and pills begin below the column's title line and an 8 px space, 22 px under its top.
// paintDetails, actionRect and the heights all count from here.
int entriesTop(const QRect& column) {
    return column.top() + detailTitle + 8;
}

QFont pillFont() {
    return AppTheme::font(12, QFont::Bold);
}

// The pill labels live in one place because pillWidth sizes the click area from the same text that
// paintDetails draws.
const QString& copySummaryLabel() {
    static const QString text = QStringLiteral("Copy Summary");
    return text;
}

const QString& copyIdLabel() {
    static const QString text = QStringLiteral("Copy ID");
    return text;
}

QFont detailLabelFont() {
    return AppTheme::font(12);
}

QFont detailValueFont(bool bold) {
    return AppTheme::font(13, bold ? QFont::ExtraBold : QFont::DemiBold);
}

int pillWidth(const QString& label) {
    // Icon, space after it, text, and 12 px of padding at both ends. paintDetails places the icon
    // at 12 and the text at 32 to match.
    return 14 + 6 + QFontMetrics(pillFont()).horizontalAdvance(label) + 24;
}

// The room a details column needs to show its longest entry whole: a time beside its label.
int detailColumnNeed() {
    // The 8 px is the least space paintEntries keeps between a label and its value, and the fonts
    // are the ones it draws with.
    return QFontMetrics(detailLabelFont()).horizontalAdvance(QStringLiteral("Close Time")) + 8 +
           QFontMetrics(detailValueFont(false))
               .horizontalAdvance(QStringLiteral("2000-00-00 00:00:00"));
}

// Three columns side by side while the first one holds its times whole.
bool wideEnough(int tableWidth) {
    // Only the width of the probe box matters here; its height does not enter the column's width.
    return detailColumn(QRect(0, 0, tableWidth, detailsHeight), 0).width() >= detailColumnNeed();
}

// A panel's height says how it was laid out (detailsHeightFor), so that its painting, its
// click targets and the rows under it agree even while a scroll bar narrows the view.
bool detailsSideBySide(const QRect& box) {
    // Holds only while detailsHeight stays below the stacked height, which the constants put at
    // 196. If it grew past that, stacked panels would be taken for side-by-side ones.
    return box.height() <= detailsHeight;
}

// The quick actions' area: the third column, or a strip under the first two.
QRect actionsArea(const QRect& box) {
    if (detailsSideBySide(box))
        return detailColumn(box, 2);
    const QRect inner = detailsInner(box);
    // Skips the title, the four entries and a 12 px space: 22 + 88 + 12 = 122 px below the inner
    // top. A fifth entry in paintDetails would need the 4 changed here, in entriesColumn and in
    // detailsHeightFor.
    const int top = entriesTop(inner) + 4 * detailEntry + 12;
    return QRect(inner.left(), top, inner.width(), inner.bottom() - top + 1);
}

// The first two columns: a third of the room each, or halves when the actions sit below.
QRect entriesColumn(const QRect& box, int index) {
    if (detailsSideBySide(box))
        return detailColumn(box, index);
    const QRect inner = detailsInner(box);
    // In a stacked box 600 px wide the inner width is 576, so each half is (576 - 24) / 2 = 276 px
    // and the second starts at 312.
    const int width = (inner.width() - detailGap) / 2;
    return QRect(inner.left() + index * (width + detailGap), inner.top(), width,
                 entriesTop(inner) + 4 * detailEntry - inner.top());
}

// Stacked in their column, or in a row when they sit under the other columns.
QRect pillRect(const QRect& box, int index) {
    // Index 0 is the summary pill, any other the ID pill; paintDetails and actionRect rely on this
    // order. The result is not mirrored, so callers mirror it exactly once.
    const QRect area = actionsArea(box);
    const QString& label = index == 0 ? copySummaryLabel() : copyIdLabel();
    if (detailsSideBySide(box)) {
        return QRect(area.left(), entriesTop(area) + index * (pillHeight + 6),
                     std::min(pillWidth(label), area.width()), pillHeight);
    }
    const int left = area.left() + (index == 0 ? 0 : pillWidth(copySummaryLabel()) + 8);
    // QRect::right() is one less than the true edge, hence the + 1. The second pill is cut at the
    // area's end rather than painted outside it.
    return QRect(left, entriesTop(area), std::min(pillWidth(label), area.right() + 1 - left),
                 pillHeight);
}

void copyWithMessage(QWidget* context, const QString& text, const QString& message, int ms) {
    platform::clipboard::setText(text);
    SnackBar::clear(context);
    SnackBar::show(context, message, {AppColors::current().positive, ms});
}

} // namespace

// The height doubles as the record of the chosen layout, see detailsSideBySide. The stacked sum is
// 12 + 14 + 8 + 88 + 12 + 14 + 8 + 28 + 12 = 196 px and must follow the steps of actionsArea and
// pillRect.
int detailsHeightFor(int tableWidth) {
    if (wideEnough(tableWidth))
        return detailsHeight;
    // The two columns' entries, then the actions' title and pills.
    return detailMargin + detailTitle + 8 + 4 * detailEntry + 12 + detailTitle + 8 + pillHeight +
           detailMargin;
}

// The header shows these in upper case. Only the time columns' least width follows the length of
// the title; a longer title elsewhere also needs a larger figure in fixedMinimumWidth.
QString title(Column column) {
    switch (column) {
    case Column::symbol:
        return QStringLiteral("Symbol");
    case Column::side:
        return QStringLiteral("Side");
    case Column::lots:
        return QStringLiteral("Lots");
    case Column::open:
        return QStringLiteral("Open");
    case Column::close:
        return QStringLiteral("Close");
    case Column::openTime:
        return QStringLiteral("Open Time");
    case Column::closeTime:
        return QStringLiteral("Close Time");
    case Column::pnl:
        return QStringLiteral("P/L");
    case Column::net:
        return QStringLiteral("Net");
    }
    return {};
}

// Shares of the free width, as spans hands them out. All nine columns add up to 18, so 900 px of
// free room gives 50 to side and lots, 150 to each time and 100 to the others, unless a least
// width is larger.
int weight(Column column) {
    switch (column) {
    case Column::side:
    case Column::lots:
        return 1;
    case Column::openTime:
    case Column::closeTime:
        return 3;
    default:
        return 2;
    }
}

// Besides the alignment of header and cells, this picks the end at which paintRow shortens lots
// and prices: right-aligned ones lose their beginning.
bool rightAligned(Column column) {
    switch (column) {
    case Column::lots:
    case Column::open:
    case Column::close:
    case Column::pnl:
    case Column::net:
        return true;
    default:
        return false;
    }
}

// setData measures this text and paintRow draws it. Formatting a figure anywhere else would break
// the promise that its column is wide enough.
QString cellText(const ClosedTradeRow& row, Column column) {
    switch (column) {
    case Column::symbol:
        return row.symbol;
    case Column::side:
        return row.side;
    case Column::lots:
        return fixed(row.lots, 2);
    case Column::open:
        return fixed(row.openPrice, digits(row.symbol));
    case Column::close:
        return fixed(row.closePrice, digits(row.symbol));
    case Column::openTime:
        return shortDate(row.openTime());
    case Column::closeTime:
        return shortDate(row.closeTime());
    case Column::pnl:
        return money(row.pnl);
    case Column::net:
        return money(row.net());
    }
    return {};
}

// ---- TradeTable ------------------------------------------------------------------------------

TradeTable::TradeTable(Toggle onToggle, QWidget* parent)
    : QWidget(parent)
    , list_(new TradeListView(std::move(onToggle), this)) {
    setObjectName(QStringLiteral("historyTable"));
    // The list paints on its own viewport, so it is asked to repaint as well as the card around
    // it.
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        update();
        list_->viewport()->update();
    });
}

// The error is stored even when rows are present, but noticeTexts reports it only for an empty
// list. The list is hidden then, because the notice is painted on this widget and the list lies
// over that area.
void TradeTable::setData(QList<ClosedTradeRow> rows, std::optional<QString> expandedId,
                         std::optional<QString> error) {
    error_ = std::move(error);
    list_->setData(std::move(rows), std::move(expandedId));
    list_->setVisible(!list_->rows().isEmpty());
    update();
}

const QList<ClosedTradeRow>& TradeTable::rows() const {
    return list_->rows();
}

// Decides between the two kinds of empty table: no error means that nothing matched, an error adds
// its own text as a second line. An empty result tells paintEvent to draw the header instead.
QStringList TradeTable::noticeTexts() const {
    if (!list_->rows().isEmpty())
        return {};
    if (!error_)
        return {QStringLiteral("No trades match your filters")};
    return {QStringLiteral("Failed to load trades"), *error_};
}

void TradeTable::resizeEvent(QResizeEvent*) {
    // Leaves 1 px at each side and at the bottom for the card's border. The header's cells are
    // therefore shifted by 1 and laid out over width() - 2.
    list_->setGeometry(1, headerHeight + 1, width() - 2, height() - headerHeight - 2);
}

void TradeTable::paintEvent(QPaintEvent*) {
    const AppColors& c = appColors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    panel_kit::paintCard(p, rect(), c.cardBackground, c.border, 0.8, 10);

    const QStringList notice = noticeTexts();
    if (!notice.isEmpty()) {
        const QRect area = rect().adjusted(20, 0, -20, 0);
        const int iconSize = 40;
        const int textHeight = notice.size() == 1 ? 20 : 42;
        // Centres icon, space and text as one block. At a height of 300 with one line, y is (300 -
        // 40 - 12 - 20) / 2 = 114 and the text starts at 166.
        int y = (height() - iconSize - 12 - textHeight) / 2;
        panel_kit::paintIcon(p, Icon::tray,
                             QRectF((width() - iconSize) / 2.0, y, iconSize, iconSize),
                             withOpacity(c.textSecondary, 0.4));
        y += iconSize + 12;
        p.setFont(AppTheme::font(14, QFont::DemiBold));
        p.setPen(c.textSecondary);
        p.drawText(QRect(area.left(), y, area.width(), 20), Qt::AlignCenter, notice[0]);
        if (notice.size() > 1) {
            p.setFont(AppTheme::font(12));
            p.drawText(QRect(area.left(), y + 22, area.width(), 40),
                       Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, notice[1]);
        }
        return;
    }

    // The title strip: upper corners rounded, a thin line under it.
    QPainterPath strip;
    const QRectF top(0.8, 0.8, width() - 1.6, headerHeight);
    strip.addRoundedRect(top, 9, 9);
    // The plain rectangle from 10 px down squares off the lower corners. The two shapes overlap,
    // and the path's default odd-even fill would leave the overlap empty, so simplified() merges
    // them first.
    strip.addRect(top.adjusted(0, 10, 0, 0));
    p.fillPath(strip.simplified(), withOpacity(c.pageBackground, 0.3));
    p.setPen(QPen(c.border, 0.5));
    p.drawLine(QPointF(0.8, headerHeight + 0.5), QPointF(width() - 0.8, headerHeight + 0.5));

    p.setFont(titleFont());
    p.setPen(c.textSecondary);
    // The basis and the needs come from the list, so the header drops the same columns as the rows
    // do.
    const auto cells = spans(width() - 2, list_->columnsBasis(), list_->columnNeeds());
    // The columns run from the reading start, as the rows below them.
    const ui_kit::Mirror mirror(this);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Column column = cells[i].column;
        QRect box(1 + cells[i].left, 0, cells[i].width - cellGap, headerHeight);
        if (column == Column::openTime || column == Column::closeTime)
            box.setLeft(box.left() + timeInset);
        p.drawText(
            mirror(box),
            mirror(Qt::AlignVCenter | (rightAligned(column) ? Qt::AlignRight : Qt::AlignLeft)),
            title(column).toUpper());
    }
}

// ---- TradeListView ---------------------------------------------------------------------------

TradeListView::TradeListView(TradeTable::Toggle onToggle, QWidget* parent)
    : QAbstractScrollArea(parent)
    , onToggle_(std::move(onToggle))
    , fades_(100, [this] { viewport()->update(); }) {
    setObjectName(QStringLiteral("historyRows"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events come only while a button is held, and rows would not light up
    // under a free pointer.
    viewport()->setMouseTracking(true);
    // The viewport stays unfilled so that the card painted by TradeTable shows behind the rows.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(rowHeight);
    // Scrolling moves the rows under a resting pointer without a move event, so the old hover
    // would stick to the wrong row. The next move sets it again.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        setHovered(-1);
        viewport()->update();
    });
}

// The order matters: needs_ is filled before the header repaints with it, and expanded_ before
// relayout, which adds the open panel's height to the offsets.
void TradeListView::setData(QList<ClosedTradeRow> rows, std::optional<QString> expandedId) {
    rows_ = std::move(rows);
    // Each column is at least as wide as its widest text, so that no figure is cut.
    needs_.fill(0);
    // Shaping a text is what costs; a history repeats its symbols, prices and amounts, so each
    // distinct text is measured once for as long as the fonts stay.
    const QFont plainFont = cellFont(), boldFont = cellFont(true);
    // Widths measured with other fonts are useless, and the limit keeps the caches from growing
    // with each new price. It is tested only here, before measuring, so one large set of rows may
    // pass it until the next call.
    if (plainFont != widthFonts_.first || boldFont != widthFonts_.second ||
        plainWidths_.size() + boldWidths_.size() > maxKeptWidths) {
        widthFonts_ = {plainFont, boldFont};
        plainWidths_.clear();
        boldWidths_.clear();
    }
    const QFontMetrics plain(plainFont), bold(boldFont);
    const auto plainWidth = [&plain](const QString& text) { return plain.horizontalAdvance(text); };
    const auto boldWidth = [&bold](const QString& text) { return bold.horizontalAdvance(text); };
    for (const ClosedTradeRow& row : rows_) {
        for (const Column column : {Column::symbol, Column::lots, Column::open, Column::close,
                                    Column::pnl, Column::net}) {
            // Must name the columns paintRow draws in bold; a bold text measured with the plain
            // font would come out too narrow.
            const bool strong =
                column == Column::symbol || column == Column::pnl || column == Column::net;
            const QString text = cellText(row, column);
            const int width =
                strong ? boldWidths_.get(text, boldWidth) : plainWidths_.get(text, plainWidth);
            int& need = needs_[std::size_t(column)];
            // A text of 80 px asks for 80 + 6 + 1 = 87: the gap is taken off again when painting,
            // which leaves 81 px for the text.
            need = std::max(need, width + cellGap + 1);
        }
    }
    // The header is painted by the parent from needs_, which may have just changed.
    if (auto* table = parentWidget())
        table->update();
    expandedId_ = std::move(expandedId);
    // The ids are read from the records: compare them once here, not at every layout and paint.
    expanded_.assign(expandedId_ ? std::size_t(rows_.size()) : 0, false);
    for (std::size_t i = 0; i < expanded_.size(); ++i)
        expanded_[i] = rows_[qsizetype(i)].id() == *expandedId_;
    // The hovered index may point past the end of a shorter list.
    if (hovered_ >= rows_.size())
        setHovered(-1);
    relayout();
    viewport()->update();
}

int TradeListView::columnsBasis() const {
    // Room for the scroll bar is kept whether it shows or not, so that the columns do not change
    // as it comes and goes.
    return width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

bool TradeListView::isExpanded(int index) const {
    // A negative index turns into a huge unsigned number and fails the bounds test, so it counts
    // as not expanded.
    return std::size_t(index) < expanded_.size() && expanded_[std::size_t(index)];
}

// Builds the top of each row in content coordinates; the + 1 is the divider line under a row or
// its panel. It has to run after any change of rows, expansion or size, because rowAt searches
// these offsets.
void TradeListView::relayout() {
    offsets_.resize(std::size_t(rows_.size()));
    int y = 0;
    for (int i = 0; i < rows_.size(); ++i) {
        offsets_[std::size_t(i)] = y;
        y += rowHeight + (isExpanded(i) ? detailsHeightNow() : 0) + 1;
    }
    contentHeight_ = y;
    verticalScrollBar()->setPageStep(viewport()->height());
    // Content shorter than the viewport gives a range of 0, so there is nothing to scroll.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
}

void TradeListView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    relayout();
}

// Takes a content position, scroll value already added, and returns -1 outside the rows.
// upper_bound finds the first row starting below y, and the one before it holds y: with offsets 0,
// 41 and 82, y = 41 gives 2 - 1 = 1. A row's panel and divider count as part of it, so callers
// check rowRect to tell them apart.
int TradeListView::rowAt(int y) const {
    if (rows_.isEmpty() || y < 0 || y >= contentHeight_)
        return -1;
    const auto it = std::upper_bound(offsets_.begin(), offsets_.end(), y);
    return int(it - offsets_.begin()) - 1;
}

// In viewport coordinates, and for the row line alone, without its details. An index out of range
// gives an empty rectangle, which contains no point.
QRect TradeListView::rowRect(int index) const {
    if (index < 0 || index >= rows_.size())
        return {};
    return QRect(0, contentY(index) - verticalScrollBar()->value(), viewport()->width(), rowHeight);
}

// The click area of an action in viewport coordinates, empty while the row is closed. It goes
// through the same helpers as paintDetails, so both have to be changed together.
QRect TradeListView::actionRect(int index, Action action) const {
    if (index < 0 || index >= rows_.size() || !isExpanded(index))
        return {};
    const QRect box(0, rowRect(index).bottom() + 1, viewport()->width(), detailsHeightNow());
    // Where paintDetails put them on the page.
    const ui_kit::Mirror mirror(viewport());
    switch (action) {
    case Action::copyTradeId: {
        // The copy icon belongs to the first entry of the first column, so the Trade ID must stay
        // first in paintDetails. The area is 16 px wide and a whole line high, larger than the 12
        // px icon.
        const QRect column = entriesColumn(box, 0);
        return mirror(QRect(column.right() - 15, entriesTop(column), 16, detailEntry));
    }
    case Action::copySummary:
        return mirror(pillRect(box, 0));
    case Action::copyId:
        return mirror(pillRect(box, 1));
    }
    return {};
}

void TradeListView::scrollToRow(int index) {
    // The scroll bar limits the value to its range, so a row near the end comes into view without
    // reaching the top.
    if (index >= 0 && index < rows_.size())
        verticalScrollBar()->setValue(contentY(index));
}

// Fades the old row out and the new one in, so two rows can be partly lit at once. The early
// return keeps repeated moves within one row from setting the targets again.
void TradeListView::setHovered(int index) {
    if (hovered_ == index)
        return;
    if (hovered_ >= 0)
        fades_.setTarget(hovered_, 0);
    hovered_ = index;
    if (hovered_ >= 0)
        fades_.setTarget(hovered_, 1);
}

void TradeListView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const int index = rowAt(pos.y() + verticalScrollBar()->value());
    const bool onRow = index >= 0 && rowRect(index).contains(pos);
    bool onAction = false;
    // Over an open panel rowAt still names the row, though the pointer is not on its line. There
    // only the three actions get the hand cursor, and the row is not lit.
    if (index >= 0 && !onRow) {
        for (const Action a : {Action::copyTradeId, Action::copySummary, Action::copyId})
            onAction = onAction || actionRect(index, a).contains(pos);
    }
    setHovered(onRow ? index : -1);
    viewport()->setCursor(onRow || onAction ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TradeListView::leaveEvent(QEvent* e) {
    setHovered(-1);
    QAbstractScrollArea::leaveEvent(e);
}

void TradeListView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    const int index = rowAt(pos.y() + verticalScrollBar()->value());
    if (index < 0)
        return;
    if (rowRect(index).contains(pos)) {
        // Expansion is not changed here: the owner gets the id and passes the new state back
        // through setData. That may replace rows_, so nothing reads the row after the call.
        if (onToggle_)
            onToggle_(rows_[index].id());
        return;
    }
    for (const Action a : {Action::copyTradeId, Action::copySummary, Action::copyId}) {
        if (actionRect(index, a).contains(pos)) {
            runAction(index, a);
            return;
        }
    }
}

void TradeListView::runAction(int index, Action action) {
    const ClosedTradeRow& row = rows_[index];
    switch (action) {
    case Action::copyTradeId:
        // Removes each '#' from the text, also those inside the id: \"5#7\" is copied as \"57\".
        // The Copy ID action below copies the id as it stands.
        copyWithMessage(this, QString(QLatin1Char('#') + row.id()).remove(QLatin1Char('#')),
                        QStringLiteral("Copied"), 800);
        break;
    case Action::copySummary:
        copyWithMessage(this, summary(row), QStringLiteral("Trade summary copied"), 1000);
        break;
    case Action::copyId:
        copyWithMessage(this, row.id(), QStringLiteral("Trade ID copied"), 1000);
        break;
    }
}

void TradeListView::paintEvent(QPaintEvent*) {
    // Holds pairs of full and shown text for this one paint, which tell whether a text was cut.
    // Painting adds to it, so it is emptied first.
    painted_.clear();
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    // Starts at the row that covers the top edge and stops at the first one below the view, so the
    // cost follows the visible rows and not the length of the history. For an empty list rowAt
    // gives -1, which becomes 0 and ends the loop at once.
    for (int i = std::max(0, rowAt(top)); i >= 0 && i < rows_.size(); ++i) {
        const int y = contentY(i);
        if (y >= bottom)
            break;
        paintRow(p, i, y - top);
    }
}

// y is the row's top in the viewport, scroll already taken off. paintRow draws the row, its open
// panel and the divider, in the same order and heights as relayout counts them.
void TradeListView::paintRow(QPainter& p, int index, int y) {
    const AppColors& c = appColors(this);
    const ClosedTradeRow& row = rows_[index];
    const int width = viewport()->width();
    if (const double hover = fades_.level(index); hover > 0)
        p.fillRect(QRect(0, y, width, rowHeight), withOpacity(c.textSecondary, 0.05 * hover));

    const auto cells = spans(width, columnsBasis(), needs_);
    // Laid out from the reading start and mirrored here once; the cells hold codes, figures and
    // times, each one left-to-right run.
    const ui_kit::Mirror mirror(viewport());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Column column = cells[i].column;
        const QRect box(cells[i].left, y, cells[i].width - cellGap, rowHeight);
        const QString text = cellText(row, column);
        const int align =
            Qt::AlignVCenter | (rightAligned(column) ? Qt::AlignRight : Qt::AlignLeft);
        // The text is shortened by the font set on the painter at that moment, so each case sets
        // its font before calling this.
        const auto drawCell = [&](const QRectF& r, int flags, Qt::TextElideMode mode, int room) {
            const QString shown = p.fontMetrics().elidedText(text, mode, room);
            p.drawText(mirror(r), mirror(Qt::Alignment(flags)) | ui_kit::leftToRightRun, shown);
            painted_.append({text, shown});
        };
        switch (column) {
        case Column::side: {
            // Any side other than exactly \"BUY\" gets the negative tone.
            const QColor tone = row.side == QLatin1String("BUY") ? c.positive : c.negative;
            // The badge fills its cell but for 8 px at the right.
            const QRectF badge(box.left(), y + (rowHeight - 20) / 2.0, cells[i].width - 8, 20);
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(tone, 0.14));
            p.drawRoundedRect(mirror(badge), 3, 3);
            p.setFont(AppTheme::font(11, QFont::Bold));
            p.setPen(tone);
            drawCell(badge, Qt::AlignCenter, Qt::ElideRight, int(badge.width()) - 4);
            break;
        }
        case Column::openTime:
        case Column::closeTime: {
            const QRect inset = box.adjusted(timeInset, 0, 0, 0);
            p.setFont(timeFont());
            p.setPen(c.textSecondary);
            drawCell(inset, align, Qt::ElideRight, inset.width());
            break;
        }
        case Column::pnl:
        case Column::net: {
            // The tone follows the number, not its text, and zero counts as positive. If it must
            // be cut, the figure keeps its last digits.
            const double amount = column == Column::pnl ? row.pnl : row.net();
            p.setFont(cellFont(true));
            p.setPen(amount >= 0 ? c.positive : c.negative);
            drawCell(box, align, Qt::ElideLeft, box.width());
            break;
        }
        default:
            p.setFont(cellFont(column == Column::symbol));
            p.setPen(c.textPrimary);
            drawCell(box, align, rightAligned(column) ? Qt::ElideLeft : Qt::ElideRight,
                     box.width());
            break;
        }
    }
    const bool expanded = isExpanded(index);
    const QRect chevron = mirror(chevronRect(width, y));
    panel_kit::paintIcon(p, expanded ? Icon::chevronUp : Icon::chevronDown,
                         QRectF(chevron.center().x() - 8, chevron.center().y() - 8, 16, 16),
                         c.textSecondary);
    int next = y + rowHeight;
    if (expanded) {
        paintDetails(p, row, QRect(0, next, width, detailsHeightNow()));
        next += detailsHeightNow();
    }
    p.fillRect(QRect(0, next, width, 1), withOpacity(c.border, 0.5));
}

// box comes unmirrored in viewport coordinates, and its height selects the layout through
// detailsSideBySide.
void TradeListView::paintDetails(QPainter& p, const ClosedTradeRow& row, const QRect& box) {
    const AppColors& c = appColors(this);
    p.fillRect(box, withOpacity(c.pageBackground, 0.4));
    const QColor pnlTone = row.pnl >= 0 ? c.positive : c.negative;
    const QColor netTone = row.net() >= 0 ? c.positive : c.negative;
    // Laid out from the reading start and mirrored here once, columns and lines alike; the
    // values are one left-to-right run each.
    const ui_kit::Mirror mirror(viewport());
    const QList<DetailEntry> details{
        {QStringLiteral("Trade ID"), QLatin1Char('#') + row.id(), false, std::nullopt, true},
        {QStringLiteral("Volume"), fixed(row.lots, 2) + QStringLiteral(" lots"), false,
         std::nullopt, false},
        {QStringLiteral("Open Time"), fullDate(row.openTime()), false, std::nullopt, false},
        {QStringLiteral("Close Time"), fullDate(row.closeTime()), false, std::nullopt, false},
    };
    const QList<DetailEntry> breakdown{
        {QStringLiteral("Gross P/L"), money(row.pnl), false, pnlTone, false},
        {QStringLiteral("Swap"), plainMoney(row.swap), false, std::nullopt, false},
        {QStringLiteral("Commission"), plainMoney(row.comm), false, std::nullopt, false},
        {QStringLiteral("Net"), money(row.net()), true, netTone, false},
    };
    const auto paintTitle = [&](const QRect& column, const QString& text) {
        p.setFont(AppTheme::font(10, QFont::Bold, 0.8));
        p.setPen(c.textSecondary);
        p.drawText(mirror(QRect(column.left(), column.top(), column.width(), detailTitle)),
                   mirror(Qt::AlignLeft | Qt::AlignVCenter), text.toUpper());
    };
    const auto paintEntries = [&](const QRect& column, const QList<DetailEntry>& entries) {
        int y = entriesTop(column);
        for (const DetailEntry& e : entries) {
            const QRect line(column.left(), y, column.width(), detailEntry);
            int valueRight = line.right();
            if (e.copyable) {
                panel_kit::paintIcon(
                    p, Icon::copy, mirror(QRectF(line.right() - 12, line.center().y() - 6, 12, 12)),
                    c.textSecondary);
                valueRight -= 12 + 6;
            }
            p.setFont(detailValueFont(e.bold));
            // Measured before the font changes to the label's. The value has priority and the
            // label gets what is left: with 276 px of room and a value of 140, the label has 276 -
            // 140 - 8 = 128. A value wider than the room leaves it 0.
            const int valueWidth = p.fontMetrics().horizontalAdvance(e.value);
            const QRect valueBox(line.left(), y, valueRight - line.left() + 1, detailEntry);
            p.setPen(e.color.value_or(c.textPrimary));
            const QString value =
                p.fontMetrics().elidedText(e.value, Qt::ElideLeft, valueBox.width());
            p.drawText(mirror(valueBox),
                       mirror(Qt::AlignRight | Qt::AlignVCenter) | ui_kit::leftToRightRun, value);
            painted_.append({e.value, value});
            p.setFont(detailLabelFont());
            p.setPen(c.textSecondary);
            const int labelWidth = std::max(0, valueBox.width() - valueWidth - 8);
            const QString label = p.fontMetrics().elidedText(e.label, Qt::ElideRight, labelWidth);
            p.drawText(mirror(QRect(line.left(), y, labelWidth, detailEntry)),
                       mirror(Qt::AlignLeft | Qt::AlignVCenter), label);
            painted_.append({e.label, label});
            y += detailEntry;
        }
    };

    const QRect first = entriesColumn(box, 0);
    const QRect second = entriesColumn(box, 1);
    const QRect third = actionsArea(box);
    paintTitle(first, QStringLiteral("Trade Details"));
    paintEntries(first, details);
    paintTitle(second, QStringLiteral("P/L Breakdown"));
    paintEntries(second, breakdown);
    paintTitle(third, QStringLiteral("Quick Actions"));
    const std::pair<Icon, QString> pills[] = {{Icon::copy, copySummaryLabel()},
                                              {Icon::tag, copyIdLabel()}};
    for (int i = 0; i < 2; ++i) {
        // pill is mirrored already and serves only for the frame. Icon and text start from the
        // unmirrored rectangle and are mirrored themselves, since mirroring twice would put them
        // back on the wrong side.
        const QRect pill = mirror(pillRect(box, i));
        p.setPen(QPen(withOpacity(c.accent, 0.3), 0.8));
        p.setBrush(withOpacity(c.accent, 0.12));
        // Pulled in by half the 0.8 px pen, so that the outline stays inside the pill.
        p.drawRoundedRect(QRectF(pill).adjusted(0.4, 0.4, -0.4, -0.4), 6, 6);
        const QRect logical = pillRect(box, i);
        panel_kit::paintIcon(p, pills[i].first,
                             mirror(QRectF(logical.left() + 12, logical.center().y() - 7, 14, 14)),
                             c.accent);
        p.setFont(pillFont());
        p.setPen(c.accent);
        p.drawText(mirror(logical.adjusted(12 + 14 + 6, 0, 0, 0)),
                   mirror(Qt::AlignLeft | Qt::AlignVCenter), pills[i].second);
    }
}

} // namespace history_table
