#pragma once

// The records the phone chart keeps its state in. The chart page creates and mutates them (a
// drag assigns coordinates in place); the painter only reads them. Records carry no equality:
// two records are the same only when they are the same object.
//
// Coordinates: an x / xIndex is a fractional candle index into the candle list (0 = oldest), a
// y / price is a price, and the optional t values are the matching candle's open time in epoch
// milliseconds, used to re-anchor an object after the candle list was reloaded.

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace phone_chart {

// One bar, oldest first in the list. Never changed after it is built: an update replaces it.
struct CandleX {
    qint64 t = 0; // open time, epoch milliseconds
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
};

enum class PendingType { buyLimit, sellLimit, buyStop, sellStop };

struct PendingOrder {
    PendingType type = PendingType::buyLimit;
    double price = 0; // entry, always above zero
    double lots = 0;
    QString id; // "" when the server record had none
    std::optional<double> tp;
    std::optional<double> sl;
    bool locked = false;

    // "BUY LIMIT", "SELL LIMIT", "BUY STOP", "SELL STOP".
    QString label() const;
    bool isBuy() const { return type == PendingType::buyLimit || type == PendingType::buyStop; }
};

struct FibLevel {
    double value = 0; // retracement ratio: 0 = point 1, 1 = point 2
    QColor color;
    bool enabled = true;

    QJsonObject toJson() const;
    // Nothing when "value" is not a number or "color" not an integer, so that a loader can skip
    // the one unreadable level and keep the rest.
    static std::optional<FibLevel> fromJson(const QJsonObject& json);
};

struct FibObj {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    std::optional<qint64> t1;
    std::optional<qint64> t2;
    QColor color;
    bool locked = false;
    QList<FibLevel> levels = defaultLevels();

    // A new list of the seven standard levels on every call, so no two objects share one.
    static QList<FibLevel> defaultLevels();
    QList<FibLevel> activeLevels() const;
};

struct HLineObj {
    double price = 0;
    QColor color;
    double strokePx = 1;
    bool locked = false;
};

struct VLineObj {
    double xIndex = 0;
    std::optional<qint64> t;
    QColor color;
    double strokePx = 1;
    bool locked = false;
};

struct TrendLineObj {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    std::optional<qint64> t1;
    std::optional<qint64> t2;
    QColor color;
    double strokePx = 1;
    bool locked = false;
};

struct BoxObj {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    std::optional<qint64> t1;
    std::optional<qint64> t2;
    QColor color;
    double strokePx = 1;
    bool locked = false;
    bool fill = false;
};

struct RayObj {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    std::optional<qint64> t1;
    std::optional<qint64> t2;
    QColor color;
    double strokePx = 1;
    bool locked = false;
};

struct ChannelObj {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double yOffset = 0; // price distance of the parallel line from the base line
    std::optional<qint64> t1;
    std::optional<qint64> t2;
    QColor color;
    double strokePx = 1;
    bool locked = false;
};

struct EllipseObj {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    std::optional<qint64> t1;
    std::optional<qint64> t2;
    QColor color;
    double strokePx = 1;
    bool locked = false;
    bool fill = false;
};

struct TextLabelObj {
    double xIndex = 0;
    double price = 0;
    std::optional<qint64> t;
    QString text;
    QColor color; // text colour
    double fontSize = 12;
    bool locked = false;
};

struct ArrowObj {
    double x1 = 0; // tail
    double y1 = 0;
    double x2 = 0; // head
    double y2 = 0;
    std::optional<qint64> t1;
    std::optional<qint64> t2;
    QColor color;
    double strokePx = 1;
    bool locked = false;
};

struct EqChannelObj {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double x3 = 0;
    double y3 = 0;
    std::optional<qint64> t1;
    std::optional<qint64> t2;
    std::optional<qint64> t3;
    QColor color;
    double strokePx = 1;
    bool locked = false;
    bool fill = false;
};

enum class SelectedKind {
    none,
    hLine,
    pending,
    vLine,
    trendLine,
    box,
    fib,
    ray,
    channel,
    alert,
    ellipse,
    textLabel,
    arrow,
    eqChannel
};

// The selection: the kind and the position in that kind's list (the pending-order list, the
// list of all alerts, or the matching drawing list).
struct SelectedObject {
    SelectedKind kind = SelectedKind::none;
    int index = 0;
};

enum class DrawTool {
    none,
    hLine,
    vLine,
    trendline,
    box,
    fib,
    ray,
    channel,
    ellipse,
    text,
    arrow,
    eqChannel
};

enum class MobileChartType { candles };

struct AlertObj {
    std::optional<qint64> id; // none when the server's id was not an integer
    QString symbol;
    double price = 0;
    QString direction; // "ABOVE" or "BELOW"
    QString note;

    QJsonObject toJson() const;
};

struct ChartPalette {
    QColor bgMain;
    QColor bgScale;
    QColor grid;
    QColor text;
    QColor text2;
    QColor textAxis;
    QColor bull;
    QColor bear;
    QColor bid;
    QColor ask;
    QColor accent;

    static ChartPalette dark();
    static ChartPalette light();
    static ChartPalette blue();
};

// The stored form of the choice is the index, so the order is fixed.
enum class ChartThemePreset { dark, light, blue, custom };

// A tapped chart point: the price at the tap's height and the fractional candle index at its x.
struct ChartPoint {
    double price = 0;
    double xIndex = 0;
};

// "PendingType.buyLimit", "DrawTool.trendline", "SelectedKind.fib", "ChartThemePreset.custom".
QString enumText(PendingType value);
QString enumText(DrawTool value);
QString enumText(SelectedKind value);
QString enumText(ChartThemePreset value);

// A colour at opacity o: its own alpha replaced by 255 * o rounded half away from zero.
QColor withOpacity(const QColor& color, double opacity);

} // namespace phone_chart
