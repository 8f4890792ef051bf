#pragma once

// The ground of the partner-page suites: the stand-in with a signed-in partner in a fresh scope,
// and the page pushed on a phone-sized navigator.

#include "app/app_theme.h"
#include "app/navigator.h"
#include "screens/programmes/partner_screen.h"
#include "shared_state/shared_state_fixture.h"
#include "support/widget_helpers.h"

#include <memory>

namespace partner_testing {

using namespace shared_state_testing;

inline constexpr QSize phoneSize{390, 844};

class PartnerFixture : public SharedStateFixture {
public:
    std::unique_ptr<Navigator> navigator;
    IbPartnerScreen* screen = nullptr;

    bool startSuite(quint64 seed) {
        if (!start(seed))
            return false;
        AppTheme::installStyle();
        return true;
    }

    bool freshPartner() {
        freshRun();
        return signIn();
    }

    // The page pushed over an empty home page, once its summary has arrived.
    void open() {
        navigator = testing::showNavigator(phoneSize);
        screen = new IbPartnerScreen();
        navigator->push(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->body() != partner_page::Body::loading, 10000);
    }

    void close() {
        navigator.reset();
        screen = nullptr;
        testing::drainEvents();
    }

    void teardown() {
        close();
        finish();
    }

    qint64 walletId() const { return accountId(QStringLiteral("WALLET")); }

    QStringList overviewTexts() const { return testing::visibleTexts(screen->overviewContent()); }

    // A new user who applies the partner's code and, when asked, opens and closes a live trade.
    void addReferee(bool trades) {
        const QJsonObject referee = sim->createUser();
        auto& api = ApiService::instance();
        api.setToken(referee["token"].toString());
        const QString code = user.value("user").toObject().value("referral_code").toString();
        QVERIFY(!code.isEmpty());
        testing::await(api.applyReferralCode(code));
        if (trades) {
            qint64 live = 0;
            for (const QJsonValue& a : referee["accounts"].toArray()) {
                if (a["type_code"].toString() == "STANDARD")
                    live = records::account::id(a.toObject()).value_or(0);
            }
            QVERIFY(live != 0);
            testing::await(api.openTrade(live, "EURUSD", "BUY", 1.0, std::nullopt, std::nullopt));
            const QJsonArray open = testing::await(api.getOpenTrades(live)).value_or(QJsonArray());
            QCOMPARE(open.size(), 1);
            testing::await(api.closeTrade(json::toIdText(open[0]["id"]).value_or(QString())));
        }
        api.setToken(scope->read(authProvider).token);
    }
};

} // namespace partner_testing
