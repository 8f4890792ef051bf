// Feeds arbitrary bytes to the terminal's record readers as a server answer: every reader of
// the lenient family and every record kind is run over the decoded object and over each object
// in it. A price that comes out must be finite and above 0; a number, finite; anything the
// sanitizers see is a fault.

#include "services/json_util.h"
#include "services/records.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(std::optional<double> number, bool price = false) {
    if (number && (!std::isfinite(*number) || (price && !(*number > 0))))
        std::abort();
}

void readRecord(const QJsonObject& r) {
    for (auto it = r.begin(); it != r.end(); ++it) {
        const QJsonValue v = it.value();
        check(json::toNumber(v));
        check(json::toPrice(v), true);
        check(json::toQuotePrice(v, 1.0, it.key()), true);
        (void)json::toInteger(v);
        (void)json::toText(v);
        (void)json::toIdText(v);
        (void)json::objectList(v);
        (void)json::shownText(json::toText(v).value_or(QString()));
    }
    (void)records::openTrade::id(r);
    (void)records::openTrade::symbol(r);
    (void)records::openTrade::side(r);
    check(records::openTrade::volume(r));
    check(records::openTrade::openPrice(r));
    check(records::openTrade::profit(r));
    (void)records::openTrade::openTime(r);
    (void)records::pendingOrder::id(r);
    (void)records::pendingOrder::kind(r);
    check(records::pendingOrder::entryPrice(r));
    (void)records::closedTrade::closeTime(r);
    check(records::closedTrade::pnl(r));
    check(records::quote::bid(r), true);
    check(records::quote::ask(r), true);
    (void)records::candle::time(r);
    check(records::candle::close(r));
    (void)records::alert::id(r);
    check(records::alert::targetPrice(r));
    (void)records::account::id(r);
    (void)records::account::number(r);
    (void)records::account::typeCode(r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QJsonArray items = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
    if (doc.isObject())
        for (const QJsonValue& v : doc.object())
            items.append(v);
    for (const QJsonValue& item : items)
        if (item.isObject())
            readRecord(item.toObject());
    return 0;
}
