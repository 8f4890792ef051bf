// The desktop updater's files: the release manifest "/win/latest.json" and the installer
// "/win/Brenvox-Setup.exe" (a generated file of a chosen size, served at a chosen pace). Tests
// reshape both through "/control/update".

#include "api_error.h"
#include "server.h"

#include <QCryptographicHash>
#include <QJsonDocument>

#include <chrono>
#include <mutex>
#include <thread>

namespace sim {

namespace {

struct UpdateFiles {
    std::mutex mutex;
    // Unset: the default manifest (version 0.0.0 with the installer's address and checksum).
    std::optional<QJsonObject> manifest;
    std::optional<QByteArray> rawManifest; // served as it is, with rawType
    std::string rawType = "application/json";
    qint64 size = 64 * 1024;
    int chunk = 64 * 1024;
    int chunkDelayMs = 0;
    std::string redirect; // the installer answers 302 to this address when set
    QByteArray body;      // generated for `size`
    QString sha256;

    void generate() {
        body.resize(size);
        quint32 state = 0x9E3779B9u;
        for (qint64 i = 0; i < size; ++i) {
            state = state * 1664525u + 1013904223u;
            body[i] = char(state >> 24);
        }
        sha256 =
            QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    }
};

std::string hostOf(const httplib::Request& req) {
    const std::string host = req.get_header_value("Host");
    return host.empty() ? "127.0.0.1" : host;
}

} // namespace

void registerUpdateRoutes(SimServer& server) {
    auto files = std::make_shared<UpdateFiles>();
    files->generate();

    server.raw("/win/latest.json", [files](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(files->mutex);
        res.status = 200;
        if (files->rawManifest) {
            res.set_content(files->rawManifest->toStdString(), files->rawType);
            return;
        }
        QJsonObject manifest = files->manifest.value_or(QJsonObject{
            {"version", "0.0.0"},
            {"url", QString::fromStdString("http://" + hostOf(req) + "/win/Brenvox-Setup.exe")},
            {"sha256", files->sha256},
            {"notes", ""},
            {"mandatory", false}});
        res.set_content(QJsonDocument(manifest).toJson(QJsonDocument::Compact).toStdString(),
                        "application/json");
    });

    server.raw("/win/Brenvox-Setup.exe", [files](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(files->mutex);
        if (!files->redirect.empty()) {
            res.set_redirect(files->redirect, 302);
            return;
        }
        const QByteArray body = files->body;
        const int chunk = std::max(1, files->chunk);
        const int delayMs = files->chunkDelayMs;
        res.status = 200;
        res.set_content_provider(
            size_t(body.size()), "application/octet-stream",
            [body, chunk, delayMs](size_t offset, size_t length, httplib::DataSink& sink) {
                if (delayMs > 0 && offset > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                const size_t n = std::min(length, size_t(chunk));
                return sink.write(body.constData() + offset, n);
            });
    });

    if (!server.config().control)
        return;
    // {"manifest": {...}} replaces the manifest ({"manifest": null} brings the default back);
    // {"raw": "...", "contentType": "..."} serves a body as it is; "size", "chunk" and
    // "chunkDelayMs" shape the installer; "redirect" makes it answer 302. The answer tells the
    // installer's checksum.
    server.control("POST", "/update", [files](Context& ctx) {
        std::lock_guard lock(files->mutex);
        const QJsonObject& b = ctx.body;
        if (b.contains("manifest")) {
            files->rawManifest.reset();
            if (b.value("manifest").isObject())
                files->manifest = b.value("manifest").toObject();
            else
                files->manifest.reset();
        }
        if (b.contains("raw")) {
            files->rawManifest = b.value("raw").toString().toUtf8();
            files->rawType = b.value("contentType").toString("application/json").toStdString();
        }
        const auto whole = [&](const char* key, qint64 low, qint64 high) -> std::optional<qint64> {
            if (!b.contains(key))
                return std::nullopt;
            const double v = b.value(key).toDouble(-1);
            if (!(v >= double(low) && v <= double(high)) || v != double(qint64(v)))
                throw ApiError(400, QStringLiteral("%1 out of range").arg(key));
            return qint64(v);
        };
        if (const auto size = whole("size", 0, 512LL * 1024 * 1024)) {
            files->size = *size;
            files->generate();
        }
        if (const auto chunk = whole("chunk", 1, 16 * 1024 * 1024))
            files->chunk = int(*chunk);
        if (const auto delay = whole("chunkDelayMs", 0, 60000))
            files->chunkDelayMs = int(*delay);
        if (b.contains("redirect"))
            files->redirect = b.value("redirect").toString().toStdString();
        return Reply::ok(QJsonObject{{"sha256", files->sha256}, {"size", files->size}});
    });
}

} // namespace sim
