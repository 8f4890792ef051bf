/*
 * Shows a long column of cards while keeping widgets only for those in or near the view. setItems
 * stores the records and their keys, and place() then makes, refreshes or drops cards and sets the
 * content's height. Scrolling, resizing and showing the list lead back to place(), which works
 * from the stored records. Cards and measured heights are kept by key, so a card survives a new
 * set of records.
 */
#include "screens/trades/trades_item_list.h"

#include "screens/trades/card_values.h"

#include <QScrollBar>
#include <QSet>
#include <QShowEvent>

#include <algorithm>

namespace trades_tab {

ItemList::ItemList(QWidget* parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // place() sizes the content itself; a resizable scroll area would override that.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    content_ = new QWidget(this);
    content_->setAutoFillBackground(false);
    setWidget(content_);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
}

void ItemList::setItems(const QList<QJsonObject>& items, const QuoteMap& quotes, Make make,
                        Refresh refresh) {
    items_ = items;
    quotes_ = quotes;
    make_ = std::move(make);
    refresh_ = std::move(refresh);
    keys_.clear();
    keys_.reserve(items.size());
    QSet<QString> seen;
    for (const QJsonObject& item : items) {
        QString key = idText(item);
        // Two records with one id still get a card each.
        while (seen.contains(key))
            key += QLatin1Char('\x1f');
        seen.insert(key);
        keys_ << key;
    }
    if (!built_) {
        for (QWidget* card : std::as_const(cards_))
            dropCard(card);
        cards_.clear();
        heights_.clear();
        built_ = true;
    }
    place();
}

void ItemList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    place();
}

void ItemList::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    if (stale_)
        place();
}

void ItemList::dropCard(QWidget* card) {
    // Hidden at once but deleted later, since the drop may come from a signal of the card itself.
    card->hide();
    card->deleteLater();
}

void ItemList::place() {
    // Resizing the content can move the scroll bar, whose signal calls place() again while the
    // maps are half updated.
    if (placing_)
        return;
    // The list of the other tab waits until it shows: its cards would be refreshed on every
    // quote for nobody.
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    placing_ = true;
    const int width = viewport()->width();
    const int viewTop = verticalScrollBar()->value();
    // One view height is prepared on each side: a 600 px view scrolled to 1000 covers 400 to 2200.
    const int reach = std::max(viewport()->height(), 1);
    const int nearTop = viewTop - reach;
    const int nearBottom = viewTop + viewport()->height() + reach;
    QHash<QString, QWidget*> kept;
    QHash<QString, int> heights;
    int y = topMargin;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const QString& key = keys_.at(i);
        // A card not yet measured counts with the assumed height until it comes near the view.
        int height = heights_.value(key, assumedHeight);
        if (y + height > nearTop && y < nearBottom) {
            // Taken out of the map, so whatever remains after the loop is out of reach or gone and
            // is dropped.
            QWidget* card = cards_.take(key);
            if (card)
                refresh_(card, items_.at(i), quotes_);
            else
                card = make_(items_.at(i), quotes_, content_);
            height = card->sizeHint().height();
            card->setGeometry(0, y, width, height);
            if (card->isHidden())
                card->show();
            kept.insert(key, card);
        }
        heights.insert(key, height);
        y += height + spacing;
    }
    for (QWidget* card : std::as_const(cards_))
        dropCard(card);
    cards_ = kept;
    heights_ = heights;
    // The loop adds a spacing after the last card too; it is replaced by the bottom margin.
    const int total = items_.isEmpty() ? 0 : y - spacing + bottomMargin;
    if (content_->size() != QSize(width, total))
        content_->resize(width, total);
    placing_ = false;
    // A shorter column may have pulled the view up past the cards just placed.
    if (verticalScrollBar()->value() != viewTop)
        place();
}

} // namespace trades_tab
