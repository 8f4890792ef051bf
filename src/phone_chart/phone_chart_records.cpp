#include "phone_chart/phone_chart_records.h"

namespace phone_chart {

// TODO(records)
QString PendingOrder::label() const {
    return {};
}
QJsonObject FibLevel::toJson() const {
    return {};
}
std::optional<FibLevel> FibLevel::fromJson(const QJsonObject&) {
    return std::nullopt;
}
QList<FibLevel> FibObj::defaultLevels() {
    return {};
}
QList<FibLevel> FibObj::activeLevels() const {
    return {};
}
QJsonObject AlertObj::toJson() const {
    return {};
}
ChartPalette ChartPalette::dark() {
    return {};
}
ChartPalette ChartPalette::light() {
    return {};
}
ChartPalette ChartPalette::blue() {
    return {};
}
QString enumText(PendingType) {
    return {};
}
QString enumText(DrawTool) {
    return {};
}
QString enumText(SelectedKind) {
    return {};
}
QString enumText(ChartThemePreset) {
    return {};
}
QColor withOpacity(const QColor& color, double) {
    return color;
}

} // namespace phone_chart
