#include "screens/desktop/sidebar/desktop_watchlist_sidebar.h"

#include "app/app_theme.h"
#include "platform/preferences.h"
#include "providers/market_providers.h"
#include "state/poll_clock.h"
#include "state/providers.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace watchlist;
using panel_kit::Icon;

namespace {

const QColor amber = QColor::fromRgba(0xFFFFC107);

constexpr AssetFilter filterOrder[] = {AssetFilter::all,         AssetFilter::forex,
                                       AssetFilter::crypto,      AssetFilter::indices,
                                       AssetFilter::commodities, AssetFilter::favorites};

// The least room beside a chip's label, 4 px a side, where its full padding is 7.
constexpr int minChipPadding = 8;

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
        setWidgetResizable(true);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    }

protected:
    void wheelEvent(QWheelEvent* e) override {
        const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta / 4);
        e->accept();
    }
};

// Antialiased shapes cost far more than copies of them: each look of a star or a price pill is
// drawn once, on the row's background laid down as the row lays it (so that the copy matches the
// shape drawn in place), and copied from then on. Rows of every hover level pass by while the
// pointer moves; the looks stay few.
enum Shape { starOutline, starFilled, pricePill };
struct Look {
    Shape shape = starOutline;
    QRgb color = 0;
    QRgb base = 0;
    QRgb overlay = 0;
    QSizeF size;
    qreal ratio = 1;
    bool operator==(const Look&) const = default;
};
size_t qHash(const Look& l, size_t seed = 0) {
    return qHashMulti(seed, l.shape, l.color, l.base, l.overlay, l.size.width(), l.size.height(),
                      l.ratio);
}

void paintLook(QPainter& p, Shape shape, const QColor& color, const QRectF& box, const QColor& base,
               const QColor& overlay) {
    static QHash<Look, QImage> looks;
    const qreal ratio = p.device()->devicePixelRatioF();
    const Look key{shape, color.rgba(), base.rgba(), overlay.rgba(), box.size(), ratio};
    auto it = looks.find(key);
    if (it == looks.end()) {
        if (looks.size() > 128)
            looks.clear();
        QImage image((box.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(base);
        QPainter ip(&image);
        const QRectF area(QPointF(0, 0), box.size());
        if (overlay.alpha() > 0)
            ip.fillRect(area, overlay);
        ip.setRenderHint(QPainter::Antialiasing);
        if (shape == pricePill) {
            ip.setPen(Qt::NoPen);
            ip.setBrush(color);
            ip.drawRoundedRect(area, 5, 5);
        } else {
            panel_kit::paintIcon(ip, shape == starFilled ? Icon::starFilled : Icon::star, area,
                                 color);
        }
        ip.end();
        // On an opaque row the picture is opaque: kept without alpha, it is copied line by line
        // where a picture with alpha is blended pixel by pixel, to the same pixels.
        if (base.alpha() == 255)
            image.convertTo(QImage::Format_RGB32);
        it = looks.insert(key, image);
    }
    p.drawImage(box.topLeft(), *it);
}

} // namespace

const QString DesktopWatchlistSidebar::favoritesKey = QStringLiteral("desktop_watchlist_favorites");
const QColor DesktopWatchlistSidebar::flashUp = QColor::fromRgba(0xFF00E676);
const QColor DesktopWatchlistSidebar::flashDown = QColor::fromRgba(0xFFFF5252);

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
    for (const AssetFilter f : filterOrder) {
        auto* chip =
            new panel_kit::Chip(chipLabel(f, 0), panel_kit::Chip::Look::sidebar, chipsHolder);
        chip->setObjectName(QStringLiteral("filter:%1").arg(int(f)));
        // A narrow pane takes the chips' padding before it hides the last of them.
        chip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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
    listArea_ = new QStackedLayout(area);
    list_ = new SymbolListView(this);
    list_->setParent(area);
    listArea_->addWidget(list_);
    empty_ = new panel_kit::Painted(
        [this](QPainter& p, const QRect& r) {
            const AppColors& c = AppColors::current();
            const EmptyTexts texts = watchlist::emptyTexts(filter_, query_);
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
            const bool rtl = isRightToLeft();
            p.setLayoutDirection(Qt::LeftToRight);
            p.setPen(Qt::NoPen);
            p.setBrush(live ? c.positive : c.textSecondary);
            p.drawEllipse(QRectF(rtl ? r.width() - 18 : 12, r.center().y() - 2.5, 6, 6));
            p.setFont(AppTheme::font(11, QFont::Medium));
            p.setPen(live ? c.positive : c.textSecondary);
            p.drawText(panel_kit::mirrored(QRect(24, r.top() + 1, r.width() / 2, r.height() - 1),
                                           r.width(), rtl),
                       panel_kit::mirrored(Qt::AlignLeft | Qt::AlignVCenter, rtl), footerStatus());
            p.setPen(c.textSecondary);
            p.drawText(panel_kit::mirrored(
                           QRect(r.width() / 2, r.top() + 1, r.width() / 2 - 12, r.height() - 1),
                           r.width(), rtl),
                       panel_kit::mirrored(Qt::AlignRight | Qt::AlignVCenter, rtl), footerCount());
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

    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        update();
        list_->forgetTexts();
    });

    rebuild();
    subscriptions_ = new QObject(this);
    if (state::ProviderScope::hasCurrent()) {
        // The feed keeps its last map while it restarts: its data is used whenever it has some.
        state::ProviderScope::current().watch(marketFeedProvider, subscriptions_,
                                              [this](const state::AsyncValue<QuoteMap>& value) {
                                                  applyQuotes(value.data.value_or(QuoteMap()));
                                              });
        state::ProviderScope::current().watch(
            feedHealthProvider, subscriptions_,
            [this](const FeedHealth& health) { setFeedLive(health.live); });
    }
}

DesktopWatchlistSidebar::~DesktopWatchlistSidebar() {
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
    list_->viewport()->update();
}

void DesktopWatchlistSidebar::setFilter(AssetFilter filter) {
    filter_ = filter;
    rebuild();
}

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
    const bool wasStale = isStale();
    feedLive_ = live;
    if (isStale() != wasStale)
        list_->viewport()->update();
    footer_->update();
}

