/*
 * Turns a JSON answer into Qt values while reusing what the previous answer to the same request
 * gave. A scan first records byte offsets for the records of one list and their members. Each
 * record is then paired with one of the last answer, by place or by id, and is copied, copied with
 * changed numbers and literals written in, or handed to Qt's reader. The answer's bytes, records
 * and members are then kept together for the next call, as the offsets mean nothing without those
 * bytes. At the end, a small table keyed by request hands out the readers, with one lock for the
 * table and one for each reader.
 */
#include "services/repeated_list.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace json {

namespace {

// Longer numbers are left to Qt: within 32 characters a decimal neither overflows nor
// underflows a double, so the standard reader and Qt's agree on every one.
constexpr qsizetype kLongestNumber = 32;
// The readers of this many requests are kept, the longest unused going first.
constexpr qsizetype kMostLists = 8;

// A strict reader of JSON's grammar over the answer's bytes. It only finds where things are:
// what a changed string or a nested value means is left to Qt, which also says what is wrong
// with bytes that are not JSON.
struct Scanner {
    const char* begin;
    const char* at;
    const char* end;

    // The narrowing holds because read() turns away answers whose size does not fit in a qint32.
    qint32 offset() const { return qint32(at - begin); }
    bool atEnd() const { return at == end; }
    void space() {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r'))
            ++at;
    }
    bool peek(char c) const { return at < end && *at == c; }
    bool eat(char c) {
        if (!peek(c))
            return false;
        ++at;
        return true;
    }
    static bool digit(char c) { return c >= '0' && c <= '9'; }
    void digits() {
        while (at < end && digit(*at))
            ++at;
    }

    // At the opening quote; `plain` tells whether the text is its bytes (ASCII, no escape).
    bool string(bool& plain) {
        ++at;
        plain = true;
        while (at < end) {
            const auto c = static_cast<unsigned char>(*at);
            if (c == '"') {
                ++at;
                return true;
            }
            if (c == '\\') {
                if (end - at < 2)
                    return false;
                plain = false;
                at += 2;
                continue;
            }
            if (c < 0x20)
                return false;
            // Such bytes belong to UTF-8 sequences, and the keys of plain members are later viewed
            // as Latin-1, which would misread them.
            if (c >= 0x80)
                plain = false;
            ++at;
        }
        return false;
    }

    // A member's key, the colon and the space around it; `plain` as for string().
    bool key(qint32& keyBegin, qint32& keyEnd, bool& plain) {
        if (!peek('"'))
            return false;
        keyBegin = offset();
        if (!string(plain))
            return false;
        keyEnd = offset();
        space();
        if (!eat(':'))
            return false;
        space();
        return true;
    }

    // After a member or an element: a comma, with `more` set, or the closing `close`.
    bool next(char close, bool& more) {
        space();
        more = eat(',');
        if (more)
            space();
        return more || eat(close);
    }

    // `plain`: no exponent and short enough to read here.
    bool number(bool& plain) {
        const char* start = at;
        eat('-');
        // A leading zero stands alone: of 012 this takes the 0, and the 1 left over then fails in
        // next(), which wants a comma or a closing bracket.
        if (eat('0')) {
        } else if (at < end && *at >= '1' && *at <= '9') {
            digits();
        } else {
            return false;
        }
        plain = true;
        if (eat('.')) {
            const char* first = at;
            digits();
            if (at == first)
                return false;
        }
        if (peek('e') || peek('E')) {
            plain = false;
            ++at;
            if (!eat('-'))
                eat('+');
            const char* first = at;
            digits();
            if (at == first)
                return false;
        }
        // The length counts the sign and the point too. A number with an exponent stays not plain
        // however short it is.
        plain = plain && at - start <= kLongestNumber;
        return true;
    }

    // Moves on only after a full match, so a caller can try one word after another from the same
    // place. The length leaves out the terminating zero.
    bool word(const char* text, std::size_t length) {
        if (std::size_t(end - at) < length || std::memcmp(at, text, length) != 0)
            return false;
        at += std::ptrdiff_t(length);
        return true;
    }

    // Finds the end of a nested object or list; its contents are Qt's to judge.
    bool nested() {
        int depth = 0;
        while (at < end) {
            const char c = *at;
            if (c == '"') {
                bool plain = false;
                if (!string(plain))
                    return false;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0) {
                    ++at;
                    return true;
                }
            }
            ++at;
        }
        return false;
    }
};

