#pragma once

// The open positions of the phone chart's symbol: the trade info panel of the selected one with
// its level, partial and close buttons, the "Partial Close" sheet, the positions chip, and the
// rules behind them (reading a position record, the levels a change sends, the SL/TP line hit
// test and the partial close's field).
//
// A position's money actions run one at a time: while a close, partial close, level deletion or
// drag commit of a position is out, another one for that position sends nothing.

#include "screens/chart/chart_gestures.h"

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ChartScreen;
class QAbstractButton;
class QLabel;
class QLineEdit;

namespace ui_kit {
class SpinnerButton;
}

namespace chart_screen {

// One position record as the chart reads it; each value through its text form, so a number
// and a numeric text read alike.
struct PositionView {
    int id = -1; // -1 when "id" is absent, not an integer or negative
    QString side = QStringLiteral("BUY");
    bool buy = true; // the side is "BUY" exactly
    double lots = 0;
    double open = 0;
    double sl = 0; // 0 or less: no level
    double tp = 0;
    double profit = 0;
};
PositionView positionView(const QJsonObject& record);
// The first record with that id, none when there is none.
std::optional<PositionView> findPosition(const QList<QJsonObject>& records, int id);

// The levels a change of one of them sends: `field` ("sl" or "tp") as `value`, the other as
// the position holds it when above 0, else left out.
struct LevelChange {
    std::optional<double> sl;
    std::optional<double> tp;
};
LevelChange levelChange(const PositionView& position, const QString& field, double value);

// "2 pos · 0.30 lots · +$4.20"; `gain` while the sum of the profits is 0 or more.
struct ChipSummary {
    QString text;
    bool gain = true;
};
ChipSummary positionsChip(const QList<QJsonObject>& records);

// The SL or TP line (or, for the selected position, the ghost handle that adds a missing one)
// within 22 px of `point`: positions in list order, TP before SL, existing levels before ghost
// handles. Nothing outside `priceRect`. `yOf` and `priceAt` convert between price and height.
std::optional<SlTpHit> hitTestSlTpLines(const QPointF& point, const QRectF& priceRect,
                                        const std::function<double(double)>& yOf,
                                        const std::function<double(double)>& priceAt,
                                        const QList<QJsonObject>& records, int selectedId);

// The partial close's field. The value of a text is 0 when it does not parse.
double partialValue(const QString& text);
bool partialValid(double value, double lots);
// A percentage chip's text: lots × percent ÷ 100 with 2 decimals.
QString partialChipText(double lots, int percent);
QString partialMinusText(const QString& text);
QString partialPlusText(const QString& text, double lots);
QString partialButtonLabel(const QString& text, double lots);

// The selected position's card over the bottom of the chart; hidden (no room) while no
// position of the symbol is selected or a chart object is.
class TradeInfoPanel : public QWidget {
public:
    TradeInfoPanel(ChartScreen* page, QWidget* parent);

    // Shows the page's selected position as it is now; every layout pass calls it.
    void refresh();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ChartScreen* page_;
    QColor sideColour_;
    QLabel* badge_;
    QLabel* lots_;
    QLabel* pnl_;
    QAbstractButton* dismiss_;
    QLabel* tp_;
    QLabel* sl_;
    QAbstractButton* deleteTp_;
    QAbstractButton* deleteSl_;
    QAbstractButton* edit_;
    QAbstractButton* partial_;
    ui_kit::SpinnerButton* close_;
    QString shown_; // what the labels hold, so an unchanged pass restyles nothing
};

// The content of the "Partial Close" sheet of one position. It only gathers the lots: the page
// sends them and tells it how the request went.
class PartialCloseSheet : public QWidget {
    Q_OBJECT
public:
    PartialCloseSheet(const QString& symbol, double lots, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QList<QAbstractButton*> chips() const { return chips_; }
    ui_kit::SpinnerButton* confirmButton() const { return confirm_; }
    QAbstractButton* minusButton() const { return minus_; }
    QAbstractButton* plusButton() const { return plus_; }
    QAbstractButton* dismissButton() const { return dismiss_; }
    // The chips lit now (their texts equal the field's).
    QStringList litChips() const;

    // While the request runs the button spins and nothing can be sent again.
    void setBusy(bool busy);

signals:
    void confirmed(double lots);
    void dismissed();

private:
    void restyle();

    double lots_;
    bool busy_ = false;
    QLineEdit* field_;
    QList<QAbstractButton*> chips_;
    QAbstractButton* minus_;
    QAbstractButton* plus_;
    QAbstractButton* dismiss_;
    ui_kit::SpinnerButton* confirm_;
};

} // namespace chart_screen
