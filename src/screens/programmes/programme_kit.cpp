/*
 * Builds small widgets for the programme pages and works out text colours that stay readable on a
 * fill. The colour code is one chain: luminance feeds contrast, over flattens translucent colours
 * before they are measured, and readableOn and inkOnGradient look for the first candidate that
 * passes. readableOn answers one colour for one flat fill, while inkOnGradient leaves an event
 * filter behind that rebuilds a gradient brush when the label or card changes geometry. WrapRow
 * uses a single routine both to measure and to move its chips, so its reported height matches what
 * it lays out.
 */
#include "screens/programmes/programme_kit.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "widgets/spinner.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace programme_kit {

QLabel* textLabel(const QString& content, int px, QFont::Weight weight, const QColor& colour,
                  qreal spacing, QWidget* parent) {
    auto* l = new QLabel(content, parent);
    l->setTextFormat(Qt::PlainText);
    // Every UTF-16 unit has to lie below U+0250, so one character from beyond it, even a euro sign
    // (U+20AC), turns the spacing off for the whole label. An empty string passes.
    const bool latin =
        std::all_of(content.begin(), content.end(), [](QChar ch) { return ch.unicode() < 0x250; });
    l->setFont(AppTheme::font(px, weight, latin ? spacing : 0));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

// ---------------------------------------------------------------------------------------------
// Readable text colours

namespace {

// Relative luminance by the WCAG formula: each sRGB channel is made linear, then weighted, which
// gives 0 for black and 1 for white. Alpha is ignored, so a translucent colour must go through
// over first.
double luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// A little above 4.5, so that rounding in the painted pixels keeps the text on the right side.
constexpr double kReadable = 4.6;

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Painted letters lose some of their colour to smoothing at their edges: ink on a gradient aims
// higher than the bare minimum.
constexpr double kInkTarget = 5.2;

// The first of `colour` made gradually more opaque that reads on `fill`, or none.
std::optional<QColor> moreOpaque(QColor colour, const QColor& fill) {
    // The starting opacity is tried first, so a colour that already reads comes back unchanged;
    // 0.85 is followed by 0.90, 0.95 and 1.00. The bound lies just over 1 because repeated sums
    // can land slightly above it.
    for (double a = colour.alphaF(); a <= 1.0001; a += 0.05) {
        colour.setAlphaF(float(std::min(1.0, a)));
        if (contrast(over(colour, fill), fill) >= kInkTarget)
            return colour;
    }
    return std::nullopt;
}

} // namespace

QColor over(const QColor& top, const QColor& fill) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + fill.redF() * (1 - a)),
                            float(top.greenF() * a + fill.greenF() * (1 - a)),
                            float(top.blueF() * a + fill.blueF() * (1 - a)));
}

// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1, black and white give 1.05 / 0.05 = 21.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& colour, const QColor& fill) {
    const QColor base = over(fill, Qt::white);
    if (contrast(over(colour, base), base) >= kReadable)
        return colour;
    // At a luminance near 0.18 black and white contrast about equally with the fill (0.23 / 0.05
    // and 1.05 / 0.23 are both close to 4.6), so this picks the direction with more room.
    const bool lightFill = luminance(base) > 0.18;
    QColor hsl = over(colour, base).toHsl();
    // Step 0 tries the flattened colour itself and step 40 is black or white. On a light fill a
    // lightness of 0.6 has become 0.45 at step 10.
    for (int step = 0; step <= 40; ++step) {
        const double l = lightFill ? hsl.lightnessF() * (1 - step / 40.0)
                                   : hsl.lightnessF() + (1 - hsl.lightnessF()) * step / 40.0;
        const QColor tried =
            QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(l)).toRgb();
        if (contrast(tried, base) >= kReadable)
            return tried;
    }
    return lightFill ? QColor(Qt::black) : QColor(Qt::white);
}

