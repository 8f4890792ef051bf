#pragma once

// Finds the wanted fields of a long list of records that share one shape (a history answer), in
// the records' CBOR form, which a QJsonArray shares without a copy.
//
// A key lookup in a QJsonObject or a QCborMap costs several hundred instructions, and making a
// key's text to compare costs an allocation; read field by field, a 50 000-row answer spent
// most of its time there. Here each record is walked once, and the key at each position is
// compared with the key the record before had at that position, which in a list of one shape is
// the same: one comparison per field. Any other key is looked for among the wanted ones.

#include <QCborMap>
#include <QCborValue>
#include <QLatin1StringView>

#include <array>
#include <cstddef>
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

} // namespace json
