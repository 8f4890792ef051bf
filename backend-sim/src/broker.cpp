/*
 * Wires the parts of the simulated broker together, seeds a verified, funded demo user and moves
 * the clock-driven parts forward. Members are constructed in the header's declaration order, not
 * the initialiser list's, so market, users and trading must stay declared ahead of the members
 * that take them.
 */
#include "broker.h"

#include <QCryptographicHash>

namespace sim {

Broker::Broker(quint64 seed, qint64 nowMs)
    : market(seed)
    , trading(market)
    , content(nowMs)
    , funds(market, trading, users)
    , programmes(trading, users, funds, nowMs)
    , security(users) {
    demoEmail_ = QStringLiteral("demo@brenvox.test");
    // Derived from the seed so runs are repeatable; printed at start, never built in.
    demoPassword_ =
        QStringLiteral("demo-") +
        QString::fromLatin1(QCryptographicHash::hash("brenvox-demo-" + QByteArray::number(seed),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(10));
    NewUser demo;
    demo.email = demoEmail_;
    demo.password = demoPassword_;
    demo.firstName = QStringLiteral("Demo");
    demo.lastName = QStringLiteral("Trader");
    demo.country = QStringLiteral("GB");
    User& u = createUser(demo, true, nowMs);
    u.kycStatus = QStringLiteral("VERIFIED");
    demoUserId_ = u.id;
    evaluate(nowMs); // triggers count from here
}

User& Broker::createUser(const NewUser& data, bool funded, qint64 nowMs, bool withWallet) {
    User& u = users.create(data, nowMs);
    if (withWallet)
        trading.addAccount(u.id, AccountKind::wallet, funded ? 5000 : 0, 1, nowMs);
    trading.addAccount(u.id, AccountKind::standard, funded ? 10000 : 0, 200, nowMs);
    trading.addAccount(u.id, AccountKind::raw, funded ? 10000 : 0, 200, nowMs);
    // Unlike the other accounts, this one is never opened empty: 100000 when funded, 10000 when
    // not.
    trading.addAccount(u.id, AccountKind::demo, funded ? 100000 : 10000, 200, nowMs);
    return u;
}

void Broker::evaluate(qint64 nowMs) {
    trading.evaluate(nowMs);
    // Deposits that completed in this pass are handed to the programmes before these are
    // evaluated, so their evaluation already knows of them.
    for (const CompletedDeposit& d : funds.evaluate(nowMs))
        programmes.depositCompleted(d);
    programmes.evaluate(nowMs);
}

} // namespace sim
