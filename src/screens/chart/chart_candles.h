#pragma once

// The candles and the live quote of the phone chart page: the history answer read into candles,
// each live bid folded into the newest candle or a new one, and the countdown to the newest
// candle's end.

#include "chart/timeframe.h"
#include "phone_chart/phone_chart_records.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace chart_screen {

struct CandleState {
    // Live candles grow the series up to this many; the oldest goes for each one past it.
    static constexpr qsizetype maxCandles = 2000;

    chart::TF tf = chart::TF::m1;
    QList<phone_chart::CandleX> candles; // oldest first
    double lastPrice = 0;                // last live bid folded into the candles
    double liveBid = 0;
    double liveAsk = 0;

    // Takes the quote of `symbol` from a feed value: a bid above 0 replaces the live bid (and an
    // ask above 0 the live ask); a quote whose bid is not above 0 changes nothing, its ask
    // included. Returns the bid taken, 0 when none.
    double takeQuote(const QMap<QString, QJsonObject>& quotes, const QString& symbol);

    // The rows of a history answer as candles sorted by time. Each value is read leniently (a
    // number or the text of one, else 0); times come in seconds and become milliseconds, and a
    // time that is not finite or does not fit reads as 0.
    static QList<phone_chart::CandleX> readHistory(const QJsonArray& rows);

    enum class Fold { ignored, updated, opened };
    // Folds a live bid into the newest candle while "now" lies in its bucket, else opens a
    // candle at the current bucket (buckets are multiples of the timeframe since the epoch).
    // Without candles nothing changes.
    Fold onLivePriceUpdate(double bid);

    // Forgets the candles and the live quote (a change of symbol).
    void clearSeries();

    // The live bid, else the last close, else 0.
    double bid() const;
    // The live ask, else the bid plus 12 points of `symbol`; 0 while no bid is known.
    double ask(const QString& symbol) const;
    // The countdown to the end of the newest candle; "--:--" without candles.
    QString candleRemainingText() const;
    // "hh:mm:ss" from an hour on, else "mm:ss"; below 0 counts as 0.
    static QString fmtRemain(qint64 seconds);

    // The wall clock the live candles and the countdown go by, in whole seconds since the epoch.
    static qint64 nowSec();
    // Replaces that clock (seconds since the epoch); nullptr restores the system clock.
    static void setClock(std::function<qint64()> secondsSinceEpoch);
};

} // namespace chart_screen
