#pragma once

// The modal layer of the phone pages: a dimmed barrier over the window of the widget that opened
// it, holding one panel (a bottom sheet, a dialog card). It closes with a result, which its
// owner receives through finished() or by awaiting waitFinished() — never through a nested event
// loop. It closes by itself, without a result, when the widget that opened it goes away.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace ui_kit {

class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    ~ModalOverlay() override;

    // Closes with `result`: hides, emits finished(result) once and deletes itself later. Later
    // calls do nothing.
    void finish(const QVariant& result = {});
    bool isFinished() const { return finished_; }
    QVariant result() const { return result_; }

    // Whether a tap on the barrier or Escape closes it (without a result).
    bool isDismissible() const { return dismissible_; }
    void setDismissible(bool dismissible) { dismissible_ = dismissible; }

    // False once the widget that opened it has gone; callbacks must then not touch it.
    bool contextAlive() const { return !contextGone_ && !context_.isNull(); }

    // The panel's rectangle in the overlay's coordinates (the window's).
    virtual QRect panelRect() const = 0;

    // Completes with the result once `overlay` has closed (at once when it already has or is
    // gone). A dismissal gives an invalid QVariant.
    static QCoro::Task<QVariant> waitFinished(QPointer<ModalOverlay> overlay);

    // The overlay holding `widget`, if any.
    static ModalOverlay* of(const QWidget* widget);

signals:
    void finished(const QVariant& result);

protected:
    ModalOverlay(QWidget* context, double barrierOpacity);

    // Places the panel after a change of the window's size or of the content.
    virtual void relayout() = 0;
    // Shows the overlay over everything else in its window and takes the keys.
    void present();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* host() const { return host_; }

private:
    QPointer<QWidget> context_;
    QPointer<QWidget> previousFocus_;
    QWidget* host_;
    double barrierOpacity_;
    QVariant result_;
    bool dismissible_ = true;
    bool pressedOutside_ = false;
    bool finished_ = false;
    bool contextGone_ = false;
};

} // namespace ui_kit
