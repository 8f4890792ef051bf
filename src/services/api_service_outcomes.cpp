/*
 * Sends session, referral and alert requests through the shared main client and turns each reply
 * into a result the caller awaits. The writes finish quietly, or with a record, when the server
 * took the request, and otherwise throw an ApiException carrying the text, the status and whether
 * the refusal is definite. Writes that need nothing from the reply pass the pending send to
 * actedOutcome; the others examine the reply themselves. The two reads of /auth/me report a reply
 * they cannot use as an empty optional.
 */
#include "services/api_exception.h"
#include "services/api_request.h"
#include "services/api_service.h"
#include "services/json_util.h"

namespace {

const QString alertFailed = QStringLiteral("Alert request failed");

// Both parameters are taken by value because the callers are plain functions that return before
// the reply arrives; the coroutine frame has to own the task and the policy across the wait.
QCoro::Task<> actedOutcome(QCoro::Task<ApiReply> pending, FailurePolicy policy) {
    const ApiReply reply = co_await std::move(pending);
    if (!isAccepted(reply))
        throw ApiException(failureMessage(policy, reply), reply.status, isDefiniteRefusal(reply));
}

ApiRequest outcomePost(const QString& path, const json::OrderedJson& body) {
    return ApiRequest::post(path).json(body);
}

} // namespace

namespace api_outcomes {

QCoro::Task<> logoutFromAllDevices(qint64 userId) {
    return actedOutcome(ApiService::instance().mainClient().send(
                            outcomePost(QStringLiteral("/auth/logout-all"),
                                        json::OrderedJson().add(QStringLiteral("userId"), userId))),
                        FailurePolicy::fixed(QStringLiteral("Failed to log out from all devices")));
}

QCoro::Task<> applyReferralCode(QString code) {
    const ApiReply reply = co_await ApiService::instance().mainClient().send(
        outcomePost(QStringLiteral("/app/referrals/apply"),
                    json::OrderedJson().add(QStringLiteral("code"), code)));
    // Delivery alone is not success here: the body must pass isStatusOk as well.
    if (reply.isDelivered() && isStatusOk(reply))
        co_return;
    // The texts of ApiService::applyReferralCode's failure record.
    const QString fallback =
        reply.isDelivered() ? QStringLiteral("Unknown error") : QStringLiteral("Network error");
    // A text found in the body wins; the fallback stands in only when errorTextOf finds none.
    throw ApiException(errorTextOf(reply.body).value_or(fallback), reply.status,
                       isDefiniteRefusal(reply));
}

// Not built on actedOutcome, which drops the reply, while the created record has to be read from
// it.
QCoro::Task<QJsonObject> createAlert(qint64 userId, QString symbol, double targetPrice,
                                     QString direction) {
    const ApiReply reply = co_await ApiService::instance().mainClient().send(
        ApiRequest::post(QStringLiteral("/app/alerts"))
            .json(json::OrderedJson()
                      .add(QStringLiteral("userId"), userId)
                      .add(QStringLiteral("symbol"), symbol.toUpper())
                      .add(QStringLiteral("targetPrice"), targetPrice)
                      .add(QStringLiteral("direction"), direction)));
    const FailurePolicy policy = FailurePolicy::replyOrFixed(alertFailed);
    if (!isAccepted(reply))
        throw ApiException(failureMessage(policy, reply), reply.status, isDefiniteRefusal(reply));
    const auto data = dataOf(reply);
    // The server has accepted the request by now, so a missing record is reported as no definite
    // refusal: the alert may exist.
    if (!data || !data->isObject())
        throw ApiException(alertFailed, reply.status, false);
    co_return data->toObject();
}

QCoro::Task<> updateAlert(qint64 alertId, qint64 userId, double targetPrice, QString direction) {
    return actedOutcome(
        ApiService::instance().mainClient().send(
            ApiRequest::patch(QStringLiteral("/app/alerts/{}"), {QString::number(alertId)})
                .json(json::OrderedJson()
                          .add(QStringLiteral("userId"), userId)
                          .add(QStringLiteral("targetPrice"), targetPrice)
                          .add(QStringLiteral("direction"), direction))),
        FailurePolicy::replyOrFixed(alertFailed));
}

QCoro::Task<> cancelAlert(qint64 alertId, qint64 userId) {
    return actedOutcome(
        ApiService::instance().mainClient().send(
            ApiRequest::del(QStringLiteral("/app/alerts/{}"), {QString::number(alertId)})
                .query(QStringLiteral("userId"), userId)),
        FailurePolicy::replyOrFixed(alertFailed));
}

// An empty result covers a refusal, a failed request and a 200 without an object alike;
// sessionIsActive tells a refusal apart.
QCoro::Task<std::optional<QJsonObject>> currentUser() {
    const ApiReply reply = co_await ApiService::instance().mainClient().send(
        ApiRequest::get(QStringLiteral("/auth/me")));
    if (reply.status != 200 || !reply.isObject())
        co_return std::nullopt;
    co_return reply.body.object();
}

// Three answers: 200 gives true, 401 or 403 gives false, and anything else, such as 500, gives
// nothing because it does not settle the question. Test has_value() before the value, since an
// optional holding false still converts to true.
QCoro::Task<std::optional<bool>> sessionIsActive() {
    const ApiReply reply = co_await ApiService::instance().mainClient().send(
        ApiRequest::get(QStringLiteral("/auth/me")));
    if (reply.status == 200)
        co_return true;
    if (reply.status == 401 || reply.status == 403)
        co_return false;
    co_return std::nullopt;
}

} // namespace api_outcomes
