/*
 * Stores drawings as JSON text, reads them back, and makes the changed copies that edits need.
 * Saving goes from encodeDrawings through appendJson, where the shared fields are written and each
 * class adds its anchors; loading goes from decodeDrawings through fromJson, which picks the class
 * from the stored tag. A change never touches the existing object: copyWith and withId alter a
 * copied style and let withStyle build a new drawing of the same class. Ids read from storage are
 * made unique only in decodeDrawings, after all elements are read.
 */
#include "chart/drawings.h"

#include "chart/chart_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <chrono>
#include <unordered_set>

namespace chart {

namespace {

// Indexed by the numeric value of DrawingKind, so both orders must agree. The tags are also the
// stored form: changing one makes existing entries of that kind unreadable, and swapping two loads
// them as the wrong kind.
constexpr const char16_t* kTags[] = {u"h",   u"v",   u"tr",  u"box", u"fib",
                                     u"ray", u"arr", u"ell", u"ch",  u"txt"};
constexpr int kKindCount = int(std::size(kTags));

std::optional<DrawingKind> kindFromTag(QStringView tag) {
    // The match is exact, including case. An unknown tag gives nothing, and fromJson then rejects
    // the object.
    for (int i = 0; i < kKindCount; ++i) {
        if (tag == QStringView(kTags[i]))
            return DrawingKind(i);
    }
    return std::nullopt;
}

// Hashes the characters a view shows, so a view of a newly made string finds an equal id held by a
// drawing.
struct ViewHash {
    size_t operator()(QStringView view) const noexcept { return qHash(view); }
};

// Wall-clock microseconds since the Unix epoch. The system clock can be set back, so a later call
// may return a smaller value.
qint64 nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Reads the anchors of one stored object. A missing key or a value that is not a usable number
// marks the whole object unreadable.
class AnchorReader {
public:
    explicit AnchorReader(const QJsonObject& object)
        : object_(object) {}

    bool ok() const { return ok_; }

    qint64 time(QLatin1StringView key) {
        // Fails both for a value that is no number and for a number that truncToInt64 cannot
        // convert. The 0 returned then is a filler: reading continues, and the caller must check
        // ok() after the last read.
        const auto v = json::numberOf(object_.value(key));
        const auto t = v ? truncToInt64(*v) : std::nullopt;
        if (!t)
            ok_ = false;
        return t.value_or(0);
    }

