/*
 * Turns an operation into a request for the back end and judges the reply. A request takes its
 * path from a pattern and segments, gathers query and body through chained setters, and becomes an
 * address in url(), which stays empty if the path could not be built properly. ReplyBody::decode
 * makes JSON or text of the received bytes, and the ApiReply factories record whether there was an
 * answer, an HTTP error or no reply. The predicates then separate done, refused and unknown
 * outcomes, which matters because an action with an unknown outcome may have been carried out.
 * failureMessage picks the words to show by the operation's failure rule.
 */
#include "services/api_request.h"

#include "services/api_exception.h"
#include "services/repeated_list.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <array>

// Everything but letters, digits and "-._~" is escaped, so a segment cannot open a new path level
// or start a query: "a/b" becomes "a%2Fb". The result is pure ASCII, which is why Latin-1 loses
// nothing here or in url().
QString encodePathSegment(const QString& segment) {
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

// Four 32-bit words from the system's generator give 16 bytes, written as 32 hex digits.
QByteArray newIdempotencyKey() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof words).toHex();
}

// Any method not listed counts as an action, so an unfamiliar verb gets a key rather than passing
// for a read.
bool isActionMethod(const QByteArray& method) {
    return method.compare("GET", Qt::CaseInsensitive) != 0 &&
           method.compare("HEAD", Qt::CaseInsensitive) != 0 &&
           method.compare("OPTIONS", Qt::CaseInsensitive) != 0;
}

namespace {

// "", "." and ".." would name another resource however they are encoded: URL handling on
// either side resolves dot segments.
bool isSafeSegment(const QString& segment) {
    if (segment.isEmpty())
        return false;
    // One character other than a dot is enough: "1.5" passes, while "..." is refused along with
    // "." and "..".
    for (const QChar c : segment) {
        if (c != QLatin1Char('.'))
            return true;
    }
    return false;
}

} // namespace

// Fills the "{}" placeholders from left to right, one segment each. A mismatch or an unsafe
// segment does not throw; it clears valid_, and url() then gives an empty address.
ApiRequest::ApiRequest(QByteArray method, const QString& pattern, const QStringList& segments)
    : method_(std::move(method)) {
    // Reads method_, since the parameter has already been moved from.
    if (isActionMethod(method_))
        idempotencyKey_ = newIdempotencyKey();
    static const QString placeholder = QStringLiteral("{}");
    qsizetype from = 0;
    qsizetype next = 0;
    for (const QString& segment : segments) {
        // The search runs over the pattern and resumes behind the last placeholder, so inserted
        // text is never taken for a placeholder itself.
        const qsizetype at = pattern.indexOf(placeholder, from);
        if (at < 0) {
            valid_ = false;
            break;
        }
        if (!isSafeSegment(segment))
            valid_ = false;
        path_ += pattern.mid(from, at - from);
        path_ += encodePathSegment(segment);
        from = at + placeholder.size();
        ++next;
    }
    path_ += pattern.mid(from);
    // A "{}" still in the path means fewer segments than placeholders. A segment that contains
    // braces cannot trigger this, because they were encoded as "%7B%7D".
    if (next != segments.size() || path_.contains(placeholder))
        valid_ = false;
}

ApiRequest ApiRequest::get(const QString& pattern, const QStringList& segments) {
    return ApiRequest("GET", pattern, segments);
}

ApiRequest ApiRequest::post(const QString& pattern, const QStringList& segments) {
    return ApiRequest("POST", pattern, segments);
}

ApiRequest ApiRequest::put(const QString& pattern, const QStringList& segments) {
    return ApiRequest("PUT", pattern, segments);
}

ApiRequest ApiRequest::patch(const QString& pattern, const QStringList& segments) {
    return ApiRequest("PATCH", pattern, segments);
}

ApiRequest ApiRequest::del(const QString& pattern, const QStringList& segments) {
    return ApiRequest("DELETE", pattern, segments);
}

