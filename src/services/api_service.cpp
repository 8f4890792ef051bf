/*
 * Turns price, trade and price-alert operations into HTTP requests and their answers into decoded
 * JSON, a truth value or an ApiException. An operation builds an ApiRequest, passes it to send or
 * sendShared of one of the two clients, and moves the running task into a reader that awaits it
 * and judges the reply. The readers differ in how a miss comes out: readList, readObject and
 * readQuotes answer empty, readListStrict throws, act throws the message of a FailurePolicy, and
 * accepted and readCreated throw only for an unknown outcome. The operations share the clients'
 * "Authorization" header, so setToken has to run before a request that needs the credential.
 */
#include "services/api_service.h"

#include "services/action_keys.h"
#include "services/json_util.h"

// The operations build their request in plain code and hand the running request to a few
// coroutines that read the answer. (Text literals inside coroutine bodies are kept out of the
// awaited expressions: GCC 12 miscompiles QStringLiteral temporaries there.)

namespace {

// Path segments are texts, so numeric ids are written in decimal. A number gives at least one
// digit, so it cannot make the request invalid the way an empty or dots-only segment does.
QString id(qint64 value) {
    return QString::number(value);
}

ApiRequest accountQuery(const QString& path, qint64 accountId) {
    return ApiRequest::get(path).query(QStringLiteral("accountId"), accountId);
}

ApiRequest userQuery(const QString& path, qint64 userId) {
    return ApiRequest::get(path).query(QStringLiteral("userId"), userId);
}

// Accepts two shapes of "data". An object is taken as the finished map and handed on without
// looking inside; a list is keyed here by each record's "symbol", so
// [{"symbol":"EURUSD","bid":1.1}] becomes {"EURUSD":{"symbol":"EURUSD","bid":1.1}}. Any 2xx will
// do, and the reply's "status" text is not looked at.
QCoro::Task<QJsonObject> readQuotes(QCoro::Task<ApiReply> pending) {
    // The task is a by-value parameter, so it lives in this coroutine's own frame. The operation
    // that started it has usually returned before the answer comes, and a reference to its local
    // task would then dangle. The other readers take their arguments by value for the same reason.
    const ApiReply reply = co_await std::move(pending);
    if (!reply.isDelivered())
        co_return QJsonObject();
    const auto data = dataOf(reply);
    if (!data)
        co_return QJsonObject();
    if (data->isObject())
        co_return data->toObject();
    if (!data->isArray())
        co_return QJsonObject();
    const QLatin1String symbolKey("symbol");
    QJsonObject quotes;
    for (const QJsonValue& element : data->toArray()) {
        const QJsonObject quote = element.toObject();
        // Elements that are not objects, or have no "symbol" key, are skipped and the rest is
        // kept. toObject() on a non-object gives an empty object, so the line above is harmless
        // before this check.
        if (!element.isObject() || !quote.contains(symbolKey))
            continue;
        // A null "symbol" counts as present for contains(), so {"symbol":null} gets this far and
        // ends the whole read with an empty map, whereas a record without the key is merely
        // skipped.
        const QJsonValue symbol = quote.value(symbolKey);
        // A symbol that is not a text makes the whole answer unusable.
        if (!symbol.isString())
            co_return QJsonObject();
        // insert replaces an existing key: when a symbol appears twice, the later record wins.
        quotes.insert(symbol.toString(), quote);
    }
    co_return quotes;
}

// Relies on the list being in ascending time order, since it takes the last element. readList
// answers a failed read with an empty list, so nothing here means either "failed" or "no records".
QCoro::Task<std::optional<QJsonObject>> lastRecord(QCoro::Task<QJsonArray> pending) {
    const QJsonArray records = co_await std::move(pending);
    if (records.isEmpty())
        co_return std::nullopt;
    co_return records.last().toObject();
}

QCoro::Task<QJsonObject> readInstrumentDetails(QCoro::Task<ApiReply> pending) {
    const ApiReply reply = co_await std::move(pending);
    const QString failed = QString::fromLatin1("Failed to load instrument details");
    // Has to come before the general test below: a 404 is also a transport failure by
    // isTransportFailure, and would otherwise get the less exact message.
    if (reply.kind == ApiReply::Kind::httpError && reply.status == 404)
        throw ApiException(QString::fromLatin1("Instrument not found"), 404);
    if (reply.isTransportFailure() || reply.body.malformed)
        throw ApiException(failed, reply.status);
    const auto data = dataOf(reply);
    // From here the answer is a 2xx. One without "data", or with a status such as 204, gives an
    // empty record rather than an exception; only "data" of the wrong type still throws.
    if (!isHttp200(reply) || !data)
        co_return QJsonObject();
    if (!data->isObject())
        throw ApiException(failed, reply.status);
    co_return data->toObject();
}

// Gets its task from act, so a failed or refused close is thrown by the co_await and never reaches
// the checks below, which concern only the shape of an accepted answer.
QCoro::Task<QJsonObject> readPartialClose(QCoro::Task<ApiReply> accepted, QString failed) {
    const ApiReply reply = co_await std::move(accepted);
    if (!reply.isObject())
        throw ApiException(failed, reply.status);
    const QJsonValue data = reply.object().value(QLatin1String("data"));
    // The close has been accepted at this point, so an answer without "data" is still a success
    // and gives an empty record.
    if (!json::isPresent(data))
        co_return QJsonObject();
    if (!data.isObject())
        throw ApiException(failed, reply.status);
    co_return data.toObject();
}

QCoro::Task<std::optional<QJsonObject>> readCreated(QCoro::Task<ApiReply> pending) {
    const ApiReply reply = co_await std::move(pending);
    // Must run before the result is judged. Without it a time-out would come out as nothing, which
    // callers read as "refused", although the back end may have created the record.
    raiseWhenUnknown(reply, QStringLiteral("No answer from the server"));
    const auto data = dataOf(reply);
    if (!isAccepted(reply) || !data || !data->isObject())
        co_return std::nullopt;
    co_return data->toObject();
}

// Drops the reply for actions whose callers need no data. An exception thrown in act passes
// through the co_await, so the caller sees either completion or that exception.
QCoro::Task<> done(QCoro::Task<ApiReply> accepted) {
    co_await std::move(accepted);
}

} // namespace