bool sameBytes(const char* a, qint32 aBegin, qint32 aEnd, const char* b, qint32 bBegin,
               qint32 bEnd) {
    // The lengths are compared first, so memcmp never runs past the shorter range.
    return aEnd - aBegin == bEnd - bBegin &&
           std::memcmp(a + aBegin, b + bBegin, std::size_t(aEnd - aBegin)) == 0;
}

// The value Qt's reader makes of a number or a word: an integer when the number is a whole one
// that an integer holds (1.0 and -0.0 as well), else a double.
std::optional<QJsonValue> valueOf(const char* text, qint32 length) {
    const char* end = text + length;
    switch (*text) {
    case 't':
        return QJsonValue(true);
    case 'f':
        return QJsonValue(false);
    case 'n':
        return QJsonValue(QJsonValue::Null);
    default:
        break;
    }
    // Whole numbers are tried as integers first, since a double would round those beyond 2^53. One
    // too large for a qint64, such as 10000000000000000000, fails here and goes on to the double
    // below.
    if (std::find(text, end, '.') == end) {
        qint64 whole = 0;
        const auto [ptr, ec] = std::from_chars(text, end, whole);
        if (ec == std::errc() && ptr == end)
            return QJsonValue(whole);
    }
    double number = 0;
    const auto [ptr, ec] = std::from_chars(text, end, number);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    // 2^63: the first double past the integers.
    constexpr double beyond = 9223372036854775808.0;
    // 1.0 becomes the integer 1, while 12.50 stays a double. The lower bound is inclusive because
    // -2^63 itself fits in a qint64; the upper one is not because 2^63 does not.
    if (std::trunc(number) == number && number >= -beyond && number < beyond)
        return QJsonValue(qint64(number));
    return QJsonValue(number);
}

// Steps over one value and tells its kind, which later decides whether a change can be written
// into an old record (number, literal) or needs Qt's reader (the others).
bool value(Scanner& s, RepeatedList::Kind& kind) {
    using Kind = RepeatedList::Kind;
    if (s.peek('"')) {
        bool plain = false;
        kind = Kind::string;
        return s.string(plain);
    }
    if (s.peek('{') || s.peek('[')) {
        kind = Kind::container;
        return s.nested();
    }
    if (s.peek('t') || s.peek('f') || s.peek('n')) {
        kind = Kind::literal;
        return s.word("true", 4) || s.word("false", 5) || s.word("null", 4);
    }
    bool plain = false;
    if (!s.number(plain))
        return false;
    kind = plain ? Kind::number : Kind::otherNumber;
    return true;
}

} // namespace

