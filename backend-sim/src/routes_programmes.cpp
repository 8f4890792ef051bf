// The partner, rewards and referral programmes: "/app/ib/...", "/app/rewards/...",
// "/referrals/dashboard" and "/app/referrals/apply".

#include "api_error.h"
#include "json_util.h"
#include "server.h"

namespace sim {

namespace {

// The partner pages name one of the caller's accounts (the wallet); someone else's is refused.
void checkAccount(Context& ctx) {
    // An absent id is answered here with a 400, before ownership is looked at.
    const auto id = ctx.queryInteger("accountId");
    if (!id)
        throw ApiError(400, QStringLiteral("accountId is required"));
    // Called for its refusal only; the account it finds is not needed, so the result is dropped.
    ctx.broker.trading.ownedAccount(ctx.userId(), *id);
}

// Reads the first capture group, so it fits only the contest routes that have (\d+) in their
// pattern. Digits are assured by then, but not that the number fits a qint64.
qint64 contestId(const Context& ctx) {
    return parseId(ctx.match(1), QStringLiteral("contest id"));
}

} // namespace

// Handlers that check the named user or account do so first, so a refused request ends before the
// programme data is read or changed.
void registerProgrammeRoutes(SimServer& server) {
    using A = SimServer::Access;
    // The account id serves as a check only. The summary is asked for by user, so naming a
    // different account of the same user passes the same arguments on.
    server.route("GET", "/app/ib/summary", A::user, [](Context& ctx) {
        checkAccount(ctx);
        return Reply::ok(ctx.broker.programmes.partnerSummary(ctx.userId(), ctx.now));
    });
    server.route("GET", "/app/ib/referees", A::user, [](Context& ctx) {
        checkAccount(ctx);
        return Reply::ok(ctx.broker.programmes.referees(ctx.userId(), ctx.now));
    });

    server.route("GET", "/app/rewards/status", A::user, [](Context& ctx) {
        ctx.checkQueryUser();
        return Reply::ok(ctx.broker.programmes.rewardStatus(ctx.userId(), ctx.now));
    });
    // The tiers are asked for without a user or a time, unlike the status above.
    server.route("GET", "/app/rewards/tiers", A::user, [](Context& ctx) {
        ctx.checkQueryUser();
        return Reply::ok(ctx.broker.programmes.rewardTiers());
    });
    server.route("GET", "/app/rewards/contests", A::user, [](Context& ctx) {
        ctx.checkQueryUser();
        return Reply::ok(ctx.broker.programmes.contests(ctx.userId(), ctx.now));
    });
    // The user id goes along with the contest id, so the board is requested for a particular
    // caller.
    server.route("GET", R"(/app/rewards/contests/(\d+)/leaderboard)", A::user, [](Context& ctx) {
        ctx.checkQueryUser();
        return Reply::ok(ctx.broker.programmes.leaderboard(ctx.userId(), contestId(ctx)));
    });
    // A POST carries its fields in the body, hence checkBodyUser where the reading calls use
    // checkQueryUser. joinContest returns nothing that is used, so the answer is a plain message.
    server.route("POST", R"(/app/rewards/contests/(\d+)/join)", A::user, [](Context& ctx) {
        ctx.checkBodyUser();
        ctx.broker.programmes.joinContest(ctx.userId(), contestId(ctx), ctx.now);
        return Reply::okMessage(QStringLiteral("You joined the contest"));
    });
    server.route("GET", "/app/rewards/cashback-history", A::user, [](Context& ctx) {
        ctx.checkQueryUser();
        return Reply::ok(ctx.broker.programmes.cashbackHistory(ctx.userId()));
    });
    server.route("GET", "/app/rewards/bonus-history", A::user, [](Context& ctx) {
        ctx.checkQueryUser();
        return Reply::ok(ctx.broker.programmes.bonusHistory(ctx.userId()));
    });

    server.route("GET", "/referrals/dashboard", A::user, [](Context& ctx) {
        ctx.checkQueryUser();
        return Reply::ok(ctx.broker.programmes.referralDashboard(*ctx.user));
    });
    // A missing code is passed on as an empty string, which leaves the decision about it to
    // applyReferralCode. The success message is reached only if that call returns without
    // throwing.
    server.route("POST", "/app/referrals/apply", A::user, [](Context& ctx) {
        ctx.broker.programmes.applyReferralCode(
            *ctx.user, optText(ctx.body, QStringLiteral("code")).value_or(QString()));
        return Reply::okMessage(QStringLiteral("Referral code applied"));
    });
}

} // namespace sim
