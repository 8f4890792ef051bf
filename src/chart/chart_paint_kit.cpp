#include "chart/chart_paint_kit.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QStaticText>
#include <QVarLengthArray>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace chart::paint {

namespace {

struct FontEntry {
    QFont font;
    QFontMetricsF metrics;
    double height;
    explicit FontEntry(const QFont& f)
        : font(f)
        , metrics(f)
        , height(metrics.height()) {}
};

int fontKeyOf(int weight, int pixelSize, bool tabular) {
    return (std::clamp(weight, 100, 900) * 2 + (tabular ? 1 : 0)) * 256 +
           std::clamp(pixelSize, 1, 255);
}

// Fonts and their metrics are made once per weight and size: building a QFont resolves the
// family through the font database, which is far too slow for every label of every frame.
const FontEntry& fontEntry(int weight, int pixelSize, bool tabular) {
    static std::map<int, std::unique_ptr<FontEntry>> cache;
    const int key = fontKeyOf(weight, pixelSize, tabular);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QFont font = QGuiApplication::font();
        font.setPixelSize(std::clamp(pixelSize, 1, 255));
        font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
        font.setItalic(false);
        font.setUnderline(false);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        // Pair kerning would pull digits out of their common column.
        font.setKerning(!tabular);
        // Greyscale smoothing everywhere, so a kept label and one drawn in place look alike.
        font.setStyleStrategy(QFont::NoSubpixelAntialias);
        it = cache.emplace(key, std::make_unique<FontEntry>(font)).first;
    }
    return *it->second;
}

} // namespace

QPen strokePen(const QColor& color, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
    QPen pen(color);
    pen.setWidthF(width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(join);
    pen.setMiterLimit(4);
    pen.setCosmetic(false);
    return pen;
}

QColor withAlpha(const QColor& color, int alpha) {
    QColor c = color;
    c.setAlpha(std::clamp(alpha, 0, 255));
    return c;
}

namespace {

// Painting that reaches the device as drawn: at most a translation, blended source-over. Only
// then can a kept image stand in for a shape, or pixels be blended here.
bool landsAsDrawn(const QPainter& painter) {
    return painter.deviceTransform().type() <= QTransform::TxTranslate &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// The same by whole device pixels and at full opacity: what is blended here, or a kept image
// put at a whole pixel, then comes out as the engine draws it in place.
bool landsOnWholePixels(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    return landsAsDrawn(painter) && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy()) &&
           painter.opacity() == 1;
}

// Laid-out labels, kept across frames: a chart repaints the same prices, times and names over
// and over, and shaping a string costs several times what drawing its glyphs does. Bounded; the
// whole table is dropped when it fills up. Callers copy what they get (the layout is shared, not
// duplicated), since the table may move or drop its entries on the next insertion.
struct LaidOut {
    QStaticText text;
    double width = 0;
};

LaidOut layoutOf(const QString& text, int fontKey, const FontEntry& entry) {
    static QHash<QPair<int, QString>, LaidOut> table;
    constexpr int kMaxEntries = 4096;
    const QPair<int, QString> key(fontKey, text);
    auto it = table.find(key);
    if (it == table.end()) {
        if (table.size() >= kMaxEntries)
            table.clear();
        LaidOut entryOut;
        entryOut.text.setTextFormat(Qt::PlainText);
        entryOut.text.setPerformanceHint(QStaticText::AggressiveCaching);
        entryOut.text.setText(text);
        entryOut.text.prepare(QTransform(), entry.font);
        entryOut.width = entry.metrics.horizontalAdvance(text);
        it = table.insert(key, entryOut);
    }
    return *it;
}

// One line: line and paragraph breaks of outside text become spaces.
QString oneLine(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return out;
}

} // namespace

ChartText::ChartText(const QString& text, const QColor& color, int weight, int pixelSize,
                     bool tabular)
    : color_(color) {
    const FontEntry& entry = fontEntry(weight, pixelSize, tabular);
    font_ = &entry.font;
    fontKey_ = fontKeyOf(weight, pixelSize, tabular);
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
    text_ = plain ? text : oneLine(text);
    const LaidOut laidOut = layoutOf(text_, fontKey_, entry);
    laidOut_.emplace(laidOut.text);
    width_ = laidOut.width;
    height_ = entry.height;
}

double ChartText::lineHeight(int weight, int pixelSize, bool tabular) {
    return fontEntry(weight, pixelSize, tabular).height;
}

namespace {

// Labels kept as images of their own, over a clear background, at whole device pixels. Blitting
// one costs a fraction of laying its glyphs down one by one, and the chart draws the same texts
// frame after frame (level prices, axis figures, order tags) while a pan or a resize moves them.
// With greyscale glyphs a kept label comes out exactly as drawing the text there does. Bounded
// by their bytes; the whole table is dropped when it fills up.
struct KeptLabelKey {
    QString text;
    int fontKey = 0;
    QRgb color = 0;
    friend bool operator==(const KeptLabelKey&, const KeptLabelKey&) = default;
};

size_t qHash(const KeptLabelKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.fontKey, key.color);
}

struct KeptLabel {
    QImage image;
    QPoint offset; // from the text's top left to the image's, in pixels
};

// Null for a label too large to keep (an absurdly long note), which is drawn in place.
const KeptLabel* keptLabel(const QString& text, int fontKey, const QFont& font, const QColor& color,
                           const QStaticText& laidOut, double width, double height) {
    static QHash<KeptLabelKey, KeptLabel> table;
    static qsizetype bytes = 0;
    constexpr qsizetype kMaxBytes = 8 << 20;
    const KeptLabelKey key{text, fontKey, color.rgba()};
    auto it = table.find(key);
    if (it != table.end())
        return &*it;
    // Room for the glyphs' ink beyond the layout box (overhangs, accents) and their smoothing.
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.boundingRect(text).translated(0, metrics.ascent());
    const QRectF box = QRectF(0, 0, width, height).united(ink).adjusted(-2, -2, 2, 2);
    const QPoint offset(int(std::floor(box.left())), int(std::floor(box.top())));
    const QSize size(int(std::ceil(box.right())) - offset.x(),
                     int(std::ceil(box.bottom())) - offset.y());
    if (qint64(size.width()) * size.height() * 4 > kMaxBytes / 64)
        return nullptr;
    KeptLabel label;
    label.offset = offset;
    label.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    label.image.fill(Qt::transparent);
    {
        QPainter p(&label.image);
        p.setFont(font);
        p.setPen(color);
        p.drawStaticText(QPointF(-offset.x(), -offset.y()), laidOut);
    }
    if (bytes + label.image.sizeInBytes() > kMaxBytes) {
        table.clear();
        bytes = 0;
    }
    bytes += label.image.sizeInBytes();
    return &*table.insert(key, label);
}

} // namespace

void ChartText::paint(QPainter& painter, QPointF topLeft) const {
    if (text_.isEmpty() || !isFinite(topLeft))
        return;
    // Whole device pixels: a label then looks the same wherever it lands, and can be kept.
    const QTransform t = painter.deviceTransform();
    const QPointF device = t.map(topLeft);
    if (!(std::abs(device.x()) < 1e9) || !(std::abs(device.y()) < 1e9))
        return;
    const QPointF snapped(std::round(device.x()), std::round(device.y()));
    const bool blit =
        landsOnWholePixels(painter) && painter.testRenderHint(QPainter::TextAntialiasing);
    if (const KeptLabel* label =
            blit ? keptLabel(text_, fontKey_, *font_, color_, *laidOut_, width_, height_)
                 : nullptr) {
        painter.drawImage(QPointF(snapped.x() + label->offset.x() - t.dx(),
                                  snapped.y() + label->offset.y() - t.dy()),
                          label->image);
        return;
    }
    painter.setFont(*font_);
    painter.setPen(color_);
    painter.drawStaticText(t.inverted().map(snapped), *laidOut_);
}

QString formatPrice(double value, int digits) {
    const int d = std::clamp(digits, 0, 20);
    if (std::isfinite(value) && std::abs(value) >= 1e21)
        return QString::number(value, 'e', std::min(d, 6));
    return QString::number(value, 'f', d);
}

double roundPrice(double price, int digits) {
    if (!std::isfinite(price))
        return price;
    bool ok = false;
    const double rounded = formatPrice(price, digits).toDouble(&ok);
    return ok ? rounded : price;
}

QColor blend(const QColor& from, const QColor& to, double t) {
    const double k = std::clamp(t, 0.0, 1.0);
    const auto mix = [k](double a, double b) { return a + (b - a) * k; };
    QColor out;
    out.setRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
    return out;
}

namespace {

double relativeLuminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

QColor searchReadable(const QColor& preferred, const QColor& background, double minRatio) {
    QColor start = preferred;
    start.setAlpha(255);
    if (contrastRatio(start, background) >= minRatio)
        return start;
    const QColor target =
        contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background)
            ? QColor(Qt::black)
            : QColor(Qt::white);
    // The smallest move that reaches the ratio; the extreme itself when nothing short of it does.
    double lo = 0, hi = 1;
    for (int i = 0; i < 16; ++i) {
        const double mid = (lo + hi) / 2;
        if (contrastRatio(blend(start, target, mid), background) >= minRatio)
            hi = mid;
        else
            lo = mid;
    }
    return blend(start, target, hi);
}

} // namespace

