// Every action of the service layer that changes state, sent through a proxy that breaks the
// request or its answer in one of the ways a network does, then retried by the user with the
// same arguments once the path works again. The stand-in's own state tells how many times the
// action was carried out: at most once in all, exactly once when an answer said done, and what
// the service layer reported must never call something refused or failed that was carried out.

#include "faults/fault_proxy.h"
#include "services/action_keys.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "support/api_helpers.h"
#include "support/session_fixture.h"
#include "support/sim_backend.h"
#include "support/suite_registry.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

namespace action_retries_suite {

using faults::Fault;
using faults::FaultProxy;
using testing::api;

namespace {

// What the service layer told about one call.
enum class Said {
    done,
    refused, // an ApiException that is a definite refusal
    unknown, // an ApiException that is not
    failed,  // a "not done" result without an exception: failed for sure, as far as it says
    noEnd,   // the call did not end
};

QString textOf(Said said) {
    switch (said) {
    case Said::done:
        return QStringLiteral("done");
    case Said::refused:
        return QStringLiteral("refused");
    case Said::unknown:
        return QStringLiteral("unknown");
    case Said::failed:
        return QStringLiteral("failed");
    case Said::noEnd:
        return QStringLiteral("no end");
    }
    return {};
}

bool deniesTheAction(Said said) {
    return said == Said::refused || said == Said::failed;
}

// The operations differ in how they say that an action was done; each is read as a yes or no,
// and an ApiException is left to tell refused from unknown.
QCoro::Task<bool> doneWhenReturns(QCoro::Task<> call) {
    co_await std::move(call);
    co_return true;
}

template <class T> QCoro::Task<bool> doneWhenReturns(QCoro::Task<T> call) {
    co_await std::move(call);
    co_return true;
}

QCoro::Task<bool> doneWhenTrue(QCoro::Task<bool> call) {
    const bool done = co_await std::move(call);
    co_return done;
}

QCoro::Task<bool> doneWhenRecord(QCoro::Task<std::optional<QJsonObject>> call) {
    const std::optional<QJsonObject> record = co_await std::move(call);
    co_return record.has_value();
}

QCoro::Task<bool> doneWhenSuccess(QCoro::Task<QJsonObject> call) {
    const QJsonObject result = co_await std::move(call);
    co_return result.value(QLatin1String("success")).toBool();
}

// The current six-digit code of an authenticator key (RFC 6238: HMAC-SHA-1, 30 s steps).
QString totp(const QString& base32Key, qint64 nowMs) {
    const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
    QByteArray key;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : base32Key.toUpper()) {
        buffer = (buffer << 5) | quint32(alphabet.indexOf(char(c.toLatin1())));
        bits += 5;
        if (bits >= 8) {
            key.append(char((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    qint64 step = nowMs / 30000;
    QByteArray counter(8, '\0');
    for (int i = 7; i >= 0; --i, step >>= 8)
        counter[i] = char(step & 0xff);
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, key, QCryptographicHash::Sha1);
    const int o = mac.back() & 0x0f;
    const quint32 value = (quint32(quint8(mac[o]) & 0x7f) << 24) |
                          (quint32(quint8(mac[o + 1])) << 16) | (quint32(quint8(mac[o + 2])) << 8) |
                          quint32(quint8(mac[o + 3]));
    return QStringLiteral("%1").arg(value % 1000000, 6, 10, QChar('0'));
}

// A fresh user of the stand-in and what its action needs: each row starts from its own, so the
// counts of one row never see another's.
struct Customer {
    qint64 id = 0;
    QString email;
    QString password;
    QString token;
    qint64 wallet = 0;
    qint64 standard = 0;
    qint64 raw = 0;
    qint64 demo = 0;
    QString ticket;     // a position or pending order made for the action
    qint64 alert = 0;   // an alert made for the action
    qint64 address = 0; // a whitelisted address made for the action
    qint64 contest = 0;
    QString secret; // authenticator key and its code
    QString code;
    QString otherSession; // a second sign-in of the same user
    QString referralCode; // another user's
    QString evmAddress() const { return QStringLiteral("0x%1").arg(id, 40, 10, QChar('0')); }
};

struct Action {
    QString name;
    QByteArray method;
    std::function<QByteArray(const Customer&)> path; // as the proxy sees it, "/api/..."
    std::function<bool(Customer&)> prepare;
    std::function<QCoro::Task<bool>(const Customer&)> run;
    // How many times the stand-in carried the action out (for actions that can only happen
    // once, whether it did).
    std::function<int(const Customer&)> executions;
};

struct FaultCase {
    Fault fault = Fault::none;
    // How many requests meet it: Qt sends a request once more by itself when its connection
    // ends before any byte of an answer, so a fault that should outlast that resend meets two.
    int count = 1;
    QByteArray answer; // for Fault::replaced
};

// Short limits for the call that meets the fault, so that the held and hanging answers end
// quickly; far from anything a loopback answer needs. The whole-call limits are the actions'
// deadline the trickling answer runs into.
constexpr ClientTimeouts faultedLimits{std::chrono::seconds(2), std::chrono::seconds(2),
                                       std::chrono::milliseconds(300), std::chrono::seconds(1),
                                       std::chrono::seconds(1)};

} // namespace

class TestActionRetries : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::SimBackend> sim;
    std::unique_ptr<FaultProxy> proxy;
    QNetworkAccessManager network;
    QStringList table;

    // --- plain requests to the stand-in, beside the terminal's client ------------------------
    //
    // Each on a connection of its own: the stand-in writes an answer's head and body
    // separately, and on a kept-alive connection the body then waits out the client's delayed
    // acknowledgement (some 40 ms), which over a few hundred rows costs more than all the rest.

    QJsonObject call(const QByteArray& method, const QString& pathAndQuery, const QString& token,
                     const QJsonObject& body = {}, int* status = nullptr) {
        return send(method, sim->baseUrl() + pathAndQuery, token, body, status);
    }
    // A control request; its "data" (the whole answer when it has none).
    QJsonValue control(const QByteArray& method, const QString& path,
                       const QJsonObject& body = {}) {
        const QJsonObject answer =
            send(method, QStringLiteral("http://127.0.0.1:%1/control%2").arg(sim->port()).arg(path),
                 {}, body, nullptr);
        return answer.contains("data") ? answer.value("data") : QJsonValue(answer);
    }
    QJsonObject send(const QByteArray& method, const QString& url, const QString& token,
                     const QJsonObject& body, int* status) {
        QNetworkRequest request{QUrl(url)};
        request.setRawHeader("Connection", "close");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("x-api-key", sim->apiKey().toUtf8());
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setTransferTimeout(10000);
        const bool withBody = method != "GET" && method != "DELETE";
        QNetworkReply* reply = network.sendCustomRequest(
            request, method,
            withBody ? QJsonDocument(body).toJson(QJsonDocument::Compact) : QByteArray());
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }

    QJsonArray list(const QString& pathAndQuery, const Customer& c,
                    const QString& key = QStringLiteral("data")) {
        return call("GET", pathAndQuery, c.token).value(key).toArray();
    }
    QJsonArray positions(const Customer& c) {
        return list(QStringLiteral("/trades/open?accountId=%1").arg(c.standard), c);
    }
    QJsonArray pendingOrders(const Customer& c) {
        return list(QStringLiteral("/trades/pending?accountId=%1").arg(c.standard), c);
    }
    QJsonArray closedTrades(const Customer& c) {
        return list(QStringLiteral("/trades/history?accountId=%1").arg(c.standard), c);
    }
    QJsonArray accounts(const Customer& c) {
        return list(QStringLiteral("/app/accounts?userId=%1").arg(c.id), c);
    }
    QJsonArray wallets(const Customer& c) {
        return list(QStringLiteral("/app/wallets?userId=%1").arg(c.id), c);
    }
    QJsonArray alerts(const Customer& c) {
        return list(QStringLiteral("/app/alerts?userId=%1").arg(c.id), c);
    }
    QJsonArray addresses(const Customer& c) {
        return list(QStringLiteral("/app/wallet-addresses"), c, QStringLiteral("addresses"));
    }
    QJsonObject accountRecord(const Customer& c, qint64 id) {
        QJsonArray all = accounts(c);
        for (const QJsonValue& w : wallets(c))
            all.append(w);
        for (const QJsonValue& a : all)
            if (a["id"].toInteger() == id)
                return a.toObject();
        return {};
    }
    double balanceOf(const Customer& c, qint64 id) {
        return accountRecord(c, id).value("balance").toDouble(qQNaN());
    }
    int walletLines(const Customer& c, const QString& type) {
        int n = 0;
        for (const QJsonValue& line :
             list(QStringLiteral("/history/wallet?userId=%1").arg(c.id), c))
            n += line["type"].toString() == type;
        return n;
    }
    QJsonObject firstOf(const QJsonArray& records, const QString& key, const QJsonValue& value) {
        for (const QJsonValue& r : records)
            if (r[key].toVariant() == value.toVariant())
                return r.toObject();
        return {};
    }
    static int steps(double moved, double step) { return int(std::lround(moved / step)); }

    Customer newCustomer(bool withWallet = true) {
        const QJsonObject u = control("POST", "/users", {{"wallet", withWallet}}).toObject();
        Customer c;
        c.id = u["id"].toInteger();
        c.email = u["email"].toString();
        c.password = u["password"].toString();
        c.token = u["token"].toString();
        for (const QJsonValue& a : u["accounts"].toArray()) {
            const QString type = a["type_code"].toString();
            const qint64 id = a["id"].toInteger();
            (type == "WALLET"     ? c.wallet
             : type == "STANDARD" ? c.standard
             : type == "RAW"      ? c.raw
                                  : c.demo) = id;
        }
        return c;
    }

    // An open BUY position of 0.05 lots, or with `entry` a BUY LIMIT order below the market.
    QString placeOrder(const Customer& c, std::optional<double> entry = std::nullopt) {
        QJsonObject body{{"accountId", c.standard}, {"symbol", "EURUSD"}, {"side", "BUY"},
                         {"volumeLots", 0.05},      {"sl", QJsonValue()}, {"tp", QJsonValue()}};
        if (entry) {
            body.insert("orderType", "LIMIT");
            body.insert("entryPrice", *entry);
        }
        return QString::number(
            call("POST", "/trades/open", c.token, body).value("data")["id"].toInteger());
    }

    qint64 addAddress(const Customer& c) {
        return call("POST", "/app/wallet-addresses", c.token,
                    {{"address", c.evmAddress()}, {"network", "eth"}})
            .value("data")["id"]
            .toInteger();
    }

    const QList<Action>& actions() {
        static QList<Action> all;
        if (!all.isEmpty())
            return all;
        const auto fixed = [](const char* path) {
            return [path](const Customer&) { return QByteArray(path); };
        };
        const auto nothing = [](Customer&) { return true; };
        const auto openPosition = [this](Customer& c) {
            c.ticket = placeOrder(c);
            return c.ticket != "0";
        };
        const auto limitOrder = [this](Customer& c) {
            c.ticket = placeOrder(c, 1.05);
            return c.ticket != "0";
        };
        const auto newAlert = [this](Customer& c) {
            c.alert = call("POST", "/app/alerts", c.token,
                           {{"userId", c.id},
                            {"symbol", "EURUSD"},
                            {"targetPrice", 1.2},
                            {"direction", "ABOVE"}})
                          .value("data")["id"]
                          .toInteger();
            return c.alert > 0;
        };

        all = {
            {"market order", "POST", fixed("/api/trades/open"), nothing,
             [](const Customer& c) {
                 return doneWhenReturns(api().openTrade(c.standard, "EURUSD", "BUY", 0.01,
                                                        std::nullopt, std::nullopt));
             },
             [this](const Customer& c) { return int(positions(c).size()); }},
            {"pending order", "POST", fixed("/api/trades/open"), nothing,
             [](const Customer& c) {
                 return doneWhenReturns(api().openTrade(c.standard, "EURUSD", "BUY", 0.01,
                                                        std::nullopt, std::nullopt, 1.05,
                                                        QStringLiteral("LIMIT")));
             },
             [this](const Customer& c) { return int(pendingOrders(c).size()); }},
            {"close", "POST", fixed("/api/trades/close"), openPosition,
             [](const Customer& c) { return doneWhenReturns(api().closeTrade(c.ticket)); },
             [this](const Customer& c) { return int(closedTrades(c).size()); }},
            {"partial close", "POST", fixed("/api/trades/close-partial"), openPosition,
             [](const Customer& c) { return doneWhenReturns(api().partialClose(c.ticket, 0.01)); },
             [this](const Customer& c) { return int(closedTrades(c).size()); }},
            {"modify", "POST", fixed("/api/trades/modify"), openPosition,
             [](const Customer& c) {
                 return doneWhenReturns(api().modifyTrade(c.ticket, 1.0, std::nullopt));
             },
             [this](const Customer& c) { return int(positions(c).at(0)["sl"].toDouble() == 1.0); }},
            {"modify pending", "POST", fixed("/api/trades/modify-pending"), limitOrder,
             [](const Customer& c) {
                 return doneWhenReturns(
                     api().modifyPending(c.ticket, 1.04, std::nullopt, std::nullopt));
             },
             [this](const Customer& c) {
                 return int(pendingOrders(c).at(0)["entry_price"].toDouble() == 1.04);
             }},
            {"cancel pending", "POST", fixed("/api/trades/cancel"), limitOrder,
             [](const Customer& c) { return doneWhenReturns(api().cancelOrder(c.ticket)); },
             [this](const Customer& c) { return int(pendingOrders(c).isEmpty()); }},
            {"deposit request", "POST", fixed("/api/wallet/deposit"), nothing,
             [](const Customer& c) {
                 return doneWhenReturns(api().createDeposit(c.wallet, "usdttrc20", 100));
             },
             [this](const Customer& c) { return walletLines(c, "DEPOSIT"); }},
            {"withdrawal", "POST", fixed("/api/wallet/withdraw"),
             [this](Customer& c) {
                 c.address = addAddress(c);
                 control("POST", "/address",
                         {{"addressId", c.address}, {"status", "APPROVED"}, {"whitelisted", true}});
                 return c.address > 0;
             },
             [](const Customer& c) {
                 return doneWhenReturns(api().withdrawFunds(c.wallet, c.address, 20));
             },
             // Each withdrawal takes its amount and the 1.00 network fee from the wallet.
             [this](const Customer& c) { return steps(5000 - balanceOf(c, c.wallet), 21); }},
            {"transfer", "POST", fixed("/api/app/transfer"), nothing,
             [](const Customer& c) {
                 return doneWhenReturns(api().universalTransfer(c.wallet, c.standard, 10));
             },
             [this](const Customer& c) { return steps(5000 - balanceOf(c, c.wallet), 10); }},
            {"alert create", "POST", fixed("/api/app/alerts"), nothing,
             [](const Customer& c) {
                 return doneWhenRecord(api().createAlert(c.id, "EURUSD", 1.2, "ABOVE"));
             },
             [this](const Customer& c) { return int(alerts(c).size()); }},
            {"alert update", "PATCH",
             [](const Customer& c) { return "/api/app/alerts/" + QByteArray::number(c.alert); },
             newAlert,
             [](const Customer& c) {
                 return doneWhenTrue(api().updateAlert(c.alert, c.id, 1.3, "ABOVE"));
             },
             [this](const Customer& c) {
                 return int(alerts(c).at(0)["target_price"].toDouble() == 1.3);
             }},
            {"alert cancel", "DELETE",
             [](const Customer& c) { return "/api/app/alerts/" + QByteArray::number(c.alert); },
             newAlert,
             [](const Customer& c) { return doneWhenTrue(api().cancelAlert(c.alert, c.id)); },
             [this](const Customer& c) { return int(alerts(c).isEmpty()); }},
            {"demo top-up", "POST", fixed("/api/app/accounts/topup"), nothing,
             [](const Customer& c) {
                 return doneWhenReturns(api().topUpDemoAccount(c.demo, 1000));
             },
             [this](const Customer& c) { return steps(balanceOf(c, c.demo) - 100000, 1000); }},
            {"new trading account", "POST", fixed("/api/app/accounts/create"), nothing,
             [](const Customer& c) {
                 return doneWhenReturns(api().createTradingAccount("STANDARD", c.id));
             },
             [this](const Customer& c) { return int(accounts(c).size()) - 3; }},
            {"new wallet", "POST", fixed("/api/app/wallets/create"), nothing,
             [](const Customer& c) { return doneWhenReturns(api().createWallet(c.id)); },
             [this](const Customer& c) { return int(wallets(c).size()); }},
            {"leverage change", "POST", fixed("/api/app/accounts/leverage"), nothing,
             [](const Customer& c) {
                 return doneWhenReturns(api().changeLeverage(c.standard, 100));
             },
             [this](const Customer& c) {
                 return int(accountRecord(c, c.standard)["leverage"].toInt() == 100);
             }},
            {"archive", "POST", fixed("/api/app/accounts/archive"), nothing,
             [](const Customer& c) {
                 return doneWhenReturns(api().toggleAccountArchive(c.raw, true));
             },
             [this](const Customer& c) {
                 return int(accountRecord(c, c.raw)["archived"].toBool());
             }},
            {"address add", "POST", fixed("/api/app/wallet-addresses"), nothing,
             [](const Customer& c) {
                 return doneWhenReturns(
                     api().addWithdrawalAddress(c.evmAddress(), QStringLiteral("cold"), "eth"));
             },
             [this](const Customer& c) { return int(addresses(c).size()); }},
            {"address delete", "DELETE",
             [](const Customer& c) {
                 return "/api/app/wallet-addresses/" + QByteArray::number(c.address);
             },
             [this](Customer& c) {
                 c.address = addAddress(c);
                 return c.address > 0;
             },
             [](const Customer& c) {
                 return doneWhenReturns(api().deleteWithdrawalAddress(c.address));
             },
             [this](const Customer& c) { return int(addresses(c).isEmpty()); }},
            {"password change", "POST", fixed("/api/auth/change-password"), nothing,
             [](const Customer& c) {
                 return doneWhenTrue(api().changePassword(c.id, c.password, c.password + "-next"));
             },
             // Every change mails the user.
             [this](const Customer& c) {
                 int n = 0;
                 for (const QJsonValue& m : control("GET", "/outbox").toArray())
                     n += m["to"].toString() == c.email &&
                          m["kind"].toString() == "password-changed";
                 return n;
             }},
            {"2FA enable", "POST", fixed("/api/auth/2fa/verify"),
             [this](Customer& c) {
                 c.secret =
                     call("POST", "/auth/2fa/generate", c.token, {{"userId", c.id}})["secret"]
                         .toString();
                 c.code = totp(c.secret, control("GET", "/time")["now"].toInteger());
                 return !c.secret.isEmpty();
             },
             [](const Customer& c) {
                 return doneWhenReturns(api().verifyAndEnable2FA(c.id, c.secret, c.code));
             },
             // Enabling uses up the issued key; until then a code that is no code is only a
             // wrong code.
             [this](const Customer& c) {
                 const QJsonObject probe = call("POST", "/auth/2fa/verify", c.token,
                                                {{"userId", c.id}, {"token", "probe"}});
                 return int(probe["error"].toString() == "Generate an authenticator key first");
             }},
            {"log out from all devices", "POST", fixed("/api/auth/logout-all"),
             [this](Customer& c) {
                 c.otherSession =
                     call("POST", "/auth/login", {}, {{"email", c.email}, {"password", c.password}})
                         .value("token")
                         .toString();
                 return !c.otherSession.isEmpty();
             },
             [](const Customer& c) { return doneWhenTrue(api().logoutFromAllDevices(c.id)); },
             [this](const Customer& c) {
                 int status = 0;
                 call("GET", "/auth/me", c.otherSession, {}, &status);
                 return int(status == 401);
             }},
            {"referral apply", "POST", fixed("/api/app/referrals/apply"),
             [this](Customer& c) {
                 c.referralCode =
                     control("POST", "/users").toObject().value("user")["referral_code"].toString();
                 return !c.referralCode.isEmpty();
             },
             [](const Customer& c) {
                 return doneWhenSuccess(api().applyReferralCode(c.referralCode));
             },
             [this](const Customer& c) {
                 return int(!call("GET", "/auth/me", c.token)["referrer_id"].isNull());
             }},
            {"contest join", "POST",
             [](const Customer& c) {
                 return "/api/app/rewards/contests/" + QByteArray::number(c.contest) + "/join";
             },
             [this](Customer& c) {
                 c.contest =
                     firstOf(list(QStringLiteral("/app/rewards/contests?userId=%1").arg(c.id), c),
                             "status", "ACTIVE")["id"]
                         .toInteger();
                 return c.contest > 0;
             },
             [](const Customer& c) { return doneWhenReturns(api().joinContest(c.contest, c.id)); },
             [this](const Customer& c) {
                 const QJsonObject contest =
                     firstOf(list(QStringLiteral("/app/rewards/contests?userId=%1").arg(c.id), c),
                             "id", c.contest);
                 return int(contest["joined"].toBool());
             }},
        };
        return all;
    }

    const Action* actionNamed(const QString& name) {
        for (const Action& a : actions())
            if (a.name == name)
                return &a;
        return nullptr;
    }

    // One call of the action through the proxy. A call that does not end in time is ended by
    // closing the proxy's connections, so that nothing is left running behind the row.
    Said say(const Action& action, const Customer& customer) {
        std::optional<bool> done;
        std::exception_ptr error;
        bool ended = false;
        auto runner = [&]() -> QCoro::Task<> {
            try {
                done = co_await action.run(customer);
            } catch (...) {
                error = std::current_exception();
            }
            ended = true;
        };
        auto running = runner();
        const bool inTime = runUntil([&] { return ended; });
        if (!inTime) {
            proxy->closeAll();
            runUntil([&] { return ended; });
        }
        if (!ended || !inTime)
            return Said::noEnd;
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const ApiException& e) {
            return e.isDefiniteRefusal() ? Said::refused : Said::unknown;
        } catch (const std::exception&) {
            return Said::failed;
        }
        return *done ? Said::done : Said::failed;
    }

    // Runs the event loop until the condition holds (10 s at most).
    static bool runUntil(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(10000);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            20);
        return condition();
    }