// Reads a list whose elements are all objects, from the bracket at `from`; a list such as [1,2]
// fails. Offsets count from the start of the whole answer, not of the list. On failure `to` is not
// set, and the two vectors may hold part of the list, so the caller must drop them.
bool RepeatedList::scan(const QByteArray& bytes, qint32 from, qint32& to,
                        std::vector<Record>& records, std::vector<Member>& members) const {
    Scanner s{bytes.constData(), bytes.constData() + from, bytes.constData() + bytes.size()};
    const char* before = bytes_.constData();
    // Finds the record's members where the record at the same place in the last answer had
    // them: its keys, and values that did not change, are compared rather than read. Bytes
    // that begin as a whole token of the last answer are that token, if what follows them may
    // follow a value, which the next step checks. False when the record is laid out otherwise.
    const auto follow = [&](const Record& old, Record& record) {
        ++s.at;
        for (qint32 j = 0; j < old.members; ++j) {
            const Member& o = members_[std::size_t(old.firstMember + j)];
            s.space();
            const qint32 keyLength = o.keyEnd - o.keyBegin;
            // The stored key includes both quotes, so "a" cannot match the beginning of "ab".
            if (s.end - s.at < keyLength || std::memcmp(s.at, before + o.keyBegin, keyLength) != 0)
                return false;
            Member m;
            m.keyBegin = s.offset();
            s.at += keyLength;
            m.keyEnd = s.offset();
            m.plainKey = o.plainKey;
            s.space();
            if (!s.eat(':'))
                return false;
            s.space();
            m.valueBegin = s.offset();
            const qint32 valueLength = o.valueEnd - o.valueBegin;
            // With 12 in the last answer, 15 differs and is read afresh. 123 matches its first two
            // bytes, then the 3 is found where a comma or brace must be, and the record is read
            // again from its start.
            if (s.end - s.at >= valueLength &&
                std::memcmp(s.at, before + o.valueBegin, valueLength) == 0) {
                s.at += valueLength;
                m.kind = o.kind;
            } else if (!value(s, m.kind)) {
                return false;
            }
            m.valueEnd = s.offset();
            members.push_back(m);
            s.space();
            // The number of members must agree too: a comma is wanted after each one but the last,
            // and a brace after that.
            if (!s.eat(j + 1 < old.members ? ',' : '}'))
                return false;
        }
        // The loop above does not run for an empty object, so its closing brace is taken here.
        if (old.members == 0) {
            s.space();
            if (!s.eat('}'))
                return false;
        }
        // This is a position within the record, or negative without an id. The same keys were just
        // found in the same order, so it carries over.
        record.idMember = old.idMember;
        return true;
    };
    s.space();
    if (!s.eat('['))
        return false;
    s.space();
    if (s.eat(']')) {
        to = s.offset();
        return true;
    }
    for (;;) {
        if (!s.peek('{'))
            return false;
        Record record;
        record.begin = s.offset();
        record.firstMember = qint32(members.size());
        bool followed = false;
        // The record being read is not yet pushed, so records.size() is its own place in the list.
        if (records.size() < records_.size()) {
            const char* start = s.at;
            followed = follow(records_[records.size()], record);
            if (!followed) {
                // A failed attempt may have moved ahead and pushed some members. Both are undone,
                // or the record would hold them twice.
                s.at = start;
                members.resize(std::size_t(record.firstMember));
            }
        }
        if (!followed) {
            ++s.at;
            s.space();
            if (!s.eat('}')) {
                for (bool more = true; more;) {
                    Member m;
                    if (!s.key(m.keyBegin, m.keyEnd, m.plainKey))
                        return false;
                    m.valueBegin = s.offset();
                    if (!value(s, m.kind))
                        return false;
                    m.valueEnd = s.offset();
                    // Four bytes are the two letters with their quotes. If the key is written
                    // twice, the later one is taken. The position counts from the record's first
                    // member.
                    if (m.keyEnd - m.keyBegin == 4 &&
                        std::memcmp(bytes.constData() + m.keyBegin, "\"id\"", 4) == 0)
                        record.idMember = qint32(members.size()) - record.firstMember;
                    members.push_back(m);
                    if (!s.next('}', more))
                        return false;
                }
            }
        }
        record.end = s.offset();
        record.members = qint32(members.size()) - record.firstMember;
        records.push_back(std::move(record));
        bool more = false;
        if (!s.next(']', more))
            return false;
        if (!more)
            break;
    }
    to = s.offset();
    return true;
}

// Finds the record of the last answer that a new one most likely repeats. The same place is tried
// first, which needs no lookup, then the id. A record without an id is paired by place alone, and
// only with one that has no id either. The result points into records_, so it dies with the next
// keep() or forget().
const RepeatedList::Record* RepeatedList::counterpart(const QByteArray& bytes,
                                                      const std::vector<Member>& members,
                                                      const Record& record, std::size_t place) {
    const char* now = bytes.constData();
    const Member* id = record.idMember >= 0
                           ? &members[std::size_t(record.firstMember + record.idMember)]
                           : nullptr;
    if (place < records_.size()) {
        const Record& old = records_[place];
        if (!id && old.idMember < 0)
            return &old;
        if (id && old.idMember >= 0) {
            const Member& oldId = members_[std::size_t(old.firstMember + old.idMember)];
            if (sameBytes(now, id->valueBegin, id->valueEnd, bytes_.constData(), oldId.valueBegin,
                          oldId.valueEnd))
                return &old;
        }
    }
    if (!id)
        return nullptr;
    // Built at most once per answer, on the first record that is not in its old place. When one
    // record is added at the top, the rest move down by one and are found here rather than by
    // place.
    if (!byId_) {
        byId_.emplace();
        byId_->reserve(qsizetype(records_.size()));
        for (std::size_t i = 0; i < records_.size(); ++i) {
            const Record& old = records_[i];
            if (old.idMember < 0)
                continue;
            const Member& oldId = members_[std::size_t(old.firstMember + old.idMember)];
            // The key is the raw text of the id, so 7 and "7" are different ids. It is a copy, as
            // the table owns its keys; the lookup below borrows the bytes instead. Of records with
            // the same id, the last one stays.
            byId_->insert(QByteArray(bytes_.constData() + oldId.valueBegin,
                                     oldId.valueEnd - oldId.valueBegin),
                          qsizetype(i));
        }
    }
    const auto found = byId_->constFind(
        QByteArray::fromRawData(now + id->valueBegin, id->valueEnd - id->valueBegin));
    return found == byId_->constEnd() ? nullptr : &records_[std::size_t(*found)];
}

