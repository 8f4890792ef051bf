/*
 * Asks the back end for a release manifest, decides whether it announces a newer version, and
 * streams an installer to disk on a separate thread. Both kinds of request hold their redirects to
 * the allowed hosts through guardRedirects, which marks a refused reply so that its end can be
 * told from an ordinary abort. Once start has handed the worker over, its state is touched only on
 * the transfer's thread, and results come back as queued calls. complete accepts the first outcome
 * and ignores later ones, so finished is emitted once.
 */
#include "services/update_service.h"

#include "platform/app_version.h"
#include "platform/backend_settings.h"

#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kCheckTimeoutMs = 10000;
// 900,000 ms, or 15 minutes, without a byte arriving.
constexpr int kDownloadIdleLimitMs = 900 * 1000;
// The slowest a download may go on average before it is given up, and the time allowed on top.
constexpr qint64 kDownloadFloorBytesPerSecond = 16 * 1024;
constexpr qint64 kDownloadBaseLimitMs = 120 * 1000;

// "Any value, turned into text": texts as they are, numbers and booleans written out.
std::optional<QString> textOf(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // Seventeen significant digits bring any double back exactly, and the g format drops
        // trailing zeros, so a version given as the number 2 becomes "2".
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null and undefined end here, so a missing key and an explicit null look the same to the
    // manifest check.
    default:
        return std::nullopt;
    }
}

} // namespace

// hasUpdate stays false and latestVersion unset, so a failed check cannot look like an available
// update.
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

// Reads the hosts from the settings at the moment of the call; the installer transfer passes its
// own copy instead because it runs on another thread.
void UpdateService::guardRedirects(QNetworkReply* reply) {
    guardRedirects(reply, allowedHosts());
}

void UpdateService::guardRedirects(QNetworkReply* reply, const UpdateHosts& hosts) {
    // Under the user-verified policy Qt holds the redirect until redirectAllowed is emitted, so
    // each path must either emit it or abort. The hosts are captured by value because the handler
    // outlives this call.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, hosts](const QUrl& to) {
        if (isAllowedAddress(to, hosts)) {
            emit reply->redirectAllowed();
            return;
        }
        // Set before the abort, because abort can emit finished before it returns and the handlers
        // of that signal ask redirectWasRefused.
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

// Pieces are compared as numbers, not as text: "1.10.0+7" against "1.9" gives 1, 10, 0 against 1,
// 9, and 10 > 9 returns 1. A piece such as "2-beta" is no integer, so "1.2-beta" ranks as 1.0.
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
        // The shorter version is filled up with zeros, so "1.2" and "1.2.0" are equal.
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

UpdateHosts UpdateService::allowedHosts() {
    const platform::BackendSettings& settings = platform::BackendSettings::current();
    // A base address that does not parse gives an empty host, which isAllowedAddress skips.
    return {QUrl(settings.baseUrl).host(), settings.updateDownloadHost};
}

bool UpdateService::isAllowedAddress(const QUrl& url) {
    return isAllowedAddress(url, allowedHosts());
}

bool UpdateService::isAllowedAddress(const QUrl& url, const UpdateHosts& hosts) {
    if (!platform::BackendSettings::isAcceptableUrl(url))
        return false;
    const QString host = url.host();
    // An empty configured host must be skipped, or an address without a host would match it. The
    // whole name has to match apart from case: "files.example.com" does not pass for
    // "example.com".
    if (!hosts.backendHost.isEmpty() && host.compare(hosts.backendHost, Qt::CaseInsensitive) == 0)
        return true;
    return !hosts.downloadHost.isEmpty() &&
           host.compare(hosts.downloadHost, Qt::CaseInsensitive) == 0;
}

QString UpdateService::installerFileName(const std::optional<QString>& version) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9.+-]{1,32}$"));
    QString name = version.value_or(QString());
    // "." or ".." alone, or any other text that is not a plain version, must not reach the path.
    if (!plain.match(name).hasMatch() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("latest");
    // "1.4.2" is kept as it is, while "../x" fails the pattern on its slash, and a missing version
    // fails it as empty text; both of those give "latest".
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
    // This limit starts again whenever bytes arrive, so it bounds silence only; the wait below
    // bounds the whole request at 3 × 10,000 ms, or 30 seconds.
    request.setTransferTimeout(kCheckTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = network_.get(request);
    guardRedirects(reply);
    co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(3 * kCheckTimeoutMs));
    // Every return from here on releases the reply. It is deleted later, not at once, because the
    // coroutine may have been resumed from one of the reply's own signals.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    // Asked first: the refusal aborted the reply, which would otherwise be reported below as a
    // plain network error.
    if (redirectWasRefused(reply))
        co_return UpdateCheckResult::error(current, redirectRefusedText());
    // Still running here means that the 30 seconds ran out.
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
    // Statuses such as 404 have already left above as reply errors; the status test here stops
    // answers like 204 that Qt does not count as errors.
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
        // Strict parsing leaves a malformed address invalid and without a host instead of
        // repairing it, so it fails the host rule. The check still goes on: a result can have
        // hasUpdate set and no downloadUrl.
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
    // Only the JSON value true counts; the text "true" or the number 1 leaves the update optional.
    const QJsonValue mandatory = manifest.value(QLatin1String("mandatory"));
    result.mandatory = mandatory.isBool() && mandatory.toBool();
    result.hasUpdate = isNewer(version, current);
    co_return result;
}