bool isAccepted(const ApiReply& reply) {
    return isDone(reply);
}

ApiService& ApiService::instance() {
    // Made at first use and never destroyed: its connections must outlive every request,
    // including those still running while the process shuts down.
    static ApiService* service = new ApiService();
    return *service;
}

// The feed client gives up sooner on a silent connection, after 4 seconds without a byte instead
// of 10, while the limit for a whole read is 10 seconds on both.
ApiService::ApiService()
    : mainClient_(mainTimeouts)
    , feedClient_(feedTimeouts) {}

void ApiService::setToken(const std::optional<QString>& token) {
    // Open actions are ended only when the credential really changes. Setting the same token again
    // leaves them alone, while going from one token to another, or to none, ends them.
    if (token != token_) {
        token_ = token;
        ActionKeys::instance().endAll();
    }
    // Runs even for an unchanged token and covers both clients, so the two cannot end up with
    // different credentials. Without a token the header is removed, not sent with an empty value.
    for (ApiClient* client : {&mainClient_, &feedClient_}) {
        if (token)
            client->setDefaultHeader("Authorization", "Bearer " + token->toUtf8());
        else
            client->removeDefaultHeader("Authorization");
    }
}

// Gate for actions that report failure by exception. The third argument of the exception is true
// only when the action was certainly not carried out. A 200 with {"status":"error"} was delivered
// but refused, so it throws with true; a time-out after the request went out throws with false,
// and the caller must not assume that nothing happened.
QCoro::Task<ApiReply> ApiService::act(QCoro::Task<ApiReply> pending, FailurePolicy policy) {
    ApiReply reply = co_await std::move(pending);
    if (!isAccepted(reply))
        throw ApiException(failureMessage(policy, reply), reply.status, isNotCarriedOut(reply));
    co_return reply;
}

// The test decides how strict the read is. A 201 with a "data" list passes isDelivered but not
// isHttp200, and a 200 whose "status" is missing passes isHttp200 but not isStatusOk. A failed
// test, absent "data" and "data" that is not a list of records all give the same empty list, so
// callers that must tell them apart need readListStrict.
QCoro::Task<QJsonArray> ApiService::readList(QCoro::Task<ApiReply> pending,
                                             bool (*test)(const ApiReply&)) {
    const ApiReply reply = co_await std::move(pending);
    if (!test(reply))
        co_return QJsonArray();
    const auto data = dataOf(reply);
    if (!data)
        co_return QJsonArray();
    co_return json::objectList(*data).value_or(QJsonArray());
}