QString DesktopWatchlistSidebar::footerCount() const {
    return countText(int(filteredSymbols().size()));
}

QStringList DesktopWatchlistSidebar::emptyTexts() const {
    if (!filteredSymbols().isEmpty())
        return {};
    const EmptyTexts texts = watchlist::emptyTexts(filter_, query_);
    return {texts.title, texts.hint};
}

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

void DesktopWatchlistSidebar::applyQuotes(const QMap<QString, QJsonObject>& quotes) {
    // A poll of a market that has not moved changes nothing: the list is not built and painted
    // again.
    if (quotes == quotes_ && !quotes_.isEmpty())
        return;
    const bool wasLive = isLive();
    const bool wasStale = isStale();
    const QMap<QString, QJsonObject> previous = std::exchange(quotes_, quotes);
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
    QStringList changed;
    QStringList flashed;
    for (const QString& symbol : symbols) {
        const std::optional<double> bid = bidOf(symbol);
        SymbolState& state = symbolState_[symbol];
        if (bid && state.lastBid && *bid != *state.lastBid) {
            state.flash = *bid > *state.lastBid ? flashUp : flashDown;
            state.lastFlash = *state.flash;
            list_->setFlashTarget(symbol, 1);
            flashed << symbol;
        }
        state.lastBid = bid;
        if (previous.value(symbol) != quotes_.value(symbol))
            changed << symbol;
    }
    // Each flash has its clearing, which clears whatever flash shows then; the flashes of one
    // update come due together, so one timer serves them. It runs on the polling clock, which
    // tests move by hand.
    if (!flashed.isEmpty()) {
        state::PollClock::current().after(this, std::chrono::milliseconds(flashMs),
                                          [this, flashed] { clearFlashes(flashed); });
    }
    // The list's entries do not depend on the quotes: only the rows whose quote moved change.
    noteReferences(filteredSymbols());
    list_->quotesChanged(changed, QSet<QString>(flashed.constBegin(), flashed.constEnd()));
    // Every price is drawn faded while the feed is not live.
    if (isStale() != wasStale)
        list_->viewport()->update();
    if (isLive() != wasLive)
        footer_->update();
}

