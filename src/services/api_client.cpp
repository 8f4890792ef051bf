#include "services/api_client.h"

#include "platform/backend_settings.h"
#include "services/action_keys.h"
#include "services/action_label.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

struct SharedRead {
    // writesSeen when the read went out.
    quint64 writesBefore = 0;
    ClientTimeouts timeouts;
    std::optional<ApiReply> reply;
    std::vector<std::coroutine_handle<>> waiting;
};

namespace {

const QByteArray idempotencyHeader = QByteArrayLiteral("Idempotency-Key");
// Set on the reads that polls share: their answers come again and again, and a long list among
// them is read against the last one (json::readRepeated).
constexpr auto repeatedReadAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);
// Qt inflates an answer it asked to be compressed on the UI thread, chunk by chunk as it
// arrives, a few milliseconds for a list of two thousand positions. Asked for these encodings by
// name, it hands the bytes over as they came, and they are inflated with the rest of the
// body's decoding, on the decoding threads when the body is large.
const QByteArray acceptEncodingHeader = QByteArrayLiteral("Accept-Encoding");
const QByteArray inflatedEncodings = QByteArrayLiteral("gzip, deflate");

// Counts every write of any client as it goes out and again as its answer comes in. A shared
// read that went out before the count last moved may not show what that write did: nobody joins
// it any more.
quint64 writesSeen = 0;

struct DeleteLater {
    void operator()(QObject* object) const {
        if (object)
            object->deleteLater();
    }
};

QString durationText(std::chrono::milliseconds limit) {
    const auto ms = limit.count();
    if (ms % 1000 == 0)
        return QStringLiteral("%1 s").arg(ms / 1000);
    return QStringLiteral("%1 ms").arg(ms);
}

// Times the phases of one reply and aborts it when a phase outlasts its limit. It lives as a
// child of the reply, so it goes with it.
//
// A reply starts out queued: Qt keeps a few connections per host and holds further requests
// until one of them is free, and that wait is not part of any phase. The connect limit starts
// when a socket starts connecting for the reply; a request that goes out on a kept-alive
// connection has no connect phase at all. Qt names only the request it expects to go next when
// a socket starts connecting, so a reply may miss that signal; the wait in the queue is
// therefore bounded by everything the requests ahead of it may take, as a backstop.
class ReplyWatchdog : public QObject {
public:
    enum class Phase { queued, connect, send, receive, done };