    // What the back end does about the requests it got is settled once their answers are back.
    bool settled() {
        return runUntil([this] { return proxy->inFlight() == 0; });
    }

    struct Trial {
        Said first = Said::noEnd;
        std::optional<Said> retry;
        int afterFirst = -1;
        int afterRetry = -1;
        int met = 0;
        int keysActedOn = 0;
        Said last() const { return retry.value_or(first); }
    };

    // The call meets the fault under short limits; unless it was done, the user tries again
    // with the same arguments once the fault is gone.
    Trial attempt(const Action& action, Customer& customer, const FaultCase& fault,
                  ClientTimeouts limits = faultedLimits) {
        Trial t;
        const int before = action.executions(customer);
        testing::useBaseUrl(proxy->baseUrl(), sim->apiKey());
        api().setToken(customer.token);
        proxy->forget();
        proxy->arm(action.method, action.path(customer), fault.fault, fault.count, fault.answer);
        api().mainClient().setTimeouts(limits);
        t.first = say(action, customer);
        api().mainClient().setTimeouts(ApiService::mainTimeouts);
        t.met = proxy->met();
        proxy->disarm();
        if (!settled())
            return t;
        t.afterFirst = action.executions(customer) - before;
        t.afterRetry = t.afterFirst;
        if (t.first != Said::done) {
            t.retry = say(action, customer);
            if (!settled())
                return t;
            t.afterRetry = action.executions(customer) - before;
        }
        t.keysActedOn = proxy->keysActedOn(action.path(customer));
        return t;
    }

