/*
 * Paints a chart frame back to front onto one canvas. ChartPainter::paint fills the panel and axis
 * backgrounds, then has layoutFrame turn size, scroll and zoom into a PaintFrame, which the later
 * steps read for their coordinates; without one, the frame ends at the backgrounds. Overlays,
 * alerts, front drawings, orders and trades go through an IndicatorLayer, whose destructor blends
 * them onto the canvas, so its scope must close while the price clip is still set. Text
 * measurements for axis badges outlive a frame in a table per thread.
 */
#include "phone_chart/chart_painter.h"
#include "chart/chart_paint_kit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace phone_chart {

namespace {

// Qt's default square cap would carry a line half its width past both ends; a flat cap stops it
// exactly at its end points, so a wick spans high to low and no more.
QPen flatPen(const QColor& colour, double width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// A badge's text as shown (elided to fit) and its width.
struct BadgeText {
    QString shown;
    double width = 0;
};

// The badges' font and what their texts measure, kept across frames: a frame shows a few dozen
// badges whose prices rarely change, and resolving the font and shaping each text twice to
// measure it cost more than drawing it. Per thread, since frames are painted on whichever pool
// thread is free; bounded, and dropped whole when the font, the room or the table's size
// changes.
class BadgeTexts {
public:
    // The returned reference points into the table, and a later call may clear or rehash it, so a
    // caller that keeps the result past the next call must copy it.
    const BadgeText& get(const QFont& font, const QString& text, double maxWidth) {
        // The size is tested before the lookup, so once 256 texts are held the next call clears
        // them even if its own text is among them.
        if (!metrics_ || font_ != font || maxWidth_ != maxWidth || texts_.size() >= 256) {
            // A change of width alone invalidates the elided texts but not the metrics, so the
            // costlier font lookup is repeated just for a new font.
            if (!metrics_ || font_ != font) {
                font_ = font;
                metrics_.emplace(font_);
            }
            maxWidth_ = maxWidth;
            texts_.clear();
        }
        auto it = texts_.constFind(text);
        if (it == texts_.constEnd()) {
            BadgeText measured;
            measured.shown = metrics_->elidedText(text, Qt::ElideRight, maxWidth);
            // Held to the room given, so a badge sized from this width stays within its axis
            // whatever the elided text measures.
            measured.width = std::min(metrics_->horizontalAdvance(measured.shown), maxWidth);
            it = texts_.insert(text, measured);
        }
        return *it;
    }

private:
    QFont font_;
    std::optional<QFontMetricsF> metrics_;
    double maxWidth_ = 0;
    QHash<QString, BadgeText> texts_;
};

BadgeTexts& badgeTexts() {
    thread_local BadgeTexts texts;
    return texts;
}

} // namespace

// Maps the device rectangle back through the world transform, giving what can be seen in the
// caller's own coordinates: under a world scale of 2, a device 800 wide shows 400 units. Without a
// device the result is empty, which callers treat as nothing to draw.
QRectF visibleArea(const QPainter& canvas) {
    const QPaintDevice* device = canvas.device();
    if (!device)
        return {};
    // An image reports its size in device pixels: an upper bound of its logical size.
    QRectF area =
        canvas.worldTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    // Qt reports the clip in logical coordinates too, so both rectangles can be intersected
    // directly.
    if (canvas.hasClipping())
        area &= canvas.clipBoundingRect();
    return area;
}

// Chooses between painting straight through, a throwaway image and a real offscreen layer. An
// opacity that is not a number counts as 0, since a clamp would let it pass.
IndicatorLayer::IndicatorLayer(QPainter& canvas, const QRectF& panel, double opacity)
    : canvas_(canvas)
    , opacity_(std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0)) {
    if (opacity_ >= 1.0) {
        target_ = &canvas_; // compositing at full opacity is painting straight through
        return;
    }
    // In canvas coordinates after the world transform, so the image covers just the visible part
    // of the panel, however large or zoomed the panel is.
    const QRectF bound = canvas_.worldTransform().mapRect(panel & visibleArea(canvas_));
    if (bound.isEmpty() || !std::isfinite(bound.left()) || !std::isfinite(bound.top()) ||
        !std::isfinite(bound.width()) || !std::isfinite(bound.height())) {
        opacity_ = 0; // nothing of the layer can show; it is painted and dropped
        // Callers paint without asking whether the layer shows, so they still need an active
        // painter; one pixel is enough for that.
        image_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        layer_.begin(&image_);
        target_ = &layer_;
        return;
    }
    // Rounded outwards to whole units, so content on a fractional edge is kept and the image goes
    // back at a whole offset: 0.5 to 10.2 becomes 0 to 11.
    const QRect box = bound.toAlignedRect();
    const qreal dpr = canvas_.device() ? canvas_.device()->devicePixelRatio() : 1.0;
    origin_ = box.topLeft();
    image_ = QImage(box.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter begins, so that it works in logical px while the image holds device
    // pixels.
    image_.setDevicePixelRatio(dpr);
    // A new QImage has undefined pixels; without this fill they would be blended onto the canvas.
    image_.fill(Qt::transparent);
    layer_.begin(&image_);
    layer_.setRenderHints(canvas_.renderHints());
    layer_.setFont(canvas_.font());
    // The canvas's mapping, then a shift by the image's corner: with the corner at (100, 40), a
    // point that falls at (130, 50) on the canvas lands at (30, 10) here.
    layer_.setWorldTransform(canvas_.worldTransform() *
                             QTransform::fromTranslate(-origin_.x(), -origin_.y()));
    layer_.setClipRect(panel);
    target_ = &layer_;
}

// The layer reaches the canvas here, under the clip and opacity the canvas has at this moment.
IndicatorLayer::~IndicatorLayer() {
    if (target_ == &canvas_)
        return;
    // Painting has to end before the image is drawn from.
    layer_.end();
    // Reached both by a layer out of view and by one whose requested opacity is 0 or not a number.
    if (opacity_ <= 0.0)
        return;
    canvas_.save();
    // The image already contains the world transform, and its origin is in canvas units; keeping
    // the transform would apply it twice.
    canvas_.resetTransform();
    // Multiplied rather than replaced: a canvas at 0.5 with a layer at 0.4 blends at 0.2.
    canvas_.setOpacity(canvas_.opacity() * opacity_);
    canvas_.drawImage(QPointF(origin_), image_);
    canvas_.restore();
}

ChartPainter::ChartPainter(ChartPainterInputs inputs)
    : in_(std::move(inputs)) {}

void ChartPainter::paint(QPainter& canvas, const QSizeF& size) const {
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()))
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // The panels are split here separately from the frame, so a chart with no candles still shows
    // its backgrounds.
    paintBackgrounds(canvas, size, splitPanels(size));
    std::optional<PaintFrame> frame = layoutFrame(size);
    if (!frame) {
        canvas.restore();
        return;
    }
    PaintFrame& fr = *frame;

    // Must follow the backgrounds directly: the grid colour is mixed in advance with the bare
    // panel fill.
    paintGridAndShift(canvas, fr);
    paintToolPreview(canvas, fr);

    // This inner save confines the price clip to the drawings and candles; the axes and sub-panels
    // below are painted after it is lifted.
    canvas.save();
    canvas.setClipRect(fr.P);
    paintBackDrawings(canvas, fr);
    paintCandles(canvas, fr);
    {
        // Everything in this block is blended as one image, so items that overlap do not each show
        // through at part opacity. The block ends before the restore, while the clip still holds.
        IndicatorLayer layer(canvas, fr.P, in_.indicatorOpacity);
        QPainter& p = layer.painter();
        paintOverlays(p, fr);
        paintAlerts(p, fr);
        paintFrontDrawings(p, fr);
        paintOrdersAndTrades(p, fr);
    }
    canvas.restore();

    paintAxes(canvas, fr);
    paintSubPanels(canvas, fr);
    canvas.restore();
}

