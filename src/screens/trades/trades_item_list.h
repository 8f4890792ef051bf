#pragma once

// A scrolling column of items with room below the last one. Only the cards in view, and a
// screen's height above and below it, exist: scrolling builds those that come near and drops
// those that leave, so a long list costs the same per quote as a short one. Cards are kept by
// their id text and refreshed in place, so a rebuild on every quote neither recreates them nor
// loses what is expanded or swiped.

#include "screens/trades/trades_values.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QScrollArea>
#include <QString>
#include <QStringList>

#include <functional>

namespace trades_tab {

class ItemList : public QScrollArea {
public:
    using Make = std::function<QWidget*(const QJsonObject&, const QuoteMap&, QWidget*)>;
    using Refresh = std::function<void(QWidget*, const QJsonObject&, const QuoteMap&)>;

    explicit ItemList(QWidget* parent);

    // Shows the items in order.
    void setItems(const QList<QJsonObject>& items, const QuoteMap& quotes, Make make,
                  Refresh refresh);
    int count() const { return int(items_.size()); }
    // The next setItems builds the cards again (their colours follow the theme of that moment).
    void reset() { built_ = false; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static constexpr int topMargin = 4;
    static constexpr int bottomMargin = 80;
    static constexpr int spacing = 4;
    // Until a card of the item has been built, its height is taken to be a collapsed card's.
    static constexpr int assumedHeight = 62;

    // A card may be the one whose tap led here: it goes once the event is over.
    static void dropCard(QWidget* card);

    // Lays the items out, building or refreshing those near the view and dropping the others.
    void place();

    QWidget* content_;
    QList<QJsonObject> items_;
    QStringList keys_;
    QuoteMap quotes_;
    Make make_;
    Refresh refresh_;
    QHash<QString, QWidget*> cards_;
    QHash<QString, int> heights_;
    bool built_ = false;
    bool placing_ = false;
    bool stale_ = false;
};

} // namespace trades_tab
