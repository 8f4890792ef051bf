/*
 * Holds a chart's trading state and turns it into the lines, handles and chip that the canvas
 * shows. Lists arrive from providers; the chart takes its symbol's share from a cache common to
 * the charts and learns whether its lines, its chip or nothing changed. A layout pass then
 * rebuilds stale lines, with drags and unsaved edits laid over the records. Hit tests read the
 * built lines and start drags, whose release sends a price through the commit gate or keeps it as
 * a pending edit. Outcomes come back as messages and refresh triggers, which bring new lists.
 */
#include "screens/desktop/chart/trade_lines_layer.h"

#include "chart/chart_paint_kit.h"
#include "providers/auth_provider.h"
#include "providers/desktop_account_state.h"
#include "providers/desktop_trading_streams.h"
#include "screens/desktop/chart/chart_order_menu.h"
#include "screens/desktop/chart/chart_trading_kit.h"
#include "screens/desktop/chart/pending_edits_bar.h"
#include "screens/desktop/chart/pending_order_menu.h"
#include "screens/desktop/chart/position_menu.h"
#include "screens/desktop/chart/positions_chip.h"
#include "screens/desktop/trades/trades_kit.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "services/record_fields.h"
#include "widgets/snack_bar.h"

#include <QCborArray>
#include <QCoro/QCoroFuture>
#include <QEvent>
#include <QPromise>

#include <algorithm>
#include <cmath>