SubPanels ChartPainter::subPanels() const {
    // Matched by position to the fields of SubPanels. All are bools, so a changed order would
    // still compile and switch on the wrong panels.
    return {in_.rsiOn, in_.stochOn, in_.macdOn, in_.atrOn, in_.adxOn, in_.willROn};
}

PanelRects ChartPainter::splitPanels(const QSizeF& size) const {
    return geometry::splitPanels(size, subPanels(), in_.subPanelFraction);
}

// The strip right of the price panel: on a canvas 400 wide it runs from 336 to 400.
QRectF ChartPainter::priceScale(const QSizeF& size, const QRectF& price) {
    return QRectF(QPointF(size.width() - priceAxisWidth, price.top()),
                  QPointF(size.width(), price.bottom()));
}

// Stops where the price axis begins, so the bottom right corner keeps the main background.
QRectF ChartPainter::timeScale(const QSizeF& size) const {
    return QRectF(QPointF(0, size.height() - timeAxisHeight),
                  QPointF(size.width() - priceAxisWidth, size.height()));
}

std::optional<PaintFrame> ChartPainter::layoutFrame(const QSizeF& size) const {
    PaintFrame fr;
    fr.size = size;
    fr.panels = splitPanels(size);
    fr.P = fr.panels.price;
    fr.A = priceScale(size, fr.P);
    fr.T = timeScale(size);

    if (!std::isfinite(size.width()) || !std::isfinite(size.height()))
        return std::nullopt;
    const auto window =
        geometry::priceWindow(in_.candles, fr.P, in_.scroll, in_.barWidth, in_.priceZoom);
    // No candles, an unusable bar width or prices without a finite range end here, so the painting
    // steps after this need not handle them.
    if (!window)
        return std::nullopt;
    fr.barWidth = in_.barWidth;
    fr.scroll = in_.scroll;
    fr.f = window->first;
    // Inclusive, so loops over the candles run up to and including it.
    fr.l = window->last;
    fr.lo = window->lo;
    fr.hi = window->hi;
    return fr;
}

