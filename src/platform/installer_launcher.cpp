/*
 * Checks an installer's signature, starts it and ends the application, all through one replaceable
 * launcher. instance() hands out the object held in store() and builds the system launcher when
 * that slot is empty. start() runs whatever program it is given, so a caller that wants the
 * signature checked must call verifySignature() first. The recording launcher answers from its
 * public fields and notes the calls instead of acting on them.
 */
#include "platform/installer_launcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#ifdef Q_OS_WIN
#include <softpub.h>
#include <wincrypt.h>
#include <windows.h>
#include <wintrust.h>
#endif

namespace platform {

namespace {

std::unique_ptr<InstallerLauncher>& store() {
    static std::unique_ptr<InstallerLauncher> launcher;
    return launcher;
}

#ifdef Q_OS_WIN
// The publisher whose certificate must sign the installer, fixed when the program is built.
#ifndef BRENVOX_INSTALLER_PUBLISHER
#define BRENVOX_INSTALLER_PUBLISHER "Brenvox"
#endif

// Passes in two steps: Windows must trust the signature and its chain, then the signer's display
// name must equal the publisher exactly, case included.
std::optional<QString> verifyAuthenticode(const QString& path) {
    const std::wstring file = path.toStdWString();
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    // Keeps the verification state open after the call, since the signer's certificate is read
    // from it below.
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG trust = WinVerifyTrust(nullptr, &action, &data);
    std::optional<QString> failure;
    if (trust != ERROR_SUCCESS) {
        // The cast keeps a negative LONG at eight hex digits: -2146762496 is shown as 0x800b0100.
        failure = QStringLiteral("signature not trusted (0x%1)")
                      .arg(quint32(trust), 8, 16, QLatin1Char('0'));
    } else {
        // The signer's certificate must name the expected publisher.
        CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data.hWVTStateData);
        CRYPT_PROVIDER_SGNR* signer =
            provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        CRYPT_PROVIDER_CERT* cert = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
        wchar_t name[512] = {};
        if (!cert || !CertGetNameStringW(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr,
                                         name, DWORD(std::size(name)))) {
            failure = QStringLiteral("signer unknown");
        } else if (QString::fromWCharArray(name) !=
                   QString::fromUtf8(BRENVOX_INSTALLER_PUBLISHER)) {
            failure = QStringLiteral("signed by another publisher");
        }
    }
    // Frees the state kept by the first call, on failure as well as success. The certificate
    // belongs to that state, so its name has to be read before this.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(nullptr, &action, &data);
    return failure;
}
#endif

} // namespace

InstallerLauncher& InstallerLauncher::instance() {
    auto& launcher = store();
    if (!launcher)
        launcher = std::make_unique<SystemInstallerLauncher>();
    return *launcher;
}

// Destroys the previous launcher, so references taken from instance() earlier must not be used
// afterwards. Installing null makes the next instance() build a system launcher.
void InstallerLauncher::install(std::unique_ptr<InstallerLauncher> launcher) {
    store() = std::move(launcher);
}

bool SystemInstallerLauncher::canRunInstaller() const {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

bool SystemInstallerLauncher::canVerifySignature() const {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

std::optional<QString> SystemInstallerLauncher::verifySignature(const QString& path) {
#ifdef Q_OS_WIN
    return verifyAuthenticode(path);
#else
    Q_UNUSED(path);
    // A failure rather than a pass; canVerifySignature() tells this case apart from a bad
    // signature.
    return QStringLiteral("no signature check on this system");
#endif
}

std::optional<QString> SystemInstallerLauncher::start(const QString& program,
                                                      const QStringList& arguments) {
#ifndef Q_OS_WIN
    // The file must be executable by its owner only.
    QFile::setPermissions(program,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#endif
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Does not wait for the program: success means only that it started, and it runs on after this
    // object and the terminal are gone.
    if (!process.startDetached())
        return process.errorString();
    return std::nullopt;
}

void SystemInstallerLauncher::quit() {
    // The preference store flushes every write as it is made, so nothing is left to save.
    QCoreApplication::exit(0);
}

std::optional<QString> RecordingInstallerLauncher::verifySignature(const QString&) {
    if (signatureValid)
        return std::nullopt;
    return QStringLiteral("signed by another publisher");
}

std::optional<QString> RecordingInstallerLauncher::start(const QString& program,
                                                         const QStringList& arguments) {
    // A failed start leaves the count and the recorded program and arguments as they were.
    if (startFailure)
        return startFailure;
    ++starts;
    this->program = program;
    this->arguments = arguments;
    return std::nullopt;
}

} // namespace platform
