/*
 * Runs the loyalty side of the simulated broker: reward tiers, contests, partner rebates and
 * referral bonuses. Two methods feed it: evaluate books cashback and rebates for trades closed
 * since its last call and pays the rebates that are due, while depositCompleted books deposit and
 * referral bonuses. The answers for the client are built afresh from those records, the closed
 * trades and the users, so cashback and rebate totals are as recent as the last evaluate call.
 * Cashback, bonuses and rebates are held in whole cents and converted by fromCents on the way out.
 */
#include "programmes.h"

#include "api_error.h"
#include "instruments.h"
#include "json_util.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr qint64 kDayMs = 86400LL * 1000;

// Rows must rise in minimum equity, starting at 0: tierFor keeps the last row that fits, and
// rewardStatus takes the first one above it as the next tier.
const RewardTier kRewardTiers[] = {
    {"Bronze", 0, "shield", 0, 0, 0, 0},       {"Silver", 1000, "star", 5, 5, 5, 10},
    {"Gold", 10000, "star", 10, 10, 10, 25},   {"Platinum", 50000, "diamond", 15, 15, 15, 50},
    {"VIP", 250000, "crown", 20, 20, 20, 100},
};

// Sorted by active traders for the same reason, since partnerTierFor and partnerSummary scan it in
// order.
const PartnerTier kPartnerTiers[] = {
    {"Bronze", 0, 200},
    {"Silver", 5, 300},
    {"Gold", 15, 400},
    {"Platinum", 30, 500},
};

const char* const kBotNames[] = {"Alex M.",   "Priya S.", "Tomás R.", "Mei L.",
                                 "Jonas K.",  "Aisha B.", "Luca F.",  "Sara N.",
                                 "Dmitri P.", "Hana Y.",  "Omar E.",  "Chloe D."};

// Keeps two characters of the part before the at sign: "trader" becomes "tr***", followed by the
// domain in full.
QString maskedEmail(const QString& email) {
    const QString local = email.section(QLatin1Char('@'), 0, 0);
    const QString domain = email.section(QLatin1Char('@'), 1);
    return local.left(2) + QStringLiteral("***@") + domain;
}

double lotsRounded(double lots) {
    return roundTo(lots, 2);
}

} // namespace

QJsonObject RewardTier::toJson() const {
    return QJsonObject{{"name", name},
                       {"min_equity", minEquity},
                       {"icon", icon},
                       {"cashback_pct", cashbackPct},
                       {"deposit_bonus_pct", depositBonusPct},
                       {"spread_discount_pct", spreadDiscountPct},
                       {"swap_discount_pct", swapDiscountPct}};
}

ProgrammeBook::ProgrammeBook(TradingBook& trading, UserStore& users, FundsDesk& funds, qint64 nowMs)
    : trading_(trading)
    , users_(users)
    , funds_(funds) {
    // The first factor takes off 7 per cent of the scale per place and the second adds 0 to 12 per
    // cent. For seed 1 and scale 12.5 the first bot gets 12.5 * 1.0 * 1.06 = 13.25. A longer name
    // list needs a smaller step: from the sixteenth name on, scores would be negative.
    const auto bots = [](qint64 seed, double scale) {
        QVector<QPair<QString, double>> out;
        int i = 0;
        for (const char* name : kBotNames) {
            // A fixed spread of scores per contest, best first.
            const double score =
                scale * (1.0 - 0.07 * i) * (1.0 + 0.03 * double((seed * 7 + i) % 5));
            out.append({QString::fromUtf8(name), roundTo(score, 2)});
            ++i;
        }
        return out;
    };
    Contest lots;
    lots.id = 1;
    lots.title = QStringLiteral("Monthly Lots Challenge");
    lots.description = QStringLiteral("Trade the most lots on your live accounts this month.");
    lots.type = QStringLiteral("LOTS");
    // Dates are set relative to the nowMs given to the constructor, so this contest is already
    // running and stays open for another 20 days.
    lots.startMs = nowMs - 10 * kDayMs;
    lots.endMs = nowMs + 20 * kDayMs;
    lots.prizePool = QJsonArray{QJsonObject{{"place", "1"}, {"prize", "$1000"}},
                                QJsonObject{{"place", "2"}, {"prize", "$500"}},
                                QJsonObject{{"place", "3"}, {"prize", "$250"}}};
    lots.bots = bots(1, 12.5);
    Contest pnl;
    pnl.id = 2;
    pnl.title = QStringLiteral("Weekly PnL Sprint");
    pnl.description = QStringLiteral("The best realised profit of the week wins.");
    pnl.type = QStringLiteral("PNL");
    pnl.startMs = nowMs - 2 * kDayMs;
    pnl.endMs = nowMs + 5 * kDayMs;
    // Some back ends send the prize list as JSON text; the terminal reads both.
    pnl.prizePool =
        QString::fromUtf8(QJsonDocument(QJsonArray{QJsonObject{{"place", "1"}, {"prize", "$300"}},
                                                   QJsonObject{{"place", "2"}, {"prize", "$150"}}})
                              .toJson(QJsonDocument::Compact));
    pnl.bots = bots(2, 1850);
    Contest ended;
    ended.id = 3;
    ended.title = QStringLiteral("Spring Cup");
    ended.description = QStringLiteral("Last season's profit contest.");
    ended.type = QStringLiteral("PNL");
    ended.startMs = nowMs - 40 * kDayMs;
    ended.endMs = nowMs - 10 * kDayMs;
    // This list gives bare amounts with no places, a third shape of prize list beside the objects
    // and the JSON text above.
    ended.prizePool = QJsonArray{QJsonObject{{"amount", 500}}, QJsonObject{{"amount", 250}},
                                 QJsonObject{{"amount", 100}}};
    ended.bots = bots(3, 2400);
    contests_ = {lots, pnl, ended};
}

