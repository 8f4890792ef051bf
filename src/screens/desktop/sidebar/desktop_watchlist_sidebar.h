#pragma once

// The markets sidebar, the left pane of the desktop workspace: the catalogue of 34 instruments
// with a live bid per row, the change against the first bid seen or the spread under it, a short
// flash on every bid change, a search, asset-class filters and favourites kept in the preference
// store. A click on a row hands its symbol to the workspace; the active chart's row is
// highlighted. The workspace, not the sidebar, makes the catalogue the quote feed's symbol list:
// a collapsed sidebar is never built, and the other panes need the quotes all the same.
//
// A row's last bid and flash belong to its symbol, not to its place in the list: a filter or
// search change that moves another symbol into a place flashes nothing.

#include "screens/desktop/desktop_panel_kit.h"
#include "screens/desktop/sidebar/watchlist_model.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLineEdit;
class QStackedLayout;

namespace watchlist {
class SymbolListView;
}

class DesktopWatchlistSidebar : public QWidget {
    Q_OBJECT
public:
    using SymbolSelected = std::function<void(const QString&)>;

    static const QString favoritesKey; // "desktop_watchlist_favorites"
    static constexpr int flashMs = 400;
    static const QColor flashUp;
    static const QColor flashDown;

    DesktopWatchlistSidebar(SymbolSelected onSymbolSelected, const QString& selectedSymbol,
                            QWidget* parent = nullptr);
    ~DesktopWatchlistSidebar() override;

    // The workspace's active chart symbol, handed in again at each of its rebuilds.
    void setSelectedSymbol(const QString& symbol);
    const QString& selectedSymbol() const { return selectedSymbol_; }

    // What the sidebar shows (tests and the gallery).
    watchlist::AssetFilter filter() const { return filter_; }
    void setFilter(watchlist::AssetFilter filter);
    const QStringList& favorites() const { return favorites_; }
    void toggleFavorite(const QString& symbol);
    QStringList filteredSymbols() const;
    const QList<watchlist::Entry>& entries() const { return entries_; }
    bool isGrouped() const;
    QLineEdit* searchEdit() const { return search_; }
    watchlist::SymbolListView* list() const { return list_; }
    QString chipText(watchlist::AssetFilter filter) const;
    QString footerStatus() const; // "Live" or "Connecting…"
    // Live while the feed has quotes and its last answer is recent; the prices shown are
    // stale when there are some but the feed is not live.
    bool isLive() const { return feedLive_ && !quotes_.isEmpty(); }
    bool isStale() const { return !isLive() && !quotes_.isEmpty(); }
    QString footerCount() const;
    // The empty state's title and hint; empty while symbols are listed.
    QStringList emptyTexts() const;
    const QMap<QString, QJsonObject>& quotes() const { return quotes_; }

    // The per-symbol state the rows show.
    struct SymbolState {
        std::optional<double> lastBid;
        std::optional<QColor> flash;
        QColor lastFlash; // kept while the flash fades out
    };
    std::optional<double> referenceBid(const QString& symbol) const;
    std::optional<QColor> flashOf(const QString& symbol) const;
    // The price text and the line under it of a symbol's row.
    QString priceText(const QString& symbol) const;
    watchlist::SubLine subLine(const QString& symbol) const;

    // A new value of the quote feed (tests and benchmarks also hand one in directly).
    void applyQuotes(const QMap<QString, QJsonObject>& quotes);
    // Whether the quote feed is live now (the scope's feed health, or a test's word).
    void setFeedLive(bool live);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    friend class watchlist::SymbolListView;

    void rebuild();
    // The references of newly listed symbols: the first bid seen while a row is listed.
    void noteReferences(const QStringList& shown);
    void clearFlashes(const QStringList& symbols);
    void saveFavorites();
    std::optional<double> bidOf(const QString& symbol) const;
    std::optional<double> askOf(const QString& symbol) const;

    SymbolSelected onSymbolSelected_;
    QString selectedSymbol_;
    watchlist::AssetFilter filter_ = watchlist::AssetFilter::all;
    QString query_;
    QStringList favorites_; // insertion-ordered, no repeats
    QHash<QString, double> firstBid_;
    QHash<QString, SymbolState> symbolState_;
    QMap<QString, QJsonObject> quotes_;
    // Without a provider scope the quotes come from the caller alone and count as live.
    bool feedLive_ = true;
    QList<watchlist::Entry> entries_;

