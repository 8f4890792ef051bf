#pragma once

// A loopback HTTP/1.1 proxy in front of the stand-in back end that breaks the way requests and
// answers travel, the way a real network path or a broken middlebox does: it loses answers
// after the back end has acted, cuts them in half, resets the connection, holds them past the
// client's deadline, loses requests before the back end sees them, or puts an answer of its own
// in place of the back end's. Each request is forwarded on a fresh connection to the back end,
// so what the back end did never depends on what happened to the client's connection.
//
// Header-only: the suites of an area are built from their tst_*.cpp files alone.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace faults {

enum class Fault {
    none,
    answerLost,  // forwarded, the back end acts, the connection closes without a byte of answer
    halfAnswer,  // the answer's head and part of its body, then the connection closes
    reset,       // forwarded, the back end acts, the connection is reset (RST)
    heldAnswer,  // forwarded, the back end acts, the answer is held until the client gives up
    hang,        // read, never forwarded, never answered
    requestLost, // read whole, closed before the back end sees it
    requestCut,  // closed after the request line, the rest of the request left unread
    replaced,    // forwarded, the back end acts, the client gets the armed answer instead
    trickle,     // forwarded, the back end acts, the answer goes out one byte a second
};

namespace detail {

// The length of the whole HTTP message at the start of `buffer` (head and body, by its
// Content-Length or its chunks), or -1 while it is incomplete.
inline qsizetype messageLength(const QByteArray& buffer) {
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return -1;
    qsizetype bodyLength = 0;
    bool chunked = false;
    for (const QByteArray& line : buffer.left(headEnd).split('\n')) {
        const QByteArray lower = line.trimmed().toLower();
        if (lower.startsWith("content-length:"))
            bodyLength = lower.mid(15).trimmed().toLongLong();
        else if (lower.startsWith("transfer-encoding:") && lower.contains("chunked"))
            chunked = true;
    }
    if (chunked) {
        const qsizetype end = buffer.indexOf("\r\n0\r\n\r\n", headEnd + 2);
        return end < 0 ? -1 : end + 7;
    }
    const qsizetype total = headEnd + 4 + bodyLength;
    return buffer.size() >= total ? total : -1;
}

inline QByteArray headerValue(const QByteArray& message, const QByteArray& name) {
    const qsizetype headEnd = message.indexOf("\r\n\r\n");
    for (const QByteArray& line : message.left(headEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace detail

class FaultProxy : public QObject {
public:
    explicit FaultProxy(quint16 upstreamPort, QObject* parent = nullptr)
        : QObject(parent)
        , upstreamPort_(upstreamPort) {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = server_.nextPendingConnection()) {
                clients_.append(client);
                new Connection(*this, client);
            }
        });
        server_.listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return server_.serverPort(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(port()); }

    // The next `count` requests with this method on this path ("/api/trades/open", without
    // the query) meet the fault; `answer` is the whole HTTP answer a replaced one gets.
    void arm(const QByteArray& method, const QByteArray& path, Fault fault, int count,
             const QByteArray& answer = {}) {
        armed_ = {method, path, fault, count, answer};
    }
    void disarm() { armed_ = {}; }

    // How many requests met the armed fault.
    int met() const { return met_; }
    // Requests forwarded whose answer the back end has not given yet: what the back end does
    // about a request is settled once this is back to 0.
    int inFlight() const { return inFlight_; }
    // The "Idempotency-Key" of every request on the path that reached the back end, in order.
    QList<QByteArray> keysOf(const QByteArray& path) const { return keys_.value(path); }
    // The distinct keys on the path that the back end answered with a 2xx: it acts once per key
    // and answers a repeat from memory, so this is how many times it acted, whatever the state
    // it left shows (setting the same stop-loss twice leaves no trace of the second time).
    int keysActedOn(const QByteArray& path) const { return int(actedOn_.value(path).size()); }
    void forget() {
        keys_.clear();
        actedOn_.clear();
        met_ = 0;
    }
    // Ends every client connection, so that a call waiting on a hanging answer ends too.
    void closeAll() {
        for (const QPointer<QTcpSocket>& client : clients_)
            if (client)
                client->abort();
        clients_.clear();
    }

private:
    struct Armed {
        QByteArray method;
        QByteArray path;
        Fault fault = Fault::none;
        int count = 0;
        QByteArray answer;
    };

    Fault take(const QByteArray& method, const QByteArray& path, QByteArray* answer) {
        if (armed_.count <= 0 || armed_.method != method || armed_.path != path)
            return Fault::none;
        --armed_.count;
        ++met_;
        *answer = armed_.answer;
        return armed_.fault;
    }

    // One client connection, its requests one after another. It lives on until both the client
    // and the request it forwarded are done, so a client that gives up never stops the back
    // end from getting the whole request.
    class Connection : public QObject {
    public:
        Connection(FaultProxy& proxy, QTcpSocket* client)
            : QObject(&proxy)
            , proxy_(proxy)
            , client_(client) {
            client->setParent(this);
            // The request line is read on its own, so that a request cut short leaves the rest
            // of its bytes unread in the socket and the close becomes a reset.
            client->setReadBufferSize(lineChunk);
            connect(client, &QTcpSocket::readyRead, this, [this] { readRequest(); });
            connect(client, &QTcpSocket::disconnected, this, [this] {
                clientGone_ = true;
                trickleTimer_.stop();
                finishIfIdle();
            });
            trickleTimer_.setInterval(1000);
            connect(&trickleTimer_, &QTimer::timeout, this, [this] { trickleOne(); });
        }

    private:
        static constexpr qint64 lineChunk = 64;

        void readRequest() {
            if (clientGone_ || upstream_ || waitingForAnswer_)
                return;
            request_ += client_->readAll();
            if (!haveLine_) {
                const qsizetype lineEnd = request_.indexOf("\r\n");
                if (lineEnd < 0)
                    return;
                haveLine_ = true;
                const QList<QByteArray> parts = request_.left(lineEnd).split(' ');
                method_ = parts.value(0);
                path_ = parts.value(1);
                const qsizetype query = path_.indexOf('?');
                if (query >= 0)
                    path_.truncate(query);
                fault_ = proxy_.take(method_, path_, &replacement_);
                if (fault_ == Fault::requestCut) {
                    client_->abort();
                    return;
                }
                client_->setReadBufferSize(0);
                request_ += client_->readAll();
            }
            const qsizetype length = detail::messageLength(request_);
            if (length < 0)
                return;
            const QByteArray request = request_.left(length);
            request_.remove(0, length);
            haveLine_ = false;
            switch (fault_) {
            case Fault::requestLost:
                client_->close();
                return;
            case Fault::hang:
                waitingForAnswer_ = true;
                return;
            default:
                break;
            }
            key_ = detail::headerValue(request, "Idempotency-Key");
            proxy_.keys_[path_].append(key_);
            forward(request);
        }

        void forward(const QByteArray& request) {
            waitingForAnswer_ = true;
            ++proxy_.inFlight_;
            upstream_ = new QTcpSocket(this);
            answer_.clear();
            connect(upstream_, &QTcpSocket::connected, this,
                    [this, request] { upstream_->write(request); });
            connect(upstream_, &QTcpSocket::readyRead, this, [this] { readAnswer(); });
            connect(upstream_, &QTcpSocket::disconnected, this, [this] { upstreamDone(); });
            connect(upstream_, &QTcpSocket::errorOccurred, this, [this] { upstreamDone(); });
            upstream_->connectToHost(QHostAddress::LocalHost, proxy_.upstreamPort_);
        }

        void readAnswer() {
            answer_ += upstream_->readAll();
            const qsizetype length = detail::messageLength(answer_);
            if (length < 0)
                return;
            answer_.truncate(length);
            const QList<QByteArray> statusLine = answer_.left(answer_.indexOf("\r\n")).split(' ');
            if (statusLine.value(1).startsWith('2') && !key_.isEmpty())
                proxy_.actedOn_[path_].insert(key_);
            upstreamDone();
            deliver();
        }

        // The back end has answered, or its connection ended: either way it is done with the
        // request.
        void upstreamDone() {
            if (!upstream_)
                return;
            upstream_->disconnect(this);
            upstream_->abort();
            upstream_->deleteLater();
            upstream_ = nullptr;
            --proxy_.inFlight_;
            finishIfIdle();
        }

        void deliver() {
            if (clientGone_) {
                finishIfIdle();
                return;
            }
            switch (fault_) {
            case Fault::none:
                client_->write(answer_);
                break;
            case Fault::answerLost:
                client_->close();
                return;
            case Fault::halfAnswer: {
                const qsizetype headEnd = answer_.indexOf("\r\n\r\n") + 4;
                client_->write(answer_.left(headEnd + (answer_.size() - headEnd) / 2));
                client_->disconnectFromHost();
                return;
            }
            case Fault::reset: {
                // A zero linger time turns the close into a reset.
                const linger abortive{1, 0};
                ::setsockopt(int(client_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive,
                             sizeof abortive);
                client_->abort();
                return;
            }
            case Fault::heldAnswer:
                // Kept until the client gives up and closes; then it goes nowhere.
                return;
            case Fault::replaced:
                client_->write(replacement_);
                break;
            case Fault::trickle:
                trickleTimer_.start();
                return;
            default:
                break;
            }
            waitingForAnswer_ = false;
            fault_ = Fault::none;
            client_->setReadBufferSize(lineChunk);
            if (!request_.isEmpty() || client_->bytesAvailable() > 0)
                readRequest();
        }

        void trickleOne() {
            if (clientGone_ || answer_.isEmpty()) {
                trickleTimer_.stop();
                return;
            }
            client_->write(answer_.left(1));
            answer_.remove(0, 1);
        }

        void finishIfIdle() {
            if (clientGone_ && !upstream_)
                deleteLater();
        }

        FaultProxy& proxy_;
        QTcpSocket* client_;
        QPointer<QTcpSocket> upstream_;
        QTimer trickleTimer_;
        QByteArray request_;
        QByteArray answer_;
        QByteArray method_;
        QByteArray path_;
        QByteArray key_;
        QByteArray replacement_;
        Fault fault_ = Fault::none;
        bool haveLine_ = false;
        bool waitingForAnswer_ = false;
        bool clientGone_ = false;
    };

    quint16 upstreamPort_;
    QTcpServer server_;
    Armed armed_;
    int met_ = 0;
    int inFlight_ = 0;
    QHash<QByteArray, QList<QByteArray>> keys_;
    QHash<QByteArray, QSet<QByteArray>> actedOn_;
    QList<QPointer<QTcpSocket>> clients_;
};

} // namespace faults
