/*
 * Builds and paints the bar above a chart: the symbol and price, a sideways scrolling strip of
 * timeframe chips and menu buttons, then the zoom, fullscreen and settings buttons. State arrives
 * in one piece through ChartToolbar::setModel(), which stores the model and passes its parts on to
 * the child widgets; clicks run the callbacks found in the stored model at that moment. Because a
 * model can arrive with each quote, the children compare it with what they hold and repaint little
 * or nothing. Chips and icon buttons take their colours from a LookAnimation, which fades from one
 * colour list to the next.
 */
#include "screens/desktop/chart/chart_toolbar.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "chart/chart_paint_kit.h"
#include "screens/desktop/chart/chart_menus.h"
#include "screens/desktop/chart/indicator_settings_dialog.h"
#include "widgets/line_icons.h"
#include "widgets/resting_tip.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace chart {

// ---- icons -----------------------------------------------------------------------------------

void paintToolbarGlyph(QPainter& p, const QRectF& box, ToolbarGlyph glyph, const QColor& color) {
    // The coordinates below are units of this grid with its centre at 12, 12, not pixels of the
    // box. The object is named so that it lives until the function returns.
    const line_icons::IconGrid grid(p, box, color, 2);
    // Corner brackets: inward (pointing to the centre) or outward.
    // Four corner brackets, pointing outwards or (exit fullscreen) inwards.
    const auto corners = [&p](bool inward) {
        // Takes the corner point, the end of the horizontal arm and the end of the vertical arm.
        // One polyline through all three joins the arms at the corner, where two separate lines
        // would merely meet.
        const auto corner = [&p](QPointF c, QPointF h, QPointF v) {
            p.drawPolyline(QPolygonF({h, c, v}));
        };
        if (inward) {
            corner({9, 9}, {5, 9}, {9, 5});
            corner({15, 9}, {19, 9}, {15, 5});
            corner({9, 15}, {5, 15}, {9, 19});
            corner({15, 15}, {19, 15}, {15, 19});
        } else {
            corner({5, 5}, {10, 5}, {5, 10});
            corner({19, 5}, {14, 5}, {19, 10});
            corner({5, 19}, {10, 19}, {5, 14});
            corner({19, 19}, {14, 19}, {19, 14});
        }
    };
    switch (glyph) {
    case ToolbarGlyph::zoomOut:
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        break;
    case ToolbarGlyph::zoomIn:
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        p.drawLine(QPointF(12, 6), QPointF(12, 18));
        break;
    case ToolbarGlyph::centreFocus:
        corners(false);
        // The pen is switched off so that the dot keeps its radius of 3 without a stroke around
        // it. That has to come after the brackets, which are drawn with the pen.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    case ToolbarGlyph::fullscreen:
        corners(false);
        break;
    case ToolbarGlyph::fullscreenExit:
        corners(true);
        break;
    }
}

namespace {

// An arrow pointing up or down in a 14 px box.
void paintBadgeArrow(QPainter& p, const QRectF& box, bool up, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double cx = box.center().x();
    // In a 14 px box the shaft runs from 2.5 to 11.5, and the head's arms reach 4 px to each side
    // and 4 px back along the shaft.
    const double top = box.top() + 2.5;
    const double bottom = box.bottom() - 2.5;
    p.drawLine(QPointF(cx, top), QPointF(cx, bottom));
    if (up)
        p.drawPolyline(
            QPolygonF({QPointF(cx - 4, top + 4), QPointF(cx, top), QPointF(cx + 4, top + 4)}));
    else
        p.drawPolyline(QPolygonF(
            {QPointF(cx - 4, bottom - 4), QPointF(cx, bottom), QPointF(cx + 4, bottom - 4)}));
    p.restore();
}

// The platform's sans font, whose digits share one advance (tabular figures).
QFont tabularFont(int px, QFont::Weight weight, double spacing = 0) {
    return AppTheme::font(px, weight, spacing);
}

// The mark at a clipped edge of the strip: a chevron beside the strip pointing at what lies
// beyond; a click scrolls that way. The right one is the strip's end, on the left side of a
// right-to-left page.
class StripEdge : public QWidget {
public:
    // Used both for the mark's width and for the viewport margin that makes room for it, so the
    // mark exactly fills the space taken from the strip.
    static constexpr int kWidth = 28;

