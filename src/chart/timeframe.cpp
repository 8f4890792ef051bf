/*
 * Answers questions about a timeframe from one constant table, whose row number is the enum's
 * index. The getters read one column each, and tfFromName searches the same names that valueName
 * returns.
 */
#include "chart/timeframe.h"

namespace chart {

namespace {

struct TfInfo {
    const char16_t* name;
    const char16_t* label;
    int seconds;
    const char16_t* api;
};

// Rows must keep the enum's order, since info does no bounds check: TF::h4 is 5 and reads 14400.
constexpr TfInfo kInfo[] = {
    {u"m1", u"M1", 60, u"1m"},      {u"m5", u"M5", 300, u"5m"},  {u"m15", u"M15", 900, u"15m"},
    {u"m30", u"M30", 1800, u"30m"}, {u"h1", u"H1", 3600, u"1h"}, {u"h4", u"H4", 14400, u"4h"},
    {u"d", u"D", 86400, u"1d"},     {u"w", u"W", 604800, u"1w"}, {u"mn", u"M", 2592000, u"1mn"},
};

const TfInfo& info(TF tf) {
    return kInfo[index(tf)];
}

} // namespace

QString label(TF tf) {
    return QString::fromUtf16(info(tf).label);
}
int seconds(TF tf) {
    return info(tf).seconds;
}
QString apiTimeframe(TF tf) {
    return QString::fromUtf16(info(tf).api);
}
QString valueName(TF tf) {
    return QString::fromUtf16(info(tf).name);
}

// "h1" matches, "H1" and "1h" do not.
std::optional<TF> tfFromName(QStringView name) {
    for (const TF tf : kAllTimeframes) {
        if (name == QStringView(info(tf).name))
            return tf;
    }
    return std::nullopt;
}

} // namespace chart