namespace chart {

using trading::numberAt;
using trading::priceAt;
using trading::symbolOf;
using trading::textAt;

namespace {

const QStringList kIdKeys{QStringLiteral("id"), QStringLiteral("_id"), QStringLiteral("ticket")};
const QStringList kTradeSideKeys{QStringLiteral("side"), QStringLiteral("type")};
const QStringList kOrderSideKeys{QStringLiteral("side")};
const QStringList kOrderTypeKeys{QStringLiteral("type"), QStringLiteral("order_type")};
const QStringList kEntryKeys{QStringLiteral("entry_price"), QStringLiteral("entryPrice"),
                             QStringLiteral("price"), QStringLiteral("open_price")};
const QStringList kLineVolumeKeys{QStringLiteral("volume_lots"), QStringLiteral("volume"),
                                  QStringLiteral("lots"), QStringLiteral("size")};
const QStringList kTpKey{QStringLiteral("tp")};
const QStringList kSlKey{QStringLiteral("sl")};
// Ghost handles and the lookups of a position's levels go by this key alone, while a line's id may
// also come from _id or ticket.
const QStringList kOnlyId{QStringLiteral("id")};

// How many px in height a pointer may be from a line and still meet it. Selecting an entry reaches
// further than a menu or a drag, 14 px against 8.
constexpr double kLineHitPx = 8;
constexpr double kAlertHitPx = 6;
constexpr double kSelectPx = 14;
// A tap less than this far in height from the last one counts as a repeat and moves on through
// entries that lie close together.
constexpr double kRepeatTapPx = 20;
// A squared distance, which saves the root: 100 stands for a radius of 10 px.
constexpr double kGhostHitRadiusSq = 100;
// A release closer than this to the price the drag began with counts as no change and sends
// nothing.
constexpr double kSamePrice = 1e-9;

// An id in text form; an empty text counts as none.
std::optional<QString> idAt(const QJsonObject& record, const QStringList& keys) {
    auto id = textAt(record, keys);
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

// A record without a side counts as a buy. "buy" in upper or lower case is a buy, and a different
// text a sell.
bool isBuySide(const QJsonObject& record, const QStringList& keys) {
    return textAt(record, keys).value_or(QStringLiteral("BUY")).toUpper() == QLatin1String("BUY");
}

// The same keys as places in one walk of a record (json::RecordFields), for what a chart shows
// of every record of its symbol on every poll: a lookup of each key costs several hundred
// instructions.
enum ShownField {
    // A field's number is its place in kShownKeys below, so the two have to keep the same order.
    shownId,
    shownUnderscoreId,
    shownTicket,
    shownSide,
    shownType,
    shownOrderType,
    shownEntryPrice,
    shownEntryPriceCamel,
    shownPrice,
    shownOpenPrice,
    shownTp,
    shownSl,
    shownVolumeLots,
    shownVolume,
    shownLots,
    shownSize,
    shownProfit,
    shownFieldCount
};
// A new key goes in at the same place here and in ShownField, ahead of shownFieldCount; out of
// step, values would be read under another field's name.
constexpr std::array<QLatin1StringView, shownFieldCount> kShownKeys{
    QLatin1StringView("id"),          QLatin1StringView("_id"),
    QLatin1StringView("ticket"),      QLatin1StringView("side"),
    QLatin1StringView("type"),        QLatin1StringView("order_type"),
    QLatin1StringView("entry_price"), QLatin1StringView("entryPrice"),
    QLatin1StringView("price"),       QLatin1StringView("open_price"),
    QLatin1StringView("tp"),          QLatin1StringView("sl"),
    QLatin1StringView("volume_lots"), QLatin1StringView("volume"),
    QLatin1StringView("lots"),        QLatin1StringView("size"),
    QLatin1StringView("profit")};
// kIdKeys, kEntryKeys and kLineVolumeKeys as fields, and the chip's volume keys.
constexpr std::initializer_list<int> kIdFields{shownId, shownUnderscoreId, shownTicket};
constexpr std::initializer_list<int> kEntryFields{shownEntryPrice, shownEntryPriceCamel, shownPrice,
                                                  shownOpenPrice};
constexpr std::initializer_list<int> kLineVolumeFields{shownVolumeLots, shownVolume, shownLots,
                                                       shownSize};
// Leaves out size, which the lines' labels do read.
constexpr std::initializer_list<int> kChipVolumeFields{shownVolumeLots, shownVolume, shownLots};

// The values one walk of a record found under the wanted keys, where the record holds them (the
// record must outlive them).
struct ShownFields {
    // These refer into the record's CBOR data and copy nothing. What has to outlive the walk is
    // copied out, as firstGiven does by making a QCborValue.
    std::array<std::optional<QCborValueConstRef>, shownFieldCount> at;

    bool given(int field) const {
        const auto& v = at[std::size_t(field)];
        if (!v)
            return false;
        const QCborValue::Type type = v->type();
        return type != QCborValue::Undefined && type != QCborValue::Null;
    }
    // Of the fields, the first whose value is present (not missing, not null); none for none.
    ShownValue firstGiven(std::initializer_list<int> fields) const {
        // A null counts as not given and lets the next field have its turn: entry_price null with
        // price 1.1 gives 1.1.
        for (const int field : fields) {
            if (given(field))
                return ShownValue(QCborValue(*at[std::size_t(field)]));
        }
        return {};
    }
    // The value of a field as a lookup of its key gives it.
    QJsonValue json(int field) const {
        // Does not skip a null as firstGiven does: a null stays a null, and a field the record
        // lacks is Undefined.
        const auto& v = at[std::size_t(field)];
        return v ? ::json::jsonOf(*v) : QJsonValue(QJsonValue::Undefined);
    }
    // The same as a number as the chip reads it.
    std::optional<double> numberOf(std::initializer_list<int> fields) const {
        for (const int field : fields) {
            // The first field given decides, even when its value is not a number; later fields are
            // not tried after it.
            if (given(field))
                return trading::asDouble(::json::jsonOf(*at[std::size_t(field)]));
        }
        return std::nullopt;
    }
};

// Walks the records at `places` of a list in CBOR form, each once, in order, calling
// `row(fields)`; a record that is not an object has no fields.
template <class Row>
void readShownFields(const QCborArray& records, const QList<qsizetype>& places, Row&& row) {
    // The records of a list share a shape, which the walk of each record counts on.
    ::json::RecordFields<shownFieldCount> walk(kShownKeys);
    for (const qsizetype place : places) {
        // The record and its map stay alive until the row has been called, which the references in
        // `fields` depend on.
        const QCborValue record = records.at(place);
        const QCborMap map = record.isMap() ? record.toMap() : QCborMap();
        ShownFields fields;
        walk.read(map, [&fields](int field, QCborValueConstRef value) {
            fields.at[std::size_t(field)].emplace(value);
        });
        row(std::as_const(fields));
    }
}

// Collects what buildTradeLines and the ghost handles read of a position. ChartShares::take
// compares these values to decide whether lines are rebuilt, so a field that the lines start to
// read has to be added here too, or a change of it would not show. Whether id itself is given is
// kept apart, because the handles go by id alone.
ShownTrade shownTradeOf(const ShownFields& r) {
    return ShownTrade{r.firstGiven(kIdFields),
                      r.given(shownId),
                      r.firstGiven({shownSide, shownType}),
                      r.firstGiven(kEntryFields),
                      r.firstGiven({shownTp}),
                      r.firstGiven({shownSl}),
                      r.firstGiven(kLineVolumeFields)};
}

// The counterpart for buildPendingLines. The side has no fallback to type here, since an order's
// type is the text shown in its entry label.
ShownOrder shownOrderOf(const ShownFields& r) {
    return ShownOrder{r.firstGiven(kIdFields),
                      r.firstGiven({shownSide}),
                      r.firstGiven({shownType, shownOrderType}),
                      r.firstGiven(kEntryFields),
                      r.firstGiven({shownTp}),
                      r.firstGiven({shownSl}),
                      r.firstGiven(kLineVolumeFields)};
}

// One position of the symbol into the chip's count and lots; its P/L, read as the trades table
// reads it, into `positions`.
void countPosition(PositionsSummary& summary, QList<ChipPosition>& positions, const ShownFields& r,
                   const QString& symbol) {
    // A position without a volume counts as well and adds 0 lots.
    ++summary.count;
    summary.lots += r.numberOf(kChipVolumeFields).value_or(0);
    // The basis of the P/L reads one key for each figure (side, open_price, volume_lots, profit),
    // without the fallbacks that the lines have.
    const QJsonValue side = r.json(shownSide);
    positions.append({trades_table::pnlBasis(::json::toText(side), r.json(shownOpenPrice),
                                             r.json(shownVolumeLots), r.json(shownProfit)),
                      symbol});
}

// What one record shows, read as every record of a list is.
template <class Read> auto readShown(const QJsonObject& record, Read read) {
    // Wraps the record in a list of one, so that it goes through the same walk as a list's records
    // and gives values that compare with theirs.
    decltype(read(std::declval<const ShownFields&>())) out{};
    readShownFields(QCborArray::fromJsonArray(QJsonArray{record}), {0},
                    [&](const ShownFields& fields) { out = read(fields); });
    return out;
}

// Missing, 0 and negative prices count alike as no level: a record with tp 0 gets no TP line and,
// when selected, a ghost handle for it.
bool above0(const std::optional<double>& v) {
    return v && *v > 0;
}

TradeLine levelLine(double price, TradeLineKind kind, const std::optional<QString>& id,
                    bool pending) {
    // A kind other than tp is labelled SL, so callers have to pass tp or sl.
    return TradeLine{price, kind,
                     kind == TradeLineKind::tp ? QStringLiteral("TP") : QStringLiteral("SL"), id,
                     pending};
}

// Over the plot or the price axis beside it.
bool inLineHitArea(QPointF pos, const ChartCoords& coords) {
    const QRectF plot = coords.plotRect();
    return pos.x() >= 0 && pos.x() <= plot.right() + kPriceAxisWidth && pos.y() >= 0 &&
           pos.y() <= plot.bottom();
}

// The nearest line within `limit` px among those `take` accepts; the earlier of equal ones.
template <class Line, class Take>
std::optional<Line> nearestLine(const QList<Line>& lines, QPointF pos, const ChartCoords& coords,
                                double limit, Take take) {
    if (!inLineHitArea(pos, coords))
        return std::nullopt;
    const double plotHeight = coords.plotHeight();
    // Points into the caller's list during the search; the result is a copy that does not depend
    // on it.
    const Line* best = nullptr;
    double bestDistance = 0;
    for (const Line& line : lines) {
        if (!take(line))
            continue;
        const double y = coords.priceToY(line.price);
        // Lines outside the visible price range cannot be met, even if the pointer is near the
        // edge they lie behind. In this form the test also drops a height that is NaN.
        if (!(y >= 0 && y <= plotHeight))
            continue;
        const double distance = std::abs(y - pos.y());
        if (!best || distance < bestDistance) {
            best = &line;
            bestDistance = distance;
        }
    }
    if (best && bestDistance <= limit)
        return *best;
    return std::nullopt;
}

// The price at a pointer's height, clamped to the plot.
double priceAt(double y, const ChartCoords& coords) {
    // A pointer above the plot gives the price at its top, one below it the price at its bottom,
    // so a drag cannot leave the visible range. The inner max keeps the bounds in order for a plot
    // without height, as std::clamp requires.
    return coords.yToPrice(std::clamp(y, 0.0, std::max(0.0, coords.plotRect().bottom())));
}

bool samePrice(double a, double b, double tolerance) {
    return std::abs(a - b) <= tolerance;
}

// A list's records by their symbol as given, a value not yet made a text: each distinct value
// with its text and places, and each place's group.
struct GivenSymbols {
    // The first three lists run side by side with one entry for a group, while groupOf has one for
    // each record. Symbols A, B, A give texts [A, B], places [[0, 2], [1]] and groupOf [0, 1, 0].
    QList<QCborValue> values;
    QList<QString> texts;
    QList<QList<qsizetype>> places;
    QList<qsizetype> groupOf;
};

// Only the symbol of each record is read, in the records' CBOR form (which shares the list's
// data): with thousands of positions every poll, reading each record as a JSON object and looking
// its symbol up cost more than the rest of sharing the list out. A list read again mostly holds
// the same symbols at the same places, so each record's value is compared first with the one its
// place had in `before`, then with the few met last; only a value found in neither is made a text,
// by which it is grouped, so values of one text (7 and "7") still meet.
GivenSymbols groupBySymbol(const QJsonArray& list, const GivenSymbols* before) {
    ::json::KeyPlace symbolKey(QLatin1StringView("symbol"));
    const QCborArray maps = QCborArray::fromJsonArray(list);
    GivenSymbols out;
    out.groupOf.reserve(maps.size());
    QHash<QString, qsizetype> byText;
    // Gives the group of a text and makes it if it is new, so groups are numbered in the order
    // their texts first appear. The value kept is the one first met under the text; the next
    // list's records are compared with it.
    const auto groupOfText = [&](const QString& text, const QCborValue& value) {
        const auto known = byText.constFind(text);
        if (known != byText.constEnd())
            return *known;
        const qsizetype group = out.values.size();
        byText.insert(text, group);
        out.values.append(value);
        out.texts.append(text);
        out.places.append(QList<qsizetype>());
        return group;
    };
    // The groups of `before` as groups of this list, once met.
    QList<qsizetype> fromBefore(before ? before->values.size() : 0, -1);
    ::json::RecentValues<qsizetype> recent;
    qsizetype place = 0;
    for (auto it = maps.constBegin(), end = maps.constEnd(); it != end; ++it, ++place) {
        // A record that is not an object is grouped too, under an undefined symbol. Leaving it out
        // would shift groupOf against the places of the list.
        const QCborValue symbol = (*it).isMap() ? symbolKey.in((*it).toMap()) : QCborValue();
        qsizetype group = -1;
        if (before && place < before->groupOf.size()) {
            // Group numbers are valid for one list only, so the old number is translated through
            // fromBefore. If place 5 held EURUSD as group 1 and still holds it, the old text is
            // looked up once in this list, where it may be group 0, and later places of old group
            // 1 take that number directly.
            const qsizetype was = before->groupOf.at(place);
            if (before->values.at(was) == symbol) {
                if (fromBefore.at(was) < 0)
                    fromBefore[was] = groupOfText(before->texts.at(was), symbol);
                group = fromBefore.at(was);
            }
        }
        if (group < 0) {
            if (const qsizetype* met = recent.find(symbol))
                group = *met;
        }
        if (group < 0) {
            // A symbol that has no text form goes under the empty text.
            group = groupOfText(symbol.isString()
                                    ? symbol.toString()
                                    : ::json::toText(symbol.toJsonValue()).value_or(QString()),
                                symbol);
            recent.add(symbol, group);
        }
        // Places are appended as the list is walked, so they rise within a group; placesOf and the
        // order of the lines build on that.
        out.places[group].append(place);
        out.groupOf.append(group);
    }
    return out;
}

// The places by upper-cased symbol.
QHash<QString, QList<qsizetype>> placesOf(const GivenSymbols& given) {
    QHash<QString, QList<qsizetype>> out;
    for (qsizetype group = 0; group < given.texts.size(); ++group) {
        // EURUSD at places [0, 3] and eurusd at [1] meet under one key: appended they are [0, 3,
        // 1], sorted [0, 1, 3]. A key with a single text is in order already and skips the sort.
        QList<qsizetype>& places = out[given.texts.at(group).toUpper()];
        const bool merged = !places.isEmpty();
        places += given.places.at(group);
        // Texts that differ only in case name one symbol, whose records keep the list's order.
        if (merged)
            std::sort(places.begin(), places.end());
    }
    return out;
}

// One symbol's records of a list, with what a chart shows of them and the chip's count, lots and
// positions.
struct SymbolShare {
    QJsonArray list;
    QList<qsizetype> places; // where in the list the records are
    QList<ShownTrade> trades;
    QList<ShownOrder> orders;
    PositionsSummary summary;
    QList<ChipPosition> chipPositions;
    // While this is false only the places are filled in. The list, the shown values and the chip's
    // figures come with the first shareOf for the symbol, and a changed list makes new shares that
    // start at false again.
    bool taken = false;
};

// The records of one list by upper-cased symbol. The charts of a workspace get the same list from
// one stream, so it is grouped once, when the first chart asks, and each chart takes its share;
// a share's records and what they show are read once, when the first chart of its symbol asks,
// and not at all for a symbol no chart shows.
struct SymbolGroups {
    QJsonArray list;
    QCborArray records; // the list's CBOR form, which shares its data
    GivenSymbols given; // the list's records by symbol as given
    QHash<QString, SymbolShare> groups;
    // Says which records the cache holds: true fills trades and the chip's figures, false fills
    // orders.
    bool positions = true;
};

// Gives one symbol's share and expects the symbol in upper case, as the groups are keyed. The
// reference points into the cache, or to an empty share for a symbol without records, and holds
// until a call with other records clears the groups. ChartShares::take therefore copies what it
// keeps.
const SymbolShare& shareOf(SymbolGroups& cache, const QJsonArray& list, const QString& symbol) {
    static const SymbolShare none{{}, {}, {}, {}, {}, {}, true};
    // Copies of one delivered list share their data, and so compare at once. A list read again
    // alike (the pending orders, mostly) is kept in its new copy, which every chart asks with.
    const bool sameRecords = cache.list == list;
    cache.list = list;
    cache.records = QCborArray::fromJsonArray(list);
    if (!sameRecords) {
        cache.groups.clear();
        // The previous grouping serves as `before` while the new one is built, and is replaced
        // only after the call has returned.
        cache.given = groupBySymbol(list, &cache.given);
        const QHash<QString, QList<qsizetype>> places = placesOf(cache.given);
        for (auto it = places.cbegin(); it != places.cend(); ++it)
            cache.groups[it.key()].places = it.value();
    }
    const auto found = cache.groups.find(symbol);
    if (found == cache.groups.end())
        return none;
    SymbolShare& share = *found;
    if (!share.taken) {
        share.taken = true;
        share.list = cache.list;
        if (cache.positions) {
            share.trades.reserve(share.places.size());
            share.chipPositions.reserve(share.places.size());
        } else {
            share.orders.reserve(share.places.size());
        }
        qsizetype next = 0;
        readShownFields(cache.records, share.places, [&](const ShownFields& fields) {
            // The rows come in the order of the places, so counting along with them finds the list
            // place of the record whose fields these are.
            const qsizetype place = share.places.at(next++);
            if (cache.positions) {
                share.trades.append(shownTradeOf(fields));
                // The symbol as the record gives it (the texts of a symbol in other cases are
                // one share, but each looks its own quote up).
                countPosition(share.summary, share.chipPositions, fields,
                              cache.given.texts.at(cache.given.groupOf.at(place)));
            } else {
                share.orders.append(shownOrderOf(fields));
            }
        });
    }
    return share;
}

// The records at `places` of `list`: made only when the lines are built, which most polls do not.
QJsonArray recordsAt(const QJsonArray& list, const QList<qsizetype>& places) {
    QJsonArray records;
    for (const qsizetype place : places)
        records.append(list.at(place));
    return records;
}

// One cache for the positions of all charts, without a lock, so the charts have to ask from one
// thread. The orders have a cache of their own, as a second kind of list in this one would throw
// the groups away on each change between them.
SymbolGroups& tradeGroups() {
    static SymbolGroups groups{{}, {}, {}, {}, true};
    return groups;
}

SymbolGroups& pendingGroups() {
    static SymbolGroups groups{{}, {}, {}, {}, false};
    return groups;
}

} // namespace

QHash<QString, QList<qsizetype>> placesBySymbol(const QJsonArray& list) {
    // Works without an earlier grouping and leaves the charts' caches untouched.
    return placesOf(groupBySymbol(list, nullptr));
}

QString toString(PendingLine line) {
    switch (line) {
    case PendingLine::entry:
        return QStringLiteral("entry");
    case PendingLine::tp:
        return QStringLiteral("tp");
    case PendingLine::sl:
        return QStringLiteral("sl");
    }
    return {};
}

// --- Pending edits -----------------------------------------------------------------------------

void PendingEdit::set(PendingLine line, double price) {
    switch (line) {
    case PendingLine::entry:
        entry = price;
        break;
    case PendingLine::tp:
        tp = price;
        break;
    case PendingLine::sl:
        sl = price;
        break;
    }
}

// The pointer leads into the entries and is good until they change, so it has to be used before an
// edit is set or removed.
const PendingEdit* PendingEdits::find(const QString& orderId) const {
    for (const Entry& e : entries_) {
        if (e.first == orderId)
            return &e.second;
    }
    return nullptr;
}

// An order has one entry at most. A second drag of it replaces or adds that one line: an SL set
// after an entry price leaves both in the edit, and saving sends them together.
void PendingEdits::set(const QString& orderId, PendingLine line, double price) {
    for (Entry& e : entries_) {
        if (e.first == orderId) {
            e.second.set(line, price);
            return;
        }
    }
    PendingEdit edit;
    edit.set(line, price);
    entries_.append({orderId, edit});
}

// The result says whether there was an edit, and with it whether lines and bar need a refresh.
bool PendingEdits::remove(const QString& orderId) {
    return entries_.removeIf([&](const Entry& e) { return e.first == orderId; }) > 0;
}

// Puts edits back after a save that stopped on the way. Where the order was edited again
// meanwhile, the later value wins line by line: unsent entry 1.10 and SL 1.09 with a new SL of
// 1.08 give entry 1.10 and SL 1.08. The unsent orders come first in their old order, followed by
// those edited only since the save began.
void PendingEdits::restore(const QList<Entry>& unsent) {
    QList<Entry> result;
    for (const Entry& e : unsent) {
        PendingEdit merged = e.second;
        if (const PendingEdit* now = find(e.first)) {
            if (now->entry)
                merged.entry = now->entry;
            if (now->tp)
                merged.tp = now->tp;
            if (now->sl)
                merged.sl = now->sl;
        }
        result.append({e.first, merged});
    }
    for (const Entry& e : entries_) {
        const bool putBack = std::any_of(unsent.begin(), unsent.end(),
                                         [&](const Entry& u) { return u.first == e.first; });
        if (!putBack)
            result.append(e);
    }
    entries_ = result;
}

// --- Line lists ------------------------------------------------------------------------------

QList<TradeLine> buildTradeLines(const QJsonArray& trades, const QString& symbol,
                                 const std::optional<TradeDrag>& drag,
                                 const std::optional<GhostDrag>& ghost) {
    // Lines follow the order of the records, and within one the order entry, TP, SL, ghost level.
    // nearestLine keeps the earlier of two at the same distance, so this order decides which of
    // two lines at one price a pointer meets.
    QList<TradeLine> lines;
    const QString sym = symbol.toUpper();
    for (const QJsonValue& value : trades) {
        const QJsonObject r = value.toObject();
        if (symbolOf(r) != sym)
            continue;
        const auto id = idAt(r, kIdKeys);
        const bool buy = isBuySide(r, kTradeSideKeys);
        const auto entry = priceAt(r, kEntryKeys);
        auto tp = priceAt(r, kTpKey);
        auto sl = priceAt(r, kSlKey);
        const double lots = numberAt(r, kLineVolumeKeys).value_or(0);
        // The dragged price stands in for the record's, so a list that arrives during the drag
        // does not pull the line back. Once the drag is over, the line is built from the record
        // again.
        if (drag && id && *id == drag->tradeId) {
            if (drag->kind == TradeLineKind::tp)
                tp = drag->price;
            else if (drag->kind == TradeLineKind::sl)
                sl = drag->price;
        }
        if (above0(entry)) {
            lines.append(TradeLine{*entry, buy ? TradeLineKind::entryBuy : TradeLineKind::entrySell,
                                   TradeLine::entryLabel(buy, lots), id, false});
        }
        if (above0(tp))
            lines.append(levelLine(*tp, TradeLineKind::tp, id, false));
        if (above0(sl))
            lines.append(levelLine(*sl, TradeLineKind::sl, id, false));
        // The level being dragged out is not in the record yet, so it gets a line of its own in
        // addition to the record's.
        if (ghost && id && *id == ghost->tradeId) {
            lines.append(
                levelLine(ghost->price,
                          ghost->kind == TradeLineKind::tp ? TradeLineKind::tp : TradeLineKind::sl,
                          id, false));
        }
    }
    return lines;
}

QList<TradeLine> buildPendingLines(const QJsonArray& orders, const QString& symbol,
                                   const PendingEdits& edits,
                                   const std::optional<PendingDrag>& drag) {
    QList<TradeLine> lines;
    const QString sym = symbol.toUpper();
    for (const QJsonValue& value : orders) {
        const QJsonObject r = value.toObject();
        if (symbolOf(r) != sym)
            continue;
        const auto id = idAt(r, kIdKeys);
        const bool buy = isBuySide(r, kOrderSideKeys);
        // The type appears in the entry's label and does not decide the direction, which comes
        // from the side alone.
        const QString type = textAt(r, kOrderTypeKeys).value_or(QString()).toUpper();
        auto entry = priceAt(r, kEntryKeys);
        auto tp = priceAt(r, kTpKey);
        auto sl = priceAt(r, kSlKey);
        const double lots = numberAt(r, kLineVolumeKeys).value_or(0);
        // Laid over the record in two steps, with the drag last: an entry of 1.1000 with an
        // unsaved edit to 1.1020 and a drag at 1.1035 is shown at 1.1035. A level that the record
        // lacks appears as soon as an edit sets it. An order without an id can have neither.
        if (id) {
            if (const PendingEdit* edit = edits.find(*id)) {
                if (edit->entry)
                    entry = edit->entry;
                if (edit->tp)
                    tp = edit->tp;
                if (edit->sl)
                    sl = edit->sl;
            }
            if (drag && *id == drag->orderId) {
                switch (drag->line) {
                case PendingLine::entry:
                    entry = drag->price;
                    break;
                case PendingLine::tp:
                    tp = drag->price;
                    break;
                case PendingLine::sl:
                    sl = drag->price;
                    break;
                }
            }
        }
        if (above0(entry)) {
            lines.append(TradeLine{*entry, buy ? TradeLineKind::entryBuy : TradeLineKind::entrySell,
                                   TradeLine::entryLabel(buy, lots, type), id, true});
        }
        if (above0(tp))
            lines.append(levelLine(*tp, TradeLineKind::tp, id, true));
        if (above0(sl))
            lines.append(levelLine(*sl, TradeLineKind::sl, id, true));
    }
    return lines;
}

QList<AlertLine> buildAlertLines(const QList<ChartAlert>& alerts, const QString& symbol,
                                 const std::optional<AlertDrag>& drag) {
    QList<AlertLine> lines;
    const QString sym = symbol.toUpper();
    for (const ChartAlert& alert : alerts) {
        // The alert's symbol is compared as it stands and so has to be in upper case already. The
        // price tested against 0 is the stored one, not that of a drag.
        if (alert.symbol != sym || !(alert.price > 0))
            continue;
        const bool dragged = drag && alert.id && *alert.id == drag->alertId;
        lines.append(AlertLine{alert.id, dragged ? drag->price : alert.price, alert.direction});
    }
    return lines;
}

QList<GhostHandle> buildGhostHandles(const std::optional<QJsonArray>& trades, const QString& symbol,
                                     const std::optional<QString>& selectedTradeId,
                                     const std::optional<GhostDrag>& ghost) {
    QList<GhostHandle> handles;
    // A list that has not been given is treated like an empty one, and without a selection no
    // position has handles.
    if (!trades || trades->isEmpty() || !selectedTradeId)
        return handles;
    const QString sym = symbol.toUpper();
    for (const QJsonValue& value : *trades) {
        const QJsonObject r = value.toObject();
        if (symbolOf(r) != sym)
            continue;
        const auto id = idAt(r, kOnlyId);
        if (!id || *id != *selectedTradeId)
            continue;
        const auto entry = priceAt(r, kEntryKeys);
        if (!above0(entry))
            continue;
        // While one handle is dragged both disappear, and buildTradeLines shows the new level as a
        // line instead.
        if (ghost && ghost->tradeId == *id)
            continue;
        const bool buy = isBuySide(r, kTradeSideKeys);
        // There is a handle for each level that the position lacks. The last value is opposite for
        // TP and SL and turns round between a buy and a sell.
        if (!above0(priceAt(r, kTpKey)))
            handles.append(GhostHandle{*id, GhostKind::tp, *entry, buy});
        if (!above0(priceAt(r, kSlKey)))
            handles.append(GhostHandle{*id, GhostKind::sl, *entry, !buy});
    }
    return handles;
}

ShownTrade shownTrade(const QJsonObject& r) {
    return readShown(r, shownTradeOf);
}

ShownOrder shownOrder(const QJsonObject& r) {
    return readShown(r, shownOrderOf);
}

PositionsSummary summarizePositions(const QJsonArray& trades, const QString& symbol,
                                    const QuoteMap& quotes) {
    PositionsSummary summary;
    const QString sym = symbol.toUpper();
    // The places and the symbols' texts are gathered side by side first, then the fields are read
    // in one walk that uses both. The shares' caches are not touched, so this also works for a
    // symbol whose share has not been taken yet.
    QList<qsizetype> mine;
    QStringList texts;
    for (qsizetype i = 0; i < trades.size(); ++i) {
        const QJsonObject record = trades.at(i).toObject();
        if (symbolOf(record) != sym)
            continue;
        mine.append(i);
        texts.append(::json::toText(record.value(QLatin1String("symbol"))).value_or(QString()));
    }
    QList<ChipPosition> positions;
    qsizetype next = 0;
    readShownFields(QCborArray::fromJsonArray(trades), mine, [&](const ShownFields& fields) {
        countPosition(summary, positions, fields, texts.at(next++));
    });
    summary.profit = livePnlOf(positions, quotes);
    return summary;
}

double livePnlOf(const QList<ChipPosition>& positions, const QuoteMap& quotes) {
    // A position whose live P/L cannot be told adds 0. The sum is brought to the cent at the end.
    double sum = 0;
    const QString* marked = nullptr;
    trades_table::SymbolMark mark;
    for (const ChipPosition& position : positions) {
        // A share's positions mostly name one symbol alike: it is looked up once.
        if (!marked || position.symbol != *marked) {
            // Only the symbol just before is remembered: EURUSD, eurusd, EURUSD takes three
            // lookups, and a hundred positions of EURUSD take one.
            mark = trades_table::markOf(position.symbol, specForSymbol(position.symbol), quotes);
            marked = &position.symbol;
        }
        sum += trades_table::livePnlAt(position.basis, mark).value_or(0.0);
    }
    return trades_table::toCent(sum);
}

std::optional<QJsonArray> ChartShares::trades() const {
    // Tells "no current list" from a list without records for this symbol, which lastTrades gives
    // as the same empty array.
    if (!tradesGiven_)
        return std::nullopt;
    return lastTrades();
}

QJsonArray ChartShares::lastTrades() const {
    // Made on the first request after a take and kept until the next, so a poll that changes no
    // line never builds these records.
    if (!lastTrades_)
        lastTrades_ = recordsAt(tradeList_, tradePlaces_);
    return *lastTrades_;
}

QJsonArray ChartShares::pendings() const {
    if (!pendings_)
        pendings_ = recordsAt(pendingList_, pendingPlaces_);
    return *pendings_;
}

bool operator==(const ShownValue& a, const ShownValue& b) {
    const QCborValue::Type type = a.value_.type();
    if (type == b.value_.type()) {
        switch (type) {
        case QCborValue::Integer:
            return a.value_.toInteger() == b.value_.toInteger();
        case QCborValue::Double:
            return a.value_.toDouble() == b.value_.toDouble();
        case QCborValue::String:
            // Texts compare where the lists hold them.
            return a.value_ == b.value_;
        case QCborValue::Undefined:
        case QCborValue::Null:
        case QCborValue::False:
        case QCborValue::True:
            // These kinds carry no further value, so two of the same kind are equal.
            return true;
        default:
            break;
        }
    }
    // A whole number against a fractional one, and values of other kinds: as their JSON forms.
    return ::json::jsonOf(a.value_) == ::json::jsonOf(b.value_);
}

// Takes this chart's part of both lists and says what has to be redone: the lines, the chip alone
// or nothing. The result `lines` does not rule out that the chip's figures changed too.
ChartShares::Change ChartShares::take(const QString& symbol, bool tradesGiven,
                                      const QJsonArray& trades, const QJsonArray& pendings) {
    const QString sym = symbol.toUpper();
    const bool hadTrades = tradesGiven_;
    const bool symbolChanged = sym != symbol_;
    symbol_ = sym;
    // Both are references into caches, one cache for each kind of record, so the second call
    // cannot disturb what the first one returned.
    const SymbolShare& last = shareOf(tradeGroups(), trades, sym);
    const SymbolShare& orders = shareOf(pendingGroups(), pendings, sym);
    // Compared before the members below are overwritten. Going from no list to a given one counts
    // as a change even if the list is empty, because trades() then answers differently.
    const bool sameLines = !symbolChanged && hadTrades == tradesGiven &&
                           last.trades == shownTrades_ && orders.orders == shownPendings_;
    const bool sameChip =
        !symbolChanged && last.summary == summary_ && last.chipPositions == chipPositions_;
    tradesGiven_ = tradesGiven;
    // Taken over even if nothing shown has changed: records asked for later then carry the current
    // values of fields that no line shows.
    tradeList_ = last.list;
    tradePlaces_ = last.places;
    pendingList_ = orders.list;
    pendingPlaces_ = orders.places;
    lastTrades_.reset();
    pendings_.reset();
    shownTrades_ = last.trades;
    shownPendings_ = orders.orders;
    summary_ = last.summary;
    chipPositions_ = last.chipPositions;
    if (!sameLines)
        return Change::lines;
    return sameChip ? Change::none : Change::chip;
}

PositionsSummary ChartShares::summary(const QuoteMap& quotes) const {
    // The count and lots are those of the last take; the profit alone follows the quotes, so a
    // price move needs no new look at the list.
    PositionsSummary out = summary_;
    out.profit = livePnlOf(chipPositions_, quotes);
    return out;
}

QString positionsChipText(const PositionsSummary& s) {
    // The plus is added here and a minus comes with the number: 12.5 gives +$12.50 and -3.2 gives
    // $-3.20. A profit of exactly 0 has a plus.
    return QString::number(s.count) + QStringLiteral(" pos · ") + trading::lotsText(s.lots) +
           QStringLiteral(" lots · ") + (s.profit >= 0 ? QStringLiteral("+") : QString()) +
           QStringLiteral("$") + QString::number(s.profit, 'f', 2);
}

// --- Hit tests and selection -----------------------------------------------------------------

std::optional<TradeLine> hitTestTradeLine(const QList<TradeLine>& lines, QPointF pos,
                                          const ChartCoords& coords, bool draggableOnly) {
    return nearestLine(lines, pos, coords, kLineHitPx, [&](const TradeLine& line) {
        // A line without an id cannot be led back to its position, so it is no target for a menu
        // or a drag and does not hide one that is.
        if (!line.tradeId)
            return false;
        return !draggableOnly || line.kind == TradeLineKind::tp || line.kind == TradeLineKind::sl;
    });
}

std::optional<TradeLine> hitTestPendingLine(const QList<TradeLine>& lines, QPointF pos,
                                            const ChartCoords& coords) {
    return nearestLine(lines, pos, coords, kLineHitPx,
                       [](const TradeLine& line) { return line.tradeId.has_value(); });
}

std::optional<AlertLine> hitTestAlert(const QList<AlertLine>& lines, QPointF pos,
                                      const ChartCoords& coords) {
    return nearestLine(lines, pos, coords, kAlertHitPx, [](const AlertLine&) { return true; });
}

std::optional<GhostHandle> hitTestGhost(const QList<GhostHandle>& handles, QPointF pos,
                                        const ChartCoords& coords) {
    // Handles are met over the plot alone, while the lines can also be met over the price axis.
    if (!(pos.x() >= 0 && pos.x() <= coords.plotRight()))
        return std::nullopt;
    for (const GhostHandle& handle : handles) {
        // A handle (6, 8) px away gives 36 + 64 = 100 and is hit; one (8, 8) px away gives 128 and
        // is not. Where two handles overlap, the first in the list wins.
        const QPointF d = ghostHandleCenter(handle, coords) - pos;
        if (d.x() * d.x() + d.y() * d.y() <= kGhostHitRadiusSq)
            return handle;
    }
    return std::nullopt;
}

bool toggleTradeSelectionAt(TradeSelection& sel, const QList<TradeLine>& tradeLines, QPointF pos,
                            const std::optional<ChartCoords>& coords) {
    if (!coords)
        return false;
    const QRectF plot = coords->plotRect();
    // A tap on the price axis does not select; there the position lines open their menu.
    if (pos.x() < 0 || pos.x() > plot.right() || pos.y() < 0 || pos.y() > plot.bottom())
        return false;
    QList<const TradeLine*> candidates;
    for (const TradeLine& line : tradeLines) {
        if (!line.isEntry() || !line.tradeId)
            continue;
        const double y = coords->priceToY(line.price);
        if (y >= 0 && y <= coords->plotHeight() && std::abs(y - pos.y()) <= kSelectPx)
            candidates.append(&line);
    }
    // A tap away from the entries clears a selection and counts as used. With nothing selected it
    // is reported as unused, so it can serve something else.
    if (candidates.isEmpty()) {
        if (!sel.selectedTradeId)
            return false;
        sel.selectedTradeId.reset();
        sel.lastTapPos.reset();
        sel.cycleIndex = 0;
        return true;
    }
    // Only the height is compared, since a line runs across the whole plot. With three entries
    // close together, taps at one height choose the first, second, third and then the first again;
    // a tap 20 px or more away from the last begins at the first.
    const bool repeat = sel.lastTapPos && std::abs(pos.y() - sel.lastTapPos->y()) < kRepeatTapPx;
    const int n = int(candidates.size());
    sel.cycleIndex = (n > 1 && repeat) ? (sel.cycleIndex + 1) % n : 0;
    sel.lastTapPos = pos;
    const TradeLine* chosen = candidates[sel.cycleIndex];
    // A single entry is switched on and off by tapping it. Among several a repeated tap goes to
    // the next one instead of clearing the selection.
    if (n == 1 && sel.selectedTradeId == chosen->tradeId)
        sel.selectedTradeId.reset();
    else
        sel.selectedTradeId = chosen->tradeId;
    return true;
}

// --- Commit gate -----------------------------------------------------------------------------

QCoro::Task<CommitGate::Ticket> CommitGate::enter(std::shared_ptr<CommitGate> gate, QString key) {
    // The ticket is a shared promise whose deleter finishes it. Letting go of the last copy lets
    // the next in line through, whether the holder returns or an exception unwinds it.
    Ticket ticket(new QPromise<void>(), [](QPromise<void>* promise) {
        promise->finish();
        delete promise;
    });
    ticket->start();
    // Drops the finished entries, so the map does not grow with each position or order once
    // changed.
    gate->tails_.removeIf([](const auto& it) { return it.value().isFinished(); });
    std::optional<QFuture<void>> previous;
    if (gate->tails_.contains(key))
        previous = gate->tails_.value(key);
    // The new future replaces the last one before the wait begins, so a third caller waits for the
    // second and not for the first. A, B and C with one key therefore run in the order they came;
    // callers with other keys do not wait for them.
    gate->tails_.insert(key, ticket->future());
    if (previous)
        co_await *previous;
    co_return ticket;
}

// --- The layer ---------------------------------------------------------------------------------

TradeLinesLayer::ActionClaim TradeLinesLayer::claimAction(const QString& key) {
    // An empty claim tells the caller that the action is already under way. The commit gate would
    // queue it; this turns it away.
    if (actionsInFlight_.contains(key))
        return {};
    actionsInFlight_.insert(key);
    QPointer<TradeLinesLayer> self(this);
    // The claim points at the layer just to be non-null. Its deleter leaves the layer alone and
    // takes the key out of the set when the last copy goes, provided the layer still exists.
    return ActionClaim(this, [self, key](void*) {
        if (self)
            self->actionsInFlight_.remove(key);
    });
}

TradeLinesLayer::TradeLinesLayer(QWidget* canvas, TradeLinesHost host)
    : QObject(canvas)
    , canvas_(canvas)
    , host_(std::move(host))
    , gate_(std::make_shared<CommitGate>())
    , chip_(new PositionsChip(canvas)) {
    chip_->hide();
    // The canvas's resizes come in through eventFilter, which places the chip and the bar anew.
    canvas->installEventFilter(this);

    auto& scope = state::ProviderScope::current();
    scope.watch(desktopOpenTradesProvider, this,
                [this](const state::AsyncValue<QJsonArray>& v) { onTrades(v.data); });
    scope.watch(desktopPendingOrdersProvider, this, [this](const state::AsyncValue<QJsonArray>& v) {
        // A state without data clears pendings_ but leaves lastPendings_ with the list received
        // before.
        pendings_ = v.data;
        if (v.data)
            lastPendings_ = *v.data;
        takeSharesAndShow();
    });
    scope.watch(desktopAlertsProvider, this, [this](const state::AsyncValue<QList<ChartAlert>>& v) {
        alerts_ = v.data;
        if (v.data)
            lastAlerts_ = *v.data;
        changed();
    });
    // While the feed restarts it still carries its last map: the chip keeps its figures.
    scope.watch(marketFeedProvider, this, [this](const state::AsyncValue<QuoteMap>& feed) {
        if (!feed.data)
            return;
        // The quotes are kept for later as well: a new share of positions is valued with them
        // without waiting for the next price.
        quotes_ = *feed.data;
        refreshChip();
    });
    // Until this is set, changed() just marks the lines stale and the chip is left as it is, so a
    // value delivered while the watches are being set up does not reach a host in the middle of
    // construction.
    constructed_ = true;
}

TradeLinesLayer::~TradeLinesLayer() {
    // Both widgets are children of the canvas and would otherwise outlive this layer on it. If the
    // canvas has already deleted them, the pointers are null and nothing happens.
    delete chip_.data();
    delete bar_.data();
}

PositionsChip* TradeLinesLayer::positionsChip() const {
    return chip_;
}

PendingEditsBar* TradeLinesLayer::pendingEditsBar() const {
    return bar_;
}

QString TradeLinesLayer::symbol() const {
    // The host's functions are optional: without them the layer has an empty symbol, 5 digits, no
    // coordinates and no last close.
    return host_.symbol ? host_.symbol() : QString();
}

int TradeLinesLayer::digits() const {
    return host_.digits ? host_.digits() : 5;
}

std::optional<ChartCoords> TradeLinesLayer::coords() const {
    return host_.coords ? host_.coords() : std::nullopt;
}

std::optional<double> TradeLinesLayer::lastClose() const {
    return host_.lastClose ? host_.lastClose() : std::nullopt;
}

void TradeLinesLayer::changed() {
    // Marked before the host is told, since it may ask for a layout at once, which has to find the
    // lines stale.
    linesStale_ = true;
    if (!constructed_)
        return;
    if (host_.changed)
        host_.changed();
    else if (canvas_)
        canvas_->update();
}

// Settles the sent levels against the new list and then takes this chart's share of it. The old
// and the new list are compared only while sent levels wait, as the comparison serves nothing
// else.
void TradeLinesLayer::onTrades(const std::optional<QJsonArray>& data) {
    // Only a change the chart sent waits for new lists; the rest reads this list's share.
    const bool newList = !sent_.isEmpty() && data && (!trades_ || *trades_ != *data);
    // Comes after the comparison above, which needs the previous list.
    trades_ = data;
    if (data)
        lastTrades_ = *data;
    if (newList && !sent_.isEmpty()) {
        // A change the chart sent stops standing in for the list once the list shows it, or
        // after the second new list, which was read after the change was accepted.
        const double tolerance = 0.5 * std::pow(10.0, -digits()) + 1e-12;
        for (auto it = sent_.begin(); it != sent_.end();) {
            // rememberSent starts the count at 2. A first new list that still shows the old level
            // leaves 1 and the sent level stands; the second leaves 0 and ends it, whatever that
            // list shows.
            bool caughtUp = --it->listsLeft <= 0;
            bool found = false;
            for (const QJsonValue& value : *data) {
                const QJsonObject r = value.toObject();
                if (idAt(r, kOnlyId) != it.key())
                    continue;
                found = true;
                // A level that the list lacks reads as 0, so a sent level above 0 does not match
                // it.
                const auto sl = numberAt(r, kSlKey).value_or(0);
                const auto tp = numberAt(r, kTpKey).value_or(0);
                // The tolerance is half a tick, 0.000005 with 5 digits: a price that came back
                // with a rounding error matches, the next tick does not. A level that was not part
                // of the change is not tested.
                if ((!it->sl || samePrice(*it->sl, sl, tolerance)) &&
                    (!it->tp || samePrice(*it->tp, tp, tolerance)))
                    caughtUp = true;
                break;
            }
            if (caughtUp || !found)
                it = sent_.erase(it);
            else
                ++it;
        }
    }
    // Another symbol's positions, and the moving figures of this one's that no line shows, move
    // none of this chart's lines.
    takeSharesAndShow();
}

ChartShares::Change TradeLinesLayer::takeShares() {
    const ChartShares::Change change =
        shares_.take(symbol(), trades_.has_value(), trades(), pendings());
    // The kept summary was made from the old share and goes with it. After `none` the share's
    // figures are equal, so it stays valid.
    if (change != ChartShares::Change::none)
        summary_.reset();
    return change;
}

void TradeLinesLayer::refreshChip() {
    // The quotes have moved, so the profit is worked out anew, but the chip is touched only when
    // the figures it shows really differ. A move of another symbol's price ends here.
    summary_.reset();
    if (constructed_ && chip_ && chip_->summary() != positions())
        syncOverlays();
}

void TradeLinesLayer::takeSharesAndShow() {
    switch (takeShares()) {
    case ChartShares::Change::none:
        break;
    case ChartShares::Change::chip:
        // Only the chip's figures moved: it repaints itself, the chart keeps its frame.
        if (constructed_)
            syncOverlays();
        break;
    case ChartShares::Change::lines:
        changed();
        break;
    }
}

bool TradeLinesLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas_ && event->type() == QEvent::Resize)
        syncOverlays();
    // False lets the canvas handle the resize and its other events itself as well.
    return false;
}