    StripEdge(bool atRight, QScrollBar* bar, QWidget* parent)
        : QWidget(parent)
        , atRight_(atRight)
        , bar_(bar) {
        setObjectName(atRight ? QStringLiteral("stripEdgeRight") : QStringLiteral("stripEdgeLeft"));
        setCursor(Qt::PointingHandCursor);
        // Stays hidden until syncEdges() finds the strip clipped at this end.
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = appColors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.textSecondary, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // atRight_ means the end of the scroll range, not a side of the screen, so a right-to-left
        // layout flips it. The end mark then gets right = false, which puts the tip at x = 10 and
        // the arms at 13.5: a chevron pointing left.
        const bool right = atRight_ != (layoutDirection() == Qt::RightToLeft);
        const double x = right ? width() - 10 : 10;
        const double d = right ? -3.5 : 3.5;
        const double y = height() / 2.0;
        const QPointF chevron[3] = {{x + d, y - 5}, {x, y}, {x + d, y + 5}};
        p.drawPolyline(chevron, 3);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Moves by one visible page towards this mark's end of the range. The direction is not
        // mirrored here, since the bar's value grows towards the strip's end in both layouts.
        // setValue() keeps the result within the range, so the last step may be shorter.
        if (e->button() == Qt::LeftButton)
            bar_->setValue(bar_->value() + (atRight_ ? 1 : -1) * bar_->pageStep());
    }

private:
    bool atRight_;
    QScrollBar* bar_;
};

// The strip scrolls sideways with the wheel as well, and marks the edges where it is clipped.
class StripScroller : public QScrollArea {
public:
    explicit StripScroller(QWidget* parent)
        : QScrollArea(parent) {
        // The marks are children of the scroll area and not of its content, so they stay in place
        // while the chips scroll.
        left_ = new StripEdge(false, horizontalScrollBar(), this);
        right_ = new StripEdge(true, horizontalScrollBar(), this);
        // Scrolling changes the value, and a change in the width of the content or viewport
        // changes the range; either can clip or free an end, so both lead to syncEdges().
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncEdges(); });
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { syncEdges(); });
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        syncEdges();
    }
    // A shown mark takes its width off the viewport, so that no chip is ever drawn under it (a
    // chip half under the chevron reads as another chip's name). Taking the width changes the
    // scroll range, which can show or hide the other mark: settled in a few rounds.
    void syncEdges() {
        // Setting the margins resizes the viewport, which can change the range or send a resize
        // event and so call this method again from within. The flag turns such nested calls away,
        // and the loop below picks up their effect.
        if (syncing_)
            return;
        syncing_ = true;
        const QScrollBar* bar = horizontalScrollBar();
        // Usually settles early: with the strip at its start and too wide, round one sets a right
        // margin of 28, round two finds the same margins and stops. The limit of four ends the
        // loop even if the two marks keep changing each other.
        for (int round = 0; round < 4; ++round) {
            const bool left = bar->value() > bar->minimum();
            const bool right = bar->value() < bar->maximum();
            const QMargins margins(left ? StripEdge::kWidth : 0, 0, right ? StripEdge::kWidth : 0,
                                   0);
            if (margins == viewportMargins())
                break;
            setViewportMargins(margins);
        }
        // The margins are on the strip's start and end, mirrored with the viewport: so are the
        // marks.
        const QRect area = contentsRect();
        const Qt::LayoutDirection direction = layoutDirection();
        // The rectangles are worked out for left to right; visualRect() mirrors them within the
        // area for a right-to-left layout and otherwise returns them unchanged.
        left_->setGeometry(QStyle::visualRect(
            direction, area, QRect(area.left(), area.top(), StripEdge::kWidth, area.height())));
        // QRect::right() is the last pixel inside, hence the + 1: an area from 0 to 599 puts the
        // mark at 600 - 28 = 572.
        right_->setGeometry(
            QStyle::visualRect(direction, area,
                               QRect(area.right() + 1 - StripEdge::kWidth, area.top(),
                                     StripEdge::kWidth, area.height())));
        // Visibility follows the margins really set, not the last test in the loop, so a mark
        // shows just where room was made for it.
        left_->setVisible(viewportMargins().left() > 0);
        right_->setVisible(viewportMargins().right() > 0);
        left_->raise();
        right_->raise();
        syncing_ = false;
    }

    void wheelEvent(QWheelEvent* event) override {
        QScrollBar* bar = horizontalScrollBar();
        // With nothing to scroll the event is passed on, so that a parent widget can use the
        // wheel.
        if (bar->maximum() == 0) {
            event->ignore();
            return;
        }
        const QPoint delta = event->angleDelta();
        // A sideways delta is preferred and a vertical one is used when there is none. One notch
        // of an ordinary wheel is 120, so turning it away from the user moves the strip 60 px back
        // towards its start.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        bar->setValue(bar->value() - step / 2);
        event->accept();
    }

