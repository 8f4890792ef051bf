// Glows and soft shadows. QPainter has no blur mask for a stroke or a fill, so the shape is
// rendered into a small offscreen image around itself, blurred there with a separable Gaussian
// and drawn back. A wide blur loses nothing visible when it is computed at a lower resolution
// and scaled back up smoothly, so the image is rendered at a scale that keeps the blur narrow
// in its own pixels; that bounds the cost of a shadow whatever its sigma.

#include "phone_chart/chart_painter.h"

#include <QImage>
#include <QMutex>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace phone_chart {

namespace {

// The widest blur, in pixels of the offscreen image, before it is computed at a lower scale.
constexpr double kMaxWorkingSigma = 2.0;
// The widest blur on the canvas, in logical px.
constexpr double kMaxSigmaPx = 1000.0;

// What one thread reuses from one blur to the next: the kernel of the last sigma and the
// buffers and image of the last size.
struct BlurScratch {
    double sigma = -1;
    std::vector<std::uint32_t> kernel; // weights in 1/65536, centre first
    QImage image;
    std::vector<std::uint8_t> planes;
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> column;
    std::vector<std::uint32_t> acc;
};

BlurScratch& scratch() {
    thread_local BlurScratch s;
    return s;
}

const std::vector<std::uint32_t>& kernelFor(BlurScratch& s, double sigma) {
    if (s.sigma == sigma)
        return s.kernel;
    const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<double> weights(static_cast<std::size_t>(radius) + 1);
    double total = 0;
    for (int i = 0; i <= radius; ++i) {
        weights[static_cast<std::size_t>(i)] = std::exp(-(i * i) / (2 * sigma * sigma));
        total += i == 0 ? weights[0] : 2 * weights[static_cast<std::size_t>(i)];
    }
    s.kernel.assign(weights.size(), 0);
    for (std::size_t i = 0; i < weights.size(); ++i)
        s.kernel[i] = static_cast<std::uint32_t>(std::lround(weights[i] / total * 65536.0));
    s.sigma = sigma;
    return s.kernel;
}

// Both directions of the blur over a plane of bytes, outside of which everything is
// transparent. Each pass runs along whole rows, one kernel tap at a time, so the compiler can
// keep the inner loops in vector registers and the vertical pass walks memory in order.
void blurPlane(std::uint8_t* plane, int width, int height, const std::vector<std::uint32_t>& k,
               BlurScratch& s) {
    const int radius = static_cast<int>(k.size()) - 1;
    const auto w = static_cast<std::size_t>(width);
    s.acc.resize(w);
    std::uint32_t* acc = s.acc.data();
    const auto store = [acc, w](std::uint8_t* out) {
        for (std::size_t x = 0; x < w; ++x)
            out[x] =
                static_cast<std::uint8_t>(std::min<std::uint32_t>((acc[x] + 32768) >> 16, 255));
    };

    s.row.assign(w + 2 * static_cast<std::size_t>(radius), 0);
    std::uint8_t* padded = s.row.data() + radius;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* line = plane + static_cast<std::ptrdiff_t>(y) * width;
        std::copy(line, line + width, padded);
        for (std::size_t x = 0; x < w; ++x)
            acc[x] = k[0] * padded[x];
        for (int t = 1; t <= radius; ++t) {
            const std::uint32_t weight = k[static_cast<std::size_t>(t)];
            const std::uint8_t* left = padded - t;
            const std::uint8_t* right = padded + t;
            for (std::size_t x = 0; x < w; ++x)
                acc[x] += weight * (std::uint32_t(left[x]) + std::uint32_t(right[x]));
        }
        store(line);
    }

