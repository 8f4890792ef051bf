#pragma once

// One instrument of the phone markets tab: the day's candle, the badge, the symbol over its
// name, and on the end side the price over the spread and the change chip. The row is made once
// per symbol and page; each quote after that only replaces its values, repainting the texts
// when they changed and the candle when one of its four values did.

#include "screens/markets/market_catalogue.h"
#include "screens/markets/quote_painters.h"
#include "screens/markets/quote_row_values.h"

#include <QFont>
#include <QTimer>
#include <QWidget>

namespace markets {

// The candle of a row on 11 x 30.
class SessionCandleView : public QWidget {
public:
    explicit SessionCandleView(QWidget* parent);
    const SessionCandle& candle() const { return candle_; }
    void setCandle(const CandleValues& values);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SessionCandle candle_;
};

// The 32 x 32 badge of a symbol.
class AssetBadgeView : public QWidget {
public:
    AssetBadgeView(const QString& symbol, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BadgeLook look_;
};

class QuoteRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    static constexpr int longPressMs = 500;

    QuoteRow(const QString& symbol, QWidget* parent);

    const QString& symbol() const { return symbol_; }
    const QuoteRowValues& values() const { return values_; }
    SessionCandleView* candleView() const { return candle_; }
    // Shows new values; equal ones change nothing.
    void setValues(const QuoteRowValues& values);
    // While the feed is stale the price, the spread and the change are drawn faded.
    void setPricesStale(bool stale);
    bool pricesStale() const { return pricesStale_; }

    QSize sizeHint() const override { return {390, rowHeight}; }

signals:
    void tapped(const QString& symbol);
    // With the row's decimals and its bid (0 when it has no quote).
    void longPressed(const QString& symbol, int digits, double bid);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // While pressed, the row watches the pointer application-wide: a pull or a page drag may
    // take the moves before they reach it, and either one ends the press.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the texts go, in left-to-right terms (mirrored when painting right to left).
    int textStart() const;
    QRect visual(const QRect& logical) const;
    void placeChildren();
    void endPress();

    QString symbol_;
    QString name_;
    QuoteRowValues values_;
    bool pricesStale_ = false;
    SessionCandleView* candle_;
    AssetBadgeView* badge_;
    QFont symbolFont_, nameFont_, priceFont_, spreadFont_, chipFont_;

    QTimer longPress_;
    bool pressed_ = false;
    QPointF pressAt_; // global
};

} // namespace markets
