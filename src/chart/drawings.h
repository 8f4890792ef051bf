#pragma once

// The user's chart drawings: immutable values anchored to candle times (epoch milliseconds) and
// prices, with the JSON form in which a symbol's drawings are stored, and the drawing tools.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGui/qrgb.h>

#include <memory>
#include <optional>

namespace chart {

namespace json {
class ObjectWriter;
}

// The toolbar's drawing tools; every tool but cursor creates one drawing kind.
enum class DrawingTool {
    cursor,
    horizontalLine,
    verticalLine,
    trendline,
    rectangle,
    fibonacci,
    ray,
    arrow,
    ellipse,
    channel,
    textLabel
};

// The ten drawing kinds, in the order of their tools.
enum class DrawingKind {
    horizontalLine,
    verticalLine,
    trendline,
    rectangle,
    fibonacci,
    ray,
    arrow,
    ellipse,
    channel,
    textLabel
};

// The kind a tool creates; nothing for cursor.
std::optional<DrawingKind> drawingKindOf(DrawingTool tool);
// The stored kind tag: "h", "v", "tr", "box", "fib", "ray", "arr", "ell", "ch", "txt".
QString kindTag(DrawingKind kind);
// The id prefix: the kind tag followed by "-".
QString idPrefix(DrawingKind kind);
// A new id: the kind's prefix followed by the current time in microseconds since the epoch.
QString newDrawingId(DrawingKind kind);

inline constexpr QRgb kDefaultDrawingColor = 0xFFFFD54F;
inline constexpr QRgb kDefaultTextLabelColor = 0xFF7C5CFF;
inline constexpr double kDefaultDrawingStrokeWidth = 1.4;

class ChartDrawing;
using DrawingPtr = std::shared_ptr<const ChartDrawing>;
using Drawings = QList<DrawingPtr>;

// The fields every drawing carries.
struct DrawingStyle {
    QString id;
    QRgb color = kDefaultDrawingColor;
    double strokeWidth = kDefaultDrawingStrokeWidth;
    bool locked = false;

    bool operator==(const DrawingStyle&) const = default;
};

// Style fields to change in copyWith; the ones left empty keep their value.
struct DrawingChanges {
    std::optional<QRgb> color = std::nullopt;
    std::optional<double> strokeWidth = std::nullopt;
    std::optional<bool> locked = std::nullopt;
};

class ChartDrawing {
public:
    virtual ~ChartDrawing() = default;

    const QString& id() const { return style_.id; }
    QRgb color() const { return style_.color; }
    double strokeWidth() const { return style_.strokeWidth; }
    bool locked() const { return style_.locked; }
    const DrawingStyle& style() const { return style_; }

    virtual DrawingKind kind() const = 0;
    // The stored JSON object text: "id", "t", "color", "sw", "lk", then the kind's anchors.
    QByteArray toJson() const;
    // A drawing of the same kind, id and anchors with the given style fields.
    DrawingPtr copyWith(const DrawingChanges& changes) const;
    // The same drawing under another id.
    DrawingPtr withId(const QString& id) const;

    // Same kind, style and anchors.
    bool operator==(const ChartDrawing& other) const;

    // The drawing a stored object describes, or nothing (unknown kind tag, a missing anchor, or
    // a value of the wrong type).
    static DrawingPtr fromJson(const QJsonObject& object);

protected:
    explicit ChartDrawing(DrawingStyle style)
        : style_(std::move(style)) {}
    virtual DrawingPtr withStyle(DrawingStyle style) const = 0;
    virtual void writeAnchors(json::ObjectWriter& out) const = 0;
    virtual bool sameAnchors(const ChartDrawing& other) const = 0;

private:
    friend QString encodeDrawings(const Drawings& drawings);
    void appendJson(QByteArray& out) const;

    DrawingStyle style_;
};

class HorizontalLineDrawing final : public ChartDrawing {
public:
    HorizontalLineDrawing(DrawingStyle style, double price)
        : ChartDrawing(std::move(style))
        , price(price) {}
    DrawingKind kind() const override { return DrawingKind::horizontalLine; }
    const double price;

protected:
    DrawingPtr withStyle(DrawingStyle style) const override;
    void writeAnchors(json::ObjectWriter& out) const override;
    bool sameAnchors(const ChartDrawing& other) const override;
};

class VerticalLineDrawing final : public ChartDrawing {
public:
    VerticalLineDrawing(DrawingStyle style, qint64 time)
        : ChartDrawing(std::move(style))
        , time(time) {}
    DrawingKind kind() const override { return DrawingKind::verticalLine; }
    const qint64 time;

protected:
    DrawingPtr withStyle(DrawingStyle style) const override;
    void writeAnchors(json::ObjectWriter& out) const override;
    bool sameAnchors(const ChartDrawing& other) const override;
};

// The common shape of the six kinds anchored at two points (time1, price1) and (time2, price2):
// trend line, rectangle, Fibonacci retracement, ray, arrow, ellipse.
class TwoPointDrawing : public ChartDrawing {
public:
    const qint64 time1;
    const double price1;
    const qint64 time2;
    const double price2;