    s.column.assign(plane, plane + w * static_cast<std::size_t>(height));
    const std::uint8_t* source = s.column.data();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* centre = source + static_cast<std::ptrdiff_t>(y) * width;
        for (std::size_t x = 0; x < w; ++x)
            acc[x] = k[0] * centre[x];
        for (int t = 1; t <= radius; ++t) {
            const std::uint32_t weight = k[static_cast<std::size_t>(t)];
            if (y - t >= 0) {
                const std::uint8_t* above = centre - static_cast<std::ptrdiff_t>(t) * width;
                for (std::size_t x = 0; x < w; ++x)
                    acc[x] += weight * above[x];
            }
            if (y + t < height) {
                const std::uint8_t* below = centre + static_cast<std::ptrdiff_t>(t) * width;
                for (std::size_t x = 0; x < w; ++x)
                    acc[x] += weight * below[x];
            }
        }
        store(plane + static_cast<std::ptrdiff_t>(y) * width);
    }
}

// The one colour a pen and a brush paint with, when they agree; then only the coverage needs
// blurring.
std::optional<QColor> singleColour(const QPen& pen, const QBrush& brush) {
    std::optional<QColor> colour;
    if (pen.style() != Qt::NoPen) {
        if (pen.brush().style() != Qt::SolidPattern)
            return std::nullopt;
        colour = pen.color();
    }
    if (brush.style() != Qt::NoBrush) {
        if (brush.style() != Qt::SolidPattern || (colour && *colour != brush.color()))
            return std::nullopt;
        colour = brush.color();
    }
    return colour;
}

} // namespace