    double price(QLatin1StringView key) {
        const auto v = json::numberOf(object_.value(key));
        if (!v)
            ok_ = false;
        return v.value_or(0);
    }

private:
    // Held by reference, so the JSON object has to outlive the reader.
    const QJsonObject& object_;
    // Goes from true to false and never back, so one check at the end covers all reads.
    bool ok_ = true;
};

DrawingPtr makeTwoPoint(DrawingKind kind, DrawingStyle style, qint64 t1, double p1, qint64 t2,
                        double p2) {
    switch (kind) {
    case DrawingKind::trendline:
        return std::make_shared<TrendlineDrawing>(std::move(style), t1, p1, t2, p2);
    case DrawingKind::rectangle:
        return std::make_shared<RectangleDrawing>(std::move(style), t1, p1, t2, p2);
    case DrawingKind::fibonacci:
        return std::make_shared<FibonacciDrawing>(std::move(style), t1, p1, t2, p2);
    case DrawingKind::ray:
        return std::make_shared<RayDrawing>(std::move(style), t1, p1, t2, p2);
    case DrawingKind::arrow:
        return std::make_shared<ArrowDrawing>(std::move(style), t1, p1, t2, p2);
    case DrawingKind::ellipse:
        return std::make_shared<EllipseDrawing>(std::move(style), t1, p1, t2, p2);
    // Kinds that do not have exactly two anchors end here and give null.
    default:
        return nullptr;
    }
}

QRgb readColor(const QJsonValue& value) {
    // Accepts an integer or a text holding one, and falls back to the default colour, so a damaged
    // colour does not cost the drawing. The mask keeps the low 32 bits, which turns a negative
    // number into its unsigned pattern: -1 becomes 0xFFFFFFFF, opaque white.
    auto argb = json::integerOf(value);
    if (!argb) {
        if (const auto text = json::textOf(value))
            argb = json::parseIntegerText(*text);
    }
    return argb ? QRgb(quint64(*argb) & 0xFFFFFFFFu) : kDefaultDrawingColor;
}

} // namespace

std::optional<DrawingKind> drawingKindOf(DrawingTool tool) {
    if (tool == DrawingTool::cursor)
        return std::nullopt;
    // Relies on the tools following the cursor in the same order as the kinds, so that tool value
    // 1 is kind 0. A tool inserted in one enum only would shift the later ones.
    return DrawingKind(int(tool) - 1);
}

QString kindTag(DrawingKind kind) {
    return QString::fromUtf16(kTags[int(kind)]);
}

QString idPrefix(DrawingKind kind) {
    return kindTag(kind) + u'-';
}

QString newDrawingId(DrawingKind kind) {
    // Tag, dash and time, for example "tr-1700000000000000" for a trendline.
    return idPrefix(kind) + QString::number(nowMicros());
}

// ---------------------------------------------------------------------------------------------

QByteArray ChartDrawing::toJson() const {
    QByteArray out;
    out.reserve(160);
    appendJson(out);
    return out;
}

void ChartDrawing::appendJson(QByteArray& out) const {
    json::ObjectWriter w(out);
    w.addText(u"id", style_.id)
        .addText(u"t", QStringView(kTags[int(kind())]))
        .add(u"color", quint32(style_.color))
        .add(u"sw", style_.strokeWidth)
        .add(u"lk", style_.locked);
    // The anchors are written by the concrete class into the still open object, so this must come
    // before finish().
    writeAnchors(w);
    w.finish();
}

DrawingPtr ChartDrawing::copyWith(const DrawingChanges& changes) const {
    // Starts from the full current style, so fields without a change, the id among them, carry
    // over to the new drawing.
    DrawingStyle s = style_;
    if (changes.color)
        s.color = *changes.color;
    if (changes.strokeWidth)
        s.strokeWidth = *changes.strokeWidth;
    if (changes.locked)
        s.locked = *changes.locked;
    return withStyle(std::move(s));
}

DrawingPtr ChartDrawing::withId(const QString& id) const {
    DrawingStyle s = style_;
    s.id = id;
    return withStyle(std::move(s));
}

bool ChartDrawing::operator==(const ChartDrawing& other) const {
    // The kind is compared first because sameAnchors casts the other drawing to its own class
    // without a check; && stops before the cast when the kinds differ.
    return kind() == other.kind() && style_ == other.style_ && sameAnchors(other);
}

DrawingPtr ChartDrawing::fromJson(const QJsonObject& object) {
    const auto tag = json::textOf(object.value(QLatin1StringView("t")));
    const auto kind = tag ? kindFromTag(*tag) : std::nullopt;
    if (!kind)
        return nullptr;

    DrawingStyle style;
    style.color = readColor(object.value(QLatin1StringView("color")));
    // A missing id becomes empty here and is replaced later in decodeDrawings.
    style.id = json::textOf(object.value(QLatin1StringView("id"))).value_or(QString());
    const QJsonValue sw = object.value(QLatin1StringView("sw"));
    // An absent or null width keeps the style's default, while one that is present but not a
    // number rejects the drawing.
    if (!sw.isUndefined() && !sw.isNull()) {
        const auto width = json::numberOf(sw);
        if (!width)
            return nullptr;
        style.strokeWidth = *width;
    }
    const QJsonValue lk = object.value(QLatin1StringView("lk"));
    // Anything but a JSON true leaves the drawing unlocked.
    style.locked = lk.isBool() && lk.toBool();

    AnchorReader a(object);
    DrawingPtr drawing;
    switch (*kind) {
    case DrawingKind::horizontalLine: {
        const double p = a.price(QLatin1StringView("p"));
        drawing = std::make_shared<HorizontalLineDrawing>(std::move(style), p);
        break;
    }
    case DrawingKind::verticalLine: {
        const qint64 t = a.time(QLatin1StringView("t1"));
        drawing = std::make_shared<VerticalLineDrawing>(std::move(style), t);
        break;
    }
    case DrawingKind::channel: {
        const qint64 t1 = a.time(QLatin1StringView("t1"));
        const double p1 = a.price(QLatin1StringView("p1"));
        const qint64 t2 = a.time(QLatin1StringView("t2"));
        const double p2 = a.price(QLatin1StringView("p2"));
        const qint64 t3 = a.time(QLatin1StringView("t3"));
        const double p3 = a.price(QLatin1StringView("p3"));
        drawing = std::make_shared<ChannelDrawing>(std::move(style), t1, p1, t2, p2, t3, p3);
        break;
    }
    case DrawingKind::textLabel: {
        const qint64 t = a.time(QLatin1StringView("t1"));
        const double p = a.price(QLatin1StringView("p"));
        QString text =
            json::textOf(object.value(QLatin1StringView("text"))).value_or(QStringLiteral("Note"));
        drawing = std::make_shared<TextLabelDrawing>(std::move(style), t, p, std::move(text));
        break;
    }
    // The remaining kinds share the same four keys, and makeTwoPoint picks the class.
    default: {
        const qint64 t1 = a.time(QLatin1StringView("t1"));
        const double p1 = a.price(QLatin1StringView("p1"));
        const qint64 t2 = a.time(QLatin1StringView("t2"));
        const double p2 = a.price(QLatin1StringView("p2"));
        drawing = makeTwoPoint(*kind, std::move(style), t1, p1, t2, p2);
        break;
    }
    }
    // The drawing may have been built from filler zeros, so it is handed out only when all its
    // anchors were read.
    return a.ok() ? drawing : nullptr;
}

// ---------------------------------------------------------------------------------------------

DrawingPtr HorizontalLineDrawing::withStyle(DrawingStyle s) const {
    return std::make_shared<HorizontalLineDrawing>(std::move(s), price);
}

void HorizontalLineDrawing::writeAnchors(json::ObjectWriter& out) const {
    out.add(u"p", price);
}

bool HorizontalLineDrawing::sameAnchors(const ChartDrawing& other) const {
    // Exact comparison, with no tolerance: the smallest change of price makes the drawings differ.
    return price == static_cast<const HorizontalLineDrawing&>(other).price;
}

DrawingPtr VerticalLineDrawing::withStyle(DrawingStyle s) const {
    return std::make_shared<VerticalLineDrawing>(std::move(s), time);
}

void VerticalLineDrawing::writeAnchors(json::ObjectWriter& out) const {
    out.add(u"t1", time);
}

bool VerticalLineDrawing::sameAnchors(const ChartDrawing& other) const {
    return time == static_cast<const VerticalLineDrawing&>(other).time;
}

void TwoPointDrawing::writeAnchors(json::ObjectWriter& out) const {
    out.add(u"t1", time1).add(u"p1", price1).add(u"t2", time2).add(u"p2", price2);
}

bool TwoPointDrawing::sameAnchors(const ChartDrawing& other) const {
    const auto& o = static_cast<const TwoPointDrawing&>(other);
    return time1 == o.time1 && price1 == o.price1 && time2 == o.time2 && price2 == o.price2;
}

DrawingPtr ChannelDrawing::withStyle(DrawingStyle s) const {
    return std::make_shared<ChannelDrawing>(std::move(s), time1, price1, time2, price2, time3,
                                            price3);
}

void ChannelDrawing::writeAnchors(json::ObjectWriter& out) const {
    out.add(u"t1", time1)
        .add(u"p1", price1)
        .add(u"t2", time2)
        .add(u"p2", price2)
        .add(u"t3", time3)
        .add(u"p3", price3);
}

bool ChannelDrawing::sameAnchors(const ChartDrawing& other) const {
    const auto& o = static_cast<const ChannelDrawing&>(other);
    return time1 == o.time1 && price1 == o.price1 && time2 == o.time2 && price2 == o.price2 &&
           time3 == o.time3 && price3 == o.price3;
}

DrawingPtr TextLabelDrawing::withText(const QString& newText) const {
    // The style is passed on whole, so the new label keeps its id and a selection by id still
    // finds it.
    return std::make_shared<TextLabelDrawing>(style(), time, price, newText);
}

DrawingPtr TextLabelDrawing::withStyle(DrawingStyle s) const {
    return std::make_shared<TextLabelDrawing>(std::move(s), time, price, text);
}

void TextLabelDrawing::writeAnchors(json::ObjectWriter& out) const {
    out.add(u"t1", time).add(u"p", price).addText(u"text", text);
}

bool TextLabelDrawing::sameAnchors(const ChartDrawing& other) const {
    const auto& o = static_cast<const TextLabelDrawing&>(other);
    return time == o.time && price == o.price && text == o.text;
}

// ---------------------------------------------------------------------------------------------

QString encodeDrawings(const Drawings& drawings) {
    QByteArray out;
    out.reserve(drawings.size() * 128 + 2);
    out.append('[');
    bool first = true;
    for (const auto& d : drawings) {
        if (!d)
            continue;
        // The comma depends on what has been written, not on the position, so null entries leave
        // no gap: null, A, null, B becomes [A,B].
        if (!first)
            out.append(',');
        first = false;
        d->appendJson(out);
    }
    out.append(']');
    return QString::fromUtf8(out);
}

Drawings decodeDrawings(const QString& text) {
    if (text.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};

    // An element that cannot be read is left out on its own, so that one damaged entry does not
    // hide (and, at the next save, erase) every other drawing of the symbol.
    Drawings result;
    const QJsonArray array = doc.array();
    result.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            continue;
        if (auto drawing = ChartDrawing::fromJson(element.toObject()))
            result.append(std::move(drawing));
    }