    ReplyWatchdog(QNetworkReply* reply, ClientTimeouts timeouts)
        : QObject(reply)
        , reply_(reply)
        , timeouts_(timeouts) {
        // Coarse timers may fire up to 5 % early; a limit is a limit.
        phaseTimer_.setTimerType(Qt::PreciseTimer);
        totalTimer_.setTimerType(Qt::PreciseTimer);
        phaseTimer_.setSingleShot(true);
        connect(&phaseTimer_, &QTimer::timeout, this, [this] { phaseTimedOut(); });
        if (timeouts_.total.count() > 0) {
            totalTimer_.setSingleShot(true);
            connect(&totalTimer_, &QTimer::timeout, this, [this] {
                totalExpired_ = true;
                expire(phase_);
            });
            totalTimer_.start(timeouts_.total);
        }
        enter(Phase::queued);

        connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] {
            if (phase_ == Phase::queued)
                enter(Phase::connect);
        });
        connect(reply, &QNetworkReply::encrypted, this, [this] {
            if (phase_ == Phase::queued || phase_ == Phase::connect)
                enter(Phase::send);
        });
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            if (sent > 0)
                wrote_ = true;
            if (phase_ != Phase::queued && phase_ != Phase::connect && phase_ != Phase::send)
                return;
            // Every chunk that goes out restarts the send limit; the last one ends the phase.
            enter(total > 0 && sent >= total ? Phase::receive : Phase::send);
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            wrote_ = true;
            if (phase_ == Phase::queued || phase_ == Phase::connect || phase_ == Phase::send)
                enter(Phase::receive);
        });
        // Anything arriving means the server is answering: the receive limit starts over. A
        // long answer comes in many chunks, each with a signal or two, so a chunk only notes
        // when it came; the timer, once it runs out, goes on for what is left since then.
        const auto receiving = [this] {
            wrote_ = true;
            if (phase_ == Phase::receive)
                lastArrival_.start();
            else if (phase_ != Phase::done)
                enter(Phase::receive);
        };
        connect(reply, &QNetworkReply::metaDataChanged, this, receiving);
        connect(reply, &QNetworkReply::readyRead, this, receiving);
        connect(reply, &QNetworkReply::downloadProgress, this,
                [receiving](qint64 received, qint64) {
                    // Qt reports progress 0 of 0 before anything has arrived.
                    if (received > 0)
                        receiving();
                });
        connect(reply, &QNetworkReply::finished, this, [this] {
            phase_ = Phase::done;
            phaseTimer_.stop();
            totalTimer_.stop();
        });
    }

    bool timedOut() const { return !timeoutText_.isEmpty(); }
    const QString& timeoutText() const { return timeoutText_; }
    // Whether any of the request may have reached the server: something of it was written, or
    // something came back. A reply that timed out while still waiting for its turn or its
    // connection, with nothing written, was not.
    bool mayHaveArrived() const {
        if (wrote_)
            return true;
        return timedOut() && expiredIn_ != Phase::queued && expiredIn_ != Phase::connect;
    }

private:
    std::chrono::milliseconds limitOf(Phase phase) const {
        switch (phase) {
        case Phase::queued:
            return timeouts_.connect + timeouts_.send + timeouts_.receive;
        case Phase::connect:
            return timeouts_.connect;
        case Phase::send:
            return timeouts_.send;
        case Phase::receive:
            return timeouts_.receive;
        case Phase::done:
            break;
        }
        return std::chrono::milliseconds{0};
    }

    void enter(Phase phase) {
        phase_ = phase;
        lastArrival_.start();
        const auto limit = limitOf(phase);
        if (limit.count() > 0)
            phaseTimer_.start(limit);
        else
            phaseTimer_.stop();
    }

    void phaseTimedOut() {
        if (phase_ == Phase::receive) {
            const auto left = limitOf(phase_) - std::chrono::milliseconds(lastArrival_.elapsed());
            if (left.count() > 0) {
                phaseTimer_.start(left);
                return;
            }
        }
        expire(phase_);
    }

    void expire(Phase phase) {
        if (phase_ == Phase::done || !reply_)
            return;
        expiredIn_ = phase;
        if (totalExpired_) {
            timeoutText_ =
                QStringLiteral("The request timed out after %1").arg(durationText(timeouts_.total));
        } else {
            switch (phase) {
            case Phase::queued:
                timeoutText_ = QStringLiteral("Waiting for a connection timed out after %1");
                break;
            case Phase::connect:
                timeoutText_ = QStringLiteral("Connecting timed out after %1");
                break;
            case Phase::send:
                timeoutText_ = QStringLiteral("Sending timed out after %1");
                break;
            case Phase::receive:
            case Phase::done:
                timeoutText_ = QStringLiteral("Receiving timed out after %1");
                break;
            }
            timeoutText_ = timeoutText_.arg(durationText(limitOf(phase)));
        }
        phase_ = Phase::done;
        phaseTimer_.stop();
        totalTimer_.stop();
        reply_->abort();
    }

    QPointer<QNetworkReply> reply_;
    ClientTimeouts timeouts_;
    QTimer phaseTimer_;
    QTimer totalTimer_;
    Phase phase_ = Phase::queued;
    // When the phase began or, receiving, when the last chunk came.
    QElapsedTimer lastArrival_;
    bool totalExpired_ = false;
    QString timeoutText_;
    bool wrote_ = false;
    Phase expiredIn_ = Phase::done;
};

