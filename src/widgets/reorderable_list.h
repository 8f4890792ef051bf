#pragma once

// A column of rows that the user reorders by dragging: a press on a row's handle lifts the row
// at once, the row follows the pointer on a floating card while the others open a gap where it
// would land, and the drop reports the move. The list does not move the row itself: its owner
// changes its data and fills the list again, so what shows is always what the data say.

#include "widgets/theme_color.h"

#include <QPointer>
#include <QWidget>

namespace ui_kit {

class ReorderableList : public QWidget {
    Q_OBJECT
public:
    struct Look {
        // The card a lifted row floats on, and its shadow.
        ColorOf card = [](const AppColors&) { return QColor::fromRgba(0xFF1E1E1E); };
        qreal cardRadius = 8;
        int shadowBlur = 12;
    };

    explicit ReorderableList(QWidget* parent = nullptr);
    ReorderableList(const Look& look, QWidget* parent);

    // Appends `row`, which the list takes; a press on `handle` (inside the row) starts its drag.
    void addRow(QWidget* row, QWidget* handle);
    // Removes and deletes every row (not during a drag's own signal).
    void clear();
    int count() const { return int(rows_.size()); }
    QWidget* rowAt(int index) const;

    bool isDragging() const { return dragged_ >= 0; }
    // The lifted row's card while a drag runs.
    QWidget* dragCard() const { return card_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // A row was dropped: `newIndex` counts the places before the row is taken out, so a move
    // below its old place reports one more than the place it ends at.
    void reordered(int oldIndex, int newIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    struct Row {
        QWidget* widget;
        QWidget* handle;
    };
    void relayout();
    // Where among the other rows the lifted one would land now.
    int gapIndex() const;
    void startDrag(int index, QPoint globalPos);
    void moveDrag(QPoint globalPos);
    void endDrag();

    Look look_;
    std::vector<Row> rows_;
    QWidget* card_ = nullptr;
    int dragged_ = -1;
    int grabOffset_ = 0; // pointer's distance from the lifted row's top
    int dragTop_ = 0;    // the lifted row's top in the list
};

} // namespace ui_kit
