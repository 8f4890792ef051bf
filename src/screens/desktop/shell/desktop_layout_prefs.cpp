/*
 * Reads and writes the workspace's pane sizes and flags in the preference store, with each size
 * passing through PaneExtent::clamp both ways so that callers get a finite number within its
 * range.
 */
#include "screens/desktop/shell/desktop_layout_prefs.h"

#include "platform/preferences.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

using platform::Preferences;

// NaN and infinities give the fallback, as std::clamp would let NaN through. For navWidth, 20
// becomes 60, 900 becomes 280 and NaN becomes 160.
double PaneExtent::clamp(double value) const {
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, min, max);
}

// The numbers are default, minimum and maximum, in that order. The key names the stored value, so
// renaming it loses what users have saved.
const PaneExtent DesktopLayoutPrefs::navWidth{QStringLiteral("desktop_nav_width"), 160, 60, 280};
const PaneExtent DesktopLayoutPrefs::watchlistWidth{QStringLiteral("desktop_watchlist_width"), 280,
                                                    220, 380};
const PaneExtent DesktopLayoutPrefs::rightWidth{QStringLiteral("desktop_right_width"), 320, 280,
                                                500};
const PaneExtent DesktopLayoutPrefs::bottomHeight{QStringLiteral("desktop_bottom_height"), 200, 120,
                                                  400};
const QString DesktopLayoutPrefs::rightCollapsedKey = QStringLiteral("desktop_right_collapsed");
const QString DesktopLayoutPrefs::bottomCollapsedKey = QStringLiteral("desktop_bottom_collapsed");
const QString DesktopLayoutPrefs::watchlistCollapsedKey =
    QStringLiteral("desktop_watchlist_collapsed");
const QString DesktopLayoutPrefs::watchlistPinnedKey = QStringLiteral("desktop_watchlist_pinned");

// Built on the first call from the statics above, so it must not be called from another file's
// static initialiser.
const QStringList& DesktopLayoutPrefs::resetKeys() {
    static const QStringList keys{navWidth.key,      rightWidth.key,     bottomHeight.key,
                                  rightCollapsedKey, bottomCollapsedKey, watchlistPinnedKey,
                                  watchlistWidth.key};
    return keys;
}

void DesktopLayoutPrefs::reset() {
    for (const QString& key : resetKeys()) {
        // A key that fails is logged and the loop goes on to the rest.
        if (!Preferences::instance().remove(key))
            qWarning().noquote() << "[desktop_layout_prefs] could not remove" << key;
    }
}

double DesktopLayoutPrefs::load(const PaneExtent& extent) {
    return extent.clamp(Preferences::instance().getDouble(extent.key).value_or(extent.fallback));
}

// A flag that was not stored reads as false.
bool DesktopLayoutPrefs::loadFlag(const QString& key) {
    return Preferences::instance().getBool(key).value_or(false);
}

void DesktopLayoutPrefs::save(const PaneExtent& extent, double value) {
    // The clamped value is what gets stored: 1000 for rightWidth is written as 500.
    if (!Preferences::instance().setDouble(extent.key, extent.clamp(value)))
        qWarning().noquote() << "[desktop_layout_prefs] could not store" << extent.key;
}

void DesktopLayoutPrefs::saveFlag(const QString& key, bool value) {
    if (!Preferences::instance().setBool(key, value))
        qWarning().noquote() << "[desktop_layout_prefs] could not store" << key;
}
