/*
 * Draws the chart's own small controls: a sliding switch, a text button, a text field, a colour
 * swatch and a set of line glyphs. The widgets look up AppColors::current() while painting, so a
 * theme change needs little more than the repaint that their constructors tie to
 * AppTheme::changed. Setters store a value and ask for a repaint; the switch also animates towards
 * its new state. All glyphs go through one function that draws on a common grid, and the glyph
 * view and the dialog header are built on top of it.
 */
#include "screens/desktop/chart/chart_overlay.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace chart {

// ---------------------------------------------------------------------------------------------
// ChartSwitch

ChartSwitch::ChartSwitch(QSize size, QWidget* parent)
    : QWidget(parent)
    , size_(size)
    , animation_(new QVariantAnimation(this)) {
    setFixedSize(size);
    // Clicks pass through to the widget underneath, so the switch never flips by itself: whoever
    // holds it handles the press and calls setOn.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animation_->setDuration(120);
    // position_ is the knob's place from 0 (off) to 1 (on), and all painting derives from it. on_
    // changes at once, while position_ follows over 120 ms.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        position_ = v.toDouble();
        update();
    });
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
}

void ChartSwitch::setOn(bool on) {
    if (on == on_)
        return;
    on_ = on;
    // Stopped before position_ is touched, because a running animation would overwrite it with its
    // next step.
    animation_->stop();
    const double target = on ? 1.0 : 0.0;
    // A hidden switch jumps to its end state, so a panel that sets it up before showing does not
    // open with the knob sliding.
    if (!isVisible()) {
        position_ = target;
        update();
        return;
    }
    // Starts from where the knob is now. A switch turned off again at 0.4 on its way up runs from
    // 0.4 back to 0 without a jump.
    animation_->setStartValue(position_);
    animation_->setEndValue(target);
    animation_->start();
}

void ChartSwitch::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = position_;
    // Half the 1.2 pen width on each side keeps the border stroke inside the widget, where it is
    // not clipped.
    const QRectF track = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    // Half the height gives fully round ends; the cap of 12 only matters for tracks taller than
    // 24.
    const double radius = std::min(12.0, track.height() / 2);
    const QColor offBorder = ::withOpacity(c.textSecondary, 0.4);
    QColor fill = c.accent;
    // The fill fades in with the position: clear when off, the full accent when on.
    fill.setAlphaF(float(t));
    p.setPen(QPen(lerpColor(offBorder, c.accent, t), 1.2));
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);
    // A 40 by 22 switch gets a knob of 18 that travels from 2 to 20, so at t = 0.5 its left edge
    // is at 11.
    const double knob = height() - 4.0;
    const double left = 2.0;
    const double right = width() - 2.0 - knob;
    const QRectF knobRect(left + (right - left) * t, 2.0, knob, knob);
    p.setPen(Qt::NoPen);
    p.setBrush(lerpColor(c.textSecondary, QColor(Qt::white), t));
    p.drawEllipse(knobRect);
}

// ---------------------------------------------------------------------------------------------
// ChartTextButton

ChartTextButton::ChartTextButton(const QString& text, ColorOf color, QWidget* parent)
    : HoverButton(parent)
    , color_(std::move(color)) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The size policy is fixed, so layouts keep the button at its sizeHint and neither stretch nor
    // squeeze it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
}

void ChartTextButton::setStyle(Style style) {
    style_ = style;
    update();
}

void ChartTextButton::setBold(bool bold) {
    bold_ = bold;
    // Bold text is wider, so the layout has to ask for the size hint again; a repaint alone would
    // keep the old width.
    updateGeometry();
    update();
}

void ChartTextButton::setCompact(bool compact) {
    compact_ = compact;
    updateGeometry();
    update();
}

// Both sizeHint and paintEvent take their font from here. If they used different ones, the text
// would no longer fit the measured width.
QFont ChartTextButton::buttonFont() const {
    return AppTheme::font(compact_ ? 11 : 13, bold_ ? QFont::Bold : QFont::DemiBold);
}

