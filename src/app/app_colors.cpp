/*
 * Holds the two fixed colour sets and the one in force, and does the arithmetic that blends one
 * set into the other. The fixed sets are built on first use and never change, while the set in
 * force is a single object that setCurrent overwrites, so a reference from current() shows the new
 * colours after the next switch. Blending goes slot by slot through lerpColor, and from there
 * channel by channel.
 */
#include "app/app_colors.h"

#include <cmath>

namespace {

QColor argb(quint32 value) {
    return QColor::fromRgba(value);
}

// Halves are cut, not rounded: from 0 to 255 at t = 0.5 gives 127.5, stored as 127. The clamp
// matters only for t outside 0..1, for example 100 to 255 at 1.2 gives 286, held at 255.
int lerpChannel(int a, int b, double t) {
    // Truncated like the toolkit's own colour interpolation, then kept in range.
    const int v = static_cast<int>(a + (b - a) * t);
    return std::clamp(v, 0, 255);
}

AppColors& currentSet() {
    static AppColors colors = AppColors::dark();
    return colors;
}

bool currentDark = true;

} // namespace

const AppColors& AppColors::dark() {
    // The values are positional, so their order must follow the field declarations in AppColors.
    static const AppColors set{
        argb(0xFF050505), argb(0xFF1A1A1A), argb(0xFF242424), argb(0xFFFFFFFF), argb(0xFFCCCCCC),
        argb(0xFF7359E8), argb(0xFF00E676), argb(0xFFFF5252), argb(0xFF448AFF), argb(0xFF0F0F0F),
        argb(0xFF7359E8), argb(0xFFA0A0A0), argb(0xFF3D3D3D), argb(0xFF222222), argb(0xFF4A4A4A),
    };
    return set;
}

const AppColors& AppColors::light() {
    static const AppColors set{
        argb(0xFFF2F3F5), argb(0xFFFFFFFF), argb(0xFFF8F8FA), argb(0xFF1A1A2E), argb(0xFF6B7280),
        argb(0xFF290880), argb(0xFF00C853), argb(0xFFE53935), argb(0xFF2962FF), argb(0xFFFFFFFF),
        argb(0xFF290880), argb(0xFF9CA3AF), argb(0xFFE5E7EB), argb(0xFFF5F5F5), argb(0xFFE0E0E0),
    };
    return set;
}

AppColors AppColors::lerp(const AppColors* other, double t) const {
    if (!other)
        return *this;
    const AppColors& o = *other;
    return AppColors{
        lerpColor(pageBackground, o.pageBackground, t),
        lerpColor(cardBackground, o.cardBackground, t),
        lerpColor(raisedBackground, o.raisedBackground, t),
        lerpColor(textPrimary, o.textPrimary, t),
        lerpColor(textSecondary, o.textSecondary, t),
        lerpColor(accent, o.accent, t),
        lerpColor(positive, o.positive, t),
        lerpColor(negative, o.negative, t),
        lerpColor(info, o.info, t),
        lerpColor(altBackground, o.altBackground, t),
        lerpColor(altAccent, o.altAccent, t),
        lerpColor(textMuted, o.textMuted, t),
        lerpColor(border, o.border, t),
        lerpColor(inputFill, o.inputFill, t),
        lerpColor(inputBorder, o.inputBorder, t),
    };
}

const AppColors& AppColors::current() {
    return currentSet();
}

bool AppColors::isDark() {
    return currentDark;
}

void AppColors::setCurrent(const AppColors& colors, bool dark) {
    currentSet() = colors;
    currentDark = dark;
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                  lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

QColor withOpacity(const QColor& color, double opacity) {
    QColor c = color;
    // Opacity is clamped first and replaces the old alpha instead of scaling it: 0.5 gives 127.5,
    // rounded to 128.
    c.setAlpha(static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0)));
    return c;
}
