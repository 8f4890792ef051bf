/*
 * Turns JSON records of positions, pending orders and accounts into typed rows, sums, account
 * figures and the texts that show them. ListRead::read() compares a new list with the earlier
 * rows, and TradeRows::read() then builds the new rows, taking over unchanged ones and adding up
 * totals on the way. accountFigures() works from those totals, followQuotes() and applyOverview()
 * adjust its result, and summaryCells() words it. The close-all groups come from the same rows
 * paired with live profit figures. The dialog checks turn typed text into values or an error
 * message.
 */
#include "screens/desktop/trades/trades_table_state.h"

#include "app/app_colors.h"
#include "screens/desktop/trades/symbol_specs.h"
#include "services/json_util.h"
#include "services/record_fields.h"
#include "services/records.h"
#include "widgets/money_text.h"
#include "widgets/typed_number.h"

#include <QCborArray>
#include <QCborMap>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>

namespace trades_table {

namespace {

const QString kBuy = QStringLiteral("BUY");
const QString kSell = QStringLiteral("SELL");

json::Keys one(const QString& key) {
    return {key};
}

} // namespace

// --- Lenient readers ------------------------------------------------------------------------

double number(const QJsonValue& value) {
    // A value that cannot be read becomes 0 here, so it drops out of a sum unnoticed. Where
    // missing and zero must differ, numberOrNone() or figure() is the one to use.
    return numberOrNone(value).value_or(0.0);
}

double number(const QJsonObject& record, const QString& key) {
    return figure(record, key).value_or(0.0);
}

std::optional<double> figure(const QJsonObject& record, const QString& key) {
    // The key alone decides which reader, and so which range check, applies: "sl" is read as a
    // price, "lots" as a volume, "swap" as money. A key in none of the three sets, such as
    // "leverage", is read as a plain number. The sets are static, so they are built once and not
    // per lookup.
    static const QSet<QString> prices{
        QStringLiteral("open_price"), QStringLiteral("entry_price"),   QStringLiteral("entryPrice"),
        QStringLiteral("price"),      QStringLiteral("current_price"), QStringLiteral("sl"),
        QStringLiteral("tp"),         QStringLiteral("bid"),           QStringLiteral("ask")};
    static const QSet<QString> volumes{QStringLiteral("volume_lots"), QStringLiteral("volume"),
                                       QStringLiteral("lots"), QStringLiteral("size")};
    static const QSet<QString> amounts{QStringLiteral("balance"), QStringLiteral("credit"),
                                       QStringLiteral("equity"),  QStringLiteral("margin"),
                                       QStringLiteral("profit"),  QStringLiteral("swap"),
                                       QStringLiteral("swaps"),   QStringLiteral("commission"),
                                       QStringLiteral("comm"),    QStringLiteral("free_margin")};
    if (prices.contains(key))
        return json::priceOf(record, one(key));
    if (volumes.contains(key))
        return json::volumeOf(record, one(key));
    if (amounts.contains(key))
        return json::moneyOf(record, one(key));
    return json::numberOf(record, one(key));
}

qint64 integer(const QJsonValue& value) {
    if (const auto whole = json::toInteger(value))
        return *whole;
    // "5002.0" and 5002.0 still name account 5002; anything fractional names none.
    const auto n = json::toNumber(value);
    // Below 9e15 a double still holds every whole number exactly, so the cast cannot change the
    // id. 5002.5 fails the floor test and gives 0, the same answer as for an unreadable value.
    if (n && std::floor(*n) == *n && std::abs(*n) < 9e15)
        return qint64(*n);
    return 0;
}

std::optional<double> numberOrNone(const QJsonValue& value) {
    return json::toNumber(value);
}

QString text(const QJsonObject& record, const QString& key) {
    return json::textOf(record, one(key)).value_or(QString());
}

QString idOf(const QJsonObject& record) {
    return json::idOf(record, one(QStringLiteral("id"))).value_or(QString());
}

std::optional<double> level(const QJsonObject& record, const QString& key) {
    return records::level(record, key);
}

QString sideOf(const QJsonObject& record) {
    // Upper case lets "buy" and "BUY" count as the same side in later comparisons.
    return text(record, QStringLiteral("side")).toUpper();
}

QString pendingType(const QJsonObject& order) {
    return json::textOf(order, {QStringLiteral("type"), QStringLiteral("order_type")})
        .value_or(QString());
}

double pendingEntry(const QJsonObject& order) {
    return records::pendingOrder::entryPrice(order).value_or(0.0);
}

// --- Texts ----------------------------------------------------------------------------------

QString money(double amount) {
    if (!json::isMoney(amount))
        return kDash;
    // -0.0 would read "$-0.00".
    return ui_kit::moneyText(amount + 0.0);
}

QString signedMoney(double amount) {
    if (!json::isMoney(amount))
        return kDash;
    // Adding 0.0 turns -0.0 into +0.0, so a zero cannot pick up a minus sign here either.
    return ui_kit::moneyText(amount + 0.0, ui_kit::MoneySign::plusFromZero);
}

QString price(double value, int digits) {
    if (!json::isPrice(value))
        return kDash;
    // Zeros are kept to the symbol's precision: 1.1 with 5 digits reads "1.10000". The clamp keeps
    // an odd digit count from a symbol's details within 0 to 10.
    return QString::number(value, 'f', std::clamp(digits, 0, 10));
}

QString lots(double value) {
    if (!json::isVolume(value))
        return kDash;
    return QString::number(value, 'f', 2);
}

QString orderTypeText(const QString& type) {
    // Makes "buy_limit" read "BUY LIMIT".
    QString out = type;
    out.replace(QLatin1Char('_'), QLatin1Char(' '));
    return out.toUpper();
}

QString shortDate(const QString& text) {
    if (text.isEmpty())
        return kDash;
    // The date part "yyyy-MM-dd" fills indexes 0 to 9, which puts the separator at index 10.
    QString iso = text.trimmed();
    // A blank between date and time is as good as a "T".
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(iso, Qt::ISODate);
    // The time is shown in the user's own zone. Qt takes a text without an offset as local time
    // already, so that one is not shifted.
    if (at.isValid())
        return at.toLocalTime().toString(QStringLiteral("MM/dd HH:mm"));
    if (text.size() <= 16)
        return text;
    // For a long text that is no ISO date, this keeps the eleven characters from index 5, the
    // place of "MM-dd HH:mm" in "yyyy-MM-dd HH:mm".
    return text.mid(5, 11);
}

// --- Rows ---------------------------------------------------------------------------------

namespace {

// The keys the rows read. Each record is walked once (`json::RecordFields`): a lookup of each
// key costs several hundred instructions, which with thousands of positions every poll was most
// of reading them.
enum RowField {
    fieldId,
    fieldSymbol,
    fieldSide,
    fieldVolumeLots,
    fieldSl,
    fieldTp,
    fieldOpenPrice,
    fieldSwap,
    fieldSwaps,
    fieldCommission,
    fieldComm,
    fieldProfit,
    fieldType,
    fieldOrderType,
    fieldEntryPrice,
    fieldEntryPriceCamel,
    fieldPrice,
    fieldCreatedAt,
    rowFieldCount
};

// Entry n is the key of RowField n, so both lists must change together and in the same order. A
// key left out at the end would still compile, as an empty name.
constexpr std::array<QLatin1StringView, rowFieldCount> kRowKeys{
    QLatin1StringView("id"),          QLatin1StringView("symbol"),
    QLatin1StringView("side"),        QLatin1StringView("volume_lots"),
    QLatin1StringView("sl"),          QLatin1StringView("tp"),
    QLatin1StringView("open_price"),  QLatin1StringView("swap"),
    QLatin1StringView("swaps"),       QLatin1StringView("commission"),
    QLatin1StringView("comm"),        QLatin1StringView("profit"),
    QLatin1StringView("type"),        QLatin1StringView("order_type"),
    QLatin1StringView("entry_price"), QLatin1StringView("entryPrice"),
    QLatin1StringView("price"),       QLatin1StringView("created_at")};

using RowValues = json::RecordValues<rowFieldCount>;

std::optional<QString> rowText(const RowValues& r, RowField field) {
    // Text is taken as it stands; a value of another type goes through the JSON conversion.
    if (auto text = r.textIfText(field))
        return text;
    return json::toText(r.at(field));
}

std::optional<QString> rowId(const RowValues& r, RowField field) {
    // An id may come as text or as a number, and each form has its own conversion to the text a
    // row keeps.
    if (const auto text = r.textIfText(field))
        return json::idFromText(*text);
    return json::toIdText(r.at(field));
}

QString sideText(const std::optional<QString>& text) {
    return text.value_or(QString()).toUpper();
}

QString symbolText(const std::optional<QString>& text) {
    return text.value_or(QString());
}

// The text of a field that comes again and again down a list (its few symbols, its sides),
// made once per list and shared by the rows that hold it.
QString repeatedText(json::RecentValues<QString>& met, const RowValues& r, RowField field,
                     QString (*shape)(const std::optional<QString>&)) {
    const auto& value = r.value(field);
    // Only real strings are remembered. A missing value or a number is shaped afresh each time,
    // without touching `met`.
    if (!value || value->type() != QCborValue::String)
        return shape(rowText(r, field));
    const QCborValue given = *value;
    if (const QString* text = met.find(given))
        return *text;
    // `shape` runs when the value is not among those remembered, so a list of many "buy" rows need
    // not upper-case the word for each of them.
    QString text = shape(given.toString());
    return met.add(given, std::move(text));
}

// Symbols and sides need separate memories because they are shaped differently: a side is stored
// in upper case, a symbol as sent. In a shared one, a text could come back in the other field's
// shape.
struct ListTexts {
    json::RecentValues<QString> symbols;
    json::RecentValues<QString> sides;
};

void readCommon(TradeRow& row, const RowValues& r, ListTexts& texts) {
    row.id = rowId(r, fieldId).value_or(QString());
    row.symbol = repeatedText(texts.symbols, r, fieldSymbol, symbolText);
    row.side = repeatedText(texts.sides, r, fieldSide, sideText);
    // A volume that cannot be read becomes 0, while the two levels below stay empty, so "no stop
    // loss" remains distinct from a number.
    row.volume = json::toVolume(r.at(fieldVolumeLots)).value_or(0.0);
    row.sl = json::toPrice(r.at(fieldSl));
    row.tp = json::toPrice(r.at(fieldTp));
}

TradeRow positionFrom(const RowValues& r, ListTexts& texts) {
    TradeRow row;
    readCommon(row, r, texts);
    // Each spelling of the key has its own field, and TradeRows::read() adds both to the same
    // total.
    row.swap = json::toMoney(r.at(fieldSwap)).value_or(0.0);
    row.swaps = json::toMoney(r.at(fieldSwaps)).value_or(0.0);
    row.commission = json::toMoney(r.at(fieldCommission)).value_or(0.0);
    row.comm = json::toMoney(r.at(fieldComm)).value_or(0.0);
    // Read as every live P/L reads a position. A figure that is sent but cannot be read (beyond
    // any account's range, not a number) makes the row's P/L no figure: it reads "—" and stays
    // out of the totals.
    const PnlBasis basis =
        pnlBasis(std::nullopt, r.at(fieldOpenPrice), r.at(fieldVolumeLots), r.at(fieldProfit));
    row.openPrice = basis.open;
    row.profit = basis.polled;
    row.outOfRange = basis.unreadable;
    return row;
}

TradeRow orderFrom(const RowValues& r, ListTexts& texts) {
    TradeRow row;
    readCommon(row, r, texts);
    row.type = json::toText(r.firstGiven({fieldType, fieldOrderType})).value_or(QString());
    // One value is picked among the four keys first and read as a price afterwards, so a picked
    // value that cannot be read gives 0 and no further key is tried.
    row.entry = json::toPrice(r.firstGiven({fieldEntryPrice, fieldEntryPriceCamel, fieldPrice,
                                            fieldOpenPrice}))
                    .value_or(0.0);
    row.createdAt = rowText(r, fieldCreatedAt).value_or(QString());
    return row;
}

TradeRow tradeRowFrom(TradeRows::Kind kind, const RowValues& values, ListTexts& texts) {
    return kind == TradeRows::Kind::positions ? positionFrom(values, texts)
                                              : orderFrom(values, texts);
}

// Wraps the record in a list of one, so a single row is read by the same code as a whole list.
// `symbolIndex` and `digits` are not filled in here, as they belong to a list and are set by
// TradeRows::read().
TradeRow readOne(TradeRows::Kind kind, const QJsonObject& record) {
    json::RecordFields<rowFieldCount> fields(kRowKeys);
    ListTexts texts;
    TradeRow row;
    RowValues::readList(QJsonArray{record}, fields, [&](qsizetype, const RowValues& values) {
        row = tradeRowFrom(kind, values, texts);
    });
    row.record = record;
    return row;
}

} // namespace

TradeRow readPosition(const QJsonObject& r) {
    return readOne(TradeRows::Kind::positions, r);
}

TradeRow readOrder(const QJsonObject& r) {
    return readOne(TradeRows::Kind::orders, r);
}

// Builds one row per record and the sums over them. `base` and `changed` are optional: with both
// given, a record not marked as changed takes its row from `base` at the same index, so the caller
// must have compared the lists position by position. The sums always start from zero, also for
// rows taken over.
std::shared_ptr<TradeRows> TradeRows::read(Kind kind, const QJsonArray& records,
                                           SymbolSpecTable& specs, const TradeRows* base,
                                           const std::vector<bool>* changed) {
    auto out = std::make_shared<TradeRows>();
    out->kind = kind;
    out->rows.reserve(size_t(records.size()));
    QHash<QString, int> symbolIndex;
    // A row depends on its record alone but for where its symbol stands in this list, which is
    // set here for every row, with the sums.
    const auto add = [&](qsizetype i, TradeRow row) {
        row.record = records.at(i).toObject();
        auto found = symbolIndex.constFind(row.symbol);
        // Symbols are listed in the order they first appear, and their details are looked up once
        // per symbol, not per row.
        if (found == symbolIndex.constEnd()) {
            found = symbolIndex.insert(row.symbol, int(out->symbols.size()));
            out->symbols.push_back({row.symbol, specs.of(row.symbol), 0, false});
        }
        row.symbolIndex = *found;
        // Taken after the push_back above, which may move the vector's elements and would leave an
        // earlier reference dangling.
        SymbolTotals& totals = out->symbols[size_t(*found)];
        row.digits = totals.spec.digits;
        if (kind == Kind::positions) {
            out->floating += row.profit;
            out->swaps += row.swap + row.swaps;
            out->commissions += row.commission + row.comm;
            // Adds up volume times open price per symbol, so margin needs one conversion per
            // symbol: 2 lots at 1.10 and 1 lot at 1.20 make 3.40. A row lacking either figure adds
            // nothing and does not set `anyMargin`.
            if (row.volume != 0 && row.openPrice != 0) {
                totals.lotsTimesOpen += row.volume * row.openPrice;
                totals.anyMargin = true;
            }
        }
        out->rows.push_back(std::move(row));
    };
    // A list of the other kind cannot lend its rows, because positions and orders fill different
    // fields.
    const bool canTakeOver = base && changed && base->kind == kind;
    // A list's records share a shape, which the walk of each record counts on.
    json::RecordFields<rowFieldCount> fields(kRowKeys);
    ListTexts texts;
    RowValues::readList(
        records, fields,
        [&](qsizetype i) {
            const size_t at = size_t(i);
            // False sends the record on to the full read in the second callback; true means its
            // row has been added already. The size tests cover a list that has grown since `base`
            // was read.
            if (!canTakeOver || at >= changed->size() || (*changed)[at] || at >= base->rows.size())
                return false;
            add(i, base->rows[at]);
            return true;
        },
        [&](qsizetype i, const RowValues& values) { add(i, tradeRowFrom(kind, values, texts)); });
    return out;
}

// `records` and `specs` are taken by value, so this works on its own copies, and the result holds
// on to `base`, the list it was compared with.
ListRead ListRead::read(TradeRows::Kind kind, QJsonArray records,
                        std::shared_ptr<const TradeRows> base, SymbolSpecTable specs) {
    ListRead out;
    out.base = std::move(base);
    // Points into `out.base`, since `base` was moved from on the line above and is null by now.
    const std::vector<TradeRow>* before = out.base ? &out.base->rows : nullptr;
    const size_t count = size_t(records.size());
    out.changed.resize(count, true);
    // Equal counts are required as well: going from [A, B] to [A] changes no remaining record, yet
    // the lists are not the same.
    bool same = before && before->size() == count;
    for (size_t i = 0; i < count; ++i) {
        // Records are compared index by index, not by id. When A closes and [A, B, C] becomes [B,
        // C], both remaining places differ, so both rows are read again.
        out.changed[i] = !before || i >= before->size() ||
                         (*before)[i].record != records.at(qsizetype(i)).toObject();
        same = same && !out.changed[i];
    }
    out.same = same;
    // Has to run before `records` is moved into the result on the next line.
    out.rows = TradeRows::read(kind, records, specs, out.base.get(), &out.changed);
    out.records = std::move(records);
    return out;
}

// --- Polling --------------------------------------------------------------------------------

bool EmptyAnswerGuard::admit(const QJsonArray& shown, const QJsonArray& answer, bool asIs) {
    // Holds back a sudden empty answer while rows are on show, since it may be a passing failure.
    // An answer with rows, an empty list already on show, or `asIs` is admitted at once and
    // restarts the count.
    if (asIs || !answer.isEmpty() || shown.isEmpty()) {
        streak_ = 0;
        return true;
    }
    // With `ignored` at 2, two empty answers in a row would be refused and the third admitted, so
    // a list that really has emptied still clears.
    if (streak_ < ignored) {
        ++streak_;
        return false;
    }
    streak_ = 0;
    return true;
}

qint64 accountToSelect(const QJsonArray& accounts) {
    QList<QJsonObject> candidates;
    for (const QJsonValue& v : accounts) {
        const QJsonObject a = v.toObject();
        if (!v.isObject() || text(a, QStringLiteral("type")) == QLatin1String("wallet"))
            continue;
        // Only a JSON true hides the account; a missing flag, a 1 or a "true" text does not.
        if (a.value(QLatin1String("archived")) == QJsonValue(true))
            continue;
        candidates.append(a);
    }
    // 0 tells the caller that there is no account to select.
    if (candidates.isEmpty())
        return 0;
    // Highest balance first, with an unreadable one counting as 0. The stable sort keeps list
    // order among equals: of balances 100, 250 and 250, the first 250 is chosen, and the choice
    // does not flip between polls that send the same order.
    std::stable_sort(
        candidates.begin(), candidates.end(), [](const QJsonObject& x, const QJsonObject& y) {
            return number(x, QStringLiteral("balance")) > number(y, QStringLiteral("balance"));
        });
    return integer(candidates.first().value(QLatin1String("id")));
}

std::optional<QJsonObject> findAccount(const QJsonArray& accounts, qint64 accountId) {
    for (const QJsonValue& v : accounts) {
        const QJsonObject a = v.toObject();
        // Both ids are compared as whole numbers, so "5002" and 5002 name the same account.
        if (v.isObject() && integer(a.value(QLatin1String("id"))) == accountId)
            return a;
    }
    return std::nullopt;
}

// --- Summary strip --------------------------------------------------------------------------

void followQuotes(AccountFigures& f, double liveFloating, double polledFloating) {
    // Below a cent the back end's own figures stand as it reported them.
    const double moved = liveFloating - polledFloating;
    // Written as a negated >= so that a NaN difference also leaves the figures alone; a plain <
    // would let it through.
    if (!f.equity || !(std::abs(moved) >= 0.005))
        return;
    *f.equity += moved;
    // Margin itself stays put while equity moves. With live 12.50 against polled 10.00, equity
    // 1000 becomes 1002.50 and free margin 900 becomes 902.50; over a margin of 100 the level is
    // then 1002.5 %.
    if (f.freeMargin)
        *f.freeMargin += moved;
    if (f.margin && *f.margin > 0)
        f.marginLevel = *f.equity / *f.margin * 100.0;
}

AccountFigures accountFigures(const QJsonObject& account, const TradeRows& positions,
                              double floating, const QuoteMap& quotes, UsdConverter toUsd) {
    AccountFigures f;
    f.balance = figure(account, QStringLiteral("balance"));
    f.credit = number(account, QStringLiteral("credit"));
    f.leverage = integer(account.value(QLatin1String("leverage")));
    f.floating = floating;
    f.swaps = positions.swaps;
    f.commissions = positions.commissions;
    double margin = 0;
    bool marginKnown = true;
    // Leverage divides the amount below, so a missing one, read as 0, must not get in.
    if (f.leverage >= 1) {
        // One conversion per symbol: a quote moves the rate of a symbol, never a position's
        // own figures.
        for (const SymbolTotals& s : positions.symbols) {
            if (!s.anyMargin)
                continue;
            // Two lots opened at 1.10 with a contract size of 100000 and leverage 100 need 2 ×
            // 1.10 × 100000 / 100 = 2200, before conversion to USD.
            const double quoteAmount = s.lotsTimesOpen * s.spec.contractSize / double(f.leverage);
            const auto usd = toUsd(quoteAmount, s.symbol, quotes);
            if (usd)
                margin += *usd;
            else
                marginKnown = false;
        }
    }
    // Costs carry their own sign and are added: 1000 balance, 50 credit, -20 floating, -3 swaps
    // and -7 commissions give 1020. Without a readable balance, equity stays empty and so do the
    // figures built on it.
    if (f.balance)
        f.equity = *f.balance + f.credit + f.floating + f.swaps + f.commissions;
    if (marginKnown) {
        f.margin = margin;
        if (f.equity) {
            f.freeMargin = *f.equity - margin;
            // With no margin there is no ratio, so 0 stands in for it. summaryCells() tests the
            // margin before it prints the level and shows "∞" in this case.
            f.marginLevel = margin > 0 ? *f.equity / margin * 100.0 : 0.0;
        }
    }
    return f;
}

AccountFigures accountFigures(const QJsonObject& account, const QJsonArray& trades, double floating,
                              const QuoteMap& quotes, UsdConverter toUsd) {
    // Starts from an empty table of symbol details and reads every record anew, as there are no
    // earlier rows to take over.
    SymbolSpecTable specs;
    return accountFigures(account, *TradeRows::read(TradeRows::Kind::positions, trades, specs),
                          floating, quotes, toUsd);
}

// Puts the back end's own figures over the computed ones, field by field; what the overview lacks
// keeps its value or is worked out again from what is now in `f`. The order matters: equity and
// margin must be settled before free margin and level are derived from them.
void applyOverview(AccountFigures& f, const QJsonObject& overview) {
    // Money beyond any account's range reads as absent, as it does in every other record.
    const auto read = [&overview](const char* key) {
        return json::toMoney(overview.value(QLatin1String(key)));
    };
    const auto balance = read("balance");
    const auto credit = read("credit");
    if (balance)
        f.balance = *balance;
    if (credit)
        f.credit = *credit;
    // A sent equity wins. Otherwise it is built from the overview's balance, credit and profit,
    // and without both balance and profit the earlier equity stands.
    if (const auto equity = read("equity"))
        f.equity = *equity;
    else if (const auto profit = read("profit"); profit && balance)
        f.equity = *balance + credit.value_or(0.0) + *profit;
    const auto margin = read("margin");
    if (margin)
        f.margin = *margin;
    // The sent free margin counts only along with a sent margin, so the two come from the same
    // answer. Otherwise it is derived: equity 1020 less margin 200 leaves 820.
    if (const auto free = read("free_margin"); free && margin)
        f.freeMargin = *free;
    else if (f.margin && f.equity)
        f.freeMargin = *f.equity - *f.margin;
    // A percentage and not money, so it is read without the money range check. The fallback gives
    // 1020 / 200 × 100 = 510.
    const auto level = json::toNumber(overview.value(QLatin1String("margin_level")));
    if (level && margin)
        f.marginLevel = *level;
    else if (f.margin && f.equity)
        f.marginLevel = *f.margin > 0 ? *f.equity / *f.margin * 100.0 : 0.0;
}

QColor toneColor(Tone tone) {
    const AppColors& c = AppColors::current();
    switch (tone) {
    case Tone::secondary:
        return c.textSecondary;
    case Tone::positive:
        return c.positive;
    case Tone::negative:
        return c.negative;
    case Tone::gold:
        // Gold is the one tone with a fixed colour; the others follow the theme.
        return QColor::fromRgba(0xFFFFD700);
    case Tone::primary:
        break;
    }
    return c.textPrimary;
}

// Makes five cells in a fixed order, plus "Credit" when there is any. An unknown figure shows as a
// dash and keeps its cell, so the others do not shift.
QList<SummaryCell> summaryCells(const AccountFigures& f) {
    QList<SummaryCell> cells;
    cells.append({QStringLiteral("Balance"), f.balance ? money(*f.balance) : kDash});
    cells.append(
        {QStringLiteral("Equity"), f.equity ? money(*f.equity) : kDash, Tone::primary, true});
    cells.append({QStringLiteral("Margin"), f.margin ? money(*f.margin) : kDash,
                  f.margin ? Tone::primary : Tone::secondary});
    if (f.freeMargin && json::isMoney(*f.freeMargin))
        cells.append({QStringLiteral("Free Margin"), money(*f.freeMargin),
                      *f.freeMargin < 0 ? Tone::negative : Tone::primary});
    else
        cells.append({QStringLiteral("Free Margin"), kDash, Tone::secondary});
    // A level over a margin beyond the money bound, or with no equity known, is no figure either.
    if (!f.margin || !json::isMoney(*f.margin) || !f.marginLevel ||
        !json::isMoney(*f.marginLevel)) {
        cells.append({QStringLiteral("Margin Level"), kDash, Tone::secondary});
    } else if (*f.margin <= 0) {
        // Must come before the ratio is printed, as the level stored for a zero margin is a
        // placeholder 0 and would read as a loss.
        cells.append({QStringLiteral("Margin Level"), QStringLiteral("∞"), Tone::secondary});
    } else {
        // A margin with no equity left behind it reads as what it is: 0 % or below, a loss.
        QString level = QString::number(*f.marginLevel, 'f', 0);
        // Rounding -0.3 to no decimals gives "-0", which is shown as "0".
        if (level == QLatin1String("-0"))
            level = QStringLiteral("0");
        cells.append({QStringLiteral("Margin Level"), level + QLatin1Char('%'),
                      *f.marginLevel <= 150 ? Tone::negative : Tone::positive});
    }
    if (f.credit > 0)
        cells.append({QStringLiteral("Credit"), money(f.credit), Tone::gold});
    return cells;
}

// --- Close-all chooser ----------------------------------------------------------------------

double sumProfit(const QJsonArray& trades) {
    // A profit that is missing or unreadable adds 0.
    double sum = 0;
    for (const QJsonValue& v : trades)
        sum += number(v.toObject(), QStringLiteral("profit"));
    return sum;
}

// Sorts each position into the groups the chooser offers. Every position joins "all" and its
// symbol's group, at most one of profitable and losing, and at most one of buys and sells, so the
// groups overlap and their sums must not be added together.
CloseSnapshot closeSnapshot(const TradeRows& positions, const LivePnl& live) {
    CloseSnapshot s;
    s.all.label = QStringLiteral("Close All");
    s.profitable.label = QStringLiteral("Close Profitable");
    s.losing.label = QStringLiteral("Close Losing");
    s.buys.label = QStringLiteral("BUYs");
    s.sells.label = QStringLiteral("SELLs");
    // Figures made for another list count for none of these.
    const bool figures = live.perRow.size() == positions.rows.size();
    const auto add = [](CloseGroup& group, const QJsonObject& record, double pnl) {
        group.positions.append(record);
        group.sum += pnl;
    };
    QHash<QString, int> symbolIndex;
    for (std::size_t i = 0; i < positions.rows.size(); ++i) {
        const TradeRow& row = positions.rows[i];
        const QJsonObject& t = row.record;
        // A row without a figure adds 0 to the sums and joins neither the profitable nor the
        // losing group, as does one at exactly 0. Rows at +5, -3, 0 and unknown give four
        // positions in "all" with a sum of 2, one profitable and one losing.
        const std::optional<double> shown = figures ? live.of(i) : std::nullopt;
        const double pnl = shown.value_or(0.0);
        add(s.all, t, pnl);
        if (shown && *shown > 0)
            add(s.profitable, t, pnl);
        else if (shown && *shown < 0)
            add(s.losing, t, pnl);
        if (row.side == kBuy)
            add(s.buys, t, pnl);
        else if (row.side == kSell)
            add(s.sells, t, pnl);
        // Upper case puts "eurusd" and "EURUSD" in one group; records without the key gather under
        // "?".
        const QString symbol = t.contains(QLatin1String("symbol"))
                                   ? text(t, QStringLiteral("symbol")).toUpper()
                                   : QStringLiteral("?");
        auto it = symbolIndex.find(symbol);
        if (it == symbolIndex.end()) {
            it = symbolIndex.insert(symbol, int(s.bySymbol.size()));
            s.bySymbol.append({symbol, {}, 0});
        }
        add(s.bySymbol[*it], t, pnl);
    }
    // Rounded once after adding, not row by row: three rows of 0.004 make 0.012 and so 0.01, where
    // rounding each first would give 0.
    for (CloseGroup* g : {&s.all, &s.profitable, &s.losing, &s.buys, &s.sells})
        g->sum = toCent(g->sum);
    for (CloseGroup& g : s.bySymbol)
        g.sum = toCent(g.sum);
    return s;
}

CloseSnapshot closeSnapshot(const QJsonArray& trades) {
    SymbolSpecTable specs;
    const auto rows = TradeRows::read(TradeRows::Kind::positions, trades, specs);
    // The quote map is empty, so no live price takes part in these figures.
    return closeSnapshot(*rows, *LivePnl::compute(rows, QuoteMap()));
}

QString tradeCount(int count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" trade") : QStringLiteral(" trades"));
}

