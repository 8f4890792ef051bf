/*
 * Maps the stored appearance text to a theme mode and keeps the current mode as notifier state,
 * dark until a zero timer has loaded the stored choice.
 */
#include "providers/theme_provider.h"

#include "platform/preferences.h"

#include <QTimer>

namespace {
const QString appearanceKey = QStringLiteral("app_appearance");
}

// The comparison is case-sensitive, so "always light" gives dark.
ThemeMode appearance::modeFor(const QString& text) {
    if (text == alwaysLight)
        return ThemeMode::light;
    if (text == deviceSettings)
        return ThemeMode::system;
    return ThemeMode::dark;
}

const state::NotifierProvider<ThemeNotifier> themeProvider(QStringLiteral("themeProvider"));

ThemeMode ThemeNotifier::build() {
    // The read runs after the first state is in place, so the first frames are dark.
    QTimer::singleShot(0, ref().context(), [this] { load(); });
    return ThemeMode::dark;
}

void ThemeNotifier::load() {
    const auto stored = platform::Preferences::instance().getString(appearanceKey);
    setState(appearance::modeFor(stored.value_or(appearance::alwaysDark)));
}

// A text outside the three is still written and gives dark, both now and when load() next reads
// it.
bool ThemeNotifier::setTheme(const QString& appearanceText) {
    if (!platform::Preferences::instance().setString(appearanceKey, appearanceText))
        return false;
    setState(appearance::modeFor(appearanceText));
    return true;
}
