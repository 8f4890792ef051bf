/*
 * Turns chart records into the JSON and text forms they are stored under, and supplies the default
 * Fibonacci levels, the built-in palettes and the alpha helper used when drawing. Fibonacci levels
 * go both ways, and reading one back yields nothing if its value or colour cannot be read, while
 * alerts are only written. The enum texts come from name tables indexed by the enumerator's
 * integer value, so a table and its enum must keep the same order. No function here keeps changing
 * state between calls.
 */
#include "phone_chart/phone_chart_records.h"

#include <QJsonValue>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace phone_chart {

namespace {

// The shortest decimal text that reads back to the same double, in the form the saved alerts
// have always used: positional between 1e-6 and 1e21 with a whole number keeping ".0"
// ("2.0"), exponential outside ("1e+21", "1e-7").
QString shortestPriceText(double value) {
    // NaN and the infinities are handled first because to_chars would spell them "nan" and "inf",
    // and they fit neither number form below.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    std::array<char, 400> buf{};
    const double magnitude = std::fabs(value);
    // Zero lies below 1e-6, so without its own test it would come out in exponential form.
    // Negative zero keeps its sign and becomes "-0.0".
    if (magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
        // Without a precision argument to_chars picks the shortest digits that round-trip, and it
        // ignores the locale, so the separator is a point everywhere. In this range the text is
        // far shorter than the buffer, hence no check of the result's error code.
        const auto res =
            std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
        std::string text(buf.data(), res.ptr);
        if (text.find('.') == std::string::npos)
            text += ".0";
        return QString::fromStdString(text);
    }
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
    std::string text(buf.data(), res.ptr);
    // "1e+07" → "1e+7": the exponent carries no leading zeros.
    const auto e = text.find('e');
    // The exponent's digits start two places after the "e", past its sign. For "1e-07" one zero
    // goes, giving "1e-7"; the loop stops while one digit is left, and "1e+21" is untouched.
    if (e != std::string::npos && e + 2 < text.size()) {
        std::size_t digits = e + 2;
        while (digits + 1 < text.size() && text[digits] == '0')
            text.erase(digits, 1);
    }
    return QString::fromStdString(text);
}

// A JSON number with no fraction that fits 64 bits; none otherwise.
std::optional<qint64> integerOf(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The bounds sit just inside the 64-bit limit of about 9.223e18, which keeps the cast below
    // defined.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2e18 || d > 9.2e18)
        return std::nullopt;
    // toInteger returns an integer stored as such exactly, even above 2^53 where the double has
    // already been rounded; the cast double is only the fallback.
    return value.toInteger(static_cast<qint64>(d));
}

} // namespace

QString PendingOrder::label() const {
    switch (type) {
    case PendingType::buyLimit:
        return QStringLiteral("BUY LIMIT");
    case PendingType::sellLimit:
        return QStringLiteral("SELL LIMIT");
    case PendingType::buyStop:
        return QStringLiteral("BUY STOP");
    case PendingType::sellStop:
        return QStringLiteral("SELL STOP");
    }
    // Reached only if the type holds a value outside the four enumerators; the caption is then
    // empty.
    return {};
}

QJsonObject FibLevel::toJson() const {
    // The colour is widened from an unsigned 32-bit ARGB value, so an opaque one is saved as a
    // positive number: 0xFFEF5350 becomes 4293874512.
    return QJsonObject{{QStringLiteral("value"), value},
                       {QStringLiteral("color"), static_cast<qint64>(color.rgba())},
                       {QStringLiteral("enabled"), enabled}};
}

std::optional<FibLevel> FibLevel::fromJson(const QJsonObject& json) {
    const QJsonValue value = json.value(QStringLiteral("value"));
    // A number saved as text is refused here, not converted.
    if (!value.isDouble())
        return std::nullopt;
    const std::optional<qint64> argb = integerOf(json.value(QStringLiteral("color")));
    if (!argb)
        return std::nullopt;
    FibLevel level;
    level.value = value.toDouble();
    // A colour keeps the low 32 bits of the stored integer, as it was written.
    level.color = QColor::fromRgba(static_cast<QRgb>(static_cast<quint64>(*argb) & 0xFFFFFFFFu));
    // Only the boolean false disables a level; anything else, or no key, leaves it drawn.
    const QJsonValue enabled = json.value(QStringLiteral("enabled"));
    level.enabled = !(enabled.isBool() && !enabled.toBool());
    return level;
}

QList<FibLevel> FibObj::defaultLevels() {
    static constexpr std::array<std::pair<double, QRgb>, 7> kLevels{{{0, 0xFF616161},
                                                                     {0.236, 0xFFEF5350},
                                                                     {0.382, 0xFFFF9800},
                                                                     {0.5, 0xFF66BB6A},
                                                                     {0.618, 0xFF42A5F5},
                                                                     {0.786, 0xFFAB47BC},
                                                                     {1, 0xFF616161}}};
    QList<FibLevel> levels;
    levels.reserve(static_cast<qsizetype>(kLevels.size()));
    for (const auto& [value, argb] : kLevels)
        levels.append(FibLevel{value, QColor::fromRgba(argb), true});
    return levels;
}

