/*
 * Works out the answers the market sheets show: search matches, reordered favourites, account
 * lists and titles, and inbox ages and positions. The functions keep no state between calls and
 * return new values, leaving the lists they are given untouched. Lookups run over the catalogue in
 * its own order, and current time is passed in, so the same arguments give the same age.
 */
#include "screens/markets/sheet_values.h"

#include "screens/markets/market_catalogue.h"
#include "services/json_util.h"

#include <algorithm>

namespace markets {

QStringList searchResults(const QString& text) {
    const QString query = text.toUpper();
    QStringList found;
    if (query.isEmpty())
        return found;
    for (const QString& symbol : allAssets()) {
        if (symbol.contains(query) || displayName(symbol).toUpper().contains(query)) {
            found << symbol;
            // Stops at the cap, so later catalogue entries are dropped even if they would match
            // more closely.
            if (found.size() == maxSearchResults)
                break;
        }
    }
    return found;
}

QStringList favoriteSuggestions(const QString& text, const QStringList& favorites) {
    const QString query = text.toUpper();
    QStringList found;
    if (query.isEmpty())
        return found;
    for (const QString& symbol : allAssets()) {
        if (!favorites.contains(symbol) && symbol.contains(query))
            found << symbol;
    }
    return found;
}

QStringList movedFavorite(const QStringList& favorites, int oldIndex, int newIndex) {
    const int n = int(favorites.size());
    if (oldIndex < 0 || oldIndex >= n || newIndex < 0 || newIndex > n)
        return favorites;
    // Taking the symbol out shifts the later places down by one. Moving A in [A, B, C] from 0 to 3
    // inserts at 2 and gives [B, C, A]; moving it from 0 to 1 inserts at 0 and changes nothing.
    // The step also keeps a target equal to the list's length within range for the insert.
    if (oldIndex < newIndex)
        --newIndex;
    QStringList moved = favorites;
    const QString symbol = moved.takeAt(oldIndex);
    moved.insert(newIndex, symbol);
    return moved;
}

double accountBalance(const QJsonObject& account) {
    return json::moneyOf(account, {QStringLiteral("balance")}).value_or(0);
}

QString accountBalanceText(const QJsonObject& account) {
    // Read again here rather than through accountBalance, which turns a missing amount into 0 and
    // would show "$0.00" instead of the dash.
    const auto balance = json::moneyOf(account, {QStringLiteral("balance")});
    return balance ? QStringLiteral("$") + QString::number(*balance, 'f', 2) : QStringLiteral("—");
}

QList<QJsonObject> switchableAccounts(const QJsonArray& accounts) {
    QList<QJsonObject> trading;
    for (const QJsonValue& value : accounts) {
        const QJsonObject account = value.toObject();
        // An account without a readable "archived" flag counts as not archived and stays in the
        // list.
        if (json::textOf(account, {QStringLiteral("type")}) == QStringLiteral("wallet") ||
            json::boolOf(account, {QStringLiteral("archived")}).value_or(false))
            continue;
        trading << account;
    }
    std::stable_sort(trading.begin(), trading.end(),
                     [](const QJsonObject& a, const QJsonObject& b) {
                         return accountBalance(a) > accountBalance(b);
                     });
    return trading;
}

QString accountSwitchTitle(const QJsonObject& account) {
    const bool strategy = json::boolOf(account, {QStringLiteral("is_strategy")}).value_or(false);
    const QString name = strategy ? QStringLiteral("Strategy")
                                  : json::textOf(account, {QStringLiteral("accountTypeName")})
                                        .value_or(QStringLiteral("Standard"));
    // With neither an account number nor an id, the title ends in a bare " #".
    const QString number =
        json::textOf(account, {QStringLiteral("account_no")})
            .value_or(json::textOf(account, {QStringLiteral("id")}).value_or(QString()));
    return name + QStringLiteral(" #") + number;
}

// Whole-number division drops the rest: 119 seconds give "1m" and 90000 seconds give "1d". A time
// in the future yields negative seconds and falls under the first test.
QString timeAgo(const QDateTime& time, const QDateTime& now) {
    const qint64 seconds = time.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("now");
    if (seconds < 60 * 60)
        return QString::number(seconds / 60) + QLatin1Char('m');
    if (seconds < 24 * 60 * 60)
        return QString::number(seconds / 3600) + QLatin1Char('h');
    if (seconds < 7 * 24 * 60 * 60)
        return QString::number(seconds / 86400) + QLatin1Char('d');
    // Converted to local time first, so the day shown is the user's own even when the stamp is in
    // UTC.
    const QDate day = time.toLocalTime().date();
    return QString::number(day.month()) + QLatin1Char('/') + QString::number(day.day());
}

QDateTime inboxTime(const InboxItemRecord& item, const QDateTime& now) {
    const QJsonValue raw = item.value(QStringLiteral("time"));
    if (!raw.isString())
        return now;
    const QDateTime at = QDateTime::fromString(raw.toString(), Qt::ISODateWithMs);
    // Falling back to now makes timeAgo show "now" for an item without a readable stamp.
    return at.isValid() ? at : now;
}

int findInboxItem(const QList<InboxItemRecord>& items, const InboxItemRecord& shown) {
    static const QStringList keys{QStringLiteral("time"), QStringLiteral("title"),
                                  QStringLiteral("body"), QStringLiteral("type"),
                                  QStringLiteral("announcement_id")};
    for (int i = 0; i < items.size(); ++i) {
        // All five fields must agree, and a field missing from both items counts as equal. Of
        // several identical items the first is returned.
        const bool same = std::all_of(keys.begin(), keys.end(), [&](const QString& key) {
            return items[i].value(key) == shown.value(key);
        });
        if (same)
            return i;
    }
    return -1;
}

} // namespace markets
