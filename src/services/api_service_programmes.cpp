// The strict reads of the partner and rewards programmes: the same requests as the lenient
// ones, but a page that must tell "nothing there" from "no answer" gets an exception instead of
// an empty list or record. Transport failures pass through as the HTTP client described them;
// any other answer than a 200 with the expected "data" raises "<name>: bad response (status N)".

#include "services/api_service.h"

#include "services/json_util.h"

namespace {

ApiRequest programmeRead(const QString& path, const QString& key, qint64 value) {
    return ApiRequest::get(path).query(key, value);
}

ApiException programmeBadResponse(const QString& name, const ApiReply& reply) {
    return ApiException(name + QString::fromLatin1(": bad response (status ") +
                            QString::number(reply.status) + QLatin1Char(')'),
                        reply.status);
}

// The reply itself once it is a 200 that passes `test` and whose "data" is a record.
QCoro::Task<ApiReply> programmeRecordReply(QCoro::Task<ApiReply> pending, QString name,
                                           bool (*test)(const ApiReply&)) {
    ApiReply reply = co_await std::move(pending);
    if (reply.isTransportFailure())
        throw ApiException(reply.description, reply.status);
    const auto data = dataOf(reply);
    if (!isHttp200(reply) || !test(reply) || !data || !data->isObject())
        throw programmeBadResponse(name, reply);
    co_return reply;
}

QCoro::Task<QJsonObject> programmeDataRecord(QCoro::Task<ApiReply> pending, QString name,
                                             bool (*test)(const ApiReply&)) {
    const ApiReply reply = co_await programmeRecordReply(std::move(pending), std::move(name), test);
    co_return dataOf(reply)->toObject();
}

// The referees answer is used whole, "status" included.
QCoro::Task<QJsonObject> programmeWholeBody(QCoro::Task<ApiReply> pending, QString name,
                                            bool (*test)(const ApiReply&)) {
    const ApiReply reply = co_await programmeRecordReply(std::move(pending), std::move(name), test);
    co_return reply.object();
}

} // namespace

QCoro::Task<QJsonObject> ApiService::getIbSummaryStrict(qint64 accountId) {
    return programmeDataRecord(
        mainClient_.send(programmeRead(QStringLiteral("/app/ib/summary"),
                                       QStringLiteral("accountId"), accountId)),
        QStringLiteral("getIbSummaryStrict"), isStatusOk);
}

QCoro::Task<QJsonObject> ApiService::getIbRefereesStrict(qint64 accountId) {
    return programmeWholeBody(
        mainClient_.send(programmeRead(QStringLiteral("/app/ib/referees"),
                                       QStringLiteral("accountId"), accountId)),
        QStringLiteral("getIbRefereesStrict"), isStatusOk);
}

QCoro::Task<QJsonObject> ApiService::getRewardStatusStrict(qint64 userId) {
    return programmeDataRecord(mainClient_.send(programmeRead(QStringLiteral("/app/rewards/status"),
                                                              QStringLiteral("userId"), userId)),
                               QStringLiteral("getRewardStatusStrict"), isDelivered);
}

QCoro::Task<QJsonArray> ApiService::getRewardTiersStrict(qint64 userId) {
    return readListStrict(mainClient_.send(programmeRead(QStringLiteral("/app/rewards/tiers"),
                                                         QStringLiteral("userId"), userId)),
                          QStringLiteral("getRewardTiersStrict"));
}

QCoro::Task<QJsonArray> ApiService::getContestsStrict(qint64 userId) {
    return readListStrict(mainClient_.send(programmeRead(QStringLiteral("/app/rewards/contests"),
                                                         QStringLiteral("userId"), userId)),
                          QStringLiteral("getContestsStrict"));
}

QCoro::Task<QJsonArray> ApiService::getCashbackHistoryStrict(qint64 userId) {
    return readListStrict(
        mainClient_.send(programmeRead(QStringLiteral("/app/rewards/cashback-history"),
                                       QStringLiteral("userId"), userId)),
        QStringLiteral("getCashbackHistoryStrict"));
}

QCoro::Task<QJsonArray> ApiService::getBonusHistoryStrict(qint64 userId) {
    return readListStrict(
        mainClient_.send(programmeRead(QStringLiteral("/app/rewards/bonus-history"),
                                       QStringLiteral("userId"), userId)),
        QStringLiteral("getBonusHistoryStrict"));
}

QCoro::Task<QJsonArray> ApiService::getContestLeaderboardStrict(qint64 contestId, qint64 userId) {
    return readListStrict(
        mainClient_.send(ApiRequest::get(QStringLiteral("/app/rewards/contests/{}/leaderboard"),
                                         {QString::number(contestId)})
                             .query(QStringLiteral("userId"), userId)),
        QStringLiteral("getContestLeaderboardStrict"));
}