void inkOnGradient(QLabel* label, QWidget* card, const QColor& from, const QColor& to,
                   const QColor& colour, const QColor& darkText) {
    const auto repaint = [label, card, from, to, colour, darkText] {
        // mapFrom needs the card to be an ancestor. A label not yet placed, or a card without a
        // size, waits for a later event.
        if (!card->isAncestorOf(label) || card->width() <= 0 || card->height() <= 0)
            return;
        // The same diagonal as the card's fill, in the label's coordinates.
        const QPointF start = label->mapFrom(card, QPointF(0.5, 0.5));
        const QPointF end =
            label->mapFrom(card, QPointF(card->width() - 0.5, card->height() - 0.5));
        QLinearGradient ink(start, end);
        constexpr int samples = 48;
        std::optional<bool> lastDark;
        QColor last;
        for (int i = 0; i <= samples; ++i) {
            const double t = double(i) / samples;
            const QColor fill = mix(from, to, t);
            std::optional<QColor> chosen = moreOpaque(colour, fill);
            // True wherever the label's own colour failed, even if white is what gets chosen
            // below.
            const bool dark = !chosen;
            if (!chosen && contrast(darkText, fill) >= kInkTarget)
                chosen = darkText;
            if (!chosen) {
                // Where the fill is mid-grey only the extremes still read.
                chosen = contrast(Qt::black, fill) >= contrast(Qt::white, fill) ? QColor(Qt::black)
                                                                                : QColor(Qt::white);
            }
            // Light and dark ink meet at one point rather than blending into an unreadable grey.
            if (lastDark && *lastDark != dark) {
                // The change falls halfway between two samples, as two stops 0.0005 apart: a
                // switch found at t = 0.5 is drawn at about 0.4896. The first sample has no
                // predecessor, so the position stays above 0.
                const double meet = t - 0.5 / samples;
                ink.setColorAt(meet - 0.0005, last);
                ink.setColorAt(meet, *chosen);
            }
            ink.setColorAt(t, *chosen);
            lastDark = dark;
            last = *chosen;
        }
        QPalette pal = label->palette();
        pal.setBrush(QPalette::WindowText, QBrush(ink));
        label->setPalette(pal);
    };
    struct Follow : QObject {
        std::function<void()> run;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Resize || e->type() == QEvent::Move ||
                e->type() == QEvent::ParentChange)
                run();
            return false;
        }
    };
    auto* follow = new Follow;
    // As the label's child the filter dies with it, and Qt then drops it from the card as well.
    follow->setParent(label);
    follow->run = repaint;
    label->installEventFilter(follow);
    card->installEventFilter(follow);
    repaint();
}

// ---------------------------------------------------------------------------------------------
// Line icons

LineIcon::LineIcon(int size, QColor colour, qreal penWidth, QWidget* parent)
    : QWidget(parent)
    , colour_(std::move(colour))
    , penWidth_(penWidth) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(width() / 24.0, height() / 24.0);
    p.setPen(QPen(colour_, penWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    drawGlyph(p);
}

void drawPeople(QPainter& p) {
    p.drawEllipse(QPointF(9, 8), 3.5, 3.5);
    p.drawArc(QRectF(3, 14, 12, 10), 0, 180 * 16);
    p.drawEllipse(QPointF(17, 9), 2.5, 2.5);
    p.drawArc(QRectF(14, 15, 8, 8), 0, 180 * 16);
}

// ---------------------------------------------------------------------------------------------
// Wrapping row

WrapRow::WrapRow(const QList<QWidget*>& chips, bool followsDirection)
    : chips_(chips)
    , followsDirection_(followsDirection) {
    for (QWidget* c : chips)
        c->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize WrapRow::sizeHint() const {
    return {300, heightForWidth(300)};
}

QSize WrapRow::minimumSizeHint() const {
    return {0, heightForWidth(width() > 0 ? width() : 300)};
}

void WrapRow::resizeEvent(QResizeEvent*) {
    place(width(), true);
    // The minimum height depends on the width just given, so the parent layout has to ask again.
    updateGeometry();
}

// With chips of 40 by 20 in a width of 100, two fit at x = 0 and 46; the third would end at 132,
// so it moves to y = 26 and the height is 46.
int WrapRow::place(int width, bool apply) const {
    const bool rtl = followsDirection_ && layoutDirection() == Qt::RightToLeft;
    int x = 0, y = 0, lineHeight = 0;
    for (QWidget* c : chips_) {
        const QSize s = c->sizeHint();
        // The test for x > 0 lets a chip wider than the row keep its line instead of leaving an
        // empty one above it.
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += lineHeight + 6;
            lineHeight = 0;
        }
        if (apply)
            c->setGeometry(QRect(QPoint(rtl ? width - x - s.width() : x, y), s));
        x += s.width() + 6;
        lineHeight = std::max(lineHeight, s.height());
    }
    return y + lineHeight;
}

// ---------------------------------------------------------------------------------------------

QWidget* centredSpinner(const QString& spinnerName) {
    auto* page = new QWidget();
    auto* col = new QVBoxLayout(page);
    auto* spinner = new Spinner(32, 3);
    spinner->setObjectName(spinnerName);
    spinner->setColor(AppColors::current().accent);
    col->addStretch(1);
    col->addWidget(spinner, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return page;
}

} // namespace programme_kit