void DesktopWatchlistSidebar::clearFlashes(const QStringList& symbols) {
    QSet<QString> cleared;
    for (const QString& symbol : symbols) {
        const auto found = symbolState_.find(symbol);
        if (found == symbolState_.end() || !found->flash)
            continue;
        found->flash.reset();
        list_->setFlashTarget(symbol, 0);
        cleared.insert(symbol);
    }
    // The prices take their own colour again, all in one frame.
    if (!cleared.isEmpty())
        list_->updatePills([&cleared](const QString& s) { return cleared.contains(s); });
}

void DesktopWatchlistSidebar::noteReferences(const QStringList& shown) {
    for (const QString& symbol : shown) {
        if (firstBid_.contains(symbol))
            continue;
        if (const auto bid = bidOf(symbol)) {
            firstBid_.insert(symbol, *bid);
            list_->quotesChanged({symbol});
        }
    }
}

void DesktopWatchlistSidebar::rebuild() {
    const QStringList shown = filteredSymbols();
    noteReferences(shown);
    entries_ = watchlist::entries(filter_, query_, favorites_);
    for (int i = 0; i < chips_.size(); ++i) {
        chips_[i]->setSelected(filterOrder[i] == filter_);
        chips_[i]->setText(chipLabel(filterOrder[i], int(favorites_.size())));
        const QFont font =
            AppTheme::font(11, chips_[i]->isSelected() ? QFont::DemiBold : QFont::Medium);
        chips_[i]->setMinimumWidth(QFontMetrics(font).horizontalAdvance(chips_[i]->text()) +
                                   minChipPadding);
        chips_[i]->updateGeometry();
    }
    listArea_->setCurrentIndex(shown.isEmpty() ? 1 : 0);
    list_->refresh();
    empty_->update();
    footer_->update();
}

// ---- SymbolListView --------------------------------------------------------------------------