QSize ChartTextButton::sizeHint() const {
    const QFontMetrics fm(buttonFont());
    // Compact wins over the style. Text 40 px wide gives 56 by 28 when compact, 76 by 34 when
    // filled and 64 by 34 otherwise.
    const int padding = compact_ ? 8 : (style_ == Style::filled ? 18 : 12);
    const int h = compact_ ? 28 : 34;
    return {fm.horizontalAdvance(text()) + 2 * padding, h};
}

void ChartTextButton::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An empty colour function means the accent colour.
    const QColor ink = color_ ? color_(c) : c.accent;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor textColor = ink;
    if (style_ == Style::filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(isHovered() || isDown() ? ink.lighter(112) : ink);
        p.drawRoundedRect(box, 6, 6);
        textColor = Qt::white;
    } else if (isHovered() || isDown() || hasFocus()) {
        p.setPen(Qt::NoPen);
        // A button that is not filled has a background only while hovered, pressed or focused, so
        // keyboard focus can be seen; pressing makes it stronger.
        p.setBrush(::withOpacity(ink, isDown() ? 0.16 : 0.09));
        p.drawRoundedRect(box, 6, 6);
    }
    p.setFont(buttonFont());
    p.setPen(textColor);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---------------------------------------------------------------------------------------------
// ChartTextField

ChartTextField::ChartTextField(const QString& text, int fontPx, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    edit_ = new QLineEdit(text, this);
    // The edit has no frame of its own: the box around it is painted by this widget's paintEvent.
    edit_->setFrame(false);
    edit_->setFont(AppTheme::font(fontPx));
    edit_->setTextMargins(0, 6, 0, 6);
    // Focus events go to the inner edit, not to this widget. Without the filter the border would
    // keep its old colour when the focus moves.
    edit_->installEventFilter(this);
    row->addWidget(edit_);
    refreshColors();
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { refreshColors(); });
}

bool ChartTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The filter only watches. Passing the event on to the base leaves it unconsumed, so the edit
    // still handles its focus change.
    return QWidget::eventFilter(watched, event);
}

void ChartTextField::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    const bool focused = edit_->hasFocus();
    ui_kit::paintFieldBox(p, QRectF(rect()), focused, focused ? c.accent : c.inputBorder,
                          c.inputFill, 4);
}

void ChartTextField::refreshColors() {
    // The inner edit carries its own colours, which a repaint of this widget does not renew, so
    // they are applied again on each theme change.
    ui_kit::styleFieldEdit(edit_, 0.5);
    update();
}

// ---------------------------------------------------------------------------------------------
// ChartSwatch

