#pragma once

// Finds the wanted fields of a long list of records that share one shape (a history answer), in
// the records' CBOR form, which a QJsonArray shares without a copy.
//
// A key lookup in a QJsonObject or a QCborMap costs several hundred instructions, and making a
// key's text to compare costs an allocation; read field by field, a 50 000-row answer spent
// most of its time there. Here each record is walked once, and the key at each position is
// compared with the key the record before had at that position, which in a list of one shape is
// the same: one comparison per field. Any other key is looked for among the wanted ones.

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonValue>
#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace json {

template <std::size_t N> class RecordFields {
public:
    explicit RecordFields(const std::array<QLatin1StringView, N>& keys) {
        for (std::size_t i = 0; i < N; ++i)
            keys_[i] = QCborValue(keys[i]);
    }

    // Calls `found(index, value)` for each field of `record` whose key is the index-th wanted
    // one, in the record's order.
    template <class F> void read(const QCborMap& record, F&& found) {
        std::size_t at = 0;
        for (auto it = record.constBegin(), end = record.constEnd(); it != end; ++it, ++at) {
            const QCborValue key = it.key();
            if (at == seen_.size())
                seen_.push_back(Seen{});
            Seen& seen = seen_[at];
            if (!seen.valid || !(key == seen.key)) {
                seen.key = key;
                seen.valid = true;
                seen.index = -1;
                for (std::size_t i = 0; i < N; ++i) {
                    if (key == keys_[i]) {
                        seen.index = int(i);
                        break;
                    }
                }
            }
            if (seen.index >= 0)
                found(seen.index, it.value());
        }
    }

private:
    struct Seen {
        QCborValue key; // the key the record before had here
        int index = -1; // which wanted key it is; -1 for none
        bool valid = false;
    };
    std::array<QCborValue, N> keys_;
    std::vector<Seen> seen_;
};

// One key of the records of a list that share one shape, for a pass that wants only that key:
// looked for first where the record before held it, which takes one comparison, else by a
// lookup.
class KeyPlace {
public:
    explicit KeyPlace(QLatin1StringView key)
        : text_(key)
        , key_(key) {}

    // The record's value under the key; undefined where it has none.
    QCborValue in(const QCborMap& record) {
        if (place_ < record.size()) {
            const auto at = record.constBegin() + place_;
            if (at.key() == key_)
                return at.value();
        }
        const auto found = record.constFind(text_);
        if (found == record.constEnd())
            return QCborValue();
        place_ = found - record.constBegin();
        return found.value();
    }

private:
    QLatin1StringView text_;
    QCborValue key_;
    qsizetype place_ = 0;
};

// The last few distinct values met down a list, each with what was made of it (a text, a
// group). A list holds few distinct symbols or sides, and comparing a value with the few met
// last costs less than making something of it again. The one met last is asked first: lists
// often hold a symbol's records together.
template <class Made, int N = 8> class RecentValues {
public:
    // What was made of `value`, if it is among those kept.
    const Made* find(const QCborValue& value) {
        for (int i = 0; i < count_; ++i) {
            const int at = (last_ + i) % count_;
            if (met_[std::size_t(at)].value == value) {
                last_ = at;
                return &met_[std::size_t(at)].made;
            }
        }
        return nullptr;
    }

    // Keeps `made` for `value` in place of the one kept longest.
    const Made& add(QCborValue value, Made made) {
        last_ = next_;
        met_[std::size_t(next_)] = Met{std::move(value), std::move(made)};
        count_ = std::max(count_, next_ + 1);
        next_ = (next_ + 1) % N;
        return met_[std::size_t(last_)].made;
    }

private:
    struct Met {
        QCborValue value;
        Made made{};
    };
    std::array<Met, std::size_t(N)> met_;
    int count_ = 0;
    int next_ = 0;
    int last_ = 0;
};

// A value of a record (a QCborValue or a reference into the record) as the JSON value a lookup
// of its key gives. Numbers and nulls, most values of a list, are made straight from the record:
// the general conversion costs several times as much.
template <class Value> QJsonValue jsonOf(const Value& v) {
    switch (v.type()) {
    case QCborValue::Integer:
        return QJsonValue(v.toInteger());
    case QCborValue::Double:
        return QJsonValue(v.toDouble());
    case QCborValue::Null:
        return QJsonValue(QJsonValue::Null);
    default:
        return v.toJsonValue();
    }
}

// The values one walk of a record found under the wanted keys, read where the record holds them
// (the record must outlive them). Each reads as the JSON value a lookup of its key gives.
template <std::size_t N> class RecordValues {
public:
    void set(int field, QCborValueConstRef value) { values_[std::size_t(field)].emplace(value); }

    QJsonValue at(int field) const {
        const auto& v = values_[std::size_t(field)];
        if (!v)
            return QJsonValue(QJsonValue::Undefined);
        return jsonOf(*v);
    }

    // Of the fields, the first whose value is present (not missing, not null); undefined for
    // none.
    QJsonValue firstGiven(std::initializer_list<int> fields) const {
        for (const int field : fields) {
            QJsonValue v = at(field);
            if (!v.isUndefined() && !v.isNull())
                return v;
        }
        return QJsonValue(QJsonValue::Undefined);
    }

    // The value where the record holds it; nothing where the record has none.
    const std::optional<QCborValueConstRef>& value(int field) const {
        return values_[std::size_t(field)];
    }

    // A text value as its text, without a JSON value made of it first.
    std::optional<QString> textIfText(int field) const {
        const auto& v = values_[std::size_t(field)];
        if (v && v->type() == QCborValue::String)
            return v->toString();
        return std::nullopt;
    }

    // Walks each record of `list` once, in order, calling `row(index, values)`; a record that
    // is not an object has no values.
    template <class Row>
    static void readList(const QJsonArray& list, RecordFields<N>& fields, Row&& row) {
        readList(
            list, fields, [](qsizetype) { return false; }, std::forward<Row>(row));
    }

    // The same, but each record is first offered to `takeOver(index)`, in order with the
    // others; one it takes (returns true for) is not walked.
    template <class TakeOver, class Row>
    static void readList(const QJsonArray& list, RecordFields<N>& fields, TakeOver&& takeOver,
                         Row&& row) {
        // The CBOR form shares the list's data: no copy.
        const QCborArray maps = QCborArray::fromJsonArray(list);
        qsizetype index = 0;
        for (auto it = maps.constBegin(), end = maps.constEnd(); it != end; ++it, ++index) {
            if (takeOver(index))
                continue;
            RecordValues values;
            const QCborMap map = (*it).isMap() ? (*it).toMap() : QCborMap();
            fields.read(
                map, [&values](int field, QCborValueConstRef value) { values.set(field, value); });
            row(index, std::as_const(values));
        }
    }

private:
    std::array<std::optional<QCborValueConstRef>, N> values_;
};

} // namespace json
