// The funds, account, programme, profile and security operations of ApiService: wallets and
// trading accounts, money movements, withdrawal addresses, the partner, rewards and referral
// programmes, promotions and announcements, notification preferences and account security.
//
// As in the rest of the client, each operation builds its request in plain code and hands the
// running request to a small coroutine that reads the answer.

#include "services/api_service.h"

#include "services/json_util.h"

#include <QDebug>

namespace {

// Path placeholders are filled from a list of texts, so numeric ids are turned into decimal first;
// 1204 becomes "1204", with no grouping or sign added.
QString id(qint64 value) {
    return QString::number(value);
}

ApiRequest userQuery(const QString& path, qint64 userId) {
    return ApiRequest::get(path).query(QStringLiteral("userId"), userId);
}

ApiRequest accountQuery(const QString& path, qint64 accountId) {
    return ApiRequest::get(path).query(QStringLiteral("accountId"), accountId);
}

ApiRequest postJson(const QString& path, const json::OrderedJson& body) {
    return ApiRequest::post(path).json(body);
}

// Awaits the task only for its side effect: a failure comes through as the exception thrown inside
// it, and a normal return means success. The reply is dropped unread, so the task passed in has to
// be one that throws on failure, such as act(). With a bare send(), a reply carrying an error
// would pass for success.
QCoro::Task<> done(QCoro::Task<ApiReply> accepted) {
    co_await std::move(accepted);
}

// The result is true or an exception; there is no path that yields false. Callers therefore have
// to catch ApiException rather than test the value for failure.
QCoro::Task<bool> yes(QCoro::Task<ApiReply> accepted) {
    co_await std::move(accepted);
    co_return true;
}

// The whole body of an answer that passes the test when it is an object; the fallback
// otherwise.
QCoro::Task<QJsonObject> readBody(QCoro::Task<ApiReply> pending, bool (*test)(const ApiReply&),
                                  QJsonObject fallback) {
    // The task is move-only, hence the std::move. It and the fallback are taken by value so that
    // they live in the coroutine frame; references to the caller's temporaries would dangle once
    // the coroutine suspends.
    const ApiReply reply = co_await std::move(pending);
    // The caller chooses how strict the test is, but a body that is not an object yields the
    // fallback even when the test passes. Failure is never raised here, so a caller sees the
    // fallback and not the reason for it.
    if (!test(reply) || !reply.isObject())
        co_return fallback;
    co_return reply.object();
}

// The "data" object of a delivered answer; nothing when it is absent or not an object.
QCoro::Task<std::optional<QJsonObject>> readDataObject(QCoro::Task<ApiReply> pending) {
    const ApiReply reply = co_await std::move(pending);
    const auto data = dataOf(reply);
    // dataOf has already run by now, whatever became of the request, so delivery is checked before
    // its result is used. A failed request, a missing "data" and a "data" that is a list or null
    // all give the same empty optional.
    if (!reply.isDelivered() || !data || !data->isObject())
        co_return std::nullopt;
    co_return data->toObject();
}

// The whole body of an accepted action, which must be an object.
QCoro::Task<QJsonObject> readActionBody(QCoro::Task<ApiReply> accepted, QString failed) {
    const ApiReply reply = co_await std::move(accepted);
    // A refused action has already thrown inside the awaited task. This catches the remaining
    // case, an accepted reply without an object to hand over, and reports it with the text the
    // caller supplies.
    if (!reply.isObject())
        throw ApiException(failed, reply.status);
    co_return reply.object();
}

// Fallback in the shape of a real answer, {"data": []}, so that code reading the "data" list finds
// an empty one instead of a missing key after a failure.
QJsonObject emptyDataRecord() {
    return QJsonObject{{QStringLiteral("data"), QJsonArray()}};
}

// The lenient reader: an error, a missing "data" or an unusable list all become an empty array. A
// caller cannot tell "no wallets" from "could not load" here; readWalletsStrict keeps the two
// apart.
QCoro::Task<QJsonArray> readWallets(QCoro::Task<ApiReply> pending) {
    const ApiReply reply = co_await std::move(pending);
    const auto data = dataOf(reply);
    if (!isHttp200(reply) || !data)
        co_return QJsonArray();
    // A back end with a single wallet may answer with the record itself.
    if (data->isObject())
        co_return QJsonArray{*data};
    // A list that objectList does not accept is treated as no wallets at all; nothing is raised
    // for it.
    co_return json::objectList(*data).value_or(QJsonArray());
}

// Accepts the same answers as readWallets, a list or a single record, but throws where that one
// returns an empty array. Changes to the accepted shapes belong in both readers, or the two calls
// will disagree about the same reply.
QCoro::Task<QJsonArray> readWalletsStrict(QCoro::Task<ApiReply> pending) {
    const ApiReply reply = co_await std::move(pending);
    // Tested first so that the exception carries the failure's own description. What gets past
    // this point is reported with the generic "bad response" text below.
    if (reply.isTransportFailure())
        throw ApiException(reply.description, reply.status);
    const auto data = dataOf(reply);
    std::optional<QJsonArray> wallets;
    // A lone record {...} is wrapped as [{...}]. The optional stays unset when the status test
    // fails, "data" is absent or objectList rejects the list, and that unset state is what
    // triggers the throw.
    if (isHttp200(reply) && data)
        wallets = data->isObject() ? QJsonArray{*data} : json::objectList(*data);
    // The status is part of the text because a 200 can end up here too: a 200 body without "data"
    // reads "getWalletsStrict: bad response (status 200)".
    if (!wallets)
        throw ApiException(QString::fromLatin1("getWalletsStrict: bad response (status ") +
                               QString::number(reply.status) + QLatin1Char(')'),
                           reply.status);
    co_return *wallets;
}

// Only waits for the reply. The reading is in depositOf, a plain function that works on a finished
// reply and needs no running request; what it throws surfaces when this task is awaited.
QCoro::Task<QJsonObject> readDeposit(QCoro::Task<ApiReply> pending) {
    const ApiReply reply = co_await std::move(pending);
    co_return ApiService::depositOf(reply);
}

} // namespace