QString closeReport(const QString& label, int closed, int failed) {
    // As soon as one close fails, both counts are reported and the label is left out.
    if (failed > 0)
        return QStringLiteral("Closed %1, failed %2").arg(closed).arg(failed);
    // The chooser's labels name an action ("Close Losing") or a group ("SELLs", "EURUSD"); the
    // report names the positions: "Closed 2 losing positions", "Closed 1 sell position".
    QString kind;
    if (label.startsWith(QLatin1String("Close "))) {
        // Skips the six characters of "Close ": "Close Losing" gives "losing". "all" is cleared
        // next, so three closes read "Closed 3 positions".
        kind = label.mid(6).toLower();
        if (kind == QLatin1String("all"))
            kind.clear();
    } else if (label == QLatin1String("BUYs") || label == QLatin1String("SELLs")) {
        // Drops the plural "s", so "SELLs" becomes "sell".
        kind = label.chopped(1).toLower();
    } else {
        // A symbol's group keeps its case, as in "Closed 1 EURUSD position".
        kind = label;
    }
    // The last two texts go in through a single arg() call, which fills both places in one pass,
    // so a percent sign inside the label is not taken for a place marker.
    return QStringLiteral("Closed %1 %2position%3")
        .arg(closed)
        .arg(kind.isEmpty() ? QString() : kind + QLatin1Char(' '),
             closed == 1 ? QString() : QStringLiteral("s"));
}

