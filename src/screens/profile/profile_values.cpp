/*
 * Turns loosely typed JSON into the values the profile tab shows: promotion slides, account
 * statistics, a verification label and the user's name. The functions keep no state besides a
 * constant icon table, so they can be called in any order. Two degrees of tolerance stand side by
 * side: slidesFrom gives up the whole list at one key of the wrong type, while the statistics and
 * user readers go through typeText and balanceOf, which turn unexpected values into text, an empty
 * string or zero. kycStatusOf builds on kycStatusCode, whose upper-casing makes the comparison
 * independent of case.
 */
#include "screens/profile/profile_values.h"

#include <QHash>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace profile_hub {

namespace {

// A key that must hold text: absent or null gives `absent`; anything else but text makes the
// record unreadable.
std::optional<QString> textKey(const QJsonObject& record, const char* key, const QString& absent) {
    const QJsonValue value = record.value(QLatin1String(key));
    // Absent and null count as the same, but an empty string is text and is kept, so `absent` does
    // not replace it.
    if (value.isUndefined() || value.isNull())
        return absent;
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A value as the statistics read it: its text, upper-cased; absent is empty.
QString typeText(const QJsonObject& record, const char* key) {
    const QJsonValue value = record.value(QLatin1String(key));
    if (value.isString())
        return value.toString().toUpper();
    // Numbers are written with QString's default six significant digits, so 7 gives "7" but
    // 1000000 gives "1E+06".
    if (value.isDouble())
        return QString::number(value.toDouble()).toUpper();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // Arrays and objects end up here too, so they read the same as an absent key.
    return {};
}

// Accepts a number or numeric text: " 12.50 " gives 12.5, while "abc" and "1,234" give 0.
double balanceOf(const QJsonObject& record) {
    const QJsonValue value = record.value(QLatin1String("balance"));
    double amount = 0;
    if (value.isDouble()) {
        amount = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        amount = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            amount = 0;
    }
    // QString reads "inf" and "nan" as numbers; caught here, they cannot spoil the sum that
    // quickStatsOf builds.
    return std::isfinite(amount) ? amount : 0;
}

} // namespace

// Colours are written as 0xAARRGGBB, so the leading FF makes each gradient end opaque.
QList<PromoSlide> defaultSlides() {
    return {
        {QStringLiteral("Zero Fees on Crypto"), QStringLiteral("Deposit now and get 50% Bonus!"),
         QStringLiteral("Deposit Now"), QColor::fromRgba(0xFF1A0A40), QColor::fromRgba(0xFF290880),
         PromoIcon::bitcoin, QString(), QString()},
        {QStringLiteral("Trade Gold Spreads"), QStringLiteral("Lowest spreads on XAUUSD today."),
         QStringLiteral("Trade Gold"), QColor::fromRgba(0xFF3E2200), QColor::fromRgba(0xFFB8860B),
         PromoIcon::coin, QString(), QString()},
        {QStringLiteral("Copy Top Traders"), QStringLiteral("Automate your profits with our pros."),
         QStringLiteral("Start Copying"), QColor::fromRgba(0xFF00352C),
         QColor::fromRgba(0xFF00695C), PromoIcon::autoGraph, QString(), QString()},
    };
}

// The match is exact and case-sensitive; an unknown or empty name gives the star. The table is
// built once, on the first call.
PromoIcon iconFor(const QString& name) {
    static const QHash<QString, PromoIcon> icons{
        {QStringLiteral("currency_bitcoin"), PromoIcon::bitcoin},
        {QStringLiteral("monetization_on"), PromoIcon::coin},
        {QStringLiteral("auto_graph"), PromoIcon::autoGraph},
        {QStringLiteral("star"), PromoIcon::star},
        {QStringLiteral("rocket"), PromoIcon::rocket},
        {QStringLiteral("card_giftcard"), PromoIcon::giftCard},
        {QStringLiteral("trending_up"), PromoIcon::trendingUp},
        {QStringLiteral("diamond"), PromoIcon::diamond},
        {QStringLiteral("bolt"), PromoIcon::bolt},
        {QStringLiteral("savings"), PromoIcon::savings},
        {QStringLiteral("percent"), PromoIcon::percent},
        {QStringLiteral("local_offer"), PromoIcon::localOffer},
        {QStringLiteral("celebration"), PromoIcon::celebration},
        {QStringLiteral("workspace_premium"), PromoIcon::premium},
    };
    return icons.value(name, PromoIcon::star);
}

QColor hexToColor(const QString& text, const QColor& fallback) {
    if (text.isEmpty())
        return fallback;
    QString digits = text;
    digits.remove(QLatin1Char('#'));
    // Six digits carry no alpha, so an opaque one is put in front: "#1A0A40" becomes "FF1A0A40".
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    bool ok = false;
    // Eight digits fill 32 bits; a longer text keeps its low 32 bits, as an ARGB integer would.
    const qulonglong value = digits.toULongLong(&ok, 16);
    // Text that is not hexadecimal, or too long for 64 bits, fails to parse and gives the
    // fallback.
    const QRgb argb = ok ? QRgb(value & 0xFFFFFFFFull) : fallback.rgba();
    return QColor::fromRgba(argb);
}

// Returns nullopt when any entry is unreadable, dropping the slides already collected. An empty
// array is readable and gives an empty list, so callers must tell the two apart.
std::optional<QList<PromoSlide>> slidesFrom(const QJsonArray& promotions) {
    QList<PromoSlide> slides;
    for (const QJsonValue& entry : promotions) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject p = entry.toObject();
        const auto title = textKey(p, "title", QString());
        const auto sub = textKey(p, "subtitle", QString());
        const auto btn = textKey(p, "button_text", QStringLiteral("Learn More"));
        const auto start = textKey(p, "gradient_start", QString());
        const auto end = textKey(p, "gradient_end", QString());
        const auto icon = textKey(p, "icon", QString());
        const auto image = textKey(p, "image_url", QString());
        const auto link = textKey(p, "link_action", QString());
        if (!title || !sub || !btn || !start || !end || !icon || !image || !link)
            return std::nullopt;
        slides.append({*title, *sub, *btn,
                       hexToColor(*start, QColor::fromRgba(kFallbackGradientStart)),
                       hexToColor(*end, QColor::fromRgba(kFallbackGradientEnd)), iconFor(*icon),
                       *image, *link});
    }
    return slides;
}