QJsonObject ApiService::depositOf(const ApiReply& reply) {
    const QString prefix = QString::fromLatin1("Deposit Failed: ");
    if (reply.isTransportFailure()) {
        // An HTTP error counts as a transport failure here, so it is separated from the rest
        // first. When the server sent a body, its own error text is used without the "Deposit
        // Failed: " prefix; a body that is not an object, or has no error text, falls back to the
        // reply's description.
        if (reply.kind == ApiReply::Kind::httpError && !reply.body.isEmpty()) {
            const QString message = reply.isObject()
                                        ? errorTextOf(reply.body).value_or(reply.description)
                                        : reply.description;
            throw ApiException(message, reply.status);
        }
        // Reached without a usable server answer: other transport failures, and HTTP errors with
        // an empty body. Unlike the throw above, this one also passes the result of
        // refusedUnlessSent to the exception.
        throw ApiException(prefix + reply.description, reply.status, refusedUnlessSent(reply));
    }
    // A 200 object is the deposit as it is, even one refused through "status": the wallet page
    // tells a usable deposit by its payment address.
    if (reply.status != 200 || !reply.isObject())
        throw ApiException(
            prefix + ApiException(QString::fromLatin1("Empty response from server")).toString(),
            reply.status);
    const QJsonObject body = reply.object();
    const QLatin1String dataKey("data");
    // The key's presence decides, not its value. A body without "data" is itself the record and is
    // returned whole, while {"data": null} goes on to the object check below and throws.
    if (!body.contains(dataKey))
        return body;
    const QJsonValue data = body.value(dataKey);
    if (!data.isObject())
        throw ApiException(
            prefix + ApiException(QString::fromLatin1("Unreadable deposit record")).toString(),
            reply.status);
    return data.toObject();
}

