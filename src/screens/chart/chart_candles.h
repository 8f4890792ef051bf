#pragma once

// The candles and the live quote of the phone chart page.

#include "chart/timeframe.h"
#include "phone_chart/phone_chart_records.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

namespace chart_screen {

struct CandleState {
    chart::TF tf = chart::TF::m1;
    QList<phone_chart::CandleX> candles; // oldest first
    double lastPrice = 0;                // last live bid folded into the candles
    double liveBid = 0;
    double liveAsk = 0;

    // Takes the quote of `symbol` from a feed value: a bid above 0 replaces the live bid (and an
    // ask above 0 the live ask); a quote whose bid is not above 0 changes nothing, its ask
    // included. Returns the bid taken, 0 when none.
    double takeQuote(const QMap<QString, QJsonObject>& quotes, const QString& symbol);

    // Folds a live bid into the newest candle. The folding comes with the live candle updates;
    // until then the quote only moves the bid and ask lines.
    void onLivePriceUpdate(double) {}

    // The live bid, else the last close, else 0.
    double bid() const;
    // The live ask, else the bid plus 12 points of `symbol`.
    double ask(const QString& symbol) const;
    // The countdown to the end of the newest candle; "--:--" without candles.
    QString candleRemainingText() const;
};

} // namespace chart_screen