// Tells for each member which position its field has in the record's object, or -1 if the key is
// not plain. QJsonObject keeps its fields sorted by key, so {"b":1,"a":2} gives 1, 0. The record
// must belong to records_, as its offsets are taken in bytes_. Although const, this stores the
// result in the record, so it needs the same exclusive access as a write.
const std::vector<qint32>& RepeatedList::fieldPlaces(const Record& record,
                                                     const Record* alike) const {
    if (record.fieldPlaces)
        return *record.fieldPlaces;
    const char* before = bytes_.constData();
    if (alike && alike->fieldPlaces && alike->members == record.members) {
        bool sameKeys = true;
        for (qint32 j = 0; j < record.members && sameKeys; ++j) {
            const Member& m = members_[std::size_t(record.firstMember + j)];
            const Member& a = members_[std::size_t(alike->firstMember + j)];
            sameKeys = sameBytes(before, m.keyBegin, m.keyEnd, before, a.keyBegin, a.keyEnd);
        }
        // The same keys in the same order make the same fields in the same places.
        if (sameKeys) {
            // The two records now share one vector, so a long list of records with the same keys
            // needs it worked out once.
            record.fieldPlaces = alike->fieldPlaces;
            return *record.fieldPlaces;
        }
    }
    auto places = std::make_shared<std::vector<qint32>>(std::size_t(record.members), -1);
    for (qint32 j = 0; j < record.members; ++j) {
        const Member& m = members_[std::size_t(record.firstMember + j)];
        if (!m.plainKey)
            continue;
        // The view leaves out the two quotes around the key.
        const auto found = record.object.constFind(
            QLatin1StringView(before + m.keyBegin + 1, m.keyEnd - m.keyBegin - 2));
        if (found != record.object.constEnd())
            (*places)[std::size_t(j)] = qint32(found - record.object.constBegin());
    }
    record.fieldPlaces = std::move(places);
    return *record.fieldPlaces;
}

// Replaces the bytes, records and members together, since the offsets in the last two point into
// the first. The id table holds places in the old records and must go as well. Pointers into
// records_ are invalid after this.
void RepeatedList::keep(const QByteArray& bytes, std::vector<Record> records,
                        std::vector<Member> members) {
    bytes_ = bytes;
    records_ = std::move(records);
    members_ = std::move(members);
    byId_.reset();
}

// With no records left, the next answer takes the path through Qt's reader for the whole list.
void RepeatedList::forget() {
    bytes_.clear();
    records_.clear();
    members_.clear();
    byId_.reset();
}

// Accepts a list of objects, or an object with such a list among its members, and returns nothing
// for other shapes. What readList() kept stays in place even if a later check here fails, because
// it matches the bytes it was taken from.
std::optional<QJsonValue> RepeatedList::read(const QByteArray& bytes) {
    if (bytes.size() >= std::numeric_limits<qint32>::max())
        return std::nullopt;
    Scanner s{bytes.constData(), bytes.constData(), bytes.constData() + bytes.size()};
    s.space();
    if (s.peek('[')) {
        qint32 end = 0;
        auto list = readList(bytes, s.offset(), end);
        s.at = s.begin + end;
        s.space();
        if (!list || !s.atEnd())
            return std::nullopt;
        return std::move(*list);
    }
    // An object: the first list among its members is the one read.
    if (!s.eat('{'))
        return std::nullopt;
    s.space();
    qint32 members = 0;
    Member listed;
    std::optional<QJsonArray> list;
    if (!s.eat('}')) {
        for (bool more = true; more;) {
            Member m;
            if (!s.key(m.keyBegin, m.keyEnd, m.plainKey))
                return std::nullopt;
            m.valueBegin = s.offset();
            // The key has to be plain, as it is viewed as Latin-1 at the end. If this list cannot
            // be read, the answer is given up and later lists are not tried; once one is read,
            // further lists are stepped over like other values and left to Qt.
            if (!list && m.plainKey && s.peek('[')) {
                qint32 end = 0;
                list = readList(bytes, m.valueBegin, end);
                if (!list)
                    return std::nullopt;
                s.at = s.begin + end;
                m.valueEnd = end;
                listed = m;
            } else {
                if (!value(s, m.kind))
                    return std::nullopt;
                m.valueEnd = s.offset();
            }
            ++members;
            if (!s.next('}', more))
                return std::nullopt;
        }
    }
    s.space();
    if (!s.atEnd() || !list)
        return std::nullopt;
    // The rest is short: Qt reads it with an empty list in place of the long one.
    const QByteArray rest = bytes.left(listed.valueBegin) + "[]" + bytes.mid(listed.valueEnd);
    QJsonParseError error;
    QJsonObject object = QJsonDocument::fromJson(rest, &error).object();
    // A key written twice leaves fewer fields than members, and which one Qt keeps is Qt's.
    if (error.error != QJsonParseError::NoError || object.size() != members)
        return std::nullopt;
    // Replaces the empty list put in above, as the key is the same.
    object.insert(QLatin1StringView(bytes.constData() + listed.keyBegin + 1,
                                    listed.keyEnd - listed.keyBegin - 2),
                  *list);
    return object;
}

