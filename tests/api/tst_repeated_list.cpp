// A list read against the answer before must read exactly as Qt reads it alone: same records,
// same numbers, integers still integers, and bytes that are not JSON left to Qt to refuse.

#include "services/api_request.h"
#include "services/api_service.h"
#include "services/repeated_list.h"
#include "support/api_helpers.h"
#include "support/session_fixture.h"
#include "support/sim_backend.h"
#include "support/suite_registry.h"
#include "support/test_support.h"

#include <QCborArray>
#include <QCborValue>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace repeated_list_suite {

using testing::api;

namespace {

// Qt's own reading; an integer and a double of the same value differ in the CBOR form, which
// shares the list's data, so comparing that form tells them apart.
std::optional<QCborValue> qtReading(const QByteArray& bytes) {
    // The error has to be looked at first: a failed parse leaves a null document, which is no
    // array and would pass below for an empty object.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document.isArray() ? QCborValue(QCborArray::fromJsonArray(document.array()))
                              : QCborValue(QCborMap::fromJsonObject(document.object()));
}

// Brings the reader's result into the same CBOR form as qtReading, so that the two can be
// compared. The reader is passed by reference because it carries the previous answer from one call
// to the next. An empty result means it declined the bytes.
std::optional<QCborValue> repeatedReading(json::RepeatedList& reader, const QByteArray& bytes) {
    const std::optional<QJsonValue> value = reader.read(bytes);
    if (!value)
        return std::nullopt;
    return value->isArray() ? QCborValue(QCborArray::fromJsonArray(value->toArray()))
                            : QCborValue(QCborMap::fromJsonObject(value->toObject()));
}

// JSON written with single quotes, for legibility.
QByteArray q(const char* text) {
    // Every single quote is replaced, so the text cannot contain an apostrophe. Backslashes pass
    // through untouched and reach the JSON as escapes.
    return QByteArray(text).replace('\'', '"');
}

QByteArray diagnostic(const std::optional<QCborValue>& value) {
    return value ? value->toDiagnosticNotation().toUtf8() : QByteArray("(nothing)");
}

// Reads `bytes` as the next answer and checks it against Qt's reading of the same bytes.
// `vouched`: the bytes are JSON the reader must take on (else it may leave them to Qt).
void checkNext(json::RepeatedList& reader, const QByteArray& bytes, bool vouched,
               const QByteArray& what) {
    // Qt's verdict on the bytes decides what is allowed. If Qt refuses them, the reader must
    // return nothing. If Qt reads them, the reader may decline only when `vouched` is false, and
    // whatever it does return must match. A failed check leaves this function only, so the calling
    // test carries on unless it asks whether it has failed.
    const auto expected = qtReading(bytes);
    const auto read = repeatedReading(reader, bytes);
    if (!expected) {
        QVERIFY2(!read, what + ": bytes Qt refuses were read as " + diagnostic(read));
        return;
    }
    if (!read) {
        QVERIFY2(!vouched, what + ": a well-formed list was left to Qt");
        return;
    }
    QVERIFY2(read->toCbor() == expected->toCbor(),
             what + "\n read: " + diagnostic(read) + "\n   Qt: " + diagnostic(expected));
}

// Four positions as the back end writes them; `price` and `profit` stand in for the figures a
// poll moves.
QByteArray positions(const QByteArray& price = "1.10012", const QByteArray& profit = "-1.2") {
    // The arguments are spliced in as raw text, so they can be any JSON value, such as `true`, or
    // something malformed, such as `1.`. All four records get the same figures and differ only in
    // their ids, 70 to 73. The keys are written in sorted order, the order in which QJsonObject
    // keeps its members.
    QByteArray out = "[";
    for (int i = 0; i < 4; ++i) {
        if (i)
            out += ',';
        out += q("{'account_id':5002,'current_price':") + price + q(",'id':") +
               QByteArray::number(70 + i) + q(",'open_time':'2026-12-14T09:31:00.000Z','profit':") +
               profit + q(",'side':'BUY','sl':0,'symbol':'EURUSD','volume_lots':0.01}");
    }
    return out + "]";
}

} // namespace

