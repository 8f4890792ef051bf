#pragma once

// What the rewards page shows, read from the five rewards replies: the tier header, the merged
// reward history, a contest's days left and prizes, and the leaderboard rows. The back end is
// loose about types: numbers are read from a number or a numeric text (0 when unreadable), and
// the values the page shows "as sent" keep the text form the reply gave them.

#include <QColor>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace rewards {

// A number read from a number or a text holding one; 0 when absent or unreadable.
double lenientNumber(const QJsonValue& value);
// The value's text form (a number in its shortest form), `fallback` when absent or not a
// number, text or boolean.
QString asSent(const QJsonValue& value, const QString& fallback = QStringLiteral("0"));

// The tier's colour by its lower-cased name; white for a name outside the table.
QColor tierColor(const QString& tierName);

enum class TierIcon { shield, star, diamond, premium };
// The icon of an icon word, compared exactly; the shield for any other word.
TierIcon tierIcon(const QString& word);

struct NextTier {
    QString name;
    double minEquity = 0;
};

struct Header {
    QString tierName = QStringLiteral("Bronze");
    QString icon = QStringLiteral("shield");
    double equity = 0;
    double currentMin = 0;
    std::optional<NextTier> next; // only with a name
    QString cashbackPct = QStringLiteral("0");
    double progress = 1;    // 0..1 toward the next tier
    double stillNeeded = 0; // never below 0
};

Header readHeader(const std::optional<QJsonObject>& status);
// "Equity: $1250" with the translated caption given.
QString equityLine(const QString& caption, double equity);
// "$3500 to Gold".
QString stillNeededLine(const Header& header);

// One row of the History tab: a cashback or a deposit-bonus credit.
struct HistoryEntry {
    bool bonus = false;
    QJsonValue amount;
    QJsonValue lots; // cashback
    QJsonValue pct;  // bonus
    QJsonValue tier;
    QString date; // as sent; empty when absent
};

// Cashback entries then bonus entries, sorted by their date texts, newest (greatest) first.
QList<HistoryEntry> mergeHistory(const QJsonArray& cashback, const QJsonArray& bonus);
// "5/3/2025" from an ISO-8601 date or date-time, read in UTC when the text names a zone or an
// offset and as written otherwise; empty when it does not parse.
QString historyDate(const QString& text);
// "+$12.50".
QString historyAmount(const QJsonValue& amount);
QString historyTitle(const HistoryEntry& e);
// The tier and the date: "Gold tier • 5/3/2025".
QString historySubtitle(const HistoryEntry& e);

// Whole days left until a contest's end and whether it has ended. A contest without a readable
// end counts as ending now, so it shows as ended.
struct ContestDays {
    qint64 days = 0;
    bool ended = true;
};
ContestDays contestDays(const QJsonValue& endDate, const QDateTime& now);

// A contest card's reading of its record.
struct Contest {
    std::optional<qint64> id; // none when the "id" is not a whole number
    QString title;
    std::optional<QString> description;
    bool joined = false;
    QString participants = QStringLiteral("0");
    QString type = QStringLiteral("PNL");
    QStringList prizeChips; // at most three: "1st: $500"
};
Contest readContest(const QJsonObject& record);

// The prize-pool reader: text that was quoted once or twice, pulled apart brace group by brace
// group, keeping only pairs of quoted keys and quoted values.
QList<QMap<QString, QString>> parsePrizeText(const QString& text);
// The prize list of a "prize_pool": a list as it is, a text starting with "[" read as above,
// nothing for anything else.
QJsonArray prizeList(const QJsonValue& prizePool);
// The first three prizes as chip texts.
QStringList prizeChips(const QJsonValue& prizePool);

struct LeaderRow {
    QString rank;
    bool gold = false; // only for the number 1
    QString name;
    QString score; // "$" and two decimals
    bool me = false;
};
// The first ten rows.
QList<LeaderRow> leaderRows(const QJsonArray& rows);

// One read of the page's load. A step that throws is logged with its name and the next one
// runs; the loop stops early once `alive` is gone.
struct LoadStep {
    const char* name;
    std::function<QCoro::Task<>()> run;
};
// Runs the steps one after the other. Returns false when `alive` went away on the way.
QCoro::Task<bool> runLoadSteps(QPointer<QObject> alive, std::vector<LoadStep> steps);

} // namespace rewards