// --- figures -----------------------------------------------------------------------------------

bool ProgrammeBook::isLiveAccount(qint64 accountId, qint64* ownerId) const {
    const Account* a = trading_.account(accountId);
    if (!a)
        return false;
    // The owner is written even for an account that turns out not to be live, so a caller may use
    // it only after a true result. An unknown id leaves it untouched.
    if (ownerId)
        *ownerId = a->userId;
    return a->kind == AccountKind::standard || a->kind == AccountKind::raw;
}

double ProgrammeBook::equity(qint64 userId, qint64 nowMs) const {
    double total = 0;
    // Counts each account that is not a demo, a wider test than isLiveAccount makes; the reward
    // tiers are measured against this total.
    for (const Account* a : trading_.accountsOf(userId))
        if (a->kind != AccountKind::demo)
            total += trading_.figures(*a, nowMs).equity;
    return total;
}

const RewardTier& ProgrammeBook::tierFor(double equity) const {
    // Starts at the lowest tier so that a negative equity still has one. 12000 passes Bronze,
    // Silver and Gold but not Platinum, so Gold is returned. The reference points into the static
    // table and stays valid.
    const RewardTier* tier = &kRewardTiers[0];
    for (const RewardTier& t : kRewardTiers)
        if (equity >= double(t.minEquity))
            tier = &t;
    return *tier;
}

const PartnerTier& ProgrammeBook::partnerTierFor(int active) const {
    const PartnerTier* tier = &kPartnerTiers[0];
    for (const PartnerTier& t : kPartnerTiers)
        if (active >= t.minActiveTraders)
            tier = &t;
    return *tier;
}

// Counts distinct referees with a live trade closed inside the last activeWindowMs. A set holds
// the owners, so one trader with many trades counts once, and a trade closed exactly at the
// window's start no longer counts.
int ProgrammeBook::activeReferees(qint64 partnerId, qint64 nowMs) const {
    QSet<qint64> active;
    QSet<qint64> referees;
    for (const User* u : users_.referredBy(partnerId))
        referees.insert(u->id);
    for (const ClosedTrade& c : trading_.closedTrades()) {
        qint64 owner = 0;
        if (c.closeMs > nowMs - activeWindowMs && isLiveAccount(c.accountId, &owner) &&
            referees.contains(owner))
            active.insert(owner);
    }
    return int(active.size());
}

// Shows the first name and the last name's initial, "Jane Doe" as "Jane D."; without a first name
// the masked address stands in, even if a last name is there.
QString ProgrammeBook::publicName(const User& user) const {
    const QString last = user.lastName.trimmed();
    const QString first = user.firstName.trimmed();
    if (first.isEmpty())
        return maskedEmail(user.email);
    return last.isEmpty() ? first : first + QLatin1Char(' ') + last.left(1) + QLatin1Char('.');
}

// --- rewards -----------------------------------------------------------------------------------