    void note(const QString& action, const QString& fault, const Trial& t) {
        table << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
                     .arg(action, -24)
                     .arg(fault, -21)
                     .arg(textOf(t.first), -7)
                     .arg(t.retry ? textOf(*t.retry) : QStringLiteral("-"), -7)
                     .arg(t.afterRetry, 10)
                     .arg(t.keysActedOn);
    }

    // The checks every row shares: carried out at most once, once when anything said done, and
    // never denied once carried out.
    void checkOnce(const Trial& t, Fault fault) {
        QVERIFY2(t.met > 0, "the fault was never met");
        QVERIFY2(t.first != Said::noEnd, "the faulted call never ended");
        QVERIFY2(t.afterFirst >= 0 && t.afterRetry >= 0, "the back end kept acting");
        // Otherwise the row would not test what it is named after.
        if (fault == Fault::hang || fault == Fault::requestLost || fault == Fault::requestCut)
            QVERIFY2(t.afterFirst == 0, "a request that was to be lost reached the back end");
        else
            QVERIFY2(t.afterFirst >= 1, "the back end never acted on the faulted call");
        QVERIFY2(t.afterRetry <= 1,
                 qPrintable(QStringLiteral("carried out %1 times").arg(t.afterRetry)));
        QVERIFY2(t.keysActedOn <= 1,
                 qPrintable(QStringLiteral("the back end acted on %1 keys").arg(t.keysActedOn)));
        QVERIFY2(!(deniesTheAction(t.first) && t.afterFirst > 0),
                 qPrintable("the first call said " + textOf(t.first) + " but it was carried out"));
        QVERIFY2(!(t.retry && deniesTheAction(*t.retry) && t.afterRetry > 0),
                 qPrintable("the retry said " + textOf(*t.retry) + " but it was carried out"));
        QVERIFY2(t.last() == Said::done,
                 qPrintable("the retry on a working path said " + textOf(t.last())));
        QCOMPARE(t.afterRetry, 1);
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        sim = testing::startBackend(23);
        QVERIFY(sim->isRunning());
        proxy = std::make_unique<FaultProxy>(sim->port());
        sim->freeze();
        QVERIFY(!sim->setPrice("EURUSD", 1.1).isEmpty());
    }

