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
#include "screens/desktop/watchlist_model.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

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
    void clearFlash(const QString& symbol);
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

// The painted list: only the lines in view are painted.
class SymbolListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit SymbolListView(DesktopWatchlistSidebar* sidebar);

    void refresh();
    // Geometry in viewport coordinates at the current scroll position.
    QRect entryRect(int index) const;
    QRect starRect(int index) const;
    int indexOf(const QString& symbol) const; // the first row of the symbol, -1 when none
    int hoveredEntry() const { return hovered_; }
    void finishFades();
    // The flash fade of a symbol's price pill, 0 to 1.
    double flashLevel(const QString& symbol) const { return flashFades_.level(symbol); }
    void setFlashTarget(const QString& symbol, double target) {
        flashFades_.setTarget(symbol, target);
    }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void relayout();
    int entryAt(int contentY) const;
    void setHovered(int index);
    void paintHeader(QPainter& p, const Entry& entry, const QRect& box);
    void paintRow(QPainter& p, int index, const QString& symbol, const QRect& box);

    DesktopWatchlistSidebar* sidebar_;
    std::vector<int> offsets_;
    int contentHeight_ = 0;
    int hovered_ = -1;
    panel_kit::Fades<int> hoverFades_;
    panel_kit::Fades<QString> flashFades_;
};

} // namespace watchlist
