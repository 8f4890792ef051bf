#pragma once

// A poll reads the same list every few seconds: the open positions come back as the same
// records in the same order, most of them moved only in a few numbers (the live price, the
// profit, the margin). Qt's reader spends about 17 k instructions on each such record, over
// 30 M on a list of two thousand, every time.
//
// Here each record's bytes are set against the last answer's record of the same "id" (else the
// one at the same place). Bytes that are the same keep the record already read; a record whose
// numbers alone moved gets the new numbers written into a copy of it; anything else goes through
// Qt's reader, record by record. The list that comes out equals what QJsonDocument::fromJson
// makes of the whole answer, down to whether a number is an integer or a double.

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <memory>
#include <optional>
#include <vector>

namespace json {

class RepeatedList {
public:
    // What the bytes hold, a list of JSON objects or an object with one (the back end's
    // {"status": "ok", "data": [...]}: its first list is the one read against the last).
    // Nothing when the bytes are not that or not JSON; the caller then reads them in full, so
    // that Qt names what is wrong.
    std::optional<QJsonValue> read(const QByteArray& bytes);

    // A value as far as reading it again goes: a number short enough and without an exponent,
    // and the words true, false and null, are read here; the rest is Qt's.
    enum class Kind : quint8 { string, number, otherNumber, literal, container };

private:
    // Offsets into the answer's bytes.
    struct Member {
        qint32 keyBegin = 0;
        qint32 keyEnd = 0;
        qint32 valueBegin = 0;
        qint32 valueEnd = 0;
        Kind kind = Kind::string;
        // Unescaped ASCII: the key's text is its bytes.
        bool plainKey = false;
    };
    struct Record {
        qint32 begin = 0;
        qint32 end = 0;
        qint32 firstMember = 0;
        qint32 members = 0;
        // The member whose key is "id", -1 without one.
        qint32 idMember = -1;
        QJsonObject object;
        // One field of the object for each member: no key came twice.
        bool patchable = false;
        // Where in `object` the field of each member with a plain key lies (-1 for the others),
        // once a patch has asked. Patched copies keep their fields in place and share it.
        mutable std::shared_ptr<const std::vector<qint32>> fieldPlaces;
    };

    // The list that begins at `from`; `to` is set to where it ends.
    std::optional<QJsonArray> readList(const QByteArray& bytes, qint32 from, qint32& to);
    bool scan(const QByteArray& bytes, qint32 from, qint32& to, std::vector<Record>& records,
              std::vector<Member>& members) const;
    // The record's `fieldPlaces`, worked out on first use; records whose keys are those of
    // `alike` (of the same answer) share its places.
    const std::vector<qint32>& fieldPlaces(const Record& record, const Record* alike) const;
    const Record* counterpart(const QByteArray& bytes, const std::vector<Member>& members,
                              const Record& record, std::size_t place);
    // The answer just read, to read the next against.
    void keep(const QByteArray& bytes, std::vector<Record> records, std::vector<Member> members);
    void forget();

    QByteArray bytes_;
    std::vector<Record> records_;
    std::vector<Member> members_;
    // The last answer's records by the bytes of their "id", built when a record is not found at
    // its old place.
    std::optional<QHash<QByteArray, qsizetype>> byId_;
};

// Reads `bytes` (as RepeatedList::read) against the last answer to the same request (its method and
// address), from any thread. Keeps the readers of the last few requests only.
std::optional<QJsonValue> readRepeated(const QByteArray& request, const QByteArray& bytes);

} // namespace json