namespace {

// Finishing normally is the only sign of success; each other outcome throws. The tests run from
// the most specific to the least: accepted, HTTP error with a body, delivered but not accepted,
// then whatever is left.
QCoro::Task<> readWithdrawal(QCoro::Task<ApiReply> pending) {
    const ApiReply reply = co_await std::move(pending);
    if (isAccepted(reply))
        co_return;
    const QString prefix = QString::fromLatin1("Withdrawal Failed: ");
    // Here the server explained the error, so its text is shown alone. An HTTP error with an empty
    // body skips this branch and ends at the last throw, where the prefix and the description are
    // used.
    if (reply.kind == ApiReply::Kind::httpError && !reply.body.isEmpty()) {
        const QString message = reply.isObject()
                                    ? errorTextOf(reply.body).value_or(reply.description)
                                    : reply.description;
        throw ApiException(message, reply.status);
    }
    if (reply.kind == ApiReply::Kind::delivered) {
        // Refused through "status", or an answer that could not be read.
        const auto error = isRefusal(reply) ? errorTextOf(reply.body) : std::nullopt;
        // A refusal with error text shows just that text. A refusal without one, or an unreadable
        // answer, shows "Withdrawal Failed: " followed by the general failure message. The last
        // argument records whether the reply was a definite refusal, which an unreadable answer
        // need not be.
        throw ApiException(
            error.value_or(
                prefix +
                ApiException(failureMessage(FailurePolicy::passedThrough(), reply)).toString()),
            reply.status, isDefiniteRefusal(reply));
    }
    // The remaining cases are those with no answer to quote, so the message is built from the
    // description, and refusedUnlessSent supplies the exception's last argument.
    throw ApiException(prefix + reply.description, reply.status, refusedUnlessSent(reply));
}

QCoro::Task<double> readCreditMoved(QCoro::Task<ApiReply> accepted) {
    const ApiReply reply = co_await std::move(accepted);
    if (!reply.isObject())
        co_return 0.0;
    // The money moved whatever the figure says: one that is absent or not a number reads 0.
    co_return json::toNumber(reply.object().value(QLatin1String("creditMoved"))).value_or(0.0);
}

QCoro::Task<QJsonArray> readAddresses(QCoro::Task<ApiReply> pending, FailurePolicy policy) {
    const ApiReply reply = co_await std::move(pending);
    // A delivered reply may still have a body that could not be parsed, so both are checked.
    // Without the second test a malformed answer would look like an account with no addresses.
    if (!reply.isDelivered() || reply.body.malformed)
        throw ApiException(failureMessage(policy, reply), reply.status);
    const QJsonValue addresses = reply.object().value(QLatin1String("addresses"));
    // A missing or null "addresses" counts as an empty list. Only an array whose contents
    // objectList rejects is an error, raised just below.
    if (!addresses.isArray())
        co_return QJsonArray();
    const auto list = json::objectList(addresses);
    // The reply itself was delivered, so there is no failure for failureMessage to describe; the
    // policy's fixed text is used directly.
    if (!list)
        throw ApiException(policy.fixedText, reply.status);
    co_return *list;
}

QCoro::Task<QJsonObject> readNewAddress(QCoro::Task<ApiReply> pending, FailurePolicy policy) {
    const ApiReply reply = co_await std::move(pending);
    // Checked before the general failure below, which would otherwise swallow the conflict and
    // lose the state of the earlier submission. A 409 without a usable "existing_status" falls
    // through to that general message.
    if (reply.kind == ApiReply::Kind::httpError && reply.status == 409 && reply.isObject()) {
        const QJsonValue existing = reply.object().value(QLatin1String("existing_status"));
        if (json::isPresent(existing)) {
            // A value with no plain text form is shown as its JSON encoding, so the message always
            // names something. An "existing_status" of "pending" gives "You have already submitted
            // this address (status: pending)".
            const QString status =
                json::toText(existing).value_or(QString::fromUtf8(json::encodeValue(existing)));
            throw ApiException(QString::fromLatin1("You have already submitted this address "
                                                   "(status: ") +
                                   status + QLatin1Char(')'),
                               reply.status);
        }
    }
    if (!isAccepted(reply))
        throw ApiException(failureMessage(policy, reply), reply.status, refusedUnlessSent(reply));
    co_return reply.object();
}

// Reports a refusal as a value, not an exception: {"success": true}, or {"success": false,
// "error": "..."}. Callers must check "success" and still be ready for the exception raised by
// raiseWhenUnknown.
QCoro::Task<QJsonObject> readReferralResult(QCoro::Task<ApiReply> pending) {
    const QLatin1String successKey("success");
    const QLatin1String errorKey("error");
    const ApiReply reply = co_await std::move(pending);
    // Runs before any result is built, so that a reply it raises for is never reported as a plain
    // "success": false.
    raiseWhenUnknown(reply, QString::fromLatin1("Network error"));
    if (reply.isDelivered()) {
        if (isStatusOk(reply))
            co_return QJsonObject{{successKey, true}};
        // Delivered but not ok, so the fallback text is "Unknown error"; the undelivered case
        // below uses "Network error" instead. In both, the server's own error text comes first.
        const QString error =
            errorTextOf(reply.body).value_or(QString::fromLatin1("Unknown error"));
        co_return QJsonObject{{successKey, false}, {errorKey, error}};
    }
    const QString error = errorTextOf(reply.body).value_or(QString::fromLatin1("Network error"));
    co_return QJsonObject{{successKey, false}, {errorKey, error}};
}

// Nothing for an accepted answer; otherwise the failure's message, after the console line.
QCoro::Task<std::optional<QString>> swallowFailure(QCoro::Task<ApiReply> pending) {
    const ApiReply reply = co_await std::move(pending);
    if (isAccepted(reply))
        co_return std::nullopt;
    // The console line is fixed and carries no detail; the message itself goes only to the caller
    // through the return value.
    qWarning().noquote() << "[api_service] swallowed";
    co_return errorTextOf(reply.body)
        .value_or(failureMessage(FailurePolicy::passedThrough(), reply));
}

} // namespace

