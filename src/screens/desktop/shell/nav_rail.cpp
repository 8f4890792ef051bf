/*
 * Draws the navigation column of the desktop shell and handles its clicks. Each entry paints
 * itself from a few stored flags; the setters and hover events change those flags, retarget a
 * colour animation where one applies, and ask for a repaint. A click does not select anything
 * here: it is reported through the callback given to the rail, and the highlight moves when
 * setTab() is called. The width left for the label decides both how it is drawn and whether a tool
 * tip is needed, so the two share shownLabel(). Positions are worked out from the left edge and
 * mirrored for right-to-left layouts.
 */
#include "screens/desktop/shell/nav_rail.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "providers/desktop_update.h"
#include "screens/desktop/shell/resize_handle.h"
#include "state/provider_scope.h"
#include "widgets/line_icons.h"
#include "widgets/reading_order.h"
#include "widgets/resting_tip.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>
#include <QTransform>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace workspace {

namespace {

constexpr int iconColumn = 60;
constexpr int iconSize = 22;

// The outline of each entry's icon on the 24-unit grid, and the strokes drawn inside it.
QPainterPath glyphOutline(NavGlyph glyph) {
    QPainterPath path;
    switch (glyph) {
    case NavGlyph::chart:
        path.moveTo(3, 17);
        path.lineTo(8.5, 11);
        path.lineTo(12.5, 14.5);
        path.lineTo(20.5, 6);
        break;
    case NavGlyph::history:
        path.moveTo(5, 3);
        path.lineTo(19, 3);
        path.lineTo(19, 21);
        // A zigzag along the bottom: seven steps of 2 units run from x = 19 back to x = 5,
        // alternating y = 19.5 and 21. The last point is (5, 19.5), directly below the start, so
        // closing the path draws a straight left side.
        for (int i = 0; i < 7; ++i)
            path.lineTo(19 - 2 * (i + 1), i % 2 == 0 ? 19.5 : 21);
        path.closeSubpath();
        break;
    case NavGlyph::settings: {
        const QPointF c(12, 12);
        const int teeth = 8;
        for (int i = 0; i < teeth * 4; ++i) {
            // Each tooth: rise, top, fall, root.
            const double a = (i / double(teeth * 4)) * 2 * std::numbers::pi;
            // Four points per tooth give 32 points, 11.25 degrees apart. Points 1 and 2 of each
            // group lie on the outer radius and points 3 and 0 on the inner one, which makes flat
            // tops and flat roots.
            const double r = (i % 4 == 1 || i % 4 == 2) ? 9.6 : 7.4;
            const QPointF p(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        path.closeSubpath();
        // Under the path's default odd-even fill rule this inner circle stays an unfilled hole
        // when the gear is filled.
        path.addEllipse(c, 3, 3);
        break;
    }
    }
    return path;
}

void paintNavGlyph(QPainter& p, NavGlyph glyph, bool filled, const QRectF& box,
                   const QColor& color) {
    const line_icons::IconGrid grid(p, box, color, 1.8);
    const QPainterPath outline = glyphOutline(glyph);
    if (filled) {
        QColor fill = color;
        fill.setAlphaF(color.alphaF() * 0.3);
        // The chart line is open, and filling it directly would close it with a straight edge from
        // its last point to its first. The copy is taken down to y = 20.5 instead, while the
        // outline itself stays open for the stroke.
        if (glyph == NavGlyph::chart) {
            // The area under the line.
            QPainterPath area = outline;
            area.lineTo(20.5, 20.5);
            area.lineTo(3, 20.5);
            area.closeSubpath();
            p.fillPath(area, fill);
        } else {
            p.fillPath(outline, fill);
        }
    }
    // Stroked after the fill so that the tint does not cover the inner half of the line.
    p.drawPath(outline);
    if (glyph == NavGlyph::history) {
        p.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
        p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
        p.drawLine(QPointF(8.5, 16), QPointF(12.5, 16));
    }
}

// Active wins over hovered, so moving the pointer over the selected entry leaves its plate
// unchanged.
QColor plateColor(bool active, bool hovered) {
    if (active)
        return withOpacity(QColor::fromRgba(NavIcon::accent), 0.12);
    if (hovered)
        return withOpacity(appColors().textSecondary, 0.08);
    return Qt::transparent;
}

QColor barColor(bool active) {
    return active ? QColor::fromRgba(NavIcon::accent) : QColor(Qt::transparent);
}

} // namespace

// ---- entry -----------------------------------------------------------------------------------

NavIcon::NavIcon(NavGlyph glyph, const QString& label, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , glyph_(glyph)
    , label_(label)
    , onTap_(std::move(onTap)) {
    setFixedHeight(entryHeight);
    setCursor(Qt::PointingHandCursor);
    bar_.setDuration(180);
    bar_.setEasingCurve(QEasingCurve::OutCubic);
    // Equal start and end values give currentValue() a valid colour to paint with before the
    // animation has ever been started.
    bar_.setStartValue(barColor(false));
    bar_.setEndValue(barColor(false));
    plate_.setDuration(120);
    plate_.setStartValue(plateColor(false, false));
    plate_.setEndValue(plateColor(false, false));
    connect(&bar_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&plate_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // The hover tint comes from the theme's palette, so both ends are reset to the new colour and
    // the plate switches without a fade. The bar uses the fixed accent and needs no reset.
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        plate_.stop();
        plate_.setStartValue(plateColor(active_, hovered_));
        plate_.setEndValue(plateColor(active_, hovered_));
        update();
    });
    new ui_kit::RestingTip(this, 500, ui_kit::RestingTip::Place::aboveCentre);
    // expanded_ is already true; the call is made for its first updateToolTip(). resizeEvent()
    // repeats that check when the layout assigns a width.
    setExpanded(true);
}

void NavIcon::setLabel(const QString& label) {
    if (label == label_)
        return;
    label_ = label;
    updateToolTip();
    update();
}

void NavIcon::setActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    // The colour on screen is read before the end points are replaced, so a change in the middle
    // of a fade continues from there instead of jumping.
    const QColor from = bar_.currentValue().value<QColor>();
    bar_.stop();
    bar_.setStartValue(from);
    bar_.setEndValue(barColor(active_));
    bar_.start();
    const QColor plateFrom = plate_.currentValue().value<QColor>();
    plate_.stop();
    plate_.setStartValue(plateFrom);
    plate_.setEndValue(plateColor(active_, hovered_));
    plate_.start();
    updateToolTip(); // the bolder weight may not fit where the lighter one did
    update();
}

void NavIcon::setExpanded(bool expanded) {
    expanded_ = expanded;
    updateToolTip();
    update();
}

// The result depends on the label, its weight, the width and the expanded state, so the setters
// call this after storing the new value. A narrow entry skips the text layout altogether.
void NavIcon::updateToolTip() {
    // Narrow, or cut short, the label shows as a tool tip once the pointer has rested on the
    // entry.
    setToolTip(!expanded_ || !shownLabel().whole ? label_ : QString());
}

void NavIcon::resizeEvent(QResizeEvent*) {
    updateToolTip();
}

void NavIcon::setShowDot(bool show) {
    if (show == showDot_)
        return;
    showDot_ = show;
    update();
}

namespace {
// Laid out from the left edge; the rail of a right-to-left layout reads from the right.
QRectF mirrored(const QWidget* w, const QRectF& box) {
    return ui_kit::Mirror(w)(box);
}
// With a 60 px column, a 52 px entry and a 22 px icon this is the square at (19, 15), whatever the
// width of the rail, so the icon stays put while the rail widens.
QRectF iconBox() {
    return QRectF((iconColumn - iconSize) / 2.0, (NavIcon::entryHeight - iconSize) / 2.0, iconSize,
                  iconSize);
}
} // namespace

QRectF NavIcon::iconRect() const {
    return mirrored(this, iconBox());
}

// The 9 px dot overhangs the icon's top right corner by 2 px: the icon spans x 19 to 41, so the
// dot spans 34 to 43 and starts at y = 13. Mirroring the finished box moves it to the top left
// corner in a right-to-left layout.
QRectF NavIcon::dotRect() const {
    const QRectF icon = iconBox();
    return mirrored(this, QRectF(icon.right() + 2 - 9, icon.top() - 2, 9, 9));
}

// The label gets what remains after the icon column and a 12 px margin: 128 px of a 200 px entry.
// At 60 px the sum would be -12, hence the clamp to zero.
QRect NavIcon::labelRect() const {
    return QStyle::visualRect(
        layoutDirection(), rect(),
        QRect(iconColumn, 0, std::max(0, width() - iconColumn - 12), height()));
}

NavIcon::ShownLabel NavIcon::shownLabel() const {
    const int room = labelRect().width();
    const QFont::Weight weight = active_ ? QFont::DemiBold : QFont::Medium;
    // Word-wraps `text` into at most two lines of `room`; whole when nothing is left over and
    // no word is wider than a line.
    const auto layOut = [&](const QFont& font) {
        const QFontMetrics fm(font);
        ShownLabel shown{{}, font, true};
        if (fm.horizontalAdvance(label_) <= room) {
            shown.lines << label_;
            return shown;
        }
        QTextLayout layout(label_, font);
        layout.beginLayout();
        for (int i = 0; i < 2; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(room);
            const QString rest = label_.mid(line.textStart());
            // The second line takes all the remaining text, not just what the layout placed on it,
            // so that a label needing three lines is elided rather than silently losing its end.
            const QString text =
                i == 1 ? rest : label_.mid(line.textStart(), line.textLength()).trimmed();
            const QString fitted = fm.elidedText(text.trimmed(), Qt::ElideRight, room);
            // Elided text differs from its source, and that is how a label that does not fit is
            // detected. It also catches a single word wider than the line, which word wrapping
            // leaves overlong.
            shown.whole = shown.whole && fitted == text.trimmed();
            shown.lines << fitted;
        }
        layout.endLayout();
        return shown;
    };
    ShownLabel shown;
    // If no size fits, the loop ends with the elided 11 px result still in shown.
    for (const int px : {13, 12, 11}) {
        shown = layOut(AppTheme::font(px, weight));
        if (shown.whole)
            break;
    }
    return shown;
}

void NavIcon::paintEvent(QPaintEvent*) {
    const AppColors& c = appColors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()).adjusted(8, 4, -8, -4), 8, 8);
    p.fillPath(plate, plate_.currentValue().value<QColor>());

    // The selection bar, rounded on its right.
    const double inset = active_ ? 12 : 26;
    const QRectF bar(0, inset, 3, std::max(0.0, height() - 2 * inset));
    if (bar.height() > 0) {
        // Traced for the left edge; in a right-to-left layout the transform maps x to width() - x,
        // which also turns the rounded corners towards the inside.
        QPainterPath path;
        path.moveTo(bar.topLeft());
        path.lineTo(bar.right() - 2, bar.top());
        path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + 2));
        path.lineTo(bar.right(), bar.bottom() - 2);
        path.quadTo(bar.bottomRight(), QPointF(bar.right() - 2, bar.bottom()));
        path.lineTo(bar.bottomLeft());
        path.closeSubpath();
        // At the rail's leading edge.
        if (isRightToLeft())
            path = QTransform(-1, 0, 0, 1, width(), 0).map(path);
        p.fillPath(path, bar_.currentValue().value<QColor>());
    }

    const QColor fg = active_ || hovered_ ? c.textPrimary : c.textSecondary;
    paintNavGlyph(p, glyph_, active_, iconRect(), fg);

    if (showDot_) {
        const QRectF dot = dotRect();
        p.setPen(QPen(NavRail::background(), 1.5));
        p.setBrush(QColor::fromRgba(dotColor));
        // The outline in the rail's own background colour separates the dot from the icon beneath.
        // Shrinking by 0.75, half the pen width, keeps the ring inside dotRect().
        p.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
    }

    if (expanded_) {
        const ShownLabel shown = shownLabel();
        p.setFont(shown.font);
        p.setPen(fg);
        const QRect box = labelRect();
        const int lineHeight = QFontMetrics(shown.font).height();
        // Centres the block of lines: two 16 px lines in a 52 px entry start at 25 + 1 - 16 = 10
        // and end at 42, leaving 10 px on either side.
        int y = box.center().y() + 1 - lineHeight * int(shown.lines.size()) / 2;
        for (const QString& line : shown.lines) {
            p.drawText(QRect(box.left(), y, box.width(), lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineHeight;
        }
    }
}

// The text and icon colour switches with the next repaint, while the plate fades from whatever
// colour it has now.
void NavIcon::enterEvent(QEnterEvent*) {
    hovered_ = true;
    const QColor from = plate_.currentValue().value<QColor>();
    plate_.stop();
    plate_.setStartValue(from);
    plate_.setEndValue(plateColor(active_, true));
    plate_.start();
    update();
}

void NavIcon::leaveEvent(QEvent*) {
    hovered_ = false;
    const QColor from = plate_.currentValue().value<QColor>();
    plate_.stop();
    plate_.setStartValue(from);
    plate_.setEndValue(plateColor(active_, false));
    plate_.start();
    update();
}

// Acting on release inside the entry lets the user back out by dragging away before letting go.
// The queued call runs after this handler has returned, and is dropped if the entry is destroyed
// first.
void NavIcon::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        QMetaObject::invokeMethod(this, onTap_, Qt::QueuedConnection);
}