private:
    StripEdge* left_;
    StripEdge* right_;
    bool syncing_ = false;
};

// The box around the three zoom buttons.
class ZoomGroup : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = appColors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(::withOpacity(c.border, 0.6), 1));
        p.setBrush(::withOpacity(c.pageBackground, 0.6));
        // The half pixel inset centres the 1 px outline on the outermost pixels, so it is neither
        // cut off nor smeared over two rows.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// The vertical divider between the chips and the menu buttons.
class VDivider : public QWidget {
public:
    explicit VDivider(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(13, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The line takes the middle one of the 13 px, which leaves 6 px of space on either side
        // without any layout spacing.
        p.fillRect(QRectF(6, 0, 1, 22), appColors(this).border);
    }
};

} // namespace

const QList<TF>& toolbarTimeframes() {
    // Built at the first call and kept for the life of the program, so callers may hold on to the
    // reference.
    static const QList<TF> list{TF::m1, TF::m5, TF::m15, TF::m30, TF::h1, TF::h4, TF::d, TF::w};
    return list;
}

// ---- look animation --------------------------------------------------------------------------

LookAnimation::LookAnimation(QWidget* owner, int durationMs)
    : QObject(owner)
    , owner_(owner)
    , animation_(new QVariantAnimation(this)) {
    animation_->setDuration(durationMs);
    // The animation itself just runs from 0 to 1. The colours are mixed in current(), so one
    // animation serves colour lists of any length.
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, owner, [owner] { owner->update(); });
}

// Gives the colours to paint now: the target when nothing is running, otherwise a mix pair by
// pair, so at t = 0.5 each colour is halfway. The size test keeps from_[i] within its list.
QList<QColor> LookAnimation::current() const {
    if (animation_->state() != QAbstractAnimation::Running || from_.size() != to_.size())
        return to_;
    const double t = animation_->currentValue().toDouble();
    QList<QColor> out;
    out.reserve(to_.size());
    for (qsizetype i = 0; i < to_.size(); ++i)
        out.append(lerpColor(from_[i], to_[i], t));
    return out;
}

void LookAnimation::moveTo(const QList<QColor>& target) {
    // The same target again leaves a running fade alone; restarting it at each call would hold it
    // near its beginning.
    if (target == to_)
        return;
    // Has to be read before stop() and before to_ changes. Afterwards current() would return the
    // target, and a fade interrupted halfway would jump instead of going on from the colours on
    // screen.
    const QList<QColor> now = current();
    animation_->stop();
    from_ = now;
    to_ = target;
    // A hidden widget takes the new colours at once. So does a first call, where the old list is
    // empty and there is nothing to fade from.
    if (owner_->isVisible() && from_.size() == to_.size())
        animation_->start();
    owner_->update();
}

// ---- timeframe chip --------------------------------------------------------------------------

TfChip::TfChip(const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , look_(new LookAnimation(this, 120)) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // The first look is set without a fade, so the chip has its colours before it is painted.
    look_->moveTo(targetLook());
    connect(&AppTheme::instance(), &AppTheme::changed, this,
            [this] { look_->moveTo(targetLook()); });
}

QFont TfChip::chipFont() const {
    return AppTheme::font(11, selected_ ? QFont::Bold : QFont::Medium, 0.3);
}

// The order, fill first and text second, is what fillColor(), textColor() and paintEvent() rely
// on. Selection is tested before hover, so a selected chip looks the same under the pointer.
QList<QColor> TfChip::targetLook() const {
    const AppColors& c = appColors(this);
    if (selected_)
        return {c.accent, QColor(Qt::white)};
    if (hovering_)
        return {::withOpacity(c.textSecondary, 0.10), c.textPrimary};
    // Opacity 0 of the same colour that the hover fill uses, so the fade changes just the alpha.
    // Qt::transparent is a black with no alpha, and fading from it would pass through darker
    // tones.
    return {::withOpacity(c.textSecondary, 0.0), c.textSecondary};
}

void TfChip::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    updateGeometry();
    look_->moveTo(targetLook());
}

QColor TfChip::fillColor() const {
    return look_->current().value(0);
}

QColor TfChip::textColor() const {
    return look_->current().value(1);
}

