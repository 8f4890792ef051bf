/*
 * Downloads a picture and hands it to a call back as a decoded image. fetch puts the address
 * through acceptsUrl, sends the request, watches the size while data comes in, and passes the
 * bytes of a good answer to decode, which looks at the picture's dimensions before decoding it.
 * Success and failure both go through the same report lambda, which drops the result once the
 * receiver has been destroyed. inFlight_ goes up when a request is sent and down in its finished
 * handler, so a refused address is never counted.
 */
#include "screens/profile/promo_image_loader.h"

#include "platform/backend_settings.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace profile_hub {

namespace {

constexpr int transferTimeoutMs = 15000;

} // namespace

PromoImageLoader::PromoImageLoader(QObject* parent)
    : QObject(parent)
    , network_(new QNetworkAccessManager(this)) {
    network_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    network_->setTransferTimeout(transferTimeoutMs);
}

bool PromoImageLoader::acceptsUrl(const QString& address) {
    return platform::BackendSettings::isAcceptableUrl(QUrl(address.trimmed(), QUrl::StrictMode));
}

QImage PromoImageLoader::decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader takes the size from the picture's header. A picture of 4096 x 1024 is exactly at
    // the limit and passes, 4096 x 1025 gives null; the qint64 cast keeps the product from
    // overflowing int.
    const QSize size = reader.size();
    // A format that cannot tell its size before decoding is not decoded at all.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > maxPixels)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

void PromoImageLoader::fetch(const QString& address, QObject* receiver,
                             std::function<void(QImage)> done) {
    QPointer<QObject> target(receiver);
    const auto report = [target, done](QImage image) {
        if (target)
            done(std::move(image));
    };
    if (!acceptsUrl(address)) {
        // A zero timer puts the failure off to the event loop, so done is not called from inside
        // fetch.
        QTimer::singleShot(0, this, [report] { report({}); });
        return;
    }
    QNetworkRequest request(QUrl(address.trimmed(), QUrl::StrictMode));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Nothing learnt from one picture's server reaches another request.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply* reply = network_->get(request);
    ++inFlight_;
    // A declared or received size past the limit ends the transfer.
    const auto overLimit = [reply] {
        // The declared length may be missing, so the received bytes are counted too. Nothing reads
        // from the reply before it has finished, so bytesAvailable covers the whole body so far.
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        return (declared.isValid() && declared.toLongLong() > maxBytes) ||
               reply->bytesAvailable() > maxBytes;
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, overLimit] {
        if (overLimit())
            reply->abort();
    });
    // Stops a body that came without a declared length, or with a false one, while it is still
    // arriving.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxBytes)
            reply->abort();
    });
    // An aborted transfer also ends in finished, so the count goes down and the reply is released
    // for it as well.
    connect(reply, &QNetworkReply::finished, this, [this, reply, report, overLimit] {
        reply->deleteLater();
        --inFlight_;
        // Without a status the attribute converts to 0, which falls outside 200 to 299 and reports
        // a null image.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299 ||
            overLimit()) {
            report({});
            return;
        }
        // A redirect to another host is not followed; its answer arrives here unfollowed.
        report(decode(reply->readAll()));
    });
}

} // namespace profile_hub
