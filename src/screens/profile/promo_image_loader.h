#pragma once

// Fetches the pictures of the profile hub's promotions. Their addresses come from the back end,
// so the loader is walled off from the API connections: its own network manager, no API key,
// no bearer token and no cookies; https only (plain http for loopback hosts, as the back-end
// settings allow); no redirect to another host; at most maxBytes received; and a picture is
// decoded only when its size is known and small enough, so that a crafted file cannot make it
// allocate without bound. A failed fetch reports a null image.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace profile_hub {

class PromoImageLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 5 * 1024 * 1024;
    // Decoded pictures are held to this many pixels (16 MB of 32-bit pixels).
    static constexpr qint64 maxPixels = 4096LL * 1024;

    explicit PromoImageLoader(QObject* parent = nullptr);

    // Whether an address may be fetched at all.
    static bool acceptsUrl(const QString& address);

    // Fetches `address` and calls `done` with the picture (null on any failure) while
    // `receiver` lives. The call back never comes before fetch returns.
    void fetch(const QString& address, QObject* receiver, std::function<void(QImage)> done);

    // Fetches sent and not yet answered.
    int inFlight() const { return inFlight_; }

    // Decodes `bytes` within the pixel limit; null when they are no picture or too large.
    static QImage decode(const QByteArray& bytes);

private:
    QNetworkAccessManager* network_;
    int inFlight_ = 0;
};

} // namespace profile_hub
