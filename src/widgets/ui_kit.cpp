/*
 * Paints the shared widgets by hand and builds the layout and text helpers that go with them. The
 * widgets keep their theme colours as functions of the palette and call them with
 * AppColors::current() inside paintEvent, so a repaint is enough to pick up another theme.
 * IconWidget and Box ask for that repaint themselves through AppTheme::changed; the buttons make
 * no such connection here. IconWidget resolves the colour and hands it to the subclass's
 * paintIcon, while BusyButton holds the spinner and the busy state that SpinnerButton reads when
 * it paints its face.
 */
#include "widgets/ui_kit.h"

#include "app/app_theme.h"
#include "widgets/spinner.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextLayout>

namespace ui_kit {

// ---------------------------------------------------------------------------------------------
// Icons

IconWidget::IconWidget(int size, ColorOf color, QWidget* parent)
    : QWidget(parent)
    , color_(std::move(color)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // QWidget::update has several overloads, and qOverload<>() picks the one without arguments.
    // With `this` as the context the connection ends together with the widget.
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void IconWidget::setColor(ColorOf color) {
    color_ = std::move(color);
    update();
}

void IconWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintIcon(p, QRectF(rect()), color_(AppColors::current()));
}

IconView::IconView(line_icons::Glyph glyph, int size, ColorOf color, QWidget* parent)
    : IconWidget(size, std::move(color), parent)
    , glyph_(glyph) {}

void IconView::setGlyph(line_icons::Glyph glyph) {
    glyph_ = glyph;
    update();
}

void IconView::paintIcon(QPainter& p, const QRectF& box, const QColor& color) {
    line_icons::paintGlyph(p, glyph_, box, color);
}

IconButton::IconButton(line_icons::Glyph glyph, int iconSize, int size, ColorOf color,
                       QWidget* parent)
    : QAbstractButton(parent)
    , glyph_(glyph)
    , iconSize_(iconSize)
    , color_(std::move(color)) {
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    // Without a focus policy a click leaves the keyboard focus where it was, for instance in the
    // input beside the button.
    setFocusPolicy(Qt::NoFocus);
}

void IconButton::setGlyph(line_icons::Glyph glyph) {
    glyph_ = glyph;
    update();
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A back arrow points towards where the reader came from: the other way in a right-to-left
    // page.
    if (glyph_ == line_icons::Glyph::backArrow && layoutDirection() == Qt::RightToLeft) {
        // The flip sends x to -x, left of the widget, so the origin first moves to the right edge.
        // Together they map x to width() - x: in a 40 px button, x = 10 is drawn at 30.
        p.translate(width(), 0);
        p.scale(-1, 1);
    }
    // Dividing by 2.0 keeps the half pixel: an icon of 19 px in a button of 40 px starts at 10.5.
    const QRectF box((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_,
                     iconSize_);
    line_icons::paintGlyph(p, glyph_, box, color_(AppColors::current()));
}

// ---------------------------------------------------------------------------------------------
// Box

HoverButton::HoverButton(QWidget* parent)
    : QAbstractButton(parent) {}

void HoverButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

Box::Box(ColorOf fill, ColorOf border, qreal radius, QWidget* parent)
    : QWidget(parent)
    , fill_(std::move(fill))
    , border_(std::move(border))
    , radius_(radius) {
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void Box::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border_(c), 1));
    p.setBrush(fill_(c));
    // A pen is centred on its path, so the path lies half a pixel inside the widget; on the very
    // edge the outer half of the border would be clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

// ---------------------------------------------------------------------------------------------
// Spinner button

BusyButton::BusyButton(int spinnerSize, QWidget* parent)
    : QAbstractButton(parent)
    , spinner_(new Spinner(spinnerSize, 2, this)) {
    // A child that was not hidden explicitly would appear together with its parent, before the
    // first setBusy(true).
    spinner_->hide();
}

void BusyButton::setBusy(bool busy) {
    busy_ = busy;
    // Enabled simply follows busy, so a caller that wants the button disabled for a reason of its
    // own has to say so again after setBusy(false).
    setEnabled(!busy);
    spinner_->setVisible(busy);
    update();
}

void BusyButton::resizeEvent(QResizeEvent*) {
    // The spinner is in no layout and is centred by hand: 20 px high in a button of 50 px, it gets
    // y = 15.
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

SpinnerButton::SpinnerButton(const Look& look, QWidget* parent)
    : BusyButton(look.spinnerSize, parent)
    , fill_(look.fill)
    , radius_(look.radius)
    , sizeHint_(look.sizeHint) {
    setFont(look.font);
    setFixedHeight(look.height);
    setCursor(Qt::PointingHandCursor);
    spinner()->setColor(Qt::white);
}

void SpinnerButton::paintEvent(QPaintEvent*) {
    const QColor accent = fill_(AppColors::current());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Loading fades the fill too, because setBusy disables the button.
    p.setBrush(isEnabled() ? accent : withOpacity(accent, 0.4));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    p.drawPath(shape);
    if (isEnabled() && isDown())
        p.fillPath(shape, QColor(255, 255, 255, 28));
    if (isBusy())
        return;
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---------------------------------------------------------------------------------------------
// Logo tile

LogoTile::LogoTile(const Look& look, QWidget* parent)
    : QWidget(parent)
    , look_(look) {
    setFixedSize(look_.size, look_.size);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(withOpacity(QColor(0xFF290880u), look_.shadowOpacity));
    shadow->setOffset(0, look_.shadowOffset);
    shadow->setBlurRadius(look_.shadowBlur);
    setGraphicsEffect(shadow);
}

void LogoTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0, QColor(0xFF1A0A40u));
    gradient.setColorAt(1, QColor(0xFF290880u));
    p.setBrush(gradient);
    if (look_.outlined) {
        p.setPen(QPen(AppColors::current().border, 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), look_.radius,
                          look_.radius);
    } else {
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(rect()), look_.radius, look_.radius);
    }
    const QPixmap logo(QStringLiteral(":/assets/logo/logo_white.png"));
    // If the image can't be loaded, the tile stays a bare gradient.
    if (logo.isNull())
        return;
    const int inset = look_.inset;
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QSizeF size = logo.size();
    // Fits the logo into the area with its proportions kept. The default tile of 72 px with an
    // inset of 14 leaves 44 by 44, so an image of 200 by 100 becomes 44 by 22 and starts 11 px
    // below the area's top.
    size.scale(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
                        size.width(), size.height());
    p.drawPixmap(target, logo, QRectF(logo.rect()));
}

