/*
 * Turns the chart's settings into palettes and JSON, and keeps them in the application's
 * preferences. One table ties each colour key to its label and palette member, and key lookup, the
 * key list and the custom palette all work from it. At start the notifier parses the stored text
 * into a ChartSettings and takes the defaults when that gives nothing. Each setter builds a
 * changed copy of the current settings, makes it the state and then writes the whole state back.
 * Preset palettes are built once and shared, while a custom theme lays its stored colours over a
 * copy of the dark preset.
 */
#include "chart/chart_settings.h"

#include "chart/chart_json.h"
#include "platform/preferences.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace chart {

namespace {

// The pointer to member lets one loop read or write whichever palette colour a key stands for,
// with no branch for each colour.
struct ColorKeyInfo {
    const char16_t* key;
    const char16_t* label;
    QColor DesktopChartPalette::*member;
};

// The keys also name the entries of customColors in the stored JSON, so renaming one leaves
// colours saved under the old key unmatched. The order here is the order colorKeys() returns.
constexpr ColorKeyInfo kColorKeys[] = {
    {u"bg", u"Background", &DesktopChartPalette::bg},
    {u"text", u"Text", &DesktopChartPalette::text},
    {u"textDim", u"Text (dim)", &DesktopChartPalette::textDim},
    {u"green", u"Bull candle", &DesktopChartPalette::green},
    {u"red", u"Bear candle", &DesktopChartPalette::red},
    {u"divider", u"Grid / divider", &DesktopChartPalette::divider},
    {u"brand", u"Accent", &DesktopChartPalette::brand},
    {u"card", u"Panel", &DesktopChartPalette::card},
};

// Matches the key exactly, case included. The result points into the constant table, so it stays
// valid; it is null for an unknown key.
const ColorKeyInfo* findColorKey(QStringView key) {
    for (const auto& info : kColorKeys) {
        if (key == QStringView(info.key))
            return &info;
    }
    return nullptr;
}

// The colours fill the palette by position, so the parameters must follow the order of its
// members. Each value is 0xAARRGGBB and fromRgba keeps its alpha: 0xB3FFFFFF is white at 179/255,
// about 70 %.
std::shared_ptr<const DesktopChartPalette> makePalette(QRgb bg, QRgb text, QRgb textDim, QRgb green,
                                                       QRgb red, QRgb divider, QRgb brand,
                                                       QRgb card) {
    return std::make_shared<const DesktopChartPalette>(DesktopChartPalette{
        QColor::fromRgba(bg), QColor::fromRgba(text), QColor::fromRgba(textDim),
        QColor::fromRgba(green), QColor::fromRgba(red), QColor::fromRgba(divider),
        QColor::fromRgba(brand), QColor::fromRgba(card)});
}

// A custom theme has no preset of its own and gets the dark one, which is also the base
// toPalette() starts from.
const std::shared_ptr<const DesktopChartPalette>& presetOf(ChartTheme theme) {
    switch (theme) {
    case ChartTheme::light:
        return DesktopChartPalette::lightPreset();
    case ChartTheme::blue:
        return DesktopChartPalette::bluePreset();
    case ChartTheme::dark:
    case ChartTheme::custom:
        break;
    }
    return DesktopChartPalette::darkPreset();
}

// Indexed by the enum's numeric value, so the order must match the enumerators. The names are
// written to the stored JSON; a changed one makes older settings read back as dark.
constexpr const char16_t* kThemeNames[] = {u"dark", u"light", u"blue", u"custom"};
constexpr const char16_t* kTypeNames[] = {u"candles", u"line", u"area", u"heikinAshi"};

} // namespace

QString valueName(ChartTheme theme) {
    return QString::fromUtf16(kThemeNames[int(theme)]);
}
QString valueName(ChartType type) {
    return QString::fromUtf16(kTypeNames[int(type)]);
}

std::optional<ChartTheme> chartThemeFromName(QStringView name) {
    for (const ChartTheme theme : kAllChartThemes) {
        if (name == QStringView(kThemeNames[int(theme)]))
            return theme;
    }
    return std::nullopt;
}

std::optional<ChartType> chartTypeFromName(QStringView name) {
    for (const ChartType type : kAllChartTypes) {
        if (name == QStringView(kTypeNames[int(type)]))
            return type;
    }
    return std::nullopt;
}

// Replaces the colour's own alpha rather than scaling it: 0.5 gives 127.5, rounded to 128.
// Fractions outside 0 .. 1 are clamped, and NaN or an infinity gives full opacity.
QColor withOpacity(const QColor& color, double fraction) {
    QColor c = color;
    const double alpha = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) * 255 : 255;
    c.setAlpha(int(std::lround(alpha)));
    return c;
}