// Pairs keep the order of the calls and a repeated key is kept twice. The order also counts in
// contentDigest().
ApiRequest& ApiRequest::query(const QString& key, const QString& value) {
    query_.append({key, value});
    return *this;
}

ApiRequest& ApiRequest::query(const QString& key, qint64 value) {
    return query(key, QString::number(value));
}

ApiRequest& ApiRequest::json(const json::OrderedJson& body) {
    body_ = body.toJson();
    return *this;
}

ApiRequest& ApiRequest::json(QByteArray body) {
    body_ = std::move(body);
    return *this;
}

// For a request whose method looks like an action but which only reads: without a key it is no
// longer treated as one, while the method itself stays as it is.
ApiRequest& ApiRequest::asRead() {
    idempotencyKey_.clear();
    return *this;
}

// Identifies an action by its content, so the idempotency key is left out: two requests built
// alike have different keys but the same digest. The credential is included, so the same action
// under another session is a different one.
QByteArray ApiRequest::contentDigest(const QByteArray& credential) const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto field = [&hash](const QByteArray& bytes) {
        // Each field with its length, so that no two different requests read the same.
        hash.addData(QByteArray::number(bytes.size()) + ':');
        // "GET" goes in as "3:GET"; without lengths, the pairs "ab","c" and "a","bc" would hash
        // alike.
        hash.addData(bytes);
    };
    field(method_);
    field(path_.toUtf8());
    for (const auto& [key, value] : query_) {
        field(key.toUtf8());
        field(value.toUtf8());
    }
    field(body_.value_or(QByteArray()));
    field(credential);
    return hash.result().toHex();
}

