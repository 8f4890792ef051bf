#pragma once

#include "funds.h"
#include "trading.h"
#include "users.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

namespace sim {

// A loyalty tier, reached by the user's total equity over the wallet and live accounts.
struct RewardTier {
    const char* name;
    qint64 minEquity; // dollars
    const char* icon;
    int cashbackPct;
    int depositBonusPct;
    int spreadDiscountPct;
    int swapDiscountPct;

    QJsonObject toJson() const;
};

// A rung of the partner programme, reached by the number of active referees.
struct PartnerTier {
    const char* name;
    int minActiveTraders;
    qint64 ratePerLotCents;
};

struct Contest {
    qint64 id = 0;
    QString title;
    QString description;
    QString type; // "LOTS" or "PNL"
    qint64 startMs = 0;
    qint64 endMs = 0;
    QJsonValue prizePool; // a list of prize records, or a text holding one
    QVector<QPair<QString, double>> bots;
    QMap<qint64, qint64> joined; // user id -> joined at
};

// The partner (introducing broker), loyalty rewards and referral programmes. They feed on what
// happens elsewhere: evaluate() picks up trades closed since the last call (cashback for the
// trader, a rebate for the trader's partner) and pays rebates that are due; deposits that
// complete earn the tier's deposit bonus and, once, the referral bonus. Not thread-safe; the
// owner serialises access.
class ProgrammeBook {
public:
    static constexpr qint64 cashbackBasePerLotCents = 700; // the cost a lot carries
    static constexpr qint64 rebatePayDelayMs = 24LL * 3600 * 1000;
    static constexpr qint64 activeWindowMs = 30LL * 24 * 3600 * 1000;
    static constexpr qint64 referrerBonusCents = 5000;
    static constexpr qint64 refereeBonusCents = 2500;
    static constexpr qint64 referralMinDepositCents = 10000;

    ProgrammeBook(TradingBook& trading, UserStore& users, FundsDesk& funds, qint64 nowMs);

    // Rewards.
    QJsonObject rewardStatus(qint64 userId, qint64 nowMs) const;
    QJsonArray rewardTiers() const;
    QJsonArray contests(qint64 userId, qint64 nowMs) const;
    void joinContest(qint64 userId, qint64 contestId, qint64 nowMs);
    QJsonArray leaderboard(qint64 userId, qint64 contestId) const;
    QJsonArray cashbackHistory(qint64 userId) const;
    QJsonArray bonusHistory(qint64 userId) const;

    // Partner programme; the account must be the caller's.
    QJsonObject partnerSummary(qint64 userId, qint64 nowMs) const;
    QJsonObject referees(qint64 userId, qint64 nowMs) const;

    // Referral programme.
    QJsonObject referralDashboard(const User& user) const;
    void applyReferralCode(User& user, const QString& code);

    void evaluate(qint64 nowMs);
    void depositCompleted(const CompletedDeposit& deposit);

private:
    struct Cashback {
        qint64 userId = 0;
        qint64 cents = 0;
        double lots = 0;
        QString tier;
        qint64 createdMs = 0;
    };
    struct Bonus {
        qint64 userId = 0;
        qint64 bonusCents = 0;
        qint64 depositCents = 0;
        int pct = 0;
        QString tier;
        qint64 createdMs = 0;
    };
    struct Rebate {
        qint64 partnerId = 0;
        qint64 refereeId = 0;
        qint64 cents = 0;
        QString symbol;
        double lots = 0;
        qint64 createdMs = 0;
        bool paid = false;
    };

    double equity(qint64 userId, qint64 nowMs) const;
    const RewardTier& tierFor(double equity) const;
    const PartnerTier& partnerTierFor(int activeReferees) const;
    int activeReferees(qint64 partnerId, qint64 nowMs) const;
    bool isLiveAccount(qint64 accountId, qint64* ownerId = nullptr) const;
    double contestScore(const Contest& c, qint64 userId) const;
    QString publicName(const User& user) const;

    TradingBook& trading_;
    UserStore& users_;
    FundsDesk& funds_;
    QVector<Contest> contests_;
    QVector<Cashback> cashback_;
    QVector<Bonus> bonuses_;
    QVector<Rebate> rebates_;
    QSet<qint64> referralRewarded_;         // referees whose first deposit paid the referral bonus
    QMap<qint64, qint64> referralEarnings_; // referrer -> cents
    int scannedTrades_ = 0;
};

} // namespace sim