QColor readableOn(const QColor& preferred, const QColor& background, double minRatio) {
    // A frame asks this for every dimmed label, always of the same few colours, and the search
    // takes a hundred luminance computations: the answers are kept (UI thread only, as the
    // chart's text tables are). Bounded; dropped whole when full.
    struct Key {
        quint64 preferred, background;
        double minRatio;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        QColor color;
    };
    static std::vector<Entry> known;
    const Key key{quint64(preferred.rgba64()), quint64(background.rgba64()), minRatio};
    for (const Entry& e : known) {
        if (e.key == key)
            return e.color;
    }
    if (known.size() >= 64)
        known.clear();
    const QColor found = searchReadable(preferred, background, minRatio);
    known.push_back({key, found});
    return found;
}

QColor flatten(const QColor& color, const QColor& under) {
    QColor opaque = color;
    opaque.setAlpha(255);
    QColor base = under;
    base.setAlpha(255);
    return blend(base, opaque, color.alphaF());
}

namespace {

QColor pickTextOnFill(const QColor& preferred, const QColor& fill, const QColor& themeText,
                      const QColor& themeBackground, double minRatio) {
    // With a tenth to spare: a translucent fill over the chart's lines and the rounding of its
    // colour to bytes move what the text really lies on a little.
    const double wanted = minRatio * 1.1;
    QColor solid = preferred;
    solid.setAlpha(255);
    if (contrastRatio(solid, fill) >= wanted)
        return preferred;
    const double a = contrastRatio(themeText, fill), b = contrastRatio(themeBackground, fill);
    const QColor better = withAlpha(a >= b ? themeText : themeBackground, 255);
    if (std::max(a, b) >= wanted)
        return better;
    // A mid-tone fill that neither theme colour reaches: black or white, whichever reads better
    // (one of them always reaches 4.5:1).
    return contrastRatio(Qt::black, fill) >= contrastRatio(Qt::white, fill) ? QColor(Qt::black)
                                                                            : QColor(Qt::white);
}

// The answers of a colour choice a frame asks again for every label, always of the same few
// colours, kept like readableOn's (UI thread only; bounded, dropped whole when full).
template <int N> class ColorMemo {
public:
    template <class F> QColor get(const std::array<QColor, N>& colors, double ratio, F&& pick) {
        std::array<quint64, N> key;
        for (int i = 0; i < N; ++i)
            key[i] = quint64(colors[i].rgba64());
        for (const Entry& e : known_) {
            if (e.key == key && e.ratio == ratio)
                return e.color;
        }
        if (known_.size() >= 64)
            known_.clear();
        known_.push_back({key, ratio, pick()});
        return known_.back().color;
    }

private:
    struct Entry {
        std::array<quint64, N> key;
        double ratio;
        QColor color;
    };
    std::vector<Entry> known_;
};

} // namespace

QColor textOnFill(const QColor& preferred, const QColor& fill, const QColor& themeText,
                  const QColor& themeBackground, double minRatio) {
    static ColorMemo<4> memo;
    return memo.get({preferred, fill, themeText, themeBackground}, minRatio, [&] {
        return pickTextOnFill(preferred, fill, themeText, themeBackground, minRatio);
    });
}

LegendInk legendInk(const QColor& own, const QColor& background) {
    const QColor bg = withAlpha(background, 255);
    static ColorMemo<2> memo;
    // With room above 4.5:1, which the ink must reach after its colour is rounded to bytes.
    const QColor text = memo.get({own, bg}, 3, [&] {
        return contrastRatio(flatten(own, bg), bg) >= 3 ? own : readableOn(own, bg, 5);
    });
    if (text == own)
        return {own, std::nullopt};
    return {text, bg};
}

void paintLegend(QPainter& p, const ChartText& text, QPointF topLeft,
                 const std::optional<QColor>& backing, double pad) {
    if (backing) {
        fillRoundedRect(p,
                        QRectF(topLeft, QSizeF(text.width(), text.height()))
                            .adjusted(-pad, -pad / 2, pad, pad / 2),
                        3, *backing);
    }
    text.paint(p, topLeft);
}

namespace {

// Labels spread within low .. high keeping the order of their wanted centres (the order of
// `labels` among equal ones): adjacent labels that overlap are pooled into a block that sits
// where the weighted sum of its labels' squared moves is least, kept within the bounds, and
// swallows the block before it while the two overlap.
constexpr double kFixedWeight = 1000;

QList<double> spreadInOrder(const QList<LabelSlot>& labels, double gap, double low, double high) {
    QList<double> centres(labels.size(), 0.0);
    QList<qsizetype> order(labels.size());
    for (qsizetype i = 0; i < labels.size(); ++i)
        order[i] = i;
    const auto wanted = [&labels](qsizetype i) {
        return std::isfinite(labels[i].centre) ? labels[i].centre : 0.0;
    };
    const auto above = [&wanted](qsizetype a, qsizetype b) { return wanted(a) < wanted(b); };
    // Labels listed top to bottom, as a chart's price order lists its lines, are in order
    // already; a sort of hundreds of them on every quote would only leave them as they are.
    if (!std::is_sorted(order.begin(), order.end(), above))
        std::stable_sort(order.begin(), order.end(), above);
    struct Block {
        qsizetype first = 0; // positions in `order`
        qsizetype last = 0;
        double height = 0; // of the labels and the gaps between them
        double weight = 0;
        double wantedTop = 0; // weighted sum of (wanted top - offset in the block)
        double top = 0;
    };
    const auto place = [low, high](Block& b) {
        b.top = std::max(std::min(b.wantedTop / b.weight, high - b.height), low);
    };
    std::vector<Block> blocks;
    blocks.reserve(size_t(order.size()));
    for (qsizetype k = 0; k < order.size(); ++k) {
        const LabelSlot& s = labels[order[k]];
        const double w = s.fixed ? kFixedWeight : 1;
        Block b{k, k, s.height, w, w * (wanted(order[k]) - s.height / 2), 0};
        place(b);
        blocks.push_back(b);
        while (blocks.size() > 1) {
            Block& prev = blocks[blocks.size() - 2];
            const Block& cur = blocks.back();
            if (prev.top + prev.height + gap <= cur.top + 1e-9)
                break;
            const double offset = prev.height + gap;
            prev.wantedTop += cur.wantedTop - cur.weight * offset;
            prev.weight += cur.weight;
            prev.height += gap + cur.height;
            prev.last = cur.last;
            blocks.pop_back();
            place(blocks.back());
        }
    }
    for (const Block& b : blocks) {
        double top = b.top;
        for (qsizetype k = b.first; k <= b.last; ++k) {
            const LabelSlot& s = labels[order[k]];
            centres[order[k]] = top + s.height / 2;
            top += s.height + gap;
        }
    }
    return centres;
}

} // namespace

QList<double> spreadLabels(const QList<LabelSlot>& labels, double gap, double low, double high) {
    return spreadInOrder(labels, gap, low, high);
}

namespace {

// Device pixels per logical pixel of the painter (its transform and the device's pixel ratio).
double deviceScale(const QPainter& painter) {
    const double s = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    return std::isfinite(s) && s > 0 ? s : 1;
}

// How a stroke of some width is laid down: `lines` one-device-pixel lines at logical offsets
// first, first + step, ... across the width, each drawn with `pen`.
struct Spread {
    int lines = 1;
    double first = 0;
    double step = 0;
    QPen pen;
};

Spread spreadFor(const QPainter& painter, const QColor& color, double width) {
    Spread out;
    const double s = deviceScale(painter);
    const double device = width * s;
    // At most one device pixel, or wider than the one-pixel lines are worth (a width of that
    // size only comes from an edited drawing): one plain pen.
    if (!(device > 1) || device > 24) {
        out.pen = strokePen(color, width);
        return out;
    }
    // Lines at most half a device pixel apart: every pixel inside the band then gets enough
    // overlapping coverage to come out solid.
    const double deviceSpread = device - 1;
    out.lines = int(std::ceil(deviceSpread * 2 - 1e-9)) + 1;
    const double deviceStep = deviceSpread / (out.lines - 1);
    out.first = -deviceSpread / 2 / s;
    out.step = deviceStep / s;
    QColor each = color;
    if (color.alpha() < 255) {
        // A pixel in the band collects about 1 / step lines' worth of coverage and their alphas
        // compound; thin each line so the band keeps the colour's own opacity.
        each.setAlphaF(float(1 - std::pow(1 - color.alphaF(), deviceStep)));
    }
    out.pen = QPen(each, 1);
    out.pen.setCosmetic(true);
    out.pen.setCapStyle(Qt::FlatCap);
    out.pen.setJoinStyle(Qt::MiterJoin);
    return out;
}

// Kept images of small shapes are told apart by their place and size in steps of a 64th of a
// pixel.
constexpr int kSubpixelSteps = 64;

// A device coordinate (below 1e9 / 64 in size) as the pixel it falls in and the steps beyond
// that pixel's left or top edge.
struct SubpixelPlace {
    qint64 pixel = 0;
    int steps = 0;
};
SubpixelPlace subpixelPlace(double device) {
    const qint64 q = std::llround(device * kSubpixelSteps);
    const qint64 pixel =
        q >= 0 ? q / kSubpixelSteps : -((-q + kSubpixelSteps - 1) / kSubpixelSteps);
    return {pixel, int(q - pixel * kSubpixelSteps)};
}

// The smoothed image of a small disc, its centre `fx` and `fy` steps right of and below the
// centre pixel's corner; `reach` pixels lie on each side of that pixel. The disc is filled by the
// raster engine itself onto a clear image, so blending the image gives the pixels a direct fill
// would. Kept across frames in a table shared by all charts (UI thread only, like chart text):
// round ends come in few colours and sizes.

const QImage& discSprite(const QColor& color, double radius, int fx, int fy, int reach) {
    static QHash<quint64, QImage> sprites;
    constexpr int kMaxSprites = 2048;
    const int quantisedRadius = int(std::lround(radius * kSubpixelSteps));
    const quint64 key = (quint64(color.rgba()) << 32) | (quint64(quantisedRadius & 0xfff) << 16) |
                        quint64(fx << 8 | fy);
    auto it = sprites.find(key);
    if (it != sprites.end())
        return *it;
    if (sprites.size() >= kMaxSprites)
        sprites.clear();
    const int side = 2 * reach + 1;
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter p(&sprite);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = double(quantisedRadius) / kSubpixelSteps;
        QPainterPath disc;
        disc.addEllipse(
            QPointF(reach + double(fx) / kSubpixelSteps, reach + double(fy) / kSubpixelSteps), r,
            r);
        p.fillPath(disc, color);
    }
    return *sprites.insert(key, sprite);
}