// Errors Qt reports for a complete answer with a non-2xx status, as opposed to a transfer that
// broke off.
bool isStatusError(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299) ||
           (code >= 401 && code <= 499) || error == QNetworkReply::ProtocolInvalidOperationError ||
           error == QNetworkReply::ProxyAuthenticationRequiredError;
}

// What a finished reply came to, its body not yet decoded.
struct Collected {
    ApiReply reply; // all but the body
    QByteArray raw;
    QString contentType;
    QByteArray contentEncoding; // lower-case; empty for none
    bool hasBody = false;
};

Collected collect(QNetworkReply& reply, const ReplyWatchdog& watchdog) {
    Collected out;
    if (watchdog.timedOut()) {
        out.reply = watchdog.mayHaveArrived()
                        ? ApiReply::noReply(watchdog.timeoutText(), true)
                        : ApiReply::notSentReply(watchdog.timeoutText(), true);
        return out;
    }
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    if (status <= 0 || !isStatusError(reply.error())) {
        // No connection could be made: nothing of the request went anywhere.
        const bool noConnection = reply.error() == QNetworkReply::ConnectionRefusedError ||
                                  reply.error() == QNetworkReply::HostNotFoundError;
        out.reply = noConnection && !watchdog.mayHaveArrived()
                        ? ApiReply::notSentReply(reply.errorString())
                        : ApiReply::noReply(reply.errorString());
        return out;
    }
    out.hasBody = true;
    out.raw = reply.readAll();
    out.contentType = reply.header(QNetworkRequest::ContentTypeHeader).toString();
    out.contentEncoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (status >= 200 && status <= 299) {
        out.reply = ApiReply::delivered(status, {});
        return out;
    }
    const QString reason =
        reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    QString description = QStringLiteral("Request failed with status %1").arg(status);
    if (!reason.isEmpty())
        description += QStringLiteral(" (%1)").arg(reason);
    out.reply = ApiReply::httpError(status, {}, std::move(description));
    return out;
}

// The decoding of large bodies has threads of its own: the global pool paints undivided frames
// while the UI thread waits, and a frame must not wait behind an answer being read.
QThreadPool* ownDecodePool() {
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(2);
        pool->setObjectName(QStringLiteral("answerDecoding"));
    }
    return pool;
}

// A body, inflated and decoded, or why it could not be read.
struct AnswerBody {
    ReplyBody body;
    QString failure;
};

AnswerBody readAnswerBody(const QByteArray& raw, const QString& contentType,
                          const QByteArray& encoding, const QByteArray& read) {
    AnswerBody out;
    const std::optional<QByteArray> bytes = inflateAnswer(raw, encoding, out.failure);
    if (bytes)
        out.body = ReplyBody::decode(*bytes, contentType, read);
    return out;
}

// `read`: the method and address of a read (empty for an action), whose list answers are read
// against the last answer to it.
QCoro::Task<AnswerBody> decodeBody(QByteArray raw, QString contentType, QByteArray encoding,
                                   QByteArray read) {
    // A compressed body holds several times its size.
    const qsizetype offThread =
        encoding.isEmpty() ? kOffThreadDecodeBytes : kOffThreadDecodeBytes / 16;
    if (raw.size() < offThread || !QCoreApplication::instance())
        co_return readAnswerBody(raw, contentType, encoding, read);
    // Shared: the pool keeps its tasks as copyable functions.
    auto promise = std::make_shared<QPromise<AnswerBody>>();
    QFuture<AnswerBody> decoded = promise->future();
    promise->start();
    ownDecodePool()->start([promise, raw = std::move(raw), contentType, encoding, read] {
        promise->addResult(readAnswerBody(raw, contentType, encoding, read));
        promise->finish();
    });
    co_return co_await decoded;
}