// The name is only a prefix for the messages, so that a failure shows which read it came from.
QCoro::Task<QJsonArray> ApiService::readListStrict(QCoro::Task<ApiReply> pending, QString name) {
    const ApiReply reply = co_await std::move(pending);
    // Covers both an HTTP error status and no reply at all; the client's own description becomes
    // the message, without the name.
    if (reply.isTransportFailure())
        throw ApiException(reply.description, reply.status);
    const auto data = dataOf(reply);
    // A 204, for example, raises "getTradeHistoryStrict: bad response (status 204)" when that is
    // the name passed in.
    if (!isHttp200(reply) || !data)
        throw ApiException(name + QString::fromLatin1(": bad response (status ") +
                               QString::number(reply.status) + QLatin1Char(')'),
                           reply.status);
    // "data" that is there but has the wrong shape gets a message of its own. The status is not in
    // that text, only in the exception.
    auto list = json::objectList(*data);
    if (!list)
        throw ApiException(name +
                               QString::fromLatin1(": the answer's data is not a list of records"),
                           reply.status);
    co_return *list;
}

// An empty record stands for every miss: a failed test, no "data", or "data" that is not an
// object.
QCoro::Task<QJsonObject> ApiService::readObject(QCoro::Task<ApiReply> pending,
                                                bool (*test)(const ApiReply&)) {
    const ApiReply reply = co_await std::move(pending);
    const auto data = dataOf(reply);
    if (!test(reply) || !data || !data->isObject())
        co_return QJsonObject();
    co_return data->toObject();
}

// Unknown outcomes are raised before the result is formed, so false is left to mean that the
// action was refused and never that the answer was lost.
QCoro::Task<bool> ApiService::accepted(QCoro::Task<ApiReply> pending) {
    const ApiReply reply = co_await std::move(pending);
    raiseWhenUnknown(reply, QStringLiteral("No answer from the server"));
    co_return isAccepted(reply);
}

// --- Market data ---------------------------------------------------------------------------

QCoro::Task<QJsonObject> ApiService::getBulkPrices(QStringList symbols,
                                                   std::optional<QString> accountType) {
    json::OrderedJson body;
    body.add(QStringLiteral("symbols"), QJsonValue(QJsonArray::fromStringList(symbols)));
    // An empty account type is treated like none: the key is left out of the body.
    if (accountType && !accountType->isEmpty())
        body.add(QStringLiteral("accountType"), *accountType);
    // The symbols travel in a POST body, but the call changes nothing. asRead() keeps it from
    // carrying an idempotency key and from using the connections kept for actions.
    return readQuotes(
        feedClient_.send(ApiRequest::post(QStringLiteral("/feed/bulk")).json(body).asRead()));
}

QCoro::Task<QJsonArray> ApiService::getHistory(QString symbol, QString timeframe) {
    // The symbol is encoded as one path segment, so "EUR/USD" is requested as "/charts/EUR%2FUSD".
    // An empty symbol makes the request invalid, and it is not sent.
    return readList(mainClient_.send(ApiRequest::get(QStringLiteral("/charts/{}"), {symbol})
                                         .query(QStringLiteral("timeframe"), timeframe)
                                         .query(QStringLiteral("limit"), 1000)),
                    isStatusOk);
}

QCoro::Task<QJsonArray> ApiService::getHistoryStrict(QString symbol, QString timeframe) {
    // Sends the same request as getHistory but judges it differently: a 200 with a list in "data"
    // is enough here, while getHistory also needs "status" to be "ok".
    return readListStrict(mainClient_.send(ApiRequest::get(QStringLiteral("/charts/{}"), {symbol})
                                               .query(QStringLiteral("timeframe"), timeframe)
                                               .query(QStringLiteral("limit"), 1000)),
                          QStringLiteral("getHistoryStrict"));
}

QCoro::Task<std::optional<QJsonObject>> ApiService::getDailyCandle(QString symbol) {
    // Asks for two daily candles and keeps the last of them. With fewer than two available the
    // last is still the right one, and an empty list gives nothing.
    return lastRecord(
        readList(mainClient_.send(ApiRequest::get(QStringLiteral("/charts/{}"), {symbol})
                                      .query(QStringLiteral("timeframe"), QStringLiteral("1d"))
                                      .query(QStringLiteral("limit"), 2)),
                 isStatusOk));
}

QCoro::Task<QJsonArray> ApiService::getInstruments() {
    return readList(mainClient_.send(ApiRequest::get(QStringLiteral("/instruments"))), isStatusOk);
}

QCoro::Task<QJsonObject> ApiService::getInstrumentDetails(QString symbol) {
    return readInstrumentDetails(
        mainClient_.send(ApiRequest::get(QStringLiteral("/app/instruments/{}/details"), {symbol})));
}

// --- Trading -------------------------------------------------------------------------------