void ChartPainter::paintBackgrounds(QPainter& canvas, const QSizeF& size,
                                    const PanelRects& panels) const {
    const ChartPalette& pal = in_.palette;
    // Covers the whole canvas first, so gaps between the panels and scales are filled as well.
    canvas.fillRect(QRectF(QPointF(0, 0), size), pal.bgMain);
    canvas.fillRect(panels.price, pal.bgMain);
    canvas.fillRect(priceScale(size, panels.price), pal.bgScale);
    canvas.fillRect(timeScale(size), pal.bgScale);
    for (const std::optional<QRectF>* sub :
         {&panels.rsi, &panels.stoch, &panels.macd, &panels.atr, &panels.adx, &panels.willR}) {
        if (*sub)
            canvas.fillRect(**sub, pal.bgMain);
    }
}

void ChartPainter::paintGridAndShift(QPainter& canvas, const PaintFrame& fr) const {
    const ChartPalette& pal = in_.palette;
    const QRectF& P = fr.P;
    if (in_.showGrid) {
        // Fixed to the panel's edges: the grid neither scrolls nor follows the labels. Only the
        // lines on the visible part of the canvas are made, however large the panel.
        const QRectF seen = visibleArea(canvas) & P;
        QVector<QLineF> lines;
        if (!seen.isEmpty()) {
            // The first multiple of 120 from the panel's left edge that is in view: a view
            // starting 250 px in gives ceil(2.08) = 3, so the first line is at 360.
            const double firstX = P.left() + 120 * std::ceil((seen.left() - P.left()) / 120);
            for (double x = firstX; x < P.right() && x <= seen.right(); x += 120)
                lines.append(QLineF(x, P.top(), x, P.bottom()));
            const double firstY = P.top() + 90 * std::ceil((seen.top() - P.top()) / 90);
            for (double y = firstY; y < P.bottom() && y <= seen.bottom(); y += 90)
                lines.append(QLineF(P.left(), y, P.right(), y));
        }
        // A 1 px line with flat ends covers exactly this rectangle. Nothing but the opaque
        // panel fill lies under the grid yet, so the translucent grid colour can be blended
        // with it once here: filling with an opaque colour is many times faster than
        // blending a translucent one on every row of a vertical line.
        QColor colour = pal.grid;
        // With a translucent panel fill the final colour depends on what lies beneath it, so the
        // grid colour is then left to ordinary blending.
        if (pal.bgMain.alpha() == 255 && pal.grid.alpha() < 255) {
            const double a = pal.grid.alphaF();
            const auto mix = [a](double top, double under) { return top * a + under * (1 - a); };
            colour = QColor::fromRgbF(float(mix(pal.grid.redF(), pal.bgMain.redF())),
                                      float(mix(pal.grid.greenF(), pal.bgMain.greenF())),
                                      float(mix(pal.grid.blueF(), pal.bgMain.blueF())));
        }
        for (const QLineF& line : lines) {
            // A vertical line has no horizontal extent; at x = 120 it becomes a band from 119.5 to
            // 120.5.
            const QRectF band = line.dx() == 0 ? QRectF(line.x1() - 0.5, line.y1(), 1, line.dy())
                                               : QRectF(line.x1(), line.y1() - 0.5, line.dx(), 1);
            canvas.fillRect(band, colour);
        }
    }

    // The shift triangle marks where the empty space right of the newest candle begins.
    const double x = P.right() - in_.rightShift;
    if (std::isfinite(x)) {
        // The tip points up, 4 px below the top of the time scale, over a base 14 px wide.
        const double top = fr.T.top();
        const QPolygonF triangle{QPointF(x, top + 4), QPointF(x - 7, top + 16),
                                 QPointF(x + 7, top + 16)};
        canvas.setPen(flatPen(withOpacity(Qt::black, 0.35), 1));
        canvas.setBrush(withOpacity(pal.text, 0.7));
        canvas.drawPolygon(triangle);
        canvas.setBrush(Qt::NoBrush);
    }
}

