// Feeds arbitrary bytes to the terminal's record readers as a server answer: every reader of
// the lenient family and every record kind is run over every object of the decoded answer, down
// to a few levels. A figure that comes out must lie within the bound of its kind (json::bounds);
// anything the sanitizers see is a fault.

#include "services/json_util.h"
#include "services/records.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

enum class Kind { number, price, volume, money };

void check(std::optional<double> value, Kind kind = Kind::number) {
    if (!value)
        return;
    const double x = *value;
    const bool inBound = kind == Kind::price    ? json::isPrice(x)
                         : kind == Kind::volume ? json::isVolume(x)
                         : kind == Kind::money  ? json::isMoney(x)
                                                : std::fabs(x) <= json::bounds::maxMagnitude;
    if (!inBound)
        std::abort();
}

void readRecord(const QJsonObject& r) {
    for (auto it = r.begin(); it != r.end(); ++it) {
        const QJsonValue v = it.value();
        check(json::toNumber(v));
        check(json::toPrice(v), Kind::price);
        check(json::toQuotePrice(v, 1.0, it.key()), Kind::price);
        check(json::toVolume(v), Kind::volume);
        check(json::toMoney(v), Kind::money);
        (void)json::toRawNumber(v);
        (void)json::toInteger(v);
        (void)json::toText(v);
        (void)json::toIdText(v);
        (void)json::objectList(v);
        (void)json::shownText(json::toText(v).value_or(QString()));
    }
    (void)records::openTrade::id(r);
    (void)records::openTrade::symbol(r);
    (void)records::openTrade::side(r);
    check(records::openTrade::volume(r), Kind::volume);
    check(records::openTrade::openPrice(r), Kind::price);
    check(records::openTrade::sl(r), Kind::price);
    check(records::openTrade::profit(r), Kind::money);
    (void)records::openTrade::openTime(r);
    (void)records::pendingOrder::id(r);
    (void)records::pendingOrder::kind(r);
    check(records::pendingOrder::entryPrice(r), Kind::price);
    (void)records::closedTrade::closeTime(r);
    check(records::closedTrade::pnl(r), Kind::money);
    check(records::quote::bid(r), Kind::price);
    check(records::quote::ask(r), Kind::price);
    (void)records::candle::time(r);
    check(records::candle::close(r), Kind::price);
    (void)records::alert::id(r);
    check(records::alert::targetPrice(r), Kind::price);
    (void)records::account::id(r);
    (void)records::account::number(r);
    (void)records::account::typeCode(r);
    check(records::account::balance(r), Kind::money);
    check(records::overview::equity(r), Kind::money);
}

// Real answers wrap their records in envelopes ({"data": [...]}, quotes keyed by symbol): every
// object down to a few levels is read as a record, so the seeds' records reach the readers.
void readNested(const QJsonValue& value, int depth) {
    if (depth > 4)
        return;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        readRecord(object);
        for (const QJsonValue& v : object)
            readNested(v, depth + 1);
    } else if (value.isArray()) {
        for (const QJsonValue& v : value.toArray())
            readNested(v, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The readers warn of every price they refuse for a jump, and real answers hold plenty
    // (balances, gold, bitcoin): the warnings would bury libFuzzer's own lines. Faults still
    // show: the target aborts and the sanitizers report on their own.
    QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    readNested(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), 0);
    return 0;
}
