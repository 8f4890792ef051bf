/*
 * Builds and paints a sidebar of market symbols: a search box, a strip of filter chips, a
 * scrolling list and a status footer. Feed values enter through applyQuotes, which compares each
 * bid with the symbol's previous one, starts flashes and then calls rebuild. Search text, filter
 * and favourite changes also end in rebuild, which recomputes the entries and refreshes the chips,
 * list, empty state and footer. The list view holds no symbols of its own: it reads the sidebar's
 * entries and per-symbol state while painting and hit-testing, so its row offsets must be laid out
 * again after the entries change. Clicks go back the other way, either to toggleFavorite or to the
 * owner's callback.
 */
#include "screens/desktop/desktop_watchlist_sidebar.h"

#include "app/app_theme.h"
#include "platform/preferences.h"
#include "providers/market_providers.h"
#include "state/poll_clock.h"
#include "state/providers.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace watchlist;
using panel_kit::Icon;

namespace {

const QColor amber = QColor::fromRgba(0xFFFFC107);

// The chips' order from left to right. rebuild pairs chips_[i] with filterOrder[i], and chipText
// indexes chips_ by the enum's numeric value, so this order has to match the values of
// AssetFilter.
constexpr AssetFilter filterOrder[] = {AssetFilter::all,         AssetFilter::forex,
                                       AssetFilter::crypto,      AssetFilter::indices,
                                       AssetFilter::commodities, AssetFilter::favorites};

// Matches the section title without regard to case. A title that is not listed here falls through
// to the generic label icon, so a renamed section loses its own icon without any error.
Icon headerIcon(const QString& title) {
    const QString t = title.toLower();
    if (t == QLatin1String("favorites"))
        return Icon::starFilled;
    if (t == QLatin1String("forex"))
        return Icon::dollar;
    if (t == QLatin1String("crypto"))
        return Icon::bitcoin;
    if (t == QLatin1String("indices"))
        return Icon::barChart;
    if (t == QLatin1String("commodities"))
        return Icon::barrel;
    return Icon::label;
}

// A horizontal strip that scrolls with the wheel when its chips do not fit.
class ChipStrip : public QScrollArea {
public:
    explicit ChipStrip(QWidget* parent)
        : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The holder follows the strip's size but is not squeezed below its minimum, so chips that
        // do not fit overflow and leave the hidden scroll bar a range to move in.
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    }

protected:
    void wheelEvent(QWheelEvent* e) override {
        // An ordinary wheel reports only a vertical delta, so that one drives the strip; the
        // horizontal delta counts only when the vertical one is zero. A usual notch of 120 moves
        // the strip 120 / 4 = 30 pixels, and the scroll bar clamps the result to its range.
        const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta / 4);
        e->accept();
    }
};

} // namespace

const QString DesktopWatchlistSidebar::favoritesKey = QStringLiteral("desktop_watchlist_favorites");
const QColor DesktopWatchlistSidebar::flashUp = QColor::fromRgba(0xFF00E676);
const QColor DesktopWatchlistSidebar::flashDown = QColor::fromRgba(0xFFFF5252);