void prepare(QNetworkRequest& request) {
    if (!request.hasRawHeader(acceptEncodingHeader))
        request.setRawHeader(acceptEncodingHeader, inflatedEncodings);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // The token and the API key must not follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(0);
}

using Payload = std::variant<QByteArray, QHttpMultiPart*>;

UnauthorizedHook& unauthorizedHook() {
    static UnauthorizedHook hook;
    return hook;
}

// Digests of the bearer credentials the back end has refused while this program runs (the
// credentials themselves are not kept).
QSet<QByteArray>& refusedCredentials() {
    static QSet<QByteArray> refused;
    return refused;
}

QByteArray credentialDigest(const QByteArray& authorization) {
    return QCryptographicHash::hash(authorization, QCryptographicHash::Sha256);
}

bool carriesRefusedCredential(const QNetworkRequest& request) {
    const QByteArray authorization = request.rawHeader("Authorization");
    return authorization.startsWith("Bearer ") &&
           refusedCredentials().contains(credentialDigest(authorization));
}

// Whether the caller is to hear of this answer late: see UnauthorizedHook.
bool rejectedCredential(const ApiReply& reply, const QNetworkRequest& sent) {
    if (reply.kind != ApiReply::Kind::httpError || reply.status != 401 ||
        !sent.rawHeader("Authorization").startsWith("Bearer "))
        return false;
    const UnauthorizedHook hook = unauthorizedHook();
    if (!hook || !hook(sent))
        return false;
    refusedCredentials().insert(credentialDigest(sent.rawHeader("Authorization")));
    return true;
}

// Qt sends at most six requests at once to a host per manager and queues the rest on its
// network thread, which sends the next one the moment an answer frees its connection: before
// this thread has heard that answer, so a request built with a token the back end has just
// refused still went out. Requests beyond six wait here instead, and each one is looked at when
// its turn comes, after the answer that made room has been acted on.
constexpr int kConnectionsPerHost = 6;

struct ConnectionGate {
    int sending = 0;
    std::deque<std::coroutine_handle<>> waiting;
};

using GateKey = QPair<const QNetworkAccessManager*, QString>;

QHash<GateKey, ConnectionGate>& connectionGates() {
    // Never destroyed: requests still waiting when the program ends stay reachable from here
    // rather than being freed under their suspended callers.
    static auto* gates = new QHash<GateKey, ConnectionGate>;
    return *gates;
}

struct GateAwaiter {
    GateKey key;

    bool await_ready() const noexcept {
        ConnectionGate& gate = connectionGates()[key];
        if (gate.sending >= kConnectionsPerHost)
            return false;
        ++gate.sending;
        return true;
    }
    void await_suspend(std::coroutine_handle<> handle) {
        connectionGates()[key].waiting.push_back(handle);
    }
    void await_resume() const noexcept {}
};

// A place among the requests being sent, given up on destruction or by release(): the next
// request waiting inherits it and goes on at once, after the answer that made room has been
// acted on (a refused credential is known by then).
class GateSlot {
public:
    explicit GateSlot(GateKey key)
        : key_(std::move(key)) {}
    GateSlot(const GateSlot&) = delete;
    GateSlot& operator=(const GateSlot&) = delete;
    ~GateSlot() { release(); }

    void release() {
        if (released_)
            return;
        released_ = true;
        ConnectionGate& gate = connectionGates()[key_];
        // Once the application is gone (the clients themselves are being destroyed) nothing
        // waiting is sent any more.
        if (gate.waiting.empty() || !QCoreApplication::instance()) {
            --gate.sending;
            return;
        }
        const std::coroutine_handle<> next = gate.waiting.front();
        gate.waiting.pop_front();
        // Resumed here rather than through the event loop: a posted resume could be dropped
        // with the event queue when the program ends, and its request would never be answered.
        next.resume();
    }

private:
    GateKey key_;
    bool released_ = false;
};

