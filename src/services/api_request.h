#pragma once

// How a back-end operation is written as an HTTP request and how its answer is judged: the
// request description, the reply as the client hands it over, the three success tests and the
// five failure rules that turn a failed reply into the message of an ApiException.

#include "services/json_util.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

using QueryItems = QList<QPair<QString, QString>>;

// Percent-encodes one path segment: every character but letters, digits, "-", ".", "_" and "~"
// is encoded, so "/", "?" and "#" inside an id or symbol stay part of that one segment.
QString encodePathSegment(const QString& segment);

// A fresh random 128-bit key, as 32 lower-case hexadecimal characters, for the
// "Idempotency-Key" header.
QByteArray newIdempotencyKey();

// Whether a request with this method may change state on the back end, and so carries an
// "Idempotency-Key" and goes out on the connections kept for actions.
bool isActionMethod(const QByteArray& method);

// One request of an operation: method, path under the base URL, query and JSON body.
//
// Every request made with a method other than GET carries an idempotency key chosen when it is
// built: one call of an operation is one action, and a resend of it by the network layer
// carries the same key, so the back end can recognise it and not act twice. A read that is sent
// as a POST says so with asRead().
class ApiRequest {
public:
    // The pattern is the operation's path with "{}" where an id or symbol goes; each segment
    // replaces one "{}" in order, percent-encoded as a single path segment. A segment that is
    // empty or only dots cannot name a resource safely: the request is then not valid and is
    // never sent.
    static ApiRequest get(const QString& pattern, const QStringList& segments = {});
    static ApiRequest post(const QString& pattern, const QStringList& segments = {});
    static ApiRequest put(const QString& pattern, const QStringList& segments = {});
    static ApiRequest patch(const QString& pattern, const QStringList& segments = {});
    static ApiRequest del(const QString& pattern, const QStringList& segments = {});

    ApiRequest& query(const QString& key, const QString& value);
    ApiRequest& query(const QString& key, qint64 value);
    ApiRequest& json(const json::OrderedJson& body);
    ApiRequest& json(QByteArray body);
    // A request that only reads, whatever its method: no idempotency key, and it shares the
    // connections of the other reads.
    ApiRequest& asRead();

    const QByteArray& method() const { return method_; }
    // The percent-encoded path, beginning with "/".
    const QString& path() const { return path_; }
    const QueryItems& queryItems() const { return query_; }
    const std::optional<QByteArray>& body() const { return body_; }
    bool isValid() const { return valid_; }
    // Empty for reads.
    const QByteArray& idempotencyKey() const { return idempotencyKey_; }
    bool isAction() const { return !idempotencyKey_.isEmpty(); }
    // What makes this action the action it is, for keeping its key while its outcome is unknown:
    // a digest of the method, path, query and body, so that no typed secret is kept in memory.
    QByteArray contentDigest(const QByteArray& credential = {}) const;

    // The base URL with the path and query appended; an invalid QUrl when the request is not
    // valid or the address would not reach the server exactly as written.
    QUrl url(const QString& baseUrl) const;

private:
    ApiRequest(QByteArray method, const QString& pattern, const QStringList& segments);

    QByteArray method_;
    QString path_;
    QueryItems query_;
    std::optional<QByteArray> body_;
    QByteArray idempotencyKey_;
    bool valid_ = true;
};

// The decoded body of a reply: JSON when the reply declares a JSON content type, text
// otherwise, nothing when it is empty. A JSON body that does not decode is kept as text and
// marked malformed.
struct ReplyBody {
    enum class Kind { none, json, text };
    Kind kind = Kind::none;
    QJsonValue json;
    QString text;
    bool malformed = false;
    // The bytes as received, for readers with rules of their own.
    QByteArray raw;

    // `repeatedRequest` names a read that polls ask again (its method and address): a long list
    // it answers is read against the last answer to it (json::readRepeated).
    static ReplyBody decode(const QByteArray& raw, const QString& contentType,
                            const QByteArray& repeatedRequest = {});

    bool isEmpty() const { return kind == Kind::none; }
    bool isObject() const { return kind == Kind::json && json.isObject(); }
    QJsonObject object() const { return isObject() ? json.toObject() : QJsonObject(); }
};