// --- Edit dialogs ---------------------------------------------------------------------------

namespace {

// One level field: empty sends the removal when the level was set at opening, and nothing
// otherwise; a text must read as a price above 0.
bool checkLevel(const QString& text, bool hadLevel, std::optional<double>& out) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        // 0.0 is the sign for removal and an empty optional means "leave as it is".
        out = hadLevel ? std::optional<double>(0.0) : std::nullopt;
        return true;
    }
    out = ui_kit::readTypedNumber(t);
    // A typed "0" is refused here, so an accepted 0 can only come from a field that was emptied.
    // After a refusal `out` may still hold the bad number, which is why callers have to look at
    // the error before the values.
    return out && *out > 0;
}

} // namespace

LevelsCheck checkSlTp(const QString& slText, const QString& tpText, bool hadSl, bool hadTp) {
    LevelsCheck c;
    // Stops at the first fault: with a bad stop loss the take profit is not read and stays empty.
    if (!checkLevel(slText, hadSl, c.sl))
        c.error = QStringLiteral("Invalid Stop Loss price");
    else if (!checkLevel(tpText, hadTp, c.tp))
        c.error = QStringLiteral("Invalid Take Profit price");
    return c;
}

LevelsCheck checkPending(const QString& entryText, const QString& slText, const QString& tpText,
                         bool hadSl, bool hadTp) {
    LevelsCheck c;
    // `hadLevel` is false because an order's entry price cannot be removed: an emptied field
    // passes and leaves the price as it was.
    if (!checkLevel(entryText, false, c.entry)) {
        c.error = QStringLiteral("Invalid entry price");
        return c;
    }
    const LevelsCheck levels = checkSlTp(slText, tpText, hadSl, hadTp);
    c.error = levels.error;
    c.sl = levels.sl;
    c.tp = levels.tp;
    return c;
}

