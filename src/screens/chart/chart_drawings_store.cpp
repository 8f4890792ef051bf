/*
 * Turns the drawings into one compact JSON document and back, and keeps that document in the
 * preferences. On the way out, a write overload per object kind appends straight to a shared text
 * buffer; on the way in, ElementReader checks the values and the read overloads fill the object,
 * then place its x coordinates by their stored times. An object that cannot be read is dropped and
 * the loss reported, while the rest still load. DrawingsStore keeps a revision per key, so a
 * writer that has not seen the latest save is turned away. Writer and reader must agree on the key
 * names.
 */
#include "screens/chart/chart_drawings_store.h"

#include "platform/preference_keys.h"
#include "platform/preferences.h"
#include "services/json_util.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>

// The helpers live in a namespace of their own rather than an unnamed one: in a unity batch every
// unnamed namespace is the same, and these names and using-directives must not meet another
// file's.
namespace chart_screen::stored_drawings {

using namespace phone_chart;

// ---- Writer ---------------------------------------------------------------------------------

// Both the document buffer and a QByteArray take numbers.
template <class Buffer> void appendInteger(Buffer& out, qint64 value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
    // cannot run out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

template <class Buffer> void appendNumber(Buffer& out, double value) {
    if (!std::isfinite(value)) {
        // JSON has no NaN or infinity. On reading, null makes an optional number fall back and a
        // required one drop its object.
        out += "null";
        return;
    }
    // Whole numbers up to 2^53 in full (a negative zero as 0).
    if (value == std::trunc(value) && std::abs(value) <= 9007199254740992.0) {
        // Within this range every whole number is exact in a double, so the cast loses nothing.
        appendInteger(out, static_cast<qint64>(value));
        return;
    }
    // The shortest digits that read back as the same number, in exponent form or positional
    // form, whichever is shorter (positional on a tie).
    char sci[32];
    // At most 17 digits with sign, point and exponent come to 24 characters, which fits; the
    // digits array below needs 17.
    const auto result = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    const char* end = result.ptr;
    const char* e = sci;
    while (e < end && *e != 'e')
        ++e;
    const bool negative = sci[0] == '-';
    char digits[24];
    int count = 0;
    // For 0.00015 the text is 1.5e-04, so digits becomes 15, count 2 and, below, exponent -4.
    for (const char* p = sci + (negative ? 1 : 0); p < e; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    int exponent = 0;
    // std::from_chars refuses a leading plus, so that is skipped together with the e; a minus
    // stays.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    // The sign is left out of both lengths, as either form needs it.
    const qsizetype sciLength = end - sci - (negative ? 1 : 0);
    const qsizetype positionalLength = exponent < 0            ? 1 - exponent + count
                                       : exponent + 1 >= count ? exponent + 1
                                                               : count + 1;
    // 0.00015 takes 7 characters in either form and stays positional; 0.000015 would take 8
    // against the 7 of 1.5e-05 and goes out in exponent form.
    if (positionalLength > sciLength) {
        out.append(sci, end - sci);
        return;
    }
    if (negative)
        out += '-';
    if (exponent < 0) {
        out += "0.";
        out.append(-exponent - 1, '0');
        out.append(digits, count);
    } else if (exponent + 1 >= count) {
        // Only whole numbers above 2^53 get here; zeros fill the places the shortest digits leave
        // open.
        out.append(digits, count);
        out.append(exponent + 1 - count, '0');
    } else {
        // 1234.5 has digits 12345 and exponent 3, so four digits go before the point.
        out.append(digits, exponent + 1);
        out += '.';
        out.append(digits + exponent + 1, count - exponent - 1);
    }
}

// The writer runs at every gesture end, so each object's keys go straight into the one document
// buffer in the order they are added, with no object or value built on the way (a std::string,
// whose small appends are inline). Keys are plain ASCII names and need no escaping; the object is
// closed when the writer goes out of scope.
class ObjectWriter {
public:
    explicit ObjectWriter(std::string& out)
        : out_(out) {
        out_ += '{';
    }
    ~ObjectWriter() { out_ += '}'; }
    // A copy would write a second closing brace when destroyed.
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    ObjectWriter& number(const char* key, double value) {
        appendNumber(name(key), value);
        return *this;
    }
    ObjectWriter& integer(const char* key, qint64 value) {
        appendInteger(name(key), value);
        return *this;
    }
    ObjectWriter& flag(const char* key, bool value) {
        name(key) += value ? "true" : "false";
        return *this;
    }
    ObjectWriter& time(const char* key, const std::optional<qint64>& t) {
        // A missing time is still written, as null, which the reader takes as none.
        if (t)
            appendInteger(name(key), *t);
        else
            name(key) += "null";
        return *this;
    }
    ObjectWriter& text(const char* key, const QString& value) {
        QByteArray text;
        json::appendString(text, value);
        name(key).append(text.constData(), static_cast<size_t>(text.size()));
        return *this;
    }
    // "color" and "locked", in this order.
    ObjectWriter& style(const QColor& colour, bool locked) {
        // rgba() is unsigned, so the widened value stays positive: opaque white is written as
        // 4294967295.
        return integer("color", static_cast<qint64>(colour.rgba())).flag("locked", locked);
    }
    // The key of a value the caller writes itself.
    std::string& name(const char* key) {
        // Exactly one value must be written into the returned buffer before the next key, since
        // the comma is placed by the key that follows.
        if (!first_)
            out_ += ',';
        first_ = false;
        out_ += '"';
        out_ += key;
        out_ += "\":";
        return out_;
    }

private:
    std::string& out_;
    bool first_ = true;
};

// "x1", "y1", "x2", "y2", "t1", "t2": the head of every two-point object.
template <class Obj> ObjectWriter& twoPoints(ObjectWriter& out, const Obj& obj) {
    return out.number("x1", obj.x1)
        .number("y1", obj.y1)
        .number("x2", obj.x2)
        .number("y2", obj.y2)
        .time("t1", obj.t1)
        .time("t2", obj.t2);
}

void write(std::string& doc, const HLineObj& obj) {
    ObjectWriter out(doc);
    out.number("price", obj.price).style(obj.color, obj.locked).number("strokePx", obj.strokePx);
}

void write(std::string& doc, const VLineObj& obj) {
    ObjectWriter out(doc);
    out.number("xIndex", obj.xIndex)
        .time("t", obj.t)
        .style(obj.color, obj.locked)
        .number("strokePx", obj.strokePx);
}

// Trend lines, rays and arrows.
template <class Obj> void writeLine(std::string& doc, const Obj& obj) {
    ObjectWriter out(doc);
    twoPoints(out, obj).style(obj.color, obj.locked).number("strokePx", obj.strokePx);
}

void write(std::string& doc, const TrendLineObj& obj) {
    writeLine(doc, obj);
}
void write(std::string& doc, const RayObj& obj) {
    writeLine(doc, obj);
}
void write(std::string& doc, const ArrowObj& obj) {
    writeLine(doc, obj);
}

void write(std::string& doc, const BoxObj& obj) {
    ObjectWriter out(doc);
    // No stroke width is stored for a rectangle; the reader gives it the fixed one.
    twoPoints(out, obj).style(obj.color, obj.locked).flag("fill", obj.fill);
}

void write(std::string& doc, const FibObj& obj) {
    ObjectWriter out(doc);
    // levels is the document buffer itself, so the array has to be closed before out goes out of
    // scope and adds the brace.
    std::string& levels = twoPoints(out, obj).style(obj.color, obj.locked).name("levels");
    levels += '[';
    bool first = true;
    for (const FibLevel& level : obj.levels) {
        if (!first)
            levels += ',';
        first = false;
        // The temporary writer lives until the end of the statement, so each level's brace is
        // closed before the next comma.
        ObjectWriter(levels)
            .number("value", level.value)
            .integer("color", static_cast<qint64>(level.color.rgba()))
            .flag("enabled", level.enabled);
    }
    levels += ']';
}

void write(std::string& doc, const ChannelObj& obj) {
    ObjectWriter out(doc);
    twoPoints(out, obj)
        .number("yOffset", obj.yOffset)
        .style(obj.color, obj.locked)
        .number("strokePx", obj.strokePx);
}

void write(std::string& doc, const EllipseObj& obj) {
    ObjectWriter out(doc);
    twoPoints(out, obj)
        .style(obj.color, obj.locked)
        .number("strokePx", obj.strokePx)
        .flag("fill", obj.fill);
}

void write(std::string& doc, const TextLabelObj& obj) {
    ObjectWriter out(doc);
    // Here the font size stands between colour and lock, so style() cannot be used.
    out.number("xIndex", obj.xIndex)
        .number("price", obj.price)
        .time("t", obj.t)
        .text("text", obj.text)
        .integer("color", static_cast<qint64>(obj.color.rgba()))
        .number("fontSize", obj.fontSize)
        .flag("locked", obj.locked);
}

void write(std::string& doc, const EqChannelObj& obj) {
    ObjectWriter out(doc);
    // The third point comes before the times, so twoPoints() does not fit this order.
    out.number("x1", obj.x1)
        .number("y1", obj.y1)
        .number("x2", obj.x2)
        .number("y2", obj.y2)
        .number("x3", obj.x3)
        .number("y3", obj.y3)
        .time("t1", obj.t1)
        .time("t2", obj.t2)
        .time("t3", obj.t3)
        .style(obj.color, obj.locked)
        .number("strokePx", obj.strokePx)
        .flag("fill", obj.fill);
}

template <class Obj> void appendMember(std::string& out, const char* name, const QList<Obj>& list) {
    // The buffer must hold the document alone: a size of 1 means just the opening brace, so the
    // first member gets no comma.
    if (out.size() > 1)
        out += ',';
    out += '"';
    out += name;
    out += "\":[";
    bool first = true;
    // An empty list still writes its member, as [].
    for (const Obj& obj : list) {
        if (!first)
            out += ',';
        first = false;
        write(out, obj);
    }
    out += ']';
}

// ---- Reader ---------------------------------------------------------------------------------

// Reads the keys of one stored object; the first value it cannot take marks the whole object
// unreadable, so that no half-read object is shown or saved back.
class ElementReader {
public:
    explicit ElementReader(QJsonObject obj)
        : obj_(std::move(obj)) {}

    bool ok() const { return ok_; }
    bool levelLeftOut() const { return levelLeftOut_; }

    // A required number.
    double number(QStringView key) {
        const QJsonValue value = obj_.value(key);
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            return fail();
        return value.toDouble();
    }

    // An optional number: absent or null gives the fallback.
    double number(QStringView key, double fallback) {
        const QJsonValue value = obj_.value(key);
        // A value that is present but no number goes to the required form and fails: a missing
        // strokePx loads with the default, a text in its place drops the object.
        return json::isPresent(value) ? number(key) : fallback;
    }

    // A required colour: a JSON integer whose low 32 bits are the ARGB value.
    QColor colour() {
        const std::optional<qint64> argb = whole(obj_.value(u"color"), false);
        if (!argb) {
            fail();
            return {};
        }
        // Going through unsigned keeps the low bits of a negative value: -1 gives 0xFFFFFFFF,
        // opaque white, as 4294967295 does.
        return QColor::fromRgba(static_cast<QRgb>(static_cast<quint64>(*argb) & 0xFFFFFFFFu));
    }

    // An optional time: absent or null is none, a real is truncated toward zero.
    std::optional<qint64> time(QStringView key) {
        const QJsonValue value = obj_.value(key);
        if (!json::isPresent(value))
            return std::nullopt;
        // An absent time returned above without fail(), so none here means a value of the wrong
        // kind or range.
        const std::optional<qint64> t = whole(value, true);
        if (!t)
            fail();
        return t;
    }

    // Only JSON true locks.
    bool locked() const {
        // A text "true" or the number 1 leaves the object unlocked without failing it.
        const QJsonValue value = obj_.value(u"locked");
        return value.isBool() && value.toBool();
    }

    // Only JSON false leaves a shape unfilled.
    bool fill() const {
        const QJsonValue value = obj_.value(u"fill");
        return !(value.isBool() && !value.toBool());
    }

    // The label's text; a value of another kind in its text form.
    QString text() const {
        const QJsonValue value = obj_.value(u"text");
        if (!json::isPresent(value))
            return QStringLiteral("Label");
        if (const std::optional<QString> text = json::toText(value))
            return *text;
        return QString::fromUtf8(json::encodeValue(value));
    }

    // The levels in order, the seven defaults when there is no array; a level that cannot be
    // read is left out.
    QList<FibLevel> levels() {
        const QJsonValue value = obj_.value(u"levels");
        // An empty array is kept as no levels at all; only a missing or non-array value brings the
        // defaults.
        if (!value.isArray())
            return FibObj::defaultLevels();
        const QJsonArray stored = value.toArray();
        QList<FibLevel> levels;
        levels.reserve(stored.size());
        for (const QJsonValue& element : stored) {
            const std::optional<FibLevel> level =
                element.isObject() && std::isfinite(element[u"value"].toDouble())
                    ? FibLevel::fromJson(element.toObject())
                    : std::nullopt;
            if (level)
                levels.append(*level);
            else
                levelLeftOut_ = true;
        }
        return levels;
    }

private:
    // ok_ is never set back, so one failure condemns the object. The 0 lets number() fail and
    // return in one step.
    double fail() {
        ok_ = false;
        return 0;
    }

    // A JSON number within 64 bits; a real is truncated when `truncate`, refused otherwise.
    static std::optional<qint64> whole(const QJsonValue& value, bool truncate) {
        if (!value.isDouble())
            return std::nullopt;
        const double d = value.toDouble();
        // The upper bound is exclusive because 2^63 is one past the largest value, while -2^63
        // itself fits. The test has to precede the cast below, which is undefined outside the
        // range.
        if (!std::isfinite(d) || d < -0x1p63 || d >= 0x1p63)
            return std::nullopt;
        // 12.7 yields 12 for a time, passed on below as the fallback of toInteger, and is refused
        // for a colour.
        const double truncated = std::trunc(d);
        if (!truncate && truncated != d)
            return std::nullopt;
        // An integer that came in as one keeps every digit, beyond a double's 53 bits too.
        return value.toInteger(static_cast<qint64>(truncated));
    }

    QJsonObject obj_;
    bool ok_ = true;
    bool levelLeftOut_ = false;
};

// Without candles the stored index stands for now; the time stays in the object, so a later
// history load can still move it.
double placed(double x, const std::optional<qint64>& t, const QList<CandleX>& candles) {
    return t && !candles.isEmpty() ? indexFromTime(candles, *t) : x;
}

template <class Obj> void readTwoPoints(ElementReader& in, Obj& obj) {
    obj.x1 = in.number(u"x1");
    obj.y1 = in.number(u"y1");
    obj.x2 = in.number(u"x2");
    obj.y2 = in.number(u"y2");
    obj.t1 = in.time(u"t1");
    obj.t2 = in.time(u"t2");
}

template <class Obj> void placeTwoPoints(Obj& obj, const QList<CandleX>& candles) {
    obj.x1 = placed(obj.x1, obj.t1, candles);
    obj.x2 = placed(obj.x2, obj.t2, candles);
}

// The stroke width every kind but the arrow loads with when none is stored; rectangles always.
constexpr double defaultStrokePx = 1.2;
constexpr double defaultArrowStrokePx = 1.6;

// A price has no place in time, so the candles go unused; they are in the signature because
// readMember calls every overload alike.
void read(ElementReader& in, HLineObj& obj, const QList<CandleX>&) {
    obj.price = in.number(u"price");
    obj.color = in.colour();
    obj.locked = in.locked();
    obj.strokePx = in.number(u"strokePx", defaultStrokePx);
}

void read(ElementReader& in, VLineObj& obj, const QList<CandleX>& candles) {
    obj.xIndex = in.number(u"xIndex");
    obj.t = in.time(u"t");
    obj.color = in.colour();
    obj.locked = in.locked();
    obj.strokePx = in.number(u"strokePx", defaultStrokePx);
    // Placed only once both are read; where there are candles, the time wins over the stored
    // index.
    obj.xIndex = placed(obj.xIndex, obj.t, candles);
}

template <class Obj>
void readLine(ElementReader& in, Obj& obj, const QList<CandleX>& candles, double stroke) {
    readTwoPoints(in, obj);
    obj.color = in.colour();
    obj.locked = in.locked();
    obj.strokePx = in.number(u"strokePx", stroke);
    placeTwoPoints(obj, candles);
}

void read(ElementReader& in, TrendLineObj& obj, const QList<CandleX>& candles) {
    readLine(in, obj, candles, defaultStrokePx);
}
void read(ElementReader& in, RayObj& obj, const QList<CandleX>& candles) {
    readLine(in, obj, candles, defaultStrokePx);
}
void read(ElementReader& in, ArrowObj& obj, const QList<CandleX>& candles) {
    readLine(in, obj, candles, defaultArrowStrokePx);
}

void read(ElementReader& in, BoxObj& obj, const QList<CandleX>& candles) {
    readTwoPoints(in, obj);
    obj.color = in.colour();
    obj.locked = in.locked();
    obj.fill = in.fill();
    obj.strokePx = defaultStrokePx;
    placeTwoPoints(obj, candles);
}

void read(ElementReader& in, FibObj& obj, const QList<CandleX>& candles) {
    readTwoPoints(in, obj);
    obj.color = in.colour();
    obj.locked = in.locked();
    obj.levels = in.levels();
    placeTwoPoints(obj, candles);
}

void read(ElementReader& in, ChannelObj& obj, const QList<CandleX>& candles) {
    readTwoPoints(in, obj);
    obj.yOffset = in.number(u"yOffset", 0);
    obj.color = in.colour();
    obj.locked = in.locked();
    obj.strokePx = in.number(u"strokePx", defaultStrokePx);
    placeTwoPoints(obj, candles);
}

void read(ElementReader& in, EllipseObj& obj, const QList<CandleX>& candles) {
    readTwoPoints(in, obj);
    obj.color = in.colour();
    obj.locked = in.locked();
    obj.strokePx = in.number(u"strokePx", defaultStrokePx);
    obj.fill = in.fill();
    placeTwoPoints(obj, candles);
}

void read(ElementReader& in, TextLabelObj& obj, const QList<CandleX>& candles) {
    obj.xIndex = in.number(u"xIndex");
    obj.price = in.number(u"price");
    obj.t = in.time(u"t");
    obj.text = in.text();
    obj.color = in.colour();
    obj.fontSize = in.number(u"fontSize", 12);
    obj.locked = in.locked();
    obj.xIndex = placed(obj.xIndex, obj.t, candles);
}

void read(ElementReader& in, EqChannelObj& obj, const QList<CandleX>& candles) {
    readTwoPoints(in, obj);
    obj.x3 = in.number(u"x3");
    obj.y3 = in.number(u"y3");
    obj.t3 = in.time(u"t3");
    obj.color = in.colour();
    obj.locked = in.locked();
    obj.strokePx = in.number(u"strokePx", defaultStrokePx);
    obj.fill = in.fill();
    placeTwoPoints(obj, candles);
    obj.x3 = placed(obj.x3, obj.t3, candles);
}

// Appends the readable objects of one member; false when anything was left out.
template <class Obj>
bool readMember(const QJsonObject& doc, QStringView name, QList<Obj>& list,
                const QList<CandleX>& candles) {
    const QJsonValue member = doc.value(name);
    // An absent or null member counts as complete, with its list left as it was.
    if (!json::isPresent(member))
        return true;
    if (!member.isArray())
        return false;
    const QJsonArray elements = member.toArray();
    list.reserve(elements.size());
    bool complete = true;
    for (const QJsonValue& element : elements) {
        if (!element.isObject()) {
            complete = false;
            continue;
        }
        // A reader per element keeps a failure from spreading to its neighbours.
        ElementReader in(element.toObject());
        Obj obj;
        read(in, obj, candles);
        if (!in.ok()) {
            complete = false;
            continue;
        }
        // A Fibonacci object that lost a level is kept, yet the member is reported incomplete.
        if (in.levelLeftOut())
            complete = false;
        list.append(std::move(obj));
    }
    return complete;
}

// Fills the lists member by member; text that is no JSON object fails as a whole with nothing
// added. The names must match those drawingsDocument writes, since a member under another name is
// neither read nor reported.
bool readObjects(const QString& text, const QList<CandleX>& candles, DrawingsState& drawings) {
    QJsonParseError error{};
    const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !parsed.isObject())
        return false;
    const QJsonObject doc = parsed.object();
    // Every member is read whatever came before it, so each runs on its own.
    bool complete = readMember(doc, u"hLines", drawings.hLines, candles);
    complete &= readMember(doc, u"vLines", drawings.vLines, candles);
    complete &= readMember(doc, u"trendLines", drawings.trendLines, candles);
    complete &= readMember(doc, u"boxes", drawings.boxes, candles);
    complete &= readMember(doc, u"fibs", drawings.fibs, candles);
    complete &= readMember(doc, u"rays", drawings.rays, candles);
    complete &= readMember(doc, u"channels", drawings.channels, candles);
    complete &= readMember(doc, u"ellipses", drawings.ellipses, candles);
    complete &= readMember(doc, u"textLabels", drawings.textLabels, candles);
    complete &= readMember(doc, u"arrows", drawings.arrows, candles);
    complete &= readMember(doc, u"eqChannels", drawings.eqChannels, candles);
    return complete;
}

} // namespace chart_screen::stored_drawings

namespace chart_screen {

using phone_chart::CandleX;

QString shapeKey(const std::optional<QJsonObject>& dbUser, const QString& symbol) {
    QString user = QStringLiteral("guest");
    // No user, or an id that gives neither text nor a number, leaves the guest key, so those
    // drawings share one entry per symbol.
    if (dbUser) {
        const QJsonValue id = dbUser->value(u"id");
        if (std::optional<QString> text = json::toIdText(id))
            user = *text;
        else if (id.isDouble())
            user = json::numberText(id.toDouble());
    }
    return QStringLiteral("chart_shapes_") + platform::keySuffix(user) + QLatin1Char('_') +
           platform::keySuffix(symbol);
}

// Gives other callers the number format of the document, with null for a value that is not finite.
void appendJsonNumber(QByteArray& out, double value) {
    stored_drawings::appendNumber(out, value);
}

QByteArray drawingsDocument(const DrawingsState& drawings) {
    // One trend line and one Fibonacci object count as 1 + 5, reserving 200 + 6 * 160 = 1160
    // bytes. This only saves reallocations; a longer document still fits.
    const qsizetype objects =
        drawings.hLines.size() + drawings.vLines.size() + drawings.trendLines.size() +
        drawings.boxes.size() + drawings.fibs.size() * 5 + drawings.rays.size() +
        drawings.channels.size() + drawings.ellipses.size() + drawings.textLabels.size() +
        drawings.arrows.size() + drawings.eqChannels.size();
    std::string out;
    // About what an object takes, a Fibonacci object with its levels about five times that.
    out.reserve(static_cast<size_t>(200 + objects * 160));
    out += '{';
    stored_drawings::appendMember(out, "hLines", drawings.hLines);
    stored_drawings::appendMember(out, "vLines", drawings.vLines);
    stored_drawings::appendMember(out, "trendLines", drawings.trendLines);
    stored_drawings::appendMember(out, "boxes", drawings.boxes);
    stored_drawings::appendMember(out, "fibs", drawings.fibs);
    stored_drawings::appendMember(out, "rays", drawings.rays);
    stored_drawings::appendMember(out, "channels", drawings.channels);
    stored_drawings::appendMember(out, "ellipses", drawings.ellipses);
    stored_drawings::appendMember(out, "textLabels", drawings.textLabels);
    stored_drawings::appendMember(out, "arrows", drawings.arrows);
    stored_drawings::appendMember(out, "eqChannels", drawings.eqChannels);
    out += '}';
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

bool readDrawingsDocument(const QString& text, const QList<CandleX>& candles,
                          DrawingsState& drawings) {
    // Cleared before parsing, so text that cannot be read leaves empty lists, not the drawings of
    // before.
    drawings.clearObjects();
    // False covers both unreadable text and a partial read; whatever was readable is in drawings
    // either way.
    const bool complete = stored_drawings::readObjects(text, candles, drawings);
    if (!complete)
        qWarning().noquote() << "[chart_screen] swallowed";
    return complete;
}

DrawingsStore& DrawingsStore::instance() {
    // Never deleted, so the store stays usable while other statics are destroyed at exit.
    static DrawingsStore* store = new DrawingsStore;
    return *store;
}

DrawingsStore::Stored DrawingsStore::read(const QString& key) const {
    auto& prefs = platform::Preferences::instance();
    Stored out;
    out.revision = revision(key);
    out.text = prefs.getString(key);
    // Set when the key exists but yields no text, which tells such an entry from one never stored.
    out.notText = !out.text && prefs.contains(key);
    return out;
}

DrawingsStore::Write DrawingsStore::write(const QString& key, const QByteArray& document,
                                          quint64& seen, const QObject* writer) {
    quint64& current = revisions_[key];
    // Say two writers both hold revision 4: the first save raises the key and its own seen to 5,
    // and the second, still at 4, gets stale and overwrites nothing.
    if (seen != current)
        return Write::stale;
    // A failed save leaves both seen and the revision alone, so the caller can try again with the
    // same values.
    if (!platform::Preferences::instance().setString(key, QString::fromUtf8(document)))
        return Write::failed;
    // Both counters move before the signal, so its slots find them already raised. The writer goes
    // along so that a slot can recognise its own save.
    seen = ++current;
    emit changed(key, writer);
    return Write::written;
}

} // namespace chart_screen