QJsonObject ProgrammeBook::rewardStatus(qint64 userId, qint64 nowMs) const {
    const double eq = equity(userId, nowMs);
    const RewardTier& tier = tierFor(eq);
    // Stays JSON null at the top tier, where no row has a higher minimum.
    QJsonValue next;
    for (const RewardTier& t : kRewardTiers) {
        if (t.minEquity > tier.minEquity) {
            next = QJsonObject{{"name", t.name}, {"min_equity", t.minEquity}};
            break;
        }
    }
    qint64 cashback = 0;
    for (const Cashback& c : cashback_)
        cashback += c.userId == userId ? c.cents : 0;
    qint64 bonus = 0;
    for (const Bonus& b : bonuses_)
        bonus += b.userId == userId ? b.bonusCents : 0;
    double lots = 0;
    for (const ClosedTrade& c : trading_.closedTrades()) {
        qint64 owner = 0;
        if (isLiveAccount(c.accountId, &owner) && owner == userId)
            lots += c.lots;
    }
    // Starts from the tier's own fields and replaces "name" by "tier_name", so a field added to
    // RewardTier::toJson shows up here as well.
    QJsonObject status = tier.toJson();
    status.remove("name");
    status.insert("tier_name", tier.name);
    status.insert("total_equity", roundTo(eq, 2));
    status.insert("next_tier", next);
    status.insert("total_cashback", fromCents(cashback));
    status.insert("total_bonus", fromCents(bonus));
    status.insert("total_lots_traded", lotsRounded(lots));
    return status;
}

QJsonArray ProgrammeBook::rewardTiers() const {
    QJsonArray out;
    for (const RewardTier& t : kRewardTiers)
        out.append(t.toJson());
    return out;
}

QJsonArray ProgrammeBook::cashbackHistory(qint64 userId) const {
    QJsonArray out;
    for (auto it = cashback_.crbegin(); it != cashback_.crend(); ++it)
        if (it->userId == userId)
            out.append(QJsonObject{{"amount", fromCents(it->cents)},
                                   {"lots", lotsRounded(it->lots)},
                                   {"tier_name", it->tier},
                                   {"created_at", isoTime(it->createdMs)}});
    return out;
}

QJsonArray ProgrammeBook::bonusHistory(qint64 userId) const {
    QJsonArray out;
    // Latest booking first, as in cashbackHistory. The percentage and tier are those booked with
    // the deposit, not the user's present ones.
    for (auto it = bonuses_.crbegin(); it != bonuses_.crend(); ++it)
        if (it->userId == userId)
            out.append(QJsonObject{{"bonus_amount", fromCents(it->bonusCents)},
                                   {"deposit_amount", fromCents(it->depositCents)},
                                   {"bonus_pct", it->pct},
                                   {"tier_name", it->tier},
                                   {"created_at", isoTime(it->createdMs)}});
    return out;
}

QJsonArray ProgrammeBook::contests(qint64 userId, qint64 nowMs) const {
    QJsonArray out;
    for (const Contest& c : contests_) {
        // Bots count as participants, and a contest is over at the very millisecond of endMs, the
        // same limit joinContest applies.
        out.append(QJsonObject{{"id", c.id},
                               {"title", c.title},
                               {"description", c.description},
                               {"type", c.type},
                               {"joined", c.joined.contains(userId)},
                               {"participants", int(c.bots.size() + c.joined.size())},
                               {"prize_pool", c.prizePool},
                               {"start_date", isoTime(c.startMs)},
                               {"end_date", isoTime(c.endMs)},
                               {"status", c.endMs > nowMs ? "ACTIVE" : "ENDED"}});
    }
    return out;
}

void ProgrammeBook::joinContest(qint64 userId, qint64 contestId, qint64 nowMs) {
    for (Contest& c : contests_) {
        if (c.id != contestId)
            continue;
        if (c.endMs <= nowMs)
            throw ApiError(422, QStringLiteral("This contest has ended"));
        if (c.joined.contains(userId))
            throw ApiError(409, QStringLiteral("You have already joined this contest"));
        // The joining time is stored as the value because contestScore ignores trades closed up to
        // that moment.
        c.joined.insert(userId, nowMs);
        return;
    }
    throw ApiError(404, QStringLiteral("Contest not found"));
}