namespace watchlist {

SymbolListView::SymbolListView(DesktopWatchlistSidebar* sidebar)
    : QAbstractScrollArea(sidebar)
    , sidebar_(sidebar)
    , hoverFades_(120, [this] {
        // Only the rows whose hover level moves: those lit now and those lit at the last step,
        // which may just have gone out.
        QList<int> lit;
        for (int i = 0; i < sidebar_->entries_.size(); ++i) {
            if (hoverFades_.level(i) > 0)
                lit << i;
        }
        for (const int i : std::as_const(hoverLit_))
            updateEntry(i);
        for (const int i : std::as_const(lit))
            updateEntry(i);
        hoverLit_ = lit;
    }) {
    setObjectName(QStringLiteral("marketsList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // The rows fill their own background, so a repainted pill costs nothing behind it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    flashTimer_.setInterval(flashStepMs);
    connect(&flashTimer_, &QTimer::timeout, this, [this] { stepFlashes(); });
    verticalScrollBar()->setSingleStep(rowHeight);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        setHovered(-1);
        viewport()->update();
    });
}

void SymbolListView::refresh() {
    if (hovered_ >= sidebar_->entries_.size())
        setHovered(-1);
    relayout();
    viewport()->update();
}

void SymbolListView::finishFades() {
    hoverFades_.finish();
    for (auto it = flashes_.begin(); it != flashes_.end();) {
        it->level = it->target;
        it = it->level == 0 ? flashes_.erase(it) : std::next(it);
    }
    flashTimer_.stop();
    viewport()->update();
}

double SymbolListView::flashLevel(const QString& symbol) const {
    const auto it = flashes_.constFind(symbol);
    return it == flashes_.constEnd() ? 0 : it->level / double(flashSteps);
}

void SymbolListView::setFlashTarget(const QString& symbol, double target) {
    const int steps = std::clamp(int(std::lround(target * flashSteps)), 0, flashSteps);
    auto it = flashes_.find(symbol);
    if (it == flashes_.end()) {
        if (steps == 0)
            return;
        it = flashes_.insert(symbol, {});
    }
    it->target = steps;
    if (it->level == steps)
        return;
    it->level += it->level < steps ? 1 : -1;
    if (it->level == 0) {
        flashes_.erase(it);
        return;
    }
    // Flashes that start apart step on the same beat, so their steps share frames.
    if (it->level != steps && !flashTimer_.isActive())
        flashTimer_.start();
}

void SymbolListView::stepFlashes() {
    bool moving = false;
    bool anyMoved = false;
    for (auto it = flashes_.begin(); it != flashes_.end(); ++it) {
        it->moved = it->level != it->target;
        if (it->moved)
            it->level += it->level < it->target ? 1 : -1;
        anyMoved = anyMoved || it->moved;
        moving = moving || it->level != it->target;
    }
    if (anyMoved)
        updatePills([this](const QString& symbol) {
            const auto it = flashes_.constFind(symbol);
            return it != flashes_.constEnd() && it->moved;
        });
    // A level at rest at 0 is forgotten once its last step is painted.
    flashes_.removeIf(
        [](const auto& it) { return it.value().level == 0 && it.value().target == 0; });
    if (!moving)
        flashTimer_.stop();
}

void SymbolListView::updateEntry(int index) {
    const QRect r = entryRect(index);
    if (r.intersects(viewport()->rect()))
        viewport()->update(r);
}

// One region for the frame, gathered from the rows in view only.
std::pair<int, int> SymbolListView::entriesInView() const {
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    const int count = int(sidebar_->entries_.size());
    const int first = std::max(0, entryAt(top));
    int end = first;
    while (end < count && offsets_[std::size_t(end)] < bottom)
        ++end;
    return {first, end};
}

void SymbolListView::updatePills(const std::function<bool(const QString&)>& symbols) {
    const auto& entries = sidebar_->entries_;
    // One pill a row, rows top to bottom: the rectangles are already banded as a region keeps
    // them.
    QList<QRect> pills;
    const auto [first, end] = entriesInView();
    for (int i = first; i < end; ++i) {
        if (!entries[i].header && symbols(entries[i].text))
            pills << pillRect(i);
    }
    if (pills.isEmpty())
        return;
    QRegion region;
    region.setRects(pills.constData(), int(pills.size()));
    viewport()->update(region);
}

void SymbolListView::quotesChanged(const QStringList& symbols, const QSet<QString>& relit) {
    if (symbols.isEmpty())
        return;
    QHash<QString, RowTexts> before;
    for (const QString& symbol : symbols) {
        if (const auto found = texts_.constFind(symbol); found != texts_.constEnd()) {
            before.insert(symbol, *found);
            texts_.erase(found);
        }
    }
    const QSet<QString> moved(symbols.constBegin(), symbols.constEnd());
    // A quote map touches every row (each quote carries its time), while most rows show what
    // they showed: only the parts whose picture changed are painted again. A new price of the
    // same width, or a flash lighting, is the pill; a new line under it is that line; a price
    // of another width moves the room the names are cut to, so the whole row.
    const auto& entries = sidebar_->entries_;
    const QRect view = viewport()->rect();
    QList<QRect> parts;
    const auto [first, end] = entriesInView();
    for (int i = first; i < end; ++i) {
        if (entries[i].header || !moved.contains(entries[i].text))
            continue;
        const QRect row = entryRect(i);
        const auto old = before.constFind(entries[i].text);
        const RowTexts& now = rowTexts(entries[i].text, old == before.constEnd() ? nullptr : &*old);
        if (old == before.constEnd() || old->priceWidth != now.priceWidth) {
            parts << row;
            continue;
        }
        if (old->price != now.price || relit.contains(entries[i].text))
            parts << pillArea(row, now);
        if (old->sub.kind != now.sub.kind || old->sub.text != now.sub.text)
            parts << (subArea(row, *old) | subArea(row, now));
    }
    if (parts.isEmpty())
        return;
    QRegion changed;
    for (const QRect& r : std::as_const(parts))
        changed += r & view;
    viewport()->update(changed);
}

QRect SymbolListView::pillArea(const QRect& row, const RowTexts& t) {
    // The pill's rounded edge is antialiased half a pixel beyond its box.
    return QRectF(row.right() - 10 - t.priceWidth - 12, row.top() + 6, t.priceWidth + 12, 21)
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1);
}