QUrl ApiRequest::url(const QString& baseUrl) const {
    if (!valid_)
        return {};
    QByteArray encoded = baseUrl.toUtf8() + path_.toLatin1();
    QByteArray queryText;
    for (const auto& [key, value] : query_) {
        if (!queryText.isEmpty())
            queryText += '&';
        // Key and value are encoded separately, so a "&" or "=" inside a value ("a&b" becomes
        // "a%26b") cannot split the pair.
        queryText += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    if (!queryText.isEmpty())
        encoded += '?' + queryText;
    QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    // The address must reach the server as written: nothing may have been re-read as a
    // separator or a dot segment on the way through QUrl.
    if (!url.isValid() ||
        !url.toEncoded().endsWith(path_.toLatin1() + (queryText.isEmpty() ? "" : '?' + queryText)))
        return {};
    return url;
}

// Shorter lists cost Qt's reader less than keeping them to read the next against.
constexpr qsizetype kRepeatedListBytes = 16 * 1024;

// Decides the kind of a body. Blank input returns early with only the raw bytes set; JSON that
// parses becomes Kind::json; everything else becomes text. A non-empty repeatedRequest lets a long
// answer be read against an earlier one.
ReplyBody ReplyBody::decode(const QByteArray& raw, const QString& contentType,
                            const QByteArray& repeatedRequest) {
    ReplyBody body;
    body.raw = raw;
    if (raw.trimmed().isEmpty())
        return body;
    if (contentType.contains(QLatin1String("json"), Qt::CaseInsensitive)) {
        QJsonParseError error;
        const QByteArray trimmed = raw.trimmed();
        if (!repeatedRequest.isEmpty() && raw.size() >= kRepeatedListBytes) {
            // When this yields nothing, the ordinary parser below takes over, so it is a shortcut
            // and not a condition for decoding.
            if (auto value = json::readRepeated(repeatedRequest, raw)) {
                body.kind = Kind::json;
                body.json = std::move(*value);
                return body;
            }
        }
        if (trimmed.startsWith('{') || trimmed.startsWith('[')) {
            // An object or a list decodes as it came, without a copy of a long answer.
            const QJsonDocument doc = QJsonDocument::fromJson(raw, &error);
            if (error.error == QJsonParseError::NoError) {
                body.kind = Kind::json;
                body.json = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
                return body;
            }
        } else {
            // Wrapped in a list so that a bare scalar decodes as well.
            const QJsonDocument doc = QJsonDocument::fromJson('[' + raw + ']', &error);
            // The size check refuses input that is valid only because of the added brackets:
            // "true" gives one element, but "1,2" would give two.
            if (error.error == QJsonParseError::NoError && doc.isArray() &&
                doc.array().size() == 1) {
                body.kind = Kind::json;
                body.json = doc.array().at(0);
                return body;
            }
        }
        // Declared as JSON but unreadable. The body is still kept as text below, and the flag sets
        // it apart from an answer that was meant to be text.
        body.malformed = true;
    }
    body.kind = Kind::text;
    body.text = QString::fromUtf8(raw);
    return body;
}

ApiReply ApiReply::delivered(int status, ReplyBody body) {
    ApiReply reply;
    reply.kind = Kind::delivered;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

ApiReply ApiReply::httpError(int status, ReplyBody body, QString description) {
    ApiReply reply;
    reply.kind = Kind::httpError;
    reply.status = status;
    reply.body = std::move(body);
    reply.description = std::move(description);
    return reply;
}

ApiReply ApiReply::noReply(QString description, bool timedOut) {
    ApiReply reply;
    reply.kind = Kind::noReply;
    reply.description = std::move(description);
    reply.timedOut = timedOut;
    return reply;
}

// The notSent flag is what lets isNotCarriedOut() rule out that an action took effect; a plain
// noReply() leaves that open.
ApiReply ApiReply::notSentReply(QString description, bool timedOut) {
    ApiReply reply = noReply(std::move(description), timedOut);
    reply.notSent = true;
    return reply;
}

bool isDelivered(const ApiReply& reply) {
    return reply.isDelivered();
}

bool isHttp200(const ApiReply& reply) {
    return reply.isDelivered() && reply.status == 200;
}

bool isStatusOk(const ApiReply& reply) {
    if (!reply.isDelivered() || !reply.isObject())
        return false;
    const QJsonValue status = reply.object().value(QLatin1String("status"));
    return status.isString() && status.toString() == QLatin1String("ok");
}

// Stricter than delivery alone: a present "status" must be the string "ok". Without one, {"id":7}
// counts as done, while {} or {"error":"busy"} does not.
bool isDone(const ApiReply& reply) {
    if (!reply.isDelivered() || reply.body.malformed || !reply.isObject())
        return false;
    const QJsonObject object = reply.object();
    const QJsonValue status = object.value(QLatin1String("status"));
    if (json::isPresent(status))
        return status.isString() && status.toString() == QLatin1String("ok");
    // Without a "status", the record itself: an object that says more than an error or a
    // message (which gateways and proxies answer too).
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() != QLatin1String("error") && it.key() != QLatin1String("message") &&
            json::isPresent(it.value()))
            return it.key() != QLatin1String("success") || it.value().toBool(false);
    }
    return false;
}

// Throws only when the outcome is unknown. It also returns quietly for a refused or unsent
// request, so the caller must still handle those.
void raiseWhenUnknown(const ApiReply& reply, const QString& fallback) {
    if (isDone(reply) || isNotCarriedOut(reply))
        return;
    const QString shown = reply.description.isEmpty() ? fallback : reply.description;
    // The explicit false is needed: a 409 without an error text is an unknown outcome, but the
    // description used as its message would look like a reason to isRefusalAnswer() and turn it
    // into a refusal.
    throw ApiException(errorTextOf(reply.body).value_or(shown), reply.status, false);
}

// Not the opposite of isStatusOk(): for an object without a "status" both are false.
bool isRefusal(const ApiReply& reply) {
    if (!reply.isDelivered() || !reply.isObject())
        return false;
    const QJsonValue status = reply.object().value(QLatin1String("status"));
    return json::isPresent(status) && !(status.isString() && status.toString() == "ok");
}