// Returns copies in their stored order, so editing the result leaves the object's levels alone.
// The list is empty when every level is disabled.
QList<FibLevel> FibObj::activeLevels() const {
    QList<FibLevel> active;
    for (const FibLevel& level : levels) {
        if (level.enabled)
            active.append(level);
    }
    return active;
}

// An alert without an id still writes the key, as null. The price goes out as text, so 2 is saved
// as "2.0".
QJsonObject AlertObj::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("symbol"), symbol},
                       {QStringLiteral("price"), shortestPriceText(price)},
                       {QStringLiteral("direction"), direction},
                       {QStringLiteral("note"), note}};
}

namespace {

// Entries are matched to the palette's members purely by position, so reordering either side
// silently swaps colours. fromRgba keeps the alpha byte, which translucent entries such as
// 0x0FFFFFFF depend on.
ChartPalette paletteOf(const std::array<QRgb, 11>& argb) {
    return ChartPalette{
        QColor::fromRgba(argb[0]), QColor::fromRgba(argb[1]), QColor::fromRgba(argb[2]),
        QColor::fromRgba(argb[3]), QColor::fromRgba(argb[4]), QColor::fromRgba(argb[5]),
        QColor::fromRgba(argb[6]), QColor::fromRgba(argb[7]), QColor::fromRgba(argb[8]),
        QColor::fromRgba(argb[9]), QColor::fromRgba(argb[10])};
}

} // namespace

ChartPalette ChartPalette::dark() {
    return paletteOf({0xFF0E1116, 0xFF0B0D11, 0x0FFFFFFF, 0xFFFFFFFF, 0xB3FFFFFF, 0xFFFFFFFF,
                      0xFF00D1A7, 0xFFFF2D55, 0xFF00E676, 0xFFFFB74D, 0xFF2E7DFF});
}

ChartPalette ChartPalette::light() {
    return paletteOf({0xFFF6F7F9, 0xFFFFFFFF, 0x14000000, 0xFF000000, 0x8A000000, 0xFF000000,
                      0xFF00A884, 0xFFD81B60, 0xFF00A152, 0xFFF57C00, 0xFF1565C0});
}

// Differs from the dark palette only in the first three entries and the last.
ChartPalette ChartPalette::blue() {
    return paletteOf({0xFF06121C, 0xFF041018, 0x12FFFFFF, 0xFFFFFFFF, 0xB3FFFFFF, 0xFFFFFFFF,
                      0xFF00D1A7, 0xFFFF2D55, 0xFF00E676, 0xFFFFB74D, 0xFF4FC3F7});
}

// A value past the end of the table makes at() throw std::out_of_range instead of reading beyond
// it.
QString enumText(PendingType value) {
    static const std::array<const char*, 4> kNames{"buyLimit", "sellLimit", "buyStop", "sellStop"};
    return QStringLiteral("PendingType.") +
           QLatin1String(kNames.at(static_cast<std::size_t>(value)));
}

QString enumText(DrawTool value) {
    static const std::array<const char*, 12> kNames{"none",    "hLine", "vLine", "trendline",
                                                    "box",     "fib",   "ray",   "channel",
                                                    "ellipse", "text",  "arrow", "eqChannel"};
    return QStringLiteral("DrawTool.") + QLatin1String(kNames.at(static_cast<std::size_t>(value)));
}

// These names are not interchangeable with the DrawTool ones: "trendLine" and "textLabel" here are
// "trendline" and "text" there, and the positions differ too.
QString enumText(SelectedKind value) {
    static const std::array<const char*, 14> kNames{
        "none", "hLine",   "pending", "vLine",   "trendLine", "box",   "fib",
        "ray",  "channel", "alert",   "ellipse", "textLabel", "arrow", "eqChannel"};
    return QStringLiteral("SelectedKind.") +
           QLatin1String(kNames.at(static_cast<std::size_t>(value)));
}

QString enumText(ChartThemePreset value) {
    static const std::array<const char*, 4> kNames{"dark", "light", "blue", "custom"};
    return QStringLiteral("ChartThemePreset.") +
           QLatin1String(kNames.at(static_cast<std::size_t>(value)));
}

// Replaces the colour's alpha instead of scaling it, so a translucent colour given opacity 1
// becomes fully opaque.
QColor withOpacity(const QColor& color, double opacity) {
    // NaN counts as fully transparent; anything outside 0..1 is held at the nearer end.
    const double o = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
    QColor out = color;
    // Rounds to the nearest step: 0.85 gives 216.75, stored as 217.
    out.setAlpha(static_cast<int>(std::lround(255.0 * o)));
    return out;
}

} // namespace phone_chart