QRect SymbolListView::subArea(const QRect& row, const RowTexts& t) {
    // The line ends 7 px inside the pill's right edge, its arrow 12 px before its text; paintRow
    // draws it when its box grown by a pixel is touched.
    const int left = row.right() - 17 - t.subWidth - 12 - 2;
    return QRect(left, row.top() + 28, row.right() - left + 1, 17);
}

TextLine SymbolListView::priceLine(const QString& text) {
    if (const auto found = priceLines_.constFind(text); found != priceLines_.constEnd())
        return *found;
    TextLine line;
    if (const auto older = olderPriceLines_.constFind(text); older != olderPriceLines_.constEnd())
        line = *older;
    else
        line = TextLine(text, AppTheme::font(13, QFont::DemiBold), layoutDirection());
    // Two generations keep the prices of the last several seconds, and no more.
    if (priceLines_.size() >= 128)
        olderPriceLines_ = std::exchange(priceLines_, {});
    priceLines_.insert(text, line);
    return line;
}

void SymbolListView::forgetTexts() {
    texts_.clear();
    priceLines_.clear();
    olderPriceLines_.clear();
    viewport()->update();
}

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

void SymbolListView::changeEvent(QEvent* e) {
    // The rows' lines were laid out in the old direction.
    if (e->type() == QEvent::LayoutDirectionChange)
        forgetTexts();
    QAbstractScrollArea::changeEvent(e);
}

void SymbolListView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    relayout();
}

int SymbolListView::entryAt(int y) const {
    if (offsets_.empty() || y < 0 || y >= contentHeight_)
        return -1;
    const auto it = std::upper_bound(offsets_.begin(), offsets_.end(), y);
    return int(it - offsets_.begin()) - 1;
}

QRect SymbolListView::entryRect(int index) const {
    const auto& entries = sidebar_->entries_;
    if (index < 0 || index >= entries.size())
        return {};
    return QRect(0, offsets_[std::size_t(index)] - verticalScrollBar()->value(),
                 viewport()->width(), entries[index].header ? headerHeight : rowHeight);
}

QRect SymbolListView::pillRect(int index) {
    const QRect row = entryRect(index);
    if (row.isNull() || sidebar_->entries_[index].header)
        return {};
    return pillArea(row, rowTexts(sidebar_->entries_[index].text));
}

QRect SymbolListView::starRect(int index) const {
    const QRect row = entryRect(index);
    if (row.isNull() || sidebar_->entries_[index].header)
        return {};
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
    const QString symbol = sidebar_->entries_[index].text;
    // The star only toggles the mark; it never selects the row.
    if (starRect(index).contains(pos)) {
        sidebar_->toggleFavorite(symbol);
        return;
    }
    if (sidebar_->onSymbolSelected_)
        sidebar_->onSymbolSelected_(symbol);
}

