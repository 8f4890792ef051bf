/*
 * Turns stored JSON values into checked integers, doubles or text, and writes JSON text straight
 * into a byte buffer. The readers return nothing for a value they can't represent, so callers
 * decide on the fallback. The writer opens its brace on construction, puts each key and value
 * behind a comma where one is needed, and closes the object in finish() or take().
 */
#include "chart/chart_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <charconv>
#include <cmath>

namespace chart::json {

std::optional<qint64> integerOf(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    // toInteger answers its default unless the number is whole and fits in qint64 (integers
    // parsed from text are held exactly); two defaults tell that case apart.
    const qint64 a = value.toInteger(0);
    // For 2.5 the two calls give 0 and 1, while a stored 0 gives 0 both times.
    if (a != value.toInteger(1))
        return std::nullopt;
    return a;
}

std::optional<double> numberOf(const QJsonValue& value) {
    // Only a JSON number counts here, never a text holding one. These are the user's own stored
    // drawings and settings, not figures from outside: any finite number reads back as written.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<QString> textOf(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
    case QJsonValue::Bool:
        return ::json::toText(value);
    case QJsonValue::Double: {
        // Whole numbers within qint64 print as plain digits, so 1e3 gives 1000; 1e20 doesn't fit
        // and falls through to the shortest form.
        if (const auto i = integerOf(value))
            return QString::number(*i);
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

std::optional<qint64> parseIntegerText(QStringView text) {
    text = text.trimmed();
    bool negative = false;
    // The sign comes off before the prefix is looked for, so "-0x10" reads as -16.
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    int base = 10;
    // A bare "0x" stays decimal and fails at the x.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Magnitudes up to 2^63 so that the most negative value is accepted too.
    constexpr quint64 limit = quint64(1) << 63;
    quint64 magnitude = 0;
    for (const QChar c : text) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else
            return std::nullopt;
        // Tested before multiplying, so the product can't wrap. In decimal, 922337203685477580 may
        // still take an 8, which gives exactly 2^63, but not a 9.
        if (magnitude > (limit - digit) / base)
            return std::nullopt;
        magnitude = magnitude * base + digit;
    }
    // 2^63 has no positive qint64 to negate, so the minimum is returned directly.
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    if (magnitude == limit)
        return std::nullopt;
    return qint64(magnitude);
}

void appendNumber(QByteArray& out, double value) {
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    // Shortest text that reads back as the same double.
    char buffer[32];
    // to_chars ignores the locale and writes no terminator, so the length comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// out_ points into this same object, so a member-wise copy would write into the other writer's
// buffer.
ObjectWriter::ObjectWriter()
    : out_(&own_) {
    own_.reserve(128);
    own_.append('{');
}

ObjectWriter::ObjectWriter(QByteArray& target)
    : out_(&target) {
    out_->append('{');
}

// Leaves the object waiting for a value: each caller must append exactly one right after.
void ObjectWriter::key(QStringView key) {
    if (!first_)
        out_->append(',');
    first_ = false;
    appendString(*out_, key);
    out_->append(':');
}

ObjectWriter& ObjectWriter::add(QStringView k, bool value) {
    key(k);
    out_->append(value ? "true" : "false");
    return *this;
}

ObjectWriter& ObjectWriter::add(QStringView k, qint64 value) {
    key(k);
    appendInteger(*out_, value);
    return *this;
}

ObjectWriter& ObjectWriter::add(QStringView k, double value) {
    key(k);
    appendNumber(*out_, value);
    return *this;
}

ObjectWriter& ObjectWriter::addText(QStringView k, QStringView value) {
    key(k);
    appendString(*out_, value);
    return *this;
}

ObjectWriter& ObjectWriter::addRaw(QStringView k, QByteArrayView json) {
    // The text goes in unescaped and unparsed, so it has to be one complete JSON value.
    key(k);
    out_->append(json);
    return *this;
}

void ObjectWriter::finish() {
    out_->append('}');
}

// Closes the object itself; calling finish() first would add a second brace.
QByteArray ObjectWriter::take() {
    finish();
    return std::move(own_);
}

} // namespace chart::json
