/*
 * Turns the raw JSON of a transaction into what the history shows: whether it belongs under a pill
 * and in a date range, and the finished texts, icon and tones of its card. filterTransactions
 * joins passesTab and passesRange for each entry, while transactionCard fills one card and leaves
 * the subtitle and the status tone to their own functions. Both paths read the creation time
 * through the same helper, so a time that can't be read passes the range and shows as a dash. Only
 * the constant label list outlives a call.
 */
#include "screens/wallet/wallet_history_values.h"

#include "screens/history/history_values.h"
#include "screens/wallet/wallet_accounts.h"
#include "services/json_util.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace wallet {

namespace {

QString upperType(const QJsonObject& transaction) {
    return textOf(transaction.value(QLatin1String("type"))).value_or(QString()).toUpper();
}

std::optional<QDateTime> txCreatedAt(const QJsonObject& transaction) {
    const QJsonValue value = transaction.value(QLatin1String("created_at"));
    // Only text is parsed. A numeric timestamp counts as unreadable, just like a missing one.
    if (!value.isString())
        return std::nullopt;
    return history_tab::parseIsoTime(value.toString());
}

// A map as it came, or a text that decodes to a JSON object.
std::optional<QJsonObject> objectIn(const QJsonValue& value) {
    if (value.isObject())
        return value.toObject();
    if (!value.isString())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
    // An array such as "[1]" parses without an error, so the object check is needed besides the
    // error check.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// No conversion takes place: a number, a map or a missing key gives the fallback, while a string
// is returned as it is, even when empty.
QString txTextOr(const QJsonValue& value, const QString& fallback) {
    return value.isString() ? value.toString() : fallback;
}

std::optional<double> amountOfTransaction(const QJsonObject& transaction) {
    return json::toMoney(transaction.value(QLatin1String("amount")));
}

} // namespace

const QStringList& transactionTabLabels() {
    // The position of a label is its TransactionTab value, so both orders must change together:
    // txTransfers is 3 and labels[3] is "Transfers".
    static const QStringList labels{QStringLiteral("All"), QStringLiteral("Deposits"),
                                    QStringLiteral("Withdrawals"), QStringLiteral("Transfers"),
                                    QStringLiteral("Commission")};
    return labels;
}

bool passesTab(const QJsonObject& transaction, int tab) {
    const QString type = upperType(transaction);
    switch (tab) {
    case txDeposits:
        return type.contains(QLatin1String("DEPOSIT"));
    case txWithdrawals:
        return type.contains(QLatin1String("WITHDRAW"));
    case txTransfers:
        return type.contains(QLatin1String("TRANSFER"));
    case txCommission:
        return type == QLatin1String("IB_COMMISSION");
    // txAll lands here, and so does a number outside the enum, so an unknown tab hides nothing.
    default:
        return true;
    }
}

QDateTime spanStart(const DaySpan& span) {
    return QDateTime(span.first, QTime(0, 0), Qt::LocalTime);
}

QDateTime spanEnd(const DaySpan& span) {
    return QDateTime(span.last.addDays(1), QTime(0, 0), Qt::LocalTime).addSecs(-1);
}

bool passesRange(const QJsonObject& transaction, const std::optional<DaySpan>& span) {
    if (!span)
        return true;
    const std::optional<QDateTime> at = txCreatedAt(transaction);
    if (!at)
        return true;
    // Both ends count as inside. QDateTime compares moments in time, so a "created_at" given in
    // UTC can be held against the local bounds without converting it first.
    return *at >= spanStart(*span) && *at <= spanEnd(*span);
}

QJsonArray filterTransactions(const QJsonArray& transactions, int tab,
                              const std::optional<DaySpan>& span) {
    QJsonArray kept;
    for (const QJsonValue& value : transactions) {
        // An entry that isn't an object becomes an empty one here: no type and no time. It
        // therefore stays under "All" whatever the span, and drops out under the four typed pills.
        const QJsonObject transaction = value.toObject();
        if (passesTab(transaction, tab) && passesRange(transaction, span))
            kept.append(value);
    }
    return kept;
}

QString transactionSubtitle(const QJsonObject& transaction) {
    const QString fallback = QStringLiteral("Transaction");
    const QJsonValue description = transaction.value(QLatin1String("description"));
    const std::optional<QString> described =
        json::isPresent(description) ? textOf(description) : std::nullopt;
    if (described) {
        const QString trimmed = described->trimmed();
        // Trimming serves the test alone; the text is returned with its own spaces. A blank
        // description, or one that starts with a brace, goes on to the steps below.
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('{')))
            return *described;
    }
    const QJsonValue meta = transaction.value(QLatin1String("meta"));
    // A present "meta" settles the result, even when it holds nothing usable. With "meta" as "abc"
    // and a description of {"type":"BONUS"}, the subtitle is "Transaction", not "BONUS".
    if (json::isPresent(meta)) {
        const std::optional<QJsonObject> inMeta = objectIn(meta);
        return inMeta ? txTextOr(inMeta->value(QLatin1String("description")), fallback) : fallback;
    }
    // A description held as a map counts as one in JSON form.
    const bool jsonDescription =
        description.isObject() || (described && described->trimmed().startsWith(QLatin1Char('{')));
    if (jsonDescription) {
        // If the description is not a map, jsonDescription can only be true because described
        // holds a text, so reading it here needs no further check.
        const std::optional<QJsonObject> inner =
            objectIn(description.isObject() ? description : QJsonValue(described->trimmed()));
        if (!inner)
            return fallback;
        // The presence of the key decides, not its value: {"type":"BONUS"} gives "BONUS", but
        // {"description":null,"type":"BONUS"} gives the fallback.
        const QJsonValue found = inner->contains(QLatin1String("description"))
                                     ? inner->value(QLatin1String("description"))
                                     : inner->value(QLatin1String("type"));
        return txTextOr(found, fallback);
    }
    return fallback;
}