void SymbolListView::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const QRegion& dirty = e->region();
    const QColor background = appColors(this).cardBackground;
    p.setRenderHint(QPainter::Antialiasing);
    const auto& entries = sidebar_->entries_;
    const int top = verticalScrollBar()->value();
    // A flash step, and mostly a quote, paints a column of price pills. Under a clip of many
    // rectangles the raster engine cuts every fill, picture and glyph span by span; when each
    // rectangle lies within a pill, each is painted on its own under its rectangle, which costs
    // no cutting. A row draws nothing beyond its box and draws whatever touches the region, so
    // every pill gets the pixels a whole paint gives it. Only pills: an antialiased shape (the
    // arrow under a price, a header's rule) is laid on other pixels under a clip of its own.
    // Anything else is painted as the region comes.
    const auto symbolRowOf = [&](const QRect& r) {
        const int i = entryAt(r.top() + top);
        if (i < 0 || entries[i].header)
            return -1;
        return pillArea(entryRect(i), rowTexts(entries[i].text)).contains(r) ? i : -1;
    };
    bool inRows = dirty.rectCount() > 1;
    for (auto r = dirty.begin(); inRows && r != dirty.end(); ++r)
        inRows = symbolRowOf(*r) >= 0;
    if (inRows) {
        for (const QRect& r : dirty) {
            const int i = symbolRowOf(r);
            p.setClipRect(r);
            p.fillRect(r, background);
            paintRow(p, i, entries[i].text, entryRect(i), dirty);
        }
        return;
    }
    // A flash step's region is a column of small pills: only they are filled, not the column.
    for (const QRect& r : dirty)
        p.fillRect(r, background);
    const int bottom = top + e->rect().bottom() + 1;
    for (int i = std::max(0, entryAt(top + e->rect().top())); i >= 0 && i < entries.size(); ++i) {
        const int y = offsets_[std::size_t(i)];
        if (y >= bottom)
            break;
        const Entry& entry = entries[i];
        const QRect box(0, y - top, viewport()->width(), entry.header ? headerHeight : rowHeight);
        if (!dirty.intersects(box))
            continue;
        if (entry.header)
            paintHeader(p, entry, box);
        else
            paintRow(p, i, entry.text, box, dirty);
    }
}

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
    const int pillWidth = std::max(18, p.fontMetrics().horizontalAdvance(count) + 10);
    const QRectF pill(31 + titleWidth + 7, mid - 7, pillWidth, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(c.textSecondary, 0.12));
    p.drawRoundedRect(pill, 7, 7);
    p.setPen(c.textSecondary);
    p.drawText(pill, Qt::AlignCenter, count);
    const qreal ruleLeft = pill.right() + 8;
    const qreal ruleRight = box.right() - 12;
    if (ruleRight > ruleLeft) {
        p.setPen(QPen(c.border, 0.8));
        p.drawLine(QPointF(ruleLeft, mid), QPointF(ruleRight, mid));
    }
}

SymbolListView::RowTexts& SymbolListView::rowTexts(const QString& symbol,
                                                   const RowTexts* previous) {
    const auto found = texts_.find(symbol);
    if (found != texts_.end())
        return *found;
    RowTexts& t = texts_[symbol];
    const int d = digits(symbol);
    const auto bid = sidebar_->bidOf(symbol);
    // Shaping is most of the cost of a new quote, and the line under the price (a spread, a
    // change to two decimals) mostly reads as it did: a line whose text stayed is kept, and so
    // are the names, which paintRow cuts again if their room moved.
    if (previous) {
        t.nameRoom = previous->nameRoom;
        t.symbolText = previous->symbolText;
        t.nameText = previous->nameText;
    }
    t.price = watchlist::priceText(bid, d);
    // The widths are the laid-out lines' own advances, to the whole pixel as font metrics give
    // them.
    if (previous && previous->price == t.price) {
        t.priceText = previous->priceText;
        t.priceWidth = previous->priceWidth;
    } else {
        t.priceText = priceLine(t.price);
        t.priceWidth = qRound(t.priceText.advance());
    }
    t.sub = watchlist::subLine(bid, sidebar_->askOf(symbol), sidebar_->referenceBid(symbol), d);
    if (previous && previous->sub.kind == t.sub.kind && previous->sub.text == t.sub.text) {
        t.subText = previous->subText;
        t.subWidth = previous->subWidth;
    } else if (t.sub.kind != SubLine::Kind::none) {
        const QFont subFont = t.sub.kind == SubLine::Kind::spread
                                  ? AppTheme::font(10, QFont::Medium)
                                  : AppTheme::font(11, QFont::DemiBold);
        t.subText = TextLine(t.sub.text, subFont, layoutDirection());
        t.subWidth = qRound(t.subText.advance());
    }
    return t;
}

