#include "screens/profile/kyc_verification.h"

#include "app/translations.h"
#include "services/action_keys.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/api_request.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace kyc {

bool isVerified(const QString& status) {
    return status == QLatin1String("VERIFIED") || status == QLatin1String("APPROVED");
}

bool isPending(const QString& status) {
    return status == QLatin1String("PENDING");
}

StatusLine statusLine(const QString& status, int level) {
    if (isVerified(status))
        return {level >= 2 ? QStringLiteral("Fully Verified") : QStringLiteral("Verified"),
                Tone::positive};
    if (isPending(status))
        return {i18n::tr("pending_review"), Tone::pending};
    return {i18n::tr("not_verified"), Tone::negative};
}

int stepsComplete(int level) {
    return 1 + (level >= 1 ? 1 : 0) + (level >= 2 ? 1 : 0);
}

int readLevel(const QJsonValue& level) {
    constexpr double maxLevel = std::numeric_limits<int>::max();
    if (level.isDouble()) {
        const double v = level.toDouble();
        return std::isfinite(v) && v >= 0 && v <= maxLevel && std::floor(v) == v ? int(v) : 0;
    }
    if (level.isString()) {
        bool ok = false;
        const int v = level.toString().trimmed().toInt(&ok);
        return ok && v >= 0 ? v : 0;
    }
    return 0;
}

StatusRead readStatusReply(const ApiReply& reply) {
    if (!reply.isDelivered() || !reply.isObject())
        return {};
    const QJsonObject body = reply.object();
    if (body.value(QStringLiteral("status")) != QJsonValue(QStringLiteral("ok")))
        return {StatusRead::Outcome::ignored, {}, 0};
    const QJsonValue data = body.value(QStringLiteral("data"));
    if (!data.isObject())
        return {};
    const QJsonObject record = data.toObject();
    const QJsonValue status = record.value(QStringLiteral("status"));
    QString text = QStringLiteral("NOT_SUBMITTED");
    if (status.isString())
        text = status.toString();
    else if (status.isDouble() || status.isBool())
        text = status.toVariant().toString();
    return {StatusRead::Outcome::applied, text, readLevel(record.value(QStringLiteral("level")))};
}

QString documentFileName(const QString& path) {
    return QFileInfo(path).fileName();
}

namespace {

// A quoted header parameter may not hold '"' or line breaks; they are percent-encoded, as
// browsers send file names.
QByteArray quotedName(const QString& name) {
    QByteArray bytes = name.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

QHttpPart textPart(const char* name, const QByteArray& value) {
    QHttpPart part;
    part.setRawHeader("Content-Disposition", QByteArray("form-data; name=\"") + name + '"');
    part.setBody(value);
    return part;
}

} // namespace

QHttpMultiPart* buildForm(qint64 userId, int level, const QString& path, QString* error) {
    auto* file = new QFile(path);
    if (QFileInfo(path).isDir() || !file->open(QIODevice::ReadOnly)) {
        if (error)
            *error = QFileInfo(path).isDir() ? QStringLiteral("Not a file: %1").arg(path)
                                             : file->errorString();
        delete file;
        return nullptr;
    }
    if (file->size() > maxDocumentBytes) {
        if (error)
            *error = QStringLiteral("File too large (10 MB at most)");
        delete file;
        return nullptr;
    }
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(textPart("userId", QByteArray::number(userId)));
    form->append(textPart("level", QByteArray::number(level)));
    QHttpPart document;
    document.setRawHeader("Content-Disposition", "form-data; name=\"document\"; filename=" +
                                                     quotedName(documentFileName(path)));
    document.setRawHeader("Content-Type", "application/octet-stream");
    document.setBodyDevice(file);
    file->setParent(form);
    form->append(document);
    return form;
}

UploadResult readUploadReply(const ApiReply& reply) {
    if (isDone(reply))
        return {true, {}, false, {}};
    UploadResult result;
    // A 2xx that is not the back end's answer (a page, an empty body, a plain "OK", a 204) may
    // come from anything between the terminal and the back end: it proves nothing either way.
    result.unknown = !isNotCarriedOut(reply);
    if (const auto text = errorTextOf(reply.body); text && !text->isEmpty())
        result.error = *text;
    else if (!reply.description.isEmpty())
        result.error = reply.description;
    else
        result.error = QStringLiteral("The server did not accept the document");
    return result;
}

QCoro::Task<StatusRead> fetchStatus(ApiClient& client, qint64 userId) {
    const ApiReply reply = co_await client.send(
        ApiRequest::get(QStringLiteral("/kyc/status")).query("userId", userId));
    co_return readStatusReply(reply);
}

QString uploadContent(int level, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    // The name goes into the form as well, so a copy under another name is another request.
    return QStringLiteral("kyc-upload level=%1 sha256=%2 name=%3")
        .arg(level)
        .arg(QString::fromLatin1(hash.result().toHex()), documentFileName(path));
}

namespace {

// One send of the upload with its key: the form is built afresh from the file each time, with a
// boundary that follows from the content, so that the back end sees the very same request again.
std::optional<QCoro::Task<ApiReply>> sendUpload(ApiClient& client, qint64 userId, int level,
                                                const QString& path, const QString& content,
                                                const QByteArray& key, QString* error) {
    QHttpMultiPart* form = buildForm(userId, level, path, error);
    if (!form)
        return std::nullopt;
    QNetworkRequest request =
        client.newRequest(client.urlFor(ApiRequest::post(QStringLiteral("/kyc/submit"))));
    if (!key.isEmpty()) {
        request.setRawHeader("Idempotency-Key", key);
        form->setBoundary(
            "brenvox-" +
            QCryptographicHash::hash(content.toUtf8(), QCryptographicHash::Sha256).toHex());
    }
    return client.send(std::move(request), "POST", form);
}

} // namespace

QCoro::Task<UploadResult> submitDocument(ApiClient& client, qint64 userId, int level,
                                         QString path) {
    QString error;
    const QString content = uploadContent(level, path);
    // Without its bytes the file cannot be uploaded either; buildForm says why.
    const QByteArray key =
        content.isEmpty() ? QByteArray() : ActionKeys::instance().begin(content).key;
    auto pending = sendUpload(client, userId, level, path, content, key, &error);
    if (!pending) {
        if (!key.isEmpty())
            ActionKeys::instance().answered(key, ApiReply::httpError(400, {}, error), {});
        co_return UploadResult{false, error, false, {}};
    }
    const ApiReply reply = co_await std::move(*pending);
    if (!key.isEmpty()) {
        // While the outcome is unknown the same upload goes out again, with the credential of
        // the first send; another session's client does not carry it.
        const QByteArray credential = client.newRequest(QUrl()).rawHeader("Authorization");
        QPointer<ApiClient> sender(&client);
        ActionKeys::instance().answered(
            key, reply,
            [sender, userId, level, path, content, key,
             credential]() -> std::optional<QCoro::Task<ApiReply>> {
                if (!sender || sender->newRequest(QUrl()).rawHeader("Authorization") != credential)
                    return std::nullopt;
                QString ignored;
                return sendUpload(*sender, userId, level, path, content, key, &ignored);
            });
    }
    UploadResult result = readUploadReply(reply);
    result.key = key;
    co_return result;
}

} // namespace kyc
