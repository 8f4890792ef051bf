#pragma once

// The dark and the light theme and the one that is in force. A theme is applied as the palette
// of every widget (through the palette of the QWidget class, so the application palette stays
// the platform's and can be read to follow the system's appearance) and as the current
// AppColors set. Widgets that keep colours outside their palette listen to changed().

#include "app/app_colors.h"

#include <QFont>
#include <QObject>
#include <QPalette>

struct ThemeData {
    bool dark = true;
    AppColors colors;
    QColor primary;
    QColor appBarBackground;
    QColor appBarForeground;
    QColor snackBarBackground; // default snack bar colour (no positive/negative meaning)
    QColor snackBarText;

    // Colours interpolated between this theme and `other`; brightness switches half-way.
    ThemeData lerp(const ThemeData& other, double t) const;
    bool operator==(const ThemeData&) const = default;
};

class AppTheme : public QObject {
    Q_OBJECT
public:
    // The two themes, built on each call.
    static ThemeData darkTheme();
    static ThemeData lightTheme();

    static AppTheme& instance();

    // The theme in force (mid-way through an animation, an interpolated one).
    const ThemeData& current() const { return current_; }

    // Makes `theme` the one in force: every widget's palette, AppColors::current(), changed().
    void apply(const ThemeData& theme);

    static QPalette paletteFor(const ThemeData& theme);

    // The widget style and base font of the whole program, and text placed by the reading
    // direction (once, at start-up and in tests).
    static void installStyle();

    // The platform's font family at a size in pixels.
    static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal, qreal letterSpacing = 0);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppTheme();
    ThemeData current_;
};
