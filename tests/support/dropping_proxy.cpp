/*
 * Relays HTTP messages from a client to a back end on the loopback address and can swallow an
 * answer after reading it whole. Every accepted socket gets a ProxiedConnection, which gathers
 * bytes until a request is complete, records it, sends it over a new socket and gathers the answer
 * in the same way. Counts, keys and remaining drops live in the DroppingProxy and are shared by
 * its connections, so whichever matching answer completes first uses up a drop.
 */
#include "support/dropping_proxy.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

namespace testing {

namespace {

// The length of one whole HTTP message at the start of `buffer` (head and body by its
// Content-Length), or -1 while it is incomplete.
qsizetype messageLength(const QByteArray& buffer) {
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return -1;
    qsizetype bodyLength = 0;
    for (const QByteArray& line : buffer.left(headEnd).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith("content-length:"))
            bodyLength = trimmed.mid(15).trimmed().toLongLong();
    }
    // The 4 is the blank line that ends the head: with headEnd at 50 and a Content-Length of 12
    // the message takes 66 bytes. Without that header the body counts as empty.
    const qsizetype total = headEnd + 4 + bodyLength;
    return buffer.size() >= total ? total : -1;
}

QByteArray headerValue(const QByteArray& message, const QByteArray& name) {
    const qsizetype headEnd = message.indexOf("\r\n\r\n");
    for (const QByteArray& line : message.left(headEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// "GET /api/orders?limit=5 HTTP/1.1" gives "/api/orders", so drops and counts apply whatever the
// query.
QByteArray pathOf(const QByteArray& request) {
    const QList<QByteArray> parts = request.left(request.indexOf("\r\n")).split(' ');
    if (parts.size() < 2)
        return {};
    const QByteArray target = parts.at(1);
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

} // namespace

// One client connection: its requests are forwarded one after another, each on a fresh
// connection to the back end.
class ProxiedConnection : public QObject {
public:
    ProxiedConnection(DroppingProxy& proxy, QTcpSocket* client)
        : QObject(client)
        , proxy_(proxy)
        , client_(client) {
        connect(client, &QTcpSocket::readyRead, this, [this] { readRequest(); });
        // This object is the socket's child, so deleting the socket also ends the connection and
        // an upstream socket still open.
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }

private:
    void readRequest() {
        request_ += client_->readAll();
        if (upstream_)
            return;
        const qsizetype length = messageLength(request_);
        if (length < 0)
            return;
        const QByteArray request = request_.left(length);
        request_.remove(0, length);
        path_ = pathOf(request);
        ++proxy_.forwarded_[path_];
        // A request without the header adds an empty entry, which keeps the list as long as the
        // count.
        proxy_.keys_[path_].append(headerValue(request, "Idempotency-Key"));

        upstream_ = new QTcpSocket(this);
        answer_.clear();
        // The lambda holds its own copy of the request because the connection is made after this
        // method has returned.
        connect(upstream_, &QTcpSocket::connected, this,
                [this, request] { upstream_->write(request); });
        connect(upstream_, &QTcpSocket::readyRead, this, [this] { readAnswer(); });
        upstream_->connectToHost(QHostAddress::LocalHost, proxy_.upstreamPort_);
    }

    void readAnswer() {
        answer_ += upstream_->readAll();
        const qsizetype length = messageLength(answer_);
        if (length < 0)
            return;
        upstream_->disconnectFromHost();
        upstream_->deleteLater();
        // Cleared by hand because deleteLater waits for the event loop, and until then readRequest
        // would take the old socket for a request still under way.
        upstream_ = nullptr;
        // Looked up only once the answer is whole, so a drop set while the request was under way
        // still counts.
        int& drops = proxy_.drops_[path_];
        if (drops > 0) {
            --drops;
            client_->close();
            return;
        }
        client_->write(answer_.left(length));
        // Bytes that came in during the wait were only stored, and no new readyRead announces
        // them, so they are taken up here.
        if (!request_.isEmpty())
            readRequest();
    }

    DroppingProxy& proxy_;
    QTcpSocket* client_;
    QPointer<QTcpSocket> upstream_;
    QByteArray request_;
    QByteArray answer_;
    QByteArray path_;
};

DroppingProxy::DroppingProxy(quint16 upstreamPort, QObject* parent)
    : QObject(parent)
    , upstreamPort_(upstreamPort) {
    connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
    server_.listen(QHostAddress::LocalHost);
}

QString DroppingProxy::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/api").arg(port());
}

void DroppingProxy::dropAnswers(const QByteArray& path, int count) {
    drops_[path] = count;
}

void DroppingProxy::accept() {
    while (QTcpSocket* client = server_.nextPendingConnection())
        new ProxiedConnection(*this, client);
}

} // namespace testing