    // Drawings are found, moved and deleted by id: an empty or repeated id gets a fresh one that
    // no other drawing of the list holds. The views point into the drawings' own ids.
    std::unordered_set<QStringView, ViewHash> taken;
    taken.reserve(size_t(result.size()));
    QList<qsizetype> renamed;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QString& id = result[i]->id();
        // The first drawing with an id keeps it and later ones are listed for renaming: ids "a",
        // "", "a" rename positions 1 and 2. Nothing is renamed until this loop has collected all
        // kept ids, so a fresh id cannot collide with one further down the list.
        if (id.isEmpty() || !taken.insert(id).second)
            renamed.append(i);
    }
    qint64 stamp = nowMicros();
    for (const qsizetype i : renamed) {
        QString id;
        do {
            // The stamp moves on with each attempt, so the loop ends at the first free number and
            // the next rename starts beyond it.
            id = idPrefix(result[i]->kind()) + QString::number(stamp++);
        } while (taken.count(id) != 0);
        // Replacing the drawing may free the old one. No view is left dangling, because an empty
        // or repeated id was never added to the set from this drawing.
        result[i] = result[i]->withId(id);
        // The view must come from the stored drawing's id, since the local string is gone when
        // this pass ends.
        taken.insert(result[i]->id());
    }
    return result;
}

bool sameDrawings(const Drawings& a, const Drawings& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Entries sharing one object, or both null, are equal without looking inside, which makes
        // comparing lists with few changes cheap. After this test a single null means a
        // difference. Position counts: the same drawings in another order are not the same list.
        if (a[i] == b[i])
            continue;
        if (!a[i] || !b[i] || !(*a[i] == *b[i]))
            return false;
    }
    return true;
}

} // namespace chart
