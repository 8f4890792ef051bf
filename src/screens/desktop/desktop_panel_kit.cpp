/*
 * Draws the line icons, cards and text lines of the desktop panels, and implements the chip,
 * search field and function-painted widget. Chip and SearchBox keep a little state, ask for a
 * repaint when it changes, and read the theme colours anew in their paint handlers, which build on
 * paintCard and paintIcon. TextLine does its layout work once in the constructor, so drawing only
 * has to place the finished line and clip it when it overflows.
 */
#include "screens/desktop/desktop_panel_kit.h"

#include "app/app_theme.h"
#include "widgets/line_icons.h"
#include "widgets/ui_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace panel_kit {

namespace {

// Ten vertices, 36 degrees apart, alternate between the two radii. The start at -90 degrees points
// up because y grows downward: with centre (12, 12.6) and radii 9.5 and 4, vertex 0 is (12, 3.1)
// and vertex 5, an inner one, is (12, 16.6).
QPolygonF starPolygon(QPointF centre, qreal outer, qreal inner) {
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? outer : inner;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
    }
    return star;
}

} // namespace

void paintIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& color) {
    if (icon == Icon::checkCircle) {
        line_icons::paintGlyph(p, line_icons::Glyph::checkCircle, box, color);
        return;
    }
    if (icon == Icon::account) {
        line_icons::paintGlyph(p, line_icons::Glyph::person, box, color);
        return;
    }
    // The shapes below use fixed coordinates from 2.5 to 21.5 whatever the size of the box, so
    // they depend on this object, which must stay alive until the switch ends. The two glyphs
    // above return before it is created.
    const line_icons::IconGrid grid(p, box, color, 1.9);
    switch (icon) {
    case Icon::receipt: {
        QPainterPath paper;
        paper.moveTo(5, 3);
        paper.lineTo(19, 3);
        paper.lineTo(19, 21);
        // The torn lower edge runs leftward in steps of 2, from (17, 19) and (15, 21) to (5, 19).
        // Closing the path then draws the left side up to (5, 3).
        for (int i = 0; i < 7; ++i)
            paper.lineTo(19 - (i + 1) * 2, i % 2 == 0 ? 19 : 21);
        paper.closeSubpath();
        p.drawPath(paper);
        p.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
        p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
        break;
    }
    case Icon::search:
    case Icon::searchOff:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
        if (icon == Icon::searchOff)
            p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case Icon::download:
        p.drawLine(QPointF(12, 3.5), QPointF(12, 15));
        p.drawPolyline(QPolygonF{{7, 10.5}, {12, 15.5}, {17, 10.5}});
        p.drawPolyline(QPolygonF{{4, 16}, {4, 20}, {20, 20}, {20, 16}});
        break;
    case Icon::trendUp:
        p.drawPolyline(QPolygonF{{3, 17}, {9, 11}, {13, 15}, {21, 7}});
        p.drawPolyline(QPolygonF{{15, 7}, {21, 7}, {21, 13}});
        break;
    case Icon::trendDown:
        p.drawPolyline(QPolygonF{{3, 7}, {9, 13}, {13, 9}, {21, 17}});
        p.drawPolyline(QPolygonF{{15, 17}, {21, 17}, {21, 11}});
        break;
    case Icon::barChart:
        p.drawLine(QPointF(6, 20), QPointF(6, 12));
        p.drawLine(QPointF(12, 20), QPointF(12, 5));
        p.drawLine(QPointF(18, 20), QPointF(18, 9));
        break;
    case Icon::refresh: {
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // arc runs from 60 to 340 degrees, leaving an 80 degree gap at the right, and the
        // arrowhead sits at its 60 degree end.
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 280 * 16);
        p.drawPolyline(QPolygonF{{15, 3.5}, {16.2, 6}, {13.5, 7.5}});
        break;
    }
    case Icon::copy:
        p.drawRoundedRect(QRectF(8.5, 8.5, 12, 12), 2, 2);
        p.drawPolyline(QPolygonF{{15.5, 5}, {15.5, 3.5}, {3.5, 3.5}, {3.5, 15.5}, {5, 15.5}});
        break;
    case Icon::tag: {
        QPainterPath tag;
        tag.moveTo(3.5, 3.5);
        tag.lineTo(12, 3.5);
        tag.lineTo(20.5, 12);
        tag.lineTo(12, 20.5);
        tag.lineTo(3.5, 12);
        tag.closeSubpath();
        p.drawPath(tag);
        p.drawEllipse(QPointF(8, 8), 1.3, 1.3);
        break;
    }
    case Icon::label: {
        QPainterPath tag;
        tag.moveTo(3.5, 6);
        tag.lineTo(15, 6);
        tag.lineTo(20.5, 12);
        tag.lineTo(15, 18);
        tag.lineTo(3.5, 18);
        tag.closeSubpath();
        p.drawPath(tag);
        break;
    }
    case Icon::tray:
        p.drawPolyline(QPolygonF{{3.5, 13}, {8, 13}, {9.5, 16}, {14.5, 16}, {16, 13}, {20.5, 13}});
        p.drawPolyline(QPolygonF{
            {3.5, 13}, {6.5, 5}, {17.5, 5}, {20.5, 13}, {20.5, 19.5}, {3.5, 19.5}, {3.5, 13}});
        break;
    case Icon::chevronUp:
        p.drawPolyline(QPolygonF{{6, 15}, {12, 9}, {18, 15}});
        break;
    case Icon::chevronDown:
        p.drawPolyline(QPolygonF{{6, 9}, {12, 15}, {18, 9}});
        break;
    case Icon::arrowUp:
        p.drawLine(QPointF(12, 20), QPointF(12, 5));
        p.drawPolyline(QPolygonF{{6, 11}, {12, 5}, {18, 11}});
        break;
    case Icon::arrowDown:
        p.drawLine(QPointF(12, 4), QPointF(12, 19));
        p.drawPolyline(QPolygonF{{6, 13}, {12, 19}, {18, 13}});
        break;
    case Icon::candlestick:
        p.drawLine(QPointF(8, 3), QPointF(8, 21));
        p.drawLine(QPointF(16, 5), QPointF(16, 19));
        // The brush is set for the left body only and cleared again, so that the right body stays
        // hollow.
        p.setBrush(color);
        p.drawRect(QRectF(5.5, 7, 5, 9));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(13.5, 9, 5, 6));
        break;
    case Icon::star:
        // The centre lies below 12 because the star reaches 9.5 up but only about 7.7 down to its
        // lower tips.
        p.drawPolygon(starPolygon({12, 12.6}, 9.5, 4));
        break;
    case Icon::starFilled:
        p.setBrush(color);
        p.drawPolygon(starPolygon({12, 12.6}, 9.5, 4));
        break;
    case Icon::dollar: {
        p.drawLine(QPointF(12, 2.5), QPointF(12, 21.5));
        QPainterPath s;
        s.moveTo(17, 7);
        s.cubicTo(15.5, 4.5, 7, 4.5, 7, 8.5);
        s.cubicTo(7, 12, 17, 11.5, 17, 15.5);
        s.cubicTo(17, 19.5, 8.5, 19.5, 7, 17);
        p.drawPath(s);
        break;
    }
    case Icon::bitcoin: {
        QPainterPath b;
        b.moveTo(7, 4.5);
        b.lineTo(14, 4.5);
        b.cubicTo(18.5, 4.5, 18.5, 11.5, 14, 11.5);
        b.lineTo(7, 11.5);
        b.moveTo(7, 11.5);
        b.lineTo(15, 11.5);
        b.cubicTo(19.5, 11.5, 19.5, 19, 15, 19);
        b.lineTo(7, 19);
        // Ends at the top of the first bowl, not at this subpath's own start, so that one stroke
        // forms the whole left stem.
        b.lineTo(7, 4.5);
        p.drawPath(b);
        p.drawLine(QPointF(10, 2.5), QPointF(10, 4.5));
        p.drawLine(QPointF(13, 2.5), QPointF(13, 4.5));
        p.drawLine(QPointF(10, 19), QPointF(10, 21.5));
        p.drawLine(QPointF(13, 19), QPointF(13, 21.5));
        break;
    }
    case Icon::barrel:
        p.drawRoundedRect(QRectF(5.5, 3.5, 13, 17), 3, 3);
        p.drawLine(QPointF(5.5, 9), QPointF(18.5, 9));
        p.drawLine(QPointF(5.5, 15), QPointF(18.5, 15));
        break;
    // Both were drawn before the switch. They are listed, with no default case, so that a compiler
    // can warn when a new icon has no branch here.
    case Icon::checkCircle:
    case Icon::account:
        break;
    }
}

