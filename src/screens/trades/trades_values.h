#pragma once

// What the trades tab derives from the providers on every build, apart from any widget: the
// account it shows and its label, the dashboard's figures, the order of the positions and the
// compact summary, with the tab's lenient readers and its ways of writing money.

#include "providers/account_overview.h"
#include "widgets/phone_labels.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace trades_tab {

using QuoteMap = QMap<QString, QJsonObject>;

// The tab's lenient readers, on the project's ones: an absent value or one that does not read
// gives 0 (or the fallback). An integer reads 100 and 100.0 alike; a text with a fraction is no
// integer.
double d(const QJsonValue& value);
qint64 i(const QJsonValue& value);
QString s(const QJsonValue& value, const QString& fallback = {});

// The tab's figures, each read by its kind's bound: 0 when the value is not there at all (the
// server leaves out what is nothing), unknown when it is there but does not read or lies beyond
// the bound. A price or a volume has no 0 of its own, so those read 0 for unknown.
std::optional<double> moneyFigure(const QJsonValue& value);
double priceFigure(const QJsonValue& value);
double volumeFigure(const QJsonValue& value);

// The account the tab shows.
struct ShownAccount {
    QString label;       // "Select Account" (translated) while no trading account is known
    QJsonObject record;  // the accounts list's record with the snapshot's figures laid over it
    qint64 shownId = 0;  // 0 while no trading account is known
    bool choose = false; // the shown account should become the selected one
};

// Resolves the shown account from the accounts list (none while loading or failed), the
// selected id and the usable snapshot of the selected account. The list's own records are not
// changed: other readers keep the list's figures.
ShownAccount resolveAccount(const std::optional<QJsonArray>& accounts, qint64 selectedId,
                            const std::optional<OverviewSnapshotRecord>& snapshot);

// The dashboard's figures. Those that rest on an estimate of the margin are unknown while a
// position's quote currency has no rate to dollars, or a position's volume or open price is
// unknown. A total skips the positions whose figure is unknown; it is unknown itself only when it
// leaves the money bound. What is computed from an unknown account figure is unknown.
struct Figures {
    std::optional<double> balance = 0.0;
    std::optional<double> credit = 0.0;
    std::optional<double> bonus = 0.0;
    qint64 leverage = 0;
    std::optional<double> floatingPnl = 0.0;
    std::optional<double> equity = 0.0;
    std::optional<double> margin;
    std::optional<double> freeMargin;
    std::optional<double> marginLevel;
};

Figures computeFigures(const QJsonObject& account, const QJsonArray& positions,
                       const QuoteMap& quotes);

// The positions in the order of `key` ("profit", "name", "size", anything else by opening
// time), highest first unless `ascending`.
QList<QJsonObject> sortedPositions(const QJsonArray& positions, const QString& key, bool ascending);

// Lots and the best and worst profit over the positions whose figure is known.
struct Summary {
    int count = 0;
    double lots = 0;
    double bestProfit = 0;
    QString bestSymbol;
    double worstProfit = 0;
    QString worstSymbol;
};
Summary summarize(const QList<QJsonObject>& positions);

// "$12.50", "$-5.00": the minus after the dollar sign, no thousands separators; "—" unknown.
QString money(std::optional<double> value);
// "+$12.50" for 0 and gains, "$-5.00" for losses, "—" unknown.
QString signedMoney(std::optional<double> value);
// "245%" above 0, "∞" otherwise, "—" while unknown.
QString marginLevelText(const std::optional<double>& level);

using ui_kit::Tone;
// Exactly 0 (and unknown) reads in the secondary colour, up to 150 in the negative one, anything
// else in the positive one.
Tone marginLevelTone(const std::optional<double>& level);

} // namespace trades_tab
