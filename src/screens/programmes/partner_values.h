#pragma once

// What the partner page shows, read from the partner summary and the referees reply. The back
// end is loose about types here too: every value falls back to its default when it is absent or
// cannot be read, so a failed or partial reply still gives a whole page.

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace partner_page {

// The tier that the partner works toward.
struct NextTier {
    QString name; // "Next Tier" when absent
    double ratePerLot = 0;
    qint64 minActiveTraders = 0;
    qint64 tradersToGo = 0;
    QString minTradersAsSent; // "6" when absent
    QString nameAsSent;       // "Silver" when absent
};

struct RebateRow {
    double amount = 0;
    QString symbol;
    double lots = 0;
    QString status; // upper-cased, "PENDING" when absent
    QString time;   // "MMM d, HH:mm" in local time, "-" when unreadable
    bool isPaid() const { return status == QLatin1String("PAID"); }
};

enum class TierForm { noReferrals, progress, customRate, topTier };

struct Overview {
    QString code = QStringLiteral("-");
    bool isActive = false;
    double ratePerLot = 0;
    bool rateLocked = false;
    QString tierName = QStringLiteral("Bronze");
    qint64 activeReferees = 0;
    std::optional<NextTier> nextTier;
    double paidRebate = 0;
    double pendingRebate = 0;
    QList<RebateRow> rebates;
    int paidCount = 0;
    int pendingCount = 0;

    bool hasActivity() const {
        return !rebates.isEmpty() || paidRebate > 0 || pendingRebate > 0 || activeReferees > 0;
    }
    TierForm tierForm() const;
};

Overview readOverview(const QJsonObject& summary);

// The tier's own colour, by its name in any case; `accent` for a name outside the table.
QColor tierColor(const QString& tierName, const QColor& accent);
// How far the active referees are toward the required traders, 0..1; 0 when none are required.
double progressToNextTier(qint64 activeReferees, qint64 requiredTraders);
// The line under the progress bar.
QString tradersToGoText(const NextTier& next);
// The no-referrals form's line under its divider.
QString bringTradersText(const std::optional<NextTier>& next);
// "1 payout", "0 payouts".
QString payoutsText(int paidCount);

struct Referee {
    QString email;
    QString name;
    QString initial; // the name's first character upper-cased, "?" for an empty name
    QString kycStatus;
    QString joined;
    double lots30d = 0;
    double lotsLifetime = 0;
    double rebateEarned = 0;
    bool isActive = false;
    QString lastTrade; // "Last: MMM d" or "Never traded"
    bool kycVerified() const { return kycStatus == QLatin1String("VERIFIED"); }
};

struct RefereesTab {
    QList<Referee> referees;
    QString total = QStringLiteral("0");
    QString activeCount = QStringLiteral("0");
};

RefereesTab readReferees(const QJsonObject& reply);

// An ISO-8601 date-time from the server in local time, or none when it does not parse.
std::optional<QDateTime> readDateTime(const QJsonValue& value);
// A date-time with US-English month names.
QString formatDate(const QDateTime& local, const QString& pattern);

} // namespace partner_page
