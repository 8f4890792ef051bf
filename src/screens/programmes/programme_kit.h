#pragma once

// Widgets the programme pages (partner, rewards) share: plain-text labels, the base of their
// line icons, the wrapping row of chips and the centred loading spinner.

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>

class QLabel;
class QPainter;

namespace programme_kit {

// A plain-text label in the app font and `colour`. Letters are spaced by `spacing` in Latin
// text only: spaced letters would tear apart scripts whose letters join (Arabic, Devanagari).
QLabel* textLabel(const QString& content, int px, QFont::Weight weight, const QColor& colour,
                  qreal spacing = 0, QWidget* parent = nullptr);

// A square line icon drawn on a 24-unit grid in one colour, with round caps and joins; it takes
// no mouse events. Subclasses draw the glyph.
class LineIcon : public QWidget {
public:
    LineIcon(int size, QColor colour, qreal penWidth, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
    // Draws on the 24-unit grid with the pen set and no brush.
    virtual void drawGlyph(QPainter& p) = 0;
    const QColor& colour() const { return colour_; }

private:
    QColor colour_;
    qreal penWidth_;
};

// Two people, the nearer one larger: the glyph of referees and contest entrants.
void drawPeople(QPainter& p);

// A row that lays its chips out from the start and wraps to a new line when full. A row that
// `followsDirection` starts from the right in right-to-left text; another always from the left.
class WrapRow : public QWidget {
public:
    WrapRow(const QList<QWidget*>& chips, bool followsDirection);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    int place(int width, bool apply) const;

    QList<QWidget*> chips_;
    bool followsDirection_;
};

// Text colours that read (a contrast of at least 4.5:1, as WCAG asks of body text) on the
// page's fills. `over` composites a translucent colour on an opaque fill.
QColor over(const QColor& top, const QColor& fill);
double contrast(const QColor& a, const QColor& b);
// `colour` when it reads on `fill`; otherwise the same hue made darker on a light fill or lighter
// on a dark one, only as far as it needs to read.
QColor readableOn(const QColor& colour, const QColor& fill);

// Makes `label`'s text read on the diagonal gradient from `from` to `to` that fills `card`
// (one of its ancestors): along the text, wherever `colour` does not read on the fill under it,
// the text turns more opaque, and where even that fails, it takes `darkText` instead. It follows
// the label as it moves or resizes in the card.
void inkOnGradient(QLabel* label, QWidget* card, const QColor& from, const QColor& to,
                   const QColor& colour, const QColor& darkText);

// A page with the accent spinner in its middle; the spinner is named `spinnerName`.
QWidget* centredSpinner(const QString& spinnerName = QString());

} // namespace programme_kit
