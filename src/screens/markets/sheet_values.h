#pragma once

// What the markets tab's sheets decide without widgets: the search over the catalogue, the
// favourites editor's suggestions and moves, the account switch's list and row titles, and the
// inbox's age texts and the look-up of a shown item. The sheets and the tests read the same
// answers.

#include "services/notification_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace markets {

// The most rows the search lists.
inline constexpr int maxSearchResults = 12;

// Catalogue symbols, in catalogue order, whose symbol or upper-cased display name contains the
// upper-cased `text`; at most the first twelve, none for an empty text.
QStringList searchResults(const QString& text);

// Catalogue symbols, in catalogue order, that are not favourites and whose symbol contains the
// upper-cased `text` (names are not searched); none for an empty text.
QStringList favoriteSuggestions(const QString& text, const QStringList& favorites);

// `favorites` with the symbol at `oldIndex` moved to `newIndex`, where `newIndex` counts the
// places before the symbol is taken out (so a move to the end reports the list's length). An
// index outside the list leaves it unchanged.
QStringList movedFavorite(const QStringList& favorites, int oldIndex, int newIndex);

// The trading accounts of a user's account list: no wallets and nothing archived, the highest
// balance first (equal balances keep their order).
QList<QJsonObject> switchableAccounts(const QJsonArray& accounts);
// "Strategy", else the type name, else "Standard"; then " #" and the account number (else the
// id).
QString accountSwitchTitle(const QJsonObject& account);
// The balance as a money amount, 0 when absent, unreadable or beyond the money bound (it orders
// the list; what is shown is accountBalanceText).
double accountBalance(const QJsonObject& account);
// "$" and the balance with 2 decimals; "—" when it is absent, unreadable or beyond the bound.
QString accountBalanceText(const QJsonObject& account);

// The short age of an inbox item stamped `time`, seen at `now`: "now" below a minute (or in the
// future), then whole minutes "m", hours "h" and days "d" below a week, then month/day.
QString timeAgo(const QDateTime& time, const QDateTime& now);
// An item's "time" as an instant, or `now` when it is missing or does not read.
QDateTime inboxTime(const InboxItemRecord& item, const QDateTime& now);

// Where the inbox holds the item a card shows, matched by its time, title, body, type and
// announcement id (the position the card was built at may have moved since); -1 when it is
// gone.
int findInboxItem(const QList<InboxItemRecord>& items, const InboxItemRecord& shown);

} // namespace markets