// Round ends, gathered and filled in one go.
class Discs {
public:
    Discs(QPainter& painter, const QColor& color, double radius)
        : painter_(painter)
        , color_(color)
        , radius_(radius)
        , within_(painter.hasClipping() ? painter.clipBoundingRect() : QRectF()) {}
    void add(QPointF centre) {
        if (!isFinite(centre))
            return;
        // A disc wholly outside the clip paints nothing, and filling one costs as much as its
        // outline takes to flatten.
        const double reach = radius_ + 2;
        if (!within_.isNull() && !within_.intersects(QRectF(centre.x() - reach, centre.y() - reach,
                                                            2 * reach, 2 * reach)))
            return;
        centres_.append(centre);
    }
    void fill() {
        if (centres_.isEmpty() || blit())
            return;
        QPainterPath path;
        for (const QPointF& centre : centres_)
            path.addEllipse(centre, radius_, radius_);
        painter_.fillPath(path, color_);
    }

private:
    // Small discs under a plain translation are blitted as kept images, which costs a fraction
    // of flattening and filling their outlines. Discs that overlap are left to the path, whose
    // fill covers their union once.
    bool blit() {
        const QTransform t = painter_.deviceTransform();
        const double r = radius_ * t.m11();
        if (!landsAsDrawn(painter_) || !(r > 0) || r > 8 ||
            !painter_.testRenderHint(QPainter::Antialiasing) || centres_.size() > 64)
            return false;
        for (qsizetype i = 0; i < centres_.size(); ++i) {
            for (qsizetype j = i + 1; j < centres_.size(); ++j) {
                const QPointF d = centres_[i] - centres_[j];
                if (std::abs(d.x()) < 2 * radius_ + 2 && std::abs(d.y()) < 2 * radius_ + 2)
                    return false;
            }
        }
        const int reach = int(std::ceil(r)) + 1;
        for (const QPointF& centre : centres_) {
            const double x = centre.x() + t.dx(), y = centre.y() + t.dy();
            if (!(std::abs(x) * kSubpixelSteps < 1e9 && std::abs(y) * kSubpixelSteps < 1e9))
                continue;
            const SubpixelPlace px = subpixelPlace(x), py = subpixelPlace(y);
            const QImage& sprite = discSprite(color_, r, px.steps, py.steps, reach);
            painter_.drawImage(
                QPointF(double(px.pixel - reach) - t.dx(), double(py.pixel - reach) - t.dy()),
                sprite);
        }
        return true;
    }

    QPainter& painter_;
    QColor color_;
    double radius_;
    QRectF within_;
    QVarLengthArray<QPointF, 8> centres_;
};

// The points shifted sideways by `offset` along their vertex normals: the bisector of the two
// adjacent segments' normals, lengthened so the shifted segments stay `offset` from the source.
QPolygonF shifted(const QPolygonF& points, double offset) {
    if (offset == 0)
        return points;
    const qsizetype n = points.size();
    QPolygonF out(n);
    QPointF previousNormal;
    bool havePrevious = false;
    for (qsizetype i = 0; i < n; ++i) {
        QPointF nextNormal;
        bool haveNext = false;
        if (i + 1 < n) {
            const QPointF t = points[i + 1] - points[i];
            const double length = std::hypot(t.x(), t.y());
            if (length > 0 && std::isfinite(length)) {
                nextNormal = QPointF(-t.y() / length, t.x() / length);
                haveNext = true;
            }
        }
        QPointF normal = haveNext ? nextNormal : previousNormal;
        double scale = 1;
        if (havePrevious && haveNext) {
            const QPointF sum = previousNormal + nextNormal;
            const double length = std::hypot(sum.x(), sum.y());
            if (length > 1e-9) {
                normal = sum / length;
                const double cosHalf = normal.x() * nextNormal.x() + normal.y() * nextNormal.y();
                scale = 1 / std::max(cosHalf, 0.5);
            }
        }
        out[i] = (havePrevious || haveNext) ? points[i] + normal * (offset * scale) : points[i];
        if (haveNext) {
            previousNormal = nextNormal;
            havePrevious = true;
        }
    }
    return out;
}

// Runs of at least two finite points.
template <class F> void forEachRun(const QPolygonF& points, F&& f) {
    qsizetype start = 0;
    for (qsizetype i = 0; i <= points.size(); ++i) {
        if (i == points.size() || !isFinite(points[i])) {
            if (i - start >= 2)
                f(points.constData() + start, int(i - start));
            start = i + 1;
        }
    }
}

} // namespace

QBrush flatGradient(const QColor& color) {
    QLinearGradient flat(QPointF(0, 0), QPointF(0, 1));
    flat.setColorAt(0, color);
    flat.setColorAt(1, color);
    return QBrush(flat);
}

QBrush areaBrush(const QColor& color) {
    return color.alpha() == 255 ? QBrush(color) : flatGradient(color);
}

namespace {

// The premultiplied pixel the engine lays down for areaBrush(color) (or, with `solid`, for a
// plain brush or pen of the colour) over a clear pixel: what it blends source-over for that brush
// everywhere. Asked of the engine itself, once per colour, so that its own conversion of the
// colour (and of a gradient's colour table) holds. UI thread only, like chart text.
QRgb enginePixel(const QColor& color, bool solid = false) {
    static QHash<QPair<quint64, bool>, QRgb> known;
    const QPair<quint64, bool> key(quint64(color.rgba64()), solid);
    const auto it = known.constFind(key);
    if (it != known.constEnd())
        return *it;
    if (known.size() >= 256)
        known.clear();
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter p(&probe);
        p.fillRect(QRect(0, 0, 1, 1), solid ? QBrush(color) : areaBrush(color));
    }
    const QRgb pixel = reinterpret_cast<const QRgb*>(probe.constBits())[0];
    known.insert(key, pixel);
    return pixel;
}

// x * a / 255 channel by channel, rounded as the engine's blends round it.
inline QRgb engineByteMul(QRgb x, uint a) {
    uint rb = (x & 0xff00ff) * a;
    rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint ag = ((x >> 8) & 0xff00ff) * a;
    ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return ag | rb;
}

// The image of the last vertical stroke's columns, kept: strokes at candle centres share their
// pattern of coverage, so most only blend it again. UI thread only, like chart text.
constexpr int kMaxBlitColumns = 32;
struct KeptColumns {
    QImage image;
    std::array<QRgb, kMaxBlitColumns> row{};
};
KeptColumns& keptColumns() {
    static KeptColumns kept;
    return kept;
}

// The pixels a painter paints into, when they can be blended here exactly as its engine would:
// an image in the premultiplied format the chart paints on, a plain whole-pixel translation, full
// opacity, source-over, and no clip or one of whole pixels. `clip` holds the parts of the image
// painting reaches, in its pixels.
struct DirectPixels {
    uchar* bits = nullptr;
    qsizetype stride = 0;
    QVarLengthArray<QRect, 8> clip;
};

std::optional<DirectPixels> directPixels(const QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return std::nullopt;
    auto* image = static_cast<QImage*>(device);
    const QTransform t = painter.deviceTransform();
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->isNull() ||
        !landsOnWholePixels(painter) || !(std::abs(t.dx()) < 1e6) || !(std::abs(t.dy()) < 1e6))
        return std::nullopt;
    DirectPixels out;
    const QRect bounds(QPoint(0, 0), image->size());
    if (!painter.hasClipping()) {
        out.clip.append(bounds);
    } else {
        // A clip with an edge inside a pixel is cut by the engine's own rules: not here.
        const QRegion region = painter.clipRegion();
        if (painter.clipBoundingRect() != QRectF(region.boundingRect()))
            return std::nullopt;
        const QPoint offset(int(t.dx()), int(t.dy()));
        for (const QRect& r : region) {
            const QRect part = r.translated(offset) & bounds;
            if (!part.isEmpty())
                out.clip.append(part);
        }
    }
    // The engine writes where the image's data lies (it does not detach while it paints), so
    // this does too.
    out.bits = const_cast<uchar*>(image->constBits());
    out.stride = image->bytesPerLine();
    return out;
}