// The order matters: the feed is watched last, because its callbacks lead to rebuild, which uses
// the chips, list, empty state and footer without null checks. Favourites are loaded before that
// too, so the first build already includes them.
DesktopWatchlistSidebar::DesktopWatchlistSidebar(SymbolSelected onSymbolSelected,
                                                 const QString& selectedSymbol, QWidget* parent)
    : QWidget(parent)
    , onSymbolSelected_(std::move(onSymbolSelected))
    , selectedSymbol_(selectedSymbol) {
    setObjectName(QStringLiteral("marketsSidebar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 12, 14, 8);
    headerRow->setSpacing(8);
    auto* icon = new panel_kit::Painted(
        [](QPainter& p, const QRect& r) {
            panel_kit::paintIcon(p, Icon::candlestick, QRectF(r), AppColors::current().accent);
        },
        header);
    icon->setFixedSize(18, 18);
    headerRow->addWidget(icon);
    headerRow->addWidget(new ThemedLabel(
        QStringLiteral("Markets"), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(15, QFont::Bold), header));
    headerRow->addStretch(1);
    column->addWidget(header);

    // Search.
    auto* searchBox =
        new panel_kit::SearchBox(QStringLiteral("Search instruments…"), 0.8, 1.2, this);
    search_ = searchBox->edit();
    search_->setObjectName(QStringLiteral("marketsSearch"));
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text;
        rebuild();
    });
    auto* searchRow = new QHBoxLayout();
    searchRow->setContentsMargins(10, 0, 10, 0);
    searchRow->addWidget(searchBox);
    column->addLayout(searchRow);
    column->addSpacing(8);

    // Filter chips.
    auto* strip = new ChipStrip(this);
    auto* chipsHolder = new QWidget(strip);
    chipsHolder->setAutoFillBackground(false);
    auto* chipsRow = new QHBoxLayout(chipsHolder);
    chipsRow->setContentsMargins(8, 0, 8, 0);
    chipsRow->setSpacing(4);
    // The zero count is a placeholder, as rebuild writes the label again with the number of
    // favourites. The loop fills chips_ in filterOrder, which rebuild relies on.
    for (const AssetFilter f : filterOrder) {
        auto* chip =
            new panel_kit::Chip(chipLabel(f, 0), panel_kit::Chip::Look::sidebar, chipsHolder);
        chip->setObjectName(QStringLiteral("filter:%1").arg(int(f)));
        connect(chip, &QAbstractButton::clicked, this, [this, f] { setFilter(f); });
        chipsRow->addWidget(chip);
        chips_.append(chip);
    }
    chipsRow->addStretch(1);
    strip->setWidget(chipsHolder);
    strip->setFixedHeight(26);
    column->addWidget(strip);
    column->addSpacing(8);

    auto* rule = new panel_kit::Painted(
        [](QPainter& p, const QRect& r) { p.fillRect(r, AppColors::current().border); }, this);
    rule->setFixedHeight(1);
    column->addWidget(rule);

    // The list, or the empty state.
    auto* area = new QWidget(this);
    // rebuild picks the page by number: 0 is the list and 1 the empty state, so the two addWidget
    // calls below must keep this order.
    listArea_ = new QStackedLayout(area);
    list_ = new SymbolListView(this);
    // The view's constructor takes the sidebar, which it keeps as its data source; the widget
    // parent is then changed to the area that lays it out.
    list_->setParent(area);
    listArea_->addWidget(list_);
    // Filter and query are read at paint time, so rebuild only has to request a repaint when they
    // change.
    empty_ = new panel_kit::Painted(
        [this](QPainter& p, const QRect& r) {
            const AppColors& c = AppColors::current();
            const EmptyTexts texts = watchlist::emptyTexts(filter_, query_);
            // The block is placed around the middle. In a height of 400 top is 150: the icon
            // covers 150 to 186, the title 196 to 216 and the hint 218 to 236.
            const int top = r.height() / 2 - 50;
            panel_kit::paintIcon(p, Icon::searchOff, QRectF(r.center().x() - 18, top, 36, 36),
                                 withOpacity(c.textSecondary, 0.5));
            p.setFont(AppTheme::font(14, QFont::DemiBold));
            p.setPen(c.textPrimary);
            p.drawText(QRect(r.left() + 12, top + 46, r.width() - 24, 20), Qt::AlignCenter,
                       texts.title);
            p.setFont(AppTheme::font(12));
            p.setPen(c.textSecondary);
            p.drawText(QRect(r.left() + 12, top + 68, r.width() - 24, 18), Qt::AlignCenter,
                       texts.hint);
        },
        area);
    listArea_->addWidget(empty_);
    column->addWidget(area, 1);

    // Footer.
    footer_ = new panel_kit::Painted(
        [this](QPainter& p, const QRect& r) {
            const AppColors& c = AppColors::current();
            p.fillRect(QRect(r.left(), r.top(), r.width(), 1), withOpacity(c.border, 0.7));
            const bool live = isLive();
            p.setPen(Qt::NoPen);
            p.setBrush(live ? c.positive : c.textSecondary);
            p.drawEllipse(QRectF(12, r.center().y() - 2.5, 6, 6));
            p.setFont(AppTheme::font(11, QFont::Medium));
            p.setPen(live ? c.positive : c.textSecondary);
            p.drawText(QRect(24, r.top() + 1, r.width() / 2, r.height() - 1),
                       Qt::AlignLeft | Qt::AlignVCenter, footerStatus());
            p.setPen(c.textSecondary);
            p.drawText(QRect(r.width() / 2, r.top() + 1, r.width() / 2 - 12, r.height() - 1),
                       Qt::AlignRight | Qt::AlignVCenter, footerCount());
        },
        this);
    footer_->setFixedHeight(24);
    column->addWidget(footer_);

    // Favourites, read once.
    if (const auto stored = platform::Preferences::instance().getStringList(favoritesKey);
        stored && !stored->isEmpty()) {
        favorites_.clear();
        for (const QString& s : *stored) {
            if (!favorites_.contains(s))
                favorites_ << s;
        }
    }

    // Painting looks up the current colours each time, so a theme change needs a repaint but no
    // new entries or layout.
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        update();
        list_->viewport()->update();
    });

    subscriptions_ = new QObject(this);
    if (state::ProviderScope::hasCurrent()) {
        // The feed keeps its last map while it restarts: its data is used whenever it has some.
        state::ProviderScope::current().watch(marketFeedProvider, subscriptions_,
                                              [this](const state::AsyncValue<QuoteMap>& value) {
                                                  // A value without data becomes an empty map.
                                                  // applyQuotes does not skip an empty map, so the
                                                  // list is still built, with rows that have no price.
                                                  applyQuotes(value.data.value_or(QuoteMap()));
                                              });
        state::ProviderScope::current().watch(
            feedHealthProvider, subscriptions_,
            [this](const FeedHealth& health) { setFeedLive(health.live); });
    } else {
        // With no scope nothing delivers a first value, so the list is built here; later quotes
        // come from direct calls to applyQuotes.
        rebuild();
    }
}

