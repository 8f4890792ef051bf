#pragma once

// The desktop self-updater's side of the network: the running version, the release manifest
// check, and the rule for which addresses update files may come from.
//
// Update files are fetched only over https (plain http only on loopback, as every back-end
// address) from the back end's own host or the configured download host; every redirect is held
// to the same rule, so a manifest or a redirect cannot send the updater elsewhere.

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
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
    static bool redirectWasRefused(const QNetworkReply* reply);

    QNetworkAccessManager& network() { return network_; }

private:
    UpdateService() = default;

    std::optional<QString> cachedVersion_;
    QNetworkAccessManager network_;
};