QCoro::Task<> ApiService::openTrade(qint64 accountId, QString symbol, QString side,
                                    double volumeLots, std::optional<double> sl,
                                    std::optional<double> tp, std::optional<double> entryPrice,
                                    std::optional<QString> orderType) {
    // sl and tp are added on every call, whether or not they hold a value, whereas orderType joins
    // the body only when the caller gave one.
    json::OrderedJson body;
    body.add(QStringLiteral("accountId"), accountId)
        .add(QStringLiteral("symbol"), symbol)
        .add(QStringLiteral("side"), side)
        .add(QStringLiteral("volumeLots"), volumeLots)
        .add(QStringLiteral("sl"), sl)
        .add(QStringLiteral("tp"), tp);
    if (orderType)
        body.add(QStringLiteral("orderType"), *orderType);
    body.addIf(QStringLiteral("entryPrice"), entryPrice);
    return done(act(mainClient_.send(ApiRequest::post(QStringLiteral("/trades/open")).json(body)),
                    FailurePolicy::replyOrFixed(QStringLiteral("Trade Failed"))));
}

QCoro::Task<> ApiService::closeTrade(QString tradeId) {
    return done(act(
        mainClient_.send(ApiRequest::post(QStringLiteral("/trades/close"))
                             .json(json::OrderedJson().add(QStringLiteral("tradeId"), tradeId))),
        FailurePolicy::replyOrFixed(QStringLiteral("Close Failed"))));
}

// The policy is held in a constant because its text is needed twice: by act for a failed close and
// by readPartialClose for an accepted answer of the wrong shape. Both receive copies, so the order
// in which the arguments are evaluated does not matter.
QCoro::Task<QJsonObject> ApiService::partialClose(QString tradeId, double closeVolume) {
    const auto policy = FailurePolicy::replyOrFixed(QStringLiteral("Partial close failed"));
    return readPartialClose(
        act(mainClient_.send(ApiRequest::post(QStringLiteral("/trades/close-partial"))
                                 .json(json::OrderedJson()
                                           .add(QStringLiteral("tradeId"), tradeId)
                                           .add(QStringLiteral("closeVolume"), closeVolume))),
            policy),
        policy.fixedText);
}

QCoro::Task<> ApiService::modifyTrade(QString tradeId, std::optional<double> sl,
                                      std::optional<double> tp) {
    // Both limits go through addIf here, unlike in openTrade, where they go through add.
    return done(act(mainClient_.send(ApiRequest::post(QStringLiteral("/trades/modify"))
                                         .json(json::OrderedJson()
                                                   .add(QStringLiteral("tradeId"), tradeId)
                                                   .addIf(QStringLiteral("sl"), sl)
                                                   .addIf(QStringLiteral("tp"), tp))),
                    FailurePolicy::replyOrFixed(QStringLiteral("Modify Failed"))));
}

QCoro::Task<> ApiService::modifyPending(QString orderId, std::optional<double> entryPrice,
                                        std::optional<double> sl, std::optional<double> tp) {
    return done(act(mainClient_.send(ApiRequest::post(QStringLiteral("/trades/modify-pending"))
                                         .json(json::OrderedJson()
                                                   .add(QStringLiteral("orderId"), orderId)
                                                   .addIf(QStringLiteral("entryPrice"), entryPrice)
                                                   .addIf(QStringLiteral("sl"), sl)
                                                   .addIf(QStringLiteral("tp"), tp))),
                    FailurePolicy::replyOrFixed(QStringLiteral("Modify pending failed"))));
}

QCoro::Task<> ApiService::cancelOrder(QString orderId) {
    return done(act(
        mainClient_.send(ApiRequest::post(QStringLiteral("/trades/cancel"))
                             .json(json::OrderedJson().add(QStringLiteral("orderId"), orderId))),
        FailurePolicy::replyOrFixed(QStringLiteral("Cancel Failed"))));
}

QCoro::Task<QJsonArray> ApiService::getOpenTrades(qint64 accountId) {
    // Needs only a 200 with a list and ignores "status", unlike the chart reads. A failure looks
    // the same as an account without open trades; getOpenTradesStrict tells the two apart.
    return readList(mainClient_.send(accountQuery(QStringLiteral("/trades/open"), accountId)),
                    isHttp200);
}

QCoro::Task<QJsonArray> ApiService::getOpenTradesStrict(qint64 accountId) {
    return readListStrict(mainClient_.send(accountQuery(QStringLiteral("/trades/open"), accountId)),
                          QStringLiteral("getOpenTradesStrict"));
}