std::optional<QColor> DesktopChartPalette::byKey(QStringView key) const {
    if (const auto* info = findColorKey(key))
        return this->*(info->member);
    return std::nullopt;
}

const std::shared_ptr<const DesktopChartPalette>& DesktopChartPalette::darkPreset() {
    static const auto preset = makePalette(0xFF0E1116, 0xFFFFFFFF, 0xB3FFFFFF, 0xFF00D1A7,
                                           0xFFFF2D55, 0x0FFFFFFF, 0xFF2E7DFF, 0xFF0B0D11);
    return preset;
}

const std::shared_ptr<const DesktopChartPalette>& DesktopChartPalette::lightPreset() {
    static const auto preset = makePalette(0xFFF6F7F9, 0xFF000000, 0x8A000000, 0xFF00A884,
                                           0xFFD81B60, 0x14000000, 0xFF1565C0, 0xFFFFFFFF);
    return preset;
}

const std::shared_ptr<const DesktopChartPalette>& DesktopChartPalette::bluePreset() {
    static const auto preset = makePalette(0xFF06121C, 0xFFFFFFFF, 0xB3FFFFFF, 0xFF00D1A7,
                                           0xFFFF2D55, 0x12FFFFFF, 0xFF4FC3F7, 0xFF041018);
    return preset;
}

const QStringList& colorKeys() {
    static const QStringList keys = [] {
        QStringList list;
        for (const auto& info : kColorKeys)
            list.append(QString::fromUtf16(info.key));
        return list;
    }();
    return keys;
}

// An unknown key serves as its own label.
QString colorKeyLabel(const QString& key) {
    if (const auto* info = findColorKey(key))
        return QString::fromUtf16(info->label);
    return key;
}

// Reads presets alone: for the custom theme it gives the dark preset's colour, not the user's. An
// unknown key gives the preset's text colour.
QColor colorFromPreset(ChartTheme theme, QStringView key) {
    const auto& preset = *presetOf(theme);
    return preset.byKey(key).value_or(preset.text);
}

// A field left empty in the changes keeps its present value. The colour map is replaced whole, not
// merged, so a caller changing one colour must pass the others along.
ChartSettings ChartSettings::copyWith(const Changes& c) const {
    ChartSettings s = *this;
    if (c.gridOn)
        s.gridOn = *c.gridOn;
    if (c.bidAskLine)
        s.bidAskLine = *c.bidAskLine;
    if (c.crosshair)
        s.crosshair = *c.crosshair;
    if (c.autoFollow)
        s.autoFollow = *c.autoFollow;
    if (c.oneClick)
        s.oneClick = *c.oneClick;
    if (c.ghostBadges)
        s.ghostBadges = *c.ghostBadges;
    if (c.theme)
        s.theme = *c.theme;
    if (c.customColors)
        s.customColors = *c.customColors;
    return s;
}

QByteArray ChartSettings::toJson() const {
    // The colours are finished as an object of their own first, then added raw so that they nest
    // as JSON instead of being quoted as a string.
    json::ObjectWriter colors;
    for (auto it = customColors.cbegin(); it != customColors.cend(); ++it)
        colors.add(it.key(), it.value());
    return json::ObjectWriter()
        .add(u"gridOn", gridOn)
        .add(u"bidAskLine", bidAskLine)
        .add(u"crosshair", crosshair)
        .add(u"autoFollow", autoFollow)
        .add(u"oneClick", oneClick)
        .add(u"ghostBadges", ghostBadges)
        .add(u"theme", valueName(theme))
        .addRaw(u"customColors", colors.take())
        .take();
}

// Lenient about theme and colours, strict about switches: an unknown theme name becomes dark and a
// colour that is not an integer is skipped, but one bad switch rejects everything. Colour keys are
// not checked against the table here; toPalette() passes over those it does not know.
std::optional<ChartSettings> ChartSettings::fromJson(const QJsonObject& object) {
    ChartSettings s;
    if (const auto name = json::textOf(object.value(QLatin1StringView("theme"))))
        s.theme = chartThemeFromName(*name).value_or(ChartTheme::dark);

    const QJsonValue colors = object.value(QLatin1StringView("customColors"));
    if (colors.isObject()) {
        const QJsonObject map = colors.toObject();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (const auto argb = json::integerOf(it.value()))
                s.customColors.insert(it.key(), *argb);
        }
    }

    // A switch that is present, not null and not a boolean spoils the whole read.
    bool ok = true;
    // Missing and null keep the default. A value such as 1 for gridOn is a number, not a boolean,
    // so it clears `ok` and the theme and colours already read are dropped too.
    const auto readSwitch = [&](QLatin1StringView key, bool& field) {
        const QJsonValue v = object.value(key);
        if (v.isBool())
            field = v.toBool();
        else if (!v.isUndefined() && !v.isNull())
            ok = false;
    };
    readSwitch(QLatin1StringView("gridOn"), s.gridOn);
    readSwitch(QLatin1StringView("bidAskLine"), s.bidAskLine);
    readSwitch(QLatin1StringView("crosshair"), s.crosshair);
    readSwitch(QLatin1StringView("autoFollow"), s.autoFollow);
    readSwitch(QLatin1StringView("ghostBadges"), s.ghostBadges);
    readSwitch(QLatin1StringView("oneClick"), s.oneClick);
    if (!ok)
        return std::nullopt;
    return s;
}