    void cleanup() {
        ActionKeys::instance().clear();
        api().mainClient().setTimeouts(ApiService::mainTimeouts);
        api().clearToken();
        testing::useBackend(*sim);
    }

    void cleanupTestCase() {
        if (!table.isEmpty())
            qInfo().noquote()
                << "\naction | fault | first call | retry | executions | keys acted on\n" +
                       table.join('\n');
        proxy.reset();
        testing::stopBackend(sim);
    }

    void everyActionRunsOnceAcrossAFaultAndARetry_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("count");
        const struct {
            const char* name;
            Fault fault;
            int count;
        } kinds[] = {
            {"answer lost once", Fault::answerLost, 1},
            {"answer lost twice", Fault::answerLost, 2},
            {"half an answer", Fault::halfAnswer, 2},
            {"reset", Fault::reset, 2},
            {"delay past the limit", Fault::heldAnswer, 1},
            {"hang", Fault::hang, 1},
            {"request lost", Fault::requestLost, 2},
            {"request dropped early", Fault::requestCut, 2},
        };
        for (const Action& action : actions()) {
            for (const auto& kind : kinds) {
                QTest::newRow(qPrintable(action.name + ", " + kind.name))
                    << action.name << int(kind.fault) << kind.count;
            }
        }
    }
    void everyActionRunsOnceAcrossAFaultAndARetry() {
        QFETCH(QString, action);
        QFETCH(int, fault);
        QFETCH(int, count);
        const Action* a = actionNamed(action);
        QVERIFY(a);
        Customer c = newCustomer(action != "new wallet");
        QVERIFY(c.id > 0);
        QVERIFY2(a->prepare(c), "the action's preparation failed");
        const Trial t = attempt(*a, c, {Fault(fault), count, {}});
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        note(action, row.mid(row.indexOf(", ") + 2), t);
        checkOnce(t, Fault(fault));
    }

