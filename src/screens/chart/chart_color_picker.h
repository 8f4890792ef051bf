#pragma once

// The phone chart's colour chooser, "Pick color": 23 swatches in a dialog over the window. A tap
// on a swatch hands its colour to the caller once and closes the dialog; a dismissal hands
// nothing.

#include <QColor>
#include <QPointer>

#include <functional>

class QWidget;

namespace ui_kit {
class ConfirmDialog;
}

namespace chart_screen {

// Opens the dialog over the window of `context`, the swatch of `current` marked (none when no
// swatch has its ARGB value). The fourth and sixth swatches follow the interface theme in force
// now.
ui_kit::ConfirmDialog* openColorPicker(QWidget* context, const QColor& current,
                                       std::function<void(const QColor&)> onPicked);

} // namespace chart_screen