DesktopWatchlistSidebar::~DesktopWatchlistSidebar() {
    // Deleted by hand because QObject removes its children only after this class's members are
    // gone, and the watch callbacks use those members.
    delete subscriptions_;
    subscriptions_ = nullptr;
}

void DesktopWatchlistSidebar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), appColors(this).cardBackground);
}

void DesktopWatchlistSidebar::setSelectedSymbol(const QString& symbol) {
    if (symbol == selectedSymbol_)
        return;
    selectedSymbol_ = symbol;
    // Rows compare themselves with selectedSymbol_ while painting, so the entries stay as they are
    // and only a repaint is needed.
    list_->viewport()->update();
}

void DesktopWatchlistSidebar::setFilter(AssetFilter filter) {
    filter_ = filter;
    rebuild();
}

// A new favourite goes to the end, so the list keeps the order in which symbols were marked. The
// list is rebuilt first, then the whole favourites list is written to the store.
void DesktopWatchlistSidebar::toggleFavorite(const QString& symbol) {
    if (favorites_.contains(symbol))
        favorites_.removeAll(symbol);
    else
        favorites_.append(symbol);
    rebuild();
    saveFavorites();
}

void DesktopWatchlistSidebar::saveFavorites() {
    // Failures of the store are not reported.
    platform::Preferences::instance().setStringList(favoritesKey, favorites_);
}

QStringList DesktopWatchlistSidebar::filteredSymbols() const {
    return watchlist::filteredSymbols(filter_, query_, favorites_);
}

bool DesktopWatchlistSidebar::isGrouped() const {
    return watchlist::isGrouped(filter_, query_);
}