    // A 2xx that is not the back end's envelope proves nothing about the action: an answer that
    // a proxy or a captive portal made up must not read as done, nor as a refusal.
    void aForeignSuccessAnswerIsNotDone_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("answer");
        const struct {
            QByteArray name;
            QByteArray answer;
        } answers[] = {
            {"HTML page", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 38\r\n\r\n"
                          "<html><body>Welcome back</body></html>"},
            {"empty 200", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Content-Length: 0\r\n\r\n"},
            {"plain OK",
             "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nOK"},
            {"204", "HTTP/1.1 204 No Content\r\n\r\n"},
        };
        for (const QString action : {"market order", "close", "withdrawal", "transfer"}) {
            for (const auto& a : answers)
                QTest::newRow(qPrintable(action + ", " + a.name)) << action << a.answer;
        }
    }
    void aForeignSuccessAnswerIsNotDone() {
        QFETCH(QString, action);
        QFETCH(QByteArray, answer);
        const Action* a = actionNamed(action);
        QVERIFY(a);
        Customer c = newCustomer();
        QVERIFY(a->prepare(c));
        const Trial t = attempt(*a, c, {Fault::replaced, 1, answer});
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        note(action, row.mid(row.indexOf(", ") + 2), t);
        QCOMPARE(textOf(t.first), textOf(Said::unknown));
        checkOnce(t, Fault::replaced);
    }

