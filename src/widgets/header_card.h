#pragma once

// The dark header card of the phone pages: a fixed deep-purple gradient from left to right, the
// same in the light and the dark theme, meant for light text.

#include <QColor>
#include <QWidget>

namespace ui_kit {

class GradientHeaderCard : public QWidget {
public:
    static constexpr QRgb kStart = 0xFF1A0A40; // left edge
    static constexpr QRgb kEnd = 0xFF0A0020;   // right edge

    explicit GradientHeaderCard(QWidget* parent = nullptr, qreal radius = 20);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal radius_;
};

} // namespace ui_kit