// ---- rail ------------------------------------------------------------------------------------

QColor NavRail::background() {
    return AppColors::isDark() ? QColor(0xFF0A0A0Au) : QColor(Qt::white);
}

// onSelect must hold a callable, because the two tab entries invoke it unchecked. onSettings may
// be empty: the entry tests its callback before use.
NavRail::NavRail(std::function<void(DesktopTab)> onSelect, std::function<void()> onSettings,
                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("navRail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(0);
    chart_ = new NavIcon(
        NavGlyph::chart, QStringLiteral("Chart"), [onSelect] { onSelect(DesktopTab::chart); },
        this);
    chart_->setObjectName(QStringLiteral("navChart"));
    history_ = new NavIcon(
        NavGlyph::history, QStringLiteral("History"), [onSelect] { onSelect(DesktopTab::history); },
        this);
    history_->setObjectName(QStringLiteral("navHistory"));
    settings_ =
        new NavIcon(NavGlyph::settings, QStringLiteral("Settings"), std::move(onSettings), this);
    settings_->setObjectName(QStringLiteral("navSettings"));
    column->addWidget(chart_);
    column->addWidget(history_);
    column->addStretch(1);
    column->addWidget(settings_);
    // Matches the initial value of tab_, so the rail is consistent before the first setTab().
    chart_->setActive(true);
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
    // Without a current scope nothing is watched, and the update flag stays false.
    if (state::ProviderScope::hasCurrent()) {
        // Only the flag: the rest of the update state changes without waking the rail.
        state::ProviderScope::current().watch(desktopHasUpdateProvider, this,
                                              [this](bool has) { setHasUpdate(has); });
    }
}

// Settings is not a tab and is left alone here. Repeating the current tab is harmless, since
// setActive() ignores an unchanged value and restarts no fade.
void NavRail::setTab(DesktopTab tab) {
    tab_ = tab;
    chart_->setActive(tab == DesktopTab::chart);
    history_->setActive(tab == DesktopTab::history);
}

// Only switches how the entries present their labels; the rail's width is not changed here.
void NavRail::setExpanded(bool expanded) {
    chart_->setExpanded(expanded);
    history_->setExpanded(expanded);
    settings_->setExpanded(expanded);
}

// The label also serves as the tool tip, so a narrow rail announces the update in words as well as
// with the dot.
void NavRail::setHasUpdate(bool hasUpdate) {
    hasUpdate_ = hasUpdate;
    settings_->setLabel(hasUpdate ? QStringLiteral("Settings — update available")
                                  : QStringLiteral("Settings"));
    settings_->setShowDot(hasUpdate);
}

void NavRail::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), background());
}

} // namespace workspace