// --- Layout pass -------------------------------------------------------------------------------

PositionsSummary TradeLinesLayer::positions() const {
    // After a change of the chart's symbol the share is still the old symbol's until the next
    // layout pass. Meanwhile the figures are worked out from the whole list and not kept.
    if (symbol().toUpper() != shares_.symbol())
        return summarizePositions(trades(), symbol(), quotes_);
    if (!summary_)
        summary_ = shares_.summary(quotes_);
    return *summary_;
}

void TradeLinesLayer::rebuild() {
    const QString sym = symbol();
    // A layout pass comes with every frame; the lines change only with the lists of this
    // symbol, the alerts, the drags, the edits and the selection.
    if (sym.toUpper() != shares_.symbol()) {
        // The share has to be taken before the lines are built from it. Its answer is not needed,
        // as a new symbol rebuilds the lines in each case.
        takeShares();
        linesStale_ = true;
    }
    if (linesStale_) {
        linesStale_ = false;
        // The lines go on from the records the share holds even when no current list is given; the
        // handles below ask trades() and get none then.
        tradeLines_ = buildTradeLines(shares_.lastTrades(), sym, tradeDrag_, ghostDrag_);
        pendingLines_ = buildPendingLines(shares_.pendings(), sym, pendingEdits_, pendingDrag_);
        alertLines_ = buildAlertLines(alerts_.value_or(lastAlerts_), sym, alertDrag_);
        ghostHandles_ =
            buildGhostHandles(shares_.trades(), sym, selection_.selectedTradeId, ghostDrag_);
    }

    // A layout pass may run while the canvas paints, where widgets must not change: the
    // overlays follow on the next turn when they are stale.
    const PositionsSummary summary = positions();
    // Without coordinates the chart has no plot to lay the chip over.
    const bool chipShown = summary.count > 0 && coords().has_value();
    // Stale means that a widget differs from what the state asks for, in its figures or in whether
    // it shows. isVisibleTo answers for the widget itself while the canvas is hidden; isVisible
    // would report a difference on each pass over a hidden chart.
    const bool barStale = bar_ ? bar_->count() != pendingEdits_.size() ||
                                     bar_->isVisibleTo(canvas_) != !pendingEdits_.isEmpty()
                               : !pendingEdits_.isEmpty();
    const bool stale = !chip_ || chip_->summary() != summary ||
                       chip_->isVisibleTo(canvas_) != chipShown || barStale;
    // One queued call serves the frames that come before it runs, and syncOverlays takes the flag
    // back.
    if (stale && !overlaySyncQueued_) {
        overlaySyncQueued_ = true;
        QMetaObject::invokeMethod(this, &TradeLinesLayer::syncOverlays, Qt::QueuedConnection);
    }
}