void SymbolListView::paintRow(QPainter& p, int index, const QString& symbol, const QRect& box,
                              const QRegion& dirty) {
    const AppColors& c = appColors(this);
    const bool selected = sidebar_->selectedSymbol_ == symbol;
    QColor overlay(Qt::transparent);
    if (selected) {
        overlay = withOpacity(c.accent, 0.12);
        p.fillRect(box, overlay);
        p.fillRect(QRectF(box.left(), box.top(), 2.5, box.height()), c.accent);
    } else if (const double hover = hoverFades_.level(index); hover > 0) {
        overlay = withOpacity(c.textSecondary, 0.05 * hover);
        p.fillRect(box, overlay);
    }

    // Star.
    const QRectF star(box.left() + 11, box.top() + (rowHeight - 16) / 2.0, 16, 16);
    if (dirty.intersects(star.toAlignedRect().adjusted(-2, -2, 2, 2))) {
        const bool favorite = sidebar_->favorites_.contains(symbol);
        paintLook(p, favorite ? starFilled : starOutline,
                  favorite ? amber : withOpacity(c.textSecondary, 0.5), star, c.cardBackground,
                  overlay);
    }

    // Price pill and the line under it.
    RowTexts& t = rowTexts(symbol);
    const auto state = sidebar_->symbolState_.constFind(symbol);
    const std::optional<QColor> flash =
        state == sidebar_->symbolState_.constEnd() ? std::nullopt : state->flash;
    const double flashLevel = this->flashLevel(symbol);
    const QRectF pill(box.right() - 10 - t.priceWidth - 12, box.top() + 6, t.priceWidth + 12, 21);
    if (flashLevel > 0 && state != sidebar_->symbolState_.constEnd()) {
        paintLook(p, pricePill, withOpacity(state->lastFlash, 0.18 * flashLevel), pill,
                  c.cardBackground, overlay);
    }
    // A price the feed no longer confirms is drawn faded, so it does not pass for a live one.
    const bool stale = sidebar_->isStale();
    p.setPen(stale ? staleFaded(c.textPrimary, true) : flash ? *flash : c.textPrimary);
    t.priceText.draw(p, pill, Qt::AlignCenter);

    const QRect subBox(int(pill.left()) - 40, box.top() + 29,
                       int(pill.right()) - int(pill.left()) + 40 - 6, 15);
    // A step of the flash repaints only the pill above it.
    const bool subDirty = dirty.intersects(subBox.adjusted(-1, -1, 1, 1));
    if (subDirty && t.sub.kind == SubLine::Kind::spread) {
        p.setPen(staleFaded(withOpacity(c.textSecondary, 0.6), stale));
        t.subText.draw(p, subBox, Qt::AlignRight);
    } else if (subDirty && t.sub.kind != SubLine::Kind::none) {
        const QColor tone =
            staleFaded(t.sub.kind == SubLine::Kind::up ? c.positive : c.negative, stale);
        p.setPen(tone);
        t.subText.draw(p, subBox, Qt::AlignRight);
        panel_kit::paintIcon(
            p, t.sub.kind == SubLine::Kind::up ? Icon::arrowUp : Icon::arrowDown,
            QRectF(subBox.right() - t.subWidth - 12, subBox.center().y() - 5, 10, 10), tone);
    }

    // Symbol over its display name, cut to the room the price leaves.
    const int textLeft = box.left() + 36;
    const int room =
        std::max(0, int(std::min(pill.left(), qreal(subBox.left() + 40))) - 8 - textLeft);
    const QRect names(textLeft, box.top() + 7, room, 36);
    if (!dirty.intersects(names))
        return;
    if (t.nameRoom != room) {
        const QFont symbolFont = AppTheme::font(13, QFont::DemiBold);
        const QFont nameFont = AppTheme::font(11);
        t.nameRoom = room;
        t.symbolText = TextLine(QFontMetrics(symbolFont).elidedText(symbol, Qt::ElideRight, room),
                                symbolFont, layoutDirection());
        t.nameText =
            TextLine(QFontMetrics(nameFont).elidedText(displayName(symbol), Qt::ElideRight, room),
                     nameFont, layoutDirection());
    }
    p.setPen(c.textPrimary);
    t.symbolText.draw(p, QRect(textLeft, box.top() + 7, room, 19), Qt::AlignLeft);
    p.setPen(c.textSecondary);
    t.nameText.draw(p, QRect(textLeft, box.top() + 27, room, 16), Qt::AlignLeft);
}

} // namespace watchlist
