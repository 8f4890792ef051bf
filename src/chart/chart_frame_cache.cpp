#include "chart/chart_frame_cache.h"

#include "chart/chart_lines.h"
#include "chart/chart_paint_kit.h"
#include "chart/drawing_painter.h"

#include <QMutex>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace chart {

namespace {

// Room around what a quote moves: pen widths, antialiasing and the joins of the indicator lines
// at the candle before the newest, with a device pixel ratio's rounding on top.
constexpr double kDamageMargin = 8;
// How much wider than its part the column is painted, for the shades at a clip's edge.
constexpr int kPartMargin = 4;
// Rows of the column closer than this share one part: a pass over the layers costs more than
// painting the rows between.
constexpr double kPartGap = 48;
// Room around an axis tag: its outline's stroke and a device pixel ratio's rounding.
constexpr double kTagMargin = 3;
// The rows at the top of the plot the crosshair's tooltip takes, with room to spare.
constexpr int kTooltipBand = 48;

// Frame-sized images given back by caches that went, for the next cache of the same size: a new
// chart window would otherwise take fresh pages for its frame, each of which faults on its
// first touch, which costs more than painting the frame. A few are kept, the newest last.
constexpr std::size_t kSpareImages = 3;

QMutex& spareLock() {
    static QMutex lock;
    return lock;
}

std::vector<QImage>& spareImages() {
    static std::vector<QImage> images;
    return images;
}

// `image` as an image of `pixels`: kept when it has that size, else a spare one of that size or
// a new one.
void fitImage(QImage& image, QSize pixels) {
    if (image.size() == pixels)
        return;
    {
        const QMutexLocker locker(&spareLock());
        auto& spare = spareImages();
        const auto it = std::find_if(spare.rbegin(), spare.rend(),
                                     [pixels](const QImage& i) { return i.size() == pixels; });
        if (it != spare.rend()) {
            image = std::move(*it);
            spare.erase(std::next(it).base());
            return;
        }
    }
    image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
}

void giveBack(QImage& image) {
    if (image.isNull())
        return;
    const QMutexLocker locker(&spareLock());
    auto& spare = spareImages();
    spare.push_back(std::move(image));
    if (spare.size() > kSpareImages)
        spare.erase(spare.begin());
    image = QImage();
}

// A pixel at two far corners of the plot, for a clip of several parts (see damageBetween).
QList<QRect> plotCorners(const QRectF& plot) {
    const int right = int(std::floor(plot.right())) - 1;
    const int bottom = int(std::ceil(plot.bottom())) - 1;
    if (right < 0 || bottom < 0)
        return {};
    return {QRect(0, 0, 1, 1), QRect(right, bottom, 1, 1)};
}

bool samePalette(const ChartPaintInputs& a, const ChartPaintInputs& b) {
    return a.palette == b.palette || a.colors() == b.colors();
}

bool sameDrawingList(const Drawings& a, const Drawings& b) {
    return a == b || sameDrawings(a, b);
}

// Everything below the crosshair but the data lists and the live prices. Lists compare by
// identity first (Qt's lists share their data while unchanged) and by value when a caller
// rebuilt an equal list.
bool sameFrameBesidesDrawings(const ChartPaintInputs& a, const ChartPaintInputs& b) {
    return a.coords == b.coords && a.digits == b.digits && a.tfSeconds == b.tfSeconds &&
           a.chartType == b.chartType && a.gridOn == b.gridOn && a.bidAskLine == b.bidAskLine &&
           a.crosshair == b.crosshair && a.ghostBadges == b.ghostBadges &&
           a.selectedTradeId == b.selectedTradeId && a.pendingAnchor == b.pendingAnchor &&
           samePalette(a, b) && a.tradeLines == b.tradeLines && a.ghostHandles == b.ghostHandles &&
           a.alertLines == b.alertLines;
}

bool sameFrame(const ChartPaintInputs& a, const ChartPaintInputs& b) {
    return sameFrameBesidesDrawings(a, b) && a.selectedDrawingId == b.selectedDrawingId &&
           sameDrawingList(a.drawings, b.drawings);
}

bool selected(const ChartPaintInputs& in, const DrawingPtr& d) {
    return d && in.selectedDrawingId && d->id() == *in.selectedDrawingId;
}

bool sameLists(const ChartPaintInputs& a, const ChartPaintInputs& b) {
    return a.candles == b.candles && a.overlaySeries == b.overlaySeries &&
           a.panelSeries == b.panelSeries;
}

bool samePrices(const ChartPaintInputs& a, const ChartPaintInputs& b) {
    return a.lastClose == b.lastClose && a.livePrice == b.livePrice && a.ask == b.ask;
}

double bidOf(const ChartPaintInputs& in) {
    return in.livePrice > 0 ? in.livePrice : in.lastClose;
}

} // namespace

