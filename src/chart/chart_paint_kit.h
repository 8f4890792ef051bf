#pragma once

// Small painting routines shared by the desktop chart's layers: strokes with explicit caps and
// joins, one-line chart text, dashed lines, the price-axis tag and guards that keep far-away or
// broken coordinates out of the rasteriser.
//
// Why strokes do not simply hand a wide QPen to QPainter: Qt's raster engine outlines a pen wider
// than one device pixel with its general stroker and fills the outline, and it hands every fill
// that spans more than about a hundred scanlines to a thread pool and waits for it. A 600-point
// indicator line costs several milliseconds that way, a long trend line or a vertical line a few
// tenths each. One-device-pixel lines take a dedicated path that does neither, so a stroke of
// width w is drawn as parallel one-pixel lines spread evenly across its width (the union is the
// same band), with the ends the cap asks for. On an image under a plain transform those
// one-pixel lines (slanted strokes, polylines, ellipse outlines) are stepped and blended here,
// pixel for pixel as the engine's own one-pixel line routine would. Large translucent areas are
// filled through a flat gradient brush, which the raster engine blends on the calling thread.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QStaticText>
#include <QString>
#include <QTransform>

#include <optional>
#include <utility>

namespace chart::paint {

// Puts a painter's pen, brush, brush origin, edge smoothing and smooth pixmap transform back as
// they were when the scope ends. QPainter::save() and restore() would keep the clip too and
// replay it on restore, which under the clip of a partial repaint costs more than the small
// fill it guards.
class KeepLook {
public:
    explicit KeepLook(QPainter& painter)
        : painter_(painter)
        , pen_(painter.pen())
        , brush_(painter.brush())
        , origin_(painter.brushOrigin())
        , hints_(painter.renderHints()) {}
    ~KeepLook() {
        painter_.setPen(pen_);
        painter_.setBrush(brush_);
        painter_.setBrushOrigin(origin_);
        // Setting a hint makes the engine take up its whole state again, even when it is as it
        // was.
        for (const QPainter::RenderHint hint :
             {QPainter::Antialiasing, QPainter::SmoothPixmapTransform}) {
            if (painter_.testRenderHint(hint) != hints_.testFlag(hint))
                painter_.setRenderHint(hint, hints_.testFlag(hint));
        }
    }
    KeepLook(const KeepLook&) = delete;
    KeepLook& operator=(const KeepLook&) = delete;

private:
    QPainter& painter_;
    QPen pen_;
    QBrush brush_;
    QPointF origin_;
    QPainter::RenderHints hints_;
};

// A plain QPen with the chart's defaults written out (Qt's differ: square caps, bevel joins,
// miter limit 2): flat caps and mitred joins with limit 4 unless a layer says otherwise.
QPen strokePen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::FlatCap,
               Qt::PenJoinStyle join = Qt::MiterJoin);

// The colour with its alpha replaced by `alpha` (0 .. 255).
QColor withAlpha(const QColor& color, int alpha);

// A brush for a large area: solid when the colour is opaque, else a flat gradient of the colour
// (see above).
QBrush areaBrush(const QColor& color);
// A flat gradient of the colour, opaque or not: for tall shapes with smoothed edges, which the
// raster engine would otherwise blend on its thread pool even in an opaque colour.
QBrush flatGradient(const QColor& color);

// A straight stroke of `width` px. Flat caps end at the points; round caps add a half disc and
// square caps half the width beyond each end.
void strokeLine(QPainter& painter, QLineF line, const QColor& color, double width,
                Qt::PenCapStyle cap = Qt::FlatCap);
// Several straight strokes of one colour, width and cap.
void strokeLines(QPainter& painter, const QLineF* lines, int count, const QColor& color,
                 double width, Qt::PenCapStyle cap = Qt::FlatCap);
// A line through the points with round joins; points that are not finite break it.
void strokePolyline(QPainter& painter, const QPolygonF& points, const QColor& color, double width,
                    Qt::PenCapStyle cap = Qt::FlatCap);
// Filled bars (candle bodies and wicks, histogram bars) with their edges moved to the nearest
// device pixel and drawn without edge smoothing: crisp bars, and solid rectangles the raster
// engine fills directly (in an opaque colour on an image under a whole-pixel translation, their
// pixels are set here). Every bar keeps at least one device pixel of width and height.
void fillBars(QPainter& painter, const QRectF* bars, int count, const QColor& color);
// A rectangle filled through areaBrush(color) without edge smoothing, as QPainter::fillRect
// fills it then: each edge at the nearest device pixel boundary.
void fillFlatRect(QPainter& painter, const QRectF& rect, const QColor& color);

// A rectangle with corners rounded by `radius`, filled with smoothed edges in one colour. Under a
// plain translation a small one is blitted from an image kept for its colour, size and place
// within a pixel, since labels and chips are the same on every frame.
void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color);

// The outline of a rectangle (mitred corners) and of the ellipse inscribed in it.
void strokeRect(QPainter& painter, const QRectF& rect, const QColor& color, double width);
void strokeEllipse(QPainter& painter, const QRectF& rect, const QColor& color, double width);

// One line of chart text laid out left to right at a pixel size with a numeric weight (500
// medium, 600 semi-bold, 700 bold). The platform's default sans font is used; its digits all
// share one advance, which gives the tabular figures price columns need. Its size is known
// before it is painted at a top-left point. Fonts and layouts are kept in tables shared by all
// charts, so chart text is made on the UI thread only.
class ChartText {
public:
    ChartText(const QString& text, const QColor& color, int weight, int pixelSize,
              bool tabular = true);

