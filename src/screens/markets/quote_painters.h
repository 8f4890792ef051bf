#pragma once

// The two small pictures of a quote row: the day's candle on 11 x 30 and the symbol's 32 x 32
// badge. Plain painters on a QPainter, so they draw into a widget or an image alike.

#include "app/app_colors.h"
#include "screens/markets/market_catalogue.h"
#include "screens/markets/quote_row_values.h"

#include <QFont>
#include <QPointF>
#include <QSizeF>

class QPainter;
class QPaintDevice;

namespace markets {

// The day's candle: green when it closed at or above its open, red otherwise, in both themes.
// A candle without an open and a high draws a faint centre line instead.
class SessionCandle {
public:
    static constexpr QSizeF size{11, 30};

    explicit SessionCandle(CandleValues values = {})
        : v_(values) {}

    const CandleValues& values() const { return v_; }
    void paint(QPainter& p, QSizeF canvas) const;
    // Whether this candle draws differently from `previous` (a value that is not a number always
    // counts as changed).
    bool shouldRepaint(const SessionCandle& previous) const;

private:
    CandleValues v_;
};

inline constexpr double badgeSize = 32;

// The badge of `look` with its top-left corner at `origin`.
void paintBadge(QPainter& p, QPointF origin, const BadgeLook& look, const AppColors& colors);

// The platform's sans font at a size in logical pixels, fractions kept, for `device`.
QFont rowFont(double pixelSize, int weight, const QPaintDevice* device, double letterSpacing = 0);

} // namespace markets
