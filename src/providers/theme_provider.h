#pragma once

// The appearance choice: always dark, always light, or the system's. Kept under "app_appearance"
// as one of the three appearance texts; absent or any other text means dark.

#include "state/providers.h"

#include <QString>

enum class ThemeMode { dark, light, system };

namespace appearance {
inline const QString alwaysDark = QStringLiteral("Always Dark");
inline const QString alwaysLight = QStringLiteral("Always Light");
inline const QString deviceSettings = QStringLiteral("Device Settings");

// The mode an appearance text stands for (exact text; anything else is dark).
ThemeMode modeFor(const QString& text);
} // namespace appearance

class ThemeNotifier : public state::Notifier<ThemeMode> {
public:
    // Dark at first; the stored choice follows as soon as the store has been read.
    ThemeMode build() override;

    // Writes the text under "app_appearance" first and changes the mode only when the write
    // succeeded. Returns whether it did.
    bool setTheme(const QString& appearanceText);

private:
    void load();
};

extern const state::NotifierProvider<ThemeNotifier> themeProvider;
