/*
 * Turns the back end's loosely typed JSON into the values and texts that the rewards page shows,
 * and runs the page's load steps. The readers accept missing or oddly typed fields and replace
 * them with a default, so one bad field does not cost the whole section. Numbers that are
 * calculated with go through lenientNumber, while figures shown unchanged go through asSent. Apart
 * from runLoadSteps, which awaits its steps and logs failures, the functions work only from their
 * arguments and keep no state between calls beyond compiled patterns.
 */
#include "screens/programmes/rewards_values.h"

#include "services/json_util.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <exception>

namespace rewards {

namespace {

const QString kMoneySign = QStringLiteral("$");

// Rounds to the nearest dollar without thousands separators: 1234.6 becomes "1235".
QString wholeDollars(double value) {
    return QString::number(value, 'f', 0);
}

} // namespace

// A missing or unreadable value becomes 0, so a caller that must tell it from a real zero has to
// look at the JSON itself.
double lenientNumber(const QJsonValue& value) {
    return json::toNumber(value).value_or(0);
}

QString asSent(const QJsonValue& value, const QString& fallback) {
    return json::toText(value).value_or(fallback);
}

// Ignores case, so "Gold" and "GOLD" share a colour. A name outside the list gets white.
QColor tierColor(const QString& tierName) {
    const QString name = tierName.toLower();
    if (name == QLatin1String("bronze"))
        return QColor::fromRgba(0xFFCD7F32);
    if (name == QLatin1String("silver"))
        return QColor::fromRgba(0xFFC0C0C0);
    if (name == QLatin1String("gold"))
        return QColor::fromRgba(0xFFFFD700);
    if (name == QLatin1String("platinum"))
        return QColor::fromRgba(0xFFE5E4E2);
    if (name == QLatin1String("vip"))
        return QColor::fromRgba(0xFF8B00FF);
    return QColor::fromRgba(0xFFFFFFFF);
}

// Unlike tierColor this is case-sensitive, and any other word, an empty one included, gives the
// shield.
TierIcon tierIcon(const QString& word) {
    if (word == QLatin1String("star"))
        return TierIcon::star;
    if (word == QLatin1String("diamond"))
        return TierIcon::diamond;
    if (word == QLatin1String("crown"))
        return TierIcon::premium;
    return TierIcon::shield;
}

Header readHeader(const std::optional<QJsonObject>& status) {
    Header h;
    if (!status)
        return h;
    const QJsonObject& s = *status;
    // Each default is passed back in as its own fallback, so a missing field leaves what Header
    // started with.
    h.tierName = asSent(s.value(QLatin1String("tier_name")), h.tierName);
    h.icon = asSent(s.value(QLatin1String("icon")), h.icon);
    h.equity = lenientNumber(s.value(QLatin1String("total_equity")));
    h.currentMin = lenientNumber(s.value(QLatin1String("min_equity")));
    h.cashbackPct = asSent(s.value(QLatin1String("cashback_pct")));
    double nextMin = 0;
    const QJsonValue next = s.value(QLatin1String("next_tier"));
    if (next.isObject()) {
        const QJsonObject n = next.toObject();
        nextMin = lenientNumber(n.value(QLatin1String("min_equity")));
        const QJsonValue name = n.value(QLatin1String("name"));
        // A next tier without a name still counts for the progress and the amount needed below,
        // but next stays empty and the page then shows its top-tier line.
        if (json::isPresent(name))
            h.next = NextTier{asSent(name, QString()), nextMin};
    }
    // The strict comparison keeps the divisor above zero. The clamp covers an equity outside the
    // tier's range: below the current minimum gives 0, beyond the next one gives 1.
    if (next.isObject() && nextMin > h.currentMin)
        h.progress = std::clamp((h.equity - h.currentMin) / (nextMin - h.currentMin), 0.0, 1.0);
    // With the next tier at 5000, an equity of 1500 leaves 3500 and an equity of 6000 leaves 0,
    // never a negative amount.
    h.stillNeeded = nextMin > 0 ? std::max(0.0, nextMin - h.equity) : 0.0;
    return h;
}

QString equityLine(const QString& caption, double equity) {
    return caption + QStringLiteral(": $") + wholeDollars(equity);
}

QString stillNeededLine(const Header& header) {
    return kMoneySign + wholeDollars(header.stillNeeded) + QStringLiteral(" to ") +
           (header.next ? header.next->name : QString());
}

// Brings two record shapes into one: lots is filled only for cashback and pct only for a bonus,
// and the bonus flag tells historyTitle which of them to read.
QList<HistoryEntry> mergeHistory(const QJsonArray& cashback, const QJsonArray& bonus) {
    QList<HistoryEntry> out;
    out.reserve(cashback.size() + bonus.size());
    for (const QJsonValue& v : cashback) {
        const QJsonObject o = v.toObject();
        HistoryEntry e;
        e.amount = o.value(QLatin1String("amount"));
        e.lots = o.value(QLatin1String("lots"));
        e.tier = o.value(QLatin1String("tier_name"));
        e.date = asSent(o.value(QLatin1String("created_at")), QString());
        out.append(e);
    }
    for (const QJsonValue& v : bonus) {
        const QJsonObject o = v.toObject();
        HistoryEntry e;
        e.bonus = true;
        e.amount = o.value(QLatin1String("bonus_amount"));
        e.pct = o.value(QLatin1String("bonus_pct"));
        e.tier = o.value(QLatin1String("tier_name"));
        e.date = asSent(o.value(QLatin1String("created_at")), QString());
        out.append(e);
    }
    // Dates are compared as text, newest first. ISO text starts with the year, so this is also
    // time order as long as the entries share one format and offset. Equal dates keep their order,
    // cashback before bonus, and entries without a date come last.
    std::stable_sort(out.begin(), out.end(), [](const HistoryEntry& a, const HistoryEntry& b) {
        return QString::compare(a.date, b.date, Qt::CaseSensitive) > 0;
    });
    return out;
}

QString historyDate(const QString& text) {
    const QString t = text.trimmed();
    QDate date;
    // Ten characters is the length of a bare ISO date, which has no time or zone and so needs no
    // conversion.
    if (t.size() == 10) {
        date = QDate::fromString(t, Qt::ISODate);
    } else {
        // For example, 23:30 with an offset of -02:00 is 01:30 UTC and is shown as the following
        // day, while 23:30 without an offset keeps its own day.
        const QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (at.isValid())
            // A zone or an offset makes it an instant, read in UTC; otherwise the wall time as
            // written (never the local zone's reading of it).
            date = at.timeSpec() == Qt::LocalTime ? at.date() : at.toUTC().date();
    }
    // An unreadable date gives an empty text, and historySubtitle then ends after its bullet.
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1/%2/%3")
        .arg(date.day())
        .arg(date.month())
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

// Always two decimals: 12.5 becomes "+$12.50", and a missing amount becomes "+$0.00".
QString historyAmount(const QJsonValue& amount) {
    return QStringLiteral("+$") + QString::number(lenientNumber(amount), 'f', 2);
}

QString historyTitle(const HistoryEntry& e) {
    if (e.bonus)
        return QStringLiteral("Deposit Bonus \u2014 ") + asSent(e.pct, QString()) +
               QStringLiteral("%");
    return QStringLiteral("Cashback \u2014 ") + asSent(e.lots, QString()) + QStringLiteral(" lots");
}

QString historySubtitle(const HistoryEntry& e) {
    return asSent(e.tier, QString()) + QStringLiteral(" tier \u2022 ") + historyDate(e.date);
}

// The current time is passed in, so the result depends only on the arguments. With 36 hours to go,
// 129600000 ms / 86400000 gives 1 day; with 5 hours to go it gives 0 days, not ended.
ContestDays contestDays(const QJsonValue& endDate, const QDateTime& now) {
    QDateTime end;
    if (endDate.isString())
        end = QDateTime::fromString(endDate.toString().trimmed(), Qt::ISODateWithMs);
    // A missing or unreadable end date counts as this very moment, which makes left 0 and the
    // contest ended.
    if (!end.isValid())
        end = now;
    const qint64 left = now.msecsTo(end);
    // Whole days, the fraction dropped toward zero; a contest still running with less than a
    // day to go reads 0 days left rather than ended.
    return ContestDays{left / (86400LL * 1000), left <= 0};
}

Contest readContest(const QJsonObject& record) {
    Contest c;
    c.id = json::toInteger(record.value(QLatin1String("id")));
    c.title = asSent(record.value(QLatin1String("title")), QString());
    const QJsonValue description = record.value(QLatin1String("description"));
    if (json::isPresent(description))
        c.description = asSent(description, QString());
    // Only a JSON true counts as joined; the text "true" or the number 1 does not.
    c.joined = record.value(QLatin1String("joined")) == QJsonValue(true);
    c.participants = asSent(record.value(QLatin1String("participants")));
    c.type = asSent(record.value(QLatin1String("type")), c.type).toUpper();
    c.prizeChips = prizeChips(record.value(QLatin1String("prize_pool")));
    return c;
}

// Picks the prizes out with patterns instead of a JSON parser. Each run from "{" to the nearest
// "}" is one prize, so nested objects are not supported. Only quoted values are taken:
// {"place":1,"prize":"$500"} yields prize alone.
QList<QMap<QString, QString>> parsePrizeText(const QString& text) {
    static const QRegularExpression group(QStringLiteral("\\{.*?\\}"));
    static const QRegularExpression pair(QStringLiteral("\"(\\w+)\"\\s*:\\s*\"([^\"]*)\""));
    QString plain = text;
    // A text quoted twice carries \" where a once-quoted one has ".
    plain.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    QList<QMap<QString, QString>> out;
    auto groups = group.globalMatch(plain);
    while (groups.hasNext()) {
        const QString body = groups.next().captured(0);
        QMap<QString, QString> map;
        auto pairs = pair.globalMatch(body);
        while (pairs.hasNext()) {
            const auto m = pairs.next();
            map.insert(m.captured(1), m.captured(2));
        }
        // A group without any pair still adds an empty map, so the prizes after it keep their
        // places.
        out.append(map);
    }
    return out;
}

// Accepts a real array or a text that starts with "[" at its very first character; everything else
// gives an empty list. Prizes read from text have strings for all their values.
QJsonArray prizeList(const QJsonValue& prizePool) {
    try {
        if (prizePool.isArray())
            return prizePool.toArray();
        if (!prizePool.isString())
            return {};
        const QString text = prizePool.toString();
        if (!text.startsWith(QLatin1Char('[')))
            return {};
        QJsonArray out;
        for (const auto& map : parsePrizeText(text)) {
            QJsonObject o;
            for (auto it = map.begin(); it != map.end(); ++it)
                o.insert(it.key(), it.value());
            out.append(o);
        }
        return out;
    } catch (const std::exception&) {
        return {};
    }
}

// The place comes from the position in the list, not from a field of the record.
// [{"prize":"$500"},{"amount":"$200"}] gives "1st: $500" and "2nd: $200". The limit of 3 must
// match the size of places.
QStringList prizeChips(const QJsonValue& prizePool) {
    static const char* const places[] = {"1st", "2nd", "3rd"};
    const QJsonArray list = prizeList(prizePool);
    QStringList chips;
    for (int i = 0; i < list.size() && i < 3; ++i) {
        const QJsonObject prize = list.at(i).toObject();
        QJsonValue value = prize.value(QLatin1String("prize"));
        if (!json::isPresent(value))
            value = prize.value(QLatin1String("amount"));
        chips.append(QLatin1String(places[i]) + QStringLiteral(": ") + asSent(value, QString()));
    }
    return chips;
}

QList<LeaderRow> leaderRows(const QJsonArray& rows) {
    QList<LeaderRow> out;
    for (int i = 0; i < rows.size() && i < 10; ++i) {
        const QJsonObject r = rows.at(i).toObject();
        const QJsonValue rank = r.value(QLatin1String("rank"));
        LeaderRow row;
        // A row without a rank is numbered by its position, starting at 1, which is right only if
        // the rows arrive in order.
        row.rank = json::isPresent(rank) ? asSent(rank, QString()) : QString::number(i + 1);
        // Requires the number 1 from the back end: a rank sent as text, or one filled in from the
        // position, is not gold.
        row.gold = rank.isDouble() && rank.toDouble() == 1.0;
        row.name = asSent(r.value(QLatin1String("name")), QStringLiteral("User"));
        row.score =
            kMoneySign + QString::number(lenientNumber(r.value(QLatin1String("score"))), 'f', 2);
        row.me = r.value(QLatin1String("is_me")) == QJsonValue(true);
        out.append(row);
    }
    return out;
}

// The steps are taken by value so that they live in the coroutine's own frame across every wait. A
// step that throws is logged and the next one still runs; the result says only whether alive still
// exists, not whether the reads succeeded.
QCoro::Task<bool> runLoadSteps(QPointer<QObject> alive, std::vector<LoadStep> steps) {
    for (const LoadStep& step : steps) {
        try {
            co_await step.run();
        } catch (const std::exception& e) {
            qWarning().noquote() << QStringLiteral("[REWARDS] %1 err: %2")
                                        .arg(QLatin1String(step.name), QString::fromUtf8(e.what()));
        } catch (...) {
            qWarning().noquote()
                << QStringLiteral("[REWARDS] %1 err: unknown error").arg(QLatin1String(step.name));
        }
        // The owner can disappear while a step is awaited, so this is checked after each one. The
        // remaining requests are then not sent, and the caller must not touch its members.
        if (!alive)
            co_return false;
    }
    co_return true;
}

} // namespace rewards
