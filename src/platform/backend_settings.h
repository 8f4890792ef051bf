#pragma once

// Where the back end lives and how the terminal identifies itself to it: the API base URL, the
// API key sent in "x-api-key" and the update manifest's address. The compiled defaults come from
// the build; "backend.ini" in the configuration folder overrides them:
//
//   [api]
//   base_url=https://api.example.com/api
//   api_key=<64 hexadecimal characters>
//   [update]
//   manifest_url=https://api.example.com/win/latest.json
//   download_host=downloads.example.com   (optional: a second host the installer may come from)
//   [web]
//   site_url=https://www.example.com
//   support_email=help@example.com
//   support_channel=example_support      (a chat channel's handle, shown after "@")
//   support_channel_url=https://t.me/example_support
//   news_channel=example_news
//   news_channel_url=https://t.me/example_news
//
// Addresses must be https://, or plain http:// to a loopback host (the stand-in back end); any
// other value falls back to the default with a warning. The key itself is never logged.

#include <QString>
#include <QUrl>

#include <optional>

namespace platform {

struct ChatChannel {
    QString handle;
    QString url;
    bool operator==(const ChatChannel&) const = default;
};

struct BackendSettings {
    // Without a trailing slash; operation paths are appended to it.
    QString baseUrl;
    QString apiKey;
    QString updateManifestUrl;
    // A host name besides the back end's from which update files may be fetched; empty for none.
    QString updateDownloadHost;
    // The broker's public web site (the legal pages lie under it), without a trailing slash.
    QString webSiteUrl;
    // The address users write to for support (account deletion, help). Settings built in code
    // that do not name it keep the compiled default.
    QString supportEmail = defaultSupportEmail();
    // The broker's two chat channels: handles (without "@") and their https:// addresses.
    ChatChannel supportChannel = defaultSupportChannel();
    ChatChannel newsChannel = defaultNewsChannel();

    bool operator==(const BackendSettings&) const = default;

    // The settings in force: loaded from the defaults and backend.ini at first use, or the
    // ones a test has put in place.
    static const BackendSettings& current();
    // Tests put their own settings in place (for instance the stand-in back end's address);
    // with nothing, backend.ini is read again at the next use.
    static void setCurrent(std::optional<BackendSettings> settings);

    // The compiled defaults.
    static BackendSettings defaults();
    static QString defaultSupportEmail();
    static ChatChannel defaultSupportChannel();
    static ChatChannel defaultNewsChannel();
    // The defaults overridden by the ini file at the given path (a missing file changes nothing).
    static BackendSettings load(const QString& iniPath);

    // https:// with a host, or http:// to a loopback host.
    static bool isAcceptableUrl(const QUrl& url);
    // One plain address, local part "@" domain, that a "mailto:" link and a sentence can hold.
    static bool isAcceptableEmail(const QString& address);
    // Letters, digits and "_", 1 to 64 of them: what "@" and a handle can show.
    static bool isAcceptableHandle(const QString& handle);
};

} // namespace platform
