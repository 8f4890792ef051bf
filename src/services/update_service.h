#pragma once

// The desktop self-updater's side of the network: the running version, the release manifest
// check, and the rule for which addresses update files may come from.
//
// Update files are fetched only over https (plain http only on loopback, as every back-end
// address) from the back end's own host or the configured download host; every redirect is held
// to the same rule, so a manifest or a redirect cannot send the updater elsewhere.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

class QNetworkReply;

#include <optional>

struct UpdateCheckResult {
    QString currentVersion;
    std::optional<QString> latestVersion;
    std::optional<QString> downloadUrl;
    std::optional<QString> notes;
    // The manifest's "sha256" as given (checked against the file once it is downloaded).
    std::optional<QString> sha256;
    bool mandatory = false;
    bool hasUpdate = false;
    std::optional<QString> errorMessage;

    static UpdateCheckResult error(const QString& currentVersion, const QString& message);

    bool operator==(const UpdateCheckResult&) const = default;
};

// The hosts update files may come from, read once on the UI thread so that a transfer on another
// thread can hold its redirects to them without touching the settings.
struct UpdateHosts {
    QString backendHost;
    QString downloadHost;
};

class UpdateService {
public:
    static UpdateService& instance();

    // The running version (the application's, without build number).
    QString currentVersion();
    // Never fails: request, status and content errors become error results.
    QCoro::Task<UpdateCheckResult> checkForUpdates();

    // latest > current, comparing dot-separated integers before any "+" (a piece that is not
    // an integer counts as 0).
    static bool isNewer(const QString& latest, const QString& current);
    // -1, 0 or 1.
    static int compareVersions(const QString& a, const QString& b);

    // https (or http on loopback) on the back end's host or the configured download host.
    static bool isAllowedAddress(const QUrl& url);
    static bool isAllowedAddress(const QUrl& url, const UpdateHosts& hosts);
    static UpdateHosts allowedHosts();
    // The installer's file name: "Brenvox-Setup-<version>.exe" when the version is a plain
    // version text, else "Brenvox-Setup-latest.exe".
    static QString installerFileName(const std::optional<QString>& version);
    // An address for the log: without its query or credentials.
    static QString loggable(const QUrl& url);

    // The text of a refused redirect.
    static QString redirectRefusedText();
    // Follows a reply's redirects only to allowed addresses (the request must use
    // QNetworkRequest::UserVerifiedRedirectPolicy); any other redirect aborts the reply.
    static void guardRedirects(QNetworkReply* reply);
    static void guardRedirects(QNetworkReply* reply, const UpdateHosts& hosts);
    static bool redirectWasRefused(const QNetworkReply* reply);

    QNetworkAccessManager& network() { return network_; }

private:
    UpdateService() = default;

    std::optional<QString> cachedVersion_;
    QNetworkAccessManager network_;
};

// One installer download, streamed into a file on a thread of its own: the reply is read on its
// own readyRead there, into the file and the running checksum, and its read buffer is bounded, so
// what sits in memory does not depend on how busy the UI thread is. Lives on the UI thread; its
// signals arrive there.
class InstallerTransfer : public QObject {
    Q_OBJECT
public:
    enum class End { done, cancelled, timedOut, redirectRefused, writeFailed, failed };
    struct Outcome {
        End end = End::failed;
        QString message;   // why it failed, for writeFailed and failed
        QByteArray sha256; // of every byte written, when done
    };

    // Writes to `path` (created or truncated); redirects are held to `hosts`.
    InstallerTransfer(const QUrl& url, const QString& path, const UpdateHosts& hosts);
    ~InstallerTransfer() override;

    void start();
    // Ends the transfer as cancelled; `finished` follows once the worker has stopped.
    void cancel();
    // Ends it now, for teardown: the thread is joined and `finished` is emitted before returning
    // (unless it already was).
    void stop();

    bool isFinished() const { return finished_; }
    const Outcome& outcome() const { return outcome_; }

    // The largest amount of the reply held in memory at a time.
    static constexpr qint64 readBufferBytes = 256 * 1024;

signals:
    // At most once per whole percent (received and the announced size, 0 when unknown).
    void progress(qint64 received, qint64 total);
    void finished();

private:
    void complete(const Outcome& outcome);

    QThread thread_;
    QObject* worker_ = nullptr; // lives on thread_, deleted there when it ends
    QUrl url_;
    QString path_;
    UpdateHosts hosts_;
    bool finished_ = false;
    Outcome outcome_;
};
