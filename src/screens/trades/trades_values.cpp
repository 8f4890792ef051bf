#include "screens/trades/trades_values.h"

#include "app/translations.h"
#include "screens/trades/trade_symbols.h"
#include "services/json_util.h"

#include <algorithm>
#include <limits>

namespace trades_tab {

namespace {

bool isTrue(const QJsonObject& record, const char* key) {
    return json::boolOf(record, {QString::fromLatin1(key)}).value_or(false);
}

// A figure of 2 decimals without a minus for a value that rounds to 0.
QString fixed2(double value) {
    QString text = QString::number(value, 'f', 2);
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

int compareNumbers(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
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
        std::stable_sort(trading.begin(), trading.end(),
                         [](const QJsonObject& a, const QJsonObject& b) {
                             return d(a.value(QStringLiteral("balance"))) >
                                    d(b.value(QStringLiteral("balance")));
                         });
        if (!trading.isEmpty()) {
            const auto idOf = [](const QJsonObject& a) { return i(a.value(QStringLiteral("id"))); };
            const bool selectedIsTrading =
                selectedId != 0 &&
                std::any_of(trading.cbegin(), trading.cend(),
                            [&](const QJsonObject& a) { return idOf(a) == selectedId; });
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
            const QString number =
                s(r.value(QStringLiteral("account_no")), s(r.value(QStringLiteral("id"))));
            shown.label = name + QStringLiteral(" #") + number;
            shown.choose = selectedId != shown.shownId;
        }
    }

    if (snapshot && !snapshot->account.isEmpty()) {
        const QJsonValue id = snapshot->account.value(QStringLiteral("id"));
        const qint64 accountId = json::isPresent(id) ? i(id) : snapshot->accountId;
        // Laid over a copy: the accounts list keeps its own figures for its other readers.
        if (accountId == selectedId) {
            for (auto it = snapshot->account.begin(); it != snapshot->account.end(); ++it)
                shown.record.insert(it.key(), it.value());
        }
    }
    return shown;
}

Figures computeFigures(const QJsonObject& account, const QJsonArray& positions,
                       const QuoteMap& quotes) {
    const auto value = [&account](const char* key) {
        return account.value(QString::fromLatin1(key));
    };
    Figures f;
    f.balance = d(value("balance"));
    f.credit = d(value("credit"));
    f.bonus = d(value("bonus"));
    f.leverage = i(value("leverage"));

    double swaps = 0;
    double commissions = 0;
    std::optional<double> estimatedMargin = 0.0;
    for (const QJsonValue& v : positions) {
        const QJsonObject p = v.toObject();
        const auto field = [&p](const char* key) { return p.value(QString::fromLatin1(key)); };
        f.floatingPnl += d(field("profit"));
        swaps += d(field("swap")) + d(field("swaps"));
        commissions += d(field("commission")) + d(field("comm"));
        if (f.leverage >= 1 && estimatedMargin) {
            const QString symbol = s(field("symbol"));
            const double margin = d(field("volume_lots")) * trade_symbols::contractSize(symbol) *
                                  d(field("open_price")) / double(f.leverage);
            const auto usd = trade_symbols::inUsd(margin, symbol, quotes);
            estimatedMargin = usd ? std::optional<double>(*estimatedMargin + *usd) : std::nullopt;
        }
    }
    const double estimatedEquity = f.balance + f.credit + f.floatingPnl + swaps + commissions;
    std::optional<double> estimatedLevel;
    if (estimatedMargin)
        estimatedLevel = *estimatedMargin > 0 ? estimatedEquity / *estimatedMargin * 100 : 0.0;

    const double margin = d(value("margin"));
    f.margin = margin > 0 ? std::optional<double>(margin) : estimatedMargin;
    const double freeMargin = d(value("free_margin"));
    if (freeMargin != 0)
        f.freeMargin = freeMargin;
    else if (estimatedMargin)
        f.freeMargin = estimatedEquity - *estimatedMargin;
    const double level = d(value("margin_level"));
    f.marginLevel = level > 0 ? std::optional<double>(level) : estimatedLevel;
    const double equity = d(value("equity"));
    f.equity = equity > 0 ? equity : estimatedEquity;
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
            return compareNumbers(d(field(a, "profit")), d(field(b, "profit")));
        if (key == QLatin1String("name"))
            return QString::compare(s(field(a, "symbol")), s(field(b, "symbol")));
        if (key == QLatin1String("size"))
            return compareNumbers(d(field(a, "volume_lots")), d(field(b, "volume_lots")));
        return QString::compare(s(field(a, "open_time")), s(field(b, "open_time")));
    };
    std::stable_sort(list.begin(), list.end(), [&](const QJsonObject& a, const QJsonObject& b) {
        const int c = compare(a, b);
        return ascending ? c < 0 : c > 0;
    });
    return list;
}

Summary summarize(const QList<QJsonObject>& positions) {
    Summary sum;
    sum.count = int(positions.size());
    double best = -std::numeric_limits<double>::infinity();
    double worst = std::numeric_limits<double>::infinity();
    for (const QJsonObject& p : positions) {
        sum.lots += d(p.value(QStringLiteral("volume_lots")));
        const double profit = d(p.value(QStringLiteral("profit")));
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

QString money(double value) {
    return QStringLiteral("$") + fixed2(value);
}

QString signedMoney(double value) {
    const QString text = money(value);
    return text.startsWith(QLatin1String("$-")) ? text : QStringLiteral("+") + text;
}

QString marginLevelText(const std::optional<double>& level) {
    if (!level)
        return QStringLiteral("—");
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
