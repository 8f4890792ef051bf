#pragma once

// The dialog that edits an open position's take-profit and stop-loss from the chart, with the
// rules on which side of the market each must lie, and closes part of the position. It is centred
// over the chart's window; Cancel, Escape or a click outside close it without a change.
//
// The market is the price the position would close at now (the bid for a buy, the ask for a
// sell), followed live from the quote feed: the back end checks new levels against it, not
// against the entry, so a stop-loss between the market and the entry is refused here already.

#include "screens/desktop/trades/symbol_specs.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace ui_kit {
class DialogSurface;
}

namespace chart {

using ChartOverlay = ui_kit::DialogSurface;
class TradeLinesLayer;
namespace trading {
class TradingButton;
}

// The take-profit and stop-loss colours of the dialog's hints and focus lines.
inline constexpr QRgb kDialogTpColor = 0xFF26C6DA;
inline constexpr QRgb kDialogSlColor = 0xFFFFA726;

namespace position_edit {

// A level field: an empty field is 0 (the level is removed); a text that is not a decimal
// number, is not finite or is negative is nothing.
std::optional<double> parseLevel(const QString& text);

// What Save sends, or why it refuses.
struct LevelCheck {
    double tp = 0;
    double sl = 0;
    QString error; // empty when the levels may be sent
};
// The fields checked in order: each must be a price ("TP is not a valid price"), then, with a
// known market price, on its side of the market ("TP must be above market 1.10000 for BUY",
// ...), strictly, as the back end checks. With `digits`, a level is first rounded to them, as the
// back end rounds it.
LevelCheck checkLevels(const QString& tpText, const QString& slText, bool isBuy,
                       std::optional<double> market, const QString& marketText,
                       std::optional<int> digits = std::nullopt);
// The "Lots to close" field, trimmed and parsed; 0 when it does not parse.
double parseLots(const QString& text);
// "CLOSE", "CLOSE FULL POSITION" or "CLOSE 0.05 LOTS".
QString closeButtonLabel(double lots, double openVolume);
// A percentage chip's volume with two decimals, rounded down to the lot step.
QString chipValue(double openVolume, int percent, double step = 0.01);
// "Lots must be > 0 and ≤ 0.20" when the volume cannot be closed; for a part of the position,
// the ticket's refusal of a volume the instrument does not take (`limits`); nothing when it can.
std::optional<QString> partialCloseError(double lots, double openVolume,
                                         const VolumeLimits& limits = {});
// A level as the field shows it at opening: at the symbol's decimals when above 0, else empty.
QString fieldText(std::optional<double> level, int digits);

} // namespace position_edit

struct PositionEditParams {
    QString tradeId;
    QString side; // upper case; anything but "BUY" is a sell
    QString symbol;
    int digits = 5;
    std::optional<double> sl;
    std::optional<double> tp;
    std::optional<double> entry;
    double openVolume = 0;
    double marketPrice = 0; // the last close; 0 without candles; used until a quote comes
};

class PositionEditDialog : public QWidget {
    Q_OBJECT
public:
    static PositionEditDialog* open(TradeLinesLayer& layer, const PositionEditParams& params);

    ChartOverlay* overlay() const;
    const PositionEditParams& params() const { return params_; }

    QLineEdit* tpField() const { return tp_; }
    QLineEdit* slField() const { return sl_; }
    QLineEdit* lotsField() const { return lots_; }
    QString entryText() const { return entryText_; }
    // The closing-side price the levels are checked against: the live quote's bid for a buy and
    // ask for a sell, else the last close; "---" when there is none.
    QString marketText() const { return marketText_; }
    std::optional<double> marketPrice() const;
    QString tpHint() const;
    QString slHint() const;
    // The error box's text; empty while it is hidden.
    QString errorText() const;
    bool isSaving() const { return saving_; }
    bool isClosing() const { return closing_; }

    // The partial-close row (absent without an open volume), its chips and its close button.
    QAbstractButton* partialToggle() const { return partialToggle_; }
    bool isPartialOpen() const { return partialOpen_; }
    QAbstractButton* chip(int percent) const;
    bool isChipMarked(int percent) const;
    trading::TradingButton* closeButton() const { return close_; }
    trading::TradingButton* saveButton() const { return save_; }
    trading::TradingButton* cancelButton() const { return cancel_; }

    // Save and the close button; tests await them.
    QCoro::Task<> save();
    QCoro::Task<> closePart();
    // An attempt whose answer never came, as the messages name it.
    struct UnknownAttempt {
        QByteArray key;
        QString action;
        QString doneText;
    };
    // An answer that never came: the dialog waits for the re-read and keeps what was typed.
    QCoro::Task<> settleUnknown(QPointer<PositionEditDialog> self, QPointer<TradeLinesLayer> layer,
                                UnknownAttempt attempt);

signals:
    void finished();

private:
    PositionEditDialog(TradeLinesLayer& layer, const PositionEditParams& params);
    void build();
    void refresh();
    // Takes the symbol's latest quote and shows the market figure and the hints that follow it.
    void applyQuote(std::optional<double> bid, std::optional<double> ask);
    void setError(const QString& text);
    void setPartialOpen(bool open);
    void dismiss();

    QPointer<TradeLinesLayer> layer_;
    PositionEditParams params_;
    QString entryText_;
    QString marketText_;
    std::optional<double> liveMarket_;
    bool saving_ = false;
    bool closing_ = false;
    bool partialOpen_ = false;

    QLineEdit* tp_ = nullptr;
    QLineEdit* sl_ = nullptr;
    QLineEdit* lots_ = nullptr;
    QLabel* marketValue_ = nullptr;
    QLabel* tpHint_ = nullptr;
    QLabel* slHint_ = nullptr;
    QWidget* errorBox_ = nullptr;
    QLabel* error_ = nullptr;
    QAbstractButton* partialToggle_ = nullptr;
    QLabel* partialArrow_ = nullptr;
    QWidget* partialBody_ = nullptr;
    QList<QAbstractButton*> chips_;
    trading::TradingButton* close_ = nullptr;
    trading::TradingButton* save_ = nullptr;
    trading::TradingButton* cancel_ = nullptr;
};

} // namespace chart
