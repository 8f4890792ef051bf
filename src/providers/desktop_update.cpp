#include "providers/desktop_update.h"

#include "platform/installer_launcher.h"
#include "platform/preferences.h"
#include "state/signal_wait.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

namespace {

constexpr qint64 kCheckIntervalMs = 24LL * 60 * 60 * 1000;
// The transfer bounds itself (an idle limit, and a whole limit from its size); this only keeps a
// transfer of unknown size that trickles forever from holding the updater.
constexpr std::chrono::hours kDownloadWaitLimit{24};
constexpr int kQuitDelayMs = 250;

const QStringList& installerArguments() {
    static const QStringList args{QStringLiteral("/VERYSILENT"),
                                  QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
                                  QStringLiteral("/CLOSEAPPLICATIONS")};
    return args;
}

} // namespace

QString DesktopUpdateNotifier::lastCheckedKey() {
    return QStringLiteral("desktop_update_last_checked_ms");
}

QString DesktopUpdateNotifier::checksumMismatchText() {
    return QStringLiteral("Installer checksum does not match.");
}

QString DesktopUpdateNotifier::unverifiableText() {
    return QStringLiteral("This installer cannot be verified here; download it in the browser.");
}

QString DesktopUpdateNotifier::cannotRunText() {
    return QStringLiteral("This installer cannot run on this system; download it in the browser.");
}

QString DesktopUpdateNotifier::signatureFailedText() {
    return QStringLiteral("Installer signature check failed.");
}

DesktopUpdateNotifier::~DesktopUpdateNotifier() {
    if (transfer_)
        transfer_->stop();
}

DesktopUpdateState DesktopUpdateNotifier::build() {
    // The version is known at once and the preference store reads synchronously, so what the
    // first check needs is in place before anyone watches.
    DesktopUpdateState s;
    s.currentVersion = UpdateService::instance().currentVersion();
    if (const auto ms = platform::Preferences::instance().getInt(lastCheckedKey()))
        s.lastCheckedAt = QDateTime::fromMSecsSinceEpoch(*ms);
    return s;
}

QCoro::Task<> DesktopUpdateNotifier::triggerStartupCheck(bool force) {
    ++checkRequests_;
    if (!force && state().lastCheckedAt) {
        const qint64 since =
            QDateTime::currentMSecsSinceEpoch() - state().lastCheckedAt->toMSecsSinceEpoch();
        // A stored time ahead of the clock (the clock was set back) counts as due.
        if (since >= 0 && since < kCheckIntervalMs)
            co_return;
    }
    co_await runCheck();
}

QCoro::Task<> DesktopUpdateNotifier::runCheck() {
    const std::weak_ptr<void> alive = ref().aliveToken();
    const UpdateCheckResult result = co_await UpdateService::instance().checkForUpdates();
    if (alive.expired())
        co_return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!platform::Preferences::instance().setInt(lastCheckedKey(), now))
        qWarning().noquote() << "[desktop_update] could not store the time of the check";
    DesktopUpdateState s = state();
    s.currentVersion = result.currentVersion;
    if (result.latestVersion)
        s.latestVersion = result.latestVersion;
    if (result.downloadUrl)
        s.downloadUrl = result.downloadUrl;
    if (result.notes)
        s.notes = result.notes;
    if (result.latestVersion)
        s.sha256 = result.sha256; // the checksum belongs to the version it came with
    s.mandatory = result.mandatory;
    s.hasUpdate = result.hasUpdate;
    s.checkError = result.errorMessage;
    s.lastCheckedAt = QDateTime::fromMSecsSinceEpoch(now);
    setState(s);
}

void DesktopUpdateNotifier::failDownload(const QString& message) {
    folder_.reset(); // removes the partial or refused file with its folder
    DesktopUpdateState s = state();
    s.downloadStatus = DownloadStatus::error;
    s.downloadError = message;
    s.downloadedFilePath.reset();
    setState(s);
}

bool DesktopUpdateNotifier::sameChecksum(const QString& actualHex) const {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    const QString expected = state().sha256.value_or(QString());
    return hex.match(expected).hasMatch() && actualHex.compare(expected, Qt::CaseInsensitive) == 0;
}

bool DesktopUpdateNotifier::checksumMatches(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    return sameChecksum(QString::fromLatin1(hash.result().toHex()));
}

