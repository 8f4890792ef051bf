#pragma once

// The history tab's list of trade cards, painted row by row on one scrolling surface: thousands
// of trades cost no widgets, and a new answer only replaces the rows and repaints what shows.
// A tap on a card reports it; a press held half a second reports a long press instead. A card
// that opens or closes changes its height over 200 ms. In a right-to-left layout every card is
// drawn mirrored.

#include "screens/history/history_values.h"

#include <QAbstractScrollArea>
#include <QList>

#include <optional>

class QTimer;
class QVariantAnimation;

namespace history_tab {

class CardList : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CardList(QWidget* parent = nullptr);

    void setRows(const QList<Row>& rows, const std::optional<QString>& expandedId);
    int count() const { return int(rows_.size()); }
    const Row& rowAt(int index) const { return rows_.at(index); }
    // The card's rectangle in the viewport (scrolled); the card under a viewport point, or -1.
    QRect cardRect(int index) const;
    int indexAt(QPoint viewportPos) const;
    bool isExpanded(int index) const;
    // The translated "Swap" of the expanded cards.
    void setSwapLabel(const QString& label);
    void setEmptyText(const QString& text);

    static constexpr int longPressMs = 500;
    static constexpr int resizeMs = 200;
    // Runs while a card changes its height.
    QVariantAnimation* resizeAnimation() const { return resize_; }

signals:
    void tapped(int index);
    void longPressed(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    // The card's height as shown now, and its height at rest.
    int cardHeight(int index) const;
    int restingHeight(const Row& row, bool expanded) const;
    void paintCard(QPainter& p, int index, const QRect& card) const;
    void paintEmpty(QPainter& p) const;

    QList<Row> rows_;
    QList<int> tops_;
    int contentHeight_ = 0;
    std::optional<QString> expanded_;
    QString swapLabel_ = QStringLiteral("Swap");
    QString emptyText_ = QStringLiteral("No closed trades");
    QTimer* longPress_;
    // The cards changing height: their ids, with the heights they go from and to.
    struct Resize {
        QString id;
        int from;
        int to;
    };
    QList<Resize> resizing_;
    QVariantAnimation* resize_;
    int pressIndex_ = -1;
    QPoint pressPos_;
    bool longFired_ = false;
};

} // namespace history_tab