void TradeLinesLayer::syncOverlays() {
    overlaySyncQueued_ = false;
    if (!canvas_ || !chip_)
        return;
    const PositionsSummary summary = positions();
    // Set first, because it resizes the chip, and the place below is worked out from the chip's
    // width.
    chip_->setSummary(summary);
    chip_->setVisible(summary.count > 0 && coords().has_value());
    // The chip's right edge stays 82 px from the canvas's: on a canvas 1000 px wide a chip of 200
    // px begins at 718, and a longer text grows to the left.
    chip_->move(canvas_->width() - 82 - chip_->width(), 8);
    chip_->raise();
    // With neither edits nor a bar there is nothing more to place. A bar once made is kept and
    // hidden when the last edit goes.
    if (pendingEdits_.isEmpty() && !bar_)
        return;
    if (!bar_) {
        // Made on the first edit: most charts never have one, and every chart of the workspace
        // is built when the user signs in.
        bar_ = new PendingEditsBar(canvas_);
        connect(bar_, &PendingEditsBar::revertRequested, this, &TradeLinesLayer::revertPendings);
        connect(bar_, &PendingEditsBar::saveRequested, this, [this] { savePendings(); });
    }
    bar_->setCount(pendingEdits_.size());
    bar_->setVisible(!pendingEdits_.isEmpty());
    // The size is settled after the count is set and before the bar is centred by its width. On a
    // canvas of 1000 x 600 a bar of 300 x 40 lands at (350, 528).
    bar_->adjustSize();
    bar_->move((canvas_->width() - bar_->width()) / 2, canvas_->height() - 32 - bar_->height());
    bar_->raise();
}

