#pragma once

// The look that the wallet page's own files share: its labels and its colour slots.

#include "app/app_theme.h"
#include "widgets/theme_color.h"
#include "widgets/themed_label.h"

namespace wallet_page {

inline const QColor kAmber(0xFFFFC107u);

inline ThemedLabel* text(const QString& value, ui_kit::ColorOf color, int px, QFont::Weight weight,
                         QWidget* parent) {
    return new ThemedLabel(value, std::move(color), AppTheme::font(px, weight), parent);
}

inline constexpr auto& fixed = ui_kit::fixedColor;
inline constexpr auto& slot = ui_kit::slotColor;

} // namespace wallet_page