// An HTTP error is judged by status and error text (422 is a refusal, 503 is not), a delivered
// answer by its "status" field. Having no reply is never a refusal.
bool isDefiniteRefusal(const ApiReply& reply) {
    if (reply.kind == ApiReply::Kind::httpError)
        return isRefusalAnswer(reply.status, errorTextOf(reply.body).value_or(QString()));
    return isRefusal(reply);
}

bool isNotCarriedOut(const ApiReply& reply) {
    return reply.notSent || isDefiniteRefusal(reply);
}

// Meant for the `refused` argument of ApiException: a request that never left is certainly not
// carried out, which no status could tell, and nullopt leaves the decision to the exception's own
// rule.
std::optional<bool> refusedUnlessSent(const ApiReply& reply) {
    if (reply.notSent)
        return true;
    return std::nullopt;
}

std::optional<QJsonValue> dataOf(const ApiReply& reply) {
    if (!reply.isObject())
        return std::nullopt;
    const QJsonValue data = reply.object().value(QLatin1String("data"));
    if (!json::isPresent(data))
        return std::nullopt;
    return data;
}

// A blank text counts as none, so callers fall back to their own wording. The result also feeds
// isRefusalAnswer(), which compares it exactly with "Request in progress", so changing its form
// here can change what counts as a refusal.
std::optional<QString> errorTextOf(const ReplyBody& body) {
    if (!body.isObject())
        return std::nullopt;
    const auto text = json::textOf(body.object(), {QStringLiteral("error")});
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return json::shownText(*text);
}

namespace {

// For an answer that arrived but was not accepted. The back end's error text is used only if the
// answer is a refusal; otherwise the answer counts as unreadable.
QString deliveredFailure(const FailurePolicy& policy, const ApiReply& reply) {
    const bool refused = isRefusal(reply);
    if (policy.rule == FailureRule::passedThrough) {
        if (const auto error = errorTextOf(reply.body); refused && error)
            return *error;
        return refused ? QStringLiteral("Request refused (status %1)").arg(reply.status)
                       : QStringLiteral("Unreadable answer (status %1)").arg(reply.status);
    }
    // The fixed rule never passes the back end's own words on.
    if (refused && policy.rule != FailureRule::fixed) {
        if (const auto error = errorTextOf(reply.body))
            return *error;
    }
    return policy.fixedText;
}

// The rules differ most for a body that is not an object. For a 502 with an HTML page,
// replyOrFixed gives the description, replyOrAlternative the alternative text and
// objectReplyOrFixed the fixed text.
QString httpErrorFailure(const FailurePolicy& policy, const ApiReply& reply) {
    const ReplyBody& body = reply.body;
    switch (policy.rule) {
    case FailureRule::replyOrFixed:
        if (body.isEmpty())
            return policy.fixedText;
        if (body.isObject())
            return errorTextOf(body).value_or(reply.description);
        return reply.description;
    case FailureRule::replyOrAlternative:
        if (body.isEmpty())
            return policy.fixedText;
        return errorTextOf(body).value_or(policy.alternativeText);
    case FailureRule::objectReplyOrFixed:
        if (body.isObject())
            return errorTextOf(body).value_or(reply.description);
        return policy.fixedText;
    case FailureRule::fixed:
        return policy.fixedText;
    case FailureRule::passedThrough:
        return reply.description;
    }
    return policy.fixedText;
}

} // namespace

QString failureMessage(const FailurePolicy& policy, const ApiReply& reply) {
    switch (reply.kind) {
    case ApiReply::Kind::delivered:
        return deliveredFailure(policy, reply);
    case ApiReply::Kind::httpError:
        return httpErrorFailure(policy, reply);
    case ApiReply::Kind::noReply:
        // Without a reply there are no words of the back end to show, so every rule but
        // passedThrough gives the fixed text.
        return policy.rule == FailureRule::passedThrough ? reply.description : policy.fixedText;
    }
    return policy.fixedText;
}
