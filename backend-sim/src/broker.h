#pragma once

#include "alerts.h"
#include "content.h"
#include "funds.h"
#include "kyc.h"
#include "market.h"
#include "programmes.h"
#include "security.h"
#include "trading.h"
#include "users.h"

namespace sim {

// The whole simulated broker: market, users, trading, alerts, published content, funds, the
// programmes and account security. The HTTP layer holds one behind a mutex; tests of the maths
// use it directly with times of their choosing.
class Broker {
public:
    Broker(quint64 seed, qint64 nowMs);

    Market market;
    UserStore users;
    TradingBook trading;
    AlertBook alerts;
    ContentBoard content;
    FundsDesk funds;
    ProgrammeBook programmes;
    SecurityDesk security;
    KycDesk kyc;

    // Registration asks new users to confirm their address before they can sign in.
    bool emailVerificationRequired = true;

    // A user with the usual set of accounts: a USD wallet, Standard, Raw Spread and Demo.
    // `funded` gives them the demo user's balances; otherwise only the demo account has money.
    // Without `withWallet` the user starts with no wallet (to try the wallet creation).
    User& createUser(const NewUser& data, bool funded, qint64 nowMs, bool withWallet = true);

    const QString& demoEmail() const { return demoEmail_; }
    const QString& demoPassword() const { return demoPassword_; }
    qint64 demoUserId() const { return demoUserId_; }

    // Brings everything that runs on the clock up to now: order triggers, deposits and
    // withdrawals that settle, and the programmes that reward what happened.
    void evaluate(qint64 nowMs);

private:
    QString demoEmail_;
    QString demoPassword_;
    qint64 demoUserId_ = 0;
};

} // namespace sim
