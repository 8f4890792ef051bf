#pragma once

// The 15 named colour slots every screen paints with, in a dark and a light set. The set in force
// (mid-way through a theme animation, an interpolation of the two) is AppColors::current().

#include <QColor>

class QWidget;

struct AppColors {
    QColor pageBackground;   // page and splash background
    QColor cardBackground;   // cards, panels, sheets, dialogs, app bars
    QColor raisedBackground; // raised surfaces inside cards and sheets (inputs, chips, tiles)
    QColor textPrimary;      // main text and icons
    QColor textSecondary;    // secondary text, labels, hints
    QColor accent;           // primary buttons, spinners, selection, focused input border
    QColor positive;         // success, buy, profit
    QColor negative;         // error, sell, loss
    QColor info;             // informational blue
    QColor altBackground;
    QColor altAccent;
    QColor textMuted;
    QColor border;      // borders and dividers
    QColor inputFill;   // text field fill
    QColor inputBorder; // enabled text field border

    static const AppColors& dark();
    static const AppColors& light();

    // Every slot interpolated channel by channel between this set (t = 0) and `other` (t = 1).
    // Without another set the result is this set unchanged.
    AppColors lerp(const AppColors* other, double t) const;

    // The set of the theme in force and whether that theme is dark. Dark until a theme is applied.
    static const AppColors& current();
    static bool isDark();
    static void setCurrent(const AppColors& colors, bool dark);

    bool operator==(const AppColors&) const = default;
};

// The colours a widget paints with (the theme's current set; widgets share one theme).
inline const AppColors& appColors(const QWidget* = nullptr) {
    return AppColors::current();
}

// A colour with its alpha replaced by `opacity` (0..1) of full, halves rounded away from zero.
QColor withOpacity(const QColor& color, double opacity);

// A price, and every figure made from prices, while the quote feed is stale: the same faded
// colour in every pane, so a frozen number never passes for a live one.
inline constexpr double kStalePriceOpacity = 0.4;
inline QColor staleFaded(const QColor& color, bool stale) {
    return stale ? QColor(color.red(), color.green(), color.blue(),
                          qRound(color.alpha() * kStalePriceOpacity))
                 : color;
}

// One colour interpolated channel by channel (t = 0 gives `a`, t = 1 gives `b`).
QColor lerpColor(const QColor& a, const QColor& b, double t);
