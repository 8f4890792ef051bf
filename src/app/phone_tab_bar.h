#pragma once

// The bottom tab bar of the phone layout: items spread evenly, each an indicator bar, an icon
// and a label; the selected item shows the filled icon and a widened indicator.

#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

class QPainter;

class PhoneTabBar : public QWidget {
    Q_OBJECT
public:
    PhoneTabBar(QStringList labels, QWidget* parent = nullptr);

    int count() const { return labels_.size(); }
    QString label(int index) const { return labels_.value(index); }
    void setLabels(QStringList labels);

    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);

    // The area of one item (taps anywhere inside select it).
    QRect itemRect(int index) const;

    QSize sizeHint() const override;

signals:
    // A tap on an item other than the selected one.
    void tabTapped(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QStringList labels_;
    int current_ = 0;
    int previous_ = -1;
    QVariantAnimation indicator_;
};

// Paints one of the phone tab icons (0 markets, 1 chart, 2 trades, 3 history, 4 profile) in a
// square box; `filled` gives the selected variant.
void paintTabIcon(QPainter& p, const QRectF& box, int index, bool filled, const QColor& color,
                  const QColor& background);
