#pragma once

// The trades table's two edit dialogs — an open position's stop-loss, take-profit and partial
// close, and a pending order's entry, stop-loss and take-profit — with the labelled price input
// row they type into and the P&L preview under each level. A dialog never calls the back end:
// it checks what was typed and hands the values, rounded to the symbol's decimals, to its
// callback; the table sends the request. The dialog stays open with a spinner until the answer
// has come: done or unknown (the table then reads its lists again) closes it, a refusal shows
// in the dialog and keeps what was typed. A dialog keeps the record as it was when it opened.

#include "providers/market_providers.h"
#include "screens/desktop/trades/trades_kit.h"
#include "screens/desktop/trades/trades_table_state.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class Spinner;

namespace trades_kit {
class GlyphView;
}

namespace ui_kit {
class DialogSurface;
}

namespace trades_table {

using DigitsOf = std::function<int(const QString&)>;
using QuotesNow = std::function<QuoteMap()>;

// A labelled input: the label in an 84 px column, then the input (with a minus and a plus
// stepper around it when a symbol is given), then "Remove" when asked for.
class PriceInputRow : public QWidget {
    Q_OBJECT
public:
    PriceInputRow(const QString& label, bool showRemove, std::optional<QString> symbol,
                  QWidget* parent);

    QLineEdit* edit() const { return edit_; }
    QAbstractButton* minusButton() const { return minus_; }
    QAbstractButton* plusButton() const { return plus_; }
    QAbstractButton* removeButton() const { return remove_; }
    QString label() const { return label_; }
    // Whether the input draws its focus line.
    bool showsFocus() const { return edit_->hasFocus(); }

    // One press of a stepper: +1 or −1 by the symbol's step, written with its decimals.
    void bump(int direction);

    // A refusal shown under the field until its text changes; empty hides it.
    void setRefusal(const QString& message);
    QString refusal() const;

signals:
    // Every change of the text, typed or set.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class InputBox;
    QString label_;
    std::optional<QString> symbol_;
    QLineEdit* edit_;
    InputBox* box_ = nullptr;
    QAbstractButton* minus_ = nullptr;
    QAbstractButton* plus_ = nullptr;
    QAbstractButton* remove_ = nullptr;
    QLabel* refusal_ = nullptr;
};

// "If SL hit: +$12.00": what the position gains or loses at a level, in dollars; an empty line
// 2 px high when there is nothing to compute.
class PnlPreview : public QWidget {
public:
    PnlPreview(const QString& label, QWidget* parent);

    // With a reference, a level on its wrong side is shown as such in place of a figure.
    void set(std::optional<double> price, double entry, const QString& side, double lots,
             const QString& symbol, const QuoteMap& quotes,
             std::optional<LevelReference> reference = std::nullopt);
    // The line's text; empty for the empty line.
    QString text() const { return text_; }
    QColor color() const;
    bool isEmptyLine() const { return text_.isEmpty(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
    bool stopLoss_;
    bool wrongSide_ = false;
    QString text_;
    enum class Tone { gain, loss, unknown } tone_ = Tone::gain;
};

class OpenTradeEditDialog : public QWidget {
    Q_OBJECT
public:
    using OnSave = std::function<QCoro::Task<trades_kit::ActionEnd>(std::optional<double> sl,
                                                                    std::optional<double> tp)>;
    using OnPartialClose = std::function<QCoro::Task<trades_kit::ActionEnd>(double volume)>;

    // Opens the dialog over the window of `context` and returns at once.
    static OpenTradeEditDialog* open(QWidget* context, const QJsonObject& trade, DigitsOf digits,
                                     QuotesNow quotes, OnSave onSave,
                                     OnPartialClose onPartialClose);

    ui_kit::DialogSurface* surface() const;
    QString title() const;
    QString summary() const;
    PriceInputRow* slRow() const { return sl_; }
    PriceInputRow* tpRow() const { return tp_; }
    PriceInputRow* partialRow() const { return partial_; }
    PnlPreview* slPreview() const { return slPreview_; }
    PnlPreview* tpPreview() const { return tpPreview_; }
    QAbstractButton* saveButton() const { return save_; }
    QAbstractButton* closePartialButton() const { return closePartial_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    QAbstractButton* percentButton(int percent) const;
    // Waiting for the back end's answer.
    bool isBusy() const { return busy_; }

private:
    OpenTradeEditDialog(const QJsonObject& trade, DigitsOf digits, QuotesNow quotes, OnSave onSave,
                        OnPartialClose onPartialClose);
    void refreshPreviews();
    QCoro::Task<> saveSlTp();
    QCoro::Task<> doPartialClose();
    QCoro::Task<> await(QCoro::Task<trades_kit::ActionEnd> action, QAbstractButton* button,
                        PriceInputRow* row);
    // The position's closing price now, for the side checks of its levels.
    std::optional<LevelReference> market() const;
    void err(const QString& message, PriceInputRow* fallback);

    bool busy_ = false;
    Spinner* spinner_ = nullptr;
    QJsonObject trade_;
    DigitsOf digits_;
    QuotesNow quotes_;
    OnSave onSave_;
    OnPartialClose onPartialClose_;
    QString symbol_;
    QString side_;
    double volume_ = 0;
    double openPrice_ = 0;
    bool hadSl_ = false;
    bool hadTp_ = false;

    QLabel* title_ = nullptr;
    QLabel* summary_ = nullptr;
    PriceInputRow* sl_ = nullptr;
    PriceInputRow* tp_ = nullptr;
    PriceInputRow* partial_ = nullptr;
    PnlPreview* slPreview_ = nullptr;
    PnlPreview* tpPreview_ = nullptr;
    QAbstractButton* save_ = nullptr;
    QAbstractButton* closePartial_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    QList<QAbstractButton*> percents_;
};

class PendingOrderEditDialog : public QWidget {
    Q_OBJECT
public:
    using OnSave = std::function<QCoro::Task<trades_kit::ActionEnd>(
        std::optional<double> entry, std::optional<double> sl, std::optional<double> tp)>;

    static PendingOrderEditDialog* open(QWidget* context, const QJsonObject& order, DigitsOf digits,
                                        QuotesNow quotes, OnSave onSave);

    ui_kit::DialogSurface* surface() const;
    QString title() const;
    QString summary() const;
    PriceInputRow* entryRow() const { return entry_; }
    PriceInputRow* slRow() const { return sl_; }
    PriceInputRow* tpRow() const { return tp_; }
    PnlPreview* slPreview() const { return slPreview_; }
    PnlPreview* tpPreview() const { return tpPreview_; }
    QAbstractButton* saveButton() const { return save_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    bool isBusy() const { return busy_; }

private:
    PendingOrderEditDialog(const QJsonObject& order, DigitsOf digits, QuotesNow quotes,
                           OnSave onSave);
    void refreshPreviews();
    QCoro::Task<> save();
    void err(const QString& message, PriceInputRow* fallback);

    bool busy_ = false;
    Spinner* spinner_ = nullptr;
    QJsonObject order_;
    DigitsOf digits_;
    QuotesNow quotes_;
    OnSave onSave_;
    QString symbol_;
    QString side_;
    double volume_ = 0;
    bool hadSl_ = false;
    bool hadTp_ = false;

    QLabel* title_ = nullptr;
    QLabel* summary_ = nullptr;
    PriceInputRow* entry_ = nullptr;
    PriceInputRow* sl_ = nullptr;
    PriceInputRow* tp_ = nullptr;
    PnlPreview* slPreview_ = nullptr;
    PnlPreview* tpPreview_ = nullptr;
    QAbstractButton* save_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
};

} // namespace trades_table