QCoro::Task<> DesktopUpdateNotifier::startDownload() {
    const DesktopUpdateState at = state();
    if (!at.downloadUrl || at.downloadUrl->isEmpty() ||
        at.downloadStatus == DownloadStatus::downloading)
        co_return;
    // The released installer is a Windows program: elsewhere it is offered in the browser, and
    // not fetched only to fail at the start.
    if (!platform::InstallerLauncher::instance().canRunInstaller()) {
        failDownload(cannotRunText());
        co_return;
    }
    // Without a signature check the checksum is the only proof of what the file is.
    if (!platform::InstallerLauncher::instance().canVerifySignature() && !at.sha256) {
        failDownload(unverifiableText());
        co_return;
    }
    const QUrl url(*at.downloadUrl, QUrl::StrictMode);
    if (!UpdateService::isAllowedAddress(url)) {
        failDownload(QStringLiteral("Update address not allowed."));
        co_return;
    }

    // A new private folder for each download; the previous one goes with its file.
    folder_ = std::make_unique<QTemporaryDir>();
    if (!folder_->isValid()) {
        failDownload(QStringLiteral("Could not create a folder for the download."));
        co_return;
    }
    const QString path = folder_->filePath(UpdateService::installerFileName(at.latestVersion));
    {
        // Created here, owner-only, so that a file that cannot be written fails before the
        // download shows as started.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            failDownload(file.errorString());
            co_return;
        }
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    DesktopUpdateState s = state();
    s.downloadStatus = DownloadStatus::downloading;
    s.downloadProgress = 0.0;
    s.downloadError.reset();
    s.downloadedFilePath.reset();
    setState(s);

    transfer_ = std::make_unique<InstallerTransfer>(url, path, UpdateService::allowedHosts());
    InstallerTransfer* transfer = transfer_.get();
    cancelled_ = false;
    const std::weak_ptr<void> alive = ref().aliveToken();
    QObject::connect(transfer, &InstallerTransfer::progress, transfer,
                     [this, alive](qint64 received, qint64 total) {
                         if (alive.expired())
                             return;
                         DesktopUpdateState p = state();
                         p.downloadProgress =
                             total > 0 ? std::clamp(double(received) / double(total), 0.0, 1.0)
                                       : 0.0;
                         setState(p);
                     });
    // Listening before the start, so the end cannot be missed.
    auto ended = state::signalWithin(transfer, &InstallerTransfer::finished, kDownloadWaitLimit);
    transfer->start();
    const bool arrived = co_await std::move(ended);
    // A notifier that went has stopped and deleted its transfer already.
    if (alive.expired())
        co_return;
    const std::unique_ptr<InstallerTransfer> done = std::move(transfer_);
    if (!arrived)
        done->stop();
    const InstallerTransfer::Outcome outcome = done->outcome();

    if (cancelled_) {
        failDownload(QStringLiteral("Download cancelled."));
        co_return;
    }
    switch (outcome.end) {
    case InstallerTransfer::End::done:
        break;
    case InstallerTransfer::End::cancelled:
    case InstallerTransfer::End::timedOut:
        failDownload(QStringLiteral("The download took too long. Try again."));
        co_return;
    case InstallerTransfer::End::redirectRefused:
        failDownload(UpdateService::redirectRefusedText());
        co_return;
    case InstallerTransfer::End::writeFailed:
    case InstallerTransfer::End::failed:
        failDownload(outcome.message);
        co_return;
    }
    if (state().sha256 && !sameChecksum(QString::fromLatin1(outcome.sha256.toHex()))) {
        failDownload(checksumMismatchText());
        co_return;
    }
    DesktopUpdateState finished = state();
    finished.downloadStatus = DownloadStatus::ready;
    finished.downloadProgress = 1.0;
    finished.downloadedFilePath = path;
    setState(finished);
}

void DesktopUpdateNotifier::cancelDownload() {
    if (!transfer_ || transfer_->isFinished())
        return;
    cancelled_ = true;
    transfer_->cancel();
}

QCoro::Task<bool> DesktopUpdateNotifier::launchInstaller() {
    const std::optional<QString> path = state().downloadedFilePath;
    if (!path || !QFile::exists(*path))
        co_return false;
    platform::InstallerLauncher& launcher = platform::InstallerLauncher::instance();
    if (!launcher.canRunInstaller()) {
        failDownload(cannotRunText());
        co_return false;
    }
    // Checked again just before the start: the file may have been swapped since the download.
    if (launcher.canVerifySignature()) {
        if (const auto failure = launcher.verifySignature(*path)) {
            qWarning().noquote() << "[desktop_update] installer signature check failed:"
                                 << *failure;
            failDownload(signatureFailedText());
            co_return false;
        }
    } else if (!checksumMatches(*path)) {
        failDownload(state().sha256 ? checksumMismatchText() : unverifiableText());
        co_return false;
    }
    if (const auto failure = launcher.start(*path, installerArguments())) {
        DesktopUpdateState s = state();
        s.downloadStatus = DownloadStatus::error;
        s.downloadError = QStringLiteral("Could not launch installer: ") + *failure;
        setState(s);
        co_return false;
    }
    QTimer::singleShot(kQuitDelayMs, [] { platform::InstallerLauncher::instance().quit(); });
    co_return true;
}

const state::NotifierProvider<DesktopUpdateNotifier>
    desktopUpdateProvider(QStringLiteral("desktopUpdateProvider"));

const state::Provider<bool>
    desktopHasUpdateProvider(QStringLiteral("desktopHasUpdateProvider"), [](state::Ref& ref) {
        return ref.watch(desktopUpdateProvider).hasUpdate;
    });