void paintCard(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& outline,
               qreal width, qreal radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half its width is taken off each side to keep the outline
    // inside the rectangle. A 100 by 28 card with a 1 px outline follows a 99 by 27 path starting
    // at (0.5, 0.5).
    const QRectF r = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    // Width 0 needs NoPen, since QPen treats a zero width as a one-pixel cosmetic line.
    p.setPen(width > 0 ? QPen(outline, width) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

// ---- Chip ------------------------------------------------------------------------------------

QFont Chip::font(Look look, bool selected) {
    // Both sizeHint and paintEvent take their font from here, which keeps the measured width equal
    // to the painted one.
    if (look == Look::history)
        return AppTheme::font(12, selected ? QFont::Bold : QFont::Medium);
    return AppTheme::font(11, selected ? QFont::DemiBold : QFont::Medium);
}

Chip::Chip(const QString& text, Look look, QWidget* parent)
    : QAbstractButton(parent)
    , look_(look) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // The name is fixed from the first text; a later setText leaves it as it is.
    setObjectName(QStringLiteral("chip:") + text);
}

void Chip::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    // Selection changes the font weight and with it the text width, so the layout has to ask for
    // the size hint again.
    updateGeometry();
    update();
}

void Chip::setArrow(Arrow arrow) {
    if (arrow_ == arrow)
        return;
    arrow_ = arrow;
    // An arrow adds 14 px to the size hint, so showing or hiding one changes the chip's width.
    updateGeometry();
    update();
}

