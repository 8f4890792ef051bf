/*
 * Builds the backend addresses, API key and contact details from build-time defaults overlaid with
 * backend.ini. load() starts from defaults() and replaces a value when its entry is present and
 * passes its check, so one bad entry leaves the others in force. current() loads on first use and
 * keeps the result in a shared store, which setCurrent() can replace or empty.
 */
#include "platform/backend_settings.h"

#include "build_config.h"
#include "platform/preferences.h"

#include <QDebug>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>

namespace platform {

namespace {

// An empty optional means that nothing has been loaded yet, which is what current() tests.
std::optional<BackendSettings>& currentStore() {
    static std::optional<BackendSettings> store;
    return store;
}

// Removes repeated slashes too: a text ending in "/api//" ends in "/api" afterwards.
QString withoutTrailingSlash(QString url) {
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// An address from backend.ini, or nothing (with a warning naming the key) when it is not
// acceptable. The value is not echoed: an address may carry credentials.
std::optional<QString> acceptedUrl(const QSettings& ini, const QString& key) {
    const QVariant raw = ini.value(key);
    if (!raw.isValid())
        return std::nullopt;
    // A missing or blank entry keeps the default without a warning; the warning below is for text
    // that was really entered.
    const QString text = raw.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Strict mode rejects malformed text, where the tolerant default would try to repair it and
    // accept something other than what was written.
    const QUrl url(text, QUrl::StrictMode);
    if (!BackendSettings::isAcceptableUrl(url)) {
        qWarning().noquote() << "[backend_settings]" << key
                             << "in backend.ini is not an https:// address (plain http:// is "
                                "allowed for loopback hosts only); using the default";
        return std::nullopt;
    }
    return withoutTrailingSlash(text);
}

// The key goes into a header: visible ASCII only, so that it cannot split the request.
bool isValidKey(const QString& key) {
    if (key.isEmpty())
        return false;
    for (const QChar c : key) {
        // A blank (0x20) or line break inside the key fails here; load() has already trimmed those
        // at the ends.
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

} // namespace

bool BackendSettings::isAcceptableUrl(const QUrl& url) {
    // The host test turns away relative text such as "api/v1", which can parse as a valid URL but
    // names no server.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool BackendSettings::isAcceptableEmail(const QString& address) {
    // Deliberately narrow: the address ends up in a "mailto:" link, so nothing that could add
    // recipients, headers or a body to it (",", "?", "&", blanks) passes.
    static const QRegularExpression shape(
        QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    return shape.match(address).hasMatch();
}

bool BackendSettings::isAcceptableHandle(const QString& handle) {
    // Handles are written without a leading "@", which this pattern refuses. Being static, the
    // pattern is built once and reused.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return shape.match(handle).hasMatch();
}

ChatChannel BackendSettings::defaultSupportChannel() {
    return {QString::fromUtf8(buildconfig::defaultSupportChannel),
            QString::fromUtf8(buildconfig::defaultSupportChannelUrl)};
}

ChatChannel BackendSettings::defaultNewsChannel() {
    return {QString::fromUtf8(buildconfig::defaultNewsChannel),
            QString::fromUtf8(buildconfig::defaultNewsChannelUrl)};
}

QString BackendSettings::defaultSupportEmail() {
    return QString::fromUtf8(buildconfig::defaultSupportEmail);
}

BackendSettings BackendSettings::defaults() {
    // The values are matched by position, and several neighbours are plain strings, so a swapped
    // pair would still compile. A new member has to be placed here in the matching position.
    return {withoutTrailingSlash(QString::fromUtf8(buildconfig::defaultApiBaseUrl)),
            QString::fromUtf8(buildconfig::defaultApiKey),
            QString::fromUtf8(buildconfig::defaultUpdateManifestUrl),
            QString(),
            withoutTrailingSlash(QString::fromUtf8(buildconfig::defaultWebSiteUrl)),
            defaultSupportEmail(),
            defaultSupportChannel(),
            defaultNewsChannel()};
}

BackendSettings BackendSettings::load(const QString& iniPath) {
    BackendSettings settings = defaults();
    // A missing file is a normal case and gives the defaults without a warning, unlike a file that
    // exists but cannot be read.
    if (!QFileInfo::exists(iniPath))
        return settings;
    const QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        qWarning().noquote() << "[backend_settings] backend.ini could not be read; using the "
                                "defaults";
        return settings;
    }
    if (const auto url = acceptedUrl(ini, QStringLiteral("api/base_url")))
        settings.baseUrl = *url;
    if (const auto url = acceptedUrl(ini, QStringLiteral("update/manifest_url")))
        settings.updateManifestUrl = *url;
    if (const auto url = acceptedUrl(ini, QStringLiteral("web/site_url")))
        settings.webSiteUrl = *url;
    const QString email = ini.value(QStringLiteral("web/support_email")).toString().trimmed();
    if (!email.isEmpty()) {
        if (isAcceptableEmail(email))
            settings.supportEmail = email;
        else
            qWarning().noquote() << "[backend_settings] web/support_email in backend.ini is not "
                                    "an e-mail address; using the default";
    }
    // Each pair ties a key prefix to the channel it fills, through a pointer into settings. Handle
    // and address are checked separately, so a file that sets just one of them leaves the other at
    // its default.
    for (const auto& [prefix, channel] :
         {std::pair{QStringLiteral("web/support_channel"), &settings.supportChannel},
          std::pair{QStringLiteral("web/news_channel"), &settings.newsChannel}}) {
        const QString handle = ini.value(prefix).toString().trimmed();
        if (!handle.isEmpty()) {
            if (isAcceptableHandle(handle))
                channel->handle = handle;
            else
                qWarning().noquote() << "[backend_settings]" << prefix
                                     << "in backend.ini is not a channel handle; using the default";
        }
        if (const auto url = acceptedUrl(ini, prefix + QStringLiteral("_url")))
            channel->url = *url;
    }
    const QString host = ini.value(QStringLiteral("update/download_host")).toString().trimmed();
    if (!host.isEmpty()) {
        // Parsing the text as the host of a URL and comparing the result with the input shows
        // whether it held anything more: "files.example:8443" parses to the host "files.example",
        // differs, and is ignored. The parsed form is stored, so upper-case letters come out in
        // lower case.
        const QUrl probe(QStringLiteral("https://") + host, QUrl::StrictMode);
        if (probe.isValid() && probe.host().compare(host, Qt::CaseInsensitive) == 0)
            settings.updateDownloadHost = probe.host();
        else
            qWarning().noquote() << "[backend_settings] update/download_host in backend.ini is "
                                    "not a host name; ignored";
    }
    const QString key = ini.value(QStringLiteral("api/api_key")).toString().trimmed();
    if (!key.isEmpty()) {
        if (isValidKey(key))
            settings.apiKey = key;
        else
            qWarning().noquote() << "[backend_settings] api/api_key in backend.ini is not a "
                                    "valid header value; using the default";
    }
    return settings;
}

const BackendSettings& BackendSettings::current() {
    // The file is read once; later edits to it are not seen until the store is emptied. The
    // returned reference points into that store, so it must not be kept across a setCurrent()
    // call.
    auto& store = currentStore();
    if (!store)
        store = load(configDir() + QStringLiteral("/backend.ini"));
    return *store;
}

void BackendSettings::setCurrent(std::optional<BackendSettings> settings) {
    // Passing nullopt empties the store, which makes the next current() read backend.ini again.
    currentStore() = std::move(settings);
}

} // namespace platform
