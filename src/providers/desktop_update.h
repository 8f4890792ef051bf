#pragma once

// The desktop self-updater's state: the last manifest check, throttled to once a day, the
// installer's download into a private temporary folder, and starting it. Downloaded code runs
// only when it is verified: by its signature where the system can check one, else by the
// manifest's checksum (a manifest without one cannot be installed from here). Where the installer
// cannot run at all, it is neither downloaded nor started: the browser download is offered.

#include "services/update_service.h"
#include "state/providers.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

enum class DownloadStatus { idle, downloading, ready, error };

struct DesktopUpdateState {
    QString currentVersion = QStringLiteral("—");
    std::optional<QString> latestVersion;
    std::optional<QString> downloadUrl;
    std::optional<QString> notes;
    std::optional<QString> sha256; // the manifest's checksum of the installer, as given
    bool mandatory = false;
    bool hasUpdate = false;
    std::optional<QString> checkError;
    DownloadStatus downloadStatus = DownloadStatus::idle;
    double downloadProgress = 0.0;
    std::optional<QString> downloadedFilePath;
    std::optional<QString> downloadError;
    std::optional<QDateTime> lastCheckedAt;

    bool operator==(const DesktopUpdateState&) const = default;
};

class DesktopUpdateNotifier : public state::Notifier<DesktopUpdateState> {
public:
    ~DesktopUpdateNotifier() override;

    DesktopUpdateState build() override;

    // Runs a check unless the last one finished less than 24 hours ago (a stored time in the
    // future counts as due); `force` always runs it.
    QCoro::Task<> triggerStartupCheck(bool force = false);
    QCoro::Task<> startDownload();
    void cancelDownload();
    // False when the installer was not started; when it was, the terminal quits 250 ms later.
    QCoro::Task<bool> launchInstaller();

    // How many times a check has been asked for, forced or not.
    int checkRequests() const { return checkRequests_; }

    // The preference holding when the last check finished (milliseconds since the epoch).
    static QString lastCheckedKey();
    // The texts of the safe forms.
    static QString checksumMismatchText();
    static QString unverifiableText();
    static QString cannotRunText();
    static QString signatureFailedText();

private:
    QCoro::Task<> runCheck();
    void failDownload(const QString& message);
    // Whether the file at `path`, or a computed checksum, is the manifest's.
    bool checksumMatches(const QString& path) const;
    bool sameChecksum(const QString& actualHex) const;

    int checkRequests_ = 0;
    std::unique_ptr<InstallerTransfer> transfer_;
    bool cancelled_ = false;
    std::unique_ptr<QTemporaryDir> folder_;
};

extern const state::NotifierProvider<DesktopUpdateNotifier> desktopUpdateProvider;

// Only the `hasUpdate` flag of the update state, so that a watcher is not woken by other changes
// (the download's progress, for one).
extern const state::Provider<bool> desktopHasUpdateProvider;