QSize Chip::sizeHint() const {
    const bool history = look_ == Look::history;
    const int textWidth = QFontMetrics(font(look_, selected_)).horizontalAdvance(text());
    // This must match the arrow width in paintEvent. A history chip with 40 px of text and an
    // arrow asks for 40 + 14 + 24 = 78 px.
    const int arrow = arrow_ == Arrow::none ? 0 : 14;
    // The sidebar's six chips fit its 280 px pane.
    return QSize(textWidth + arrow + (history ? 24 : 14), history ? 28 : 24);
}

void Chip::enterEvent(QEnterEvent* e) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void Chip::leaveEvent(QEvent* e) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void Chip::paintEvent(QPaintEvent*) {
    const AppColors& c = appColors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool history = look_ == Look::history;
    QColor fill, outline, ink;
    qreal stroke = 1;
    QFont f;
    if (history) {
        fill = selected_ ? withOpacity(c.accent, 0.18) : c.inputFill;
        outline = selected_ ? c.accent : c.inputBorder;
        ink = selected_ ? c.textPrimary : c.textSecondary;
    } else {
        fill = selected_ ? withOpacity(c.accent, 0.15) : QColor(Qt::transparent);
        outline = selected_ ? c.accent : c.border;
        stroke = selected_ ? 1 : 0.8;
        ink = selected_ ? c.accent : c.textSecondary;
    }
    f = font(look_, selected_);
    // Hovering brightens only an unselected chip; a selected one keeps its ink.
    if (hovered_ && !selected_)
        ink = c.textPrimary;
    paintCard(p, rect(), fill, outline, stroke, history ? 7 : 12);
    p.setFont(f);
    p.setPen(ink);
    const int arrow = arrow_ == Arrow::none ? 0 : 14;
    const int textWidth = QFontMetrics(f).horizontalAdvance(text());
    // Text and arrow are centred as one group: at 78 px wide with 40 px of text and an arrow, the
    // text starts at 12.
    const int left = (width() - textWidth - arrow) / 2;
    p.drawText(QRect(left, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (arrow_ != Arrow::none) {
        const QRectF box(left + textWidth + 3, (height() - 12) / 2.0, 12, 12);
        paintIcon(p, arrow_ == Arrow::up ? Icon::arrowUp : Icon::arrowDown, box, c.accent);
    }
}

// ---- SearchBox -------------------------------------------------------------------------------

SearchBox::SearchBox(const QString& hint, qreal borderWidth, qreal focusedBorderWidth,
                     QWidget* parent)
    : QWidget(parent)
    , borderWidth_(borderWidth)
    , focusedBorderWidth_(focusedBorderWidth) {
    auto* row = new QHBoxLayout(this);
    // The left margin of 30 keeps the text clear of the search icon, which paintEvent draws from x
    // = 9 to 25.
    row->setContentsMargins(30, 0, 8, 0);
    edit_ = new QLineEdit(this);
    edit_->setPlaceholderText(hint);
    edit_->setFrame(false);
    edit_->setFont(AppTheme::font(13));
    edit_->setClearButtonEnabled(false);
    // Typing starts with a click: the field does not take the focus when its pane is shown.
    edit_->setFocusPolicy(Qt::ClickFocus);
    ui_kit::styleFieldEdit(edit_, 0.7);
    // The edit's styling is applied once per call, so a theme change has to repeat it. Passing
    // this as context ends the connection when the box is destroyed.
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        ui_kit::styleFieldEdit(edit_, 0.7);
        update();
    });
    edit_->installEventFilter(this);
    row->addWidget(edit_);
    setFixedHeight(32);
    setCursor(Qt::IBeamCursor);
}