// --- Pointer -----------------------------------------------------------------------------------

std::optional<TradeLine> TradeLinesLayer::tradeLineAt(QPointF pos, bool draggableOnly) const {
    // The lines tested are those of the last rebuild, which is also what the canvas was given to
    // paint, so a pointer meets what is seen.
    const auto c = coords();
    return c ? hitTestTradeLine(tradeLines_, pos, *c, draggableOnly) : std::nullopt;
}

std::optional<TradeLine> TradeLinesLayer::pendingLineAt(QPointF pos) const {
    const auto c = coords();
    return c ? hitTestPendingLine(pendingLines_, pos, *c) : std::nullopt;
}

std::optional<AlertLine> TradeLinesLayer::alertAt(QPointF pos) const {
    const auto c = coords();
    return c ? hitTestAlert(alertLines_, pos, *c) : std::nullopt;
}

std::optional<GhostHandle> TradeLinesLayer::ghostAt(QPointF pos) const {
    const auto c = coords();
    return c ? hitTestGhost(ghostHandles_, pos, *c) : std::nullopt;
}

bool TradeLinesLayer::hoversLine(QPointF pos) const {
    // Alert lines and ghost handles do not count here.
    return tradeLineAt(pos).has_value() || pendingLineAt(pos).has_value();
}

