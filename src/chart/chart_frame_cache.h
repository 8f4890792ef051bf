#pragma once

// Keeps the chart frame below the crosshair as an image, so that most frames repaint little:
// - while only the pointer moves (the crosshair position and the hovered candle), the kept image
//   is reused and only the crosshair and its tooltip are painted over it;
// - on a quote that moves only the newest candle and the live prices (the view, the data and
//   everything else as before), only the parts of the image such a quote can change are painted
//   again: the newest candle's column with the indicators' last segments (only the rows those
//   reached or reach), the live price lines, the live tags and the axis tags they pushed aside,
//   and the indicator panels. On a chart
//   without panels the layers under the live price lines are kept as a second image from the
//   first quote on: a quote brings it up to date in the newest candle's column, copies it over
//   every damaged part and paints the layers from the live lines up there. Painting happens in
//   the order of the whole frame, clipped, so every pixel comes out as painting the frame at
//   once gives it;
// - when only drawings change (an edit, a drag, a selection), only the bounds of the changed
//   drawings, before and after, are painted again, in the same way;
// - any other change paints the whole image again.
// The rubber band of a drawing being placed follows the pointer below the crosshair, so such
// frames bypass the cache.
//
// With data revisions in the inputs the cache keeps none of the candle or indicator lists (which
// would make every live tick copy them); without, it compares the lists themselves.

#include "chart/desktop_chart_painter.h"
#include "chart/indicator_painter.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QSizeF>

#include <functional>
#include <optional>

class QPainter;

namespace chart {

class ChartFrameCache {
public:
    enum class Reuse {
        none,    // the whole frame was painted
        partial, // the parts a quote moves were painted over the kept image
        full,    // the kept image was used as it was
    };

    // Paints `painter`'s frame on a canvas of `size` logical pixels.
    void paint(QPainter& target, const DesktopChartPainter& painter, QSizeF size);

    // The part of a canvas of `size` (at `dpr`) that paint() of `painter` would change after the
    // last paint(), when the pointer has not moved since: empty when nothing changed, the parts
    // a quote moves (with the tooltip of a hovered newest candle) after a quote, and nothing when
    // the whole canvas has to be painted. An owner whose canvas keeps its pixels (a widget)
    // repaints just that part, and paint() then copies no more of the kept image.
    std::optional<QRegion> damageFor(const DesktopChartPainter& painter, QSizeF size,
                                     qreal dpr) const;

    ChartFrameCache() = default;
    ChartFrameCache(const ChartFrameCache&) = delete;
    ChartFrameCache& operator=(const ChartFrameCache&) = delete;
    // Its images go to the next cache of the same size.
    ~ChartFrameCache();

    // Forgets the kept frame; the next paint() paints the whole frame again (into the same
    // images when the size stays).
    void clear();

    // How much of the kept image the last paint() used.
    Reuse lastReuse() const { return lastReuse_; }
    // True when the last paint() reused the kept image as it was.
    bool lastPaintWasCached() const { return lastReuse_ == Reuse::full; }

    // The part of a frame of `size` a quote can change when the frame before showed `before`
    // and the new one shows `after` over the same coordinates and candle count, in logical
    // pixels.
    static QRegion quoteDamage(const ChartPaintInputs& before, const ChartPaintInputs& after,
                               const ChartCoords& coords, QSizeF size, qreal dpr = 1);

private:
    // The prices a quote can move under the live price lines, panels aside, in groups that lie
    // close together: the newest candle's, and each overlay line's (or the close line's) at the
    // last three candles, whose joins it bends. Kept from the frame before, as the cache holds
    // none of its lists. `toBottom` marks the group of a fill down to the plot's bottom. No tail
    // when anything else may move.
    struct QuoteTail {
        QList<QList<double>> groups;
        int toBottom = -1;
    };
    static std::optional<QuoteTail> tailOf(const ChartPaintInputs& in);

    // The parts a quote changes, as rectangles that may overlap; `underLivePrices` gets those
    // under the live price lines, which do not overlap one another. Without tails the newest
    // candle's column is damaged over its whole height.
    // A panel whose scale `wasScales` (the panels' scales before) still holds changes at the
    // newest candles' column alone, any other over its whole row.
    static QList<QRect> damageBetween(const ChartPaintInputs& before, const ChartPaintInputs& after,
                                      const std::optional<QuoteTail>& wasTail,
                                      const QList<PanelScale>& wasScales, const ChartCoords& coords,
                                      QSizeF size, qreal dpr,
                                      QList<QRect>* underLivePrices = nullptr);

    // The parts of the plot a change of drawings touches (an edit, a drag, a selection): the
    // bounds of each changed drawing before and after; nothing when the list changed length or
    // a drawing has no bounds.
    static std::optional<QRegion> drawingDamage(const ChartPaintInputs& before,
                                                const ChartPaintInputs& after,
                                                const ChartCoords& coords);

    // Paints `layers`, which start with the background (`opaque` or not), over each of `parts`
    // of `target` (an image of `pixels` at `dpr`), as they come out in the whole frame.
    void paintParts(QImage& target, const QList<QRect>& parts, QSize pixels, qreal dpr, bool opaque,
                    const std::function<void(QPainter&, const QRegion&)>& layers);

    // damageBetween() over the kept frame for a quote to `in`; the last answer is kept, as an
    // owner asks for the damage and then paints the same quote.
    struct QuoteDamage {
        QList<QRect> parts;
        QList<QRect> under;
    };
    QuoteDamage quoteDamageFor(const ChartPaintInputs& in, const ChartCoords& coords, QSizeF size,
                               qreal dpr) const;

    enum class Change { none, quote, drawings, other };
    Change changeSince(const ChartPaintInputs& in, QSizeF size, qreal dpr) const;
    void keep(const ChartPaintInputs& in, const ChartCoords& coords, QSizeF size, qreal dpr);

    QImage image_;
    // The layers under the live price lines alone, from the first quote over the kept frame on.
    QImage under_;
    bool underValid_ = false;
    // Where the parts of the newest candle's column are painted before they are copied over.
    QImage scratch_;
    // The inputs of the kept image; without the lists the revisions stand for.
    std::optional<ChartPaintInputs> key_;
    qsizetype keyCandleCount_ = 0;
    std::optional<QuoteTail> keyTail_;
    QList<PanelScale> keyPanelScales_;
    QSizeF size_;
    qreal dpr_ = 1;
    // Bumped with every kept frame, for the kept quote damage.
    quint64 generation_ = 0;
    struct QuoteKey {
        quint64 generation = 0;
        quint64 newest = 0;
        double lastClose = 0;
        double livePrice = 0;
        std::optional<double> ask;
        bool operator==(const QuoteKey&) const = default;
    };
    mutable std::optional<std::pair<QuoteKey, QuoteDamage>> lastQuote_;
    Reuse lastReuse_ = Reuse::none;
};

} // namespace chart