// --- Wallets and trading accounts ----------------------------------------------------------

QCoro::Task<QJsonArray> ApiService::getWallets(qint64 userId) {
    return readWallets(mainClient_.send(userQuery(QStringLiteral("/app/wallets"), userId)));
}

// Sends the same request as getWallets; only the reading differs. Use this one where a failed load
// must not be shown as an empty wallet list.
QCoro::Task<QJsonArray> ApiService::getWalletsStrict(qint64 userId) {
    return readWalletsStrict(mainClient_.send(userQuery(QStringLiteral("/app/wallets"), userId)));
}

QCoro::Task<> ApiService::createWallet(qint64 userId) {
    return done(act(mainClient_.send(postJson(QStringLiteral("/app/wallets/create"),
                                              json::OrderedJson()
                                                  .add(QStringLiteral("userId"), userId)
                                                  .add(QStringLiteral("currency"), "USD"))),
                    FailurePolicy::fixed(QStringLiteral("Failed to create wallet"))));
}

// The leverage is fixed at 200 for a new account; changeLeverage is the call that sets another
// value.
QCoro::Task<> ApiService::createTradingAccount(QString type, qint64 userId) {
    return done(act(mainClient_.send(postJson(QStringLiteral("/app/accounts/create"),
                                              json::OrderedJson()
                                                  .add(QStringLiteral("userId"), userId)
                                                  .add(QStringLiteral("type"), type)
                                                  .add(QStringLiteral("leverage"), 200))),
                    FailurePolicy::fixed(QStringLiteral("Failed to create account"))));
}

// Despite the name, nothing is flipped: the wanted state is sent, true to archive and false to
// restore, so repeating a call asks for the same state again.
QCoro::Task<> ApiService::toggleAccountArchive(qint64 accountId, bool archived) {
    return done(act(mainClient_.send(postJson(QStringLiteral("/app/accounts/archive"),
                                              json::OrderedJson()
                                                  .add(QStringLiteral("accountId"), accountId)
                                                  .add(QStringLiteral("archived"), archived))),
                    FailurePolicy::fixed(QStringLiteral("Failed to update account status"))));
}

QCoro::Task<> ApiService::changeLeverage(qint64 accountId, qint64 leverage) {
    return done(
        act(mainClient_.send(postJson(QStringLiteral("/app/accounts/leverage"),
                                      json::OrderedJson()
                                          .add(QStringLiteral("accountId"), accountId)
                                          .add(QStringLiteral("leverage"), leverage))),
            FailurePolicy::replyOrAlternative(QStringLiteral("Failed to change leverage"),
                                              QStringLiteral("Failed to change leverage"))));
}

QCoro::Task<> ApiService::topUpDemoAccount(qint64 accountId, double amount) {
    return done(act(mainClient_.send(postJson(QStringLiteral("/app/accounts/topup"),
                                              json::OrderedJson()
                                                  .add(QStringLiteral("accountId"), accountId)
                                                  .add(QStringLiteral("amount"), amount))),
                    FailurePolicy::fixed(QStringLiteral("Top Up Failed"))));
}

// This list must pass isHttp200, whereas the reward lists below are read with isDelivered.
QCoro::Task<QJsonArray> ApiService::getWalletTransactions(qint64 userId) {
    return readList(mainClient_.send(userQuery(QStringLiteral("/history/wallet"), userId)),
                    isHttp200);
}

// --- Money movements -----------------------------------------------------------------------