void ChartPainter::paintCandles(QPainter& canvas, const PaintFrame& fr) const {
    const ChartPalette& pal = in_.palette;
    const double bw = fr.barWidth;
    const QPen bullWick = flatPen(withOpacity(pal.bull, 0.7), 1);
    const QPen bearWick = flatPen(withOpacity(pal.bear, 0.7), 1);
    std::optional<bool> penRising; // the pen is switched only when the colour changes
    for (int k = fr.f; k <= fr.l; ++k) {
        const CandleX& c = in_.candles[k];
        // The same mapping by which the window chose its candles: with bars of 8 and a scroll of
        // 300 the first index is 37, whose slot starts at -4 and is cut by the price clip.
        const double x0 = fr.P.left() + k * bw - fr.scroll;
        const double centre = x0 + bw * 0.5;
        const double yOpen = fr.yOf(c.open);
        const double yClose = fr.yOf(c.close);
        // The price window checks lows and highs but not opens and closes, so a candle lacking one
        // of these is skipped whole.
        if (!std::isfinite(x0) || !std::isfinite(yOpen) || !std::isfinite(yClose))
            continue;
        const bool rising = c.close >= c.open;
        // An empty optional differs from both true and false, so the first candle drawn sets the
        // pen.
        if (penRising != rising) {
            canvas.setPen(rising ? bullWick : bearWick);
            penRising = rising;
        }
        canvas.drawLine(QLineF(centre, fr.yOf(c.high), centre, fr.yOf(c.low)));
        const double top = std::min(yOpen, yClose);
        // At least 1 px high, so a candle that closes where it opened still shows a body: 200 to
        // 201.
        const double bottom = std::max(std::max(yOpen, yClose), top + 1);
        // The body takes the middle 80% of the slot, painted over the wick: a slot of 10 starting
        // at 100 gives 101 to 109.
        canvas.fillRect(QRectF(QPointF(x0 + 0.1 * bw, top), QPointF(x0 + 0.9 * bw, bottom)),
                        rising ? pal.bull : pal.bear);
    }
}

