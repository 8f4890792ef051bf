/*
 * Turns what is typed or tapped for a quick trade or an order into lots, levels, order types and
 * symbol suggestions. Typed lots go through the shared number reader first, and the minimum is
 * checked on top. Suggestions come from a list led by the chart symbol. The functions keep no
 * state, so they can be called in any order.
 */
#include "screens/chart/chart_trade_maths.h"

#include "screens/chart/chart_prices.h"
#include "screens/trades/trade_symbols.h"
#include "services/json_util.h"
#include "widgets/typed_number.h"

#include <cmath>

namespace chart_screen {

double normalLot(double lots) {
    // The negated comparison also sends NaN to the minimum, since NaN fails every ordering test;
    // lots < minLot would let it through.
    if (!(lots >= minLot))
        lots = minLot;
    return QString::number(lots, 'f', 2).toDouble();
}

std::optional<double> typedNumber(const QString& text) {
    return ui_kit::readTypedNumber(text, ui_kit::TypedNumberRules{.allowSign = true});
}

std::optional<double> lotFromText(const QString& text) {
    const std::optional<double> value = typedNumber(text);
    // The reader accepts a sign, so "-1" can parse and is turned away here, while 0.014 passes and
    // is returned unrounded.
    if (!value || *value < minLot)
        return std::nullopt;
    return value;
}

QString lotText(double lots) {
    return QString::number(lots, 'f', 2);
}

bool presetMarked(double preset, double lots) {
    // The tolerance absorbs binary rounding and stays far below the 0.01 between the closest
    // presets, so one lot cannot mark two.
    return std::abs(preset - lots) < 0.001;
}

QStringList chartOrderTypes() {
    return {QString::fromLatin1(marketExecution), QStringLiteral("Buy Limit"),
            QStringLiteral("Sell Limit"), QStringLiteral("Buy Stop"), QStringLiteral("Sell Stop")};
}

QString sideOfType(const QString& typeName) {
    return typeName.contains(QLatin1String("Buy")) ? QStringLiteral("BUY") : QStringLiteral("SELL");
}

QString orderTypeOfType(const QString& typeName) {
    const QString lower = typeName.toLower();
    if (lower.contains(QLatin1String("limit")))
        return QStringLiteral("LIMIT");
    if (lower.contains(QLatin1String("stop")))
        return QStringLiteral("STOP");
    return QStringLiteral("MARKET");
}

QString steppedLevel(const QString& text, int direction) {
    return ui_kit::steppedPriceText(text, direction, levelStep, levelDecimals);
}

QString initialEntry(const QString& symbol, std::optional<double> lastClose) {
    if (!lastClose || !(*lastClose > 0))
        return QStringLiteral("0.0000");
    return QString::number(*lastClose, 'f', chart_screen::digitsForSymbol(symbol));
}

QStringList chartSymbolList(const QJsonArray& instruments, const QString& chartSymbol) {
    QStringList symbols = trade_symbols::instrumentSymbols(instruments);
    symbols.removeOne(chartSymbol);
    symbols.prepend(chartSymbol);
    return symbols;
}

QStringList fallbackChartSymbols(const QString& chartSymbol) {
    return {chartSymbol, QStringLiteral("EURUSD"), QStringLiteral("GBPUSD"),
            QStringLiteral("XAUUSD"), QStringLiteral("BTCUSD")};
}

QStringList chartSuggestions(const QStringList& symbols, const QString& typed,
                             const QString& chartSymbol) {
    if (typed.isEmpty() || typed == chartSymbol)
        return {};
    // The limit is the list's own length, so no match is cut off.
    return trade_symbols::suggestions(symbols, typed, int(symbols.size()));
}

} // namespace chart_screen
