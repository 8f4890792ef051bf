#pragma once

// What the wallet's transaction history derives from the back end's transaction records, apart
// from any widget: the type pills, the date range, and the texts, icon and tones of a card.
// Every unreadable value falls back to a default, so a card never fails on odd data.

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace wallet {

// The pills, in order.
enum TransactionTab { txAll = 0, txDeposits, txWithdrawals, txTransfers, txCommission };
const QStringList& transactionTabLabels();

// "type" as text (empty when absent), upper-cased: "All" passes everything, "Deposits" needs
// DEPOSIT in it, "Withdrawals" WITHDRAW, "Transfers" TRANSFER, "Commission" exactly
// IB_COMMISSION.
bool passesTab(const QJsonObject& transaction, int tab);

// The picked days: from local midnight of the first to 23:59:59 of the last, local time. The end
// is taken from the local midnight after the last day, so a day of 23 or 25 hours keeps all of
// its hours.
struct DaySpan {
    QDate first;
    QDate last;
    bool operator==(const DaySpan&) const = default;
};
QDateTime spanStart(const DaySpan& span);
QDateTime spanEnd(const DaySpan& span);

// A transaction without a readable "created_at" passes every range.
bool passesRange(const QJsonObject& transaction, const std::optional<DaySpan>& span);

// The transactions that pass both the pill and the range, in their order.
QJsonArray filterTransactions(const QJsonArray& transactions, int tab,
                              const std::optional<DaySpan>& span);

enum class TxIcon { arrowDown, arrowUp, swap, question };
// Which of the theme's colours (or the fixed orange of a pending status) a part shows in.
enum class TxTone { positive, negative, info, textPrimary, textSecondary, pending };

struct TransactionCard {
    QString title;
    TxIcon icon = TxIcon::question;
    TxTone iconTone = TxTone::textSecondary;
    QString subtitle;
    QString date;   // "Mar 05, 14:30" in local time, "-" when unreadable
    QString amount; // "+$100.00" incoming, "$25.00" outgoing
    TxTone amountTone = TxTone::positive;
    QString status; // as received, "Completed" when absent
    TxTone statusTone = TxTone::positive;
};

TransactionCard transactionCard(const QJsonObject& transaction);

// The subtitle alone: a plain "description", else "meta"'s description, else the description or
// type inside a JSON "description", else "Transaction".
QString transactionSubtitle(const QJsonObject& transaction);
// Orange for PENDING in any case, negative for FAILED in any case, positive for the rest.
TxTone statusTone(const QString& status);

} // namespace wallet