// Adds up the user's live trades closed after the later of the contest's start and the joining
// time, up to and including its end. A contest begun on day 0 and joined on day 3 ignores a trade
// closed on day 2, while one opened on day 2 and closed on day 4 counts.
double ProgrammeBook::contestScore(const Contest& c, qint64 userId) const {
    const qint64 from = std::max(c.startMs, c.joined.value(userId));
    double score = 0;
    for (const ClosedTrade& t : trading_.closedTrades()) {
        qint64 owner = 0;
        if (t.closeMs <= from || t.closeMs > c.endMs || !isLiveAccount(t.accountId, &owner) ||
            owner != userId)
            continue;
        // Swap and commission are added with the sign they carry. Any type other than "LOTS" is
        // scored by this money result.
        score += c.type == QLatin1String("LOTS") ? t.lots : t.pnl + t.swap + t.commission;
    }
    return roundTo(score, 2);
}

QJsonArray ProgrammeBook::leaderboard(qint64 userId, qint64 contestId) const {
    const Contest* contest = nullptr;
    for (const Contest& c : contests_)
        if (c.id == contestId)
            contest = &c;
    if (!contest)
        throw ApiError(404, QStringLiteral("Contest not found"));
    struct Row {
        QString name;
        double score;
        bool me;
    };
    QVector<Row> rows;
    for (const auto& [name, score] : contest->bots)
        rows.append({name, score, false});
    for (auto it = contest->joined.begin(); it != contest->joined.end(); ++it)
        if (const User* u = users_.find(it.key()))
            rows.append({publicName(*u), contestScore(*contest, it.key()), it.key() == userId});
    // A stable sort keeps rows with equal scores in the order they were added, bots before users,
    // so a user who ties with a bot ranks below it.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.score > b.score; });
    QJsonArray out;
    for (int i = 0; i < rows.size(); ++i) {
        // The top 50, and the caller's own row wherever it is.
        if (i >= 50 && !rows[i].me)
            continue;
        // The rank is the place on the full board, so a caller in place 73 gets 50 rows and then a
        // row ranked 73.
        out.append(QJsonObject{{"rank", i + 1},
                               {"name", rows[i].name},
                               {"score", rows[i].score},
                               {"is_me", rows[i].me}});
    }
    return out;
}

// --- partner programme -------------------------------------------------------------------------

QJsonObject ProgrammeBook::partnerSummary(qint64 userId, qint64 nowMs) const {
    const User* user = users_.find(userId);
    const int active = activeReferees(userId, nowMs);
    const PartnerTier& tier = partnerTierFor(active);
    // With 7 active traders the tier is Silver, the next is Gold and tradersToGo is 15 - 7 = 8. At
    // the top tier next stays null.
    QJsonValue next;
    for (const PartnerTier& t : kPartnerTiers) {
        if (t.minActiveTraders > tier.minActiveTraders) {
            next = QJsonObject{{"name", t.name},
                               {"ratePerLot", fromCents(t.ratePerLotCents)},
                               {"minActiveTraders", t.minActiveTraders},
                               {"tradersToGo", t.minActiveTraders - active}};
            break;
        }
    }
    qint64 paid = 0;
    qint64 pending = 0;
    QJsonArray rebates;
    for (auto it = rebates_.crbegin(); it != rebates_.crend(); ++it) {
        if (it->partnerId != userId)
            continue;
        (it->paid ? paid : pending) += it->cents;
        // The cap of 50 is tested after the sums, so the totals cover each of the partner's
        // rebates while the list shows the latest 50.
        if (rebates.size() < 50)
            rebates.append(QJsonObject{{"amount", fromCents(it->cents)},
                                       {"symbol", it->symbol},
                                       {"volumeLots", lotsRounded(it->lots)},
                                       {"status", it->paid ? "PAID" : "PENDING"},
                                       {"createdAt", isoTime(it->createdMs)}});
    }
    return QJsonObject{
        {"ib", QJsonObject{{"code", user ? user->referralCode : QString()},
                           {"isActive", true},
                           {"rebatePerLot", fromCents(tier.ratePerLotCents)},
                           {"rateLocked", false}}},
        {"tier", QJsonObject{{"name", tier.name}}},
        {"progress",
         QJsonObject{{"rateLocked", false}, {"activeReferees", active}, {"nextTier", next}}},
        {"summary",
         QJsonObject{{"paidRebate", fromCents(paid)}, {"pendingRebate", fromCents(pending)}}},
        {"rebates", rebates},
    };
}