// Each column's premultiplied colour `row[k]` over the image rows `top` .. `top + height - 1`
// from column `left` on, inside the clip, rounded as the engine's own source-over blend.
void blendColumns(const DirectPixels& px, int left, int top, int width, int height,
                  const QRgb* row) {
    const QRect columns(left, top, width, height);
    for (const QRect& part : px.clip) {
        const QRect r = columns & part;
        if (r.isEmpty())
            continue;
        uchar* const first = px.bits + r.top() * px.stride;
        int x = r.left();
#if defined(__SSE2__)
        // Two neighbouring columns at a time, each channel in 16 bits: channel by channel the
        // same rounding as the packed arithmetic below, at a third of its instructions.
        const __m128i zero = _mm_setzero_si128();
        const __m128i half = _mm_set1_epi16(0x80);
        for (; x + 1 <= r.right(); x += 2) {
            const QRgb s0 = row[x - left], s1 = row[x + 1 - left];
            const auto a0 = short(255 - qAlpha(s0)), a1 = short(255 - qAlpha(s1));
            const __m128i alpha = _mm_setr_epi16(a0, a0, a0, a0, a1, a1, a1, a1);
            const __m128i source = _mm_setr_epi32(int(s0), int(s1), 0, 0);
            uchar* line = first + x * sizeof(QRgb);
            for (int y = 0; y < r.height(); ++y, line += px.stride) {
                const __m128i dst = _mm_unpacklo_epi8(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line)), zero);
                const __m128i t = _mm_mullo_epi16(dst, alpha);
                const __m128i scaled =
                    _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(line),
                                 _mm_add_epi32(source, _mm_packus_epi16(scaled, zero)));
            }
        }
#endif
        for (; x <= r.right(); ++x) {
            const QRgb src = row[x - left];
            const uint a = 255 - qAlpha(src);
            uchar* line = first + x * sizeof(QRgb);
            if (a == 0) {
                for (int y = 0; y < r.height(); ++y, line += px.stride)
                    *reinterpret_cast<QRgb*>(line) = src;
            } else if (src != 0) {
                for (int y = 0; y < r.height(); ++y, line += px.stride) {
                    const QRgb dst = *reinterpret_cast<QRgb*>(line);
                    uint rb = (dst & 0xff00ff) * a;
                    rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
                    uint ag = ((dst >> 8) & 0xff00ff) * a;
                    ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
                    *reinterpret_cast<QRgb*>(line) = src + (ag | rb);
                }
            }
        }
    }
}

