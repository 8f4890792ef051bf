#include "platform/undivided_paint.h"

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QWidget>

#include <limits>

namespace platform {

void paintUndivided(const std::function<void()>& paint) {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        paint();
        return;
    }
    QSemaphore done;
    // First in the queue: nothing on this program's pool waits for the GUI thread, so at worst
    // the frame waits for a task already running. (A free-thread-only start would fall back to
    // the split fills whenever the last frame's thread had not yet counted itself idle.)
    pool->start(
        [&paint, &done] {
            paint();
            done.release();
        },
        std::numeric_limits<int>::max());
    done.acquire();
}

void endPaintThreads() {
    // Waits for the tasks, then for the threads to end, and removes them from the pool.
    QThreadPool::globalInstance()->waitForDone();
}

void UndividedFrame::paint(QWidget& widget, QPainter& target,
                           const std::function<void(QPainter&)>& paint) {
    const double dpr = widget.devicePixelRatioF();
    const QSize pixels = (QSizeF(widget.size()) * dpr).toSize();
    if (pixels.isEmpty())
        return;
    if (image_.size() != pixels || image_.devicePixelRatio() != dpr) {
        image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(dpr);
    }
    image_.fill(Qt::transparent);
    const QFont font = widget.font();
    const QColor pen = widget.palette().color(widget.foregroundRole());
    const QBrush background = widget.palette().brush(widget.backgroundRole());
    paintUndivided([&] {
        QPainter p(&image_);
        p.setFont(font);
        p.setPen(pen);
        p.setBackground(background);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
    });
    target.drawImage(QPointF(0, 0), image_);
}

} // namespace platform
