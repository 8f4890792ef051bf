// Feeds a run of answers (the input cut at each 0xFF byte, which UTF-8 never holds) to one
// reader of repeated lists, each read against the one before. Every answer must read exactly as
// Qt's reader reads it alone, integers as integers, and bytes Qt refuses must not read at all.

#include "services/repeated_list.h"

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray cborOf(const QJsonDocument& document) {
    return document.isArray() ? QCborValue(QCborArray::fromJsonArray(document.array())).toCbor()
                              : QCborValue(QCborMap::fromJsonObject(document.object())).toCbor();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    json::RepeatedList reader;
    for (const QByteArray& answer : input.split('\xff')) {
        QJsonParseError error;
        const QJsonDocument expected = QJsonDocument::fromJson(answer, &error);
        const std::optional<QJsonValue> read = reader.read(answer);
        if (!read)
            continue;
        if (error.error != QJsonParseError::NoError)
            std::abort(); // read what Qt refuses
        const QJsonDocument got =
            read->isArray() ? QJsonDocument(read->toArray()) : QJsonDocument(read->toObject());
        if (cborOf(got) != cborOf(expected))
            std::abort(); // read otherwise than Qt
    }
    return 0;
}