QCoro::Task<QJsonObject> ApiService::createDeposit(qint64 accountId, QString cryptoCurrency,
                                                   double amountUsd) {
    // The reply goes to the reader without act(), because depositOf does its own sorting of
    // failures and builds its own messages.
    return readDeposit(
        mainClient_.send(postJson(QStringLiteral("/wallet/deposit"),
                                  json::OrderedJson()
                                      .add(QStringLiteral("accountId"), accountId)
                                      .add(QStringLiteral("amountUsd"), amountUsd)
                                      .add(QStringLiteral("cryptoCurrency"), cryptoCurrency))));
}

// Both ids are plain qint64 values, so swapping the wallet and the address compiles without
// complaint. The reply is sent on without act(), since readWithdrawal tells the kinds of failure
// apart itself.
QCoro::Task<> ApiService::withdrawFunds(qint64 walletId, qint64 addressId, double amount) {
    return readWithdrawal(mainClient_.send(postJson(
        QStringLiteral("/wallet/withdraw"), json::OrderedJson()
                                                .add(QStringLiteral("walletId"), walletId)
                                                .add(QStringLiteral("amount"), amount)
                                                .add(QStringLiteral("addressId"), addressId))));
}

// Source comes first, destination second; the compiler cannot catch them being swapped. The result
// is the "creditMoved" figure, not the amount transferred.
QCoro::Task<double> ApiService::universalTransfer(qint64 sourceId, qint64 destId, double amount) {
    return readCreditMoved(
        act(mainClient_.send(postJson(QStringLiteral("/app/transfer"),
                                      json::OrderedJson()
                                          .add(QStringLiteral("sourceId"), sourceId)
                                          .add(QStringLiteral("destId"), destId)
                                          .add(QStringLiteral("amount"), amount))),
            FailurePolicy::fixed(QStringLiteral("Transfer Failed"))));
}

// --- Withdrawal addresses ------------------------------------------------------------------

QCoro::Task<QJsonArray> ApiService::getMyWithdrawalAddresses() {
    return readAddresses(
        mainClient_.send(ApiRequest::get(QStringLiteral("/app/wallet-addresses"))),
        FailurePolicy::objectReplyOrFixed(QStringLiteral("Failed to load addresses")));
}

QCoro::Task<QJsonObject>
ApiService::addWithdrawalAddress(QString address, std::optional<QString> label, QString network) {
    json::OrderedJson body;
    body.add(QStringLiteral("address"), address).add(QStringLiteral("network"), network);
    // An absent label and an empty one are treated alike: the key is left out of the body, not
    // sent as null or "".
    if (label && !label->isEmpty())
        body.add(QStringLiteral("label"), *label);
    // The raw reply is passed on, not one filtered by act(), because readNewAddress has to see the
    // 409 and its body.
    return readNewAddress(
        mainClient_.send(postJson(QStringLiteral("/app/wallet-addresses"), body)),
        FailurePolicy::objectReplyOrFixed(QStringLiteral("Failed to submit address")));
}

QCoro::Task<> ApiService::deleteWithdrawalAddress(qint64 addressId) {
    return done(act(mainClient_.send(ApiRequest::del(QStringLiteral("/app/wallet-addresses/{}"),
                                                     {id(addressId)})),
                    FailurePolicy::objectReplyOrFixed(QStringLiteral("Failed to delete address"))));
}

// A POST with no JSON body; the address id in the path is all that the request carries.
QCoro::Task<> ApiService::resendAddressVerification(qint64 addressId) {
    return done(act(mainClient_.send(ApiRequest::post(
                        QStringLiteral("/app/wallet-addresses/{}/resend-email"), {id(addressId)})),
                    FailurePolicy::objectReplyOrFixed(QStringLiteral("Failed to resend email"))));
}

// --- Partner, rewards and referral programmes ----------------------------------------------

QCoro::Task<QJsonObject> ApiService::getIbSummary(qint64 accountId) {
    return readObject(mainClient_.send(accountQuery(QStringLiteral("/app/ib/summary"), accountId)),
                      isStatusOk);
}

QCoro::Task<QJsonObject> ApiService::getIbReferees(qint64 accountId) {
    // Keeps the whole body, so members beside "data" reach the caller as well. A failure gives an
    // empty object.
    return readBody(mainClient_.send(accountQuery(QStringLiteral("/app/ib/referees"), accountId)),
                    isStatusOk, QJsonObject());
}