    // The same kind, id and style with new anchors.
    virtual DrawingPtr withPoints(qint64 t1, double p1, qint64 t2, double p2) const = 0;

protected:
    TwoPointDrawing(DrawingStyle style, qint64 time1, double price1, qint64 time2, double price2)
        : ChartDrawing(std::move(style))
        , time1(time1)
        , price1(price1)
        , time2(time2)
        , price2(price2) {}
    void writeAnchors(json::ObjectWriter& out) const override;
    bool sameAnchors(const ChartDrawing& other) const override;
};

// One two-point kind; the aliases below name them.
template <DrawingKind K> class TwoPointKind final : public TwoPointDrawing {
public:
    TwoPointKind(DrawingStyle style, qint64 time1, double price1, qint64 time2, double price2)
        : TwoPointDrawing(std::move(style), time1, price1, time2, price2) {}
    DrawingKind kind() const override { return K; }
    DrawingPtr withPoints(qint64 t1, double p1, qint64 t2, double p2) const override {
        return std::make_shared<TwoPointKind>(style(), t1, p1, t2, p2);
    }

protected:
    DrawingPtr withStyle(DrawingStyle s) const override {
        return std::make_shared<TwoPointKind>(std::move(s), time1, price1, time2, price2);
    }
};

using TrendlineDrawing = TwoPointKind<DrawingKind::trendline>;
using RectangleDrawing = TwoPointKind<DrawingKind::rectangle>; // two opposite corners
using FibonacciDrawing = TwoPointKind<DrawingKind::fibonacci>; // level 0, then level 1
using RayDrawing = TwoPointKind<DrawingKind::ray>;             // origin, then a point it passes
using ArrowDrawing = TwoPointKind<DrawingKind::arrow>;         // tail, then head
using EllipseDrawing = TwoPointKind<DrawingKind::ellipse>;     // corners of the bounding box

class ChannelDrawing final : public ChartDrawing {
public:
    ChannelDrawing(DrawingStyle style, qint64 time1, double price1, qint64 time2, double price2,
                   qint64 time3, double price3)
        : ChartDrawing(std::move(style))
        , time1(time1)
        , price1(price1)
        , time2(time2)
        , price2(price2)
        , time3(time3)
        , price3(price3) {}
    DrawingKind kind() const override { return DrawingKind::channel; }
    // Base line from point 1 to point 2; point 3 lies on the parallel line.
    const qint64 time1;
    const double price1;
    const qint64 time2;
    const double price2;
    const qint64 time3;
    const double price3;

protected:
    DrawingPtr withStyle(DrawingStyle style) const override;
    void writeAnchors(json::ObjectWriter& out) const override;
    bool sameAnchors(const ChartDrawing& other) const override;
};

class TextLabelDrawing final : public ChartDrawing {
public:
    TextLabelDrawing(DrawingStyle style, qint64 time, double price, QString text)
        : ChartDrawing(std::move(style))
        , time(time)
        , price(price)
        , text(std::move(text)) {}
    DrawingKind kind() const override { return DrawingKind::textLabel; }
    // A copy with a new text and everything else unchanged.
    DrawingPtr withText(const QString& newText) const;
    const qint64 time;
    const double price;
    const QString text;

protected:
    DrawingPtr withStyle(DrawingStyle style) const override;
    void writeAnchors(json::ObjectWriter& out) const override;
    bool sameAnchors(const ChartDrawing& other) const override;
};

// The JSON array text of the drawings' stored objects, in list order.
QString encodeDrawings(const Drawings& drawings);
// The drawings a stored text holds; never fails. Text that is not a JSON array gives an empty
// list; an element that is not a readable drawing is left out and the others are kept. A drawing
// whose id is empty or repeats an earlier one gets a fresh unique id.
Drawings decodeDrawings(const QString& text);

// Two lists holding equal drawings in the same order.
bool sameDrawings(const Drawings& a, const Drawings& b);

} // namespace chart