// The box, not the edit, paints the focus outline, so it must repaint when the edit gains or loses
// focus. The event is only observed and goes on to the edit as usual.
bool SearchBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void SearchBox::paintEvent(QPaintEvent*) {
    const AppColors& c = appColors(this);
    QPainter p(this);
    const bool focused = edit_->hasFocus();
    paintCard(p, rect(), c.inputFill, focused ? c.accent : c.inputBorder,
              focused ? focusedBorderWidth_ : borderWidth_, 8);
    paintIcon(p, Icon::search, QRectF(9, (height() - 16) / 2.0, 16, 16), c.textSecondary);
}

// ---- Painted ---------------------------------------------------------------------------------

Painted::Painted(Paint paint, QWidget* parent)
    : QWidget(parent)
    , paint_(std::move(paint)) {}

// An empty function leaves the widget unpainted; calling it would throw std::bad_function_call.
void Painted::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (paint_)
        paint_(p, rect());
}

TextLine::TextLine(const QString& text, const QFont& font, Qt::LayoutDirection direction)
    : layout_(std::make_shared<QTextLayout>(text, font)) {
    // The options QPainter::drawText lays a single unwrapped line out with, so that the cached
    // line lands on the same pixels.
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout_->setTextOption(option);
    // Keeps the shaped glyphs after endLayout, so that draw need not shape the text again.
    layout_->setCacheEnabled(true);
    layout_->beginLayout();
    QTextLine line = layout_->createLine();
    if (line.isValid()) {
        // The huge width keeps the text from wrapping; only this one line is ever created, so
        // wrapped text would be lost.
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
        // drawText centres the line's ascent and descent, not its whole-pixel height.
        height_ = line.ascent() + line.descent();
        advance_ = line.horizontalAdvance();
    }
    layout_->endLayout();
}

void TextLine::draw(QPainter& p, const QRectF& box, Qt::Alignment align) const {
    if (!layout_ || layout_->lineCount() == 0)
        return;
    const qreal y = (box.height() - height_) / 2;
    qreal x = 0;
    if (align & Qt::AlignRight)
        x = box.width() - advance_;
    else if (align & Qt::AlignHCenter)
        x = (box.width() - advance_) / 2;
    const QRectF bounds(box.x() + x, box.y() + y, advance_, height_);
    // Saving and clipping the painter is skipped for a line that fits. Otherwise the clip is
    // intersected with the caller's, so it can't widen it.
    const bool clip = !box.contains(bounds);
    if (clip) {
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
    }
    layout_->lineAt(0).draw(&p, bounds.topLeft());
    if (clip)
        p.restore();
}

bool TextLine::drawsAsOneLine(const QString& text) {
    // The empty check must come first, as front and back need at least one character. "BTC"
    // passes, while "BTC " and a text with a tab inside do not.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

// Swaps only left and right; centring and the vertical flags survive. On a right-to-left page
// AlignRight | AlignVCenter becomes AlignLeft | AlignVCenter.
Qt::Alignment mirrored(Qt::Alignment align, bool rightToLeft) {
    if (!rightToLeft)
        return align;
    const Qt::Alignment horizontal = align & Qt::AlignHorizontal_Mask;
    Qt::Alignment flipped = horizontal;
    if (horizontal & Qt::AlignLeft)
        flipped = Qt::AlignRight;
    else if (horizontal & Qt::AlignRight)
        flipped = Qt::AlignLeft;
    return (align & ~Qt::AlignHorizontal_Mask) | flipped;
}

} // namespace panel_kit