QString DesktopWatchlistSidebar::chipText(AssetFilter filter) const {
    return chips_[int(filter)]->text();
}

QString DesktopWatchlistSidebar::footerStatus() const {
    return isLive() ? QStringLiteral("Live") : QStringLiteral("Connecting…");
}

void DesktopWatchlistSidebar::setFeedLive(bool live) {
    if (live == feedLive_)
        return;
    feedLive_ = live;
    // Liveness changes how prices and the footer are drawn, not which symbols are listed, so no
    // rebuild is done.
    list_->viewport()->update();
    footer_->update();
}

QString DesktopWatchlistSidebar::footerCount() const {
    return countText(int(filteredSymbols().size()));
}

QStringList DesktopWatchlistSidebar::emptyTexts() const {
    // An empty result means that symbols are listed; otherwise it holds exactly two strings, the
    // title and then the hint.
    if (!filteredSymbols().isEmpty())
        return {};
    const EmptyTexts texts = watchlist::emptyTexts(filter_, query_);
    return {texts.title, texts.hint};
}

// Looks the symbol up without inserting it. A symbol the feed does not quote gives no value rather
// than zero, so callers can tell a missing price from a real one.
std::optional<double> DesktopWatchlistSidebar::bidOf(const QString& symbol) const {
    const auto it = quotes_.constFind(symbol);
    return it == quotes_.constEnd() ? std::nullopt : asDouble(it->value(QLatin1String("bid")));
}

std::optional<double> DesktopWatchlistSidebar::askOf(const QString& symbol) const {
    const auto it = quotes_.constFind(symbol);
    return it == quotes_.constEnd() ? std::nullopt : asDouble(it->value(QLatin1String("ask")));
}

std::optional<double> DesktopWatchlistSidebar::referenceBid(const QString& symbol) const {
    const auto it = firstBid_.constFind(symbol);
    return it == firstBid_.constEnd() ? std::nullopt : std::optional<double>(*it);
}

std::optional<QColor> DesktopWatchlistSidebar::flashOf(const QString& symbol) const {
    const auto it = symbolState_.constFind(symbol);
    return it == symbolState_.constEnd() ? std::nullopt : it->flash;
}

QString DesktopWatchlistSidebar::priceText(const QString& symbol) const {
    return watchlist::priceText(bidOf(symbol), digits(symbol));
}

SubLine DesktopWatchlistSidebar::subLine(const QString& symbol) const {
    return watchlist::subLine(bidOf(symbol), askOf(symbol), referenceBid(symbol), digits(symbol));
}

// Replaces the whole quote map, works out flashes for symbols both shown and hidden, then rebuilds
// once at the end. An empty map never takes the early return, so a first empty value still builds
// the list.
void DesktopWatchlistSidebar::applyQuotes(const QMap<QString, QJsonObject>& quotes) {
    // A poll of a market that has not moved changes nothing: the list is not built and painted
    // again.
    if (quotes == quotes_ && !quotes_.isEmpty())
        return;
    // Must come before the loop below, since bidOf reads from quotes_.
    quotes_ = quotes;
    // Every symbol's own last bid decides its flash, whether or not its row is in view.
    QStringList symbols = allSymbols();
    for (const QString& s : favorites_) {
        if (!symbols.contains(s))
            symbols << s;
    }
    for (auto it = quotes_.constBegin(); it != quotes_.constEnd(); ++it) {
        if (!symbols.contains(it.key()))
            symbols << it.key();
    }
    for (const QString& symbol : symbols) {
        const std::optional<double> bid = bidOf(symbol);
        SymbolState& state = symbolState_[symbol];
        // Needs both an old and a new bid, so the first bid does not flash. For example, 1.1000
        // followed by 1.1002 flashes up, while 1.1000, then no bid, then 1.1002 does not, because
        // the gap has emptied lastBid.
        if (bid && state.lastBid && *bid != *state.lastBid) {
            state.flash = *bid > *state.lastBid ? flashUp : flashDown;
            // Kept apart from flash because clearFlash resets that one while the pill is still
            // fading and needs its colour.
            state.lastFlash = *state.flash;
            list_->setFlashTarget(symbol, 1);
            // Each flash schedules its own clearing, which clears whatever flash shows then. It
            // runs on the polling clock, which tests move by hand.
            state::PollClock::current().after(this, std::chrono::milliseconds(flashMs),
                                              [this, symbol] { clearFlash(symbol); });
        }
        state.lastBid = bid;
    }
    rebuild();
}