    double width() const { return width_; }
    double height() const { return height_; }
    const QString& text() const { return text_; }
    void paint(QPainter& painter, QPointF topLeft) const;

    // The height of any text at that weight and size, before making one.
    static double lineHeight(int weight, int pixelSize, bool tabular = true);

private:
    QString text_;
    QColor color_;
    const QFont* font_;
    int fontKey_ = 0;
    // Shares the layout kept for the text; always set (a default QStaticText would allocate a
    // layout of its own only to be replaced).
    std::optional<QStaticText> laidOut_;
    double width_ = 0;
    double height_ = 0;
};

// `price` as the number its text with `digits` decimals reads: what the chart sends is the
// figure its messages show.
double roundPrice(double price, int digits);

// A price with `digits` decimals; magnitudes from 1e21 up in exponent form, so that an absurd
// price cannot produce hundreds of digits.
QString formatPrice(double value, int digits);

// Dashes of `dash` px separated by `gap` px along the segment, starting at `from`, flat ends;
// the last dash is cut at `to`. A segment of length 0 (or not finite) draws nothing.
void drawDashedLine(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width,
                    double dash = 4, double gap = 3);

// The y at which a horizontal line of `width` logical px lies on whole device-pixel rows: its
// device width is rounded (at least one row) and its edges fall on row boundaries, so a one-pixel
// line covers one row at full colour instead of two at part of it.
double crispY(const QPainter& painter, double y, double width);
// The same for a painter whose device transform is `device`.
double crispY(const QTransform& device, double y, double width);

// The price-axis tag around a text of the given height whose line lies at y: from 1 px right of
// the plot, 70 px wide, text height + 6 high, centred on y; the text goes at (plot right + 7,
// top + 3).
inline constexpr double kAxisTagWidth = 70;
QRectF axisTagRect(double plotRight, double y, double textHeight);
void drawAxisTag(QPainter& painter, double plotRight, double y, const ChartText& text,
                 const QColor& fill, const QColor* outline = nullptr, double outlineWidth = 1);

// `from` moved towards `to` by the fraction `t` (0 .. 1), channel by channel, alpha included.
QColor blend(const QColor& from, const QColor& to, double t);
// The contrast ratio of two opaque colours by their relative luminance (1 .. 21).
double contrastRatio(const QColor& a, const QColor& b);
// `preferred` when it reaches `minRatio` against the opaque `background`; otherwise the colour
// moved the least way from it towards black or white (whichever contrasts more) that does.
QColor readableOn(const QColor& preferred, const QColor& background, double minRatio = 4.5);

// The colour of text on an opaque `fill`: `preferred` when it reads there at `minRatio`, else
// whichever of the theme's two text colours (its text colour and its background's, one dark,
// one light) reads better, or black or white where neither reaches the ratio. The fill stays as
// it is.
QColor textOnFill(const QColor& preferred, const QColor& fill, const QColor& themeText,
                  const QColor& themeBackground, double minRatio = 4.5);
// A colour with part opacity as it comes out over the opaque `under`.
QColor flatten(const QColor& color, const QColor& under);

// How a legend or label in an indicator's or drawing's own colour is written over the chart's
// background: in that colour where it reads (3:1); otherwise on a backing in the background's
// colour, with the ink shaded towards black or white until it reads at 4.5:1 on it.
struct LegendInk {
    QColor text;
    std::optional<QColor> backing;
};
LegendInk legendInk(const QColor& own, const QColor& background);
// Writes `text` at `topLeft` with the backing a LegendInk asks for, if any: `pad` px round it.
void paintLegend(QPainter& painter, const ChartText& text, QPointF topLeft,
                 const std::optional<QColor>& backing, double pad = 2);

// Vertical places for labels that share one column (the price-axis tags, the chips at the plot's
// left edge). Each label wants its centre at `centre`; labels lie at least `gap` apart and within
// low .. high where they fit, each as close to its wanted centre as the others allow, and never
// out of the order of their wanted centres (labels wanting the same centre keep the order of
// `labels`). Fixed labels (the live price) weigh far more than the others, which make room for
// them. Returns the centres in the order of `labels`.
struct LabelSlot {
    double centre = 0;
    double height = 0;
    bool fixed = false;
};
QList<double> spreadLabels(const QList<LabelSlot>& labels, double gap, double low, double high);

// The y of a value or price with the far outside folded back to a band around the plot, so that
// an extreme price never hands the rasteriser coordinates it cannot handle. Vertical geometry
// inside the plot is unchanged.
inline constexpr double kFarOutside = 8192;
double foldY(double y, double plotHeight);

// The part of the segment a–b inside `rect` (Liang–Barsky), as the interval of the segment's
// parameter (0 at a, 1 at b); nothing when the segment misses the rectangle.
std::optional<std::pair<double, double>> clipSpan(QPointF a, QPointF b, const QRectF& rect);

// The part of a line inside `rect`, or nothing when it misses it or is not finite.
std::optional<QLineF> clipLine(QLineF line, const QRectF& rect);

// True when both coordinates are finite numbers.
bool isFinite(QPointF point);

} // namespace chart::paint