TxTone statusTone(const QString& status) {
    const QString upper = status.toUpper();
    if (upper == QLatin1String("PENDING"))
        return TxTone::pending;
    if (upper == QLatin1String("FAILED"))
        return TxTone::negative;
    return TxTone::positive;
}

TransactionCard transactionCard(const QJsonObject& transaction) {
    TransactionCard card;
    const QString kind = textOf(transaction.value(QLatin1String("type")))
                             .value_or(QStringLiteral("UNKNOWN"))
                             .toUpper();
    const std::optional<double> amount = amountOfTransaction(transaction);
    const QJsonValue direction = transaction.value(QLatin1String("direction"));
    // Either sign of an outgoing transaction is enough: the direction "OUT", in exactly that case,
    // or an amount below zero. A missing amount counts as 0 here, so without "OUT" it is incoming.
    const bool incoming = !(direction.isString() && direction.toString() == QLatin1String("OUT")) &&
                          amount.value_or(0) >= 0;

    // Deposit and withdraw need the whole type to match, transfer only a part of it. IB_COMMISSION
    // and a missing type, read as UNKNOWN, both reach the last branch.
    if (kind == QLatin1String("DEPOSIT")) {
        card.title = QStringLiteral("Deposit");
        card.icon = TxIcon::arrowDown;
        card.iconTone = TxTone::positive;
    } else if (kind == QLatin1String("WITHDRAW")) {
        card.title = QStringLiteral("Withdraw");
        card.icon = TxIcon::arrowUp;
        card.iconTone = TxTone::negative;
    } else if (kind.contains(QLatin1String("TRANSFER"))) {
        card.title = incoming ? QStringLiteral("Transfer In") : QStringLiteral("Transfer Out");
        card.icon = TxIcon::swap;
        card.iconTone = TxTone::info;
    } else {
        card.title = QStringLiteral("Transaction");
        card.icon = TxIcon::question;
        card.iconTone = TxTone::textSecondary;
    }
    card.subtitle = transactionSubtitle(transaction);
    const std::optional<QDateTime> at = txCreatedAt(transaction);
    // English month names whatever the system's language.
    card.date =
        at ? QLocale(QLocale::English).toString(at->toLocalTime(), QStringLiteral("MMM dd, HH:mm"))
           : QStringLiteral("-");
    // The sign comes from incoming and the digits from the absolute value, so -25 shows as
    // "$25.00" and 100 with no direction as "+$100.00". A missing amount shows a dash instead of a
    // zero.
    card.amount = amount ? (incoming ? QStringLiteral("+$") : QStringLiteral("$")) +
                               QString::number(std::abs(*amount), 'f', 2)
                         : QStringLiteral("—");
    card.amountTone = incoming ? TxTone::positive : TxTone::textPrimary;
    card.status =
        textOf(transaction.value(QLatin1String("status"))).value_or(QStringLiteral("Completed"));
    // Reads the status set just above, default included, so a transaction without one gets the
    // tone of "Completed", which is positive.
    card.statusTone = statusTone(card.status);
    return card;
}

} // namespace wallet
