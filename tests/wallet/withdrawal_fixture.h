#pragma once

// The ground of the withdrawal suites: a signed-in user of the stand-in with addresses on the
// whitelist in any review state, and what the pages show of them.

#include "shared_state/shared_state_fixture.h"
#include "support/session_fixture.h"
#include "support/widget_helpers.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>

namespace withdrawal_testing {

using shared_state_testing::SharedStateFixture;

// A valid Tron address whose last character is `last` (one of the base58 letters).
inline QString tronAddress(QChar last = QLatin1Char('E')) {
    return QStringLiteral("TQn9Y2khEsLJW1ChVWFMSMeRDow5KcbLS") + last;
}

struct WithdrawalFixture : SharedStateFixture {
    bool signInWith(const QJsonObject& options = {}) {
        user = sim->createUser(options);
        return testing::await(
                   scope->notifier(authProvider)
                       .loginWithEmail(user["email"].toString(), user["password"].toString()))
            .value_or(false);
    }

    qint64 walletId() const { return user["accounts"][0]["id"].toInteger(); }
    QJsonObject mainWallet() const { return user["accounts"][0].toObject(); }

    void setWalletBalance(double balance) {
        QVERIFY(!sim->control("POST", "/account", {{"accountId", walletId()}, {"balance", balance}})
                     .isUndefined());
    }

    // The wallet's balance as the back end holds it now.
    double walletBalance() {
        const QJsonArray wallets = *testing::await(ApiService::instance().getWallets(userId()));
        return wallets.isEmpty() ? -1 : wallets[0]["balance"].toDouble();
    }

    // Adds an address through the back end (it then waits for its e-mail), and optionally sets
    // its review state; returns its id.
    qint64 addAddress(const QString& address, const QString& label = {},
                      const QString& network = QStringLiteral("usdttrc20")) {
        const auto added = testing::await(ApiService::instance().addWithdrawalAddress(
            address, label.isEmpty() ? std::nullopt : std::optional<QString>(label), network));
        return added ? added->value("data").toObject().value("id").toInteger() : 0;
    }
    void review(qint64 addressId, const QString& status, std::optional<bool> whitelisted = {},
                const QString& reason = {}) {
        QJsonObject body{{"addressId", addressId}, {"status", status}};
        if (whitelisted)
            body.insert("whitelisted", *whitelisted);
        if (!reason.isEmpty())
            body.insert("rejectedReason", reason);
        QVERIFY(!sim->control("POST", "/address", body).isUndefined());
    }
    qint64 approvedAddress(const QString& address, const QString& label = {}) {
        const qint64 id = addAddress(address, label);
        review(id, "APPROVED", true);
        return id;
    }
};

inline QString snackText(QWidget* context) {
    SnackBar* bar = SnackBar::current(context);
    return bar ? bar->message() : QString();
}

// The visible button of that name under `root`.
inline QAbstractButton* visibleButton(QWidget* root, const QString& name) {
    testing::drainEvents();
    for (auto* b : root->findChildren<QAbstractButton*>(name))
        if (b->isVisible())
            return b;
    return nullptr;
}

} // namespace withdrawal_testing
