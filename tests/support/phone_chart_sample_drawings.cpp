#include "phone_chart_sample.h"

namespace phone_chart_sample {

void addDrawings(phone_chart::ChartPainterInputs&) {}

} // namespace phone_chart_sample