// An empty optional covers both a failed request and an answer without a "data" object, so it
// should not be read as "no rewards".
QCoro::Task<std::optional<QJsonObject>> ApiService::getRewardStatus(qint64 userId) {
    return readDataObject(
        mainClient_.send(userQuery(QStringLiteral("/app/rewards/status"), userId)));
}

QCoro::Task<QJsonArray> ApiService::getRewardTiers(qint64 userId) {
    return readList(mainClient_.send(userQuery(QStringLiteral("/app/rewards/tiers"), userId)),
                    isDelivered);
}

QCoro::Task<QJsonArray> ApiService::getContests(qint64 userId) {
    return readList(mainClient_.send(userQuery(QStringLiteral("/app/rewards/contests"), userId)),
                    isDelivered);
}

QCoro::Task<QJsonArray> ApiService::getCashbackHistory(qint64 userId) {
    return readList(
        mainClient_.send(userQuery(QStringLiteral("/app/rewards/cashback-history"), userId)),
        isDelivered);
}

QCoro::Task<QJsonArray> ApiService::getBonusHistory(qint64 userId) {
    return readList(
        mainClient_.send(userQuery(QStringLiteral("/app/rewards/bonus-history"), userId)),
        isDelivered);
}

// The contest is named in the path, while the user goes into the query as in the other reward
// lists.
QCoro::Task<QJsonArray> ApiService::getContestLeaderboard(qint64 contestId, qint64 userId) {
    return readList(
        mainClient_.send(
            ApiRequest::get(QStringLiteral("/app/rewards/contests/{}/leaderboard"), {id(contestId)})
                .query(QStringLiteral("userId"), userId)),
        isDelivered);
}

// Takes the raw JSON value, unlike the qint64 ids of the other calls. A value with no text form,
// such as an object, is passed on as an empty userId and the request is still sent.
QCoro::Task<QJsonObject> ApiService::getReferralDashboard(QJsonValue userId) {
    // Sent as the user record holds it: an integer in decimal, a text as it is.
    return readObject(mainClient_.send(ApiRequest::get(QStringLiteral("/referrals/dashboard"))
                                           .query(QStringLiteral("userId"),
                                                  json::toText(userId).value_or(QString()))),
                      isStatusOk);
}

QCoro::Task<> ApiService::joinContest(qint64 contestId, qint64 userId) {
    return done(
        act(mainClient_.send(
                ApiRequest::post(QStringLiteral("/app/rewards/contests/{}/join"), {id(contestId)})
                    .json(json::OrderedJson().add(QStringLiteral("userId"), userId))),
            FailurePolicy::passedThrough()));
}

// A refused code comes back as {"success": false, "error": ...} and not as an exception, so
// completion alone does not mean that the code was applied.
QCoro::Task<QJsonObject> ApiService::applyReferralCode(QString code) {
    return readReferralResult(
        mainClient_.send(postJson(QStringLiteral("/app/referrals/apply"),
                                  json::OrderedJson().add(QStringLiteral("code"), code))));
}

// --- Content and preferences ---------------------------------------------------------------

QCoro::Task<QJsonObject> ApiService::getPromotions() {
    // A failed load gives {"data": []}, which looks the same as a successful answer with no
    // promotions.
    return readBody(mainClient_.send(ApiRequest::get(QStringLiteral("/app/promotions"))),
                    isDelivered, emptyDataRecord());
}

QCoro::Task<QJsonObject> ApiService::getAnnouncements(QString since) {
    return readBody(mainClient_.send(ApiRequest::get(QStringLiteral("/app/announcements"))
                                         .query(QStringLiteral("since"), since)),
                    isDelivered, emptyDataRecord());
}

QCoro::Task<std::optional<QJsonObject>> ApiService::getNotificationPreferences() {
    return readDataObject(
        mainClient_.send(ApiRequest::get(QStringLiteral("/app/notification-preferences"))));
}

QCoro::Task<std::optional<QString>>
ApiService::updateNotificationPreferences(json::OrderedJson preferences) {
    // The result reads the opposite way from a success flag: an empty optional means the
    // preferences were accepted, and a text is the reason they were not.
    return swallowFailure(mainClient_.send(
        ApiRequest::put(QStringLiteral("/app/notification-preferences")).json(preferences)));
}

// --- Security and account ------------------------------------------------------------------

