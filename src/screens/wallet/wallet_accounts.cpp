/*
 * Reads account maps key by key, sorts them into kinds and adds up the figures shown for them.
 * Plain keys are read through textOf and money through json::toMoney, and each reader supplies its
 * own default for an absent or null value. The kind tests compare upper-cased texts, and
 * holdingsOf runs them over the whole list before it picks the main wallet and sums the live
 * balances. Apart from one constant table of leverages nothing is kept between calls, so the
 * functions can be called in any order.
 */
#include "screens/wallet/wallet_accounts.h"

#include "app/app_colors.h"
#include "screens/wallet/typed_amount.h"
#include "services/action_outcome.h"
#include "services/json_util.h"
#include "widgets/money_text.h"

namespace wallet {

std::optional<QString> textOf(const QJsonValue& value) {
    if (!json::isPresent(value))
        return std::nullopt;
    return json::toText(value);
}

QString upperOf(const QJsonObject& account, const QString& key) {
    return textOf(account.value(key)).value_or(QString()).toUpper();
}

// Absent, unreadable and a real zero all come back as 0, so callers can take 0 as "no number".
// Blanks around the digits are dropped first: " 200 " gives 200.
qint64 wholeNumberOf(const QJsonValue& value) {
    const auto text = textOf(value);
    if (!text)
        return 0;
    bool ok = false;
    const qint64 n = text->trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

qint64 idOf(const QJsonObject& account) {
    return wholeNumberOf(account.value(QStringLiteral("id")));
}

QString accountNoOf(const QJsonObject& account) {
    return textOf(account.value(QStringLiteral("account_no"))).value_or(QStringLiteral("Pending"));
}

qint64 leverageOf(const QJsonObject& account) {
    return wholeNumberOf(account.value(QStringLiteral("leverage")));
}

QString currencyOf(const QJsonObject& account) {
    return textOf(account.value(QStringLiteral("currency"))).value_or(QStringLiteral("USD"));
}

std::optional<double> amountOf(const QJsonObject& account, const QString& key) {
    // The server leaves out what is nothing; a figure it sends that does not read is unknown.
    const QJsonValue value = account.value(key);
    if (!json::isPresent(value))
        return 0.0;
    return json::toMoney(value);
}

bool isWallet(const QJsonObject& account) {
    const QString wallet = QStringLiteral("WALLET");
    return upperOf(account, QStringLiteral("type")) == wallet ||
           upperOf(account, QStringLiteral("accountTypeName")) == wallet ||
           upperOf(account, QStringLiteral("type_code")) == wallet;
}

// Tested independently of isWallet: a map with type WALLET and type_code DEMO passes both, and
// holdingsOf then lists it under wallets and under demo.
bool isDemo(const QJsonObject& account) {
    const QString demo = QStringLiteral("DEMO");
    return upperOf(account, QStringLiteral("type")) == demo ||
           upperOf(account, QStringLiteral("type_code")) == demo ||
           upperOf(account, QStringLiteral("accountTypeName")) == demo;
}

bool isTrue(const QJsonValue& value) {
    const auto text = textOf(value);
    return text && text->toLower() == QStringLiteral("true");
}

bool isArchived(const QJsonObject& account) {
    return isTrue(account.value(QStringLiteral("archived")));
}

QString subtitleOf(const QJsonObject& account) {
    return QStringLiteral("#%1 • 1:%2 • %3")
        .arg(accountNoOf(account))
        .arg(leverageOf(account))
        .arg(currencyOf(account));
}

AccountDetails accountDetails(const QJsonObject& account, bool onDemoTab) {
    const QString type = upperOf(account, QStringLiteral("type"));
    const QString code = upperOf(account, QStringLiteral("type_code"));
    const QString name = upperOf(account, QStringLiteral("accountTypeName"));
    AccountDetails details;
    details.subtitle = subtitleOf(account);
    // Raw spread is tested before the demo tab, so a raw account shown on that tab keeps its RAW
    // badge. The name needs only to contain the word, so "Raw Spread" matches too.
    if (type == QStringLiteral("RAW") || code == QStringLiteral("RAW") ||
        name.contains(QStringLiteral("RAW"))) {
        details.kind = Kind::rawSpread;
        details.badge = QStringLiteral("RAW");
        details.label = QStringLiteral("Raw Spread");
    } else if (onDemoTab || code == QStringLiteral("DEMO") || name == QStringLiteral("DEMO")) {
        details.kind = Kind::demo;
        details.badge = QStringLiteral("DEMO");
        details.label = QStringLiteral("Demo Account");
    } else {
        details.kind = Kind::standard;
        details.badge = QStringLiteral("STANDARD");
        details.label = QStringLiteral("Standard");
    }
    return details;
}

QColor kindColor(Kind kind, const AppColors& colors) {
    switch (kind) {
    case Kind::rawSpread:
        return QColor(0xFF009688u);
    case Kind::demo:
        return QColor(0xFFFFC107u);
    case Kind::standard:
        // Leaves the switch for the theme's colour; the two kinds above have the same colour in
        // every theme.
        break;
    }
    return colors.info;
}

Holdings holdingsOf(const QJsonArray& accounts) {
    Holdings h;
    h.accounts = accounts;
    for (const QJsonValue& v : accounts) {
        const QJsonObject account = v.toObject();
        const bool wallet = isWallet(account);
        const bool demo = isDemo(account);
        if (wallet)
            h.wallets.append(account);
        if (demo)
            h.demo.append(account);
        if (!wallet && !demo)
            h.live.append(account);
    }
    if (!h.wallets.isEmpty()) {
        h.mainWallet = h.wallets.first().toObject();
        // This replaces the 0.0 default, so an unreadable balance makes the figure unknown instead
        // of zero.
        h.mainBalance = amountOf(*h.mainWallet, QStringLiteral("balance"));
        h.bonusCredit = amountOf(*h.mainWallet, QStringLiteral("credit"));
    }
    // Balances of 100 in the main wallet, 50.5 in one live account and an unreadable one in
    // another give 150.5. Further wallets and demo accounts are not added.
    double total = h.mainBalance.value_or(0);
    for (const QJsonValue& v : h.live)
        total += amountOf(v.toObject(), QStringLiteral("balance")).value_or(0);
    // Balances that are each within the bound can still add up to more than it allows, so the sum
    // is tested again.
    h.total = json::isMoney(total) ? std::optional<double>(total) : std::nullopt;
    return h;
}

QJsonArray shownAccounts(const QJsonArray& tabAccounts, bool archived) {
    QJsonArray shown;
    for (const QJsonValue& v : tabAccounts) {
        if (isArchived(v.toObject()) == archived)
            shown.append(v);
    }
    return shown;
}

QString money(std::optional<double> amount) {
    return ui_kit::moneyText(amount);
}

// --- Account actions -------------------------------------------------------------------------

const std::array<int, 4>& leverageChoices() {
    // Built once and kept for the whole run, so the returned reference stays valid. The fallbacks
    // in preselectedLeverage are the two ends of this table and must change with it.
    static const std::array<int, 4> choices{25, 50, 100, 200};
    return choices;
}

int preselectedLeverage(qint64 leverage) {
    for (int choice : leverageChoices())
        if (choice == leverage)
            return choice;
    // 500 gives 200, while 150 and an absent leverage (0) give 25.
    return leverage > 200 ? 200 : 25;
}

std::optional<double> topUpAmountOf(const QString& text) {
    // The sign is read here alone: a negative top-up is the back end's to refuse, while the
    // wallet's other amounts have no sign at all.
    const QString trimmed = text.trimmed();
    const bool negative = trimmed.startsWith(QLatin1Char('-'));
    const std::optional<TypedAmount> typed =
        readTypedAmount(negative ? trimmed.sliced(1) : trimmed);
    if (!typed || !typed->wholeCents)
        return std::nullopt;
    // The sign is put back after the division: "-1.5" is read as 150 cents and becomes -1.5.
    const double amount = double(typed->cents) / 100.0;
    return negative ? -amount : amount;
}

QString accountTypeOf(const QString& label) {
    if (label == QLatin1String("Demo"))
        return QStringLiteral("DEMO");
    if (label == QLatin1String("Raw Spread"))
        return QStringLiteral("RAW");
    // Labels are compared with their case, so "demo" ends up here too.
    return QStringLiteral("STANDARD");
}

QString leverageFailureText(const QString& message) {
    return QStringLiteral("Failed: ") +
           outcome::shownText(outcome::textForm(message), outcome::Cut::colonOnly);
}

} // namespace wallet
