#pragma once

// A tool tip that shows once the pointer has rested on its widget for a set delay, in place of
// the platform's own delay; it goes when the pointer leaves or presses, or the widget hides.

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

namespace ui_kit {

class RestingTip : public QObject {
public:
    enum class Place {
        atPointer,
        aboveCentre, // above the widget, centred on it
    };
    // Shows `text`, or the widget's own tool tip while `text` is empty.
    RestingTip(QWidget* widget, int delayMs, Place place = Place::atPointer, QString text = {});

    int delayMs() const { return timer_.interval(); }
    bool isArmed() const { return timer_.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString tipText() const;

    QWidget* widget_;
    QString text_;
    Place place_;
    QTimer timer_;
};

} // namespace ui_kit
