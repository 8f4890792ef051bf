#pragma once

// The dialog kit of the desktop chart window: the surface its menus (at the top right) and
// editors (centred) open on, and the small painted controls the menus and dialogs share — a
// wrapping layout, a switch, text buttons, an outlined text field and the line icons. Every control
// paints with the theme in force and repaints when the theme changes.

#include "widgets/dialog_surface.h"
#include "widgets/ui_kit.h"
#include "widgets/wrap_layout.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QLineEdit;
class QPainter;
class QVariantAnimation;

namespace chart {

// Black barrier behind the chart's menus and settings panel, and the darker dim behind its
// editors (indicator settings, colour picker).
inline constexpr double kMenuBarrierOpacity = 0.3;
inline constexpr double kEditorBarrierOpacity = 0.54;

// The chart's menus and editors open on the desktop dialog surface in its default frame.
using ChartOverlay = ui_kit::DialogSurface;

using ui_kit::WrapLayout;

// A pill switch: filled in the accent colour with a white knob at the right when on; an outline
// with the knob at the left when off. The knob slides over 120 ms. It does not take clicks: the
// row around it does.
class ChartSwitch : public QWidget {
    Q_OBJECT
public:
    explicit ChartSwitch(QSize size, QWidget* parent = nullptr);
    bool isOn() const { return on_; }
    // Moves the knob to the new position (animated when the switch is visible).
    void setOn(bool on);
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize size_;
    bool on_ = false;
    double position_ = 0; // 0 at the left, 1 at the right
    QVariantAnimation* animation_;
};

// A flat button with a text: a faint fill of its colour while hovered.
class ChartTextButton : public ui_kit::HoverButton {
    Q_OBJECT
public:
    enum class Style { text, filled };
    using ColorOf = ui_kit::ColorOf;
    ChartTextButton(const QString& text, ColorOf color, QWidget* parent = nullptr);

    void setStyle(Style style);
    void setBold(bool bold);
    // Smaller text and padding, at least 28 px high.
    void setCompact(bool compact);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont buttonFont() const;
    ColorOf color_;
    Style style_ = Style::text;
    bool bold_ = false;
    bool compact_ = false;
};

// A one-line text field in an outlined box with corner radius 4; the outline turns to the
// accent colour while the field has the focus.
class ChartTextField : public QWidget {
    Q_OBJECT
public:
    ChartTextField(const QString& text, int fontPx, QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshColors();
    QLineEdit* edit_;
};

// A square of one colour to click; the selected one carries a heavier ring.
class ChartSwatch : public QAbstractButton {
    Q_OBJECT
public:
    using ColorOf = ui_kit::ColorOf;
    struct Look {
        int size = 22;
        double radius = 4;
        ColorOf selectedRing;
        double selectedWidth = 2;
        ColorOf ring;
        double ringWidth = 0.8;
    };
    ChartSwatch(QRgb color, Look look, QWidget* parent = nullptr);

    QRgb color() const { return color_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override { return {look_.size, look_.size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRgb color_;
    Look look_;
    bool selected_ = false;
};

// The line icons of the chart window, drawn on a 24-unit grid.
enum class ChartGlyph {
    pencil,
    pencilFilled,
    cursorArrow,
    horizontalRule,
    verticalDoubleArrow,
    risingPolyline,
    squareOutline,
    linearScale,
    diagonalArrow,
    rightArrow,
    circleOutline,
    swapVertical,
    textFields,
    trash,
    check,
    candlestick,
    areaChart,
    barChart,
    trendingUp,
    sliders,
    gear,
};

void paintChartGlyph(QPainter& painter, const QRectF& box, ChartGlyph glyph, const QColor& color);

// A widget showing one glyph in a theme colour.
class ChartGlyphView : public ui_kit::IconWidget {
public:
    using ColorOf = ui_kit::ColorOf;
    ChartGlyphView(ChartGlyph glyph, int size, ColorOf color, QWidget* parent = nullptr);
    void setGlyph(ChartGlyph glyph);

protected:
    void paintIcon(QPainter& p, const QRectF& box, const QColor& color) override;

private:
    ChartGlyph glyph_;
};

// The header of a menu or dialog: an icon in the accent colour, 8 px, and a bold title.
QWidget* chartDialogHeader(ChartGlyph glyph, int iconPx, const QString& title, int titlePx,
                           QWidget* parent);

} // namespace chart
