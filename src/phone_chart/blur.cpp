// Glows and soft shadows. QPainter has no blur mask for a stroke or a fill, so the shape is
// rendered into a small offscreen image around itself, blurred there with a separable Gaussian
// and drawn back. A wide blur loses nothing visible when it is computed at a lower resolution
// and scaled back up smoothly, so the image is rendered at a scale that keeps the blur narrow
// in its own pixels; that bounds the cost of a shadow whatever its sigma.

#include "phone_chart/chart_painter.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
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

// One direction of the blur over a plane of bytes; `stride` steps between neighbours along the
// line, `lineStep` between lines. Outside the plane everything is transparent.
void blurLines(std::uint8_t* plane, int length, int lines, int stride, int lineStep,
               const std::vector<std::uint32_t>& kernel, std::vector<std::uint8_t>& line) {
    const int radius = static_cast<int>(kernel.size()) - 1;
    line.resize(static_cast<std::size_t>(length));
    for (int j = 0; j < lines; ++j) {
        std::uint8_t* base = plane + static_cast<std::ptrdiff_t>(j) * lineStep;
        for (int i = 0; i < length; ++i)
            line[static_cast<std::size_t>(i)] = base[static_cast<std::ptrdiff_t>(i) * stride];
        for (int i = 0; i < length; ++i) {
            std::uint32_t acc = kernel[0] * line[static_cast<std::size_t>(i)];
            const int reach = std::min(radius, std::max(i, length - 1 - i));
            for (int k = 1; k <= reach; ++k) {
                const std::uint32_t left = i - k >= 0 ? line[static_cast<std::size_t>(i - k)] : 0;
                const std::uint32_t right =
                    i + k < length ? line[static_cast<std::size_t>(i + k)] : 0;
                acc += kernel[static_cast<std::size_t>(k)] * (left + right);
            }
            base[static_cast<std::ptrdiff_t>(i) * stride] =
                static_cast<std::uint8_t>(std::min<std::uint32_t>((acc + 32768) >> 16, 255));
        }
    }
}

void blurPlane(std::uint8_t* plane, int width, int height, const std::vector<std::uint32_t>& k,
               std::vector<std::uint8_t>& line) {
    blurLines(plane, width, height, 1, width, k, line);
    blurLines(plane, height, width, width, 1, k, line);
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
    QRectF shape = path.controlPointRect();
    if (pen.style() != Qt::NoPen) {
        // Generous for miter joins; the blur margin dwarfs the difference.
        const double half = std::max(pen.widthF(), 1.0) * 2;
        shape.adjust(-half, -half, half, half);
    }
    const QRectF visible = world.mapRect(visibleArea(canvas));
    // Only what can reach the visible part is rendered: a line running far off the canvas
    // costs no more than one across it.
    const QRectF reached = world.mapRect(shape).adjusted(-reach, -reach, reach, reach) &
                           visible.adjusted(-reach, -reach, reach, reach);
    if (reached.isEmpty() || !std::isfinite(reached.left()) || !std::isfinite(reached.top()) ||
        !std::isfinite(reached.width()) || !std::isfinite(reached.height()))
        return;
    const QRect area = reached.toAlignedRect();
    const double scale = dpr * std::min(1.0, kMaxWorkingSigma / pixelSigma);
    const int width = std::max(1, static_cast<int>(std::ceil(area.width() * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil(area.height() * scale)));

    BlurScratch& s = scratch();
    if (s.image.size() != QSize(width, height))
        s.image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    s.image.fill(Qt::transparent);
    {
        QPainter p(&s.image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setTransform(world * QTransform::fromTranslate(-area.x(), -area.y()) *
                       QTransform::fromScale(scale, scale));
        p.setPen(pen);
        p.setBrush(brush);
        p.drawPath(path);
    }

    const std::vector<std::uint32_t>& kernel = kernelFor(s, pixelSigma * scale / dpr);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    auto* pixels = reinterpret_cast<QRgb*>(s.image.bits());
    if (const std::optional<QColor> colour = singleColour(pen, brush)) {
        // One colour: blur the coverage alone and paint the colour through it.
        s.planes.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            s.planes[i] = static_cast<std::uint8_t>(qAlpha(pixels[i]));
        blurPlane(s.planes.data(), width, height, kernel, s.row);
        const QRgb c = colour->rgb();
        for (std::size_t i = 0; i < count; ++i) {
            const int a = s.planes[i];
            pixels[i] = qRgba(qRed(c) * a / 255, qGreen(c) * a / 255, qBlue(c) * a / 255, a);
        }
    } else {
        s.planes.resize(count * 4);
        for (std::size_t i = 0; i < count; ++i) {
            s.planes[i] = static_cast<std::uint8_t>(qAlpha(pixels[i]));
            s.planes[count + i] = static_cast<std::uint8_t>(qRed(pixels[i]));
            s.planes[2 * count + i] = static_cast<std::uint8_t>(qGreen(pixels[i]));
            s.planes[3 * count + i] = static_cast<std::uint8_t>(qBlue(pixels[i]));
        }
        for (std::size_t c = 0; c < 4; ++c)
            blurPlane(s.planes.data() + c * count, width, height, kernel, s.row);
        for (std::size_t i = 0; i < count; ++i) {
            const int a = s.planes[i];
            // Premultiplied channels never exceed their alpha, rounding aside.
            pixels[i] = qRgba(std::min<int>(s.planes[count + i], a),
                              std::min<int>(s.planes[2 * count + i], a),
                              std::min<int>(s.planes[3 * count + i], a), a);
        }
    }

    canvas.save();
    canvas.resetTransform();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    canvas.drawImage(QRectF(area.topLeft(), QSizeF(width / scale, height / scale)), s.image,
                     QRectF(0, 0, width, height));
    canvas.restore();
}

} // namespace phone_chart
