#pragma once

// Painting a whole frame into an image without Qt's raster engine splitting its fills.
//
// The raster engine of the Qt release we ship hands every fill taller than about a hundred rows
// (a long line, a glow, a background) to the global thread pool in pieces and waits for them.
// A chart frame has hundreds of such fills, and the hand-offs cost more than the fills: on one
// core the phone chart's frame with 55 drawings took twice as long, on two busy cores four
// times. The engine keeps a fill whole when the painting thread is one of that pool's own, so the
// frame is painted on one of them while the caller waits: one hand-off per frame instead of
// hundreds.

#include <QImage>

#include <functional>

class QPainter;
class QWidget;

namespace platform {

// Runs `paint` (which must touch nothing but what it paints, and no widget) on a pool thread
// and returns once it has finished; on the caller's thread when that is a pool thread. (Qt draws
// text into images on any thread.)
void paintUndivided(const std::function<void()>& paint);

// Ends the pool's threads; called once the event loop has returned, while the application and
// its fonts still stand. A thread that drew text keeps font caches of its own, and a thread left
// to end with the pool at exit would free them after the fonts they point into.
void endPaintThreads();

// A widget's frame painted through an image kept between frames: `paint` receives a painter
// set up as one on the widget would be (font, pen, background), antialiased, and the
// image is then drawn onto `target`.
class UndividedFrame {
public:
    void paint(QWidget& widget, QPainter& target, const std::function<void(QPainter&)>& paint);

private:
    QImage image_;
};

} // namespace platform