ChartSwatch::ChartSwatch(QRgb color, Look look, QWidget* parent)
    : QAbstractButton(parent)
    , color_(color)
    , look_(std::move(look)) {
    setFixedSize(look_.size, look_.size);
    // Makes Qt repaint the button when the pointer enters or leaves; the hover ring in paintEvent
    // relies on that.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Eight hex digits with alpha first, padded with zeros so that a low alpha keeps its place:
    // 0x0026C281 reads "#0026C281".
    setToolTip(QStringLiteral("#%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper());
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
}

void ChartSwatch::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

void ChartSwatch::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF full = rect();
    if (selected_) {
        // The ring sits apart from the colour, so it shows on every colour.
        const double half = look_.selectedWidth / 2;
        // A stroke is centred on its outline, so the rectangle is pulled in by half the pen width
        // to keep the ring within the widget.
        p.setPen(QPen(look_.selectedRing(c), look_.selectedWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(full.adjusted(half, half, -half, -half), look_.radius, look_.radius);
        // Ring width plus a gap of 1.5. With a 24 px swatch, a ring of 2 and a radius of 6, the
        // colour is inset by 3.5, leaving 17 px with a corner radius of 4.25. The floor of 1 keeps
        // small radii from reaching zero or below.
        const double inset = look_.selectedWidth + 1.5;
        const double radius = std::max(1.0, look_.radius - inset / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(color_));
        p.drawRoundedRect(full.adjusted(inset, inset, -inset, -inset), radius, radius);
        return;
    }
    const double half = look_.ringWidth / 2;
    const QRectF box = full.adjusted(half, half, -half, -half);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(color_));
    p.drawRoundedRect(box, look_.radius, look_.radius);
    // On a dark card a dark ring would vanish next to the dark colours; a faint light one shows.
    const QColor ring = AppColors::isDark() ? ::withOpacity(c.textPrimary, 0.16) : look_.ring(c);
    // Drawn after the fill, so the ring lies on top of the colour's edge. Hovering replaces the
    // normal ring in both themes.
    p.setPen(QPen(underMouse() ? ::withOpacity(c.textPrimary, 0.6) : ring, look_.ringWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, look_.radius, look_.radius);
}

// ---------------------------------------------------------------------------------------------
// Glyphs

namespace {

// Draws an open, two-stroke head at the tip; `from` only gives the direction. For tip (12, 3.5),
// from (12, 12) and length 4, the strokes start at (15.2, 7.5) and (8.8, 7.5) and meet at the tip.
void arrowHead(QPainter& p, QPointF tip, QPointF from, double length) {
    const QPointF d = tip - from;
    const double len = std::hypot(d.x(), d.y());
    // Coinciding points have no direction, and the division below would be by zero.
    if (len <= 0)
        return;
    const QPointF u(d.x() / len, d.y() / len);
    const QPointF n(-u.y(), u.x());
    const QPointF back = tip - u * length;
    QPainterPath head;
    head.moveTo(back + n * length * 0.8);
    head.lineTo(tip);
    head.lineTo(back - n * length * 0.8);
    p.drawPath(head);
}

void candles(QPainter& p, const QColor& color, bool filled) {
    const struct {
        double x, wickTop, top, bottom, wickBottom;
    } bars[] = {{6, 4, 7, 15, 19}, {12, 3, 6, 12, 16}, {18, 8, 11, 18, 21}};
    for (const auto& k : bars) {
        // The wick is drawn in two parts, above and below the body, so it does not run through a
        // hollow candle.
        p.drawLine(QPointF(k.x, k.wickTop), QPointF(k.x, k.top));
        p.drawLine(QPointF(k.x, k.bottom), QPointF(k.x, k.wickBottom));
        p.setBrush(filled ? QBrush(color) : Qt::NoBrush);
        p.drawRoundedRect(QRectF(k.x - 2.3, k.top, 4.6, k.bottom - k.top), 0.8, 0.8);
        // Reset so that later shapes drawn with this painter are not filled by accident.
        p.setBrush(Qt::NoBrush);
    }
}

} // namespace

void paintChartGlyph(QPainter& p, const QRectF& box, ChartGlyph glyph, const QColor& color) {
    // The shapes below use fixed coordinates centred on (12, 12), whatever the size of the box.
    // The grid object is not used again by name, but it stays alive until the function returns.
    const line_icons::IconGrid grid(p, box, color, 1.8);
    // Copied after the grid is set up, so the glyphs that need another stroke change the width
    // alone and keep the pen's other properties.
    QPen pen = p.pen();
    switch (glyph) {
    case ChartGlyph::pencil:
    case ChartGlyph::pencilFilled: {
        QPainterPath body;
        body.moveTo(4, 20);
        body.lineTo(4.8, 15.6);
        body.lineTo(15.4, 5);
        body.lineTo(19, 8.6);
        body.lineTo(8.4, 19.2);
        body.closeSubpath();
        if (glyph == ChartGlyph::pencilFilled)
            p.setBrush(color);
        p.drawPath(body);
        p.setBrush(Qt::NoBrush);
        // The cross line near the pencil's end is drawn for the outline only; on the filled body
        // it would have the same colour and not show.
        if (glyph == ChartGlyph::pencil)
            p.drawLine(QPointF(13, 7.4), QPointF(16.6, 11));
        break;
    }
    case ChartGlyph::cursorArrow: {
        QPainterPath arrow;
        arrow.moveTo(6, 3.5);
        arrow.lineTo(6, 19);
        arrow.lineTo(10, 15.2);
        arrow.lineTo(12.8, 21);
        arrow.lineTo(15.4, 19.8);
        arrow.lineTo(12.7, 14.2);
        arrow.lineTo(18, 14);
        arrow.closeSubpath();
        p.drawPath(arrow);
        break;
    }
    case ChartGlyph::horizontalRule:
        p.drawLine(QPointF(3.5, 12), QPointF(20.5, 12));
        break;
    case ChartGlyph::verticalDoubleArrow:
        p.drawLine(QPointF(12, 3.5), QPointF(12, 20.5));
        // Both heads take the centre as their origin, so one points up and the other down.
        arrowHead(p, QPointF(12, 3.5), QPointF(12, 12), 4);
        arrowHead(p, QPointF(12, 20.5), QPointF(12, 12), 4);
        p.drawLine(QPointF(7, 12), QPointF(17, 12));
        break;
    case ChartGlyph::risingPolyline: {
        QPainterPath line;
        line.moveTo(3, 18);
        line.lineTo(9, 11.5);
        line.lineTo(13.5, 15);
        line.lineTo(21, 6.5);
        p.drawPath(line);
        break;
    }
    case ChartGlyph::squareOutline:
        p.drawRoundedRect(QRectF(4.5, 4.5, 15, 15), 1.8, 1.8);
        break;
    case ChartGlyph::linearScale:
        // The circles have a radius of 2.3, and the links run from 7.3 to 9.7 and from 14.3 to
        // 16.7, so they meet the rims without entering the hollow circles.
        for (double x : {5.0, 12.0, 19.0})
            p.drawEllipse(QPointF(x, 12), 2.3, 2.3);
        p.drawLine(QPointF(7.3, 12), QPointF(9.7, 12));
        p.drawLine(QPointF(14.3, 12), QPointF(16.7, 12));
        break;
    case ChartGlyph::diagonalArrow:
        p.drawLine(QPointF(6, 18), QPointF(18, 6));
        p.drawPolyline(QPolygonF{QPointF(10, 6), QPointF(18, 6), QPointF(18, 14)});
        break;
    case ChartGlyph::rightArrow:
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF{QPointF(13.5, 5.5), QPointF(20, 12), QPointF(13.5, 18.5)});
        break;
    case ChartGlyph::circleOutline:
        p.drawEllipse(QPointF(12, 12), 8.2, 8.2);
        break;
    case ChartGlyph::swapVertical:
        p.drawLine(QPointF(8.5, 4), QPointF(8.5, 17));
        arrowHead(p, QPointF(8.5, 4), QPointF(8.5, 12), 3.8);
        p.drawLine(QPointF(15.5, 7), QPointF(15.5, 20));
        arrowHead(p, QPointF(15.5, 20), QPointF(15.5, 12), 3.8);
        break;
    case ChartGlyph::textFields:
        p.drawLine(QPointF(3, 5.5), QPointF(13.5, 5.5));
        p.drawLine(QPointF(8.25, 5.5), QPointF(8.25, 19));
        p.drawLine(QPointF(13.5, 11), QPointF(21, 11));
        p.drawLine(QPointF(17.25, 11), QPointF(17.25, 19));
        break;
    case ChartGlyph::trash: {
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawPolyline(
            QPolygonF{QPointF(9.5, 6.5), QPointF(9.5, 4), QPointF(14.5, 4), QPointF(14.5, 6.5)});
        // The path is left open at the top, where the lid line at 6.5 already closes it.
        QPainterPath can;
        can.moveTo(6.2, 6.5);
        can.lineTo(7.2, 20);
        can.lineTo(16.8, 20);
        can.lineTo(17.8, 6.5);
        p.drawPath(can);
        p.drawLine(QPointF(10.2, 10), QPointF(10.2, 16.5));
        p.drawLine(QPointF(13.8, 10), QPointF(13.8, 16.5));
        break;
    }
    case ChartGlyph::check:
        pen.setWidthF(2.2);
        p.setPen(pen);
        p.drawPolyline(QPolygonF{QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19.5, 7)});
        break;
    case ChartGlyph::candlestick:
        candles(p, color, false);
        break;
    case ChartGlyph::areaChart: {
        QPainterPath line;
        line.moveTo(3, 17);
        line.lineTo(8.5, 10);
        line.lineTo(13, 13.5);
        line.lineTo(21, 5.5);
        // A copy is extended to the baseline and filled, while the original is stroked, so the
        // sides of the area get no outline.
        QPainterPath area = line;
        area.lineTo(21, 20.5);
        area.lineTo(3, 20.5);
        area.closeSubpath();
        QColor fill = color;
        // Scales the colour's own alpha instead of replacing it: a colour at 0.5 is filled at
        // 0.175, so a dimmed glyph stays dimmed throughout.
        fill.setAlphaF(color.alphaF() * 0.35f);
        p.fillPath(area, fill);
        p.drawPath(line);
        p.drawLine(QPointF(3, 20.5), QPointF(21, 20.5));
        break;
    }
    case ChartGlyph::barChart:
        // Solid bars without a pen, since a stroke would widen them. Top and height of each add up
        // to 20.5, which gives them a common baseline.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(4, 11, 3.6, 9.5), 1, 1);
        p.drawRoundedRect(QRectF(10.2, 4, 3.6, 16.5), 1, 1);
        p.drawRoundedRect(QRectF(16.4, 8, 3.6, 12.5), 1, 1);
        break;
    case ChartGlyph::trendingUp:
        p.drawPolyline(
            QPolygonF{QPointF(3, 17.5), QPointF(9, 11.5), QPointF(13, 15.5), QPointF(20.5, 8)});
        p.drawPolyline(QPolygonF{QPointF(15, 7.5), QPointF(21, 7.5), QPointF(21, 13.5)});
        break;
    case ChartGlyph::sliders: {
        // Each row is a line interrupted by its knob. The line stops 2.6 from the centre and the
        // circle's radius is 2.2: in the first row it runs from 3.5 to 12.4 and from 17.6 to 20.5.
        const struct { double y, knob; } lines[] = {{6, 15}, {12, 8}, {18, 13}};
        for (const auto& l : lines) {
            p.drawLine(QPointF(3.5, l.y), QPointF(l.knob - 2.6, l.y));
            p.drawLine(QPointF(l.knob + 2.6, l.y), QPointF(20.5, l.y));
            p.drawEllipse(QPointF(l.knob, l.y), 2.2, 2.2);
        }
        break;
    }
    case ChartGlyph::gear: {
        QPainterPath gear;
        const int teeth = 8;
        // Four points per tooth make 32 points, 11.25 degrees apart. The first two of each four
        // lie on the outer radius 9.6 and form the tip, the other two on 7.4 and form the gap.
        // Changing the number of teeth keeps the outline closed, because the angle step is derived
        // from it.
        for (int i = 0; i < teeth * 4; ++i) {
            const double angle = (i - 1.5) * M_PI / (teeth * 2);
            const double r = (i % 4 < 2) ? 9.6 : 7.4;
            const QPointF pt(12 + r * std::cos(angle), 12 + r * std::sin(angle));
            if (i == 0)
                gear.moveTo(pt);
            else
                gear.lineTo(pt);
        }
        gear.closeSubpath();
        pen.setWidthF(1.6);
        p.setPen(pen);
        p.drawPath(gear);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    }
    }
}

ChartGlyphView::ChartGlyphView(ChartGlyph glyph, int size, ColorOf color, QWidget* parent)
    : ui_kit::IconWidget(size, std::move(color), parent)
    , glyph_(glyph) {}

void ChartGlyphView::setGlyph(ChartGlyph glyph) {
    glyph_ = glyph;
    update();
}

// The base class hands in the box and the colour; only the shape is chosen here, so setGlyph needs
// no more than a repaint.
void ChartGlyphView::paintIcon(QPainter& p, const QRectF& box, const QColor& color) {
    paintChartGlyph(p, box, glyph_, color);
}

QWidget* chartDialogHeader(ChartGlyph glyph, int iconPx, const QString& title, int titlePx,
                           QWidget* parent) {
    // The icon and title belong to the header and the header to `parent`, which deletes them all;
    // with a null parent the caller has to take the header over.
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new ChartGlyphView(
        glyph, iconPx, [](const AppColors& c) { return c.accent; }, header));
    row->addWidget(new ThemedLabel(
        title, [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(titlePx, QFont::Bold), header));
    // The stretch takes up the spare width, which keeps icon and title together on the left.
    row->addStretch(1);
    return header;
}

} // namespace chart