QCoro::Task<QJsonArray> ApiService::getPendingOrders(qint64 accountId) {
    return readList(mainClient_.send(accountQuery(QStringLiteral("/trades/pending"), accountId)),
                    isHttp200);
}

QCoro::Task<QJsonArray> ApiService::getPendingOrdersStrict(qint64 accountId) {
    return readListStrict(
        mainClient_.send(accountQuery(QStringLiteral("/trades/pending"), accountId)),
        QStringLiteral("getPendingOrdersStrict"));
}

QCoro::Task<QJsonArray> ApiService::getOpenTradesShared(qint64 accountId) {
    // Only the request is shared: each caller still runs its own readListStrict over the answer.
    // The name passed is that of the plain strict read, so failure messages read the same for
    // both.
    return readListStrict(
        mainClient_.sendShared(accountQuery(QStringLiteral("/trades/open"), accountId)),
        QStringLiteral("getOpenTradesStrict"));
}

QCoro::Task<QJsonArray> ApiService::getPendingOrdersShared(qint64 accountId) {
    return readListStrict(
        mainClient_.sendShared(accountQuery(QStringLiteral("/trades/pending"), accountId)),
        QStringLiteral("getPendingOrdersStrict"));
}

QCoro::Task<QJsonArray> ApiService::getTradeHistory(qint64 accountId) {
    return readList(mainClient_.send(accountQuery(QStringLiteral("/trades/history"), accountId)),
                    isHttp200);
}

QCoro::Task<QJsonArray> ApiService::getTradeHistoryStrict(qint64 accountId) {
    return readListStrict(
        mainClient_.send(accountQuery(QStringLiteral("/trades/history"), accountId)),
        QStringLiteral("getTradeHistoryStrict"));
}

QCoro::Task<QJsonObject> ApiService::getAccountOverview(qint64 accountId) {
    return readObject(mainClient_.send(ApiRequest::get(QStringLiteral("/app/accounts/{}/overview"),
                                                       {id(accountId)})),
                      isHttp200);
}

QCoro::Task<QJsonArray> ApiService::getUserAccounts(qint64 userId) {
    return readList(mainClient_.send(userQuery(QStringLiteral("/app/accounts"), userId)),
                    isHttp200);
}

QCoro::Task<QJsonArray> ApiService::getUserAccountsStrict(qint64 userId) {
    return readListStrict(mainClient_.send(userQuery(QStringLiteral("/app/accounts"), userId)),
                          QStringLiteral("getUserAccountsStrict"));
}

// --- Price alerts --------------------------------------------------------------------------

QCoro::Task<QJsonArray> ApiService::getAlerts(qint64 userId) {
    // The loosest of the list tests: any 2xx with a list of records in "data" counts, whatever its
    // "status" says.
    return readList(mainClient_.send(userQuery(QStringLiteral("/app/alerts"), userId)),
                    isDelivered);
}

QCoro::Task<std::optional<QJsonObject>>
ApiService::createAlert(qint64 userId, QString symbol, double targetPrice, QString direction) {
    // The symbol is upper-cased here, so "eurusd" is sent as "EURUSD"; the chart and trade
    // operations send it as given.
    return readCreated(
        mainClient_.send(ApiRequest::post(QStringLiteral("/app/alerts"))
                             .json(json::OrderedJson()
                                       .add(QStringLiteral("userId"), userId)
                                       .add(QStringLiteral("symbol"), symbol.toUpper())
                                       .add(QStringLiteral("targetPrice"), targetPrice)
                                       .add(QStringLiteral("direction"), direction))));
}

QCoro::Task<bool> ApiService::updateAlert(qint64 alertId, qint64 userId, double targetPrice,
                                          QString direction) {
    // No failure policy is involved: a refusal comes back as false, and only an unknown outcome
    // raises.
    return accepted(
        mainClient_.send(ApiRequest::patch(QStringLiteral("/app/alerts/{}"), {id(alertId)})
                             .json(json::OrderedJson()
                                       .add(QStringLiteral("userId"), userId)
                                       .add(QStringLiteral("targetPrice"), targetPrice)
                                       .add(QStringLiteral("direction"), direction))));
}

QCoro::Task<bool> ApiService::cancelAlert(qint64 alertId, qint64 userId) {
    // The user id goes into the query here, while updateAlert puts it into the JSON body. As a
    // DELETE the request is an action and carries an idempotency key.
    return accepted(
        mainClient_.send(ApiRequest::del(QStringLiteral("/app/alerts/{}"), {id(alertId)})
                             .query(QStringLiteral("userId"), userId)));
}
