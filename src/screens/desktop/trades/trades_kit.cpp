/*
 * Keeps one press from sending an order twice, has the panes read their lists again after an
 * unclear outcome, and draws the small icons, dialog card and text buttons that the trades screens
 * share. GestureGuard runs from begin() through finish() and a settle timer, and emits changed()
 * when one of its two flags moves. Panes register a reading function in one process-wide list,
 * which reReadTrading() walks after nudging the providers. Icons all go through paintGlyph(),
 * which GlyphView calls with the glyph it holds at that moment.
 */
#include "screens/desktop/trades/trades_kit.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "providers/desktop_account_state.h"
#include "providers/desktop_trading_streams.h"
#include "providers/market_providers.h"
#include "state/poll_clock.h"
#include "state/provider_scope.h"
#include "widgets/line_icons.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <vector>

namespace trades_kit {

// ---------------------------------------------------------------------------------------------
// One gesture, one action

GestureGuard::GestureGuard(QObject* parent)
    : QObject(parent) {}

// Two flags block a press: `busy_` lasts until finish(), `settling_` until the timer fires. With
// an interval of 400 ms, an action that ends after 150 ms leaves the guard blocked until 400 ms,
// and one that ends after 900 ms leaves it blocked until 900 ms. A caller that gets true must call
// finish() on every way out, failures included, or no later press gets through.
bool GestureGuard::begin() {
    if (isBlocked())
        return false;
    busy_ = true;
    settling_ = true;
    // Drops the timer of an earlier press before a new one takes its place. Deleting null is
    // harmless, and the QPointer turns null by itself when the timer object goes.
    delete settleTimer_;
    const auto interval =
        std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    settleTimer_ = state::PollClock::current().after(this, interval, [this] {
        settling_ = false;
        emit changed();
    });
    // Emitted after both flags are set, so a slot that asks isBlocked() already gets true.
    emit changed();
    return true;
}

// Ends the action but leaves `settling_` alone, so the guard may still be blocked afterwards. A
// second call, or one without a begin() that succeeded, does nothing and emits nothing.
void GestureGuard::finish() {
    if (!busy_)
        return;
    busy_ = false;
    emit changed();
}

namespace {

struct ReReader {
    QPointer<QObject> owner;
    std::function<QCoro::Task<>()> reRead;
};

std::vector<ReReader>& reReaders() {
    // Built on first use and shared by the whole process. An entry whose owner has died stays in
    // it until the next reReadTrading() sweeps it out.
    static std::vector<ReReader> list;
    return list;
}

} // namespace

void addReReader(QObject* owner, std::function<QCoro::Task<>()> reRead) {
    // Nothing looks for duplicates here: an owner that registers twice has both functions run.
    reReaders().push_back({owner, std::move(reRead)});
}

QCoro::Task<> reReadTrading() {
    // Without a provider scope there are no streams to nudge, but the registered panes are still
    // read.
    if (state::ProviderScope::hasCurrent()) {
        auto& scope = state::ProviderScope::current();
        scope.notifier(desktopTradesRefreshTrigger).bump();
        scope.notifier(desktopPendingsRefreshTrigger).bump();
        scope.invalidate(userAccountsProvider);
    }
    auto& list = reReaders();
    std::erase_if(list, [](const ReReader& r) { return r.owner.isNull(); });
    // A copy: a pane may come or go while another one reads.
    const std::vector<ReReader> now = list;
    // The panes are read one after another, in the order they registered, and the task ends after
    // the last. The owner is tested again before each call because it may have been destroyed
    // while an earlier read was awaited.
    for (const ReReader& r : now) {
        if (r.owner)
            co_await r.reRead();
    }
}

VolumeLimits volumeLimitsOf(const QString& symbol) {
    // Without a scope there is no details record to ask for, so the default limits apply.
    if (!state::ProviderScope::hasCurrent())
        return {};
    return volumeLimits(
        state::ProviderScope::current().notifier(instrumentDetailsProvider).want(symbol));
}

// ---------------------------------------------------------------------------------------------
// Glyphs

void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color) {
    const line_icons::IconGrid grid(p, box, color, 2.0);
    switch (glyph) {
    case Glyph::edit: {
        QPainterPath pen;
        pen.moveTo(4, 20);
        pen.lineTo(4.8, 16);
        pen.lineTo(15.5, 5.3);
        pen.lineTo(18.7, 8.5);
        pen.lineTo(8, 19.2);
        pen.closeSubpath();
        p.drawPath(pen);
        p.drawLine(QPointF(13.5, 7.3), QPointF(16.7, 10.5));
        break;
    }
    case Glyph::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Glyph::trash: {
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawLine(QPointF(9.5, 6.5), QPointF(10, 4));
        p.drawLine(QPointF(10, 4), QPointF(14, 4));
        p.drawLine(QPointF(14, 4), QPointF(14.5, 6.5));
        QPainterPath bin;
        bin.moveTo(6, 6.5);
        bin.lineTo(7, 20);
        bin.lineTo(17, 20);
        bin.lineTo(18, 6.5);
        p.drawPath(bin);
        p.drawLine(QPointF(10, 10), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 10), QPointF(14, 16.5));
        break;
    }
    case Glyph::inbox: {
        QPainterPath tray;
        tray.moveTo(3, 13);
        tray.lineTo(6, 5);
        tray.lineTo(18, 5);
        tray.lineTo(21, 13);
        tray.lineTo(21, 19);
        tray.lineTo(3, 19);
        tray.closeSubpath();
        p.drawPath(tray);
        QPainterPath slot;
        slot.moveTo(3, 13);
        slot.lineTo(8, 13);
        slot.lineTo(9.5, 15.5);
        slot.lineTo(14.5, 15.5);
        slot.lineTo(16, 13);
        slot.lineTo(21, 13);
        p.drawPath(slot);
        break;
    }
    case Glyph::wifiOff: {
        // Qt counts arc angles in sixteenths of a degree from three o'clock, so this runs from 45°
        // to 135°, the top quarter of a circle. Both arcs share the centre (12, 16), with radii 10
        // and 6.
        p.drawArc(QRectF(2, 6, 20, 20), 45 * 16, 90 * 16);
        p.drawArc(QRectF(6, 10, 12, 12), 45 * 16, 90 * 16);
        p.drawPoint(QPointF(12, 19));
        p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    }
    case Glyph::trendingUp:
    case Glyph::trendingDown: {
        QPainter::RenderHints hints = p.renderHints();
        if (glyph == Glyph::trendingDown) {
            // Mirrors the rising arrow top to bottom within the 24-unit square, since y becomes 24
            // - y: the start (3, 17) lands on (3, 7) and the tip (21, 7) on (21, 17). The
            // translation has to come before the scale.
            p.translate(0, 24);
            p.scale(1, -1);
        }
        QPainterPath line;
        line.moveTo(3, 17);
        line.lineTo(9, 11);
        line.lineTo(13, 15);
        line.lineTo(21, 7);
        p.drawPath(line);
        QPainterPath head;
        head.moveTo(15, 7);
        head.lineTo(21, 7);
        head.lineTo(21, 13);
        p.drawPath(head);
        p.setRenderHints(hints);
        break;
    }
    case Glyph::closeFullscreen: {
        // Four corners pointing inwards.
        p.drawLine(QPointF(4, 10), QPointF(10, 10));
        p.drawLine(QPointF(10, 10), QPointF(10, 4));
        p.drawLine(QPointF(14, 4), QPointF(14, 10));
        p.drawLine(QPointF(14, 10), QPointF(20, 10));
        p.drawLine(QPointF(4, 14), QPointF(10, 14));
        p.drawLine(QPointF(10, 14), QPointF(10, 20));
        p.drawLine(QPointF(14, 20), QPointF(14, 14));
        p.drawLine(QPointF(14, 14), QPointF(20, 14));
        break;
    }
    case Glyph::chevronRight: {
        QPainterPath v;
        v.moveTo(9, 6);
        v.lineTo(15, 12);
        v.lineTo(9, 18);
        p.drawPath(v);
        break;
    }
    }
}