QSize TfChip::sizeHint() const {
    // Measured in bold whether selected or not, so the chips beside it do not move when the
    // selection changes. A text 20 px wide makes a chip of 42 px: 20 for padding and 2 to spare.
    const QFontMetrics fm(AppTheme::font(11, QFont::Bold, 0.3));
    return {fm.horizontalAdvance(text()) + 20 + 2, fm.height() + 12};
}

void TfChip::paintEvent(QPaintEvent*) {
    // Read once per paint, so that the fill and the text come from the same step of the fade.
    const QList<QColor> look = look_->current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.value(0));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    p.setPen(look.value(1));
    p.setFont(chipFont());
    p.drawText(rect(), Qt::AlignCenter, text());
}

void TfChip::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovering_ = true;
    look_->moveTo(targetLook());
}

void TfChip::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovering_ = false;
    look_->moveTo(targetLook());
}

// ---- icon button -----------------------------------------------------------------------------

ToolbarIconButton::ToolbarIconButton(const QString& tip, QWidget* parent)
    : QAbstractButton(parent)
    , look_(new LookAnimation(this, 120)) {
    setToolTip(tip);
    setFixedSize(32, 32);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    new ui_kit::RestingTip(this, 300);
    look_->moveTo(targetLook());
    connect(&AppTheme::instance(), &AppTheme::changed, this,
            [this] { look_->moveTo(targetLook()); });
}

// The key stands for the picture: a different painter under a key already in use is ignored here,
// and paintEvent() shares pixmaps under that key between buttons. Whatever changes the drawing has
// to be part of the key, as in "chartType:" followed by the type's name.
void ToolbarIconButton::setIcon(const QString& key, IconPainter icon) {
    // The bar hands its icons over at every build, on every quote among others.
    if (key == iconKey_ && icon_)
        return;
    iconKey_ = key;
    icon_ = std::move(icon);
    update();
}

QList<QColor> ToolbarIconButton::targetLook() const {
    const AppColors& c = appColors(this);
    // Active comes before hover, so a button that is on does not react to the pointer. As with the
    // chips, the fill is first and the icon's colour second.
    if (active_)
        return {::withOpacity(c.accent, 0.18), c.accent};
    if (hovering_)
        return {::withOpacity(c.textSecondary, 0.10), c.textPrimary};
    return {::withOpacity(c.textSecondary, 0.0), c.textSecondary};
}

void ToolbarIconButton::setActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    look_->moveTo(targetLook());
}

QColor ToolbarIconButton::fillColor() const {
    return look_->current().value(0);
}

QColor ToolbarIconButton::iconColor() const {
    return look_->current().value(1);
}

void ToolbarIconButton::setTip(const QString& tip) {
    // setModel() sets the tips at each model; an unchanged text is left alone.
    if (toolTip() != tip)
        setToolTip(tip);
}

void ToolbarIconButton::paintEvent(QPaintEvent*) {
    const QList<QColor> look = look_->current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.value(0));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    if (!icon_)
        return;
    // Stroked once per look and shared by the buttons of every chart window; the colour fades
    // through a handful of steps only while the pointer enters or leaves.
    const QRectF box(7, 7, 18, 18);
    // The icon's colour at this step of the fade. It goes into the cache key, so each step is
    // stored as a picture of its own.
    const QColor color = look.value(1);
    const qreal dpr = devicePixelRatioF();
    // Icon, colour with alpha as eight hex digits, and pixel ratio together name the pixmap. Two
    // screens with different scaling, or two themes with different colours, thus get separate
    // entries.
    const QString key = QStringLiteral("chartToolbarIcon:%1:%2:%3")
                            .arg(iconKey_)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(dpr);
    QPixmap glyph;
    if (!QPixmapCache::find(key, &glyph)) {
        // The pixmap is sized in device pixels: 18 px at a ratio of 1.5 makes 27. With the ratio
        // set on it, the icon is still drawn and placed in units of 18 and comes out sharp.
        glyph = QPixmap((box.size() * dpr).toSize());
        glyph.setDevicePixelRatio(dpr);
        // A new pixmap holds undefined pixels, so it has to be cleared before the icon is drawn
        // over it.
        glyph.fill(Qt::transparent);
        QPainter g(&glyph);
        g.setRenderHint(QPainter::Antialiasing);
        icon_(g, QRectF(QPointF(0, 0), box.size()), color);
        // The painter has to let go of the pixmap before it is copied into the cache and drawn.
        // Should the cache not keep it, the local copy is still painted below.
        g.end();
        QPixmapCache::insert(key, glyph);
    }
    p.drawPixmap(box.topLeft(), glyph);
}

void ToolbarIconButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovering_ = true;
    look_->moveTo(targetLook());
}

void ToolbarIconButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovering_ = false;
    look_->moveTo(targetLook());
}

// ---- symbol block ----------------------------------------------------------------------------

namespace {

QFont symbolFont() {
    return AppTheme::font(16, QFont::Bold, 0.3);
}
QFont nameFont() {
    return AppTheme::font(11, QFont::Medium);
}
QFont priceFont() {
    return tabularFont(14, QFont::Bold);
}
QFont badgeFont() {
    return tabularFont(10, QFont::DemiBold);
}

// Shared by lines(), sizeHint() and paintEvent(), so the space asked for matches what is painted.
constexpr double kBadgePadH = 5;
constexpr double kBadgePadV = 2;
constexpr double kBadgeArrow = 14;

} // namespace

// Remembers the width of the last text. The font is not compared, so one Advance has to serve one
// font and be reset when the fonts may have changed. The known flag tells a cache not yet filled
// from one that measured an empty text.
double ToolbarSymbolBlock::Advance::of(const QFont& font, const QString& text) {
    if (!known || text != measured) {
        measured = text;
        advance = QFontMetricsF(font).horizontalAdvance(text);
        known = true;
    }
    return advance;
}

ToolbarSymbolBlock::ToolbarSymbolBlock(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        // The stored widths and heights belong to the old fonts; measured afresh at the next use,
        // they fit the new ones.
        symbolAdvance_ = priceAdvance_ = badgeAdvance_ = Advance();
        metrics_.reset();
        update();
    });
}

void ToolbarSymbolBlock::setModel(const ChartToolbarModel& m) {
    const bool renamed = m.symbol != symbol_ || m.displayName != displayName_;
    // The old texts have to be taken before the fields are overwritten, since priceText() and
    // badgeText() read the fields. Comparing texts rather than numbers means that a move too small
    // to show costs no repaint.
    const QString oldPrice = priceText();
    const QString oldBadge = badgeText();
    const bool wasUp = isUp_;
    const bool wasStale = stale_;
    symbol_ = m.symbol;
    displayName_ = m.displayName;
    price_ = m.price;
    digits_ = m.digits;
    changePct_ = m.changePct;
    isUp_ = m.isUp;
    stale_ = m.stale;
    const QString price = priceText();
    const QString badge = badgeText();
    // The layout is asked again when a text changes its length, not at each tick: digits share one
    // width, so equal lengths need about the same room. A badge going from "9.99%" to "10.00%"
    // grows from five to six characters and does ask.
    if (renamed || price.size() != oldPrice.size() || badge.size() != oldBadge.size())
        updateGeometry();
    // Every quote of the chart's symbol lands here, most of them moving only the price line,
    // whose texts are shaped again for each paint; the symbol line keeps its pixels.
    if (renamed)
        update();
    else if (price != oldPrice || badge != oldBadge || isUp_ != wasUp || stale_ != wasStale)
        update(priceLineArea());
}

const ToolbarSymbolBlock::Metrics& ToolbarSymbolBlock::metrics() const {
    // Filled at the first use and kept until the theme changes, so the quotes in between do not
    // measure the fonts again.
    if (!metrics_) {
        const QFontMetricsF sym(symbolFont());
        const QFontMetricsF name(nameFont());
        metrics_ = Metrics{sym.height(),
                           name.height(),
                           QFontMetricsF(priceFont()).height(),
                           QFontMetricsF(badgeFont()).height(),
                           sym.descent(),
                           name.descent()};
    }
    return *metrics_;
}

ToolbarSymbolBlock::Lines ToolbarSymbolBlock::lines() const {
    const Metrics& m = metrics();
    Lines out;
    out.line1 = std::max(m.symbolHeight, m.nameHeight);
    out.badgeHeight = std::max(kBadgeArrow, m.badgeHeight) + kBadgePadV * 2;
    out.line2 = std::max(m.priceHeight, changePct_ ? out.badgeHeight : 0.0);
    out.top = (height() - (out.line1 + 2 + out.line2)) / 2;
    out.base1 = out.top + out.line1 - std::max(m.symbolDescent, m.nameDescent);
    out.top2 = out.top + out.line1 + 2;
    return out;
}