bool TradeLinesLayer::toggleTradeSelectionAt(QPointF pos) {
    // The selection is changed in place, so this copy is what tells whether a new layout is due.
    const TradeSelection before = selection_;
    const bool used = chart::toggleTradeSelectionAt(selection_, tradeLines_, pos, coords());
    if (selection_ != before)
        changed();
    return used;
}

QList<TradeLinesLayer::LineHit> TradeLinesLayer::hitsAt(QPointF pos) const {
    // Holds at most one alert, one position line and one order line, in that order, so a caller
    // that takes the first gives alerts precedence over lines at the same height.
    QList<LineHit> hits;
    if (auto alert = alertAt(pos); alert && alert->alertId)
        hits.append(LineHit{alert, std::nullopt});
    if (auto line = tradeLineAt(pos))
        hits.append(LineHit{std::nullopt, line});
    if (auto line = pendingLineAt(pos))
        hits.append(LineHit{std::nullopt, line});
    return hits;
}

void TradeLinesLayer::openMenu(const LineHit& hit, const QPoint& globalPos) {
    if (hit.alert) {
        showAlertContextMenu(*this, globalPos, *hit.alert);
    } else if (hit.line && hit.line->tradeId) {
        // Positions and orders both keep their id in tradeId, so the pending flag is what leads to
        // the right list and menu.
        if (hit.line->isPending)
            showPendingContextMenu(*this, globalPos, *hit.line->tradeId);
        else
            showTradeContextMenu(*this, globalPos, *hit.line->tradeId);
    }
}

bool TradeLinesLayer::handlePriceAxisTap(QPointF pos, const QPoint& globalPos) {
    const auto c = coords();
    if (!c)
        return false;
    const double right = c->plotRight();
    // The plot's right edge belongs to the plot, hence the greater-than; the far edge of the axis
    // is still part of the axis.
    const bool onAxis = pos.x() > right && pos.x() <= right + kPriceAxisWidth && pos.y() >= 0 &&
                        pos.y() <= c->plotRect().bottom();
    if (!onAxis)
        return false;
    // A position line at this height comes first. Otherwise the order menu opens for the clicked
    // height, with its point moved 1 px inside the plot.
    if (!openTradeMenuAt(pos, globalPos))
        showOrderContextMenu(*this, globalPos, QPointF(right - 1, pos.y()));
    return true;
}