// ---------------------------------------------------------------------------------------------
// Layout

QScrollArea* scroller(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The area resizes the content along with the view. As there is no horizontal bar, the content
    // must be able to shrink to the view's width.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(content);
    // Whatever is behind the area shows through (setWidget turned filling on).
    content->setAutoFillBackground(false);
    return area;
}

// A stretch of 1000 against 1 on either side gives the column nearly the whole row until it
// reaches maxWidth; the rest is then shared by the two sides. At a maxWidth of 600, a row of 1000
// px leaves 200 px on each side. The row has no parent yet, so the caller must put it into a
// layout or a widget.
QHBoxLayout* centredRow(QWidget* column, int maxWidth) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(column, 1000);
    row->addStretch(1);
    return row;
}

// ---------------------------------------------------------------------------------------------
// Inputs and text

void styleFieldEdit(QLineEdit* edit, qreal hintOpacity) {
    // The colours are copied into the palette, so after a change of theme this has to be called
    // again.
    const AppColors& c = AppColors::current();
    QPalette palette = edit->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Text, c.textPrimary);
        palette.setColor(group, QPalette::PlaceholderText,
                         withOpacity(c.textSecondary, hintOpacity));
    }
    edit->setPalette(palette);
}

void paintFieldBox(QPainter& p, const QRectF& rect, bool focused, const QColor& outline,
                   const QColor& fill, qreal radius) {
    p.setRenderHint(QPainter::Antialiasing);
    const qreal width = focused ? 1.4 : 1.0;
    p.setPen(QPen(outline, width));
    p.setBrush(fill);
    // The path moves in by half the pen, 0.7 px with the focus and 0.5 px without, so the outer
    // edge stays on `rect` in both states.
    const qreal half = width / 2;
    p.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius, radius);
}

qreal layOutLines(QTextLayout& layout, int width, qreal pitch) {
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // setLineWidth fills the line with text, so it has to come before height() is read. The
        // minimum of 1 covers a width of zero or less.
        line.setLineWidth(qMax(1, width));
        line.setPosition(QPointF(0, y + (pitch - line.height()) / 2));
        y += pitch;
    }
    layout.endLayout();
    return y;
}

} // namespace ui_kit
