#pragma once

// A colour chosen from the theme in force each time it is painted, so that whatever paints with
// it follows theme changes.

#include "app/app_colors.h"

#include <functional>

namespace ui_kit {

using ColorOf = std::function<QColor(const AppColors&)>;

} // namespace ui_kit
