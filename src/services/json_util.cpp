/*
 * Reads loosely typed JSON values into checked C++ ones and writes request bodies with a fixed key
 * order. On the reading side, a lookup by keys takes one value through firstPresent and passes it
 * to the matching converter; prices, volumes and amounts go through toNumber first and then their
 * own bound. Input that cannot be read gives an empty optional, not an exception. On the writing
 * side, OrderedJson encodes each value to JSON bytes as it is added, and toJson only joins the
 * stored pieces.
 */
#include "services/json_util.h"

#include <QCborArray>
#include <QJsonDocument>
#include <QtGlobal>

#include <charconv>
#include <cmath>
#include <limits>

namespace json {

namespace {

// Whole numbers up to 2^53 survive a trip through a double unchanged.
constexpr double maxExactInteger = bounds::maxMagnitude;

// The checks must come before the cast, since converting NaN, an infinity or an out-of-range
// double to qint64 is undefined. 3.0 gives 3, while 3.5 gives nothing.
std::optional<qint64> integralDouble(double d) {
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > maxExactInteger)
        return std::nullopt;
    return static_cast<qint64>(d);
}

} // namespace

bool isPresent(const QJsonValue& value) {
    return !value.isUndefined() && !value.isNull();
}

// Only missing and null values are passed over. A present value of the wrong kind still ends the
// search: for the keys a, b and the record {"a":"x","b":5}, numberOf gives nothing, not 5.
std::optional<QJsonValue> firstPresent(const QJsonObject& obj, const Keys& keys) {
    for (const QString& key : keys) {
        const QJsonValue v = obj.value(key);
        if (isPresent(v))
            return v;
    }
    return std::nullopt;
}

