// The loader of the promotions' pictures against the stand-in back end: a served PNG arrives;
// a missing file, a redirect to another host, an oversized body, a plain http address off this
// machine and other schemes give nothing.

#include "screens/profile/promo_image_loader.h"
#include "shared_state/shared_state_fixture.h"
#include "support/suite_registry.h"

#include <QtTest>

namespace hub_images_suite {

using namespace shared_state_testing;
using profile_hub::PromoImageLoader;

class TestHubImages : public QObject, public SharedStateFixture {
    Q_OBJECT

    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(sim->port()); }

    // The loader's answer for `address`: the picture's size, an invalid size for none.
    QSize fetch(const QString& address) {
        PromoImageLoader loader;
        QObject receiver;
        std::optional<QImage> result;
        loader.fetch(address, &receiver, [&result](QImage image) { result = std::move(image); });
        [[maybe_unused]] const bool done =
            QTest::qWaitFor([&] { return result.has_value(); }, 20000);
        return result && !result->isNull() ? result->size() : QSize();
    }

private slots:
    void initTestCase() { QVERIFY(start(63)); }
    void cleanupTestCase() { stop(); }

    void servedPicture() { QCOMPARE(fetch(root() + "/media/promo-contest.png"), QSize(640, 260)); }

    void refusedAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("plain http off this machine") << "http://example.com/a.png";
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("data") << "data:image/png;base64,AAAA";
        QTest::newRow("no address") << "promo.png";
    }
    void refusedAddresses() {
        QFETCH(QString, address);
        QVERIFY(!PromoImageLoader::acceptsUrl(address));
        QCOMPARE(fetch(address), QSize());
    }

    void missingPicture() { QCOMPARE(fetch(root() + "/media/no-such.png"), QSize()); }

    // "localhost" is another host than "127.0.0.1": the redirect is not followed.
    void redirectToAnotherHost() {
        sim->control(
            "POST", "/update",
            {{"redirect",
              QStringLiteral("http://localhost:%1/media/promo-contest.png").arg(sim->port())}});
        QCOMPARE(fetch(root() + "/win/Brenvox-Setup.exe"), QSize());
        sim->control("POST", "/update", {{"redirect", ""}});
    }

    // A body past the limit is dropped, whatever it holds.
    void oversizedBody() {
        sim->control("POST", "/update",
                     {{"size", double(PromoImageLoader::maxBytes + 1024)}, {"redirect", ""}});
        QCOMPARE(fetch(root() + "/win/Brenvox-Setup.exe"), QSize());
        sim->control("POST", "/update", {{"size", 64 * 1024}});
    }

    // A picture whose declared size is past the pixel limit is not decoded.
    void hugeDimensionsAreNotDecoded() {
        QImage big(4096, 1025, QImage::Format_RGB32);
        big.fill(Qt::black);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(big.save(&buffer, "PNG"));
        QVERIFY(PromoImageLoader::decode(bytes).isNull());
        QImage small(64, 32, QImage::Format_RGB32);
        small.fill(Qt::red);
        QByteArray smallBytes;
        QBuffer smallBuffer(&smallBytes);
        smallBuffer.open(QIODevice::WriteOnly);
        QVERIFY(small.save(&smallBuffer, "PNG"));
        QCOMPARE(PromoImageLoader::decode(smallBytes).size(), QSize(64, 32));
    }
};

BRENVOX_TEST_MAIN(TestHubImages)

} // namespace hub_images_suite

#include "tst_hub_images.moc"
