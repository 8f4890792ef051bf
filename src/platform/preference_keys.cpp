/*
 * Percent-encodes the text's UTF-8 bytes: "a/b" becomes "a%2Fb", and "%" becomes "%25".
 */
#include "platform/preference_keys.h"

#include <QUrl>

namespace platform {

QString keySuffix(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace platform
