#pragma once

// What the instrument specification page shows of one details record, worked out without
// widgets: the header card's title, category chip and currency pair, and the rows of its four
// cards with their values as text and the tone each value is drawn in.
//
// Qt's JSON reader keeps no trace of how a number was written: 100.0 and 100 both arrive as
// the integer 100, so a whole number always shows without decimals.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace instrument_details {

enum class Tone { primary, positive, negative };

struct SpecRow {
    QString label;
    QString value;
    Tone tone = Tone::primary;
    bool operator==(const SpecRow&) const = default;
};

struct SpecSection {
    QString titleKey; // translated when shown
    QList<SpecRow> rows;
};

struct Spec {
    QString title;
    QString category;
    QString baseCurrency;
    QString quoteCurrency;
    QList<SpecSection> sections;
};

// A value's text form: a text unchanged, a number in its shortest form (whole numbers in plain
// digits), a boolean as "true"/"false"; nothing when the value is absent, null or anything else.
std::optional<QString> asText(const QJsonValue& value);

// The weekday of the triple swap: the value's text read as a whole number, 1 Monday to
// 7 Sunday; anything else, or nothing, is Wednesday.
QString tripleSwapDay(const QJsonValue& value);

// The tone of a swap value: negative below 0, positive otherwise (also when it is no number).
Tone swapTone(const QJsonValue& value);

// The whole page for a record; `symbol` (the page's own) titles the card when the record names
// no instrument at all.
Spec buildSpec(const QJsonObject& details, const QString& symbol);

} // namespace instrument_details
