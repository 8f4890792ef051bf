#pragma once

// A row of equal tabs on a rounded track, the selected one highlighted; the highlight slides to a
// newly selected tab. Each tab may carry a count badge after its label. Painted as one widget.

#include "widgets/theme_color.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class QVariantAnimation;

namespace ui_kit {

class SegmentedTabs : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int height = 44;
        qreal radius = 12;
        int padding = 4; // between the track's edge and the highlight
        ColorOf track = [](const AppColors& c) { return c.cardBackground; };
        ColorOf highlight = [](const AppColors& c) { return c.accent; };
        ColorOf selectedText = [](const AppColors&) { return QColor(Qt::white); };
        ColorOf text = [](const AppColors& c) { return c.textSecondary; };
        int textPx = 13;
        QFont::Weight selectedWeight = QFont::Bold;
        QFont::Weight weight = QFont::Medium;
        int animationMs = 150;
    };

    SegmentedTabs(const QStringList& labels, const Look& look, QWidget* parent = nullptr);
    explicit SegmentedTabs(const QStringList& labels, QWidget* parent = nullptr)
        : SegmentedTabs(labels, Look(), parent) {}

    int count() const { return int(labels_.size()); }
    int currentIndex() const { return current_; }
    // Selects a tab (the highlight slides there while shown); emits nothing.
    void setCurrentIndex(int index);
    QString label(int index) const { return labels_.value(index); }
    void setLabel(int index, const QString& text);
    // A count shown as a badge after the label while above 0.
    void setCount(int index, int count);
    int countOf(int index) const;

    // Where tab `index` lies, in this widget's coordinates (mirrored right to left).
    QRect tabRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A tap on a tab, also on the selected one; the tab is selected before.
    void tapped(int index);
    // The selection changed through a tap.
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int tabAt(const QPoint& pos) const;

    QStringList labels_;
    std::vector<int> counts_;
    Look look_;
    int current_ = 0;
    int pressed_ = -1;
    // The highlight's position in tab widths from the leading edge.
    double position_ = 0;
    QVariantAnimation* animation_;
};

} // namespace ui_kit