void ChartPainter::drawBigHandle(QPainter& canvas, const QPointF& centre, const QColor& colour) {
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(withOpacity(colour, 0.18));
    canvas.drawEllipse(centre, 12, 12);
    canvas.setBrush(colour);
    canvas.drawEllipse(centre, 6.5, 6.5);
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(flatPen(Qt::white, 1.5));
    // The outline straddles the disc's edge, covering radii 5.75 to 7.25; the brush was cleared so
    // that it does not fill the disc again.
    canvas.drawEllipse(centre, 6.5, 6.5);
    canvas.restore();
}

void ChartPainter::shadowRRect(QPainter& canvas, const QRectF& badge, double radius,
                               const QColor& colour) {
    QPainterPath shape;
    shape.addRoundedRect(badge.translated(0, 2), radius, radius);
    // The shape is offset 2 px down and the blur reaches three sigmas, 30 px, around it. With no
    // pen and a solid brush, just the coverage is blurred, and badges of equal size and colour can
    // share one cached image.
    paintBlurred(canvas, shape, Qt::NoPen, withOpacity(colour, 0.35), 10);
}

void ChartPainter::drawAxisBadge(const QRectF& axis, QPainter& canvas, const QColor& fill,
                                 const QString& text, double y, double opacity) const {
    if (!std::isfinite(y))
        return;
    QFont font = canvas.font();
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    // An axis 64 wide leaves 54 for the text.
    const double maxTextWidth = std::max(axis.width() - 10, 0.0);
    // Copied: the table may drop its entries on the next badge.
    const BadgeText measured = badgeTexts().get(font, text, maxTextWidth);
    const QString& shown = measured.shown;
    const double textWidth = measured.width;

    // Padding of 7 on each side shrinks for long texts: a text of 30 gives 44, while one of 54 is
    // held to 56.
    const double bw = std::min(axis.width() - 8, textWidth + 14);
    const double bh = 20;
    const double left = axis.left() + (axis.width() - bw) / 2;
    // Centred on y but kept 2 px inside the axis. On an axis from 8 to 500, y = 495 gives 478 and
    // y = 0 gives 10; on one too short for both limits, the top limit wins.
    const double top = std::max(std::min(y - 10, axis.bottom() - 22), axis.top() + 2);
    const QRectF badge(left, top, bw, bh);
    const double radius = 6;

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // A faded badge first gets a base in the axis background colour, drawn before the opacity is
    // lowered, so that scale labels beneath do not show through.
    if (opacity < 1) {
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(withOpacity(in_.palette.bgScale, 1));
        canvas.drawRoundedRect(badge, radius, radius);
        canvas.setOpacity(canvas.opacity() * opacity);
    }
    // Drawn before the fill, which covers its middle and leaves the glow around the edges.
    shadowRRect(canvas, badge, radius, fill);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(withOpacity(fill, 0.92));
    canvas.drawRoundedRect(badge, radius, radius);
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(flatPen(withOpacity(Qt::white, 0.12), 1));
    canvas.drawRoundedRect(badge, radius, radius);
    canvas.setFont(font);
    // The axis text colour where it reads on the fill, else the theme's text or background one.
    const QColor bg = withOpacity(in_.palette.bgScale, 1);
    // Judged against the fill as it looks over the axis background, since at 0.92 some of that
    // background shows through.
    canvas.setPen(chart::paint::textOnFill(in_.palette.textAxis,
                                           chart::paint::flatten(withOpacity(fill, 0.92), bg),
                                           withOpacity(in_.palette.text, 1), bg));
    canvas.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, shown);
    canvas.restore();
}

} // namespace phone_chart
