#include "services/update_service.h"

#include "platform/app_version.h"
#include "platform/backend_settings.h"

#include <QCoro/QCoroNetworkReply>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>

namespace {

constexpr int kCheckTimeoutMs = 10000;

// "Any value, turned into text": texts as they are, numbers and booleans written out.
std::optional<QString> textOf(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return std::nullopt;
    }
}

} // namespace

UpdateCheckResult UpdateCheckResult::error(const QString& currentVersion, const QString& message) {
    UpdateCheckResult r;
    r.currentVersion = currentVersion;
    r.errorMessage = message;
    return r;
}

UpdateService& UpdateService::instance() {
    static UpdateService service;
    return service;
}

QString UpdateService::currentVersion() {
    if (!cachedVersion_)
        cachedVersion_ = platform::appVersion();
    return *cachedVersion_;
}

void UpdateService::guardRedirects(QNetworkReply* reply) {
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& to) {
        if (isAllowedAddress(to)) {
            emit reply->redirectAllowed();
            return;
        }
        reply->setProperty("brenvoxRedirectRefused", true);
        qWarning().noquote() << "[update_service] redirect refused:" << loggable(to);
        reply->abort();
    });
}

bool UpdateService::redirectWasRefused(const QNetworkReply* reply) {
    return reply->property("brenvoxRedirectRefused").toBool();
}

QString UpdateService::redirectRefusedText() {
    return QStringLiteral("Redirect to an untrusted address refused.");
}

int UpdateService::compareVersions(const QString& a, const QString& b) {
    const auto pieces = [](const QString& text) {
        const QString core = text.section(QLatin1Char('+'), 0, 0);
        QList<qint64> out;
        for (const QString& piece : core.split(QLatin1Char('.'))) {
            bool ok = false;
            const qint64 v = piece.toLongLong(&ok);
            out.append(ok ? v : 0);
        }
        return out;
    };
    const QList<qint64> x = pieces(a);
    const QList<qint64> y = pieces(b);
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qint64 l = i < x.size() ? x[i] : 0;
        const qint64 r = i < y.size() ? y[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool UpdateService::isNewer(const QString& latest, const QString& current) {
    return compareVersions(latest, current) > 0;
}

bool UpdateService::isAllowedAddress(const QUrl& url) {
    if (!platform::BackendSettings::isAcceptableUrl(url))
        return false;
    const platform::BackendSettings& settings = platform::BackendSettings::current();
    const QString host = url.host();
    const QString backendHost = QUrl(settings.baseUrl).host();
    if (!backendHost.isEmpty() && host.compare(backendHost, Qt::CaseInsensitive) == 0)
        return true;
    return !settings.updateDownloadHost.isEmpty() &&
           host.compare(settings.updateDownloadHost, Qt::CaseInsensitive) == 0;
}

QString UpdateService::installerFileName(const std::optional<QString>& version) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9.+-]{1,32}$"));
    QString name = version.value_or(QString());
    // "." or ".." alone, or any other text that is not a plain version, must not reach the path.
    if (!plain.match(name).hasMatch() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("latest");
    return QStringLiteral("Brenvox-Setup-%1.exe").arg(name);
}

QString UpdateService::loggable(const QUrl& url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

QCoro::Task<UpdateCheckResult> UpdateService::checkForUpdates() {
    const QString current = currentVersion();
    const QUrl address(platform::BackendSettings::current().updateManifestUrl);
    if (!isAllowedAddress(address))
        co_return UpdateCheckResult::error(current, QStringLiteral("Update address not allowed."));

    QNetworkRequest request(address);
    request.setTransferTimeout(kCheckTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = network_.get(request);
    guardRedirects(reply);
    co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(3 * kCheckTimeoutMs));
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    if (redirectWasRefused(reply))
        co_return UpdateCheckResult::error(current, redirectRefusedText());
    if (!reply->isFinished()) {
        reply->abort();
        co_return UpdateCheckResult::error(current, QStringLiteral("Network error."));
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        const QString message = reply->errorString();
        co_return UpdateCheckResult::error(
            current, message.isEmpty() ? QStringLiteral("Network error.") : message);
    }
    const QByteArray body = reply->readAll();
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (status != 200 || parseError.error != QJsonParseError::NoError || !doc.isObject())
        co_return UpdateCheckResult::error(
            current, QStringLiteral("Unexpected response (status %1).").arg(status));

    const QJsonObject manifest = doc.object();
    const QString version =
        textOf(manifest.value(QLatin1String("version"))).value_or(QString()).trimmed();
    if (version.isEmpty())
        co_return UpdateCheckResult::error(current,
                                           QStringLiteral("Manifest missing \"version\"."));
    UpdateCheckResult result;
    result.currentVersion = current;
    result.latestVersion = version;
    const QString url = textOf(manifest.value(QLatin1String("url"))).value_or(QString()).trimmed();
    if (!url.isEmpty()) {
        const QUrl download(url, QUrl::StrictMode);
        if (isAllowedAddress(download))
            result.downloadUrl = url;
        else
            qWarning().noquote() << "[update_service] the manifest's installer address is not "
                                    "allowed and is ignored:"
                                 << loggable(download);
    }
    result.notes = textOf(manifest.value(QLatin1String("notes")));
    if (const auto sha = textOf(manifest.value(QLatin1String("sha256"))))
        result.sha256 = sha->trimmed();
    const QJsonValue mandatory = manifest.value(QLatin1String("mandatory"));
    result.mandatory = mandatory.isBool() && mandatory.toBool();
    result.hasUpdate = isNewer(version, current);
    co_return result;
}