GateKey gateKeyOf(const QNetworkAccessManager& manager, const QUrl& url) {
    return {&manager, url.scheme() + QLatin1Char('|') + url.host() + QLatin1Char('|') +
                          QString::number(url.port())};
}

QCoro::Task<ApiReply> perform(QNetworkAccessManager& manager, QNetworkRequest request,
                              QByteArray verb, Payload payload, ClientTimeouts timeouts) {
    prepare(request);
    const GateKey gateKey = gateKeyOf(manager, request.url());
    const QPointer<QNetworkAccessManager> alive(&manager);
    QElapsedTimer waited;
    waited.start();
    // Named: gcc 12 frees an awaited temporary too early.
    GateAwaiter turn{gateKey};
    co_await turn;
    GateSlot slot(gateKey);
    if (!alive)
        co_return ApiReply::notSentReply(QStringLiteral("The connection was closed"));
    if (carriesRefusedCredential(request)) {
        // Its session has ended while it waited: it never leaves.
        slot.release();
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return ApiReply::httpError(401, {}, QStringLiteral("Request failed with status 401"));
    }
    // The whole-call limit counts the wait for a connection, as Qt's own queue did.
    if (timeouts.total.count() > 0) {
        const auto total = timeouts.total;
        timeouts.total -= std::chrono::milliseconds(waited.elapsed());
        if (timeouts.total.count() <= 0)
            co_return ApiReply::notSentReply(
                QStringLiteral("The request timed out after %1").arg(durationText(total)), true);
    }
    const bool write = isActionMethod(verb) || request.hasRawHeader(idempotencyHeader);
    if (write)
        ++writesSeen;
    QNetworkReply* raw = nullptr;
    auto* const* multipart = std::get_if<QHttpMultiPart*>(&payload);
    if (multipart && *multipart) {
        raw = manager.sendCustomRequest(request, verb, *multipart);
        (*multipart)->setParent(raw);
    } else if (multipart) {
        raw = manager.sendCustomRequest(request, verb);
    } else if (const auto& body = std::get<QByteArray>(payload); !body.isEmpty()) {
        raw = manager.sendCustomRequest(request, verb, body);
    } else {
        raw = manager.sendCustomRequest(request, verb);
    }
    std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);
    auto* watchdog = new ReplyWatchdog(reply.get(), timeouts);
    if (!reply->isFinished())
        co_await reply.get();
    Collected collected = collect(*reply, *watchdog);
    // The bytes are ours now: the reply and its buffers go while the body is read.
    reply.reset();
    // A refused session ends before anything else runs, the requests waiting for a connection
    // included, and before the body is read.
    const bool refused = rejectedCredential(collected.reply, request);
    slot.release();
    ApiReply result = std::move(collected.reply);
    QString unreadable;
    if (collected.hasBody) {
        // Named: gcc 12 frees a temporary argument of an awaited call too early.
        QByteArray repeatedRead;
        if (!write && request.attribute(repeatedReadAttribute).toBool())
            repeatedRead = verb + ' ' + request.url().toEncoded();
        AnswerBody read =
            co_await decodeBody(std::move(collected.raw), collected.contentType,
                                std::move(collected.contentEncoding), std::move(repeatedRead));
        unreadable = std::move(read.failure);
        result.body = std::move(read.body);
    }
    if (write)
        ++writesSeen;
    // Qt reported a body that would not inflate as a broken transfer.
    if (!unreadable.isEmpty())
        co_return ApiReply::noReply(unreadable);
    if (refused)
        // The ended session's pages are deleted later on this turn; its callers go on after.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return result;
}

constexpr qint64 kTrustedInflatedBytes = 10 * 1024 * 1024;
constexpr qint64 kMostInflationRatio = 40;