namespace {

// Renders `path` through `toImage` into the scratch image of `width` x `height` and blurs it
// there by `sigma` of its own pixels.
void renderBlurred(BlurScratch& s, const QPainterPath& path, const QPen& pen, const QBrush& brush,
                   const QTransform& toImage, int width, int height, double sigma) {
    if (s.image.size() != QSize(width, height))
        s.image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    s.image.fill(Qt::transparent);
    {
        QPainter p(&s.image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setTransform(toImage);
        p.setPen(pen);
        p.setBrush(brush);
        p.drawPath(path);
    }

    const std::vector<std::uint32_t>& kernel = kernelFor(s, sigma);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    auto* pixels = reinterpret_cast<QRgb*>(s.image.bits());
    if (const std::optional<QColor> colour = singleColour(pen, brush)) {
        // One colour: blur the coverage alone and paint the colour through it.
        s.planes.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            s.planes[i] = static_cast<std::uint8_t>(qAlpha(pixels[i]));
        blurPlane(s.planes.data(), width, height, kernel, s);
        // Every pixel is the colour at one of 256 coverages: look them up instead of dividing.
        const QRgb c = colour->rgb();
        std::array<QRgb, 256> shades{};
        for (int a = 0; a < 256; ++a)
            shades[static_cast<std::size_t>(a)] =
                qRgba(qRed(c) * a / 255, qGreen(c) * a / 255, qBlue(c) * a / 255, a);
        for (std::size_t i = 0; i < count; ++i)
            pixels[i] = shades[s.planes[i]];
    } else {
        s.planes.resize(count * 4);
        for (std::size_t i = 0; i < count; ++i) {
            s.planes[i] = static_cast<std::uint8_t>(qAlpha(pixels[i]));
            s.planes[count + i] = static_cast<std::uint8_t>(qRed(pixels[i]));
            s.planes[2 * count + i] = static_cast<std::uint8_t>(qGreen(pixels[i]));
            s.planes[3 * count + i] = static_cast<std::uint8_t>(qBlue(pixels[i]));
        }
        for (std::size_t c = 0; c < 4; ++c)
            blurPlane(s.planes.data() + c * count, width, height, kernel, s);
        for (std::size_t i = 0; i < count; ++i) {
            const int a = s.planes[i];
            // Premultiplied channels never exceed their alpha, rounding aside.
            pixels[i] = qRgba(std::min<int>(s.planes[count + i], a),
                              std::min<int>(s.planes[2 * count + i], a),
                              std::min<int>(s.planes[3 * count + i], a), a);
        }
    }
}

// A blurred shape already rendered, kept by what it looks like rather than where it is: the
// badges and price lines of a frame repeat one look at many heights, and a live chart moves them
// every tick. A blur hides the sub-pixel offset at which it was rendered, so one image serves
// the shape anywhere, drawn with smooth interpolation at the exact position.
struct Sprite {
    QPainterPath path; // control rectangle's top-left at (0, 0)
    QPen pen;
    QBrush brush;
    double sigma = 0;
    QTransform linear; // the canvas transform without its translation
    double dpr = 1;
    QImage image;
    QRectF placed; // where the image goes, relative to the path's top-left on the canvas
    std::uint64_t used = 0;
    std::uint64_t id = 0; // tells a look's image from the one that later takes its place
};

// Enough for every distinct look of a busy frame; small shapes only, so the memory stays small.
constexpr std::size_t kSprites = 64;
constexpr qint64 kMaxSpritePixels = 1 << 18;

struct SpriteCache {
    std::vector<Sprite> sprites;
    std::uint64_t clock = 0;
    std::uint64_t made = 0;
};

// One for the program: frames are painted on whichever pool thread is free, and a cache per
// thread would render each look again on every one of them.
SpriteCache& sprites() {
    static SpriteCache cache;
    return cache;
}

QMutex& spritesLock() {
    static QMutex lock;
    return lock;
}

bool sameLook(const Sprite& sprite, const QPainterPath& path, const QPen& pen, const QBrush& brush,
              double sigma, const QTransform& linear, double dpr) {
    return sprite.sigma == sigma && sprite.dpr == dpr && sprite.linear == linear &&
           sprite.pen == pen && sprite.brush == brush && sprite.path == path;
}

// A sprite as it lands on the canvas at one exact place, kept at device resolution. Drawing a
// sprite scales it up smoothly, several times over, which costs far more per pixel than
// blending an image pixel for pixel; and a frame puts its shadows and glows where the last one
// did (a tick or a pointer move leaves the badges, labels and lines in place). The image is
// what that smooth drawing gives on a clear canvas, so blending it at its whole device pixel
// gives the pixels drawing the sprite there does. Per painting thread, like the label
// fonts; bounded by bytes.
struct PlacedKey {
    std::uint64_t sprite = 0;
    QRectF target; // logical, on the canvas without its world transform
    double dpr = 1;
    bool operator==(const PlacedKey&) const = default;
};

struct PlacedSprite {
    PlacedKey key;
    QImage image;
    QPoint at; // device pixel of the image's top-left corner
    std::uint64_t used = 0;
};

struct PlacedCache {
    std::vector<PlacedSprite> entries;
    qsizetype bytes = 0;
    std::uint64_t clock = 0;
};

constexpr qsizetype kMaxPlacedBytes = 16 << 20;
constexpr double kMaxPlacedImageBytes = 2 << 20;

PlacedCache& placedSprites() {
    thread_local PlacedCache cache;
    return cache;
}

bool isWhole(double v) {
    return v == std::floor(v);
}

// Blends the sprite `image`, drawn smoothly over `target` (logical px of a canvas whose world
// transform is reset), from a kept image at device resolution. False where that would not give
// the very pixels of drawing it in place: a canvas other than a premultiplied image of its
// own pixel ratio, part opacity, another composition, or a clip with edges inside pixels.
bool blitPlaced(QPainter& canvas, std::uint64_t spriteId, const QImage& image,
                const QRectF& target) {
    QPaintDevice* device = canvas.device();
    if (!device || device->devType() != QInternal::Image ||
        static_cast<QImage*>(device)->format() != QImage::Format_ARGB32_Premultiplied ||
        canvas.opacity() != 1 || canvas.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const double dpr = device->devicePixelRatio();
    if (canvas.deviceTransform() != QTransform::fromScale(dpr, dpr))
        return false;
    const QRectF onDevice(target.x() * dpr, target.y() * dpr, target.width() * dpr,
                          target.height() * dpr);
    // A shape of several megabytes on the canvas is drawn in place rather than kept.
    if (!(std::abs(onDevice.left()) < 1e6) || !(std::abs(onDevice.top()) < 1e6) ||
        !((onDevice.width() + 3) * (onDevice.height() + 3) * 4 <= kMaxPlacedImageBytes))
        return false;
    if (canvas.hasClipping()) {
        const QRectF clip = canvas.clipBoundingRect();
        const QRectF clipOnDevice(clip.x() * dpr, clip.y() * dpr, clip.width() * dpr,
                                  clip.height() * dpr);
        if (!isWhole(clipOnDevice.left()) || !isWhole(clipOnDevice.top()) ||
            !isWhole(clipOnDevice.right()) || !isWhole(clipOnDevice.bottom()) ||
            canvas.clipRegion().rectCount() > 1)
            return false;
    }
    // To the device with the world transform cleared: whole pixels exactly.
    const QTransform toPixels = QTransform::fromScale(1 / dpr, 1 / dpr);
    canvas.setTransform(toPixels);
    if (canvas.deviceTransform().type() != QTransform::TxNone) {
        canvas.resetTransform();
        return false;
    }

    PlacedCache& cache = placedSprites();
    const PlacedKey key{spriteId, target, dpr};
    auto hit = std::find_if(cache.entries.begin(), cache.entries.end(),
                            [&key](const PlacedSprite& p) { return p.key == key; });
    if (hit == cache.entries.end()) {
        // One clear pixel round the smoothed edges of the target.
        const QPoint at(int(std::floor(onDevice.left())) - 1, int(std::floor(onDevice.top())) - 1);
        const QSize size(int(std::ceil(onDevice.right())) + 1 - at.x(),
                         int(std::ceil(onDevice.bottom())) + 1 - at.y());
        const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
        // Room is made only from places no recent frame used: when a frame has more places
        // than fit, those kept stay kept and the others are drawn in place, instead of each
        // pushing out the next one due.
        const std::uint64_t recent = 4 * std::uint64_t(cache.entries.size()) + 256;
        while (!cache.entries.empty() && cache.bytes + bytes > kMaxPlacedBytes) {
            const auto oldest = std::min_element(
                cache.entries.begin(), cache.entries.end(),
                [](const PlacedSprite& a, const PlacedSprite& b) { return a.used < b.used; });
            if (cache.clock - oldest->used < recent)
                break;
            cache.bytes -= oldest->image.sizeInBytes();
            cache.entries.erase(oldest);
        }
        ++cache.clock;
        if (cache.bytes + bytes > kMaxPlacedBytes)
            return false;
        PlacedSprite placed{key, QImage(size, QImage::Format_ARGB32_Premultiplied), at, 0};
        placed.image.fill(Qt::transparent);
        {
            // The canvas's own mapping, moved by whole device pixels: the same smooth drawing,
            // pixel for pixel.
            QPainter p(&placed.image);
            p.setRenderHints(canvas.renderHints());
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.setTransform(QTransform(dpr, 0, 0, dpr, -at.x(), -at.y()));
            p.drawImage(target, image);
        }
        cache.bytes += placed.image.sizeInBytes();
        cache.entries.push_back(std::move(placed));
        hit = cache.entries.end() - 1;
    }
    hit->used = ++cache.clock;
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawImage(hit->at, hit->image);
    return true;
}

} // namespace

void paintBlurred(QPainter& canvas, const QPainterPath& path, const QPen& pen, const QBrush& brush,
                  double sigma) {
    if (path.isEmpty() || (pen.style() == Qt::NoPen && brush.style() == Qt::NoBrush))
        return;
    if (!std::isfinite(sigma) || sigma <= 0) {
        canvas.save();
        canvas.setPen(pen);
        canvas.setBrush(brush);
        canvas.drawPath(path);
        canvas.restore();
        return;
    }
    QPaintDevice* device = canvas.device();
    if (!device)
        return;

    const QTransform world = canvas.worldTransform();
    const double worldScale = std::sqrt(std::abs(world.determinant()));
    if (!std::isfinite(worldScale) || !(worldScale > 0))
        return; // a transform that flattens the canvas leaves nothing to see
    // Held at a spread wider than any canvas, so that the margins stay within pixel counts.
    sigma = std::min(sigma, kMaxSigmaPx / worldScale);
    const double dpr = device->devicePixelRatio();
    const double pixelSigma = sigma * worldScale * dpr;
    const double reach = 3 * sigma * worldScale; // how far the blur spreads, canvas px
    const QRectF bounds = path.controlPointRect();
    QRectF shape = bounds;
    if (pen.style() != Qt::NoPen) {
        // Generous for miter joins; the blur margin dwarfs the difference.
        const double half = std::max(pen.widthF(), 1.0) * 2;
        shape.adjust(-half, -half, half, half);
    }
    const QRectF visible =
        world.mapRect(visibleArea(canvas)).adjusted(-reach, -reach, reach, reach);
    const QRectF whole = world.mapRect(shape).adjusted(-reach, -reach, reach, reach);
    if (!std::isfinite(whole.left()) || !std::isfinite(whole.top()) ||
        !std::isfinite(whole.width()) || !std::isfinite(whole.height()))
        return;
    const double scale = dpr * std::min(1.0, kMaxWorkingSigma / pixelSigma);
    const double kernelSigma = pixelSigma * scale / dpr;
    BlurScratch& s = scratch();

    // A small shape that can reach the view is drawn from (or into) the sprite cache whole.
    if (whole.intersects(visible) &&
        std::ceil(whole.width() * scale) * std::ceil(whole.height() * scale) <= kMaxSpritePixels) {
        const QTransform linear(world.m11(), world.m12(), world.m21(), world.m22(), 0, 0);
        const QPointF anchor = world.map(bounds.topLeft());
        const QPainterPath local = path.translated(-bounds.topLeft());
        QMutexLocker locker(&spritesLock());
        SpriteCache& cache = sprites();
        auto hit = std::find_if(cache.sprites.begin(), cache.sprites.end(), [&](const Sprite& sp) {
            return sameLook(sp, local, pen, brush, sigma, linear, dpr);
        });
        if (hit == cache.sprites.end()) {
            const QRectF placed = whole.translated(-anchor);
            const int width = std::max(1, static_cast<int>(std::ceil(placed.width() * scale)));
            const int height = std::max(1, static_cast<int>(std::ceil(placed.height() * scale)));
            renderBlurred(s, local, pen, brush,
                          linear * QTransform::fromTranslate(-placed.left(), -placed.top()) *
                              QTransform::fromScale(scale, scale),
                          width, height, kernelSigma);
            Sprite sprite{local,
                          pen,
                          brush,
                          sigma,
                          linear,
                          dpr,
                          s.image.copy(),
                          QRectF(placed.topLeft(), QSizeF(width / scale, height / scale)),
                          0,
                          ++cache.made};
            if (cache.sprites.size() < kSprites) {
                cache.sprites.push_back(std::move(sprite));
                hit = cache.sprites.end() - 1;
            } else {
                hit = std::min_element(
                    cache.sprites.begin(), cache.sprites.end(),
                    [](const Sprite& a, const Sprite& b) { return a.used < b.used; });
                *hit = std::move(sprite);
            }
        }
        hit->used = ++cache.clock;
        const QImage image = hit->image; // shared, not copied
        const QRectF target = hit->placed.translated(anchor);
        const std::uint64_t id = hit->id;
        locker.unlock();
        canvas.save();
        canvas.resetTransform();
        if (!blitPlaced(canvas, id, image, target)) {
            canvas.resetTransform();
            canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
            canvas.drawImage(target, image);
        }
        canvas.restore();
        return;
    }

    // Only what can reach the visible part is rendered: a line running far off the canvas
    // costs no more than one across it.
    const QRectF reached = whole & visible;
    if (reached.isEmpty())
        return;
    const QRect area = reached.toAlignedRect();
    const int width = std::max(1, static_cast<int>(std::ceil(area.width() * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil(area.height() * scale)));
    renderBlurred(s, path, pen, brush,
                  world * QTransform::fromTranslate(-area.x(), -area.y()) *
                      QTransform::fromScale(scale, scale),
                  width, height, kernelSigma);

    canvas.save();
    canvas.resetTransform();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    canvas.drawImage(QRectF(area.topLeft(), QSizeF(width / scale, height / scale)), s.image,
                     QRectF(0, 0, width, height));
    canvas.restore();
}

} // namespace phone_chart
