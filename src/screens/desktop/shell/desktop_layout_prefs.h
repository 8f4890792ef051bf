#pragma once

// The stored sizes of the workspace's adjustable areas: the rail width, the markets sidebar,
// order ticket and trades pane extents, and the ticket's and trades pane's collapse flags. Each
// extent has a default and a range; a stored value outside the range is clamped when read and
// every value is clamped again before it is written. The preference store reads synchronously,
// so loads answer at once; writes are not waited for by anyone and a failed one is only logged.

#include <QString>
#include <QStringList>

struct PaneExtent {
    QString key;
    double fallback;
    double min;
    double max;

    double clamp(double value) const;
};

class DesktopLayoutPrefs {
public:
    static const PaneExtent navWidth;
    static const PaneExtent watchlistWidth;
    static const PaneExtent rightWidth;
    static const PaneExtent bottomHeight;
    static const QString rightCollapsedKey;
    static const QString bottomCollapsedKey;
    // Kept by the shell itself and left alone by the reset.
    static const QString watchlistCollapsedKey;
    static const QString watchlistPinnedKey;

    static double loadNavWidth() { return load(navWidth); }
    static double loadWatchlistWidth() { return load(watchlistWidth); }
    static double loadRightWidth() { return load(rightWidth); }
    static double loadBottomHeight() { return load(bottomHeight); }
    static bool loadRightCollapsed() { return loadFlag(rightCollapsedKey); }
    static bool loadBottomCollapsed() { return loadFlag(bottomCollapsedKey); }

    static void saveNavWidth(double value) { save(navWidth, value); }
    static void saveWatchlistWidth(double value) { save(watchlistWidth, value); }
    static void saveRightWidth(double value) { save(rightWidth, value); }
    static void saveBottomHeight(double value) { save(bottomHeight, value); }
    static void saveRightCollapsed(bool value) { saveFlag(rightCollapsedKey, value); }
    static void saveBottomCollapsed(bool value) { saveFlag(bottomCollapsedKey, value); }

    // The keys the reset removes, in the order it removes them.
    static const QStringList& resetKeys();
    // Forgets the stored layout; the running workspace keeps its own until the next start.
    static void reset();

    // The stored extent, its default when absent or unreadable, clamped to its range.
    static double load(const PaneExtent& extent);
    static bool loadFlag(const QString& key);
    static void save(const PaneExtent& extent, double value);
    static void saveFlag(const QString& key, bool value);
};