QRect ToolbarSymbolBlock::priceLineArea() const {
    // The symbol line ends 2 px above the price line, so the price line's first pixel row holds
    // none of it; below, glyphs and the badge's antialiased edge may reach past their boxes.
    const Lines l = lines();
    // Rounded down at the top and up at the bottom so that partly covered pixel rows are included.
    // For top2 = 30.4 and line2 = 18 the area starts at 30 and ends at 49 + 2 = 51, a height of
    // 21.
    const int from = int(std::floor(l.top2));
    return QRect(0, from, width(), int(std::ceil(l.top2 + l.line2)) + 2 - from);
}

QString ToolbarSymbolBlock::priceText() const {
    // A dash takes the place of a price that is not there yet.
    return price_ ? paint::formatPrice(*price_, digits_) : QStringLiteral("—");
}

QString ToolbarSymbolBlock::badgeText() const {
    if (!changePct_)
        return {};
    // The sign is dropped because the arrow and the colour show the direction, so -1.234 reads
    // "1.23%". Both of those follow isUp_ from the model, not the sign of this number.
    return QString::number(std::abs(*changePct_), 'f', 2) + QStringLiteral("%");
}

QColor ToolbarSymbolBlock::priceColor() const {
    const AppColors& c = appColors(this);
    return staleFaded(isUp_ ? c.positive : c.negative, stale_);
}

QSize ToolbarSymbolBlock::sizeHint() const {
    const QFontMetricsF sym(symbolFont());
    const QFontMetricsF name(nameFont());
    const QFontMetricsF price(priceFont());
    const QFontMetricsF badge(badgeFont());
    // The 8 px between the texts is the same gap that paintEvent() leaves; the two have to change
    // together.
    const double line1 = sym.horizontalAdvance(symbol_) + 8 + name.horizontalAdvance(displayName_);
    // Room for the widest price of this many decimals keeps the bar from shifting as it ticks.
    double line2 = price.horizontalAdvance(priceText()) + 8;
    // Padding on both sides, the arrow, 2 px and the text: a text of 34 px makes a badge of 10 +
    // 14 + 2 + 34 = 60 px.
    if (changePct_)
        line2 += kBadgePadH * 2 + kBadgeArrow + 2 + badge.horizontalAdvance(badgeText());
    // The wider line decides, rounded up to whole pixels with 2 px to spare so that fractions of a
    // pixel do not cut the last glyph.
    return {int(std::ceil(std::max(line1, line2))) + 2, ChartToolbar::kHeight};
}