void DesktopWatchlistSidebar::clearFlash(const QString& symbol) {
    const auto found = symbolState_.find(symbol);
    // A flash may already be gone when its timer fires. With changes at 0 and 300 ms, the timer of
    // the first clears the second's flash at 400 ms, and the one due at 700 ms finds nothing to
    // do.
    if (found == symbolState_.end() || !found->flash)
        return;
    found->flash.reset();
    list_->setFlashTarget(symbol, 0);
    list_->viewport()->update();
}

// Brings what is on screen in line with the filter, query, favourites and quotes. entries_ has to
// be replaced before list_->refresh(), which computes the row offsets from it.
void DesktopWatchlistSidebar::rebuild() {
    const QStringList shown = filteredSymbols();
    // A symbol's reference is the first bid seen while its row is listed.
    for (const QString& symbol : shown) {
        // A stored reference is never overwritten here, so the change is measured from one fixed
        // bid. With a first bid of 100 and later ones of 101 and 102, both are compared with 100.
        // A symbol without a bid is tried again at the next rebuild.
        if (firstBid_.contains(symbol))
            continue;
        if (const auto bid = bidOf(symbol))
            firstBid_.insert(symbol, *bid);
    }
    entries_ = watchlist::entries(filter_, query_, favorites_);
    for (int i = 0; i < chips_.size(); ++i) {
        chips_[i]->setSelected(filterOrder[i] == filter_);
        chips_[i]->setText(chipLabel(filterOrder[i], int(favorites_.size())));
        // The new label may have another width, so the chip row is told to ask for the size again.
        chips_[i]->updateGeometry();
    }
    listArea_->setCurrentIndex(shown.isEmpty() ? 1 : 0);
    list_->refresh();
    empty_->update();
    footer_->update();
}

// ---- SymbolListView --------------------------------------------------------------------------

namespace watchlist {

// Hover fades are keyed by entry index and flash fades by symbol, so a flash follows its symbol
// when filtering moves the row. Both repaint the viewport through their callbacks.
SymbolListView::SymbolListView(DesktopWatchlistSidebar* sidebar)
    : QAbstractScrollArea(sidebar)
    , sidebar_(sidebar)
    , hoverFades_(120, [this] { viewport()->update(); })
    , flashFades_(300, [this] { viewport()->update(); }) {
    setObjectName(QStringLiteral("marketsList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, Qt sends move events only while a button is held, and hovering would not
    // be noticed.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(rowHeight);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Scrolling puts another entry under a still pointer without a move event, so the old
        // hover is dropped until the mouse moves again.
        setHovered(-1);
        viewport()->update();
    });
}

void SymbolListView::refresh() {
    // A shorter list can leave the hovered index past its end. An index still in range keeps its
    // hover, so a quote update does not make the highlight blink.
    if (hovered_ >= sidebar_->entries_.size())
        setHovered(-1);
    relayout();
    viewport()->update();
}

void SymbolListView::finishFades() {
    hoverFades_.finish();
    flashFades_.finish();
}

// Stores the top of each entry in content coordinates as a running sum. A header and two rows give
// offsets 0, 32 and 82 and a content height of 132; a viewport 100 high then gets a scroll range
// of 0 to 32. Content that fits gets the range 0 to 0.
void SymbolListView::relayout() {
    const auto& entries = sidebar_->entries_;
    offsets_.resize(std::size_t(entries.size()));
    int y = 0;
    for (int i = 0; i < entries.size(); ++i) {
        offsets_[std::size_t(i)] = y;
        y += entries[i].header ? headerHeight : rowHeight;
    }
    contentHeight_ = y;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
}

void SymbolListView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // The page step and scroll range depend on the viewport's height, so they are recomputed on
    // each resize.
    relayout();
}

