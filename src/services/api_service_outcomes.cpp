#include "services/api_exception.h"
#include "services/api_request.h"
#include "services/api_service.h"
#include "services/json_util.h"

namespace {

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

QCoro::Task<> verifyAndEnable2FA(qint64 userId, QString secret, QString token,
                                 QByteArray idempotencyKey) {
    return actedOutcome(ApiService::instance().mainClient().send(
                            outcomePost(QStringLiteral("/auth/2fa/verify"),
                                        json::OrderedJson()
                                            .add(QStringLiteral("userId"), userId)
                                            .add(QStringLiteral("secret"), secret)
                                            .add(QStringLiteral("token"), token))
                                .withIdempotencyKey(std::move(idempotencyKey))),
                        FailurePolicy::fixed(QStringLiteral("Verification Failed")));
}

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
