#include "platform/url_launcher.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrl>

namespace platform {

namespace {

QUrl parse(const QString& address) {
    return QUrl(address.trimmed(), QUrl::StrictMode);
}

bool allowedScheme(const QString& scheme) {
    static const QStringList allowed{QStringLiteral("https"), QStringLiteral("http"),
                                     QStringLiteral("mailto")};
    return allowed.contains(scheme.toLower());
}

// What a refusal log line may show: no user name, password, query or fragment, and not the
// whole of an address whose path is its payload (data:, javascript:).
QString loggable(const QUrl& url) {
    constexpr int maxLength = 80;
    const QString shown =
        url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    return shown.size() > maxLength ? shown.left(maxLength) + QStringLiteral("…") : shown;
}

} // namespace

bool canOpenExternalUrl(const QString& address) {
    const QUrl url = parse(address);
    if (!url.isValid() || url.isRelative() || !allowedScheme(url.scheme()))
        return false;
    // A web address without a host is not a page anywhere.
    return url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0 ||
           !url.host().isEmpty();
}

bool openExternalUrl(const QString& address) {
    if (!canOpenExternalUrl(address)) {
        qWarning().noquote() << "[url_launcher] refused to open" << loggable(parse(address));
        return false;
    }
    return QDesktopServices::openUrl(parse(address));
}

} // namespace platform