GlyphView::GlyphView(Glyph glyph, int size, ui_kit::ColorOf color, QWidget* parent)
    : IconWidget(size, std::move(color), parent)
    , glyph_(glyph) {}

void GlyphView::setGlyph(Glyph glyph) {
    glyph_ = glyph;
    update();
}

void GlyphView::paintIcon(QPainter& p, const QRectF& box, const QColor& color) {
    paintGlyph(p, glyph_, box, color);
}

// ---------------------------------------------------------------------------------------------
// The dialogs' surface

namespace {
constexpr double kBarrierOpacity = 0.54;
} // namespace

ModalSurface* openModal(QWidget* context, QWidget* content, int maxWidth, qreal radius) {
    ui_kit::DialogFrame frame;
    frame.radius = radius;
    frame.border = ui_kit::slotColor(&AppColors::border);
    frame.shadowRings = 8;
    frame.shadowAlpha = 8;
    frame.minWidth = 200;
    frame.minHeight = 0;
    frame.verticalMargin = 32;
    frame.scrolls = false;
    frame.restoresFocus = false;
    return new ModalSurface(
        context, content,
        {ui_kit::DialogPlacement::centred, maxWidth, kBarrierOpacity, std::move(frame)});
}

// ---------------------------------------------------------------------------------------------
// TextButton

TextButton::TextButton(const QString& text, ui_kit::ColorOf color, bool filled, QWidget* parent,
                       int fontPx, qreal radius)
    : HoverButton(parent)
    , color_(std::move(color))
    , filled_(filled)
    , fontPx_(fontPx)
    , radius_(radius) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFont(AppTheme::font(fontPx_, filled ? QFont::DemiBold : QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TextButton::sizeHint() const {
    const QFontMetrics fm(font());
    // Leaves 14 pixels either side of the text and never goes below 32 in height: a font 15 high
    // gives 29, raised to 32, while one 20 high gives 34.
    return {fm.horizontalAdvance(text()) + 28, std::max(32, fm.height() + 14)};
}

void TextButton::paintEvent(QPaintEvent*) {
    // Asked for at each paint instead of stored, so the next repaint after a theme change uses the
    // new colour.
    const QColor color = color_(AppColors::current());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (filled_) {
        p.setBrush(isHovered() ? color.lighter(112) : color);
        p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    } else if (isHovered()) {
        p.setBrush(withOpacity(color, 0.1));
        p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }
    p.setFont(font());
    p.setPen(filled_ ? QColor(Qt::white) : color);
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace trades_kit