// The same comparison is reached in three ways: chosen pairs of answers, a long random run, and
// real replies from the simulated back end. Only the last needs a session, so it sets one up
// itself and the other two run without it.
class TestRepeatedList : public QObject {
    Q_OBJECT

private slots:
    // Each pair is read in turn by one reader: the second against the first, then the first
    // again against the second.
    void answersReadAsQtReadsThem_data() {
        // The first answer of every row must be well formed, as it is always required to be read.
        // `vouched` speaks of the second only.
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("vouched");

        QTest::newRow("prices moved") << positions() << positions("1.10031", "0.7") << true;
        QTest::newRow("integer becomes a double")
            << positions("1", "2") << positions("1.0", "2.50") << true;
        // The first pair are the largest and smallest qint64; the second lie one step beyond them
        // and no longer fit, so the same field has to change from integer to double.
        QTest::newRow("integers at the edges")
            << positions("9223372036854775807", "-9223372036854775808")
            << positions("9223372036854775808", "-9223372036854775809") << true;
        QTest::newRow("whole numbers written as doubles")
            << positions("-0", "0") << positions("-0.0", "-9223372036854775808.0") << true;
        // Seventeen significant digits are enough to name any double. The longer forms, such as
        // the twenty digits of 0.30000000000000004441, must still round to the same double that Qt
        // arrives at.
        QTest::newRow("seventeen digits and more")
            << positions("0.1", "1.7976931348623157")
            << positions("0.30000000000000004441", "0.1000000000000000055511151231257827") << true;
        QTest::newRow("exponents") << positions("1e2", "1") << positions("1E-2", "2.5e+3") << true;
        QTest::newRow("words") << positions("true", "null") << positions("false", "3") << true;
        QTest::newRow("texts move")
            << positions() << positions().replace("\"BUY\"", "\"SELL\"") << true;
        // The new symbol holds an escaped letter and an escaped quote; taking that quote for the
        // end of the text would break off the value too early.
        QTest::newRow("escaped texts")
            << positions() << positions("2").replace("EURUSD", "EUR\\u00e9\\\"") << true;
        QTest::newRow("key added")
            << positions() << positions("1.2").replace("\"sl\":0", "\"sl\":0,\"tp\":1") << true;
        QTest::newRow("key removed")
            << positions() << positions("1.2").replace("\"sl\":0,", "") << true;
        QTest::newRow("key renamed")
            << positions() << positions("1.2").replace("\"sl\"", "\"stop\"") << true;
        // Two written fields make one member, so a record's count of fields in the text differs
        // from its count in the object.
        QTest::newRow("key written twice")
            << q("[{'id':1,'a':1,'a':2}]") << q("[{'id':1,'a':3,'a':4}]") << true;
        QTest::newRow("key written two ways")
            << q("[{'id':1,'a':1,'\\u0061':2}]") << q("[{'id':1,'a':3,'\\u0061':4}]") << true;
        QTest::newRow("escaped key")
            << q("[{'id':1,'\\u0062':1}]") << q("[{'id':1,'\\u0062':2}]") << true;
        // The brackets inside the texts do not close anything; a scan that counts brackets must
        // skip texts to find where the nested value ends.
        QTest::newRow("nested values") << q("[{'id':1,'tags':[1,']'],'o':{'x':'}'}}]")
                                       << q("[{'id':1,'tags':[1,']',2],'o':{'x':'}'}}]") << true;
        // With record 2 gone, record 3 moves from the third place to the second and its price
        // changes as well. Comparing by place alone would set it against record 2.
        QTest::newRow("a record closed in the middle")
            << q("[{'id':1,'p':1,'s':'a'},{'id':2,'p':2,'s':'b'},{'id':3,'p':3,'s':'c'}]")
            << q("[{'id':1,'p':1.5,'s':'a'},{'id':3,'p':3.5,'s':'c'}]") << true;
        QTest::newRow("a record put in another's place")
            << positions() << positions("1.3").replace(q(",'id':71,"), q(",'id':99,")) << true;
        QTest::newRow("records in another order")
            << q("[{'id':1,'p':1},{'id':2,'p':2},{'id':3,'p':3}]")
            << q("[{'id':3,'p':3.5},{'id':1,'p':1},{'id':2,'p':2}]") << true;
        // A record's fields are not kept in the order of its members.
        QTest::newRow("keys out of order")
            << q("[{'p':1,'id':1,'b':2},{'p':2,'id':2,'b':3}]")
            << q("[{'p':5,'id':1,'b':7},{'p':6,'id':2,'b':8}]") << true;
        QTest::newRow("records of two shapes")
            << q("[{'p':1,'id':1,'b':2},{'z':1,'id':2,'a':3},{'p':1,'id':3,'b':2}]")
            << q("[{'p':5,'id':1,'b':7},{'z':4,'id':2,'a':9},{'p':6,'id':3,'b':1}]") << true;
        // With no ids to match by, the records must still read correctly while the list grows from
        // two to three.
        QTest::newRow("records without ids")
            << q("[{'p':1,'s':'a'},{'p':2,'s':'b'}]")
            << q("[{'p':1.5,'s':'a'},{'p':2,'s':'b'},{'p':3,'s':'c'}]") << true;
        // Each old value is a prefix of the new one: 1 and 15, 'a' and 'ab', [1] and [1,2].
        // Finding the old bytes again is not enough; the value must also end there. The space
        // after `true` is the opposite case, where the value has not changed.
        QTest::newRow("values that begin as the last ones did")
            << q("[{'id':1,'p':1,'s':'a','t':[1],'w':true}]")
            << q("[{'id':1,'p':15,'s':'ab','t':[1,2],'w':true }]") << true;
        QTest::newRow("spaces between everything")
            << q("[{'id':1,'p':1}]") << QByteArray(" [ {\n\t\"id\" : 1 ,\r\n \"p\" : 2 } ] \n")
            << true;
        QTest::newRow("texts beyond ASCII kept") << q("[{'id':1,'name':'Zürich','p':1}]")
                                                 << q("[{'id':1,'name':'Zürich','p':2}]") << true;
        // Starting from an empty list leaves no earlier record to read the next answer against.
        QTest::newRow("empty lists") << QByteArray("[]") << positions() << true;
        QTest::newRow("empty records")
            << QByteArray("[{},{}]") << QByteArray("[{},{\"a\":1}]") << true;
        // A `message` appears between the list and the status, so the envelope changes shape along
        // with the figures.
        QTest::newRow("the back end's envelope")
            << q("{'data':") + positions() + q(",'status':'ok'}")
            << q("{'data':") + positions("1.2", "3") + q(",'message':'x','status':'ok'}") << true;
        QTest::newRow("an envelope with two lists")
            << q("{'a':[{'id':1,'p':1}],'b':[{'id':2,'p':2},{'id':3,'p':3}]}")
            << q("{'a':[{'id':1,'p':5}],'b':[{'id':2,'p':6},{'id':3,'p':3}]}") << true;
        // This is valid JSON which the reader may leave to Qt; if it does read it, it must settle
        // on the same one of the two lists.
        QTest::newRow("an envelope key written twice")
            << q("{'data':[{'id':1}]}") << q("{'data':[{'id':1}],'data':[{'id':3}]}") << false;

        // Not JSON, or not a list of records: Qt refuses it or reads it alone.
        QTest::newRow("a number without its decimals")
            << positions() << positions("1.", "2") << false;
        QTest::newRow("a leading zero") << positions() << positions("01", "2") << false;
        QTest::newRow("a number past a double") << positions() << positions("1e999", "2") << false;
        // Four hundred digits go far past the largest double, about 1.8e308, without any exponent
        // to give it away.
        QTest::newRow("a long number past a double")
            << positions() << positions(QByteArray(400, '9'), "2") << false;
        QTest::newRow("a plus sign") << positions() << positions("+1", "2") << false;
        // Dropping three bytes ends the answer inside the last volume, at `0.0`, with the record
        // and the list both left open.
        QTest::newRow("a cut answer") << positions() << positions("1.2").chopped(3) << false;
        QTest::newRow("something after the list")
            << positions() << positions("1.2") + " x" << false;
        // False does not claim that Qt refuses these bytes. Where Qt turns out to accept them, the
        // reader may still decline, but may not return something different.
        QTest::newRow("a control character in a text")
            << positions() << positions("1.2").replace("BUY", "B\x01Y") << false;
        // The byte 0xff cannot occur anywhere in valid UTF-8.
        QTest::newRow("a broken character in a text")
            << positions() << positions("1.2").replace("BUY", "B\xffY") << false;
        QTest::newRow("a broken escape in a text")
            << positions() << positions("1.2").replace("BUY", "B\\qY") << false;
        QTest::newRow("a broken nested value")
            << q("[{'id':1,'tags':[1,2]}]") << q("[{'id':1,'tags':[1,,2]}]") << false;
        QTest::newRow("a missing comma") << q("[{'id':1,'p':1}]") << q("[{'id':1 'p':2}]") << false;
        QTest::newRow("a list of numbers") << positions() << QByteArray("[1,2,3]") << false;
        QTest::newRow("an object without a list") << positions() << q("{'status':'ok'}") << false;
        QTest::newRow("a byte order mark")
            << positions() << "\xef\xbb\xbf" + positions("2") << false;
    }
    void answersReadAsQtReadsThem() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, vouched);
        // One reader serves all four reads, so each read after the first has an earlier answer
        // behind it.
        json::RepeatedList reader;
        checkNext(reader, first, true, "first");
        checkNext(reader, second, vouched, "second");
        // Required even when the second answer was broken: bytes the reader declined must not keep
        // it from reading the next good list.
        checkNext(reader, first, true, "first again");
        checkNext(reader, second, vouched, "second again");
    }

    // Random edits, one answer after another, as a long day of polls might bring them, each read
    // against the one before and checked against Qt.
    void aLongRunOfEditsReadsAsQtDoes() {
        // The fixed seed gives the same run every time, so the round named in a failure message
        // can be reached again.
        QRandomGenerator random(20261217);
        // Gives 0 to n - 1, so n has to be at least 1; the guards against empty lists below keep
        // to that.
        const auto pick = [&](int n) { return int(random.bounded(n)); };
        const auto number = [&]() -> QByteArray {
            switch (pick(7)) {
            case 0:
                // The random shift spreads the integers over all magnitudes. The sign survives it:
                // a shift of 60 leaves values from -8 to 7.
                return QByteArray::number(qint64(random.generate64()) >> pick(64));
            case 1:
                return QByteArray::number(random.generateDouble() * 2000 - 1000, 'f', pick(12));
            case 2:
                return QByteArray::number(random.generateDouble(), 'g', 17 + pick(4));
            case 3:
                return QByteArray::number(random.generateDouble() * 1e6, 'e', pick(17));
            case 4:
                return pick(2) ? "-0" : "0.0";
            case 5:
                // A whole part followed by one digit repeated 1 to 30 times, such as 42.777, which
                // often has more decimals than a double can hold.
                return QByteArray::number(pick(100)) + "." +
                       QByteArray(pick(30) + 1, '0' + pick(10));
            default:
                return QByteArray::number(pick(3));
            }
        };
        // Both members are raw JSON text, the key with its quotes. Keeping a list of these instead
        // of an object allows repeated keys and any order, which QJsonObject could not represent.
        struct Field {
            QByteArray key;
            QByteArray value;
        };
        const QList<QByteArray> keys{"\"a\"", "\"b\"", "\"c\"", "\"d\"", "\"sym\"", "\"t\""};
        QList<QList<Field>> records;
        int nextId = 1;
        // New records get fresh ids, but later edits may overwrite or remove the id field like any
        // other, so the run also meets repeated ids and records without one.
        const auto newRecord = [&] {
            QList<Field> fields{{"\"id\"", QByteArray::number(nextId++)}};
            for (const QByteArray& key : keys)
                fields.append({key, key == "\"sym\"" ? QByteArray("\"EURUSD\"") : number()});
            return fields;
        };
        for (int i = 0; i < 30; ++i)
            records.append(newRecord());

        json::RepeatedList reader;
        for (int round = 0; round < 600; ++round) {
            // Counts down to zero inclusive, so a round makes between 1 and 40 edits.
            for (int edit = pick(40); edit >= 0; --edit) {
                // Removals can empty the list, and there would then be no record to pick.
                if (records.isEmpty()) {
                    records.append(newRecord());
                    continue;
                }
                // These references hold only until the lists change. The cases that remove, insert
                // or swap records, or change a record's fields, must not use them afterwards.
                QList<Field>& record = records[pick(int(records.size()))];
                Field& field = record[pick(int(record.size()))];
                // Values 7 to 11 fall to the default, so five edits in twelve simply change a
                // figure, as an ordinary poll would.
                switch (pick(12)) {
                case 0:
                    records.removeAt(pick(int(records.size())));
                    break;
                case 1:
                    records.insert(pick(int(records.size()) + 1), newRecord());
                    break;
                case 2:
                    records.swapItemsAt(pick(int(records.size())), pick(int(records.size())));
                    break;
                case 3:
                    field.value = pick(2) ? QByteArray("\"GBPUSD\"") : QByteArray("null");
                    break;
                case 4:
                    // The key may already be in the record, which is how keys written twice come
                    // about.
                    record.append({keys[pick(int(keys.size()))], number()});
                    break;
                case 5:
                    // The last field is kept so that a record is never empty, as the pick of a
                    // field above relies on.
                    if (record.size() > 1)
                        record.removeAt(pick(int(record.size())));
                    break;
                case 6:
                    field.value = "[" + number() + ",{\"x\":\"]\"}]";
                    break;
                default:
                    field.value = number();
                    break;
                }
            }
            QByteArray text = pick(2) ? "[" : q("{'status':'ok','data':[");
            // Noted before any record is added, so that the end of the text closes what its
            // beginning opened.
            const bool enveloped = text.startsWith('{');
            for (qsizetype i = 0; i < records.size(); ++i) {
                text += i ? (pick(5) ? "," : " ,\n ") : "";
                text += '{';
                for (qsizetype j = 0; j < records[i].size(); ++j)
                    text += (j ? "," : "") + records[i][j].key + ':' + records[i][j].value;
                text += '}';
            }
            text += enveloped ? "]}" : "]";
            // About one answer in twenty has a byte overwritten. That may still leave valid JSON,
            // for instance when a digit turns into 1, so such an answer is only not vouched for
            // and Qt decides. The damage is done to the text, not to `records`, so the next round
            // starts from a sound list.
            const bool broken = pick(20) == 0;
            if (broken)
                text[pick(int(text.size()))] = "x,{}[]\":1"[pick(9)];
            checkNext(reader, text, !broken, "round " + QByteArray::number(round));
            // Stops at the first round that fails; the later ones would build on a reader already
            // known to have gone wrong.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Over the wire: the stand-in's list of positions, polled again and again while its market
    // moves, reads as Qt reads each answer's bytes.
    void polledPositionsReadAsTheirBytes() {
        QStandardPaths::setTestModeEnabled(true);
        auto sim = testing::startBackend(11);
        QVERIFY(sim->isRunning());
        testing::useBackend(*sim);
        const QJsonObject user = sim->createUser();
        qint64 accountId = 0;
        // Takes the first account that is not a wallet; once `accountId` is set, later ones are
        // passed over.
        for (const QJsonValue& a : user.value("accounts").toArray())
            if (a.toObject().value("type").toString() != "wallet" && !accountId)
                accountId = a.toObject().value("id").toInteger();
        QVERIFY(accountId > 0);
        api().setToken(user.value("token").toString());
        // Long enough to be read against the answer before.
        for (int i = 0; i < 120; ++i)
            QVERIFY(testing::await(api().openTrade(accountId, i % 2 ? "EURUSD" : "XAUUSD",
                                                   i % 3 ? "BUY" : "SELL", 0.01, std::nullopt,
                                                   std::nullopt)));
        // The request is sent through the client itself because the test needs the reply's raw
        // bytes beside its parsed form.
        const ApiRequest read = ApiRequest::get(QStringLiteral("/trades/open"))
                                    .query(QStringLiteral("accountId"), accountId);
        QByteArray before;
        // The price set at the end of each turn shows in the next answer: 1.101 after the first
        // poll, 1.102 after the second. It touches the EURUSD half of the positions.
        for (int poll = 0; poll < 4; ++poll) {
            const auto answered = testing::await(api().mainClient().sendShared(read));
            QVERIFY(answered && answered->isDelivered());
            const ApiReply& reply = *answered;
            // With 120 positions this asks for a little over 136 bytes each. It makes sure the
            // answer is a long one, whatever the back end writes per record.
            QVERIFY(reply.body.raw.size() > 16 * 1024);
            // An unchanged answer would show nothing about reading one list against a different
            // one.
            QVERIFY(reply.body.raw != before);
            QCOMPARE(reply.body.json, QJsonDocument::fromJson(reply.body.raw).object());
            // Two empty objects would also compare equal above, so the count proves that the
            // positions were really there.
            QCOMPARE(reply.body.json.toObject().value("data").toArray().size(), 120);
            before = reply.body.raw;
            // The prices must move for the next answer to differ.
            sim->setPrice("EURUSD", 1.1 + 0.001 * (poll + 1));
            sim->advance(1.5);
        }
        // Runs before the back end stops, so that the shared api() does not keep this user's token
        // for whatever comes next.
        api().clearToken();
        testing::stopBackend(sim);
    }
};

BRENVOX_TEST_MAIN(TestRepeatedList)

} // namespace repeated_list_suite

#include "tst_repeated_list.moc"