// Takes a y in content coordinates, so callers add the scroll position first. Returns -1 above the
// content, below it or when the list is empty.
int SymbolListView::entryAt(int y) const {
    if (offsets_.empty() || y < 0 || y >= contentHeight_)
        return -1;
    // Finds the first entry that starts after y and steps back one. With offsets 0, 32 and 82, y =
    // 31 gives entry 0 and y = 32 gives entry 1, so a boundary belongs to the entry that begins
    // there.
    const auto it = std::upper_bound(offsets_.begin(), offsets_.end(), y);
    return int(it - offsets_.begin()) - 1;
}

// Relies on offsets_ matching entries_, which holds once refresh has run after a change of
// entries. An index out of range gives a null rectangle, which starRect tests for.
QRect SymbolListView::entryRect(int index) const {
    const auto& entries = sidebar_->entries_;
    if (index < 0 || index >= entries.size())
        return {};
    return QRect(0, offsets_[std::size_t(index)] - verticalScrollBar()->value(),
                 viewport()->width(), entries[index].header ? headerHeight : rowHeight);
}

QRect SymbolListView::starRect(int index) const {
    const QRect row = entryRect(index);
    if (row.isNull() || sidebar_->entries_[index].header)
        return {};
    // The click area is larger than the drawn star but shares its centre: x runs from 4 to 34
    // around an icon at 11 to 27, and y from 10 to 40 around one at 17 to 33.
    return QRect(row.left() + 4, row.top() + (rowHeight - 30) / 2, 30, 30);
}

int SymbolListView::indexOf(const QString& symbol) const {
    const auto& entries = sidebar_->entries_;
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries[i].header && entries[i].text == symbol)
            return i;
    }
    return -1;
}

// The old entry fades out while the new one fades in. An index of -1 means that nothing is hovered
// and has no fade of its own.
void SymbolListView::setHovered(int index) {
    if (hovered_ == index)
        return;
    if (hovered_ >= 0)
        hoverFades_.setTarget(hovered_, 0);
    hovered_ = index;
    if (hovered_ >= 0)
        hoverFades_.setTarget(hovered_, 1);
}

void SymbolListView::mouseMoveEvent(QMouseEvent* e) {
    const int index = entryAt(e->position().toPoint().y() + verticalScrollBar()->value());
    // Section headers are not clickable, so they get neither the hover tint nor the hand cursor.
    const bool row = index >= 0 && !sidebar_->entries_[index].header;
    setHovered(row ? index : -1);
    viewport()->setCursor(row ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SymbolListView::leaveEvent(QEvent* e) {
    setHovered(-1);
    QAbstractScrollArea::leaveEvent(e);
}

void SymbolListView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    const int index = entryAt(pos.y() + verticalScrollBar()->value());
    if (index < 0 || sidebar_->entries_[index].header)
        return;
    // This is a copy on purpose: toggleFavorite rebuilds and replaces entries_, which would leave
    // a reference into it dangling.
    const QString symbol = sidebar_->entries_[index].text;
    // The star only toggles the mark; it never selects the row.
    if (starRect(index).contains(pos)) {
        sidebar_->toggleFavorite(symbol);
        return;
    }
    if (sidebar_->onSymbolSelected_)
        sidebar_->onSymbolSelected_(symbol);
}

void SymbolListView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const auto& entries = sidebar_->entries_;
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    // Starts at the entry that crosses the top edge and stops at the first one below the bottom.
    // With offsets 0, 32 and 82 and a scroll position of 40, painting starts at entry 1 with y =
    // 32 - 40 = -8. An empty list gives -1, raised to 0, and the size check ends the loop.
    for (int i = std::max(0, entryAt(top)); i >= 0 && i < entries.size(); ++i) {
        const int y = offsets_[std::size_t(i)];
        if (y >= bottom)
            break;
        const Entry& entry = entries[i];
        const QRect box(0, y - top, viewport()->width(), entry.header ? headerHeight : rowHeight);
        if (entry.header)
            paintHeader(p, entry, box);
        else
            paintRow(p, i, entry.text, box);
    }
}

