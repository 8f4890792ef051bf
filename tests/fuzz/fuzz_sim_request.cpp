// Feeds arbitrary bytes to the stand-in back end's request readers the way a route meets them:
// a JSON body whose every key is read as a number, an integer, a text and an id, and the same
// for path segments and query values. Any answer but ApiError (400) is a fault, and so is any
// undefined behaviour the sanitizers see.

#include "api_error.h"
#include "json_util.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace sim;

namespace {

template <class F> void refusedOr(F&& read) {
    try {
        read();
    } catch (const ApiError& e) {
        if (e.status() != 400)
            std::abort();
    }
}

void readAllWays(const QJsonObject& body, const QString& key) {
    refusedOr([&] {
        if (const auto d = optNumber(body, key); d && !std::isfinite(*d))
            std::abort();
    });
    refusedOr([&] {
        if (const auto n = optInteger(body, key);
            n && (*n > kMaxRequestInteger || *n < -kMaxRequestInteger))
            std::abort();
    });
    refusedOr([&] { (void)optInteger(body, key, 0, 599); });
    refusedOr([&] { (void)optText(body, key); });
    refusedOr([&] { (void)requireText(body, key); });
    refusedOr([&] { (void)parseId(optText(body, key).value_or(QString()), key); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Path segments and query values arrive as raw text.
    refusedOr([&] { (void)parseId(QString::fromUtf8(bytes), QStringLiteral("id")); });
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return 0;
    const QJsonObject body = doc.object();
    for (auto it = body.begin(); it != body.end(); ++it)
        readAllWays(body, it.key());
    readAllWays(body, QStringLiteral("tradeId"));
    return 0;
}
