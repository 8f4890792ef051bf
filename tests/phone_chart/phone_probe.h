#pragma once

// A bare phone chart for pixel tests of the trade lines and the axes: one canvas of 400 x 800
// without sub-panels (price panel (0, 8)-(336, 774), price axis from x 336), only the layers a
// test switches on, read back pixel by pixel.

#include "phone_chart/chart_painter.h"
#include "support/chart_fixture.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace phone_probe {

using namespace phone_chart;

inline const QSizeF kCanvas(400, 800);

// `count` one-minute candles one minute apart from `t0`, each spanning low .. high and opening
// and closing at low, so that only thin wicks sit in the panel. Nothing else is on.
inline ChartPainterInputs bareInputs(double low, double high, int count = 1, qint64 t0 = 0) {
    ChartPainterInputs in;
    in.palette = ChartPalette::dark();
    for (int i = 0; i < count; ++i)
        in.candles.append({t0 + i * 60'000LL, low, high, low, low});
    in.barWidth = 10;
    in.showGrid = false;
    in.showBidAsk = false;
    in.showCrosshair = false;
    in.smaOn = false;
    return in;
}

// The frame layout, the palettes and the colour maths come with the painter's core; without
// them the layers under test cannot be seen, and these suites skip their pixel cases.
inline bool frameAvailable() {
    const ChartPainter painter(bareInputs(1, 2));
    return painter.layoutFrame(kCanvas).has_value() && ChartPalette::dark().bgMain.isValid() &&
           phone_chart::withOpacity(QColor(Qt::white), 0.5).alpha() == 128;
}

inline QImage render(const ChartPainterInputs& in, QSizeF size = kCanvas) {
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(in.palette.bgMain);
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing);
    ChartPainter(in).paint(canvas, size);
    return image;
}

// An empty frame where there is none, so that data tables can still be built before the cases
// skip.
inline PaintFrame frameOf(const ChartPainterInputs& in, QSizeF size = kCanvas) {
    return ChartPainter(in).layoutFrame(size).value_or(PaintFrame{});
}

// The price that lands on canvas y.
inline double priceAt(const PaintFrame& fr, double y) {
    return fr.hi - (y - fr.P.top()) / fr.P.height() * (fr.hi - fr.lo);
}

inline QColor px(const QImage& image, double x, double y) {
    return image.pixelColor(int(std::floor(x)), int(std::floor(y)));
}

// `colour` at opacity `opacity` over an opaque background.
inline QColor blend(const QColor& colour, double opacity, const QColor& bg) {
    return testing::over(phone_chart::withOpacity(colour, opacity), bg);
}

// True when some pixel of the row segment is within `tolerance` of `colour`.
inline bool rowHas(const QImage& image, double y, double x0, double x1, const QColor& colour,
                   int tolerance = 12) {
    for (int x = int(x0); x < int(x1); ++x)
        if (testing::near(px(image, x, y), colour, tolerance))
            return true;
    return false;
}

// An axis badge painted alone on the bare axis, to compare with what the pass left there.
inline QImage referenceBadge(const ChartPainterInputs& in, const QRectF& axis, const QColor& fill,
                             const QString& text, double y, QSizeF size = kCanvas) {
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(in.palette.bgMain);
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.fillRect(axis, in.palette.bgScale);
    ChartPainter(in).drawAxisBadge(axis, canvas, fill, text, y);
    return image;
}

// The largest difference of any channel between the two images over the rectangle.
inline int maxDifference(const QImage& a, const QImage& b, const QRect& rect) {
    int worst = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                              std::abs(p.blue() - q.blue())});
        }
    return worst;
}

// The rows of a badge centred on y on the axis, inside its left and right edges.
inline QRect badgeRows(const QRectF& axis, double y) {
    return QRect(int(axis.left()) + 2, int(std::floor(y)) - 9, int(axis.width()) - 4, 18);
}

} // namespace phone_probe