// Lays the header out from left to right, each part placed after the measured width of the one
// before: icon, title, count pill, then a line over the remaining width.
void SymbolListView::paintHeader(QPainter& p, const Entry& entry, const QRect& box) {
    const AppColors& c = appColors(this);
    const bool favorites = entry.text == QLatin1String("Favorites");
    const QColor tone = favorites ? amber : withOpacity(c.textSecondary, 0.7);
    const int mid = box.top() + box.height() / 2 + 2;
    panel_kit::paintIcon(p, headerIcon(entry.text), QRectF(12, mid - 6.5, 13, 13), tone);
    p.setFont(AppTheme::font(11, QFont::Bold, 0.8));
    p.setPen(withOpacity(c.textSecondary, 0.9));
    const QString title = entry.text.toUpper();
    const int titleWidth = p.fontMetrics().horizontalAdvance(title);
    p.drawText(QRect(31, mid - 8, titleWidth + 2, 16), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(AppTheme::font(10, QFont::DemiBold));
    const QString count = QString::number(entry.count);
    // The count gets 5 pixels of room on each side, but the pill never gets narrower than 18, so
    // short counts do not shrink it.
    const int pillWidth = std::max(18, p.fontMetrics().horizontalAdvance(count) + 10);
    const QRectF pill(31 + titleWidth + 7, mid - 7, pillWidth, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(c.textSecondary, 0.12));
    p.drawRoundedRect(pill, 7, 7);
    p.setPen(c.textSecondary);
    p.drawText(pill, Qt::AlignCenter, count);
    const qreal ruleLeft = pill.right() + 8;
    const qreal ruleRight = box.right() - 12;
    // A long title in a narrow sidebar can leave no room for the line, which is then left out
    // rather than drawn backwards.
    if (ruleRight > ruleLeft) {
        p.setPen(QPen(c.border, 0.8));
        p.drawLine(QPointF(ruleLeft, mid), QPointF(ruleRight, mid));
    }
}

// Works from the right edge inwards: the price sets the pill's width, the pill places the line
// under it, and the symbol and name get what is left.
void SymbolListView::paintRow(QPainter& p, int index, const QString& symbol, const QRect& box) {
    const AppColors& c = appColors(this);
    const bool selected = sidebar_->selectedSymbol_ == symbol;
    if (selected) {
        p.fillRect(box, withOpacity(c.accent, 0.12));
        p.fillRect(QRectF(box.left(), box.top(), 2.5, box.height()), c.accent);
    } else if (const double hover = hoverFades_.level(index); hover > 0) {
        p.fillRect(box, withOpacity(c.textSecondary, 0.05 * hover));
    }

    // Star.
    const bool favorite = sidebar_->favorites_.contains(symbol);
    panel_kit::paintIcon(p, favorite ? Icon::starFilled : Icon::star,
                         QRectF(box.left() + 11, box.top() + (rowHeight - 16) / 2.0, 16, 16),
                         favorite ? amber : withOpacity(c.textSecondary, 0.5));

    // Price pill and the line under it.
    const int d = digits(symbol);
    const auto bid = sidebar_->bidOf(symbol);
    const QString price = watchlist::priceText(bid, d);
    const auto state = sidebar_->symbolState_.constFind(symbol);
    const std::optional<QColor> flash =
        state == sidebar_->symbolState_.constEnd() ? std::nullopt : state->flash;
    const double flashLevel = flashFades_.level(symbol);
    const QFont priceFont = AppTheme::font(13, QFont::DemiBold);
    const int priceWidth = QFontMetrics(priceFont).horizontalAdvance(price);
    // The pill is as wide as the price plus 12 and ends 10 pixels before the row's edge. With
    // box.right() at 299 and a price 60 wide, it runs from 217 to 289.
    const QRectF pill(box.right() - 10 - priceWidth - 12, box.top() + 6, priceWidth + 12, 21);
    // Follows the fade level rather than flash, so the background keeps fading in its last colour
    // after flash has been cleared, while the price text goes back to its normal colour at once.
    if (flashLevel > 0 && state != sidebar_->symbolState_.constEnd()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(state->lastFlash, 0.18 * flashLevel));
        p.drawRoundedRect(pill, 5, 5);
    }
    // A price the feed no longer confirms is drawn faded, so it does not pass for a live one.
    const bool stale = sidebar_->isStale();
    const double staleOpacity = 0.4;
    p.setFont(priceFont);
    // Staleness wins over a flash: a faded price takes no flash colour even if one is still set.
    p.setPen(stale ? withOpacity(c.textPrimary, staleOpacity) : flash ? *flash : c.textPrimary);
    p.drawText(pill, Qt::AlignCenter, price);

    const SubLine sub =
        watchlist::subLine(bid, sidebar_->askOf(symbol), sidebar_->referenceBid(symbol), d);
    // Starts 40 pixels left of the pill, as this text can be wider than the price, and ends 6
    // pixels inside the pill's right edge. A pill from 217 to 289 gives a box from 177 to 283.
    const QRect subBox(int(pill.left()) - 40, box.top() + 29,
                       int(pill.right()) - int(pill.left()) + 40 - 6, 15);
    if (sub.kind == SubLine::Kind::spread) {
        p.setFont(AppTheme::font(10, QFont::Medium));
        p.setPen(withOpacity(c.textSecondary, stale ? 0.6 * staleOpacity : 0.6));
        p.drawText(subBox, Qt::AlignRight | Qt::AlignVCenter, sub.text);
    } else if (sub.kind != SubLine::Kind::none) {
        const QColor tone = withOpacity(sub.kind == SubLine::Kind::up ? c.positive : c.negative,
                                        stale ? staleOpacity : 1.0);
        p.setFont(AppTheme::font(11, QFont::DemiBold));
        p.setPen(tone);
        const int textWidth = p.fontMetrics().horizontalAdvance(sub.text);
        p.drawText(subBox, Qt::AlignRight | Qt::AlignVCenter, sub.text);
        // The text is right-aligned, so its measured width tells where it starts; the 10 pixel
        // arrow goes before it with a gap of about 2.
        panel_kit::paintIcon(
            p, sub.kind == SubLine::Kind::up ? Icon::arrowUp : Icon::arrowDown,
            QRectF(subBox.right() - textWidth - 12, subBox.center().y() - 5, 10, 10), tone);
    }

    // Symbol over its display name, cut to the room the price leaves.
    const int textLeft = box.left() + 36;
    // Leaves 8 pixels before the pill: with its left edge at 217 the width is 217 - 8 - 36 = 173.
    // In a very narrow sidebar the sum would go negative, so it is held at zero. The wider reach
    // of the line below the price is not subtracted.
    const int textWidth =
        std::max(0, int(std::min(pill.left(), qreal(subBox.left() + 40))) - 8 - textLeft);
    p.setFont(AppTheme::font(13, QFont::DemiBold));
    p.setPen(c.textPrimary);
    p.drawText(QRect(textLeft, box.top() + 7, textWidth, 19), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(symbol, Qt::ElideRight, textWidth));
    p.setFont(AppTheme::font(11));
    p.setPen(c.textSecondary);
    p.drawText(QRect(textLeft, box.top() + 27, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(displayName(symbol), Qt::ElideRight, textWidth));
}

} // namespace watchlist