std::shared_ptr<const DesktopChartPalette> ChartSettings::toPalette() const {
    if (theme != ChartTheme::custom)
        return presetOf(theme);
    // Works on a copy because the preset is shared by everyone who asked for it. Keys the user has
    // not set keep their dark colours.
    auto palette = std::make_shared<DesktopChartPalette>(*DesktopChartPalette::darkPreset());
    for (const auto& info : kColorKeys) {
        const auto it = customColors.constFind(QString::fromUtf16(info.key));
        if (it != customColors.constEnd())
            (*palette).*(info.member) = colorFromArgb(it.value());
    }
    return palette;
}

// ---------------------------------------------------------------------------------------------

ChartSettings ChartSettingsNotifier::build() {
    return load().value_or(ChartSettings{});
}

// Gives nothing when no text is stored, when it does not parse, when its top level is not an
// object (an array is valid JSON too) or when fromJson() refuses it.
std::optional<ChartSettings> ChartSettingsNotifier::load() {
    const auto text = platform::Preferences::instance().getString(kChartSettingsKey);
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return ChartSettings::fromJson(doc.object());
}

// A failed write is logged and the state is not rolled back, so the change still holds in memory.
void ChartSettingsNotifier::save() const {
    if (!platform::Preferences::instance().setString(kChartSettingsKey,
                                                     QString::fromUtf8(state().toJson())))
        qWarning().noquote() << "[chart_settings] could not store the chart settings";
}

void ChartSettingsNotifier::update(
    const std::function<ChartSettings(const ChartSettings&)>& change) {
    // The new state must be set before saving, since save() serialises state() and would otherwise
    // store the old settings.
    setState(change(state()));
    save();
}

void ChartSettingsNotifier::setGridOn(bool on) {
    // Naming one field leaves the other optionals of Changes empty, so copyWith() touches nothing
    // else. The setters below work the same way.
    update([on](const ChartSettings& s) { return s.copyWith({.gridOn = on}); });
}

void ChartSettingsNotifier::setBidAskLine(bool on) {
    update([on](const ChartSettings& s) { return s.copyWith({.bidAskLine = on}); });
}

void ChartSettingsNotifier::setCrosshair(bool on) {
    update([on](const ChartSettings& s) { return s.copyWith({.crosshair = on}); });
}

void ChartSettingsNotifier::setAutoFollow(bool on) {
    update([on](const ChartSettings& s) { return s.copyWith({.autoFollow = on}); });
}

void ChartSettingsNotifier::setOneClick(bool on) {
    update([on](const ChartSettings& s) { return s.copyWith({.oneClick = on}); });
}

void ChartSettingsNotifier::setGhostBadges(bool on) {
    update([on](const ChartSettings& s) { return s.copyWith({.ghostBadges = on}); });
}

void ChartSettingsNotifier::setTheme(ChartTheme theme) {
    update([theme](const ChartSettings& s) { return s.copyWith({.theme = theme}); });
}

// Stores the colour without switching the theme, so it shows in toPalette() once the theme is
// custom.
void ChartSettingsNotifier::setCustomColor(const QString& key, const QColor& color) {
    update([&](const ChartSettings& s) {
        auto colors = s.customColors;
        // rgba() is an unsigned 32-bit value and widening it keeps it positive: opaque black
        // 0xFF000000 is stored as 4278190080.
        colors.insert(key, qint64(color.rgba()));
        return s.copyWith({.customColors = colors});
    });
}

void ChartSettingsNotifier::clearCustomColors() {
    update([](const ChartSettings& s) {
        // The empty map is passed as a set value: copyWith() tests whether the field is present,
        // not whether it has entries, so this clears the colours.
        return s.copyWith({.customColors = QMap<QString, qint64>{}});
    });
}

const state::NotifierProvider<ChartSettingsNotifier>
    chartSettingsProvider(QStringLiteral("chartSettingsProvider"));

} // namespace chart