bool isOpenablePromotionLink(const QString& link) {
    // A link without a host, such as a mailto one, is refused even though it parses.
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

// Demo records are left out entirely, while wallets add to the total but are not counted as
// accounts. A demo with 10000, a wallet with 100.5 and a RAW account with "50" give a total of
// 150.5 and one account.
QuickStats quickStatsOf(const QJsonArray& accounts) {
    QuickStats stats;
    for (const QJsonValue& entry : accounts) {
        const QJsonObject record = entry.toObject();
        // The kind may stand under any of three keys, and one match is enough. A record with no
        // recognised kind counts as a live account.
        const QString kinds[] = {typeText(record, "type"), typeText(record, "type_code"),
                                 typeText(record, "accountTypeName")};
        const auto any = [&kinds](const QString& kind) {
            return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
        };
        if (any(QStringLiteral("DEMO")))
            continue;
        stats.total += balanceOf(record);
        if (!any(QStringLiteral("WALLET")))
            ++stats.accounts;
    }
    return stats;
}

QString totalText(double total) {
    // No "-0.00" for a total that rounds to nothing.
    if (std::abs(total) < 0.005)
        total = 0;
    // The sign follows the dollar and thousands are not grouped: -12.5 gives "$-12.50" and 1234.5
    // gives "$1234.50".
    return QStringLiteral("$") + QString::number(total, 'f', 2);
}

// Gives "NONE" for an absent or null status, so callers get a code to compare; other values are
// returned upper-cased, whether known or not.
QString kycStatusCode(const QJsonObject& user) {
    const QJsonValue value = user.value(QLatin1String("kyc_status"));
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("NONE");
    return value.isString() ? value.toString().toUpper() : typeText(user, "kyc_status");
}

KycStatus kycStatusOf(const QJsonObject& user) {
    const QString code = kycStatusCode(user);
    if (code == QLatin1String("VERIFIED"))
        return {QStringLiteral("Verified"), QColor::fromRgba(0xFF00E676)};
    if (code == QLatin1String("PENDING"))
        return {QStringLiteral("Under review"), QColor::fromRgba(0xFFFFC107)};
    if (code == QLatin1String("EMAIL_PENDING"))
        return {QStringLiteral("Confirm email"), QColor::fromRgba(0xFFFFC107)};
    if (code == QLatin1String("REJECTED"))
        return {QStringLiteral("Rejected"), QColor::fromRgba(0xFFFF5252)};
    if (code == QLatin1String("BANNED"))
        return {QStringLiteral("Suspended"), QColor::fromRgba(0xFFFF5252)};
    // Takes "NONE" and every code not listed above, so an unfamiliar status is shown as not
    // verified.
    return {QStringLiteral("Not verified"), QColor::fromRgba(0xFF9E9E9E)};
}

// The first key that is neither absent nor null decides, even when its text is empty: a null
// full_name leads on to name, an empty one does not. "Trader" appears only when both are missing
// or null.
QString displayName(const QJsonObject& user) {
    for (const char* key : {"full_name", "name"}) {
        const QJsonValue value = user.value(QLatin1String(key));
        if (value.isString())
            return value.toString();
        if (!value.isUndefined() && !value.isNull())
            return typeText(user, key);
    }
    return QStringLiteral("Trader");
}

} // namespace profile_hub
