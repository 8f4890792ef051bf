#include "platform/url_launcher.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

namespace {

QUrl parse(const QString& address) {
    return QUrl(address.trimmed(), QUrl::StrictMode);
}

} // namespace

bool canOpenExternalUrl(const QString& address) {
    const QUrl url = parse(address);
    if (!url.isValid() || url.isRelative() || url.isLocalFile())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme != QLatin1String("file") && scheme != QLatin1String("qrc");
}

bool openExternalUrl(const QString& address) {
    if (!canOpenExternalUrl(address))
        return false;
    return QDesktopServices::openUrl(parse(address));
}

} // namespace platform
