#pragma once

// Lenient readers of decoded server records and an ordered writer for request bodies.
//
// The back end is loose about types: a number may arrive as a JSON number or as a text holding
// one, an id as an integer or a text of digits, and the same field under several names. Each
// reader takes the first key of its list whose value is present (not missing, not null) and
// reads that value leniently; a value that cannot be read, or a number that is not finite or lies
// beyond the bound of what it stands for, counts as absent.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace json {

// The bounds of the figures the terminal takes from outside. No instrument trades beyond them,
// so a value outside is a fault of the sender: it reads as absent, is shown as "—" and nothing
// is computed from it. Kept in one place so that every reader refuses the same values.
namespace bounds {
// Any number at all: beyond 2^53 whole numbers lose their exactness, and nothing the terminal
// reads (times in milliseconds, ids, counts, figures) comes near it.
inline constexpr double maxMagnitude = 9007199254740992.0;
// A price: above 0 and at most a billion (the dearest instrument quotes in the hundred
// thousands; index points and exotic crosses stay far below this).
inline constexpr double maxPrice = 1e9;
// A volume in lots: above 0 and at most a million lots.
inline constexpr double maxVolumeLots = 1e6;
// A money amount (balance, equity, margin, profit, swap, commission): at most a trillion
// either way. A figure within it still fits the account strip and the ticket.
inline constexpr double maxMoney = 1e12;
} // namespace bounds

// The list of alternative keys a reader tries, in its own order.
using Keys = QStringList;

// A value counts as present when it exists and is not JSON null.
bool isPresent(const QJsonValue& value);
// The first present value among the keys, or nothing.
std::optional<QJsonValue> firstPresent(const QJsonObject& obj, const Keys& keys);

// A JSON number or a text holding a decimal number, finite and of a magnitude of at most
// bounds::maxMagnitude; anything else is nothing.
std::optional<double> toNumber(const QJsonValue& value);
// A number as the sender wrote it, unbounded and possibly not finite: a JSON number, or a text
// holding a decimal number, an overflowing one (an infinity) or one of the words for infinity
// and not-a-number. For readers that tell a broken number from no number at all.
std::optional<double> toRawNumber(const QJsonValue& value);
// A price from outside, the one reader for every price that reaches a chart, a ticket or a
// line: a number as toNumber reads it in (0, bounds::maxPrice]; anything else is nothing.
std::optional<double> toPrice(const QJsonValue& value);
// A volume in lots: a number in (0, bounds::maxVolumeLots]; anything else is nothing.
std::optional<double> toVolume(const QJsonValue& value);
// A money amount: a number of a magnitude of at most bounds::maxMoney; anything else is nothing.
std::optional<double> toMoney(const QJsonValue& value);
// Whether a figure computed from good values still lies within the bounds (sums and products
// of in-bound figures can leave them).
bool isPrice(double value);
bool isVolume(double value);
bool isMoney(double value);
// A live quote: toPrice, and not more than a hundredfold away from the last good price of the
// same symbol (when there is one). A price refused for that jump is logged with the symbol.
std::optional<double> toQuotePrice(const QJsonValue& value, std::optional<double> lastGood,
                                   const QString& symbol);
// A text from the server as the user is shown it: at most maxShownTextLength characters, a
// longer one cut there with "…" (never inside a surrogate pair).
inline constexpr int maxShownTextLength = 300;
QString shownText(const QString& text);
// A whole number: an integral JSON number or a text holding one.
std::optional<qint64> toInteger(const QJsonValue& value);
// A text as it is; a number in its shortest text form (integers without decimals); a boolean
// as "true"/"false"; anything else is nothing.
std::optional<QString> toText(const QJsonValue& value);
// An id in text form: a text as it is, an integral number in decimal; anything else is nothing.
std::optional<QString> toIdText(const QJsonValue& value);
// An id given as text: without the blanks around it; an empty one is none.
std::optional<QString> idFromText(const QString& text);

std::optional<double> numberOf(const QJsonObject& obj, const Keys& keys);
std::optional<double> priceOf(const QJsonObject& obj, const Keys& keys);
std::optional<double> volumeOf(const QJsonObject& obj, const Keys& keys);
std::optional<double> moneyOf(const QJsonObject& obj, const Keys& keys);
std::optional<qint64> integerOf(const QJsonObject& obj, const Keys& keys);
std::optional<QString> textOf(const QJsonObject& obj, const Keys& keys);
std::optional<QString> idOf(const QJsonObject& obj, const Keys& keys);
std::optional<bool> boolOf(const QJsonObject& obj, const Keys& keys);

// A list whose elements are all objects; nothing when the value is not a list or any element
// is not an object.
std::optional<QJsonArray> objectList(const QJsonValue& value);

// The shortest text form of a JSON number ("1.5", "200", "1e-04"); whole numbers in full.
QString numberText(double value);

// Appends `text` as a JSON string: in quotes, with the escapes JSON asks for and everything else
// in UTF-8. A lone UTF-16 surrogate is written as a \uXXXX escape, so that it reads back as it
// was.
void appendString(QByteArray& out, QStringView text);
// Appends a whole number in decimal.
void appendInteger(QByteArray& out, qint64 value);

// A JSON object written with its keys in the order they were added (QJsonObject sorts them).
// Adding a key that is already there replaces its value in place.
class OrderedJson {
public:
    OrderedJson() = default;

    OrderedJson& add(const QString& key, const QJsonValue& value);
    OrderedJson& add(const QString& key, const QString& value);
    OrderedJson& add(const QString& key, const char* value);
    OrderedJson& add(const QString& key, double value);
    OrderedJson& add(const QString& key, int value);
    OrderedJson& add(const QString& key, qint64 value);
    OrderedJson& add(const QString& key, bool value);
    OrderedJson& add(const QString& key, const OrderedJson& nested);
    // A number, or JSON null when there is none.
    OrderedJson& add(const QString& key, std::optional<double> value);
    // Adds the key only when there is a value.
    OrderedJson& addIf(const QString& key, std::optional<double> value);
    OrderedJson& addNull(const QString& key);

    bool isEmpty() const { return entries_.empty(); }
    QStringList keys() const;

    // Compact JSON text in UTF-8.
    QByteArray toJson() const;

private:
    OrderedJson& put(const QString& key, QByteArray encodedValue);
    std::vector<std::pair<QString, QByteArray>> entries_;
};

// The compact JSON text of one value of any kind (objects keep QJsonObject's key order).
QByteArray encodeValue(const QJsonValue& value);

} // namespace json
