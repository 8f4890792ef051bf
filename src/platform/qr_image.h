#pragma once

// QR codes of short texts (payment addresses), painted as square black modules on white.

#include <QImage>
#include <QString>

namespace platform {

// The symbol of `text`'s UTF-8 bytes exactly as given, error correction L, the smallest
// version that holds it: one pixel per module, black on white, no quiet zone. A null image when
// the text cannot be encoded (empty, or too long for any version).
QImage qrModules(const QString& text);

// The symbol on a white square tile of `side` pixels with a white `margin` on every side, the
// modules scaled without smoothing so that neighbouring modules meet without gaps. A plain
// white tile when the text cannot be encoded.
QImage qrTile(const QString& text, int side = 160, int margin = 10);

} // namespace platform
