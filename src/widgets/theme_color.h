#pragma once

// A colour chosen from the theme in force each time it is painted, so that whatever paints with
// it follows theme changes.

#include "app/app_colors.h"

#include <functional>

namespace ui_kit {

using ColorOf = std::function<QColor(const AppColors&)>;

// One slot of the set in force, e.g. slotColor(&AppColors::accent).
inline ColorOf slotColor(QColor AppColors::*slot) {
    return [slot](const AppColors& c) { return c.*slot; };
}

// The same colour in every theme.
inline ColorOf fixedColor(QColor color) {
    return [color](const AppColors&) { return color; };
}

} // namespace ui_kit
