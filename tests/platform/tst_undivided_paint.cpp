// Frames painted on a pool thread: the caller waits for the whole frame, and a widget painted
// through the kept image looks exactly as if painted directly.

#include "platform/undivided_paint.h"
#include "support/suite_registry.h"

#include <QApplication>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <QWidget>
#include <QtTest>

#include <atomic>

namespace undivided_paint_suite {

using namespace platform;

namespace {

// Text, antialiased shapes and the painter's initial pen and font, which come from the widget.
void sampleFrame(QPainter& p, const QSizeF& size) {
    p.fillRect(QRectF(QPointF(0, 0), size), QColor(0x10, 0x14, 0x1c));
    p.drawText(QRectF(8, 8, size.width() - 16, 30), Qt::AlignLeading, "EURUSD 1.08523");
    p.setPen(QPen(QColor(0xFF29B6F6), 1.5));
    p.drawLine(QPointF(0, size.height()), QPointF(size.width(), 40));
    p.setBrush(QColor(0xFFEF5350));
    p.drawEllipse(QPointF(size.width() / 2, size.height() / 2), 30, 20);
}

class Framed : public QWidget {
public:
    bool undivided = true;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!undivided) {
            p.setRenderHint(QPainter::Antialiasing);
            sampleFrame(p, QSizeF(size()));
            return;
        }
        const QSizeF size(this->size());
        frame_.paint(*this, p, [size](QPainter& canvas) { sampleFrame(canvas, size); });
    }

private:
    UndividedFrame frame_;
};

} // namespace

class TestUndividedPaint : public QObject {
    Q_OBJECT

private slots:
    void runsWholeOnAPoolThreadBeforeReturning() {
        std::atomic<bool> onPool = false;
        std::atomic<bool> finished = false;
        paintUndivided([&] {
            onPool = QThreadPool::globalInstance()->contains(QThread::currentThread());
            QThread::msleep(20); // the caller must still be waiting afterwards
            finished = true;
        });
        QVERIFY(onPool);
        QVERIFY(finished);
    }

    void aPoolThreadPaintsItself() {
        // A frame asked for from a pool thread must not wait for a second pool thread (on a
        // one-thread pool that would never come).
        std::atomic<bool> inline_ = false;
        QSemaphore done;
        QThreadPool::globalInstance()->start([&] {
            const QThread* caller = QThread::currentThread();
            paintUndivided([&] { inline_ = QThread::currentThread() == caller; });
            done.release();
        });
        QVERIFY(done.tryAcquire(1, 10000));
        QVERIFY(inline_);
    }

    void widgetLooksAsIfPaintedDirectly_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void widgetLooksAsIfPaintedDirectly() {
        QFETCH(Qt::LayoutDirection, direction);
        Framed widget;
        widget.resize(240, 160);
        widget.setLayoutDirection(direction);
        QFont font = widget.font();
        font.setPixelSize(15);
        widget.setFont(font);
        QPalette palette = widget.palette();
        palette.setColor(QPalette::WindowText, QColor(0xFFFFCA28));
        widget.setPalette(palette);

        widget.undivided = false;
        const QImage direct = widget.grab().toImage();
        widget.undivided = true;
        const QImage framed = widget.grab().toImage();
        QCOMPARE(framed.size(), direct.size());
        QCOMPARE(framed.convertToFormat(QImage::Format_ARGB32),
                 direct.convertToFormat(QImage::Format_ARGB32));
        // The second frame reuses the kept image and still shows only itself.
        QCOMPARE(widget.grab().toImage().convertToFormat(QImage::Format_ARGB32),
                 direct.convertToFormat(QImage::Format_ARGB32));
    }
};

BRENVOX_TEST_MAIN(TestUndividedPaint)

} // namespace undivided_paint_suite

#include "tst_undivided_paint.moc"