    // Once the back end has answered for an action whose answer was lost (the terminal sends it
    // again with its key as soon as the back end answers a read), its key is gone: the same
    // action made again on purpose is carried out, not answered with the first result.
    void aDeliberateRepeatAfterTheOutcomeIsLearnedIsCarriedOut_data() {
        QTest::addColumn<QString>("action");
        for (const QString action : {"market order", "partial close", "demo top-up", "transfer",
                                     "withdrawal", "alert create", "new trading account"})
            QTest::newRow(qPrintable(action)) << action;
    }
    void aDeliberateRepeatAfterTheOutcomeIsLearnedIsCarriedOut() {
        QFETCH(QString, action);
        const Action* a = actionNamed(action);
        QVERIFY(a);
        Customer c = newCustomer();
        QVERIFY(a->prepare(c));
        const int before = a->executions(c);
        testing::useBaseUrl(proxy->baseUrl(), sim->apiKey());
        api().setToken(c.token);
        proxy->forget();
        proxy->arm(a->method, a->path(c), Fault::answerLost, 2, {});
        api().mainClient().setTimeouts(faultedLimits);
        QCOMPARE(textOf(say(*a, c)), textOf(Said::unknown));
        api().mainClient().setTimeouts(ApiService::mainTimeouts);
        proxy->disarm();
        QVERIFY(settled());
        QCOMPARE(a->executions(c) - before, 1);
        QVERIFY(ActionKeys::instance().size() > 0);

        // A read answered: the action goes out again with its key and is answered for.
        bool read = false;
        auto reader = [&]() -> QCoro::Task<> {
            try {
                const QStringList symbols{QStringLiteral("EURUSD")};
                co_await api().getBulkPrices(symbols, std::nullopt);
            } catch (...) {
            }
            read = true;
        };
        auto reading = reader();
        QVERIFY(runUntil([&] { return read && ActionKeys::instance().size() == 0; }));
        QVERIFY(settled());
        QCOMPARE(a->executions(c) - before, 1);

        QCOMPARE(textOf(say(*a, c)), textOf(Said::done));
        QVERIFY(settled());
        QCOMPARE(a->executions(c) - before, 2);
    }

    // An answer that keeps coming, a byte a second, never trips the idle limit: only the total
    // deadline ends the call, as unknown, and the retry is the same action.
    void aTricklingAnswerEndsAtTheDeadlineAsUnknown_data() {
        QTest::addColumn<QString>("action");
        for (const QString action : {"market order", "transfer"})
            QTest::newRow(qPrintable(action)) << action;
    }
    void aTricklingAnswerEndsAtTheDeadlineAsUnknown() {
        QFETCH(QString, action);
        const Action* a = actionNamed(action);
        QVERIFY(a);
        Customer c = newCustomer();
        QVERIFY(a->prepare(c));
        ClientTimeouts limits = faultedLimits;
        limits.receive = std::chrono::seconds(5);
        const Trial t = attempt(*a, c, {Fault::trickle, 1, {}}, limits);
        note(action, "trickle, 1 byte/s", t);
        QCOMPARE(textOf(t.first), textOf(Said::unknown));
        checkOnce(t, Fault::trickle);
    }
};

#include "tst_action_retries.moc"

BRENVOX_TEST_MAIN(TestActionRetries)

} // namespace action_retries_suite
