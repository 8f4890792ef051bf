#pragma once

// The small controls of the phone chart's settings and indicators sheets: an on/off switch with
// a sliding knob, a rounded colour swatch, and the square plus and minus buttons of a stepper.
// Their colours are taken from the theme in force when they paint.

#include "widgets/theme_color.h"

#include <QAbstractButton>
#include <QVariantAnimation>

#include <functional>

namespace chart_screen {

using ui_kit::ColorOf;

// A switch: a rounded track with a round knob that slides to the right when on.
class SheetSwitch : public QAbstractButton {
public:
    struct Look {
        QSize size{40, 22};
        int knob = 18;
        ColorOf onTrack;
        ColorOf onKnob;
        ColorOf offTrack;
        ColorOf offKnob;
    };
    SheetSwitch(const Look& look, QWidget* parent);
    // Shows `on` without emitting anything; the knob slides while the switch shows.
    void setOn(bool on);
    void setLook(const Look& look);
    // False while the knob is on its way.
    bool isSettled() const { return slide_.state() != QAbstractAnimation::Running; }
    QSize sizeHint() const override { return look_.size; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    Look look_;
    QVariantAnimation slide_;
    qreal position_ = 0; // 0 off, 1 on
};

// A rounded square of one colour with a border; a tap emits clicked().
class SwatchButton : public QAbstractButton {
public:
    struct Look {
        QSize size{18, 18};
        qreal radius = 3;
        qreal borderWidth = 1;
        ColorOf border;
    };
    SwatchButton(const QColor& colour, const Look& look, QWidget* parent);
    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);
    void setLook(const Look& look);
    QSize sizeHint() const override { return look_.size; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor colour_;
    Look look_;
};

// A 22 px square button filled with the border colour, holding a minus or a plus.
class StepButton : public QAbstractButton {
public:
    StepButton(bool plus, QWidget* parent);
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool plus_;
};

} // namespace chart_screen
