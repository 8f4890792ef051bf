#pragma once

// The indicators sheet of the phone chart: the eleven indicators with their switches, periods,
// band width and colours, and the opacities of the indicator layer and of the drawings. It edits
// a working copy; only Apply hands it back, all values at once, and Cancel or any other close
// drops it.

#include "screens/chart/chart_display.h"

#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace chart_screen {

class ChartIndicatorsSheet : public QWidget {
public:
    using Apply = std::function<void(const DisplaySettings&)>;
    // Shows the colour chooser for a colour; the function receives a picked colour.
    using PickColor = std::function<void(const QColor&, std::function<void(const QColor&)>)>;

    ChartIndicatorsSheet(const DisplaySettings& current, Apply apply, PickColor pickColor,
                         QWidget* parent = nullptr);

    const DisplaySettings& working() const { return working_; }

private:
    // One indicator: its switch, name and swatch, with `steppers` in one line under it and the
    // colour pairs in lines of their own, all shown while it is on.
    void indRow(const QString& name, bool DisplaySettings::*on, QColor DisplaySettings::*color,
                const std::vector<QWidget*>& steppers,
                const std::vector<QWidget*>& colourPairs = {});
    QWidget* stepper(const QString& row, const QString& label, int DisplaySettings::*field,
                     int lowest);
    QWidget* dStepper(const QString& row, const QString& label, double DisplaySettings::*field,
                      double step, double lowest, double highest);
    QWidget* dualColorRow(const QString& label1, QColor DisplaySettings::*color1,
                          const QString& label2, QColor DisplaySettings::*color2);
    QWidget* swatch(QColor DisplaySettings::*color, QWidget* parent);
    void opacityRow(const QString& name, const QString& label, double DisplaySettings::*field);
    void sectionLabel(const QString& text);
    // A picked colour into the working copy (out of line: GCC misreads the member write when it
    // is inlined into the chooser's callback).
    void takeColour(QColor DisplaySettings::*field, const QColor& colour);
    void refresh();
    void close();

    DisplaySettings working_;
    Apply apply_;
    PickColor pickColor_;
    QWidget* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    std::vector<std::function<void()>> refreshers_;
};

} // namespace chart_screen
