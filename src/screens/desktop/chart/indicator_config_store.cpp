/*
 * Turns the indicator configurations into JSON text in the preference store and back. Decoding
 * starts from a copy of the built-in table and replaces entries with what the text holds, so
 * callers get a usable map whatever was stored. Storing one configuration is a read, change and
 * write of the whole object, done by the same decoding and encoding.
 */
#include "screens/desktop/chart/indicator_config_store.h"

#include "chart/chart_json.h"
#include "platform/preferences.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace chart {

namespace {

IndicatorConfig makeDefault(IndicatorKind kind, int period, QRgb color,
                            std::optional<QRgb> secondary = std::nullopt,
                            std::optional<QRgb> tertiary = std::nullopt) {
    IndicatorConfig c;
    c.kind = kind;
    c.period = period;
    // These values are the same for each kind, so a configuration also carries settings its kind
    // has no use for, such as a band width on an RSI.
    c.bbStdDev = 2.0;
    c.macdFast = 12;
    c.macdSlow = 26;
    c.macdSignal = 9;
    c.stochD = 3;
    c.color = color;
    c.secondaryColor = secondary;
    c.tertiaryColor = tertiary;
    return c;
}

} // namespace

const IndicatorConfigs& defaultIndicatorConfigs() {
    static const IndicatorConfigs defaults = [] {
        IndicatorConfigs m;
        const auto put = [&m](const IndicatorConfig& c) { m.insert(c.kind, c); };
        put(makeDefault(IndicatorKind::sma, 20, 0xFFFFB74D));
        put(makeDefault(IndicatorKind::ema, 50, 0xFF42A5F5));
        put(makeDefault(IndicatorKind::bb, 20, kDefaultBollingerColor));
        put(makeDefault(IndicatorKind::rsi, 14, 0xFFCE93D8));
        put(makeDefault(IndicatorKind::macd, 14, 0xFF4DD0E1, 0xFFFF8A65));
        put(makeDefault(IndicatorKind::stochastic, 14, 0xFF00D1A7, 0xFFFF2D55));
        put(makeDefault(IndicatorKind::williamsR, 14, 0xFFFFCA28));
        put(makeDefault(IndicatorKind::atr, 14, 0xFF80CBC4));
        put(makeDefault(IndicatorKind::adx, 14, 0xFFFFCA28, 0xFF00E676, 0xFFFF5252));
        return m;
    }();
    return defaults;
}

const IndicatorConfig& defaultIndicatorConfig(IndicatorKind kind) {
    // The iterator is dereferenced without a check, so a new kind needs a line in the table above
    // before it is used here or in the encoder.
    return *defaultIndicatorConfigs().constFind(kind);
}

IndicatorConfigs decodeIndicatorConfigs(const QString& text) {
    IndicatorConfigs configs = defaultIndicatorConfigs();
    if (text.isEmpty())
        return configs;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return configs;
    const QJsonObject stored = doc.object();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const auto kind = indicatorKindFromName(it.key());
        if (!kind || !it.value().isObject())
            continue;
        // An unreadable member keeps only its own kind's defaults.
        auto config =
            IndicatorConfig::fromJson(it.value().toObject(), defaultIndicatorConfig(*kind));
        if (!config)
            continue;
        // The replacement happens in memory; the new colour reaches the store with the next save
        // of any kind.
        if (*kind == IndicatorKind::bb && config->color == kFormerBollingerColor)
            config->color = kDefaultBollingerColor;
        configs.insert(*kind, *config);
    }
    return configs;
}

QByteArray encodeIndicatorConfigs(const IndicatorConfigs& configs) {
    json::ObjectWriter out;
    for (IndicatorKind kind : kAllIndicatorKinds)
        out.addRaw(valueName(kind), configs.value(kind, defaultIndicatorConfig(kind)).toJson());
    return out.take();
}

IndicatorConfigs loadIndicatorConfigs() {
    // A key that was never stored reads as an empty text, which decodes to the defaults.
    return decodeIndicatorConfigs(
        platform::Preferences::instance().getString(kIndicatorConfigsKey).value_or(QString()));
}

bool storeIndicatorConfig(const IndicatorConfig& config) {
    // Text that cannot be parsed decodes to the defaults here, so this save replaces it with a
    // complete object.
    IndicatorConfigs configs = loadIndicatorConfigs();
    configs.insert(config.kind, config);
    const bool stored = platform::Preferences::instance().setString(
        kIndicatorConfigsKey, QString::fromUtf8(encodeIndicatorConfigs(configs)));
    if (!stored)
        qWarning().noquote() << "[chart] could not store the indicator settings";
    return stored;
}

} // namespace chart
