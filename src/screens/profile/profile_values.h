#pragma once

// What the profile hub reads out of the server's records, without widgets: the promotion slides
// and their colours, the quick statistics of the wallet data, the verification status and the
// test a promotion's link must pass before it is opened.

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace profile_hub {

// The icons a slide may carry in its corner.
enum class PromoIcon {
    bitcoin,
    coin,
    autoGraph,
    star,
    rocket,
    giftCard,
    trendingUp,
    diamond,
    bolt,
    savings,
    percent,
    localOffer,
    celebration,
    premium,
};

struct PromoSlide {
    QString title;
    QString sub;
    QString btn;
    QColor gradientStart;
    QColor gradientEnd;
    PromoIcon icon = PromoIcon::star;
    QString imageUrl; // empty: no picture
    QString link;     // empty: the card does nothing when tapped

    bool hasText() const { return !title.isEmpty() || !sub.isEmpty() || !btn.isEmpty(); }
    bool operator==(const PromoSlide&) const = default;
};

inline constexpr QRgb kFallbackGradientStart = 0xFF1A0A40;
inline constexpr QRgb kFallbackGradientEnd = 0xFF290880;

// The three slides shown until the server's promotions arrive.
QList<PromoSlide> defaultSlides();

// The icon a promotion names; the star outline for any other value.
PromoIcon iconFor(const QString& name);

// "#7C5CFF" opaque, "80FF0000" half-opaque red; text that is not hexadecimal gives `fallback`;
// any length but six is read as it stands, so "abc" is fully transparent.
QColor hexToColor(const QString& text, const QColor& fallback);

// The slides of the server's promotions, in the order given; none when a promotion cannot be
// read (not an object, or a key that must be text holding something else).
std::optional<QList<PromoSlide>> slidesFrom(const QJsonArray& promotions);

// Whether a promotion's link may be opened: an http:// or https:// address with a host. The
// link comes from the back end, so any other scheme is ignored like an invalid address.
bool isOpenablePromotionLink(const QString& link);

struct QuickStats {
    double total = 0;
    int accounts = 0;
    bool operator==(const QuickStats&) const = default;
};

// Wallets and live accounts add their balance; only live accounts count; demo ones are left out.
QuickStats quickStatsOf(const QJsonArray& accounts);

// "$" and the amount with two decimals; a loss shows "$-12.50".
QString totalText(double total);

struct KycStatus {
    QString label;
    QColor color;
};

// The status of the user record's "kyc_status" ("NONE" when absent), upper-cased.
QString kycStatusCode(const QJsonObject& user);
KycStatus kycStatusOf(const QJsonObject& user);

// The first of "full_name" and "name" that is present (even empty), else "Trader".
QString displayName(const QJsonObject& user);

} // namespace profile_hub