QJsonObject ProgrammeBook::referees(qint64 userId, qint64 nowMs) const {
    QJsonArray list;
    int activeCount = 0;
    for (const User* u : users_.referredBy(userId)) {
        double lots30 = 0;
        double lotsAll = 0;
        qint64 lastTrade = 0;
        for (const ClosedTrade& c : trading_.closedTrades()) {
            qint64 owner = 0;
            if (!isLiveAccount(c.accountId, &owner) || owner != u->id)
                continue;
            lotsAll += c.lots;
            // Uses the same window and the same strict limit as activeReferees, so isActive
            // follows the rule behind the partner tier. Change both together.
            if (c.closeMs > nowMs - activeWindowMs)
                lots30 += c.lots;
            lastTrade = std::max(lastTrade, c.closeMs);
        }
        qint64 earned = 0;
        for (const Rebate& r : rebates_)
            if (r.partnerId == userId && r.refereeId == u->id)
                earned += r.cents;
        const bool active = lots30 > 0;
        activeCount += active;
        // The partner sees who joined, not the referee's full address.
        list.append(QJsonObject{
            {"email", maskedEmail(u->email)},
            {"name", publicName(*u)},
            {"kycStatus", u->kycStatus},
            {"joinedAt", isoTime(u->createdMs)},
            {"lots30d", lotsRounded(lots30)},
            {"lotsLifetime", lotsRounded(lotsAll)},
            {"rebateEarned", fromCents(earned)},
            {"isActive", active},
            {"lastTradeAt", lastTrade ? QJsonValue(isoTime(lastTrade)) : QJsonValue()},
        });
    }
    return QJsonObject{
        {"referees", list}, {"total", int(list.size())}, {"activeCount", activeCount}};
}

// --- referral programme ------------------------------------------------------------------------

QJsonObject ProgrammeBook::referralDashboard(const User& user) const {
    // Users count as referrals as soon as they apply the code, while earnings grow only when
    // depositCompleted pays the referrer.
    return QJsonObject{
        {"code", user.referralCode},
        {"earnings", fromCents(referralEarnings_.value(user.id))},
        {"referrals", int(users_.referredBy(user.id).size())},
        {"link", QStringLiteral("https://brenvox.test/r/") + user.referralCode},
        {"bonus", QJsonObject{{"enabled", true},
                              {"referrerAmount", fromCents(referrerBonusCents)},
                              {"refereeAmount", fromCents(refereeBonusCents)}}},
    };
}

// Links the user to the owner of the code, once: a second code is refused even if it is the same
// one. Nothing is paid here; the bonus waits for a deposit.
void ProgrammeBook::applyReferralCode(User& user, const QString& code) {
    if (code.trimmed().isEmpty())
        throw ApiError(400, QStringLiteral("code is required"));
    if (user.referrerId)
        throw ApiError(409, QStringLiteral("A referral code has already been applied"));
    User* referrer = users_.findByReferralCode(code);
    if (!referrer)
        throw ApiError(404, QStringLiteral("Invalid referral code"));
    if (referrer->id == user.id)
        throw ApiError(400, QStringLiteral("You cannot use your own referral code"));
    // No loops: the referrer must not have been referred by this user, directly or not.
    for (const User* up = referrer; up && up->referrerId;) {
        // Climbs from referrer to referrer. If A referred B and B referred C, A entering C's code
        // reaches C, then B, whose referrer is A, and is refused. Because each link made here
        // passes this test, chains have an end and the walk stops.
        if (*up->referrerId == user.id)
            throw ApiError(400, QStringLiteral("This code belongs to someone you referred"));
        up = users_.find(*up->referrerId);
    }
    user.referrerId = referrer->id;
}

// --- feeding on trades and deposits ------------------------------------------------------------