// Tall thin rectangles (vertical strokes) covered exactly, column by column: every device-pixel
// column wholly inside gets the colour, an edge column the colour at the fraction of it that the
// rectangle covers, which is what edge smoothing gives an upright edge.
//
// Under a plain translation the columns are blended straight into the painter's image, column by
// column (a whole column at one colour), or else blitted as one small image: the raster engine
// blends an image row by row in a single call on this thread (which still pays a call per row),
// where a fill pays for every one-pixel span of every column, and hands a tall translucent one to
// its thread pool. Otherwise each column run
// is filled without smoothing, so an opaque run is a plain block fill, and a translucent one goes
// through a flat gradient and stays on this thread.
void fillUprights(QPainter& painter, const QRectF* rects, int count, const QColor& color) {
    if (count <= 0)
        return;
    const QTransform t = painter.deviceTransform();
    const double sx = t.m11(), sy = t.m22();
    if (!(sx > 0) || !(sy > 0) || t.isRotating()) {
        const KeepLook look(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(flatGradient(color));
        painter.drawRects(rects, count);
        return;
    }
    const auto toLogicalX = [&](double dev) { return (dev - t.dx()) / sx; };
    const auto toLogicalY = [&](double dev) { return (dev - t.dy()) / sy; };
    // The painter's state is only touched for what the engine paints: columns blended straight
    // into the image need none of it, and each change of it costs the engine a refresh.
    std::optional<KeepLook> look;
    const auto engine = [&] {
        if (look)
            return;
        look.emplace(painter);
        painter.setRenderHint(QPainter::Antialiasing, false);
    };
    const auto tinted = [&](double coverage) {
        QColor c = color;
        c.setAlphaF(float(color.alphaF() * std::clamp(coverage, 0.0, 1.0)));
        return c;
    };
    const auto fill = [&](double left, double right, double top, double bottom, double coverage) {
        if (right <= left || coverage <= 0)
            return;
        engine();
        painter.fillRect(QRectF(QPointF(toLogicalX(left), toLogicalY(top)),
                                QPointF(toLogicalX(right), toLogicalY(bottom))),
                         areaBrush(tinted(coverage)));
    };
    // Wider or taller than any stroke the chart draws on screen: such a shape is filled.
    constexpr double kMaxBlitRows = 8192;
    const bool blit = landsAsDrawn(painter);
    const std::optional<DirectPixels> direct = blit ? directPixels(painter) : std::nullopt;
    for (int i = 0; i < count; ++i) {
        const QRectF& r = rects[i];
        const double dl = r.left() * sx + t.dx();
        const double dr = r.right() * sx + t.dx();
        const double top = std::round(r.top() * sy + t.dy());
        const double bottom = std::round(r.bottom() * sy + t.dy());
        if (!std::isfinite(dl) || !std::isfinite(dr) || !(bottom > top) || !(dr > dl))
            continue;
        const double first = std::floor(dl);
        const double last = std::ceil(dr); // one past the last column
        if (blit && last - first <= kMaxBlitColumns && bottom - top <= kMaxBlitRows) {
            const int width = int(last - first);
            const int height = int(bottom - top);
            std::array<QRgb, kMaxBlitColumns> row{};
            for (int k = 0; k < width; ++k) {
                const double left = std::max(first + k, dl);
                const double right = std::min(first + k + 1, dr);
                row[k] = qPremultiply(tinted(right - left).rgba());
            }
            if (direct && std::abs(first) < 1e6 && std::abs(top) < 1e6) {
                blendColumns(*direct, int(first), int(top), width, height, row.data());
                continue;
            }
            KeptColumns& kept = keptColumns();
            if (kept.image.width() != width || kept.image.height() < height || kept.row != row) {
                if (kept.image.width() != width || kept.image.height() < height)
                    kept.image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
                uchar* bits = kept.image.bits();
                for (int y = 0; y < kept.image.height(); ++y) {
                    auto* line = reinterpret_cast<QRgb*>(bits + y * kept.image.bytesPerLine());
                    for (int k = 0; k < width; ++k)
                        line[k] = row[k];
                }
                kept.row = row;
            }
            // The top rows of the kept image as an image of their own: the engine's direct
            // blend takes a whole image at a point, while a source rectangle goes through its
            // general path.
            const QImage rows(kept.image.constBits(), width, height, kept.image.bytesPerLine(),
                              QImage::Format_ARGB32_Premultiplied);
            engine();
            painter.drawImage(QPointF(toLogicalX(first), toLogicalY(top)), rows);
            continue;
        }
        if (last - first <= 1) {
            fill(first, last, top, bottom, dr - dl);
            continue;
        }
        fill(first, first + 1, top, bottom, first + 1 - dl);
        fill(first + 1, last - 1, top, bottom, 1);
        fill(last - 1, last, top, bottom, dr - (last - 1));
    }
}

// One-device-pixel smoothed lines blended straight into an image, pixel for pixel as the raster
// engine's cosmetic stroker blends them when it writes into such an image itself: the same
// float cut to just beyond the image, the same steps in 26.6 and 16.16 fixed point along the
// major axis, the same two-pixel coverage across it and the same rounding. The engine spends most
// of a drawing frame there, pixel by pixel through its general set-up for each line; here the
// shades of the colour are worked out once for all the lines. Only taken where the engine takes
// that path too: an ARGB32 premultiplied image, smoothing on, source-over at full opacity, no
// rotation, a solid pen that covers one device pixel at full strength, and no clip or a single
// rectangle of whole device pixels.
class ThinLines {
public:
    static std::optional<ThinLines> of(const QPainter& painter, const QPen& pen) {
        QPaintDevice* device = painter.device();
        if (!device || device->devType() != QInternal::Image)
            return std::nullopt;
        auto* image = static_cast<QImage*>(device);
        const QTransform t = painter.deviceTransform();
        const bool fullStrength = pen.isCosmetic()
                                      ? pen.widthF() == 1
                                      : pen.widthF() == 1 && t.type() <= QTransform::TxTranslate;
        if (image->format() != QImage::Format_ARGB32_Premultiplied || image->isNull() ||
            !painter.testRenderHint(QPainter::Antialiasing) ||
            painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
            painter.opacity() != 1 || t.type() > QTransform::TxScale || !fullStrength ||
            pen.style() != Qt::SolidLine || pen.capStyle() != Qt::FlatCap ||
            pen.brush().style() != Qt::SolidPattern || !(std::abs(t.dx()) < 1e6) ||
            !(std::abs(t.dy()) < 1e6) || !(std::abs(t.m11()) < 1e3) || !(std::abs(t.m22()) < 1e3))
            return std::nullopt;
        QRect clip(QPoint(0, 0), image->size());
        if (painter.hasClipping()) {
            // The engine cuts to a single rectangle of whole pixels in its direct path; anything
            // else it cuts span by span, which is left to it.
            const QRegion region = painter.clipRegion();
            const QRectF logical = painter.clipBoundingRect();
            if (region.rectCount() != 1 || QRectF(region.boundingRect()) != logical)
                return std::nullopt;
            const QRectF inDevice = t.mapRect(logical);
            const double edges[4] = {inDevice.left(), inDevice.top(), inDevice.right(),
                                     inDevice.bottom()};
            for (const double e : edges) {
                if (!(std::abs(e) < 1e6) || e != std::floor(e))
                    return std::nullopt;
            }
            clip &= inDevice.toRect();
        }
        ThinLines out;
        if (clip.isEmpty())
            return std::nullopt;
        out.t_ = t;
        out.xmax_ = image->width() + 1;
        out.ymax_ = image->height() + 1;
        Target& target = out.target_;
        target.pixels = reinterpret_cast<QRgb*>(const_cast<uchar*>(image->constBits()));
        target.perLine = image->bytesPerLine() / qsizetype(sizeof(QRgb));
        target.left = clip.left();
        target.top = clip.top();
        target.lastColumn = uint(clip.right() - clip.left());
        target.lastRow = uint(clip.bottom() - clip.top());
        target.shades = &shadesOf(enginePixel(pen.color(), true));
        return out;
    }

    // False when the engine draws the line some other way (a line of no length is a dot) or
    // when a device coordinate is out of all proportion, which is left to it too.
    bool draw(const QLineF& line) {
        if (line.p1() == line.p2())
            return false;
        const QPointF a = t_.map(line.p1());
        const QPointF b = t_.map(line.p2());
        if (!tame(a) || !tame(b))
            return false;
        stroke(a.x(), a.y(), b.x(), b.y());
        return true;
    }

    // The outline of the ellipse in `rect` as the engine strokes it: the four cubic curves of
    // an ellipse path, each halved the same way until it is flat enough, the pieces walked as
    // lines. False, with nothing drawn, where the engine would draw it some other way.
    bool drawEllipse(const QRectF& rect) {
        QPainterPath path;
        path.addEllipse(rect.normalized());
        if (path.elementCount() != 13)
            return false;
        std::array<QPointF, 13> mapped;
        for (int i = 0; i < 13; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QPainterPath::ElementType expected = i == 0 ? QPainterPath::MoveToElement
                                                       : i % 3 == 1
                                                           ? QPainterPath::CurveToElement
                                                           : QPainterPath::CurveToDataElement;
            mapped[size_t(i)] = t_.map(QPointF(e.x, e.y));
            if (e.type != expected || !tame(mapped[size_t(i)]))
                return false;
        }
        for (size_t c = 0; c < 4; ++c) {
            // The engine's order: end point first, start point last.
            std::array<CurvePoint, 3 * kMaxHalvings + 4> points;
            for (size_t k = 0; k < 4; ++k)
                points[3 - k] = {mapped[3 * c + k].x(), mapped[3 * c + k].y()};
            halve(points.data(), kMaxHalvings);
        }
        return true;
    }

    // The segments of an open polyline one after the other, as the engine strokes a path of
    // straight segments (a segment of no length draws nothing there). False, with nothing
    // drawn, where draw() would leave a line to the engine.
    bool drawPolyline(const QPointF* points, int count) {
        QVarLengthArray<QPointF, 256> mapped(count);
        for (int i = 0; i < count; ++i) {
            mapped[i] = t_.map(points[i]);
            if (!tame(mapped[i]))
                return false;
        }
        for (int i = 1; i < count; ++i)
            stroke(mapped[i - 1].x(), mapped[i - 1].y(), mapped[i].x(), mapped[i].y());
        return true;
    }

private:
    ThinLines() = default;

    // The engine's float cut to one pixel beyond the image; true when nothing is left.
    bool cut(double& x1, double& y1, double& x2, double& y2) const {
        return cutAlong(x1, y1, x2, y2, xmax_) || cutAlong(y1, x1, y2, x2, ymax_);
    }

    // The cut along one axis (a), sliding the other coordinate (b) along the line: the engine
    // cuts x first, then y, with the same steps.
    static bool cutAlong(double& a1, double& b1, double& a2, double& b2, double max) {
        constexpr double lo = -1;
        if (a1 < lo) {
            if (a2 <= lo)
                return true;
            b1 += (b2 - b1) / (a2 - a1) * (lo - a1);
            a1 = lo;
        } else if (a1 > max) {
            if (a2 >= max)
                return true;
            b1 += (b2 - b1) / (a2 - a1) * (max - a1);
            a1 = max;
        }
        if (a2 < lo) {
            b2 += (b2 - b1) / (a2 - a1) * (lo - a2);
            a2 = lo;
        } else if (a2 > max) {
            b2 += (b2 - b1) / (a2 - a1) * (max - a2);
            a2 = max;
        }
        return false;
    }

    struct CurvePoint {
        double x;
        double y;
    };
    static constexpr int kMaxHalvings = 6;

    // The curve points[3] (start) .. points[0] (end) cut in two at its middle, with the
    // arithmetic of the engine's own cut: the first half in points[6] .. points[3], the second
    // in points[3] .. points[0].
    static void splitCurve(CurvePoint* points) {
        splitAlong(points, &CurvePoint::x);
        splitAlong(points, &CurvePoint::y);
    }

    // The cut of one coordinate; x and y are cut alike and apart.
    static void splitAlong(CurvePoint* points, double CurvePoint::*v) {
        const double half = .5;
        double a, b, c, d;
        points[6].*v = points[3].*v;
        c = points[1].*v;
        d = points[2].*v;
        points[1].*v = a = (points[0].*v + c) * half;
        points[5].*v = b = (points[3].*v + d) * half;
        c = (c + d) * half;
        points[2].*v = a = (a + c) * half;
        points[4].*v = b = (b + c) * half;
        points[3].*v = (a + b) * half;
    }

    // Halves the curve while its control points lie a quarter of a pixel or more (in the
    // engine's measure) off its chord, at most `level` times, then walks the chords.
    void halve(CurvePoint* points, int level) {
        if (level) {
            const double dx = points[3].x - points[0].x;
            const double dy = points[3].y - points[0].y;
            const double len = .25 * (std::abs(dx) + std::abs(dy));
            if (std::abs(dx * (points[0].y - points[2].y) - dy * (points[0].x - points[2].x)) >=
                    len ||
                std::abs(dx * (points[0].y - points[1].y) - dy * (points[0].x - points[1].x)) >=
                    len) {
                splitCurve(points);
                --level;
                halve(points + 3, level);
                halve(points, level);
                return;
            }
        }
        stroke(points[3].x, points[3].y, points[0].x, points[0].y);
    }

    static bool tame(QPointF device) {
        return std::abs(device.x()) < 1e9 && std::abs(device.y()) < 1e9;
    }

    static int fixedDiv(int x, int y) {
        if (std::abs(x) > 0x7fff)
            return int((qint64(x) * 65536) / y);
        return (x * 65536) / y;
    }

    // The colour at each coverage (0 .. 255) and, for the blend, 255 minus its alpha in all four
    // 16-bit lanes. A frame strokes its lines in a few colours: the last few tables are kept (UI
    // thread only, like chart text). A writer points into the table, so it lives only while one
    // stroke call paints, and no other writer is made meanwhile.
    struct Shades {
        QRgb color = 0;
        std::array<QRgb, 256> pixel{};
        std::array<quint64, 256> inverse{};
    };
    static const Shades& shadesOf(QRgb color) {
        static std::array<Shades, 4> kept;
        static std::size_t next = 0;
        static bool filled[4] = {};
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (filled[i] && kept[i].color == color)
                return kept[i];
        }
        Shades& out = kept[next];
        filled[next] = true;
        next = (next + 1) % kept.size();
        out.color = color;
        for (uint c = 0; c < 256; ++c) {
            out.pixel[c] = engineByteMul(color, c);
            out.inverse[c] = quint64(255 - qAlpha(out.pixel[c])) * 0x0001000100010001ull;
        }
        return out;
    }

    // Where the pixels go. A walk works on its own copy, whose fields the compiler can then keep
    // in registers while it writes pixels.
    struct Target {
        QRgb* pixels = nullptr;
        qsizetype perLine = 0;
        int left = 0;
        int top = 0;
        uint lastColumn = 0; // right - left
        uint lastRow = 0;    // bottom - top
        const Shades* shades = nullptr;

        void plot(int x, int y, uint coverage) const {
            if (uint(x - left) > lastColumn || uint(y - top) > lastRow)
                return;
            QRgb& dst = pixels[x + perLine * y];
            const QRgb c = shades->pixel[coverage];
            dst = c + engineByteMul(dst, 255 - qAlpha(c));
        }

        // Two pixels side by side in a row (a steep line) or one above the other (a shallow
        // one), sharing the coverage as the fraction `pos` of the position across the line says.
        template <bool steep> void pair(int major, int pos, uint partOf64) const {
            const uint alpha = quint8(pos >> 8);
            const int minor = pos >> 16;
            const uint first = partOf64 == 64 ? 255 - alpha : (255 - alpha) * partOf64 >> 6;
            const uint second = partOf64 == 64 ? alpha : alpha * partOf64 >> 6;
            const int x = steep ? minor : major, y = steep ? major : minor;
#if defined(__SSE2__)
            // Both inside the clip (the common case): blended together, each channel in 16 bits
            // with the same rounding as the packed arithmetic in plot().
            const bool inside = steep ? uint(x - left) < lastColumn && uint(y - top) <= lastRow
                                      : uint(x - left) <= lastColumn && uint(y - top) < lastRow;
            if (inside) {
                QRgb* at = pixels + x + perLine * y;
                QRgb* next = steep ? at + 1 : at + perLine;
                const __m128i zero = _mm_setzero_si128();
                const __m128i source =
                    _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(shades->pixel[first])),
                                       _mm_cvtsi32_si128(int(shades->pixel[second])));
                const __m128i inverse = _mm_unpacklo_epi64(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&shades->inverse[first])),
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&shades->inverse[second])));
                const __m128i dst = _mm_unpacklo_epi8(
                    _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(*at)), _mm_cvtsi32_si128(int(*next))),
                    zero);
                const __m128i t = _mm_mullo_epi16(dst, inverse);
                const __m128i scaled = _mm_srli_epi16(
                    _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
                const __m128i out = _mm_add_epi32(source, _mm_packus_epi16(scaled, zero));
                *at = QRgb(_mm_cvtsi128_si32(out));
                *next = QRgb(_mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
                return;
            }
#endif
            plot(x, y, first);
            if constexpr (steep)
                plot(x + 1, y, second);
            else
                plot(x, y + 1, second);
        }

