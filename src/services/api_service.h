#pragma once

// The one REST client of the back end. Every operation of the terminal goes through it, on one
// of its two long-lived connections: the feed client carries the one-second quote poll, the
// main client everything else (and the few requests that screens send through it directly).
//
// Operations are coroutines. Actions raise ApiException with the message their failure rule
// gives; reads return their empty result on failure unless they are the strict kind. Results
// are decoded JSON handed over as they came; nothing is cached, queued or retried.

#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/api_request.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class ApiService : public QObject {
public:
    static ApiService& instance();

    ApiClient& mainClient() { return mainClient_; }
    ApiClient& feedClient() { return feedClient_; }

    // connect, send, receive (and no limit on the whole call)
    static constexpr ClientTimeouts mainTimeouts{std::chrono::seconds(8), std::chrono::seconds(5),
                                                 std::chrono::seconds(10), std::chrono::seconds(0)};
    static constexpr ClientTimeouts feedTimeouts{std::chrono::seconds(3), std::chrono::seconds(2),
                                                 std::chrono::seconds(4), std::chrono::seconds(0)};

    // "Authorization: Bearer <token>" on both clients for every request started afterwards;
    // with no token the header is removed. Requests already started keep what they had.
    void setToken(const std::optional<QString>& token);
    void clearToken() { setToken(std::nullopt); }

    // --- Market data -----------------------------------------------------------------------

    // Symbol -> quote record; an empty map on any failure.
    QCoro::Task<QJsonObject> getBulkPrices(QStringList symbols, std::optional<QString> accountType);
    // Candle records in the order received; an empty list on any failure.
    QCoro::Task<QJsonArray> getHistory(QString symbol, QString timeframe);
    // The newest daily candle, nothing on any failure.
    QCoro::Task<std::optional<QJsonObject>> getDailyCandle(QString symbol);
    QCoro::Task<QJsonArray> getInstruments();
    // Raises "Instrument not found" (404) or "Failed to load instrument details".
    QCoro::Task<QJsonObject> getInstrumentDetails(QString symbol);

    // --- Trading -----------------------------------------------------------------------------

    QCoro::Task<> openTrade(qint64 accountId, QString symbol, QString side, double volumeLots,
                            std::optional<double> sl, std::optional<double> tp,
                            std::optional<double> entryPrice = std::nullopt,
                            std::optional<QString> orderType = std::nullopt);
    QCoro::Task<> closeTrade(QString tradeId);
    QCoro::Task<QJsonObject> partialClose(QString tradeId, double closeVolume);
    QCoro::Task<> modifyTrade(QString tradeId, std::optional<double> sl, std::optional<double> tp);
    QCoro::Task<> modifyPending(QString orderId, std::optional<double> entryPrice,
                                std::optional<double> sl, std::optional<double> tp);
    QCoro::Task<> cancelOrder(QString orderId);

    QCoro::Task<QJsonArray> getOpenTrades(qint64 accountId);
    // Transport failures pass through; other answers than a 200 with "data" raise
    // "getOpenTradesStrict: bad response (status N)".
    QCoro::Task<QJsonArray> getOpenTradesStrict(qint64 accountId);
    QCoro::Task<QJsonArray> getPendingOrders(qint64 accountId);
    QCoro::Task<QJsonArray> getPendingOrdersStrict(qint64 accountId);
    QCoro::Task<QJsonArray> getTradeHistory(qint64 accountId);
    QCoro::Task<QJsonObject> getAccountOverview(qint64 accountId);
    QCoro::Task<QJsonArray> getUserAccounts(qint64 userId);

    // --- Price alerts (never raise) ------------------------------------------------------------

    QCoro::Task<QJsonArray> getAlerts(qint64 userId);
    // The created alert record, nothing on failure.
    QCoro::Task<std::optional<QJsonObject>> createAlert(qint64 userId, QString symbol,
                                                        double targetPrice, QString direction);
    QCoro::Task<bool> updateAlert(qint64 alertId, qint64 userId, double targetPrice,
                                  QString direction);
    QCoro::Task<bool> cancelAlert(qint64 alertId, qint64 userId);

private:
    ApiService();

    // The steps after a request has gone out. They take the running request so that each
    // operation only builds its request and names its rule.
    //
    // An action: a delivered answer that the back end did not refuse, or ApiException with the
    // policy's message.
    static QCoro::Task<ApiReply> act(QCoro::Task<ApiReply> pending, FailurePolicy policy);
    // A read whose "data" must be a list of records: the list when the answer passes the test,
    // an empty list otherwise.
    static QCoro::Task<QJsonArray> readList(QCoro::Task<ApiReply> pending,
                                            bool (*test)(const ApiReply&));
    // The strict twin: transport failures pass through, other misses raise "<name>: bad
    // response (status N)".
    static QCoro::Task<QJsonArray> readListStrict(QCoro::Task<ApiReply> pending, QString name);
    // A read whose "data" must be one record: the record when the answer passes the test, an
    // empty record otherwise.
    static QCoro::Task<QJsonObject> readObject(QCoro::Task<ApiReply> pending,
                                               bool (*test)(const ApiReply&));
    // Whether an action was accepted, for the operations that report failure as false.
    static QCoro::Task<bool> accepted(QCoro::Task<ApiReply> pending);

    ApiClient mainClient_;
    ApiClient feedClient_;
};

// A delivered answer that an action can accept: readable and not refused through "status".
bool isAccepted(const ApiReply& reply);