QCoro::Task<QJsonObject> ApiService::generate2FA(qint64 userId) {
    // One text serves two failures, the refused action and the accepted answer without an object
    // body, so both look alike to the user.
    const QString failed = QStringLiteral("Failed to generate 2FA");
    return readActionBody(
        act(mainClient_.send(postJson(QStringLiteral("/auth/2fa/generate"),
                                      json::OrderedJson().add(QStringLiteral("userId"), userId))),
            FailurePolicy::fixed(failed)),
        failed);
}

// Nothing from generate2FA is kept in the service. The caller has to hold on to the secret and
// hand it back together with the token.
QCoro::Task<> ApiService::verifyAndEnable2FA(qint64 userId, QString secret, QString token) {
    return done(act(mainClient_.send(postJson(QStringLiteral("/auth/2fa/verify"),
                                              json::OrderedJson()
                                                  .add(QStringLiteral("userId"), userId)
                                                  .add(QStringLiteral("secret"), secret)
                                                  .add(QStringLiteral("token"), token))),
                    FailurePolicy::fixed(QStringLiteral("Verification Failed"))));
}

// Yields true or throws; false is never returned.
QCoro::Task<bool> ApiService::changePassword(qint64 userId, QString oldPassword,
                                             QString newPassword) {
    return yes(act(mainClient_.send(postJson(QStringLiteral("/auth/change-password"),
                                             json::OrderedJson()
                                                 .add(QStringLiteral("userId"), userId)
                                                 .add(QStringLiteral("oldPassword"), oldPassword)
                                                 .add(QStringLiteral("newPassword"), newPassword))),
                   FailurePolicy::fixed(QStringLiteral("Failed to change password"))));
}

QCoro::Task<> ApiService::forgotPassword(QString email) {
    return done(
        act(mainClient_.send(postJson(QStringLiteral("/auth/forgot-password"),
                                      json::OrderedJson().add(QStringLiteral("email"), email))),
            FailurePolicy::replyOrAlternative(QStringLiteral("Request failed"),
                                              QStringLiteral("Failed to send reset code"))));
}

// The account is identified by the email and the code, with no user id, so this can be called by
// someone who is not signed in.
QCoro::Task<> ApiService::resetPassword(QString email, QString code, QString newPassword) {
    return done(
        act(mainClient_.send(postJson(QStringLiteral("/auth/reset-password"),
                                      json::OrderedJson()
                                          .add(QStringLiteral("email"), email)
                                          .add(QStringLiteral("code"), code)
                                          .add(QStringLiteral("newPassword"), newPassword))),
            FailurePolicy::replyOrAlternative(QStringLiteral("Reset failed"),
                                              QStringLiteral("Failed to reset password"))));
}

QCoro::Task<> ApiService::requestAccountDeletion() {
    return done(
        act(mainClient_.send(ApiRequest::post(QStringLiteral("/app/account/request-deletion"))),
            FailurePolicy::passedThrough()));
}

// Unlike changePassword, this has no act() and no failure policy: the raw reply is judged by
// accepted(), whose answer is the result.
QCoro::Task<bool> ApiService::logoutFromAllDevices(qint64 userId) {
    return accepted(
        mainClient_.send(postJson(QStringLiteral("/auth/logout-all"),
                                  json::OrderedJson().add(QStringLiteral("userId"), userId))));
}

QCoro::Task<std::optional<QJsonObject>> ApiService::currentUser() {
    const ApiReply reply = co_await mainClient_.send(ApiRequest::get(QStringLiteral("/auth/me")));
    // Everything short of a 200 with an object body gives an empty optional, a lost connection as
    // well as an expired session. Use sessionIsActive where that difference matters.
    if (reply.status != 200 || !reply.isObject())
        co_return std::nullopt;
    co_return reply.body.object();
}

// Three answers: true, false, or empty when the reply does not settle it. Testing only whether the
// optional holds a value would take false for an active session.
QCoro::Task<std::optional<bool>> ApiService::sessionIsActive() {
    const ApiReply reply = co_await mainClient_.send(ApiRequest::get(QStringLiteral("/auth/me")));
    // Only the status counts. A 200 with an unreadable body still means an active session here,
    // while currentUser returns nothing for the same reply.
    if (reply.status == 200)
        co_return true;
    // Only these two statuses end the session. A 500 or a dropped connection falls through to the
    // empty optional, so an outage is not mistaken for a sign-out.
    if (reply.status == 401 || reply.status == 403)
        co_return false;
    co_return std::nullopt;
}
