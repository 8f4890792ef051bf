#pragma once

// A part of a widget that is painted far more often than it changes, such as the body of a
// button under a moving price: antialiased rounded shapes and shaped text cost far more than
// copying their pixels. It is painted once into an image and copied until what it shows
// differs, which the caller tells by a key made of everything the part is painted from.

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>

#include <cmath>
#include <optional>
#include <utility>

namespace ui_kit {

template <class Key> class KeptPicture {
public:
    // Draws the part that covers `area` (in the painter's coordinates) with `p`. It is painted
    // first by `paint(QPainter&)`, in those same coordinates, when `key`, the area's size or
    // the device's pixel ratio differ from the last time.
    template <class Paint>
    void draw(QPainter& p, const QRect& area, const Key& key, Paint&& paint) {
        const qreal dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
        const QSize pixels(int(std::ceil(area.width() * dpr)), int(std::ceil(area.height() * dpr)));
        if (pixels.isEmpty())
            return;
        if (!key_ || !(*key_ == key) || image_.size() != pixels ||
            image_.devicePixelRatio() != dpr || origin_ != area.topLeft()) {
            image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            image_.setDevicePixelRatio(dpr);
            image_.fill(Qt::transparent);
            QPainter into(&image_);
            into.setLayoutDirection(p.layoutDirection());
            into.translate(-area.topLeft());
            std::forward<Paint>(paint)(into);
            key_ = key;
            origin_ = area.topLeft();
        }
        p.drawImage(area.topLeft(), image_);
    }

    // Whether the next draw() paints the part again (none is kept yet).
    bool isEmpty() const { return !key_; }
    void clear() {
        key_.reset();
        image_ = QImage();
    }

private:
    std::optional<Key> key_;
    QImage image_;
    QPoint origin_;
};

} // namespace ui_kit