// What one request came to.
struct ApiReply {
    enum class Kind {
        delivered, // a 2xx status
        httpError, // the server answered with another status
        noReply,   // time-out, refused connection, or a failure to send or receive
    };
    Kind kind = Kind::noReply;
    int status = 0;
    ReplyBody body;
    // The HTTP client's own description of a failure (httpError and noReply).
    QString description;
    bool timedOut = false;
    // No answer, and nothing of the request reached the back end (the connection was refused,
    // the host not found, nothing was written): whatever it asked for was not carried out.
    bool notSent = false;

    bool isDelivered() const { return kind == Kind::delivered; }
    bool isTransportFailure() const { return kind != Kind::delivered; }
    bool isObject() const { return body.isObject(); }
    QJsonObject object() const { return body.object(); }

    static ApiReply delivered(int status, ReplyBody body);
    static ApiReply httpError(int status, ReplyBody body, QString description);
    static ApiReply noReply(QString description, bool timedOut = false);
    static ApiReply notSentReply(QString description, bool timedOut = false);
};

// The action was carried out: a delivered answer in the back end's own envelope, a JSON object
// whose "status" is "ok" or, without a "status", the record the operation reads (any field but
// "error" and "message"; "success" only when true). A 2xx that is not the back end's (an HTML
// page, an empty body, a plain "OK", a 204, "{}") proves nothing: it may come from anything
// between the terminal and the back end.
bool isDone(const ApiReply& reply);

// An answer that neither says done nor refused leaves an action's outcome unknown: the
// operations that tell failure by an empty result raise for it instead (ApiException, not a
// refusal: the back end's "error", else the client's description, else `fallback`), so that no
// screen says "failed" for what the back end may have done.
void raiseWhenUnknown(const ApiReply& reply, const QString& fallback);

// The three success tests.
bool isDelivered(const ApiReply& reply);
// Exactly status 200; a 201 or 204 counts as an answer without data.
bool isHttp200(const ApiReply& reply);
// A delivered JSON object whose "status" is the text "ok".
bool isStatusOk(const ApiReply& reply);

// A delivered JSON object whose "status" is present and is anything but "ok": the back end
// refused the action although the HTTP status says success.
bool isRefusal(const ApiReply& reply);
// The back end definitely did not carry the request out: such a refusal, or a 4xx answer other
// than 408 and 429 (a 409 only with a reason other than "Request in progress"). A request with no
// answer, a 5xx or a 2xx that cannot be read may have been.
bool isDefiniteRefusal(const ApiReply& reply);
// The request was certainly not carried out: a definite refusal, or it never reached the back end.
bool isNotCarriedOut(const ApiReply& reply);
// The "refused" of an ApiException raised for this reply: certainly not carried out when it was
// never sent, otherwise as its status and message say.
std::optional<bool> refusedUnlessSent(const ApiReply& reply);

// The present "data" of a JSON object body.
std::optional<QJsonValue> dataOf(const ApiReply& reply);

// The "error" of a JSON object body, as text.
std::optional<QString> errorTextOf(const ReplyBody& body);

enum class FailureRule {
    replyOrFixed,
    replyOrAlternative,
    objectReplyOrFixed,
    fixed,
    passedThrough,
};

struct FailurePolicy {
    FailureRule rule = FailureRule::fixed;
    QString fixedText;
    QString alternativeText;

    static FailurePolicy replyOrFixed(QString fixed) {
        return {FailureRule::replyOrFixed, std::move(fixed), {}};
    }
    static FailurePolicy replyOrAlternative(QString alternative, QString fixed) {
        return {FailureRule::replyOrAlternative, std::move(fixed), std::move(alternative)};
    }
    static FailurePolicy objectReplyOrFixed(QString fixed) {
        return {FailureRule::objectReplyOrFixed, std::move(fixed), {}};
    }
    static FailurePolicy fixed(QString fixed) { return {FailureRule::fixed, std::move(fixed), {}}; }
    static FailurePolicy passedThrough() { return {FailureRule::passedThrough, {}, {}}; }
};

// The message of a failed operation under its rule. The reply is either a transport failure,
// or a delivered answer that the operation could not use (unreadable, wrong shape, or refused
// through its "status").
QString failureMessage(const FailurePolicy& policy, const ApiReply& reply);
