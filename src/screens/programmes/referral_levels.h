#pragma once

// The referral programme's pure side: the fixed five-level ladder a user climbs by the number of
// traders they referred, and the lenient reading of the dashboard the back end sends.

#include <QColor>
#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>

namespace referral {

// One rung of the ladder. `icon` is the Material icon name the page draws.
struct Level {
    const char* name;
    int minimum; // referrals needed
    const char* icon;
    QRgb color;

    // By content: the same text may sit at different addresses.
    bool operator==(const Level& other) const;
};

// Starter, Silver, Gold, Platinum, Diamond, in ascending order.
const std::array<Level, 5>& levels();

struct TierInfo {
    QString name;
    QString icon;
    QColor color;
    std::optional<Level> next; // none at the top level
    int nextMin = 0;           // the next level's minimum; 0 at the top
    double progress = 0;       // towards the next level, 0..1; 1 at the top
};

// The level of a user with `referrals` referred traders (a count below 0 counts as Starter).
TierInfo getTierInfo(int referrals);

// The bonus both sides receive, when the programme grants one.
struct Bonus {
    QString referrerAmount; // as the back end writes it, "10" when it gives none
    QString refereeAmount;
};

// The dashboard as the page shows it, with every fallback applied: a missing or empty record
// gives code "LOADING", an empty link, no earnings, no referrals and no bonus.
struct Dashboard {
    QString code;
    QString link;
    double earnings = 0;
    int referrals = 0;
    std::optional<Bonus> bonus; // only when "bonus" is a map whose "enabled" is the boolean true
};

Dashboard readDashboard(const QJsonObject& record);

} // namespace referral
