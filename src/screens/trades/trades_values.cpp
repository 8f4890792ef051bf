/*
 * Reads loosely typed account and position records into the figures, order and texts of a trades
 * view. The readers at the top turn JSON values into numbers or text, and the later functions
 * build on them. Money travels as std::optional<double>, where an empty value means unknown, and
 * the formatters at the end show it as a dash. resolveAccount() yields the record that
 * computeFigures() can take as its account. The functions keep no state between calls, so each
 * result depends on the arguments and the helpers called.
 */
#include "screens/trades/trades_values.h"

#include "app/translations.h"
#include "screens/trades/trade_symbols.h"
#include "services/json_util.h"
#include "widgets/money_text.h"

#include <algorithm>
#include <limits>

namespace trades_tab {

namespace {

// A missing flag, or one that does not read as a boolean, counts as false, so an account with an
// odd "archived" value stays in the list.
bool isTrue(const QJsonObject& record, const char* key) {
    return json::boolOf(record, {QString::fromLatin1(key)}).value_or(false);
}

// An unknown figure orders below every known one.
int compareNumbers(std::optional<double> a, std::optional<double> b) {
    // This leans on std::optional's own comparison, where an empty value is less than any held one
    // and two empty ones are equal. So unknown sorts below -500, and two unknown figures compare
    // as 0.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Each figure may lie within the money bound while their sum does not, so sums are tested again
// here and become unknown instead of being shown.
std::optional<double> boundedMoney(double sum) {
    return json::isMoney(sum) ? std::optional<double>(sum) : std::nullopt;
}

// The sum of figures that may be unknown: unknown when any is.
std::optional<double> sumOf(std::initializer_list<std::optional<double>> figures) {
    double sum = 0;
    for (const auto& figure : figures) {
        if (!figure)
            return std::nullopt;
        sum += *figure;
    }
    return boundedMoney(sum);
}

} // namespace

double d(const QJsonValue& value) {
    return json::toNumber(value).value_or(0.0);
}

qint64 i(const QJsonValue& value) {
    return json::toInteger(value).value_or(0);
}

QString s(const QJsonValue& value, const QString& fallback) {
    if (!json::isPresent(value))
        return fallback;
    return json::toText(value).value_or(fallback);
}

// An absent value returns 0 before toMoney() is asked, which keeps "not sent" apart from "sent but
// unreadable". Callers that add value_or(0) give up that difference on purpose for totals.
std::optional<double> moneyFigure(const QJsonValue& value) {
    if (!json::isPresent(value))
        return 0.0;
    return json::toMoney(value);
}

double priceFigure(const QJsonValue& value) {
    return json::toPrice(value).value_or(0);
}

double volumeFigure(const QJsonValue& value) {
    return json::toVolume(value).value_or(0);
}

// Picks the account in two steps: first from the list, which sets label, id and record, then by
// laying the snapshot's figures over that record. With no usable list the label stays the prompt
// and shownId stays 0.
ShownAccount resolveAccount(const std::optional<QJsonArray>& accounts, qint64 selectedId,
                            const std::optional<OverviewSnapshotRecord>& snapshot) {
    ShownAccount shown;
    shown.label = i18n::tr("select_account");

    if (accounts && !accounts->isEmpty()) {
        QList<QJsonObject> trading;
        for (const QJsonValue& v : *accounts) {
            const QJsonObject a = v.toObject();
            if (s(a.value(QStringLiteral("type"))) == QLatin1String("wallet") ||
                isTrue(a, "archived"))
                continue;
            trading << a;
        }
        // The highest balance comes first, because the first entry is the fallback account. A
        // balance that does not read counts as 0, and the stable sort keeps list order among equal
        // balances.
        std::stable_sort(trading.begin(), trading.end(),
                         [](const QJsonObject& a, const QJsonObject& b) {
                             return json::toMoney(a.value(QStringLiteral("balance"))).value_or(0) >
                                    json::toMoney(b.value(QStringLiteral("balance"))).value_or(0);
                         });
        if (!trading.isEmpty()) {
            const auto idOf = [](const QJsonObject& a) { return i(a.value(QStringLiteral("id"))); };
            // An id that does not read becomes 0, so a selectedId of 0 must not be looked up: it
            // would match such a record.
            const bool selectedIsTrading =
                selectedId != 0 &&
                std::any_of(trading.cbegin(), trading.cend(),
                            [&](const QJsonObject& a) { return idOf(a) == selectedId; });
            // If 7 is selected but the list holds just 3 and 5, with 3 the richer, shownId becomes
            // 3 and choose becomes true further down.
            shown.shownId = selectedIsTrading ? selectedId : idOf(trading.first());
            shown.record = trading.first();
            for (const QJsonObject& a : trading) {
                if (idOf(a) == shown.shownId) {
                    shown.record = a;
                    break;
                }
            }
            const QJsonObject& r = shown.record;
            QString name = QStringLiteral("Account");
            const QString typeName = s(r.value(QStringLiteral("accountTypeName")));
            if (isTrue(r, "is_strategy"))
                name = QStringLiteral("Strategy");
            else if (!typeName.isEmpty())
                name = typeName;
            // The account number falls back to the text of the id when it is absent or does not
            // read as text.
            const QString number =
                s(r.value(QStringLiteral("account_no")), s(r.value(QStringLiteral("id"))));
            shown.label = name + QStringLiteral(" #") + number;
            shown.choose = selectedId != shown.shownId;
        }
    }

    if (snapshot && !snapshot->account.isEmpty()) {
        const QJsonValue id = snapshot->account.value(QStringLiteral("id"));
        // The id inside the snapshot's account map wins over the snapshot's own accountId, which
        // serves when the map has none.
        const qint64 accountId = json::isPresent(id) ? i(id) : snapshot->accountId;
        // Laid over a copy: the accounts list keeps its own figures for its other readers.
        if (accountId == selectedId) {
            // Merges key by key: a key the snapshot carries replaces the list's value, the others
            // stay. This runs without an accounts list too, so the record can hold figures while
            // shownId is still 0.
            for (auto it = snapshot->account.begin(); it != snapshot->account.end(); ++it)
                shown.record.insert(it.key(), it.value());
        }
    }
    return shown;
}

// Adds up the positions once, derives equity, margin and level from the totals, and then lets the
// account's own figures take precedence over those estimates.
Figures computeFigures(const QJsonObject& account, const QJsonArray& positions,
                       const QuoteMap& quotes) {
    const auto value = [&account](const char* key) {
        return account.value(QString::fromLatin1(key));
    };
    Figures f;
    f.balance = moneyFigure(value("balance"));
    f.credit = moneyFigure(value("credit"));
    f.bonus = moneyFigure(value("bonus"));
    f.leverage = i(value("leverage"));

    double pnl = 0;
    double swaps = 0;
    double commissions = 0;
    std::optional<double> estimatedMargin = 0.0;
    for (const QJsonValue& v : positions) {
        const QJsonObject p = v.toObject();
        const auto field = [&p](const char* key) { return p.value(QString::fromLatin1(key)); };
        pnl += moneyFigure(field("profit")).value_or(0);
        // An absent key reads 0, so a position may carry its swap under either key. The commission
        // below works the same way.
        swaps += moneyFigure(field("swap")).value_or(0) + moneyFigure(field("swaps")).value_or(0);
        commissions +=
            moneyFigure(field("commission")).value_or(0) + moneyFigure(field("comm")).value_or(0);
        // Leverage below 1 skips the estimate, which then stays at 0, and keeps the division below
        // away from zero. Once the estimate is unknown it stays so for the remaining positions.
        if (f.leverage >= 1 && estimatedMargin) {
            const QString symbol = s(field("symbol"));
            const double lots = volumeFigure(field("volume_lots"));
            const double price = priceFigure(field("open_price"));
            // A position of unknown size or price leaves the margin unknown, not smaller.
            if (lots <= 0 || price <= 0) {
                estimatedMargin.reset();
                // Skips just the margin steps: profit, swap and commission of this position are
                // already in the totals.
                continue;
            }
            // With a contract size of 100000, 0.5 lots at 1.2 and leverage 100 need 0.5 * 100000 *
            // 1.2 / 100 = 600, still in the symbol's own currency until inUsd() converts it.
            const double margin =
                lots * trade_symbols::contractSize(symbol) * price / double(f.leverage);
            const auto usd = trade_symbols::inUsd(margin, symbol, quotes);
            estimatedMargin = usd ? boundedMoney(*estimatedMargin + *usd) : std::nullopt;
        }
    }
    f.floatingPnl = boundedMoney(pnl);
    // Bonus is not part of this sum. A balance of 1000, credit 50, profit -20, swaps -3 and
    // commissions -7 give 1020.
    const std::optional<double> estimatedEquity =
        sumOf({f.balance, f.credit, f.floatingPnl, boundedMoney(swaps), boundedMoney(commissions)});
    std::optional<double> estimatedLevel;
    // Equity 1200 on margin 600 gives 200. A margin of 0 gives 0 instead of a division by zero,
    // and marginLevelText() writes that as "∞".
    if (estimatedMargin && estimatedEquity)
        estimatedLevel = *estimatedMargin > 0 ? *estimatedEquity / *estimatedMargin * 100 : 0.0;

    // The server's own figure when it sent a usable one; one it sent beyond the bound is unknown
    // rather than replaced by an estimate the user would take for the server's.
    const auto serverOr = [&](const char* key, auto usable, std::optional<double> estimate) {
        const QJsonValue v = value(key);
        const std::optional<double> figure = moneyFigure(v);
        if (!figure)
            return std::optional<double>();
        // An absent figure arrives here as 0, fails each of the `usable` tests below, and so gives
        // way to the estimate.
        return usable(*figure) ? figure : estimate;
    };
    const auto positive = [](double x) { return x > 0; };
    f.margin = serverOr("margin", positive, estimatedMargin);
    // Free margin may be negative, so here just 0 gives way to the estimate, while the other three
    // figures must be above 0.
    f.freeMargin = serverOr(
        "free_margin", [](double x) { return x != 0; },
        estimatedMargin && estimatedEquity ? boundedMoney(*estimatedEquity - *estimatedMargin)
                                           : std::nullopt);
    f.marginLevel = serverOr("margin_level", positive, estimatedLevel);
    f.equity = serverOr("equity", positive, estimatedEquity);
    return f;
}

QList<QJsonObject> sortedPositions(const QJsonArray& positions, const QString& key,
                                   bool ascending) {
    QList<QJsonObject> list;
    list.reserve(positions.size());
    for (const QJsonValue& v : positions)
        list << v.toObject();
    const auto compare = [&key](const QJsonObject& a, const QJsonObject& b) {
        const auto field = [](const QJsonObject& o, const char* k) {
            return o.value(QString::fromLatin1(k));
        };
        if (key == QLatin1String("profit"))
            return compareNumbers(moneyFigure(field(a, "profit")), moneyFigure(field(b, "profit")));
        if (key == QLatin1String("name"))
            return QString::compare(s(field(a, "symbol")), s(field(b, "symbol")));
        if (key == QLatin1String("size"))
            return compareNumbers(volumeFigure(field(a, "volume_lots")),
                                  volumeFigure(field(b, "volume_lots")));
        // Times are compared as text, so they follow the calendar only as far as their format
        // sorts that way.
        return QString::compare(s(field(a, "open_time")), s(field(b, "open_time")));
    };
    std::stable_sort(list.begin(), list.end(), [&](const QJsonObject& a, const QJsonObject& b) {
        const int c = compare(a, b);
        // Descending order flips the test instead of reversing the list, so positions that compare
        // equal keep their incoming order in both directions.
        return ascending ? c < 0 : c > 0;
    });
    return list;
}

Summary summarize(const QList<QJsonObject>& positions) {
    Summary sum;
    sum.count = int(positions.size());
    // Starting from the infinities makes the first known profit both best and worst, even a lone
    // -5. With no known profit the summary keeps its zeros and empty symbols.
    double best = -std::numeric_limits<double>::infinity();
    double worst = std::numeric_limits<double>::infinity();
    for (const QJsonObject& p : positions) {
        sum.lots += volumeFigure(p.value(QStringLiteral("volume_lots")));
        const std::optional<double> known = moneyFigure(p.value(QStringLiteral("profit")));
        // Such a position still counts in `count` and `lots`, which were updated before this test.
        if (!known)
            continue;
        const double profit = *known;
        const QString symbol = s(p.value(QStringLiteral("symbol")));
        if (profit > best) {
            best = profit;
            sum.bestProfit = profit;
            sum.bestSymbol = symbol;
        }
        if (profit < worst) {
            worst = profit;
            sum.worstProfit = profit;
            sum.worstSymbol = symbol;
        }
    }
    return sum;
}

QString money(std::optional<double> value) {
    // A loss that rounds to nothing shows no minus.
    QString text = ui_kit::moneyText(value);
    if (text == QLatin1String("$-0.00"))
        text = QStringLiteral("$0.00");
    return text;
}

QString signedMoney(std::optional<double> value) {
    if (!value)
        return QStringLiteral("—");
    // Going through money() first means -0.003 arrives as "$0.00" and gets a plus, not a minus.
    const QString text = money(value);
    return text.startsWith(QLatin1String("$-")) ? text : QStringLiteral("+") + text;
}

QString marginLevelText(const std::optional<double>& level) {
    if (!level)
        return QStringLiteral("—");
    // The text is rounded but the tone is not: 150.4 reads "150%" yet already takes the positive
    // tone in marginLevelTone().
    if (*level > 0)
        return QString::number(*level, 'f', 0) + QStringLiteral("%");
    return QStringLiteral("∞");
}

Tone marginLevelTone(const std::optional<double>& level) {
    if (!level || *level == 0)
        return Tone::secondary;
    if (*level > 0 && *level <= 150)
        return Tone::negative;
    return Tone::positive;
}

} // namespace trades_tab