void ProgrammeBook::evaluate(qint64 nowMs) {
    const QVector<ClosedTrade>& closed = trading_.closedTrades();
    // scannedTrades_ outlives the call, so each closed trade is booked once however often evaluate
    // runs. This relies on the closed list growing at its end and not being reordered or
    // shortened.
    for (; scannedTrades_ < closed.size(); ++scannedTrades_) {
        const ClosedTrade& c = closed[scannedTrades_];
        qint64 owner = 0;
        if (!isLiveAccount(c.accountId, &owner))
            continue;
        // The tier is taken from the equity as of the closing time, so a late call does not rate
        // an old trade by the present figures.
        const RewardTier& tier = tierFor(equity(owner, c.closeMs));
        const qint64 cashback =
            qint64(std::floor(c.lots * double(cashbackBasePerLotCents) * tier.cashbackPct / 100.0));
        if (cashback > 0) {
            cashback_.append({owner, cashback, c.lots, QString::fromLatin1(tier.name), c.closeMs});
            if (const Account* wallet = funds_.mainWallet(owner))
                funds_.creditWallet(owner, wallet->id, cashback, QStringLiteral("CASHBACK"),
                                    QStringLiteral("%1 cashback").arg(QLatin1String(tier.name)),
                                    false, QJsonObject{{"lots", lotsRounded(c.lots)}}, c.closeMs);
        }
        const User* trader = users_.find(owner);
        if (trader && trader->referrerId) {
            const qint64 partner = *trader->referrerId;
            // The trade being scanned is already in the closed list, so its owner counts as
            // active: the trade that brings in a fifth active referee is itself paid at the Silver
            // rate.
            const PartnerTier& pt = partnerTierFor(activeReferees(partner, c.closeMs));
            // Rounds down to whole cents: 0.125 lots at 300 cents a lot gives 37.5 and books 37.
            const qint64 rebate = qint64(std::floor(c.lots * double(pt.ratePerLotCents)));
            if (rebate > 0)
                rebates_.append({partner, owner, rebate, instruments()[c.instrument].symbol, c.lots,
                                 c.closeMs, false});
        }
    }
    // Runs after the scan so that a rebate from a trade closed long ago can be booked and paid in
    // the same call.
    for (Rebate& r : rebates_) {
        if (r.paid || r.createdMs + rebatePayDelayMs > nowMs)
            continue;
        // The flag makes later calls skip this rebate. The credit carries the time it fell due,
        // not nowMs, so its date does not depend on how often evaluate is called.
        r.paid = true;
        if (const Account* wallet = funds_.mainWallet(r.partnerId))
            funds_.creditWallet(r.partnerId, wallet->id, r.cents, QStringLiteral("IB_COMMISSION"),
                                QStringLiteral("Partner rebate (%1)").arg(r.symbol), false,
                                QJsonObject{{"symbol", r.symbol}, {"lots", lotsRounded(r.lots)}},
                                r.createdMs + rebatePayDelayMs);
    }
}

void ProgrammeBook::depositCompleted(const CompletedDeposit& d) {
    const RewardTier& tier = tierFor(equity(d.userId, d.completedMs));
    // Integer division drops part cents: 5 per cent of 10050 cents is 502.
    const qint64 bonus = d.cents * tier.depositBonusPct / 100;
    if (bonus > 0) {
        bonuses_.append({d.userId, bonus, d.cents, tier.depositBonusPct,
                         QString::fromLatin1(tier.name), d.completedMs});
        funds_.creditWallet(d.userId, d.walletId, bonus, QStringLiteral("DEPOSIT_BONUS"),
                            QStringLiteral("%1 deposit bonus (%2%)")
                                .arg(QLatin1String(tier.name))
                                .arg(tier.depositBonusPct),
                            true, QJsonObject{{"depositTransactionId", d.transactionId}},
                            d.completedMs);
    }
    // The referral bonus goes with a referee's first deposit of at least referralMinDepositCents
    // after a code was applied. A smaller deposit returns early without using up the chance.
    const User* user = users_.find(d.userId);
    if (!user || !user->referrerId || referralRewarded_.contains(d.userId) ||
        d.cents < referralMinDepositCents)
        return;
    // Marked per referee before the credits, so a later deposit pays neither side again.
    referralRewarded_.insert(d.userId);
    funds_.creditWallet(d.userId, d.walletId, refereeBonusCents, QStringLiteral("REFERRAL_BONUS"),
                        QStringLiteral("Welcome bonus for joining through a referral"), false, {},
                        d.completedMs);
    const qint64 referrer = *user->referrerId;
    // The earnings total is raised only together with the wallet credit, so a referrer without a
    // main wallet adds nothing to it.
    if (const Account* wallet = funds_.mainWallet(referrer)) {
        funds_.creditWallet(referrer, wallet->id, referrerBonusCents,
                            QStringLiteral("REFERRAL_BONUS"),
                            QStringLiteral("Referral bonus for %1").arg(publicName(*user)), false,
                            {}, d.completedMs);
        referralEarnings_[referrer] += referrerBonusCents;
    }
}

} // namespace sim