void ToolbarSymbolBlock::paintEvent(QPaintEvent* event) {
    const AppColors& c = appColors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Lines l = lines();

    // Line 1: symbol and display name on one baseline; outside a price-line repaint's clip.
    if (event->rect().top() < std::floor(l.top2)) {
        p.setFont(symbolFont());
        p.setPen(c.textPrimary);
        p.drawText(QPointF(0, l.base1), symbol_);
        p.setFont(nameFont());
        p.setPen(c.textSecondary);
        p.drawText(QPointF(symbolAdvance_.of(symbolFont(), symbol_) + 8, l.base1), displayName_);
    }

    // Line 2: price and change badge.
    const QColor tone = priceColor();
    p.setFont(priceFont());
    p.setPen(tone);
    const QString priceStr = priceText();
    const double priceWidth = priceAdvance_.of(priceFont(), priceStr);
    // The box is 1 px wider than the measured text, so that rounding cannot clip the last digit.
    p.drawText(QRectF(0, l.top2, priceWidth + 1, l.line2), Qt::AlignLeft | Qt::AlignVCenter,
               priceStr);
    if (!changePct_)
        return;
    const QString text = badgeText();
    const double badgeWidth = badgeAdvance_.of(badgeFont(), text);
    const double x = priceWidth + 8;
    const QRectF box(x, l.top2 + (l.line2 - l.badgeHeight) / 2,
                     kBadgePadH * 2 + kBadgeArrow + 2 + badgeWidth, l.badgeHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(::withOpacity(tone, 0.14));
    p.drawRoundedRect(box, 4, 4);
    paintBadgeArrow(p,
                    QRectF(box.left() + kBadgePadH, box.center().y() - kBadgeArrow / 2, kBadgeArrow,
                           kBadgeArrow),
                    isUp_, tone);
    p.setFont(badgeFont());
    p.setPen(tone);
    p.drawText(
        QRectF(box.left() + kBadgePadH + kBadgeArrow + 2, box.top(), badgeWidth + 1, box.height()),
        Qt::AlignLeft | Qt::AlignVCenter, text);
}

// ---- the bar ---------------------------------------------------------------------------------

ChartToolbar::ChartToolbar(QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(kHeight);
    // It fills all of itself: what lies under it need not be painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(0);

    symbolBlock_ = new ToolbarSymbolBlock(this);
    row->addWidget(symbolBlock_);
    row->addSpacing(18);

    strip_ = new StripScroller(this);
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content grow to the strip's width, where the stretch at its end takes up the slack.
    // When the content needs more than that, it keeps its minimum width and scrolls.
    strip_->setWidgetResizable(true);
    strip_->viewport()->setAutoFillBackground(false);
    auto* stripContent = new QWidget(strip_);
    auto* stripRow = new QHBoxLayout(stripContent);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(0);
    // The chips have a layout of their own, so rebuildChips() can empty it without touching the
    // divider and the buttons that follow.
    chipRow_ = new QHBoxLayout;
    chipRow_->setContentsMargins(0, 0, 0, 0);
    chipRow_->setSpacing(0);
    stripRow->addLayout(chipRow_);
    stripRow->addWidget(new VDivider(stripContent));

    // Takes a pointer to a member of the model and not the callback itself. A click looks the
    // callback up in model_ at that time, so the buttons are connected once and still follow each
    // new model; an empty callback is skipped.
    const auto button = [this](QWidget* parent, const QString& tip,
                               std::function<void()> ChartToolbarModel::*action) {
        auto* b = new ToolbarIconButton(tip, parent);
        connect(b, &QAbstractButton::clicked, this, [this, action] {
            if (const auto& run = model_.*action)
                run();
        });
        return b;
    };
    // Has neither tip nor icon yet, because both depend on the model; setModel() supplies them, as
    // it does for the fullscreen button and the drawing tools icon.
    chartType_ = button(stripContent, QString(), &ChartToolbarModel::onChartType);
    indicators_ =
        button(stripContent, QStringLiteral("Indicators"), &ChartToolbarModel::onIndicators);
    indicators_->setIcon(QStringLiteral("indicators"),
                         [](QPainter& p, const QRectF& box, const QColor& color) {
                             paintChartGlyph(p, box, ChartGlyph::trendingUp, color);
                         });
    drawingTools_ =
        button(stripContent, QStringLiteral("Drawing tools"), &ChartToolbarModel::onDrawingTools);
    stripRow->addWidget(chartType_);
    stripRow->addWidget(indicators_);
    stripRow->addWidget(drawingTools_);
    stripRow->addStretch(1);
    strip_->setWidget(stripContent);
    // The bar's own fill shows through. Not by a style sheet: one makes every chip and button
    // of every toolbar go through the style sheet engine when it is polished.
    stripContent->setAutoFillBackground(false);
    // The strip alone has a stretch factor, so it takes the width left over by the rest of the bar
    // and is the part that gets clipped in a narrow window.
    row->addWidget(strip_, 1);
    row->addSpacing(6);

    auto* zoom = new ZoomGroup(this);
    auto* zoomRow = new QHBoxLayout(zoom);
    zoomRow->setContentsMargins(1, 1, 1, 1);
    zoomRow->setSpacing(0);
    zoomOut_ = button(zoom, QStringLiteral("Zoom out"), &ChartToolbarModel::onZoomOut);
    resetZoom_ = button(zoom, QStringLiteral("Reset zoom"), &ChartToolbarModel::onResetZoom);
    zoomIn_ = button(zoom, QStringLiteral("Zoom in"), &ChartToolbarModel::onZoomIn);
    // Returns a painter that holds its own copy of the glyph value, so it can be kept by the
    // button after this constructor has ended.
    const auto glyph = [](ToolbarGlyph g) {
        return [g](QPainter& p, const QRectF& box, const QColor& color) {
            paintToolbarGlyph(p, box, g, color);
        };
    };
    zoomOut_->setIcon(QStringLiteral("zoomOut"), glyph(ToolbarGlyph::zoomOut));
    resetZoom_->setIcon(QStringLiteral("resetZoom"), glyph(ToolbarGlyph::centreFocus));
    zoomIn_->setIcon(QStringLiteral("zoomIn"), glyph(ToolbarGlyph::zoomIn));
    zoomRow->addWidget(zoomOut_);
    zoomRow->addWidget(resetZoom_);
    zoomRow->addWidget(zoomIn_);
    row->addWidget(zoom, 0, Qt::AlignVCenter);
    row->addSpacing(4);

    fullscreen_ = button(this, QString(), &ChartToolbarModel::onToggleFullscreen);
    settings_ = button(this, QStringLiteral("Chart settings"), &ChartToolbarModel::onSettings);
    settings_->setIcon(QStringLiteral("settings"),
                       [](QPainter& p, const QRectF& box, const QColor& color) {
                           paintChartGlyph(p, box, ChartGlyph::gear, color);
                       });
    row->addWidget(fullscreen_, 0, Qt::AlignVCenter);
    row->addWidget(settings_, 0, Qt::AlignVCenter);

    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
    // An empty model gives the buttons that depend on state their icons and tips before the first
    // real one arrives. It has to come last, since setModel() writes to the widgets created above.
    setModel(ChartToolbarModel{});
}

void ChartToolbar::rebuildChips() {
    // The chips go first. The loop after them empties the row of what is left, the 4 px spacers
    // among it; takeAt() hands each item over, so it has to be deleted here.
    for (TfChip* chip : std::as_const(chips_))
        delete chip;
    chips_.clear();
    while (QLayoutItem* item = chipRow_->takeAt(0))
        delete item;
    for (const TF tf : model_.timeframes) {
        // The parent is the strip's content widget, so that the chips scroll along with the rest
        // of it.
        auto* chip = new TfChip(label(tf), chipRow_->parentWidget());
        connect(chip, &QAbstractButton::clicked, this, [this, tf] {
            if (model_.onTfChanged)
                model_.onTfChanged(tf);
        });
        chipRow_->addWidget(chip, 0, Qt::AlignVCenter);
        chipRow_->addSpacing(4);
        chips_.insert(tf, chip);
    }
    // Remembered so that setModel() can tell whether the list changed; models with the same list
    // keep their chips, and with them any fade in progress.
    chipTimeframes_ = model_.timeframes;
}

void ChartToolbar::setModel(ChartToolbarModel model) {
    // Stored first because rebuildChips() reads the timeframes from model_. The chips are rebuilt
    // before the loop that selects, so that new ones get their state as well.
    model_ = std::move(model);
    symbolBlock_->setModel(model_);
    if (chipTimeframes_ != model_.timeframes)
        rebuildChips();
    // One chip is selected at most, and none when the current timeframe is not in the list.
    for (auto it = chips_.cbegin(); it != chips_.cend(); ++it)
        it.value()->setSelected(it.key() == model_.timeframe);

    const ChartType type = model_.chartType;
    chartType_->setTip(QStringLiteral("Chart type: ") + chartTypeLabel(type));
    chartType_->setIcon(QStringLiteral("chartType:") + valueName(type),
                        [type](QPainter& p, const QRectF& box, const QColor& color) {
                            paintChartGlyph(p, box, chartTypeGlyph(type), color);
                        });
    // Any tool other than the cursor counts as drawing: the pencil is then filled and the button
    // shown as active.
    const bool drawing = model_.tool != DrawingTool::cursor;
    drawingTools_->setIcon(
        drawing ? QStringLiteral("pencilFilled") : QStringLiteral("pencil"),
        [drawing](QPainter& p, const QRectF& box, const QColor& color) {
            paintChartGlyph(p, box, drawing ? ChartGlyph::pencilFilled : ChartGlyph::pencil, color);
        });
    drawingTools_->setActive(drawing);

    const bool full = model_.isFullscreen;
    fullscreen_->setTip(full ? QStringLiteral("Exit fullscreen") : QStringLiteral("Fullscreen"));
    fullscreen_->setIcon(
        full ? QStringLiteral("fullscreenExit") : QStringLiteral("fullscreen"),
        [full](QPainter& p, const QRectF& box, const QColor& color) {
            paintToolbarGlyph(
                p, box, full ? ToolbarGlyph::fullscreenExit : ToolbarGlyph::fullscreen, color);
        });
    fullscreen_->setActive(full);
}

void ChartToolbar::paintEvent(QPaintEvent*) {
    const AppColors& c = appColors(this);
    QPainter p(this);
    // Covers the whole widget, as WA_OpaquePaintEvent promises Qt; pixels left out here would keep
    // old content.
    p.fillRect(rect(), c.cardBackground);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn after the fill, along the bottom edge; with antialiasing on, the half pixel height
    // gives a fainter line on a screen without scaling.
    p.fillRect(QRectF(0, height() - 0.5, width(), 0.5), c.border);
}

} // namespace chart