VolumeCheck checkPartial(const QString& volumeText, double tradeVolume,
                         const VolumeLimits& limits) {
    VolumeCheck c;
    const auto v = ui_kit::readTypedNumber(volumeText);
    // The tests run from general to specific and the first that fails gives the message; `volume`
    // is set when all of them pass.
    if (!v || *v <= 0)
        c.error = QStringLiteral("Invalid volume");
    else if (*v >= tradeVolume)
        c.error = QStringLiteral("Volume must be less than ") + lots(tradeVolume);
    else if (const auto refusal = volumeRefusal(*v, limits))
        c.error = *refusal;
    else
        c.volume = *v;
    return c;
}

QString percentVolume(double tradeVolume, int percent, double step) {
    return lots(shareOfVolume(tradeVolume, percent, step));
}

std::optional<QString> wrongSide(bool stopLoss, const QString& side, double level,
                                 const LevelReference& reference) {
    // A level of 0 means removal, and without a reference price there is nothing to compare with;
    // neither is an error. The negated form also catches NaN.
    if (!(level > 0) || !(reference.price > 0))
        return std::nullopt;
    const bool buy = side.toUpper() == QLatin1String("BUY");
    // A BUY's stop loss and a SELL's take profit belong below the reference price, the other two
    // above it. Comparing the two flags covers all four cases.
    const bool below = buy == stopLoss;
    // Strict on both sides, so a level equal to the reference is refused. For a BUY stop loss
    // against 1.1000, 1.0950 passes and 1.1050 gets "SL must be below", followed by the
    // reference's name and price.
    if (below ? level < reference.price : level > reference.price)
        return std::nullopt;
    return (stopLoss ? QStringLiteral("SL") : QStringLiteral("TP")) + QStringLiteral(" must be ") +
           (below ? QStringLiteral("below ") : QStringLiteral("above ")) + reference.name +
           QLatin1Char(' ') + QString::number(reference.price, 'f', reference.digits) +
           QStringLiteral(" for ") + (buy ? QStringLiteral("BUY") : QStringLiteral("SELL"));
}

bool previewComputable(std::optional<double> price, double entry, double lots) {
    // All three figures must be above 0 for a profit preview to mean anything; an empty field or a
    // removal (0) has none.
    return price && *price > 0 && entry > 0 && lots > 0;
}

QString previewText(const QString& label, double pnl) {
    // The sign is written ahead of the dollar sign and the amount printed without its own, so
    // -12.5 reads "−$12.50". Zero takes the plus.
    const QString sign = pnl >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212");
    return label + QStringLiteral(": ") + sign + QLatin1Char('$') +
           QString::number(std::abs(pnl), 'f', 2);
}

} // namespace trades_table