#if defined(__SSE2__)
        // Two whole steps at once where they share their place across the line: a block of
        // two by two pixels, the coverage of each as pair() gives it. False, with nothing
        // drawn, where they do not or the block is not wholly inside the clip.
        template <bool steep> bool twoSteps(int major, int pos, int inc) const {
            const int minor = pos >> 16;
            if ((pos + inc) >> 16 != minor)
                return false;
            const int x = steep ? minor : major, y = steep ? major : minor;
            if (!(uint(x - left) < lastColumn && uint(y - top) < lastRow))
                return false;
            const uint a0 = quint8(pos >> 8), a1 = quint8((pos + inc) >> 8);
            // Coverage of the block's top row, then of its bottom row.
            const uint c00 = 255 - a0, c01 = steep ? a0 : 255 - a1;
            const uint c10 = steep ? 255 - a1 : a0, c11 = a1;
            QRgb* top = pixels + x + perLine * y;
            QRgb* bottom = top + perLine;
            const __m128i zero = _mm_setzero_si128();
            const auto inverse = [this](uint c) {
                return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&shades->inverse[c]));
            };
            const __m128i source = _mm_setr_epi32(int(shades->pixel[c00]), int(shades->pixel[c01]),
                                                  int(shades->pixel[c10]), int(shades->pixel[c11]));
            const __m128i dst =
                _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom)));
            const __m128i half = _mm_set1_epi16(0x80);
            const auto scale = [&](__m128i channels, __m128i alpha) {
                const __m128i t = _mm_mullo_epi16(channels, alpha);
                return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half),
                                      8);
            };
            const __m128i upper =
                scale(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi64(inverse(c00), inverse(c01)));
            const __m128i lower =
                scale(_mm_unpackhi_epi8(dst, zero), _mm_unpacklo_epi64(inverse(c10), inverse(c11)));
            const __m128i out = _mm_add_epi32(source, _mm_packus_epi16(upper, lower));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(top), out);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(bottom), _mm_srli_si128(out, 8));
            return true;
        }
#endif
    };

    template <bool steep> void walk(int m1, int n1, int m2, int n2) const {
        // m: along the major axis, n: across it, both 26.6.
        const int inc = fixedDiv(n2 - n1, m2 - m1);
        if (m1 > m2) {
            std::swap(m1, m2);
            std::swap(n1, n2);
        }
        int pos = (n1 - 32) * 1024;
        pos -= (((m1 & 63) - 32) * inc) >> 6;
        int m = m1 >> 6;
        const int last = m2 >> 6;
        uint start = 0, end = 0;
        if (m == last) {
            start = uint(m2 - m1);
        } else {
            start = 64 - uint(m1 & 63);
            end = uint(m2 & 63);
        }
        const Target target = target_;
        target.pair<steep>(m, pos, start);
        pos += inc;
        for (++m; m < last; ++m, pos += inc) {
#if defined(__SSE2__)
            if (m + 1 < last && target.twoSteps<steep>(m, pos, inc)) {
                ++m;
                pos += inc;
                continue;
            }
#endif
            target.pair<steep>(m, pos, 64);
        }
        if (end)
            target.pair<steep>(m, pos, end);
    }

    void stroke(double rx1, double ry1, double rx2, double ry2) {
        if (cut(rx1, ry1, rx2, ry2))
            return;
        const int x1 = int(rx1 * 64.), y1 = int(ry1 * 64.);
        const int x2 = int(rx2 * 64.), y2 = int(ry2 * 64.);
        const int dx = x2 - x1, dy = y2 - y1;
        if (std::abs(dx) < std::abs(dy))
            walk<true>(y1, x1, y2, x2);
        else if (dx != 0)
            walk<false>(x1, y1, x2, y2);
    }

    QTransform t_;
    double xmax_ = 0;
    double ymax_ = 0;
    Target target_;
};

} // namespace

void strokeLines(QPainter& painter, const QLineF* lines, int count, const QColor& color,
                 double width, Qt::PenCapStyle cap) {
    if (count <= 0 || !(width > 0) || !std::isfinite(width))
        return;
    const Spread spread = spreadFor(painter, color, width);
    const double half = width / 2;
    QVarLengthArray<QLineF, 256> batch;
    // Horizontal and vertical strokes are exactly rectangles, which the rasteriser covers
    // precisely and far faster than one-pixel lines walked along them; the tall ones are filled
    // through a flat gradient so they stay on this thread.
    QVarLengthArray<QRectF, 64> flats;
    QVarLengthArray<QRectF, 64> uprights;
    for (int i = 0; i < count; ++i) {
        QLineF line = lines[i];
        if (!isFinite(line.p1()) || !isFinite(line.p2()))
            continue;
        const double length = line.length();
        if (!(length > 0))
            continue;
        const QPointF u = (line.p2() - line.p1()) / length;
        if (cap == Qt::SquareCap)
            line = QLineF(line.p1() - u * half, line.p2() + u * half);
        if (line.y1() == line.y2()) {
            flats.append(QRectF(std::min(line.x1(), line.x2()), line.y1() - half,
                                std::abs(line.dx()), width));
            continue;
        }
        if (line.x1() == line.x2()) {
            uprights.append(QRectF(line.x1() - half, std::min(line.y1(), line.y2()), width,
                                   std::abs(line.dy())));
            continue;
        }
        const QPointF n(-u.y(), u.x());
        for (int k = 0; k < spread.lines; ++k) {
            const QPointF o = n * (spread.first + spread.step * k);
            batch.append(QLineF(line.p1() + o, line.p2() + o));
        }
    }
    if (!batch.isEmpty()) {
        painter.setPen(spread.pen);
        if (auto thin = ThinLines::of(painter, spread.pen)) {
            for (const QLineF& line : batch) {
                if (!thin->draw(line))
                    painter.drawLine(line);
            }
        } else {
            painter.drawLines(batch.constData(), int(batch.size()));
        }
    }
    if (!flats.isEmpty() || !uprights.isEmpty()) {
        painter.setPen(Qt::NoPen);
        if (!flats.isEmpty()) {
            painter.setBrush(color);
            painter.drawRects(flats.constData(), int(flats.size()));
        }
        painter.setBrush(Qt::NoBrush);
        fillUprights(painter, uprights.constData(), int(uprights.size()), color);
    }
    if (cap == Qt::RoundCap) {
        Discs ends(painter, color, half);
        for (int i = 0; i < count; ++i) {
            ends.add(lines[i].p1());
            if (lines[i].p2() != lines[i].p1())
                ends.add(lines[i].p2());
        }
        ends.fill();
    }
}

namespace {

// The device pixels of `rect` inside the clip set to the opaque `pixel`. Bars are narrow and
// tall (a wick is one column), so the rows are written with a few wide stores each rather than
// through a general fill, whose set-up would cost more than the row.
void fillOpaqueRect(const DirectPixels& px, const QRect& rect, QRgb pixel) {
    for (const QRect& part : px.clip) {
        const QRect r = rect & part;
        if (r.isEmpty())
            continue;
        const int width = r.width();
        uchar* line = px.bits + r.top() * px.stride + r.left() * qsizetype(sizeof(QRgb));
        if (width == 1) {
            for (int y = 0; y < r.height(); ++y, line += px.stride)
                *reinterpret_cast<QRgb*>(line) = pixel;
            continue;
        }
#if defined(__SSE2__)
        const __m128i four = _mm_set1_epi32(int(pixel));
        for (int y = 0; y < r.height(); ++y, line += px.stride) {
            auto* out = reinterpret_cast<QRgb*>(line);
            int x = 0;
            for (; x + 4 <= width; x += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), four);
            if (x + 2 <= width) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), four);
                x += 2;
            }
            if (x < width)
                out[x] = pixel;
        }
