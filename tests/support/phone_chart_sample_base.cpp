#include "phone_chart_sample.h"

namespace phone_chart_sample {

phone_chart::ChartPainterInputs baseInputs(const phone_chart::ChartPalette& palette) {
    phone_chart::ChartPainterInputs in;
    in.palette = palette;
    return in;
}

} // namespace phone_chart_sample