bool TradeLinesLayer::openTradeMenuAt(QPointF pos, const QPoint& globalPos) {
    const auto line = tradeLineAt(pos);
    if (!line || !line->tradeId)
        return false;
    // The answer below is true even if the position has just left the list and no menu opens, so
    // such a click does not bring up the order menu instead.
    showTradeContextMenu(*this, globalPos, *line->tradeId);
    return true;
}

trading::ChartPopupMenu* TradeLinesLayer::openOrderMenu(const QPoint& globalPos, QPointF pos) {
    return showOrderContextMenu(*this, globalPos, pos);
}

// --- Drags -------------------------------------------------------------------------------------

bool TradeLinesLayer::isDragging() const {
    return tradeDrag_ || ghostDrag_ || alertDrag_ || pendingDrag_;
}

bool TradeLinesLayer::startAlertDrag(QPointF pos) {
    const auto hit = alertAt(pos);
    if (!hit || !hit->alertId)
        return false;
    // Price and start price both begin at the line's own level, not at the pointer, which may be
    // up to 6 px off. A press and release without a move is then no change.
    alertDrag_ = AlertDrag{*hit->alertId, hit->price, hit->price};
    changed();
    return true;
}

bool TradeLinesLayer::startGhostDrag(QPointF pos) {
    const auto c = coords();
    if (!c)
        return false;
    const auto hit = hitTestGhost(ghostHandles_, pos, *c);
    if (!hit)
        return false;
    // A new level has no price to begin with, so it takes the pointer's, rounded to the symbol's
    // digits. No start price is kept, and the release is not tested for an unchanged price.
    ghostDrag_ =
        GhostDrag{hit->tradeId, hit->kind == GhostKind::tp ? TradeLineKind::tp : TradeLineKind::sl,
                  paint::roundPrice(priceAt(pos.y(), *c), digits())};
    changed();
    return true;
}

bool TradeLinesLayer::startPendingDrag(QPointF pos) {
    const auto hit = pendingLineAt(pos);
    if (!hit || !hit->tradeId)
        return false;
    // A position offers TP and SL for dragging; an order offers its entry as well, which is why
    // the part is recorded.
    const PendingLine line = hit->isEntry()                   ? PendingLine::entry
                             : hit->kind == TradeLineKind::tp ? PendingLine::tp
                                                              : PendingLine::sl;
    pendingDrag_ = PendingDrag{*hit->tradeId, line, hit->price};
    changed();
    return true;
}

bool TradeLinesLayer::startTradeLineDrag(QPointF pos) {
    const auto hit = tradeLineAt(pos, true);
    if (!hit || !hit->tradeId)
        return false;
    // The start price is kept beside the moving one, so that the release can tell a real change
    // from a mere press.
    tradeDrag_ = TradeDrag{*hit->tradeId, hit->kind, hit->price, hit->price};
    changed();
    return true;
}

void TradeLinesLayer::updateDrag(QPointF pos) {
    const auto c = coords();
    if (!c || !isDragging())
        return;
    // Whole ticks of the symbol: what the line shows and the message names is what is sent.
    const double price = paint::roundPrice(priceAt(pos.y(), *c), digits());
    // The drags are asked for in the same order as in endDrag, so the one that moves is the one
    // that is committed.
    if (alertDrag_)
        alertDrag_->price = price;
    else if (ghostDrag_)
        ghostDrag_->price = price;
    else if (tradeDrag_)
        tradeDrag_->price = price;
    else if (pendingDrag_)
        pendingDrag_->price = price;
    changed();
}

// The branches that send take their drag out of the member before they first wait, so a new drag
// can begin while the previous change is still on its way.
QCoro::Task<> TradeLinesLayer::endDrag() {
    if (alertDrag_)
        co_await commitAlertDrag();
    else if (ghostDrag_)
        co_await commitGhostCreate();
    else if (tradeDrag_)
        co_await commitTradeLineDrag();
    else if (pendingDrag_)
        endPendingDrag();
}

// --- Commits -----------------------------------------------------------------------------------

QCoro::Task<> TradeLinesLayer::commitTradeLineDrag() {
    // Taken out at once: the member is free for the next drag, and this commit goes on with its
    // own copy.
    const auto drag = std::exchange(tradeDrag_, std::nullopt);
    changed();
    if (!drag || drag->tradeId.isEmpty())
        co_return;
    // A press without a real move ends here without a message.
    if (drag->startPrice && std::abs(drag->price - *drag->startPrice) < kSamePrice)
        co_return;
    const bool isSl = drag->kind == TradeLineKind::sl;
    if (!(drag->price > 0)) {
        // Nothing at or below 0 goes out; the line is back at its level already.
        warn((isSl ? QStringLiteral("SL") : QStringLiteral("TP")) +
             QStringLiteral(" must be above 0"));
        co_return;
    }
    co_await sendLevel(drag->tradeId, isSl, drag->price, false);
}

QCoro::Task<> TradeLinesLayer::commitGhostCreate() {
    const auto ghost = std::exchange(ghostDrag_, std::nullopt);
    // The ghost is gone from this point on, so the next layout shows the handles again until a
    // list with the new level arrives.
    changed();
    if (!ghost || ghost->tradeId.isEmpty())
        co_return;
    const bool isSl = ghost->kind == TradeLineKind::sl;
    if (!(ghost->price > 0)) {
        warn((isSl ? QStringLiteral("SL") : QStringLiteral("TP")) +
             QStringLiteral(" must be above 0"));
        co_return;
    }
    // The last argument changes only the wording of the message, "set at" instead of "updated to".
    co_await sendLevel(ghost->tradeId, isSl, ghost->price, true);
}

TradeLinesLayer::Levels TradeLinesLayer::levelsOf(const QString& tradeId) const {
    Levels levels;
    if (trades_) {
        for (const QJsonValue& value : *trades_) {
            const QJsonObject r = value.toObject();
            if (idAt(r, kOnlyId) == tradeId) {
                levels.sl = numberAt(r, kSlKey);
                levels.tp = numberAt(r, kTpKey);
                break;
            }
        }
    }
    // A list may still be older than the last accepted change, so the levels sent since lie over
    // it: with TP 1.12 in the list and 1.13 sent but not yet listed, the TP given is 1.13.
    if (const auto it = sent_.constFind(tradeId); it != sent_.constEnd()) {
        if (it->sl)
            levels.sl = it->sl;
        if (it->tp)
            levels.tp = it->tp;
    }
    return levels;
}

void TradeLinesLayer::rememberSent(const QString& tradeId, std::optional<double> sl,
                                   std::optional<double> tp) {
    // Adds to what an earlier change left for the position, so a remembered TP survives a change
    // that gives only an SL. The count starts again at 2, because a list that arrives next may
    // have been read before this change.
    SentLevels& s = sent_[tradeId];
    if (sl)
        s.sl = sl;
    if (tp)
        s.tp = tp;
    s.listsLeft = 2;
}

// Changes one level of a position and passes the other along as it is known. The id is taken by
// value, as a reference might not outlive the first wait.
QCoro::Task<> TradeLinesLayer::sendLevel(QString tradeId, bool isSl, double price, bool created) {
    QPointer<TradeLinesLayer> self(this);
    const auto ticket = co_await CommitGate::enter(gate_, tradeKey(tradeId));
    if (!self)
        co_return;
    // Read after the previous change of the position has answered, so it is not undone.
    const Levels known = levelsOf(tradeId);
    std::optional<double> sl;
    std::optional<double> tp;
    // Both levels are arguments of one call, so the one that was not dragged goes with it: an SL
    // dragged to 1.09 beside a known TP of 1.12 sends both. A TP that is 0 or missing is left out.
    if (isSl) {
        sl = price;
        if (above0(known.tp))
            tp = known.tp;
    } else {
        tp = price;
        if (above0(known.sl))
            sl = known.sl;
    }
    // Null means accepted; each handler gives it a text. Whether the outcome is unknown is a
    // separate question, asked first further down.
    QString failure;
    bool unknown = false;
    QByteArray attempt;
    try {
        auto call = ApiService::instance().modifyTrade(tradeId, sl, tp);
        // Read between the start of the call and the wait, while this attempt is still the last
        // one begun.
        attempt = ActionKeys::instance().lastBegun().key;
        co_await std::move(call);
    } catch (const std::exception& e) {
        failure = outcome::shownText(e);
        unknown = outcome::isUnknown(e);
    } catch (...) {
        failure = QStringLiteral("Modify Failed");
    }
    if (!self)
        co_return;
    const QString level = isSl ? QStringLiteral("SL") : QStringLiteral("TP");
    const QString doneText =
        level + (created ? QStringLiteral(" set at ") : QStringLiteral(" updated to ")) +
        paint::formatPrice(price, digits());
    if (unknown) {
        // The level may have been set: the lines follow what the back end reports.
        inform(outcome::noAnswer(QStringLiteral("positions")));
        bumpTrades();
        co_await trades_kit::reReadTrading();
        if (self)
            followUnknown(attempt, QStringLiteral("Modify #") + tradeId, doneText);
        co_return;
    }
    if (!failure.isNull()) {
        warn(failure);
        // After a refusal the positions are read again too, so the line ends at the level the back
        // end reports.
        bumpTrades();
        co_return;
    }
    desktop_account::ownActionSucceeded();
    // Recorded before the refresh is asked for, so the list it brings finds the sent levels
    // waiting, and a drag of the other level already sees this one.
    rememberSent(tradeId, sl, tp);
    bumpTrades();
    inform(doneText);
}