// What to make room for before inflating. A gzip body ends with the size of its last member
// (modulo 4 GiB), which for the back end's single-member answers is the whole size: making
// room for it once spares a list of thousands of positions the copies made as the room
// doubles. It is only a hint: zlib checks it against what comes out, and a body of several
// members says the last one's size alone. So room is never made at once past the size that is
// trusted whatever the body, and grows from there as before.
qsizetype inflatedRoom(const QByteArray& raw, const QByteArray& encoding) {
    constexpr qsizetype kLeast = 16 * 1024;
    const qsizetype guess = std::max<qsizetype>(raw.size() * 8, kLeast);
    // A gzip header and trailer take 18 bytes.
    if (encoding == "deflate" || raw.size() < 18)
        return guess;
    const qint64 said = qFromLittleEndian<quint32>(raw.constData() + raw.size() - 4);
    if (said > kTrustedInflatedBytes)
        return guess;
    return std::max<qsizetype>(qsizetype(said), kLeast);
}

} // namespace

std::optional<QByteArray> inflateAnswer(const QByteArray& raw, const QByteArray& encoding,
                                        QString& failure) {
    if (encoding.isEmpty() || encoding == "identity" || raw.isEmpty())
        return raw;
    if (encoding != "gzip" && encoding != "x-gzip" && encoding != "deflate") {
        failure = QStringLiteral("Decompression failed: unsupported content encoding %1")
                      .arg(QString::fromLatin1(encoding));
        return std::nullopt;
    }
    z_stream stream{};
    // 32 more window bits: a gzip or a zlib header, whichever the body starts with.
    if (inflateInit2(&stream, MAX_WBITS + 32) != Z_OK) {
        failure = QStringLiteral("Decompression failed");
        return std::nullopt;
    }
    QByteArray out;
    out.resize(inflatedRoom(raw, encoding));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    stream.avail_in = uInt(raw.size());
    qsizetype written = 0;
    QString problem;
    for (;;) {
        if (written == out.size()) {
            if (written > kTrustedInflatedBytes && written > kMostInflationRatio * raw.size()) {
                problem = QStringLiteral("the body inflates too far");
                break;
            }
            out.resize(out.size() * 2);
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        stream.avail_out = uInt(out.size() - written);
        const int status = inflate(&stream, Z_NO_FLUSH);
        written = out.size() - qsizetype(stream.avail_out);
        if (status == Z_STREAM_END) {
            // Another gzip member may follow; anything else after the end is not read.
            const auto* next = reinterpret_cast<const uchar*>(stream.next_in);
            if (stream.avail_in < 2 || next[0] != 0x1f || next[1] != 0x8b)
                break;
            inflateReset(&stream);
        } else if (status == Z_BUF_ERROR && stream.avail_out > 0) {
            problem = QStringLiteral("the body ends early");
            break;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            problem = QString::fromLatin1(stream.msg ? stream.msg : "corrupt data");
            break;
        }
    }
    inflateEnd(&stream);
    if (!problem.isEmpty()) {
        failure = QStringLiteral("Decompression failed: %1").arg(problem);
        return std::nullopt;
    }
    out.truncate(written);
    return out;
}

QThreadPool& decodePool() {
    return *ownDecodePool();
}

void setUnauthorizedHook(UnauthorizedHook hook) {
    unauthorizedHook() = std::move(hook);
}

QCoro::Task<ApiReply> performRequest(QNetworkAccessManager& manager, QNetworkRequest request,
                                     QByteArray verb, QByteArray body, ClientTimeouts timeouts) {
    return perform(manager, std::move(request), std::move(verb), Payload(std::move(body)),
                   timeouts);
}

QCoro::Task<ApiReply> performRequest(QNetworkAccessManager& manager, QNetworkRequest request,
                                     QByteArray verb, QHttpMultiPart* multipart,
                                     ClientTimeouts timeouts) {
    return perform(manager, std::move(request), std::move(verb), Payload(multipart), timeouts);
}

ApiClient::ApiClient(ClientTimeouts timeouts, QObject* parent)
    : QObject(parent)
    , manager_(this)
    , actionManager_(this)
    , transferManager_(this)
    , timeouts_(timeouts) {
    manager_.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    actionManager_.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    transferManager_.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

QString ApiClient::baseUrl() const {
    return platform::BackendSettings::current().baseUrl;
}

HeaderList ApiClient::defaultHeaders() const {
    HeaderList headers{
        {"Content-Type", "application/json"},
        {"x-api-key", platform::BackendSettings::current().apiKey.toUtf8()},
        {"Connection", "keep-alive"},
    };
    headers += headers_;
    return headers;
}

void ApiClient::setDefaultHeader(const QByteArray& name, const QByteArray& value) {
    // A read of the previous credential is not one of the new session.
    sharedReads_.clear();
    for (auto& header : headers_) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers_.append({name, value});
}

void ApiClient::removeDefaultHeader(const QByteArray& name) {
    sharedReads_.clear();
    headers_.removeIf(
        [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QNetworkRequest ApiClient::newRequest(const QUrl& url) const {
    QNetworkRequest request(url);
    for (const auto& [name, value] : defaultHeaders())
        request.setRawHeader(name, value);
    return request;
}

namespace {

// Sends one attempt of an action and tells ActionKeys what it came to. While its outcome is
// unknown, ActionKeys sends it again through the same client, with the same key and the same
// credential; once the client carries another credential (another session) it is not sent again.
QCoro::Task<ApiReply> performKeptAction(QPointer<ApiClient> client, QNetworkRequest request,
                                        QByteArray verb, QByteArray body, ClientTimeouts timeouts) {
    const QByteArray key = request.rawHeader(idempotencyHeader);
    ApiReply reply =
        co_await performRequest(client->actionManager(), request, verb, body, timeouts);
    ActionKeys::Resend resend = [client, request, verb, body,
                                 timeouts]() -> std::optional<QCoro::Task<ApiReply>> {
        if (!client || client->newRequest(request.url()).rawHeader("Authorization") !=
                           request.rawHeader("Authorization"))
            return std::nullopt;
        return performRequest(client->actionManager(), request, verb, body, timeouts);
    };
    ActionKeys::instance().answered(key, reply, std::move(resend));
    if (reply.kind != ApiReply::Kind::noReply)
        ActionKeys::instance().backEndAnswered();
    co_return reply;
}

// A read that the back end answered, whatever it said, tells that it can be reached again.
QCoro::Task<ApiReply> performRead(QCoro::Task<ApiReply> pending) {
    ApiReply reply = co_await std::move(pending);
    if (reply.kind != ApiReply::Kind::noReply)
        ActionKeys::instance().backEndAnswered();
    co_return reply;
}

// What makes two shared reads the same read: the address as sent and every header.
QByteArray sharedReadKey(const QNetworkRequest& request) {
    QByteArray key = request.url().toEncoded();
    for (const QByteArray& name : request.rawHeaderList())
        key += '\n' + name + ": " + request.rawHeader(name);
    return key;
}

// Named, not a temporary: gcc 12 can destroy an awaited temporary twice, and this one owns a
// shared pointer.
struct SharedReadAwaiter {
    std::shared_ptr<SharedRead> read;

    bool await_ready() const noexcept { return read->reply.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { read->waiting.push_back(handle); }
    ApiReply await_resume() const { return *read->reply; }
};

QCoro::Task<ApiReply> awaitSharedRead(std::shared_ptr<SharedRead> read) {
    SharedReadAwaiter awaiter{std::move(read)};
    ApiReply reply = co_await awaiter;
    co_return reply;
}

} // namespace

QCoro::Task<ApiReply> ApiClient::send(const ApiRequest& request) {
    const QUrl url = urlFor(request);
    if (!url.isValid())
        return []() -> QCoro::Task<ApiReply> {
            co_return ApiReply::noReply(QStringLiteral("Invalid request address"));
        }();
    QNetworkRequest sent = newRequest(url);
    QByteArray body = request.body().value_or(QByteArray());
    if (!request.isAction())
        return performRead(performRequest(manager_, std::move(sent), request.method(),
                                          std::move(body), timeouts_));
    const QString content =
        QString::fromLatin1(request.contentDigest(sent.rawHeader("Authorization")));
    sent.setRawHeader(idempotencyHeader,
                      ActionKeys::instance().begin(content, requestLabel(request)).key);
    return performKeptAction(QPointer<ApiClient>(this), std::move(sent), request.method(),
                             std::move(body), timeouts_.forAction());
}

QCoro::Task<ApiReply> ApiClient::sendShared(const ApiRequest& request) {
    const QUrl url = urlFor(request);
    if (!url.isValid() || request.isAction() || request.method() != "GET" || request.body())
        return send(request);
    QNetworkRequest sent = newRequest(url);
    QByteArray key = sharedReadKey(sent);
    if (const auto found = sharedReads_.constFind(key); found != sharedReads_.constEnd()) {
        const std::shared_ptr<SharedRead>& read = *found;
        if (read->writesBefore == writesSeen && read->timeouts == timeouts_)
            return awaitSharedRead(read);
    }
    sent.setAttribute(repeatedReadAttribute, true);
    auto read = std::make_shared<SharedRead>();
    read->writesBefore = writesSeen;
    read->timeouts = timeouts_;
    sharedReads_.insert(key, read);
    // The first caller waits like any joiner, so the reply reaches everyone the same way.
    auto joined = awaitSharedRead(read);
    seeSharedReadThrough(read,
                         performRead(performRequest(manager_, std::move(sent), request.method(),
                                                    QByteArray(), timeouts_)),
                         QPointer<ApiClient>(this), std::move(key));
    return joined;
}

void ApiClient::forgetSharedRead(const QByteArray& key, const SharedRead* read) {
    const auto found = sharedReads_.constFind(key);
    if (found != sharedReads_.constEnd() && found->get() == read)
        sharedReads_.erase(found);
}

QCoro::Task<> ApiClient::seeSharedReadThrough(std::shared_ptr<SharedRead> read,
                                              QCoro::Task<ApiReply> pending,
                                              QPointer<ApiClient> client, QByteArray key) {
    try {
        ApiReply reply = co_await std::move(pending);
        read->reply = std::move(reply);
    } catch (...) {
        read->reply = ApiReply::noReply(QStringLiteral("The request failed"));
    }
    // A read asked for from now on goes out afresh, also one asked for by a caller resumed below.
    if (client)
        client->forgetSharedRead(key, read.get());
    const std::vector<std::coroutine_handle<>> waiting = std::exchange(read->waiting, {});
    for (const std::coroutine_handle<> handle : waiting)
        handle.resume();
}

void markAsAction(QNetworkRequest& request) {
    // One key per call: Qt resends a request whose connection closed before any answer with
    // the same headers, so the back end sees the same action again and does not act twice.
    if (!request.hasRawHeader(idempotencyHeader))
        request.setRawHeader(idempotencyHeader, newIdempotencyKey());
}

QCoro::Task<ApiReply> ApiClient::send(QNetworkRequest request, QByteArray verb, QByteArray body) {
    if (isActionMethod(verb))
        markAsAction(request);
    const bool action = isActionMethod(verb);
    return performRequest(managerFor(verb), std::move(request), std::move(verb), std::move(body),
                          action ? timeouts_.forAction() : timeouts_);
}

QCoro::Task<ApiReply> ApiClient::send(QNetworkRequest request, QByteArray verb,
                                      QHttpMultiPart* multipart) {
    // Qt writes the multipart's own type with its boundary only when none is set.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    request.setRawHeader("Content-Type", QByteArray());
    if (isActionMethod(verb))
        markAsAction(request);
    const bool action = isActionMethod(verb);
    return performRequest(transferManager_, std::move(request), std::move(verb), multipart,
                          action ? timeouts_.forAction() : timeouts_);
}