    QObject* subscriptions_ = nullptr;
    QLineEdit* search_ = nullptr;
    QList<panel_kit::Chip*> chips_;
    QStackedLayout* listArea_ = nullptr;
    watchlist::SymbolListView* list_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* footer_ = nullptr;
};

namespace watchlist {

inline constexpr int rowHeight = 50;
inline constexpr int headerHeight = 32;

using panel_kit::TextLine;

// The painted list: only the lines in view are painted, opaquely, and a change repaints only
// the part of the rows it touches. A flash fades in a few steps, all rows on one beat, repainting
// only the pills whose level moved; a row keeps its laid-out texts until its quote, its room or
// the theme changes.
class SymbolListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int flashFadeMs = 300;
    // Every step is a frame of the whole window, which an idle window pays far above what it
    // paints, and a quote map flashes nearly every row each second: the fade takes two steps
    // each way. The first is taken at once, so it is painted with the change that started it
    // (the quote coming in, the flash clearing), and only the second is a frame of its own.
    static constexpr int flashSteps = 2;
    static constexpr int flashStepMs = flashFadeMs / flashSteps;

    explicit SymbolListView(DesktopWatchlistSidebar* sidebar);

    void refresh();
    // Geometry in viewport coordinates at the current scroll position.
    QRect entryRect(int index) const;
    QRect starRect(int index) const;
    // The price pill of a symbol row (empty for headers and rows out of the list).
    QRect pillRect(int index);
    int indexOf(const QString& symbol) const; // the first row of the symbol, -1 when none
    int hoveredEntry() const { return hovered_; }
    void finishFades();
    // The flash fade of a symbol's price pill, 0 to 1.
    double flashLevel(const QString& symbol) const;
    // Takes the first step at once; the caller repaints the pill with whatever else changed.
    void setFlashTarget(const QString& symbol, double target);
    // The quotes of these symbols changed: their rows in view are laid out again and the parts
    // that now read otherwise painted again, with the pills of the symbols whose flash lit.
    void quotesChanged(const QStringList& symbols, const QSet<QString>& relit = {});
    // Only the pills of the rows of the symbols named (their flash moved).
    void updatePills(const std::function<bool(const QString&)>& symbols);
    // Every row's texts laid out again (the theme or the direction changed).
    void forgetTexts();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    // What a symbol row draws, laid out once: its price, the line under it and its two names,
    // cut to the room the price leaves at the width they were cut for.
    struct RowTexts {
        QString price;
        int priceWidth = 0;
        TextLine priceText;
        SubLine sub;
        int subWidth = 0;
        TextLine subText;
        int nameRoom = -1;
        TextLine symbolText;
        TextLine nameText;
    };
    // Levels in steps, 0 to flashSteps.
    struct Flash {
        int level = 0;
        int target = 0;
        bool moved = false; // at the last step
    };

    void relayout();
    int entryAt(int contentY) const;
    // The entries the viewport shows, as [first, end): from the one at its top edge to the last
    // that starts above its bottom edge.
    std::pair<int, int> entriesInView() const;
    void setHovered(int index);
    void stepFlashes();
    void updateEntry(int index);
    // A symbol's texts, laid out when it has none; the lines of `previous` whose text is the
    // same are taken over.
    RowTexts& rowTexts(const QString& symbol, const RowTexts* previous = nullptr);
    // The laid-out line of a price text, kept while the price is recent.
    TextLine priceLine(const QString& text);
    // What a row's price pill and the line under it cover, for the row's rectangle.
    static QRect pillArea(const QRect& row, const RowTexts& t);
    static QRect subArea(const QRect& row, const RowTexts& t);
    void paintHeader(QPainter& p, const Entry& entry, const QRect& box);
    void paintRow(QPainter& p, int index, const QString& symbol, const QRect& box,
                  const QRegion& dirty);

    DesktopWatchlistSidebar* sidebar_;
    std::vector<int> offsets_;
    int contentHeight_ = 0;
    int hovered_ = -1;
    panel_kit::Fades<int> hoverFades_;
    QList<int> hoverLit_;
    QHash<QString, Flash> flashes_;
    QTimer flashTimer_;
    QHash<QString, RowTexts> texts_;
    // Shaping is most of what a new quote costs, and a market that wanders comes back to the
    // prices of a few seconds before: their lines are kept, laid out once.
    QHash<QString, TextLine> priceLines_;
    QHash<QString, TextLine> olderPriceLines_;
};

} // namespace watchlist