// ---- installer transfer ----------------------------------------------------------------------

namespace {

// The transfer's side on its own thread: the connection, the reply, the file and the checksum.
class TransferWorker : public QObject {
public:
    ~TransferWorker() override {
        // Torn down mid-way: the reply must not report into a half-destroyed worker.
        if (reply) {
            reply->disconnect(this);
            reply->abort();
        }
    }

    // Null before the request is made and again once it has ended, so a late cancel finds nothing
    // to abort.
    QPointer<QNetworkReply> reply;
    QFile* file = nullptr;
    QCryptographicHash hash{QCryptographicHash::Sha256};
    // This flag and the two below are set before the reply is aborted, since the finished handler
    // reads them to name the cause.
    bool cancelled = false;
    bool timedOut = false;
    bool writeFailed = false;
    // Starts below zero so that the first report goes out even at 0 percent.
    qint64 lastPercent = -1;
};

} // namespace

InstallerTransfer::InstallerTransfer(const QUrl& url, const QString& path, const UpdateHosts& hosts)
    : url_(url)
    , path_(path)
    , hosts_(hosts) {
    thread_.setObjectName(QStringLiteral("installer download"));
}

InstallerTransfer::~InstallerTransfer() {
    // A QThread must not be destroyed while it runs, so the thread is joined first. Unlike stop,
    // this emits no finished signal.
    thread_.quit();
    thread_.wait();
}