#else
        for (int y = 0; y < r.height(); ++y, line += px.stride) {
            auto* out = reinterpret_cast<QRgb*>(line);
            std::fill(out, out + width, pixel);
        }
#endif
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
// The rows of blendSolidRect() eight pixels at a time, where the processor has AVX2 (as the
// engine's own blends do there): the same arithmetic, lane by lane.
__attribute__((target("avx2"))) void blendSolidRowsAvx2(uchar* line, qsizetype stride, int width,
                                                        int height, QRgb pixel, uint inverse) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(0x80);
    const __m256i alpha = _mm256_set1_epi16(short(inverse));
    const __m256i source = _mm256_set1_epi32(int(pixel));
    for (int y = 0; y < height; ++y, line += stride) {
        auto* out = reinterpret_cast<QRgb*>(line);
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            auto* at = reinterpret_cast<__m256i*>(out + x);
            const __m256i dst = _mm256_loadu_si256(at);
            const __m256i tl = _mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), alpha);
            const __m256i th = _mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), alpha);
            const __m256i low = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_add_epi16(tl, _mm256_srli_epi16(tl, 8)), half), 8);
            const __m256i high = _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_add_epi16(th, _mm256_srli_epi16(th, 8)), half), 8);
            _mm256_storeu_si256(at, _mm256_add_epi32(source, _mm256_packus_epi16(low, high)));
        }
        for (; x < width; ++x)
            out[x] = pixel + engineByteMul(out[x], inverse);
    }
}
#endif

// The translucent premultiplied `pixel` blended source-over into the device pixels of `rect`
// inside the clip, rounded as the engine's own blend: pixel + dest * (255 - alpha) / 255.
void blendSolidRect(const DirectPixels& px, const QRect& rect, QRgb pixel) {
    const uint inverse = 255 - qAlpha(pixel);
    for (const QRect& part : px.clip) {
        const QRect r = rect & part;
        if (r.isEmpty())
            continue;
        const int width = r.width();
        uchar* line = px.bits + r.top() * px.stride + r.left() * qsizetype(sizeof(QRgb));
#if defined(__GNUC__) && defined(__x86_64__)
        static const bool avx2 = __builtin_cpu_supports("avx2");
        if (avx2 && width >= 8) {
            blendSolidRowsAvx2(line, px.stride, width, r.height(), pixel, inverse);
            continue;
        }
#endif
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i half = _mm_set1_epi16(0x80);
        const __m128i alpha = _mm_set1_epi16(short(inverse));
        const __m128i source = _mm_set1_epi32(int(pixel));
        const auto scale = [&](__m128i channels) {
            const __m128i t = _mm_mullo_epi16(channels, alpha);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
        };
#endif
        for (int y = 0; y < r.height(); ++y, line += px.stride) {
            auto* out = reinterpret_cast<QRgb*>(line);
            int x = 0;
#if defined(__SSE2__)
            for (; x + 4 <= width; x += 4) {
                auto* at = reinterpret_cast<__m128i*>(out + x);
                const __m128i dst = _mm_loadu_si128(at);
                const __m128i low = scale(_mm_unpacklo_epi8(dst, zero));
                const __m128i high = scale(_mm_unpackhi_epi8(dst, zero));
                _mm_storeu_si128(at, _mm_add_epi32(source, _mm_packus_epi16(low, high)));
            }
#endif
            for (; x < width; ++x)
                out[x] = pixel + engineByteMul(out[x], inverse);
        }
    }
}

// Rectangles filled without edge smoothing through areaBrush(color), the way QPainter::fillRect
// does it: each edge at the device pixel boundary nearest to it. On an image under a plain
// whole-pixel translation their pixels are set (an opaque colour) or blended source-over (a
// translucent one) here, with the engine's own rounding: the engine pays a call and its setup for
// every rectangle, several times what setting the pixels of a candle costs, and fetches a
// translucent colour through its gradient path pixel by pixel.
class FlatRects {
public:
    FlatRects(QPainter& painter, const QColor& color)
        : painter_(painter)
        , color_(color)
        , direct_(directPixels(painter)) {
        if (direct_) {
            src_ = enginePixel(color);
            dx_ = painter.deviceTransform().dx();
            dy_ = painter.deviceTransform().dy();
        }
    }
    void fill(const QRectF& rect) {
        if (!direct_) {
            engineFill(rect);
            return;
        }
        // As the engine rounds a rectangle it fills without smoothing. Edges the engine cannot
        // round to an int are left to it.
        const QRectF d = rect.translated(dx_, dy_);
        const double edges[4] = {d.x(), d.y(), d.right(), d.bottom()};
        for (const double e : edges) {
            if (!(std::abs(e) < 1 << 30)) {
                engineFill(rect);
                return;
            }
        }
        int x1 = qRound(edges[0]), y1 = qRound(edges[1]), x2 = qRound(edges[2]),
            y2 = qRound(edges[3]);
        if (x2 < x1)
            std::swap(x1, x2);
        if (y2 < y1)
            std::swap(y1, y2);
        if (x2 <= x1 || y2 <= y1)
            return;
        const QRect pixels(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
        if (qAlpha(src_) == 255)
            fillOpaqueRect(*direct_, pixels, src_);
        else if (src_ != 0)
            blendSolidRect(*direct_, pixels, src_);
    }

private:
    void engineFill(const QRectF& rect) {
        if (!look_) {
            look_.emplace(painter_);
            if (painter_.testRenderHint(QPainter::Antialiasing))
                painter_.setRenderHint(QPainter::Antialiasing, false);
            brush_ = areaBrush(color_);
        }
        painter_.fillRect(rect, brush_);
    }

    QPainter& painter_;
    QColor color_;
    std::optional<DirectPixels> direct_;
    QRgb src_ = 0;
    double dx_ = 0;
    double dy_ = 0;
    std::optional<KeepLook> look_;
    QBrush brush_;
};

} // namespace

void fillFlatRect(QPainter& painter, const QRectF& rect, const QColor& color) {
    FlatRects(painter, color).fill(rect);
}

void fillBars(QPainter& painter, const QRectF* bars, int count, const QColor& color) {
    if (count <= 0)
        return;
    const QTransform t = painter.deviceTransform();
    const double sx = std::abs(t.m11()) > 0 ? t.m11() : 1;
    const double sy = std::abs(t.m22()) > 0 ? t.m22() : 1;
    const auto snap = [](double v, double scale, double offset) {
        return (std::round(v * scale + offset) - offset) / scale;
    };
    FlatRects out(painter, color);
    for (int i = 0; i < count; ++i) {
        const QRectF r = bars[i].normalized();
        if (!isFinite(r.topLeft()) || !isFinite(r.bottomRight()) || r.isEmpty())
            continue;
        const double left = snap(r.left(), sx, t.dx());
        const double top = snap(r.top(), sy, t.dy());
        const double right = std::max(snap(r.right(), sx, t.dx()), left + 1 / std::abs(sx));
        const double bottom = std::max(snap(r.bottom(), sy, t.dy()), top + 1 / std::abs(sy));
        out.fill(QRectF(QPointF(left, top), QPointF(right, bottom)));
    }
}

void strokeLine(QPainter& painter, QLineF line, const QColor& color, double width,
                Qt::PenCapStyle cap) {
    strokeLines(painter, &line, 1, color, width, cap);
}

void strokePolyline(QPainter& painter, const QPolygonF& points, const QColor& color, double width,
                    Qt::PenCapStyle cap) {
    if (points.size() < 2 || !(width > 0) || !std::isfinite(width))
        return;
    const Spread spread = spreadFor(painter, color, width);
    QPen pen = spread.pen;
    pen.setJoinStyle(Qt::RoundJoin);
    if (spread.lines == 1)
        pen.setCapStyle(cap);
    painter.setPen(pen);
    std::optional<ThinLines> thin = ThinLines::of(painter, pen);
    for (int k = 0; k < spread.lines; ++k) {
        forEachRun(shifted(points, spread.first + spread.step * k), [&](const QPointF* run, int n) {
            if (!thin || !thin->drawPolyline(run, n))
                painter.drawPolyline(run, n);
        });
    }
    if (cap == Qt::RoundCap && spread.lines > 1) {
        Discs ends(painter, color, width / 2);
        forEachRun(points, [&](const QPointF* run, int n) {
            ends.add(run[0]);
            ends.add(run[n - 1]);
        });
        ends.fill();
    }
}

