#pragma once

// One long-lived HTTP connection to the back end: a QNetworkAccessManager with the base URL,
// default headers and its own connect / send / receive time-outs.
//
// Qt has a single transfer time-out, so the three phases are timed here on the reply's own
// signals: the connect phase runs from the start until the request begins to go out (or the
// TLS handshake completes); the send phase while the body is uploaded; the receive phase from
// the moment the request has been sent until the answer is complete, restarted whenever data
// arrives. A phase that outlasts its limit aborts that one request; the connection stays
// usable for the next.

#include "services/api_request.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class QHttpMultiPart;
class QThreadPool;

// A shared read on its way, for the callers that wait on it together (ApiClient::sendShared).
struct SharedRead;

// Told of every answer 401 to a request that went out with a bearer token, with that request as
// sent. It answers whether the request is to be dropped: true when that credential is no longer
// the one in force, and then its caller hears of the answer only after the screens of the ended
// session have gone, so nothing is shown for it. One hook for the whole program; empty = none.
using UnauthorizedHook = std::function<bool(const QNetworkRequest& sent)>;
void setUnauthorizedHook(UnauthorizedHook hook);

struct ClientTimeouts {
    std::chrono::milliseconds connect{0};
    std::chrono::milliseconds send{0};
    std::chrono::milliseconds receive{0};
    // A limit on the whole call of a read, on top of the phases (0 = none).
    std::chrono::milliseconds total{0};
    // The same for an action (0 = the read's limit). An action's answer may take longer than a
    // read's, but not for ever: past it the outcome is unknown and the screen reads again.
    std::chrono::milliseconds actionTotal{0};

    // The limits of one request: an action's whole-call limit in place of the read's.
    ClientTimeouts forAction() const {
        ClientTimeouts action = *this;
        if (actionTotal.count() > 0)
            action.total = actionTotal;
        return action;
    }

    bool operator==(const ClientTimeouts&) const = default;
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// A body of at least this many bytes (a long list of positions, a history) is decoded on a
// thread of decodePool(), so that the screens keep running while it is read; its reply is handed
// over as any other. Smaller bodies cost less than the hand-over and are decoded in place.
inline constexpr qsizetype kOffThreadDecodeBytes = 64 * 1024;
// At most two answers are decoded at once.
QThreadPool& decodePool();

// The bytes of a body sent in `encoding` (gzip or deflate, as asked for; none or "identity": as
// they are), or nothing with the reason in `failure`. A body that inflates past what its size
// makes believable is refused, as Qt refuses it.
std::optional<QByteArray> inflateAnswer(const QByteArray& raw, const QByteArray& encoding,
                                        QString& failure);

// Gives a request that changes state an "Idempotency-Key" (a fresh one unless it has one).
void markAsAction(QNetworkRequest& request);

// Sends one request and collects what it came to. HTTP/2 is off (the
// requests say "Connection: keep-alive", which HTTP/2 forbids), cookies are neither sent nor kept,
// redirects are followed only within the same origin, and TLS errors are never ignored. Phases
// whose limit is 0 are not timed. The multipart body, when given, is owned by the reply.
QCoro::Task<ApiReply> performRequest(QNetworkAccessManager& manager, QNetworkRequest request,
                                     QByteArray verb, QByteArray body, ClientTimeouts timeouts);
QCoro::Task<ApiReply> performRequest(QNetworkAccessManager& manager, QNetworkRequest request,
                                     QByteArray verb, QHttpMultiPart* multipart,
                                     ClientTimeouts timeouts);

// Reads, actions and transfers go out on separate connection pools (Qt opens at most six
// connections per host for each manager and queues the rest), so that an order or a money move
// never waits behind polls however many reads are in flight.
class ApiClient : public QObject {
public:
    ApiClient(ClientTimeouts timeouts, QObject* parent = nullptr);

    // The connections of reads.
    QNetworkAccessManager& manager() { return manager_; }
    // The connections of actions (every method but GET, HEAD and OPTIONS).
    QNetworkAccessManager& actionManager() { return actionManager_; }
    QNetworkAccessManager& managerFor(const QByteArray& verb) {
        return isActionMethod(verb) ? actionManager_ : manager_;
    }
    // The connections of uploads and downloads (multipart sends): a refused or cut upload may
    // leave its connection broken, and it must not be the one the next action goes out on.
    QNetworkAccessManager& transferManager() { return transferManager_; }

    // The back end's base URL, without a trailing slash (from the backend settings).
    QString baseUrl() const;

    // The headers every request of this client carries now: "Content-Type", "x-api-key",
    // "Connection" and, while a token is set, "Authorization".
    HeaderList defaultHeaders() const;
    void setDefaultHeader(const QByteArray& name, const QByteArray& value);
    void removeDefaultHeader(const QByteArray& name);

    ClientTimeouts timeouts() const { return timeouts_; }
    void setTimeouts(ClientTimeouts timeouts) { timeouts_ = timeouts; }

    // A request to the given address carrying the default headers as they are at this moment.
    QNetworkRequest newRequest(const QUrl& url) const;
    // The base URL with an (already percent-encoded) path and query appended.
    QUrl urlFor(const ApiRequest& request) const { return request.url(baseUrl()); }

    // Sends an operation's request with the default headers and this client's time-outs, on the
    // action connections when it carries an idempotency key. A request that cannot be addressed
    // safely is not sent and comes back as a failure without a reply.
    //
    // An action is one attempt of ActionKeys for its content (method, path, query, body and the
    // credential it goes out with): while its outcome is unknown, the same action sent again is a
    // retry with the same key, which the back end answers once, and ActionKeys sends it again by
    // itself until the back end answers. A read that the back end answers has the attempts that
    // found it unreachable sent again at once.
    QCoro::Task<ApiReply> send(const ApiRequest& request);
    // Sends a read that pollers of the same list share: a GET without a body that is the same as
    // a shared read still on its way (address, query, every header, time limits) is not sent
    // again; it waits for that one and gets the same reply, failure included, so that screens
    // polling one list on the same beat cost one request and one decoding. A read joins only one
    // that went out after the last write of any client began and after it ended, and after the
    // last change of this client's headers (another session): what a write changed is never
    // answered by a read that may have left before it. Anything else is sent as send() does.
    QCoro::Task<ApiReply> sendShared(const ApiRequest& request);
    // Sends a request built by the caller (for instance with newRequest) with this client's
    // time-outs; any method but GET, HEAD and OPTIONS counts as an action (its own key, the
    // action connections). With a multipart body the "Content-Type" is left to the multipart.
    QCoro::Task<ApiReply> send(QNetworkRequest request, QByteArray verb, QByteArray body = {});
    QCoro::Task<ApiReply> send(QNetworkRequest request, QByteArray verb, QHttpMultiPart* multipart);

private:
    // Started without being awaited: sees a shared read through, then hands its reply to every
    // caller waiting on it, in the order they came.
    static QCoro::Task<> seeSharedReadThrough(std::shared_ptr<SharedRead> read,
                                              QCoro::Task<ApiReply> pending,
                                              QPointer<ApiClient> client, QByteArray key);
    void forgetSharedRead(const QByteArray& key, const SharedRead* read);

    QNetworkAccessManager manager_;
    QNetworkAccessManager actionManager_;
    QNetworkAccessManager transferManager_;
    HeaderList headers_;
    ClientTimeouts timeouts_;
    // The shared reads on their way that a caller may still join, by what makes them the same.
    QHash<QByteArray, std::shared_ptr<SharedRead>> sharedReads_;
};