QCoro::Task<> TradeLinesLayer::commitAlertDrag() {
    const auto drag = std::exchange(alertDrag_, std::nullopt);
    changed();
    if (!drag)
        co_return;
    if (drag->startPrice && std::abs(drag->price - *drag->startPrice) < kSamePrice)
        co_return;
    if (!(drag->price > 0)) {
        warn(QStringLiteral("Alert price must be above 0"));
        co_return;
    }
    // Changing an alert takes the user's id; without one nothing is sent and the line is back at
    // its old price.
    const auto userId = state::ProviderScope::current().read(authProvider).userId();
    if (!userId)
        co_return;
    // Decided here from the new price and the last close, before the wait in the gate, so a price
    // move during the wait does not change it.
    const QString direction = alertDirection(drag->price, lastClose());
    QPointer<TradeLinesLayer> self(this);
    const auto ticket = co_await CommitGate::enter(gate_, alertKey(drag->alertId));
    if (!self)
        co_return;
    try {
        co_await ApiService::instance().updateAlert(drag->alertId, *userId, drag->price, direction);
    } catch (...) {
        // The list is read again either way.
    }
    if (self)
        invalidateAlerts();
}

void TradeLinesLayer::endPendingDrag() {
    const auto drag = std::exchange(pendingDrag_, std::nullopt);
    // Nothing is sent here: the price waits as an edit until the bar's save. A price of 0 or less
    // is dropped, and the line returns to the record's price or to an earlier edit.
    if (drag && drag->price > 0)
        pendingEdits_.set(drag->orderId, drag->line, drag->price);
    changed();
    syncOverlays();
}

QCoro::Task<> TradeLinesLayer::savePendings() {
    if (pendingEdits_.isEmpty())
        co_return;
    // The edits move into a snapshot and the list is emptied before the first wait. Edits made
    // during the save collect in the empty list, where the save neither sends nor clears them.
    const QList<PendingEdits::Entry> snapshot = pendingEdits_.entries();
    pendingEdits_.clear();
    changed();
    syncOverlays();
    QPointer<TradeLinesLayer> self(this);
    const auto gate = gate_;
    qsizetype accepted = 0;
    QString failure;
    bool unknown = false;
    QString failedId;
    QByteArray attempt;
    // The orders go out one after the other and the first failure stops the loop. `accepted` is
    // then both the number saved and the place of the order that failed: with one of three
    // accepted, mid(1) puts the second and third edits back.
    for (const auto& [orderId, edit] : snapshot) {
        const auto ticket = co_await CommitGate::enter(gate, orderKey(orderId));
        if (!self)
            co_return;
        failedId = orderId;
        try {
            auto call = ApiService::instance().modifyPending(orderId, edit.entry, edit.sl, edit.tp);
            attempt = ActionKeys::instance().lastBegun().key;
            co_await std::move(call);
        } catch (const std::exception& e) {
            failure = outcome::shownText(e);
            unknown = outcome::isUnknown(e);
        } catch (...) {
            failure = QStringLiteral("Modify pending failed");
        }
        if (!self)
            co_return;
        if (!failure.isNull())
            break;
        ++accepted;
    }
    // Orders accepted before a failure count as a success of their own.
    if (accepted > 0)
        desktop_account::ownActionSucceeded();
    if (failure.isNull()) {
        bumpPendings();
        const int n = int(snapshot.size());
        inform(QStringLiteral("Saved ") + QString::number(n) + QStringLiteral(" pending order") +
               (n == 1 ? QString() : QStringLiteral("s")));
        co_return;
    }
    // Orders already accepted stay saved; the rest come back without undoing later edits.
    pendingEdits_.restore(snapshot.mid(accepted));
    // The lines show the unsaved prices again and the bar its count, before the waits that may
    // follow.
    changed();
    syncOverlays();
    // The failed change may have been made all the same (an answer lost on the way).
    bumpPendings();
    if (unknown) {
        // Saving the same edit again is the same change to the back end: it is made once.
        inform(outcome::noAnswer(QStringLiteral("orders")));
        co_await trades_kit::reReadTrading();
        // Once the change is known to be made, its edit is no longer unsaved, unless it was
        // edited again since.
        const PendingEdit sent = snapshot.at(accepted).second;
        if (self)
            followUnknown(attempt, QStringLiteral("Modify order #") + failedId,
                          QStringLiteral("Pending order #") + failedId + QStringLiteral(" saved"),
                          [this, failedId, sent] {
                              // Looked up when the answer comes, which may be long after the save;
                              // the order can have been reverted or dragged again by then, and the
                              // pointer is used before the edit is removed.
                              const PendingEdit* now = pendingEdits_.find(failedId);
                              if (now && *now == sent)
                                  removePendingEdit(failedId);
                          });
        co_return;
    }
    warn(QStringLiteral("Save failed: ") + failure);
}

void TradeLinesLayer::revertPendings() {
    if (pendingEdits_.isEmpty())
        return;
    // Dropping the edits is enough to undo them, since the next build takes the records' prices
    // again.
    pendingEdits_.clear();
    changed();
    syncOverlays();
}

void TradeLinesLayer::removePendingEdit(const QString& orderId) {
    if (pendingEdits_.remove(orderId)) {
        changed();
        syncOverlays();
    }
}

// --- Services ----------------------------------------------------------------------------------

void TradeLinesLayer::say(const QString& text, bool isError, int durationMs) {
    // Goes out whichever way the text is shown, so a listener also hears the messages that the
    // host puts up itself.
    emit message(text, isError);
    // The notice of an unknown outcome stays up for long, so it is taken down before a newer
    // message comes. Exchanging the flag makes that happen once.
    if (std::exchange(lingering_, false) && canvas_)
        SnackBar::clear(canvas_);
    // The host's own way of showing messages comes first; without it the text goes to a snack bar
    // on the canvas, coloured when it is an error.
    if (host_.showMessage) {
        host_.showMessage(text, isError, durationMs);
    } else if (canvas_) {
        SnackBar::show(canvas_, text,
                       SnackBar::Options{isError ? std::optional<QColor>(QColor::fromRgba(
                                                       trading::kErrorMessageColor))
                                                 : std::nullopt,
                                         durationMs});
    }
}

void TradeLinesLayer::inform(const QString& text) {
    say(text, false, trading::kConfirmationMs);
}

void TradeLinesLayer::warn(const QString& text, int durationMs) {
    say(text, true, durationMs);
}

// Last step for a change whose answer was lost: says that the outcome is open, then waits for the
// attempt to be settled and finishes the action accordingly. The callers read the trading lists
// again first, which may settle the attempt before this is reached.
void TradeLinesLayer::followUnknown(const QByteArray& key, const QString& action,
                                    const QString& doneText, std::function<void()> onDone) {
    ActionKeys& keys = ActionKeys::instance();
    // It takes the place of the "checking" message that led to it, and stays while the chart
    // does. An attempt that ended while the chart read again is told at once by whenSettled.
    if (keys.isOpen(key)) {
        const QString notice = outcome::stillUnknown(action);
        emit message(notice, false);
        if (canvas_) {
            SnackBar::clear(canvas_);
            SnackBar::Options options{std::nullopt, outcome::stillUnknownMs};
            options.owner = this;
            SnackBar::show(canvas_, notice, options);
        }
        // Tells say() and the callback below that this notice still has to be taken down.
        lingering_ = true;
    }
    keys.whenSettled(
        this, key,
        [this, doneText, onDone = std::move(onDone)](ActionKeys::Settled how, const QString& text) {
            switch (how) {
            case ActionKeys::Settled::done:
                // The success is reported here, because the caller left without doing so when its
                // answer was lost. onDone runs before the message, so the state is already settled
                // when the user reads it.
                desktop_account::ownActionSucceeded();
                if (onDone)
                    onDone();
                inform(doneText);
                break;
            case ActionKeys::Settled::refused:
                warn(outcome::shownText(text), trading::kLongErrorMs);
                break;
            case ActionKeys::Settled::notSent:
            case ActionKeys::Settled::unknown:
                // These outcomes bring no message that would replace the notice, so it is taken
                // down here.
                if (std::exchange(lingering_, false) && canvas_)
                    SnackBar::clear(canvas_);
                break;
            }
            // Both lists are read again whatever the outcome, since the attempt may have been a
            // change of a position or of an order.
            bumpTrades();
            bumpPendings();
        });
}

void TradeLinesLayer::bumpTrades() {
    // Asks for a new read and returns at once. The list comes back through the watch set up in the
    // constructor and passes through onTrades.
    state::ProviderScope::current().notifier(desktopTradesRefreshTrigger).bump();
}

void TradeLinesLayer::bumpPendings() {
    state::ProviderScope::current().notifier(desktopPendingsRefreshTrigger).bump();
}

void TradeLinesLayer::invalidateAlerts() {
    // The list read anew arrives in the constructor's watch, which marks the lines stale, so the
    // alert line then stands at the price that was stored.
    state::ProviderScope::current().invalidate(desktopAlertsProvider);
}

void TradeLinesLayer::invalidateTrades() {
    state::ProviderScope::current().invalidate(desktopOpenTradesProvider);
}

} // namespace chart
