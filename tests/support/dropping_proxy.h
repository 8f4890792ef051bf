#pragma once

// A loopback HTTP/1.1 proxy in front of the stand-in back end that can lose answers: it
// forwards each request whole, waits for the back end's whole answer, and then, while drops
// are left, closes the client's connection without a byte of that answer. The back end has
// acted; the client only sees the connection end, as when a network path fails mid-request.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace testing {

class DroppingProxy : public QObject {
public:
    // Forwards to 127.0.0.1:upstreamPort; listens on a free loopback port.
    explicit DroppingProxy(quint16 upstreamPort, QObject* parent = nullptr);

    quint16 port() const { return server_.serverPort(); }
    // "http://127.0.0.1:PORT/api"
    QString baseUrl() const;

    // The next `count` answers that match the path ("/api" prefix included) are lost.
    void dropAnswers(const QByteArray& path, int count);
    // How many requests on the path reached the back end through the proxy.
    int forwarded(const QByteArray& path) const { return forwarded_.value(path); }
    // The "Idempotency-Key" of every request forwarded on the path, in order.
    QList<QByteArray> keysOf(const QByteArray& path) const { return keys_.value(path); }

private:
    void accept();

    quint16 upstreamPort_;
    QTcpServer server_;
    QHash<QByteArray, int> drops_;
    QHash<QByteArray, int> forwarded_;
    QHash<QByteArray, QList<QByteArray>> keys_;

    friend class ProxiedConnection;
};

} // namespace testing
