#pragma once

// The desktop self-updater's state as the workspace sees it: whether a newer release is known,
// and the automatic check the workspace asks for once after it starts. Until the updater itself
// is in place the check finds nothing and the state keeps its initial values.

#include "state/providers.h"

#include <QDateTime>
#include <QString>

#include <optional>

enum class DownloadStatus { idle, downloading, ready, error };

struct DesktopUpdateState {
    QString currentVersion = QStringLiteral("—");
    std::optional<QString> latestVersion;
    std::optional<QString> downloadUrl;
    std::optional<QString> notes;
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
    DesktopUpdateState build() override { return DesktopUpdateState{}; }

    // The automatic check, throttled unless `force`. Finds nothing for now.
    QCoro::Task<> triggerStartupCheck(bool force = false);

    // How many times the automatic check has been asked for, forced or not.
    int checkRequests() const { return checkRequests_; }

private:
    int checkRequests_ = 0;
};

extern const state::NotifierProvider<DesktopUpdateNotifier> desktopUpdateProvider;

// Only the `hasUpdate` flag of the update state, so that a watcher is not woken by other changes
// (the download's progress, for one).
extern const state::Provider<bool> desktopHasUpdateProvider;