std::optional<double> toNumber(const QJsonValue& value) {
    double d = 0;
    if (value.isDouble()) {
        d = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        d = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // NaN needs the explicit finite test, because it fails every comparison and would slip past
    // the bound.
    if (!std::isfinite(d) || std::fabs(d) > bounds::maxMagnitude)
        return std::nullopt;
    return d;
}

std::optional<double> toRawNumber(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    bool ok = false;
    const double d = text.toDouble(&ok);
    // An overflowing text fails the parse but still answers the infinity of its sign.
    if (ok || std::isinf(d))
        return d;
    // Words the parse did not take are matched by hand, in any letter case and after at most one
    // sign: "-Infinity" gives negative infinity. The view points into text, which must stay alive
    // and unchanged until the end.
    QStringView word = text;
    bool negative = false;
    if (word.startsWith(u'+') || word.startsWith(u'-')) {
        negative = word.front() == u'-';
        word = word.mid(1);
    }
    if (word.compare(u"inf", Qt::CaseInsensitive) == 0 ||
        word.compare(u"infinity", Qt::CaseInsensitive) == 0)
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    if (word.compare(u"nan", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

// NaN fails both comparisons, so it is refused without a test of its own.
bool isPrice(double value) {
    return value > 0 && value <= bounds::maxPrice;
}

bool isVolume(double value) {
    return value > 0 && value <= bounds::maxVolumeLots;
}

bool isMoney(double value) {
    // NaN fails the comparison, an infinity the bound.
    return std::fabs(value) <= bounds::maxMoney;
}

QString shownText(const QString& text) {
    if (text.size() <= maxShownTextLength)
        return text;
    // Leaves one place for the ellipsis: a text of 400 units keeps 299 and ends up 300 long. If
    // unit 298 is the first half of a surrogate pair, its second half would be lost, so the cut
    // moves back to 298 and the result is 299 long.
    int cut = maxShownTextLength - 1;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

std::optional<double> toPrice(const QJsonValue& value) {
    const auto d = toNumber(value);
    return d && isPrice(*d) ? d : std::nullopt;
}

std::optional<double> toVolume(const QJsonValue& value) {
    const auto d = toNumber(value);
    return d && isVolume(*d) ? d : std::nullopt;
}

std::optional<double> toMoney(const QJsonValue& value) {
    const auto d = toNumber(value);
    return d && isMoney(*d) ? d : std::nullopt;
}

std::optional<double> toQuotePrice(const QJsonValue& value, std::optional<double> lastGood,
                                   const QString& symbol) {
    const auto price = toPrice(value);
    // With no usable reference the price passes on its own bounds alone. Writing the test as a
    // negated comparison also catches a NaN reference, which "<= 0" would let through.
    if (!price || !lastGood || !(*lastGood > 0))
        return price;
    constexpr double kMaxJump = 100;
    // Both limits are still accepted: with a last good price of 1.5, anything from 0.015 to 150
    // passes. Nothing is remembered here, so the caller decides which price is the next reference.
    if (*price > *lastGood * kMaxJump || *price < *lastGood / kMaxJump) {
        qWarning("ignored a quote of %s at %g: more than a hundredfold from the last good %g",
                 qUtf8Printable(symbol), *price, *lastGood);
        return std::nullopt;
    }
    return price;
}

std::optional<qint64> toInteger(const QJsonValue& value) {
    if (value.isDouble())
        return integralDouble(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok, 10);
        if (ok)
            return n;
    }
    return std::nullopt;
}

std::optional<QString> toText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // encodeValue turns such a number into null, which would otherwise come out as the text
        // "null".
        if (!std::isfinite(d))
            return std::nullopt;
        return numberText(d);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

std::optional<QString> idFromText(const QString& text) {
    QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

// Text ids are trimmed but not required to be digits. The number 42 gives "42"; 1.5 and a text of
// blanks give nothing.
std::optional<QString> toIdText(const QJsonValue& value) {
    if (value.isString())
        return idFromText(value.toString());
    if (value.isDouble()) {
        if (const auto n = integralDouble(value.toDouble()))
            return QString::number(*n);
    }
    return std::nullopt;
}

std::optional<double> numberOf(const QJsonObject& obj, const Keys& keys) {
    const auto v = firstPresent(obj, keys);
    return v ? toNumber(*v) : std::nullopt;
}

std::optional<double> priceOf(const QJsonObject& obj, const Keys& keys) {
    const auto v = firstPresent(obj, keys);
    return v ? toPrice(*v) : std::nullopt;
}

std::optional<double> volumeOf(const QJsonObject& obj, const Keys& keys) {
    const auto v = firstPresent(obj, keys);
    return v ? toVolume(*v) : std::nullopt;
}

std::optional<double> moneyOf(const QJsonObject& obj, const Keys& keys) {
    const auto v = firstPresent(obj, keys);
    return v ? toMoney(*v) : std::nullopt;
}

std::optional<qint64> integerOf(const QJsonObject& obj, const Keys& keys) {
    const auto v = firstPresent(obj, keys);
    return v ? toInteger(*v) : std::nullopt;
}

std::optional<QString> textOf(const QJsonObject& obj, const Keys& keys) {
    const auto v = firstPresent(obj, keys);
    return v ? toText(*v) : std::nullopt;
}

std::optional<QString> idOf(const QJsonObject& obj, const Keys& keys) {
    const auto v = firstPresent(obj, keys);
    return v ? toIdText(*v) : std::nullopt;
}

std::optional<bool> boolOf(const QJsonObject& obj, const Keys& keys) {
    const auto v = firstPresent(obj, keys);
    if (!v)
        return std::nullopt;
    if (v->isBool())
        return v->toBool();
    if (v->isString()) {
        const QString s = v->toString().trimmed().toLower();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    // Texts other than the two words also get here, so 1 and "1" both mean true, 0 and "0" false.
    // Other numbers, such as 2, are no answer, not true.
    if (const auto n = toInteger(*v); n && (*n == 0 || *n == 1))
        return *n == 1;
    return std::nullopt;
}

// All or nothing: one element that is not an object rejects the whole list, while an empty array
// is a valid empty list.
std::optional<QJsonArray> objectList(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    QJsonArray list = value.toArray();
    // Checked in the list's CBOR form, which shares its data: no JSON value is made of each
    // record of a long list.
    const QCborArray elements = QCborArray::fromJsonArray(list);
    for (auto it = elements.constBegin(), end = elements.constEnd(); it != end; ++it) {
        if (!(*it).isMap())
            return std::nullopt;
    }
    return list;
}

QByteArray encodeValue(const QJsonValue& value) {
    if (value.isDouble() && !std::isfinite(value.toDouble()))
        return QByteArrayLiteral("null");
    // QJsonDocument only writes objects and lists: write a one-element list and unwrap it.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the brackets: "[1.5]" is five bytes, and the three from index 1 are "1.5".
    return wrapped.mid(1, wrapped.size() - 2);
}

QString numberText(double value) {
    return QString::fromLatin1(encodeValue(QJsonValue(value)));
}

void appendString(QByteArray& out, QStringView text) {
    static const char hex[] = "0123456789abcdef";
    // Worst case per UTF-16 unit: six bytes (\u00XX); written in place, then cut to size.
    const qsizetype start = out.size();
    out.resize(start + 6 * text.size() + 2);
    // Taken only after the resize, which may move the buffer. Everything below writes through this
    // raw pointer and relies on the room reserved above.
    char* p = out.data() + start;
    *p++ = '"';
    const char16_t* s = text.utf16();
    const char16_t* end = s + text.size();
    while (s < end) {
        char32_t c = *s++;
        if (c < 0x80) {
            switch (c) {
            case '"':
                *p++ = '\\';
                *p++ = '"';
                break;
            case '\\':
                *p++ = '\\';
                *p++ = '\\';
                break;
            case '\n':
                *p++ = '\\';
                *p++ = 'n';
                break;
            case '\r':
                *p++ = '\\';
                *p++ = 'r';
                break;
            case '\t':
                *p++ = '\\';
                *p++ = 't';
                break;
            case '\b':
                *p++ = '\\';
                *p++ = 'b';
                break;
            case '\f':
                *p++ = '\\';
                *p++ = 'f';
                break;
            default:
                if (c < 0x20) {
                    *p++ = '\\';
                    *p++ = 'u';
                    *p++ = '0';
                    *p++ = '0';
                    *p++ = hex[c >> 4];
                    *p++ = hex[c & 0xF];
                } else {
                    *p++ = char(c);
                }
            }
            continue;
        }
        // The test against end comes before the read of the next unit, so a high half at the very
        // end is not paired with memory past the text. The units D83D DE00 combine to U+1F600,
        // written as F0 9F 98 80.
        if (QChar::isHighSurrogate(c) && s < end && QChar::isLowSurrogate(*s)) {
            c = QChar::surrogateToUcs4(char16_t(c), *s++);
        } else if (QChar::isSurrogate(c)) {
            // An unpaired half has no UTF-8 form; the escape keeps it.
            *p++ = '\\';
            *p++ = 'u';
            for (int shift = 12; shift >= 0; shift -= 4)
                *p++ = hex[(c >> shift) & 0xF];
            continue;
        }
        // The branches write the lead byte and any middle bytes; the last byte has the same form
        // for all lengths and follows them. U+00E9 becomes C3 A9.
        if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *p++ = char(0x80 | (c & 0x3F));
    }
    *p++ = '"';
    // Cuts the unused reserve, leaving the earlier content of out plus the bytes written.
    out.truncate(p - out.constData());
}

void appendInteger(QByteArray& out, qint64 value) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room and its error code needs no check. to_chars adds no terminator, hence the
    // explicit length.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// The value must already be complete JSON text, because toJson pastes it in unescaped. A replaced
// key keeps its first position: a, b, then a again is still written a, b.
OrderedJson& OrderedJson::put(const QString& key, QByteArray encodedValue) {
    for (auto& entry : entries_) {
        if (entry.first == key) {
            entry.second = std::move(encodedValue);
            return *this;
        }
    }
    entries_.emplace_back(key, std::move(encodedValue));
    return *this;
}

OrderedJson& OrderedJson::add(const QString& key, const QJsonValue& value) {
    return put(key, encodeValue(value));
}

OrderedJson& OrderedJson::add(const QString& key, const QString& value) {
    QByteArray text;
    appendString(text, value);
    return put(key, std::move(text));
}

// Without this overload a string literal would pick the bool one, since pointer to bool is a
// built-in conversion and is preferred over constructing a QString.
OrderedJson& OrderedJson::add(const QString& key, const char* value) {
    return add(key, QString::fromUtf8(value));
}

OrderedJson& OrderedJson::add(const QString& key, double value) {
    return put(key, encodeValue(QJsonValue(value)));
}

OrderedJson& OrderedJson::add(const QString& key, int value) {
    return add(key, qint64(value));
}

// Written from the integer itself, not through a double, so ids beyond 2^53 keep all their digits.
OrderedJson& OrderedJson::add(const QString& key, qint64 value) {
    QByteArray text;
    appendInteger(text, value);
    return put(key, std::move(text));
}

OrderedJson& OrderedJson::add(const QString& key, bool value) {
    return put(key, value ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
}

// The nested object is encoded at this moment; later additions to it do not show up here.
OrderedJson& OrderedJson::add(const QString& key, const OrderedJson& nested) {
    return put(key, nested.toJson());
}

OrderedJson& OrderedJson::add(const QString& key, std::optional<double> value) {
    return value ? add(key, *value) : addNull(key);
}

// With no value nothing is touched, so a key added earlier keeps its old value, where the optional
// overload of add would overwrite it with null.
OrderedJson& OrderedJson::addIf(const QString& key, std::optional<double> value) {
    return value ? add(key, *value) : *this;
}

OrderedJson& OrderedJson::addNull(const QString& key) {
    return put(key, QByteArrayLiteral("null"));
}

QStringList OrderedJson::keys() const {
    QStringList out;
    out.reserve(static_cast<qsizetype>(entries_.size()));
    for (const auto& entry : entries_)
        out << entry.first;
    return out;
}

// Keys are escaped here, while values were encoded when added. With no entries the result is {}.
QByteArray OrderedJson::toJson() const {
    QByteArray out = "{";
    bool first = true;
    for (const auto& [key, value] : entries_) {
        if (!first)
            out += ',';
        first = false;
        appendString(out, key);
        out += ':';
        out += value;
    }
    out += '}';
    return out;
}

} // namespace json
