#pragma once

// Starts a downloaded installer, and ends the terminal after it. On Windows the installer's
// Authenticode signature is checked against the publisher fixed at build time before it starts;
// other systems have no such check, so the updater there relies on the manifest's checksum.
// Tests install a recording stand-in.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {

class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;

    // Whether the released installer (a Windows program) can run on this system at all.
    virtual bool canRunInstaller() const = 0;
    // Whether verifySignature means anything on this system.
    virtual bool canVerifySignature() const = 0;
    // Nothing when the file is signed by the expected publisher, else why not.
    virtual std::optional<QString> verifySignature(const QString& path) = 0;
    // Starts the program detached, without a shell. Nothing on success, else the failure's text.
    virtual std::optional<QString> start(const QString& program, const QStringList& arguments) = 0;
    // Ends the terminal normally (code 0).
    virtual void quit() = 0;

    // The process launcher: the system's, unless a test installed another.
    static InstallerLauncher& instance();
    static void install(std::unique_ptr<InstallerLauncher> launcher);
};

// The system's launcher.
class SystemInstallerLauncher : public InstallerLauncher {
public:
    bool canRunInstaller() const override;
    bool canVerifySignature() const override;
    std::optional<QString> verifySignature(const QString& path) override;
    std::optional<QString> start(const QString& program, const QStringList& arguments) override;
    void quit() override;
};

// Records what would have been started; starts nothing.
class RecordingInstallerLauncher : public InstallerLauncher {
public:
    bool canRunInstaller() const override { return installerRuns; }
    bool canVerifySignature() const override { return signatureCheck; }
    std::optional<QString> verifySignature(const QString& path) override;
    std::optional<QString> start(const QString& program, const QStringList& arguments) override;
    void quit() override { ++quits; }

    bool installerRuns = true;
    bool signatureCheck = false;
    bool signatureValid = true;
    std::optional<QString> startFailure;
    QString program;
    QStringList arguments;
    int starts = 0;
    int quits = 0;
};

} // namespace platform
