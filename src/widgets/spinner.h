#pragma once

// A small circular activity indicator: an arc that turns and breathes, in the theme's accent
// colour unless given another one.

#include <QColor>
#include <QTimer>
#include <QWidget>

class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int diameter = 22, qreal strokeWidth = 2, QWidget* parent = nullptr);

    // An invalid colour follows the theme's accent.
    void setColor(const QColor& color);

    QSize sizeHint() const override { return QSize(diameter_, diameter_); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int diameter_;
    qreal stroke_;
    QColor color_;
    QTimer timer_;
    // Starts with a long arc, so that a still picture shows what it is.
    int phase_ = 60;
};