QRegion ChartFrameCache::quoteDamage(const ChartPaintInputs& before, const ChartPaintInputs& after,
                                     const ChartCoords& c, QSizeF size, qreal dpr) {
    QRegion damage;
    for (const QRect& r :
         damageBetween(before, after, tailOf(before), panelScales(before, c), c, size, dpr))
        damage += r;
    return damage;
}

std::optional<ChartFrameCache::QuoteTail> ChartFrameCache::tailOf(const ChartPaintInputs& in) {
    const qsizetype n = in.candles.size();
    if (n == 0)
        return std::nullopt;
    const qsizetype first = std::max<qsizetype>(n - 3, 0);
    QuoteTail tail;
    // A quote asks for the tail of its frame: its few short lists are allocated once.
    tail.groups.reserve(1 + 3 * in.overlaySeries.size());
    const DCandle& newest = in.candles[n - 1];
    switch (in.chartType) {
    case ChartType::candles:
        tail.groups.append({newest.open, newest.high, newest.low, newest.close});
        break;
    case ChartType::line:
    case ChartType::area: {
        QList<double> closes;
        closes.reserve(n - first);
        for (qsizetype i = first; i < n; ++i)
            closes.append(in.candles[i].close);
        tail.groups.append(closes);
        if (in.chartType == ChartType::area)
            tail.toBottom = 0;
        break;
    }
    case ChartType::heikinAshi:
        // Its newest bar opens where the whole history before it leads.
        return std::nullopt;
    }
    for (const IndicatorSeries& s : in.overlaySeries) {
        for (const IndicatorValues* values : {&s.mainValues, &s.secondValues, &s.thirdValues}) {
            QList<double> line;
            line.reserve(n - first);
            for (qsizetype i = first; i < std::min(n, values->size()); ++i) {
                if (const std::optional<double>& v = values->at(i))
                    line.append(*v);
            }
            tail.groups.append(line);
        }
    }
    return tail;
}

