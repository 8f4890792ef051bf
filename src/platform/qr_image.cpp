/*
 * Turns a text into a QR symbol in two stages: a small image with one pixel per module, then that
 * image stretched onto a white tile. A null image from the first stage signals failure, and the
 * tile stage answers it with plain white.
 */
#include "platform/qr_image.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace platform {

QImage qrModules(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return {};
    // Byte mode on the whole text: the symbol reads back as exactly these bytes.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
                          0, QR_ECLEVEL_L),
        &QRcode_free);
    if (!code)
        return {};
    const int width = code->width;
    QImage image(width, width, QImage::Format_RGB32);
    for (int y = 0; y < width; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Only the lowest bit of a module byte is its colour; the others carry libqrencode's own
        // flags.
        for (int x = 0; x < width; ++x)
            line[x] = (code->data[y * width + x] & 1) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    return image;
}

QImage qrTile(const QString& text, int side, int margin) {
    QImage tile(side, side, QImage::Format_RGB32);
    tile.fill(Qt::white);
    const QImage modules = qrModules(text);
    if (modules.isNull())
        return tile;
    QPainter p(&tile);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // With side 160 and margin 10 the symbol gets 140 pixels.
    p.drawImage(QRect(margin, margin, side - 2 * margin, side - 2 * margin), modules);
    return tile;
}

} // namespace platform