// Works in three steps: scan the new list, plan where each record comes from, then build the
// objects. Nothing kept from the last answer is replaced before the end, because the plans point
// into it. Each failure forgets the old state.
std::optional<QJsonArray> RepeatedList::readList(const QByteArray& bytes, qint32 from, qint32& to) {
    std::vector<Record> records;
    std::vector<Member> members;
    records.reserve(records_.size());
    members.reserve(members_.size());
    if (!scan(bytes, from, to, records, members)) {
        forget();
        return std::nullopt;
    }
    const char* now = bytes.constData();
    const char* before = bytes_.constData();

    // What each record takes: its counterpart as it was, the counterpart with new numbers (the
    // members in `patches` from `firstPatch` on), or Qt's reader (no counterpart).
    struct Plan {
        const Record* from = nullptr;
        qint32 firstPatch = 0;
        qint32 patches = 0;
    };
    std::vector<Plan> plans(records.size());
    std::vector<qint32> patches;
    std::size_t unread = 0;
    if (!records_.empty()) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Record& record = records[i];
            Plan& plan = plans[i];
            const Record* old = counterpart(bytes, members, record, i);
            // Equal bytes mean an equal object, so not even the members are compared.
            if (old && sameBytes(now, record.begin, record.end, before, old->begin, old->end)) {
                plan.from = old;
                continue;
            }
            // Members are compared one by one, so the old record needs as many as the new one, and
            // one field for each of them.
            if (old && old->patchable && old->members == record.members) {
                plan.firstPatch = qint32(patches.size());
                bool fits = true;
                for (qint32 j = 0; j < record.members && fits; ++j) {
                    const Member& m = members[std::size_t(record.firstMember + j)];
                    const Member& o = members_[std::size_t(old->firstMember + j)];
                    if (!sameBytes(now, m.keyBegin, m.keyEnd, before, o.keyBegin, o.keyEnd))
                        fits = false;
                    else if (sameBytes(now, m.valueBegin, m.valueEnd, before, o.valueBegin,
                                       o.valueEnd))
                        continue;
                    else if (m.plainKey && (m.kind == Kind::number || m.kind == Kind::literal))
                        patches.push_back(record.firstMember + j);
                    else
                        fits = false;
                }
                if (fits) {
                    plan.from = old;
                    plan.patches = qint32(patches.size()) - plan.firstPatch;
                    continue;
                }
                // Patches gathered before the member that did not fit would otherwise stay in the
                // shared vector, unused by any plan.
                patches.resize(std::size_t(plan.firstPatch));
            }
            ++unread;
        }
    }

    // With most records new (the first answer, another account), one pass of Qt's reader over
    // the whole answer costs less than a call for each.
    if (records_.empty() || unread * 2 > records.size()) {
        QJsonParseError error;
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromRawData(now + from, to - from), &error);
        if (error.error != QJsonParseError::NoError || !document.isArray() ||
            document.array().size() != qsizetype(records.size())) {
            forget();
            return std::nullopt;
        }
        QJsonArray list = document.array();
        for (std::size_t i = 0; i < records.size(); ++i) {
            records[i].object = list.at(qsizetype(i)).toObject();
            // With a key written twice, as in {"a":1,"a":2}, there is one field for two members,
            // and a member no longer stands for a field of its own. Such a record may be reused
            // whole but not patched.
            records[i].patchable = records[i].object.size() == records[i].members;
        }
        keep(bytes, std::move(records), std::move(members));
        return list;
    }

    QJsonArray list;
    const Record* alike = nullptr;
    for (std::size_t i = 0; i < records.size(); ++i) {
        Record& record = records[i];
        const Plan& plan = plans[i];
        bool done = false;
        if (plan.from) {
            // The copy shares its data with the old object until the first write below, which
            // detaches it and leaves the old one as it was.
            record.object = plan.from->object;
            record.patchable = plan.from->patchable;
            done = true;
            // A new number goes into its field by place: looking its key up cost more than
            // writing it.
            const std::vector<qint32>* places = nullptr;
            if (plan.patches > 0) {
                places = &fieldPlaces(*plan.from, alike);
                // The next patched record is likely to have the same keys, and can then take over
                // these places.
                alike = plan.from;
            }
            // Has to follow the call above, which may have just filled in the old record's places.
            // They hold for the new record too, because its keys are the same in the same order.
            record.fieldPlaces = plan.from->fieldPlaces;
            for (qint32 p = 0; p < plan.patches && done; ++p) {
                // Patches index the members of the whole list; taking off firstMember gives the
                // position within the record, which is how the places are indexed.
                const qint32 member = patches[std::size_t(plan.firstPatch + p)];
                const Member& m = members[std::size_t(member)];
                const auto value = valueOf(now + m.valueBegin, m.valueEnd - m.valueBegin);
                const qint32 place = (*places)[std::size_t(member - record.firstMember)];
                if (!value)
                    done = false;
                else if (place >= 0)
                    (record.object.begin() + place).value() = *value;
                else
                    record.object.insert(
                        QLatin1StringView(now + m.keyBegin + 1, m.keyEnd - m.keyBegin - 2), *value);
            }
        }
        // Reached without a counterpart, or when a patch could not be read. In the second case the
        // partly patched object is replaced as a whole.
        if (!done) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(
                QByteArray::fromRawData(now + record.begin, record.end - record.begin), &error);
            if (error.error != QJsonParseError::NoError || !document.isObject()) {
                forget();
                return std::nullopt;
            }
            record.object = document.object();
            record.patchable = record.object.size() == record.members;
        }
        list.append(record.object);
    }
    // Must wait until the loop is over: `plan.from` and `alike` point into the records that this
    // replaces.
    keep(bytes, std::move(records), std::move(members));
    return list;
}

