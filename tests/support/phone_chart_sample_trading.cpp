#include "phone_chart_sample.h"

namespace phone_chart_sample {

void addTrading(phone_chart::ChartPainterInputs&) {}

} // namespace phone_chart_sample
