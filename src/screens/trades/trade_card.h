#pragma once

// One card of the trades tab's lists: an open position or a pending order in two lines, with a
// details section while expanded. The card is a swipe row: a fast horizontal drag slides it
// 100 px aside (it does not follow the finger) and uncovers its actions; a tap and a long press
// are reported to the tab, which owns the expansion and the swipe of every card.

#include "screens/trades/card_values.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QFrame;
class QLabel;
class QTimer;
class QVariantAnimation;
class QVBoxLayout;

namespace trades_tab {

class CardFace;

class ItemCard : public QWidget {
    Q_OBJECT
public:
    enum class Kind { position, pending };
    ItemCard(Kind kind, QWidget* parent);

    // Shows `item` at the quotes, expanded or not, swiped to `side`. Texts and styles that did
    // not change are left alone: the tab calls this on every quote.
    void setItem(const QJsonObject& item, const QuoteMap& quotes, bool expanded, SwipeSide side);

    // The feed has fallen silent: the current price and what follows it are dimmed from the
    // next setItem() on.
    void setPricesStale(bool stale) { pricesStale_ = stale; }
    bool pricesStale() const { return pricesStale_; }

    Kind kind() const { return kind_; }
    QString id() const { return id_; }
    QString symbol() const { return symbol_; }
    const QJsonObject& item() const { return item_; }
    SwipeSide swipeSide() const { return side_; }
    bool isExpanded() const { return expanded_; }
    // Where the card's face stands now (it moves over 200 ms).
    int faceOffset() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int swipeShift = 100;

signals:
    void tapped(const QString& id);
    // The side a horizontal drag ended with (none for a slow one).
    void swiped(const QString& id, trades_tab::SwipeSide side);
    void longPressed(const QJsonObject& item, const QPoint& globalPos);
    void editClicked(const QJsonObject& item);
    void chartClicked(const QString& symbol);
    void confirmClicked(const QJsonObject& item);
    void executeClicked(const QJsonObject& item);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fillPosition(const QuoteMap& quotes);
    void fillPending(const QuoteMap& quotes);
    void placeFace(int x);
    void placeActions();
    double releaseVelocity() const;

    Kind kind_;
    QJsonObject item_;
    QString id_;
    QString symbol_;
    bool expanded_ = false;
    SwipeSide side_ = SwipeSide::none;
    bool built_ = false;
    bool pricesStale_ = false;

    CardFace* face_;
    QAbstractButton* edit_;
    QAbstractButton* chart_;
    QAbstractButton* confirm_;
    QVariantAnimation* slide_;

    // The drag in progress: where it started and its recent samples (timestamp ms, x).
    QPoint pressPos_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool longPressFired_ = false;
    QList<QPair<qint64, double>> samples_;
    QTimer* longPress_;
};

} // namespace trades_tab