void InstallerTransfer::start() {
    // worker_ is never reset, so an object carries out one transfer and a second start does
    // nothing.
    if (worker_)
        return;
    // Created without a parent, because Qt does not move an object that has one to another thread.
    auto* worker = new TransferWorker;
    worker->moveToThread(&thread_);
    worker_ = worker;
    connect(&thread_, &QThread::finished, worker, &QObject::deleteLater);
    thread_.start();

    // Everything below runs on the transfer's thread; what the UI needs goes back as queued calls
    // on this object, which joins the thread before it goes.
    QMetaObject::invokeMethod(
        worker,
        [this, worker, url = url_, path = path_, hosts = hosts_] {
            const auto report = [this](const Outcome& outcome) {
                QMetaObject::invokeMethod(
                    this, [this, outcome] { complete(outcome); }, Qt::QueuedConnection);
            };
            // Opened before the request is made, so a path that cannot be written ends the
            // transfer without any network traffic.
            worker->file = new QFile(path, worker);
            if (!worker->file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                report({End::writeFailed, worker->file->errorString(), {}});
                return;
            }
            // Created inside this call so that the manager and its replies belong to the
            // transfer's thread.
            auto* network = new QNetworkAccessManager(worker);
            QNetworkRequest request(url);
            request.setTransferTimeout(kDownloadIdleLimitMs);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::UserVerifiedRedirectPolicy);
            QNetworkReply* reply = network->get(request);
            // The network layer stops reading from the socket while this much waits unread.
            reply->setReadBufferSize(readBufferBytes);
            worker->reply = reply;
            UpdateService::guardRedirects(reply, hosts);

            // Hashed as it is written, so the check at the end reads nothing again.
            const auto drain = [worker, reply] {
                while (!worker->writeFailed && reply->bytesAvailable() > 0) {
                    const QByteArray chunk = reply->read(readBufferBytes);
                    if (chunk.isEmpty())
                        break;
                    worker->hash.addData(chunk);
                    if (worker->file->write(chunk) != chunk.size()) {
                        // Set before the abort: the finished handler drains once more, and the
                        // flag keeps that drain from writing after a failure.
                        worker->writeFailed = true;
                        reply->abort();
                    }
                }
            };
            connect(reply, &QIODevice::readyRead, worker, drain);
            // An installer that trickles in restarts the idle limit at every byte; the whole
            // download is bounded by its announced size at a floor rate, once the size is known.
            connect(reply, &QNetworkReply::metaDataChanged, worker, [worker, reply] {
                const qint64 size =
                    reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                // Without an announced size only the idle limit applies. The signal can come more
                // than once for a reply, and the property keeps it to a single timer.
                if (size <= 0 || reply->property("deadline").isValid())
                    return;
                // For 64 MiB: 67,108,864 × 1000 / 16,384 = 4,096,000 ms, plus 120,000 ms makes
                // 4,216,000 ms, about 70 minutes.
                const qint64 limitMs =
                    kDownloadBaseLimitMs + size * 1000 / kDownloadFloorBytesPerSecond;
                reply->setProperty("deadline", limitMs);
                QTimer::singleShot(std::chrono::milliseconds(limitMs), reply, [worker, reply] {
                    if (!reply->isRunning())
                        return;
                    worker->timedOut = true;
                    reply->abort();
                });
            });
            // Whole percents only: each one rebuilds what shows the progress on the UI thread.
            connect(reply, &QNetworkReply::downloadProgress, worker,
                    [this, worker](qint64 received, qint64 total) {
                        // 1,500,000 of 4,000,000 bytes gives 37. While the total is unknown the
                        // value stays 0, so only one report goes out.
                        const qint64 percent =
                            total > 0 ? std::clamp<qint64>(received * 100 / total, 0, 100) : 0;
                        if (percent == worker->lastPercent)
                            return;
                        worker->lastPercent = percent;
                        QMetaObject::invokeMethod(
                            this,
                            [this, received, total] {
                                // A report still queued when stop completes the transfer is
                                // dropped here, so no progress follows finished.
                                if (!finished_)
                                    emit progress(received, total);
                            },
                            Qt::QueuedConnection);
                    });
            connect(reply, &QNetworkReply::finished, worker, [worker, reply, drain, report] {
                // Bytes may still sit in the reply when it finishes; without this last drain the
                // file and the checksum could lack the tail.
                drain();
                // QFile buffers its writes, so a full disk may show itself only at the flush.
                if (!worker->writeFailed && !worker->file->flush())
                    worker->writeFailed = true;
                // The order matters: a cancel, a timeout, a refused redirect and a failed write
                // all abort the reply, which then carries an error too. The specific causes are
                // therefore tested before the reply's own error, and a cancel wins over the rest.
                Outcome outcome;
                if (worker->cancelled)
                    outcome.end = End::cancelled;
                else if (worker->timedOut)
                    outcome.end = End::timedOut;
                else if (UpdateService::redirectWasRefused(reply))
                    outcome.end = End::redirectRefused;
                else if (worker->writeFailed)
                    outcome = {End::writeFailed, worker->file->errorString(), {}};
                else if (reply->error() != QNetworkReply::NoError)
                    outcome = {End::failed, reply->errorString(), {}};
                else
                    outcome = {End::done, {}, worker->hash.result()};
                // Closed before the outcome is reported, so whoever handles finished does not meet
                // a file still held open here.
                worker->file->close();
                worker->reply = nullptr;
                reply->deleteLater();
                report(outcome);
            });
        },
        Qt::QueuedConnection);
}

void InstallerTransfer::cancel() {
    if (finished_ || !worker_)
        return;
    auto* worker = static_cast<TransferWorker*>(worker_);
    // The worker lives until its thread ends, which happens only once this transfer finished.
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            // If the transfer has already ended on its thread, there is no reply left to abort and
            // the outcome it reported stands.
            worker->cancelled = true;
            if (worker->reply)
                worker->reply->abort();
        },
        Qt::QueuedConnection);
}

void InstallerTransfer::stop() {
    thread_.quit();
    thread_.wait();
    if (finished_)
        return;
    // The worker's own outcome may still be queued for this object. Completing here first makes
    // that later call a no-op, so even a download that had just ended counts as cancelled.
    complete({End::cancelled, {}, {}});
}

void InstallerTransfer::complete(const Outcome& outcome) {
    if (finished_)
        return;
    // The flag and the outcome are stored before the signal, so its slots can already read
    // isFinished and outcome.
    finished_ = true;
    outcome_ = outcome;
    // Ending the thread deletes the worker with its connection there.
    thread_.quit();
    emit finished();
}