namespace {

// The mutex here guards `list` alone. `used` is read and written under the mutex of KeptLists, so
// that the search for the oldest needs no reader's lock.
struct KeptList {
    QMutex mutex;
    RepeatedList list;
    quint64 used = 0;
};

// `clock` goes up by one with each request, so the smallest `used` marks the reader unused for
// longest.
struct KeptLists {
    QMutex mutex;
    QHash<QByteArray, std::shared_ptr<KeptList>> byRequest;
    quint64 clock = 0;
};

KeptLists& keptLists() {
    // A local static is made on first use, and the language lets just one thread make it.
    static KeptLists kept;
    return kept;
}

} // namespace

// The request is the key that ties an answer to the one before it. Answers to one request are read
// one after another, while those to different requests can be read at the same time.
std::optional<QJsonValue> readRepeated(const QByteArray& request, const QByteArray& bytes) {
    std::shared_ptr<KeptList> kept;
    {
        KeptLists& all = keptLists();
        QMutexLocker lock(&all.mutex);
        auto found = all.byRequest.find(request);
        if (found == all.byRequest.end()) {
            if (all.byRequest.size() >= kMostLists) {
                auto oldest = all.byRequest.begin();
                for (auto it = all.byRequest.begin(); it != all.byRequest.end(); ++it)
                    if (it.value()->used < oldest.value()->used)
                        oldest = it;
                // This drops the table's reference only. A thread still reading with that list
                // holds its own shared pointer, and the list lives until it is done.
                all.byRequest.erase(oldest);
            }
            found = all.byRequest.insert(request, std::make_shared<KeptList>());
        }
        kept = found.value();
        // Stamped under the table's lock, so no other thread can see a new entry with its initial
        // 0 and take it for the oldest.
        kept->used = ++all.clock;
    }
    // The table's lock was released at the end of the block above, so a long read, or waiting for
    // one, does not hold up other requests.
    QMutexLocker lock(&kept->mutex);
    return kept->list.read(bytes);
}

} // namespace json