void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    const QRectF r = rect.normalized();
    if (!isFinite(r.topLeft()) || !isFinite(r.bottomRight()) || r.isEmpty())
        return;
    const QTransform t = painter.deviceTransform();
    // Sizes and places in 64ths of a pixel.
    const double x = (r.left() + t.dx()) * 64, y = (r.top() + t.dy()) * 64;
    const double w = r.width() * 64, h = r.height() * 64, q = radius * 64;
    if (!landsAsDrawn(painter) || !painter.testRenderHint(QPainter::Antialiasing) ||
        !(std::abs(x) < 1e9) || !(std::abs(y) < 1e9) || !(w <= 512 * 64) || !(h <= 128 * 64) ||
        !(q >= 0 && q <= 64 * 64)) {
        const KeepLook look(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(r, radius, radius);
        return;
    }
    const SubpixelPlace px = subpixelPlace(r.left() + t.dx()), py = subpixelPlace(r.top() + t.dy());
    const int fx = px.steps, fy = py.steps;
    const int qw = int(std::lround(w)), qh = int(std::lround(h)), qr = int(std::lround(q));
    using Key = std::array<quint32, 4>;
    static std::map<Key, QImage> sprites;
    constexpr std::size_t kMaxSprites = 512;
    const Key key{color.rgba(), quint32(qw) << 16 | quint32(qh), quint32(qr),
                  quint32(fx << 8 | fy)};
    auto it = sprites.find(key);
    if (it == sprites.end()) {
        if (sprites.size() >= kMaxSprites)
            sprites.clear();
        // One clear pixel round the shape, whose smoothed edges stay inside its rectangle.
        const QRectF shape(1 + fx / 64.0, 1 + fy / 64.0, qw / 64.0, qh / 64.0);
        QImage sprite(int(std::ceil(shape.right())) + 1, int(std::ceil(shape.bottom())) + 1,
                      QImage::Format_ARGB32_Premultiplied);
        sprite.fill(Qt::transparent);
        {
            QPainter p(&sprite);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRoundedRect(shape, qr / 64.0, qr / 64.0);
        }
        it = sprites.emplace(key, sprite).first;
    }
    painter.drawImage(QPointF(double(px.pixel - 1) - t.dx(), double(py.pixel - 1) - t.dy()),
                      it->second);
}

void strokeRect(QPainter& painter, const QRectF& rect, const QColor& color, double width) {
    const QRectF r = rect.normalized();
    const double h = width / 2;
    // Top and bottom run across the corners; the sides fit between them, so no pixel is
    // covered twice and a translucent outline stays even.
    QLineF lines[4] = {QLineF(r.left() - h, r.top(), r.right() + h, r.top()),
                       QLineF(r.left() - h, r.bottom(), r.right() + h, r.bottom())};
    int count = 2;
    if (r.height() > width) {
        lines[count++] = QLineF(r.left(), r.top() + h, r.left(), r.bottom() - h);
        lines[count++] = QLineF(r.right(), r.top() + h, r.right(), r.bottom() - h);
    }
    strokeLines(painter, lines, count, color, width);
}

void strokeEllipse(QPainter& painter, const QRectF& rect, const QColor& color, double width) {
    if (!(width > 0) || !std::isfinite(width))
        return;
    const Spread spread = spreadFor(painter, color, width);
    painter.setPen(spread.pen);
    painter.setBrush(Qt::NoBrush);
    std::optional<ThinLines> thin = ThinLines::of(painter, spread.pen);
    for (int k = 0; k < spread.lines; ++k) {
        const double o = spread.first + spread.step * k;
        const QRectF r = rect.normalized().adjusted(-o, -o, o, o);
        if (r.width() >= 0 && r.height() >= 0 && (!thin || !thin->drawEllipse(r)))
            painter.drawEllipse(r);
    }
}

namespace {

constexpr int kMaxDashColumns = 8192;

// One row of dashes in a colour, a dash from its first pixel on, at least `columns` long. A few
// are kept: the chart's dashed lines come in a handful of colours.
const QImage& keptDashes(const QColor& color, int dash, int gap, int columns) {
    using Key = std::array<quint32, 3>;
    static std::map<Key, QImage> rows;
    const Key key{color.rgba(), quint32(dash), quint32(gap)};
    auto it = rows.find(key);
    if (it != rows.end() && it->second.width() >= columns)
        return it->second;
    if (it == rows.end() && rows.size() >= 32)
        rows.clear();
    QImage row(std::max(columns, 2048), 1, QImage::Format_ARGB32_Premultiplied);
    auto* pixels = reinterpret_cast<QRgb*>(row.bits());
    const QRgb ink = qPremultiply(color.rgba());
    for (int x = 0; x < row.width(); ++x)
        pixels[x] = x % (dash + gap) < dash ? ink : 0;
    return rows[key] = row;
}

} // namespace

void drawDashedLine(QPainter& painter, QPointF from, QPointF to, const QColor& color, double width,
                    double dash, double gap) {
    const QPointF delta = to - from;
    const double length = std::hypot(delta.x(), delta.y());
    if (!(length > 0) || !std::isfinite(length) || !(dash > 0) || !(gap >= 0) || !(width > 0) ||
        !std::isfinite(width))
        return;
    const double period = dash + gap;
    if (from.y() == to.y() && from.x() < to.x() && dash == std::floor(dash) &&
        gap == std::floor(gap) && period <= 64) {
        // Whole device rows: a thin line lies on one row at full colour.
        const double s = deviceScale(painter);
        const double rows = std::max(1.0, std::round(width * s)) / s;
        const double y = crispY(painter, from.y(), width);
        const QTransform t = painter.deviceTransform();
        if (landsAsDrawn(painter) && std::abs(t.dx()) < 1e9 && std::abs(from.x()) < 1e9 &&
            std::abs(to.x()) < 1e9) {
            // Under a plain translation the run is blitted from a kept row of dashes starting
            // at its first whole pixel: the engine blends an image in one pass, where a
            // textured fill fetches and blends every pixel through its general path.
            const double left = std::round(from.x() + t.dx());
            const double right = std::round(to.x() + t.dx());
            const double top = y - rows / 2 + t.dy();
            const int columns = int(right - left);
            if (columns <= 0)
                return;
            if (columns <= kMaxDashColumns && rows <= 8 && top == std::floor(top)) {
                const QImage& kept = keptDashes(color, int(dash), int(gap), columns);
                const QImage run(kept.constBits(), columns, 1, kept.bytesPerLine(),
                                 QImage::Format_ARGB32_Premultiplied);
                for (int row = 0; row < int(rows); ++row)
                    painter.drawImage(QPointF(left - t.dx(), top + row - t.dy()), run);
                return;
            }
        }
        // Otherwise one rectangle filled with a texture of one period (the dash, then clear
        // pixels), its origin at `from`.
        QImage period1(int(period), 1, QImage::Format_ARGB32_Premultiplied);
        period1.fill(Qt::transparent);
        const QRgb px = qPremultiply(color.rgba());
        for (int x = 0; x < int(dash); ++x)
            period1.setPixel(x, 0, px);
        const KeepLook look(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrushOrigin(QPointF(from.x(), 0));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.fillRect(QRectF(from.x(), y - rows / 2, length, rows), QBrush(period1));
        return;
    }
    // Otherwise the pen's own dash pattern: a dash at `from`, the last one cut at `to`. A
    // one-pixel pen counts the pattern in device pixels, a thinner one in units of its width.
    const Spread spread = spreadFor(painter, color, width);
    QPen pen = spread.pen;
    if (spread.lines == 1) {
        pen.setDashPattern({dash / width, gap / width});
    } else {
        const double s = deviceScale(painter);
        pen.setDashPattern({dash * s, gap * s});
    }
    painter.setPen(pen);
    const QPointF u = delta / length;
    const QPointF n(-u.y(), u.x());
    for (int k = 0; k < spread.lines; ++k) {
        const QPointF o = n * (spread.first + spread.step * k);
        painter.drawLine(QLineF(from + o, to + o));
    }
}

double crispY(const QPainter& painter, double y, double width) {
    return crispY(painter.deviceTransform(), y, width);
}

double crispY(const QTransform& t, double y, double width) {
    const double sy = t.m22();
    if (!std::isfinite(y) || !(sy > 0) || t.isRotating() || !std::isfinite(width))
        return y;
    const double rows = std::max(1.0, std::round(width * sy));
    const double top = std::round(y * sy + t.dy() - rows / 2);
    return (top + rows / 2 - t.dy()) / sy;
}

QRectF axisTagRect(double plotRight, double y, double textHeight) {
    return QRectF(plotRight + 1, y - textHeight / 2 - 3, kAxisTagWidth, textHeight + 6);
}

void drawAxisTag(QPainter& painter, double plotRight, double y, const ChartText& text,
                 const QColor& fill, const QColor* outline, double outlineWidth) {
    const QRectF rect = axisTagRect(plotRight, y, text.height());
    painter.fillRect(rect, areaBrush(fill));
    if (outline)
        strokeRect(painter, rect, *outline, outlineWidth);
    text.paint(painter, QPointF(plotRight + 7, rect.top() + 3));
}

double foldY(double y, double plotHeight) {
    if (std::isnan(y))
        return y;
    const double h = std::max(plotHeight, 0.0);
    return std::clamp(y, -kFarOutside, h + kFarOutside);
}

std::optional<std::pair<double, double>> clipSpan(QPointF a, QPointF b, const QRectF& rect) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(),
                         rect.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return std::nullopt;
    }
    return std::make_pair(t0, t1);
}

std::optional<QLineF> clipLine(QLineF line, const QRectF& rect) {
    if (!isFinite(line.p1()) || !isFinite(line.p2()))
        return std::nullopt;
    const auto span = clipSpan(line.p1(), line.p2(), rect);
    if (!span)
        return std::nullopt;
    const double x0 = line.x1(), y0 = line.y1();
    const double dx = line.dx(), dy = line.dy();
    return QLineF(x0 + span->first * dx, y0 + span->first * dy, x0 + span->second * dx,
                  y0 + span->second * dy);
}

bool isFinite(QPointF point) {
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

} // namespace chart::paint
