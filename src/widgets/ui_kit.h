#pragma once

// Small painted widgets and helpers several pages share: icon views and icon buttons, a rounded
// box, the action button with its spinner, the logo tile, transparent scrolling areas and the
// pieces of a painted input. Colours are taken from the theme in force when painting.

#include "widgets/line_icons.h"
#include "widgets/theme_color.h"

#include <QAbstractButton>
#include <QFont>
#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QPainter;
class QScrollArea;
class QTextLayout;
class Spinner;

namespace ui_kit {

// A square icon in a colour of the theme, repainted when the theme changes. Subclasses draw it.
class IconWidget : public QWidget {
public:
    void setColor(ColorOf color);

protected:
    IconWidget(int size, ColorOf color, QWidget* parent);
    virtual void paintIcon(QPainter& p, const QRectF& box, const QColor& color) = 0;
    void paintEvent(QPaintEvent*) override;

private:
    ColorOf color_;
};

// One line icon; it lets clicks through to what lies under it.
class IconView : public IconWidget {
public:
    IconView(line_icons::Glyph glyph, int size, ColorOf color, QWidget* parent);
    void setGlyph(line_icons::Glyph glyph);
    line_icons::Glyph glyph() const { return glyph_; }

protected:
    void paintIcon(QPainter& p, const QRectF& box, const QColor& color) override;

private:
    line_icons::Glyph glyph_;
};

// A `size` px square button without a frame or focus showing one line icon, `iconSize` px,
// in its middle (the eye of a password input).
class IconButton : public QAbstractButton {
public:
    IconButton(line_icons::Glyph glyph, int iconSize, int size, ColorOf color, QWidget* parent);
    void setGlyph(line_icons::Glyph glyph);
    line_icons::Glyph glyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    line_icons::Glyph glyph_;
    int iconSize_;
    ColorOf color_;
};

// A button that knows whether the pointer is over it and repaints when that changes.
class HoverButton : public QAbstractButton {
public:
    bool isHovered() const { return hovered_; }

protected:
    explicit HoverButton(QWidget* parent);
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
};

// A rounded box with a fill and a 1 px border.
class Box : public QWidget {
public:
    Box(ColorOf fill, ColorOf border, qreal radius, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorOf fill_;
    ColorOf border_;
    qreal radius_;
};

// A button that shows a spinner centred over its face while busy, and takes no taps then.
// Subclasses paint the face, without the text while busy.
class BusyButton : public QAbstractButton {
public:
    BusyButton(int spinnerSize, QWidget* parent);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

protected:
    Spinner* spinner() const { return spinner_; }
    void resizeEvent(QResizeEvent*) override;

private:
    Spinner* spinner_;
    bool busy_ = false;
};

// A button filled in the accent colour, or another one of its look, (faded while disabled) with
// its text in white; while loading it is disabled and shows a white spinner in place of the text.
class SpinnerButton : public BusyButton {
public:
    struct Look {
        ColorOf fill = [](const AppColors& c) { return c.accent; };
        int height = 50;
        qreal radius = 12;
        int spinnerSize = 20;
        QFont font;
        QSize sizeHint;
    };

    SpinnerButton(const Look& look, QWidget* parent);
    void setLoading(bool loading) { setBusy(loading); }
    bool isLoading() const { return isBusy(); }
    QSize sizeHint() const override { return sizeHint_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorOf fill_;
    qreal radius_;
    QSize sizeHint_;
};

// The logo tile: a diagonal purple gradient with the white logo inside and a soft purple shadow
// under it.
class LogoTile : public QWidget {
public:
    struct Look {
        int size = 72;
        qreal radius = 18;
        int inset = 14;       // between the tile's edge and the logo
        bool outlined = true; // a 1 px border in the theme's border colour
        qreal shadowOpacity = 0.3;
        int shadowOffset = 4; // downwards
        int shadowBlur = 16;
    };

    LogoTile(const Look& look, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
};

// A scrolling area with a transparent background around `content`, which keeps the width of
// the view.
QScrollArea* scroller(QWidget* content, QWidget* parent);

// Puts `column` in the middle of a row, at most `maxWidth` wide, so that a page still reads
// well in a wide window.
QHBoxLayout* centredRow(QWidget* column, int maxWidth);

// Colours a frameless line edit that sits on a painted field: no background of its own, the
// text in the primary text colour, the hint in the secondary one at `hintOpacity`.
void styleFieldEdit(QLineEdit* edit, qreal hintOpacity);

// The rounded box of an input inside `rect`: filled, with an outline 1.4 px wide while the input
// has the focus and 1 px otherwise.
void paintFieldBox(QPainter& p, const QRectF& rect, bool focused, const QColor& outline,
                   const QColor& fill, qreal radius);

// Lays out the lines of `layout` at `width`, one every `pitch` px, each centred in its pitch.
// Returns the height of all lines.
qreal layOutLines(QTextLayout& layout, int width, qreal pitch);

} // namespace ui_kit
