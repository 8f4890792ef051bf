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

    // connect, send, receive; the whole call of a read, of an action. The receive limit starts
    // over at every byte, so only the whole-call limit ends an answer that trickles in.
    static constexpr ClientTimeouts mainTimeouts{std::chrono::seconds(8), std::chrono::seconds(5),
                                                 std::chrono::seconds(10), std::chrono::seconds(10),
                                                 std::chrono::seconds(15)};
    static constexpr ClientTimeouts feedTimeouts{std::chrono::seconds(3), std::chrono::seconds(2),
                                                 std::chrono::seconds(4), std::chrono::seconds(10),
                                                 std::chrono::seconds(15)};

    // "Authorization: Bearer <token>" on both clients for every request started afterwards;
    // with no token the header is removed. Requests already started keep what they had. Another
    // credential ends the session's open actions: nothing of theirs is sent any more.
    void setToken(const std::optional<QString>& token);
    void clearToken() { setToken(std::nullopt); }

    // --- Market data -----------------------------------------------------------------------

    // Symbol -> quote record; an empty map on any failure.
    QCoro::Task<QJsonObject> getBulkPrices(QStringList symbols, std::optional<QString> accountType);
    // Candle records in the order received; an empty list on any failure.
    QCoro::Task<QJsonArray> getHistory(QString symbol, QString timeframe);
    // The same read for the phone chart, which must tell a failed read from an empty series:
    // transport failures pass through; other answers than a 200 with a "data" list raise
    // "getHistoryStrict: bad response (status N)".
    QCoro::Task<QJsonArray> getHistoryStrict(QString symbol, QString timeframe);
    // The newest daily candle, nothing on any failure.
    QCoro::Task<std::optional<QJsonObject>> getDailyCandle(QString symbol);
    QCoro::Task<QJsonArray> getInstruments();
    // Raises "Instrument not found" (404) or "Failed to load instrument details".
    QCoro::Task<QJsonObject> getInstrumentDetails(QString symbol);

    // --- Trading ---------------------------------------------------------------------------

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
    // The strict reads of the pollers of these lists (the desktop trades pane and the chart's
    // trading streams), with the same messages: a read of the same list still on its way is
    // joined rather than sent again (ApiClient::sendShared). Every other reader keeps its own.
    QCoro::Task<QJsonArray> getOpenTradesShared(qint64 accountId);
    QCoro::Task<QJsonArray> getPendingOrdersShared(qint64 accountId);
    QCoro::Task<QJsonArray> getTradeHistory(qint64 accountId);
    // The desktop history's read: transport failures pass through; other answers than a 200
    // with a "data" list raise "getTradeHistoryStrict: bad response (status N)".
    QCoro::Task<QJsonArray> getTradeHistoryStrict(qint64 accountId);
    QCoro::Task<QJsonObject> getAccountOverview(qint64 accountId);
    QCoro::Task<QJsonArray> getUserAccounts(qint64 userId);
    // The same read for callers that must tell "no accounts" from "no answer": transport
    // failures pass through; other answers than a 200 with a "data" list raise
    // "getUserAccountsStrict: bad response (status N)".
    QCoro::Task<QJsonArray> getUserAccountsStrict(qint64 userId);

    // --- Price alerts ---------------------------------------------------------------------
    //
    // A refusal is told by the result (nothing, false); only an outcome that is not known
    // raises: ApiException, not a definite refusal, as the operations below that say the same.

    QCoro::Task<QJsonArray> getAlerts(qint64 userId);
    // The created alert record, nothing on a refusal.
    QCoro::Task<std::optional<QJsonObject>> createAlert(qint64 userId, QString symbol,
                                                        double targetPrice, QString direction);
    QCoro::Task<bool> updateAlert(qint64 alertId, qint64 userId, double targetPrice,
                                  QString direction);
    QCoro::Task<bool> cancelAlert(qint64 alertId, qint64 userId);

    // --- Wallets, trading accounts and money -----------------------------------------------

    // Wallet records; an object "data" counts as one wallet. An empty list on any failure.
    QCoro::Task<QJsonArray> getWallets(qint64 userId);
    // The same read, failing instead of answering an empty list: transport failures pass
    // through; other answers than a 200 whose "data" is a list of records or one record raise
    // "getWalletsStrict: bad response (status N)".
    QCoro::Task<QJsonArray> getWalletsStrict(qint64 userId);
    QCoro::Task<> createWallet(qint64 userId);
    // Always asks for leverage 200; the user changes it afterwards.
    QCoro::Task<> createTradingAccount(QString type, qint64 userId);
    QCoro::Task<> toggleAccountArchive(qint64 accountId, bool archived);
    QCoro::Task<> changeLeverage(qint64 accountId, qint64 leverage);
    QCoro::Task<> topUpDemoAccount(qint64 accountId, double amount);
    QCoro::Task<QJsonArray> getWalletTransactions(qint64 userId);

    // The deposit record (payment address and amount). Only a 200 carries one; any other
    // answer raises "Deposit Failed: Exception: Empty response from server".
    QCoro::Task<QJsonObject> createDeposit(qint64 accountId, QString cryptoCurrency,
                                           double amountUsd);
    // The deposit record an answer to createDeposit carries, or the ApiException it raises.
    static QJsonObject depositOf(const ApiReply& reply);
    // The same withdrawal confirmed again while its outcome is unknown carries the same key, as
    // every action does, so the back end pays it once.
    QCoro::Task<> withdrawFunds(qint64 walletId, qint64 addressId, double amount);
    // The credit moved along with the money ("creditMoved"), 0.0 when the answer names none.
    QCoro::Task<double> universalTransfer(qint64 sourceId, qint64 destId, double amount);

    // The whitelist of withdrawal addresses; raises "Failed to load addresses".
    QCoro::Task<QJsonArray> getMyWithdrawalAddresses();
    // The answer's whole body. An address already on the list raises "You have already
    // submitted this address (status: <status>)".
    QCoro::Task<QJsonObject> addWithdrawalAddress(QString address, std::optional<QString> label,
                                                  QString network);
    QCoro::Task<> deleteWithdrawalAddress(qint64 addressId);
    QCoro::Task<> resendAddressVerification(qint64 addressId);

    // --- Partner, rewards and referral programmes (reads never raise) ----------------------

    QCoro::Task<QJsonObject> getIbSummary(qint64 accountId);
    // The whole answer, "status" and "data" included.
    QCoro::Task<QJsonObject> getIbReferees(qint64 accountId);
    QCoro::Task<std::optional<QJsonObject>> getRewardStatus(qint64 userId);
    QCoro::Task<QJsonArray> getRewardTiers(qint64 userId);
    QCoro::Task<QJsonArray> getContests(qint64 userId);
    QCoro::Task<QJsonArray> getCashbackHistory(qint64 userId);
    QCoro::Task<QJsonArray> getBonusHistory(qint64 userId);
    QCoro::Task<QJsonArray> getContestLeaderboard(qint64 contestId, qint64 userId);
    // The strict twins of the reads above, for pages that must tell "none" from "no answer":
    // transport failures pass through; other answers than a 200 with the expected "data" (a
    // record, or a list of records; the partner reads also need "status" "ok") raise
    // "<name>: bad response (status N)", as "getRewardTiersStrict: bad response (status 500)".
    QCoro::Task<QJsonObject> getIbSummaryStrict(qint64 accountId);
    QCoro::Task<QJsonObject> getIbRefereesStrict(qint64 accountId);
    QCoro::Task<QJsonObject> getRewardStatusStrict(qint64 userId);
    QCoro::Task<QJsonArray> getRewardTiersStrict(qint64 userId);
    QCoro::Task<QJsonArray> getContestsStrict(qint64 userId);
    QCoro::Task<QJsonArray> getCashbackHistoryStrict(qint64 userId);
    QCoro::Task<QJsonArray> getBonusHistoryStrict(qint64 userId);
    QCoro::Task<QJsonArray> getContestLeaderboardStrict(qint64 contestId, qint64 userId);
    // The user id is passed on as the user record holds it.
    QCoro::Task<QJsonObject> getReferralDashboard(QJsonValue userId);
    // Lets the HTTP client's failure through unchanged.
    QCoro::Task<> joinContest(qint64 contestId, qint64 userId);
    // {"success": true}, or {"success": false, "error": <text>} when the back end refused;
    // raises when the outcome is not known (the code may have been applied).
    QCoro::Task<QJsonObject> applyReferralCode(QString code);

    // --- Content and preferences -----------------------------------------------------------

    // The whole answer ("data" holds the list); {"data": []} on any failure.
    QCoro::Task<QJsonObject> getPromotions();
    // Announcements newer than `since` (a date-time text); the whole answer, {"data": []} on
    // any failure.
    QCoro::Task<QJsonObject> getAnnouncements(QString since);
    QCoro::Task<std::optional<QJsonObject>> getNotificationPreferences();
    // Never raises: a failure writes "[api_service] swallowed" to the console and is answered
    // with its message (the back end's "error" text, else the HTTP client's description), so
    // that a page does not report a change the back end never took. Nothing when it took it.
    QCoro::Task<std::optional<QString>>
    updateNotificationPreferences(json::OrderedJson preferences);

    // --- Security and account --------------------------------------------------------------

    // The whole answer; the caller reads its "secret".
    QCoro::Task<QJsonObject> generate2FA(qint64 userId);
    QCoro::Task<> verifyAndEnable2FA(qint64 userId, QString secret, QString token);
    QCoro::Task<bool> changePassword(qint64 userId, QString oldPassword, QString newPassword);
    QCoro::Task<> forgotPassword(QString email);
    QCoro::Task<> resetPassword(QString email, QString code, QString newPassword);
    // Lets the HTTP client's failure through unchanged.
    QCoro::Task<> requestAccountDeletion();
    // False when the back end refused; raises when the outcome is not known (every session may
    // have ended).
    QCoro::Task<bool> logoutFromAllDevices(qint64 userId);
    // The signed-in user's record as "/auth/me" gives it now; nothing without a 200 and a record.
    QCoro::Task<std::optional<QJsonObject>> currentUser();
    // Whether the session's token is still good ("/auth/me"): nothing when the back end gave no
    // answer that tells.
    QCoro::Task<std::optional<bool>> sessionIsActive();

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
    // Whether an action was accepted, for the operations that report failure as false. An
    // outcome that is not known raises (ApiException, not a definite refusal).
    static QCoro::Task<bool> accepted(QCoro::Task<ApiReply> pending);

    ApiClient mainClient_;
    ApiClient feedClient_;
    std::optional<QString> token_;
};

// A delivered answer that an action can accept: done, in the back end's own envelope (isDone).
bool isAccepted(const ApiReply& reply);