namespace {

// The rows of the plot the tails' groups reach, before and after, merged where they meet; none
// when some price has no place on the plot.
std::optional<QList<std::pair<double, double>>> tailRows(const QList<QList<double>>& was,
                                                         const QList<QList<double>>& now,
                                                         int toBottom, const ChartCoords& c) {
    if (was.size() != now.size())
        return std::nullopt;
    const QRectF plot = c.plotRect();
    QList<std::pair<double, double>> rows;
    for (qsizetype g = 0; g < now.size(); ++g) {
        double top = plot.bottom(), bottom = plot.top();
        for (const QList<double>* group : {&was[g], &now[g]}) {
            for (const double price : *group) {
                const double y = c.priceToY(price);
                if (!std::isfinite(y))
                    return std::nullopt;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (g == toBottom)
            bottom = plot.bottom();
        top = std::max(top - kDamageMargin, plot.top());
        bottom = std::min(bottom + kDamageMargin, plot.bottom());
        if (bottom > top)
            rows.append({top, bottom});
    }
    std::sort(rows.begin(), rows.end());
    QList<std::pair<double, double>> merged;
    for (const auto& row : rows) {
        if (!merged.isEmpty() && row.first <= merged.last().second + kPartGap)
            merged.last().second = std::max(merged.last().second, row.second);
        else
            merged.append(row);
    }
    return merged;
}

} // namespace

QList<QRect> ChartFrameCache::damageBetween(const ChartPaintInputs& before,
                                            const ChartPaintInputs& after,
                                            const std::optional<QuoteTail>& wasTail,
                                            const QList<PanelScale>& wasScales,
                                            const ChartCoords& c, QSizeF size, qreal dpr,
                                            QList<QRect>* underLivePrices) {
    const double width = size.width(), height = size.height();
    const QRectF plot = c.plotRect();
    const auto band = [&](double left, double top, double right, double bottom) {
        if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) ||
            !std::isfinite(bottom))
            return QRect(0, 0, int(std::ceil(width)), int(std::ceil(height)));
        const double l = std::clamp(left, 0.0, width), r = std::clamp(right, 0.0, width);
        const double t = std::clamp(top, 0.0, height), b = std::clamp(bottom, 0.0, height);
        return QRect(QPoint(int(std::floor(l)), int(std::floor(t))),
                     QPoint(int(std::ceil(r)), int(std::ceil(b))))
            .adjusted(0, 0, -1, -1)
            .normalized();
    };
    QList<QRect> damage;
    // The price axis starts at the plot's edge, where nothing of the plot reaches across. Of it
    // a quote changes the live tags, and the other tags they push aside: each tag that moved,
    // where it was and where it is, across the axis (a long figure may run past the tag). A
    // tag centred at the plot's bottom edge reaches half its height below it, over the time
    // axis.
    const double axisLeft = std::floor(plot.right());
    const QTransform device = QTransform::fromScale(dpr, dpr);
    const LineLabelPlaces was = placeLineLabels(device, before, c);
    const LineLabelPlaces now = placeLineLabels(device, after, c);
    const double tagHalf = axisTagHeight() / 2 + kTagMargin;
    // A tag with a leader reaches into the plot with it too, in a strip that keeps clear of the
    // other tags. The leaders share one strip: a clip of fewer parts is cheaper to paint through.
    QRectF leaders;
    const auto tagRow = [&](double lineY, double centre) {
        if (std::isnan(centre))
            return;
        damage.append(band(axisLeft, centre - tagHalf, width, centre + tagHalf));
        leaders |= leaderReach(plot.right(), lineY, centre);
    };
    const auto movedTags = [&](const QList<double>& wasY, const QList<double>& a,
                               const QList<double>& nowY, const QList<double>& b) {
        if (a.size() != b.size()) {
            for (qsizetype i = 0; i < a.size(); ++i)
                tagRow(wasY[i], a[i]);
            for (qsizetype i = 0; i < b.size(); ++i)
                tagRow(nowY[i], b[i]);
            return;
        }
        for (qsizetype i = 0; i < a.size(); ++i) {
            const bool same = (std::isnan(a[i]) && std::isnan(b[i])) || a[i] == b[i];
            if (!same) {
                tagRow(wasY[i], a[i]);
                tagRow(nowY[i], b[i]);
            }
        }
    };
    movedTags(was.tradeY, was.tradeTag, now.tradeY, now.tradeTag);
    movedTags(was.alertY, was.alertTag, now.alertY, now.alertTag);
    // The live tags show the new prices wherever they are.
    tagRow(was.bidY, was.bidTag);
    tagRow(was.askY, was.askTag);
    tagRow(now.bidY, now.bidTag);
    tagRow(now.askY, now.askTag);
    if (!leaders.isEmpty())
        damage.append(band(leaders.left(), leaders.top(), leaders.right(), leaders.bottom()));
    // The newest candle with the overlay segments of the last two candles, from the highest to
    // the lowest price they showed or show: a stroke's edges bend at its joins, so the join at
    // the candle before the newest moves the segment before it too. Anything the tails cannot
    // bound takes the column's whole height.
    const qsizetype newest = after.candles.size() - 1;
    double left = 0, right = 0;
    if (newest >= 0) {
        const double centre = c.candleCenterX(int(newest));
        const double half = std::max(c.candleWidth / 2, 0.5);
        left = centre - 2 * std::max(c.candleWidth, half) - kDamageMargin;
        right = std::min(centre + half + kDamageMargin, axisLeft);
        std::optional<QList<std::pair<double, double>>> rows;
        const std::optional<QuoteTail> nowTail = tailOf(after);
        if (wasTail && nowTail && wasTail->toBottom == nowTail->toBottom)
            rows = tailRows(wasTail->groups, nowTail->groups, nowTail->toBottom, c);
        if (!rows)
            rows = QList<std::pair<double, double>>{{0.0, height}};
        if (right > left) {
            // The parts under the live prices are painted again each with its own rectangular
            // clip, which costs little however many strokes cross it.
            for (const auto& [top, bottom] : *rows) {
                const QRect part = band(left, top, right, bottom);
                if (part.isEmpty())
                    continue;
                damage.append(part);
                if (underLivePrices)
                    underLivePrices->append(part);
            }
            // A clip of several parts is walked span by span, and Qt's rasteriser cuts a thin
            // line to its bounds before it steps along it: a pixel at the plot's far corners
            // keeps that cut where painting at once makes it.
            damage += plotCorners(plot);
        }
    }
    // The live price lines where they were and where they are, across the plot; lines close
    // together share one band.
    QList<QRect> lines;
    for (const ChartPaintInputs* in : {&before, &after}) {
        for (const std::optional<double> price : {std::optional<double>(bidOf(*in)), in->ask}) {
            if (!price)
                continue;
            const double y = c.priceToY(*price);
            if (std::isfinite(y) && y >= -kDamageMargin && y <= plot.height() + kDamageMargin)
                lines.append(band(0, y - kDamageMargin / 2, axisLeft, y + kDamageMargin / 2));
        }
    }
    std::sort(lines.begin(), lines.end(),
              [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    QList<QRect> merged;
    for (const QRect& line : lines) {
        if (!merged.isEmpty() && line.top() <= merged.last().bottom() + 1)
            merged.last().setBottom(std::max(merged.last().bottom(), line.bottom()));
        else
            merged.append(line);
    }
    damage += merged;
    // The panels lie above the live price lines' layers and nothing under those changes there:
    // their parts are painted over the kept lower layers like the tags. A panel drawn at the
    // scale it had shows the quote in the newest candles' column alone (its lines through the
    // values of the last two, as over the plot); one that rescaled, over its whole row.
    const QList<PanelScale> nowScales = panelScales(after, c);
    bool panelParts = false;
    for (qsizetype i = 0; i < nowScales.size(); ++i) {
        const QRectF panel = indicatorPanelRect(c, int(i));
        const bool sameScale = i < wasScales.size() && wasScales[i] == nowScales[i];
        const QRect part = sameScale && right > left
                               ? band(left, panel.top(), right, panel.bottom())
                               : band(0, panel.top() - 1, width, panel.bottom() + 1);
        if (!part.isEmpty()) {
            damage.append(part);
            panelParts = true;
        }
    }
    // As over the plot, a pixel at the panels' far corner keeps where Qt cuts a thin line.
    if (panelParts) {
        const int bottom = int(std::ceil(plot.bottom() + c.panelsHeight)) - 1;
        const int far = int(std::floor(plot.right())) - 1;
        if (bottom >= 0 && far >= 0)
            damage.append(QRect(far, bottom, 1, 1));
    }
    damage.removeIf([](const QRect& r) { return r.isEmpty(); });
    if (underLivePrices)
        underLivePrices->removeIf([](const QRect& r) { return r.isEmpty(); });
    return damage;
}

std::optional<QRegion> ChartFrameCache::drawingDamage(const ChartPaintInputs& before,
                                                      const ChartPaintInputs& after,
                                                      const ChartCoords& c) {
    if (before.drawings.size() != after.drawings.size())
        return std::nullopt;
    const QRectF plot = c.plotRect();
    QRegion damage;
    for (qsizetype i = 0; i < after.drawings.size(); ++i) {
        const DrawingPtr& was = before.drawings[i];
        const DrawingPtr& now = after.drawings[i];
        const bool same = was == now || (was && now && *was == *now && was->id() == now->id());
        if (same && selected(before, was) == selected(after, now))
            continue;
        for (const DrawingPtr& d : {was, now}) {
            if (!d)
                continue;
            const auto bounds = drawingBounds(*d, after.candles, c, after.digits);
            if (!bounds || !std::isfinite(bounds->left()) || !std::isfinite(bounds->right()) ||
                !std::isfinite(bounds->top()) || !std::isfinite(bounds->bottom()))
                return std::nullopt;
            // Drawings are painted within the plot only.
            const QRectF part = bounds->intersected(plot);
            if (!part.isEmpty())
                damage +=
                    part.toAlignedRect().adjusted(-2, -2, 2, 2).intersected(plot.toAlignedRect());
        }
    }
    return damage;
}

ChartFrameCache::Change ChartFrameCache::changeSince(const ChartPaintInputs& in, QSizeF size,
                                                     qreal dpr) const {
    if (!key_ || image_.isNull() || size_ != size || dpr_ != dpr)
        return Change::other;
    const bool sameDrawn = sameFrame(*key_, in);
    if (!sameDrawn && !sameFrameBesidesDrawings(*key_, in))
        return Change::other;
    bool dataMoved = false;
    if (key_->revisions && in.revisions) {
        if (key_->revisions->history != in.revisions->history)
            return Change::other;
        dataMoved = key_->revisions->newest != in.revisions->newest;
    } else if (key_->revisions || in.revisions || !sameLists(*key_, in)) {
        return Change::other;
    }
    const bool sameData = !dataMoved && samePrices(*key_, in);
    if (!sameDrawn)
        return sameData && keyCandleCount_ == in.candles.size() ? Change::drawings : Change::other;
    if (sameData)
        return Change::none;
    return keyCandleCount_ == in.candles.size() ? Change::quote : Change::other;
}

void ChartFrameCache::keep(const ChartPaintInputs& in, const ChartCoords& coords, QSizeF size,
                           qreal dpr) {
    key_ = in;
    if (in.revisions) {
        // The revisions stand for the lists: holding them would make the owner's next change
        // copy them.
        key_->candles = {};
        key_->overlaySeries = {};
        key_->panelSeries = {};
    }
    keyCandleCount_ = in.candles.size();
    keyTail_ = tailOf(in);
    keyPanelScales_ = panelScales(in, coords);
    ++generation_;
    lastQuote_.reset();
    size_ = size;
    dpr_ = dpr;
}

ChartFrameCache::QuoteDamage ChartFrameCache::quoteDamageFor(const ChartPaintInputs& in,
                                                             const ChartCoords& coords, QSizeF size,
                                                             qreal dpr) const {
    // Over the same kept frame a quote is told apart by the newest candle's revision and the
    // prices (everything else equals the kept frame's); without revisions it is not kept.
    std::optional<QuoteKey> key;
    if (in.revisions)
        key = QuoteKey{generation_, in.revisions->newest, in.lastClose, in.livePrice, in.ask};
    if (key && lastQuote_ && lastQuote_->first == *key)
        return lastQuote_->second;
    QuoteDamage damage;
    damage.parts =
        damageBetween(*key_, in, keyTail_, keyPanelScales_, coords, size, dpr, &damage.under);
    if (key)
        lastQuote_ = std::pair(*key, damage);
    return damage;
}

std::optional<QRegion> ChartFrameCache::damageFor(const DesktopChartPainter& painter, QSizeF size,
                                                  qreal dpr) const {
    if (painter.showsRubberBand())
        return std::nullopt;
    const ChartPaintInputs& in = painter.inputs();
    const ChartCoords coords = painter.coordsFor(size);
    switch (changeSince(in, size, dpr)) {
    case Change::none:
        return QRegion();
    case Change::quote:
        break;
    case Change::drawings: {
        std::optional<QRegion> damage = drawingDamage(*key_, in, coords);
        if (damage && !damage->isEmpty()) {
            for (const QRect& corner : plotCorners(coords.plotRect()))
                *damage += corner;
        }
        return damage;
    }
    case Change::other:
        return std::nullopt;
    }
    QRegion damage;
    for (const QRect& r : quoteDamageFor(in, coords, size, dpr).parts)
        damage += r;
    // The tooltip at the plot's top left shows the hovered candle's prices.
    if (in.crosshair && in.crosshairPosition && in.hoverIndex &&
        *in.hoverIndex == in.candles.size() - 1)
        damage += QRect(0, 0, int(std::ceil(coords.plotRect().right())), kTooltipBand);
    return damage;
}

void ChartFrameCache::paintParts(QImage& target, const QList<QRect>& parts, QSize pixels, qreal dpr,
                                 bool opaque,
                                 const std::function<void(QPainter&, const QRegion&)>& layers) {
    // Part by part, each with a plain rectangular clip: with a clip of several parts every stroke
    // crossing it is walked pixel by pixel against them, the long lines of the drawings and
    // trading levels at a high cost. A shape cut at the edge of a rectangular clip can come out a
    // shade apart in the pixels next to the cut, so each part is painted a little wider on an
    // image of the same size (the size decides where Qt cuts a thin line before it steps along
    // it) and only the part itself copied over.
    fitImage(scratch_, pixels);
    scratch_.setDevicePixelRatio(dpr);
    const QRect canvas(QPoint(0, 0), (QSizeF(pixels) / dpr).toSize());
    for (const QRect& part : parts) {
        const QRect wide =
            part.adjusted(-kPartMargin, -kPartMargin, kPartMargin, kPartMargin) & canvas;
        QPainter s(&scratch_);
        s.setClipRect(wide);
        // The layers start with the background: an opaque one covers what lay there before.
        if (!opaque) {
            s.setCompositionMode(QPainter::CompositionMode_Source);
            s.fillRect(wide, Qt::transparent);
            s.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        layers(s, QRegion(wide));
        s.end();
        QPainter t(&target);
        t.setClipRect(part);
        t.setCompositionMode(QPainter::CompositionMode_Source);
        t.drawImage(QPointF(0, 0), scratch_);
    }
}

void ChartFrameCache::paint(QPainter& target, const DesktopChartPainter& painter, QSizeF size) {
    lastReuse_ = Reuse::none;
    const qreal dpr = target.device() ? target.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)));
    if (painter.showsRubberBand() || pixels.isEmpty()) {
        painter.paint(target, size);
        return;
    }
    const ChartPaintInputs& in = painter.inputs();
    const ChartCoords coords = painter.coordsFor(size);
    Change change = changeSince(in, size, dpr);
    QRegion area;
    // The parts under the live prices to bring up to date, which do not overlap.
    QList<QRect> under;
    if (change == Change::quote) {
        const QuoteDamage damage = quoteDamageFor(in, coords, size, dpr);
        for (const QRect& part : damage.parts)
            area += part;
        under = damage.under;
    } else if (change == Change::drawings) {
        // The drawings lie under the live prices: what changed there changes there alone.
        const std::optional<QRegion> parts = drawingDamage(*key_, in, coords);
        if (!parts) {
            change = Change::other;
        } else if (parts->isEmpty()) {
            change = Change::none;
        } else {
            area = *parts;
            under = QList<QRect>(parts->begin(), parts->end());
            for (const QRect& corner : plotCorners(coords.plotRect()))
                area += corner;
        }
    }
    switch (change) {
    case Change::none:
        if (lastReuse_ == Reuse::none)
            lastReuse_ = Reuse::full;
        break;
    case Change::quote:
    case Change::drawings: {
        // The layers under the live prices: kept from the first partial repaint on, and brought
        // up to date where it changed them (the newest candle on a quote, the changed
        // drawings).
        if (under_.size() != pixels || !underValid_) {
            fitImage(under_, pixels);
            under_.setDevicePixelRatio(dpr);
            under_.fill(Qt::transparent);
            QPainter u(&under_);
            painter.paintUnderLivePrices(u, size);
            underValid_ = true;
        } else {
            paintParts(under_, under, pixels, dpr, in.colors().bg.alpha() == 255,
                       [&](QPainter& s, const QRegion& part) {
                           painter.paintUnderLivePrices(s, size, &part);
                       });
        }
        // Every damaged part starts as the lower layers left it, and the upper ones are painted
        // over it as the whole frame would paint them.
        QPainter p(&image_);
        // Rectangle by rectangle: a copy through a clip of many parts is split over worker
        // threads, which costs more than the copy.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : area) {
            p.setClipRect(r);
            p.drawImage(QPointF(0, 0), under_);
        }
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setClipRegion(area);
        painter.paintFromLivePrices(p, size, area);
        p.end();
        keep(in, coords, size, dpr);
        lastReuse_ = Reuse::partial;
        break;
    }
    case Change::other: {
        fitImage(image_, pixels);
        image_.setDevicePixelRatio(dpr);
        image_.fill(Qt::transparent);
        underValid_ = false;
        QPainter p(&image_);
        painter.paintBelowCrosshair(p, size);
        p.end();
        keep(in, coords, size, dpr);
        break;
    }
    }
    target.save();
    // Over an opaque background the kept image covers everything under it: a plain copy.
    target.setCompositionMode(in.colors().bg.alpha() == 255 ? QPainter::CompositionMode_Source
                                                            : QPainter::CompositionMode_SourceOver);
    // A widget repainting a few parts clips to them all; copied through that clip the image
    // would be split over worker threads, so it goes over rectangle by rectangle instead.
    const QRegion clip = target.hasClipping() ? target.clipRegion() : QRegion();
    if (clip.rectCount() > 1 && target.deviceTransform().type() <= QTransform::TxScale &&
        std::trunc(dpr) == dpr) {
        for (const QRect& r : clip) {
            target.setClipRect(r);
            target.drawImage(QPointF(0, 0), image_);
        }
    } else {
        target.drawImage(QPointF(0, 0), image_);
    }
    target.restore();
    painter.paintCrosshair(target, size);
}

ChartFrameCache::~ChartFrameCache() {
    giveBack(image_);
    giveBack(under_);
    giveBack(scratch_);
}

void ChartFrameCache::clear() {
    // The images stay for the next frame of the same size: only what they show is forgotten.
    underValid_ = false;
    key_.reset();
    keyCandleCount_ = 0;
    keyTail_.reset();
    keyPanelScales_.clear();
    lastQuote_.reset();
}

} // namespace chart
