/*
 * Builds the new-order form and keeps its dependent parts in step with the symbol, order type and
 * quotes. Changes to the symbol or the order type, a quick volume and a stepper press all run
 * refresh(), which recomputes decimals, step, suggestions, visible rows and the quote box. A press
 * on an action button runs press(), which reads the fields into an OrderRequest and emits
 * submitted(). The owner then calls setBusy(true) while the order is out and setBusy(false)
 * afterwards; busy_ blocks further presses in between.
 */
#include "screens/trades/new_order_sheet.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "screens/trades/order_sheet_kit.h"
#include "services/json_util.h"
#include "widgets/phone_labels.h"
#include "widgets/spinner.h"
#include "widgets/typed_number.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace trades_tab {

using ui_kit::plainLabel;
using ui_kit::setLabelColour;

namespace {

constexpr QRgb sellBlue = 0xFF2196F3;
constexpr QRgb inputFill = 0xFF2C2C2C;
constexpr QRgb quoteBoxFill = 0xFF1A1A2E;

// A number the user typed: finite, else nothing. A sign reads: a stop below zero is the
// server's to refuse.
std::optional<double> typedNumber(const QLineEdit* edit) {
    return ui_kit::readTypedNumber(edit->text(), ui_kit::TypedNumberRules{.allowSign = true});
}

// A filled, rounded button with white text; while it spins it shows a spinner for its text.
class FillButton : public QAbstractButton {
public:
    // The fill is a function rather than a colour, because paintEvent() calls it at each paint; a
    // colour taken from the current theme is then up to date whenever the button is redrawn.
    FillButton(const QString& text, std::function<QColor()> fill, QWidget* parent)
        : QAbstractButton(parent)
        , fill_(std::move(fill))
        , spinner_(new Spinner(18, 2, this)) {
        setText(text);
        setFont(AppTheme::font(14, QFont::Bold));
        setFixedHeight(44);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        spinner_->setColor(Qt::white);
        spinner_->hide();
    }
    void setSpinning(bool spinning) {
        // The spinner's visibility is the whole spinning state: paintEvent() leaves the text out
        // while it is visible, so the button has to be repainted on each change.
        spinner_->setVisible(spinning);
        update();
    }
    bool isSpinning() const { return spinner_->isVisible(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The spinner is a child widget outside any layout, so it has to be centred again whenever
        // the button changes size.
        spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = fill_();
        p.setPen(Qt::NoPen);
        // Disabled buttons keep their colour at 45% opacity, which sets the buttons of a busy
        // sheet apart from enabled ones.
        p.setBrush(isEnabled() ? fill : withOpacity(fill, 0.45));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        if (spinner_->isVisible())
            return;
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    std::function<QColor()> fill_;
    Spinner* spinner_;
};

// The − or + of a stepper.
class StepButton : public QAbstractButton {
public:
    StepButton(bool plus, QColor colour, QWidget* parent)
        : QAbstractButton(parent)
        , plus_(plus)
        , colour_(colour) {
        setFixedSize(32, 38);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(plus ? QStringLiteral("+") : QStringLiteral("−"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour_, 2, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = QRectF(rect()).center();
        // Both signs share the horizontal stroke, 12 px wide around the centre; a plus adds the
        // vertical one.
        p.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
        if (plus_)
            p.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
    }

private:
    bool plus_;
    QColor colour_;
};

// The sheet's filled fields: white on the dark input fill.
order_sheet_kit::FieldLook fieldLook() {
    // The last colour is left invalid on purpose: styleField() then leaves the field's placeholder
    // colour as it is.
    return {QColor::fromRgba(inputFill), QColor(Qt::white), 40, QColor()};
}

// One column of the quote box: caption over value.
QLabel* quoteColumn(QGridLayout* grid, int column, const QString& caption, QWidget* parent) {
    // Only the value label is returned, since its text changes with the quote; the caption is
    // finished here and belongs to the parent.
    auto* head = plainLabel(caption, AppTheme::font(10, QFont::DemiBold), parent);
    setLabelColour(head, QColor(255, 255, 255, 140));
    head->setAlignment(Qt::AlignCenter);
    auto* value = plainLabel(QString(), AppTheme::font(14, QFont::Bold), parent);
    value->setAlignment(Qt::AlignCenter);
    grid->addWidget(head, 0, column);
    grid->addWidget(value, 1, column);
    return value;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Stepper

SymbolStepper::SymbolStepper(const QString& label, QColor colour, QWidget* parent)
    : QWidget(parent)
    , colour_(colour) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = plainLabel(label, AppTheme::font(11, QFont::Medium), this);
    setLabelColour(caption, AppColors::current().textSecondary);
    column->addWidget(caption);

    auto* box = new QWidget(this);
    // The style sheet below selects by this name. Without the selector the border and background
    // would also reach the child widgets inside the box.
    box->setObjectName(QStringLiteral("stepperBox"));
    box->setFixedHeight(40);
    // The colours are written with HexArgb because the plain name() drops the alpha, which would
    // make both the background and the border opaque.
    box->setStyleSheet(
        QStringLiteral("#stepperBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(withOpacity(AppColors::current().border, 0.5).name(QColor::HexArgb),
                 withOpacity(colour, 0.15).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
    // One pixel on each side keeps the buttons and the field from covering the box's border.
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    minus_ = new StepButton(false, colour, box);
    plus_ = new StepButton(true, colour, box);
    field_ = new QLineEdit(QStringLiteral("0.0000"), box);
    field_->setAlignment(Qt::AlignCenter);
    field_->setFont(AppTheme::font(14, QFont::Bold));
    field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; "
                                         "color: %1; }")
                              .arg(colour.name()));
    field_->setMinimumWidth(40);
    row->addWidget(minus_);
    // The stretch gives the field the width left over by the two fixed-size buttons.
    row->addWidget(field_, 1);
    row->addWidget(plus_);
    column->addWidget(box);

    // The sign passed is the direction, and move() multiplies nothing else in: one press is one
    // step of step_.
    connect(minus_, &QAbstractButton::clicked, this, [this] { move(-1); });
    connect(plus_, &QAbstractButton::clicked, this, [this] { move(1); });
}

// This overload hides QWidget::move() within the class, so positioning a stepper by hand needs a
// call through QWidget. It starts from the text in the field, so a price typed by the user is what
// gets stepped; with a step of 0.0001 and 5 decimals, a plus turns 1.10000 into 1.10010.
void SymbolStepper::move(double sign) {
    // No lower bound: a stop below zero is the server's to refuse.
    field_->setText(ui_kit::steppedPriceText(field_->text(), int(sign), step_, decimals_));
    // Emitted after the text is written, so a listener that reads the field sees the new price.
    // Typing in the field does not emit it.
    emit stepped();
}

void SymbolStepper::setValue(double value) {
    // Uses the decimals set at this moment, so setDecimals() has to come first: 1.1 becomes
    // "1.10000" with 5 and "1.10" with 2. It does not emit stepped().
    field_->setText(QString::number(value, 'f', decimals_));
}

// The stepper has nothing of its own to draw; the caption, the box and the buttons are child
// widgets that paint themselves.
void SymbolStepper::paintEvent(QPaintEvent*) {}

// ---------------------------------------------------------------------------------------------
// Sheet

NewOrderSheet::NewOrderSheet(QStringList instruments, QuotesSource quotes, QWidget* parent)
    : QWidget(parent)
    , instruments_(std::move(instruments))
    , quotes_(std::move(quotes)) {
    // The colours taken from here are put into style sheets and labels once, while the sheet is
    // built; the action buttons ask for theirs again at each paint.
    const AppColors& c = AppColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);

    // 1. Symbol with a search icon.
    symbol_ = new QLineEdit(this);
    symbol_->setObjectName(QStringLiteral("symbolField"));
    symbol_->setPlaceholderText(QStringLiteral("Symbol search"));
    order_sheet_kit::styleField(symbol_, fieldLook());
    // Has to follow styleField(), which sets the numbers-only hint that suits the other fields; in
    // the opposite order the symbol would get a numeric keyboard.
    symbol_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    order_sheet_kit::addSearchIcon(symbol_);
    column->addWidget(symbol_);

    // 2. Suggestions.
    suggestions_ = new order_sheet_kit::SuggestionList(
        QMargins(8, 4, 8, 4), 30, 120,
        [](const QString& symbol, QWidget* parent) {
            auto* row = new order_sheet_kit::Chip(symbol, 16, false, parent);
            // A Chip is checkable by default, and a clicked suggestion would otherwise stay drawn
            // as selected. Here it acts as a plain button.
            row->setCheckable(false);
            return row;
        },
        [this](const QString& symbol) { symbol_->setText(symbol); }, this);
    // Picking a suggestion sets the symbol's text, whose textChanged runs refresh(). The list may
    // thus be rebuilt while the click on one of its rows is still being handled.
    column->addWidget(suggestions_);

    // 3. Order type.
    auto* typeBox =
        new order_sheet_kit::TypeBox([] { return QColor(255, 255, 255, 160); }, 16, this);
    orderType_ = typeBox;
    orderType_->setObjectName(QStringLiteral("orderType"));
    // Index 0 must be the market order, since refresh() tells market from pending by that index
    // alone. The items are added before currentIndexChanged is connected, because refresh() needs
    // widgets that do not exist yet.
    orderType_->addItems(trade_symbols::orderTypes());
    orderType_->setFixedHeight(40);
    typeBox->setLook(QColor::fromRgba(inputFill), Qt::white, c.border, 10, 28);
    column->addWidget(orderType_);

    // 4, 5. Volume with the quick volumes.
    column->addWidget(order_sheet_kit::labelledField(
        QStringLiteral("Volume (Lots)"), QStringLiteral("0.01"), fieldLook(), &volume_, this));
    volume_->setObjectName(QStringLiteral("volumeField"));
    volume_->setText(QStringLiteral("0.01"));
    auto* chipsRow = new QHBoxLayout;
    chipsRow->setSpacing(6);
    QList<order_sheet_kit::QuickVolume> volumes;
    // Each quick volume carries two texts: the label drawn on the chip and the number written into
    // the field. markChips() compares the latter with the field's text.
    for (const auto& quick : trade_symbols::quickVolumes)
        volumes.append({QString::fromLatin1(quick.label), json::numberText(quick.lots)});
    chips_ = order_sheet_kit::volumeChips(volumes, 16, false, chipsRow, this,
                                          [this](const QString& value) {
                                              // setText() does not emit textEdited, so the
                                              // connection below does not run for a picked chip;
                                              // refresh() marks the chips instead.
                                              volume_->setText(value);
                                              refresh();
                                          });
    column->addLayout(chipsRow);
    // Typing a volume marks the chip that matches, without anything else being rebuilt.
    connect(volume_, &QLineEdit::textEdited, this,
            [this](const QString& text) { order_sheet_kit::markChips(chips_, text); });

    // 6. Entry price for pending orders.
    entryRow_ = order_sheet_kit::labelledField(
        QStringLiteral("Entry Price"), QStringLiteral("0.0000"), fieldLook(), &entry_, this);
    // labelledField() has created the line edit and stored it in entry_, while entryRow_ holds the
    // box around it, so caption and field are hidden together.
    entry_->setObjectName(QStringLiteral("entryField"));
    entry_->setText(QStringLiteral("0.0000"));
    column->addWidget(entryRow_);

    // 7. Stop-loss and take-profit.
    auto* steppers = new QHBoxLayout;
    steppers->setSpacing(10);
    stopLoss_ = new SymbolStepper(QStringLiteral("Stop Loss"), c.negative, this);
    stopLoss_->setObjectName(QStringLiteral("stopLoss"));
    takeProfit_ = new SymbolStepper(QStringLiteral("Take Profit"), c.positive, this);
    takeProfit_->setObjectName(QStringLiteral("takeProfit"));
    steppers->addWidget(stopLoss_, 1);
    steppers->addWidget(takeProfit_, 1);
    column->addLayout(steppers);
    // A step also takes a fresh look at the quotes, since refresh() reads them again.
    connect(stopLoss_, &SymbolStepper::stepped, this, [this] { refresh(); });
    connect(takeProfit_, &SymbolStepper::stepped, this, [this] { refresh(); });

    // 8. Quote box.
    quoteBox_ = new QWidget(this);
    quoteBox_->setObjectName(QStringLiteral("quoteBox"));
    quoteBox_->setAttribute(Qt::WA_StyledBackground);
    quoteBox_->setStyleSheet(QStringLiteral("#quoteBox { background: %1; border-radius: 10px; }")
                                 .arg(QColor::fromRgba(quoteBoxFill).name()));
    auto* quoteGrid = new QGridLayout(quoteBox_);
    quoteGrid->setContentsMargins(10, 8, 10, 8);
    quoteGrid->setVerticalSpacing(2);
    bid_ = quoteColumn(quoteGrid, 0, QStringLiteral("BID"), quoteBox_);
    bid_->setObjectName(QStringLiteral("bidText"));
    setLabelColour(bid_, c.negative);
    spread_ = quoteColumn(quoteGrid, 1, QStringLiteral("SPREAD"), quoteBox_);
    spread_->setObjectName(QStringLiteral("spreadText"));
    // Replaces the larger bold font that quoteColumn() gives each value, so the spread stands back
    // between bid and ask.
    spread_->setFont(AppTheme::font(12, QFont::Medium));
    setLabelColour(spread_, QColor(255, 255, 255, 200));
    ask_ = quoteColumn(quoteGrid, 2, QStringLiteral("ASK"), quoteBox_);
    ask_->setObjectName(QStringLiteral("askText"));
    setLabelColour(ask_, QColor::fromRgba(sellBlue));
    // Stays hidden until refresh() finds a quote for the symbol.
    quoteBox_->hide();
    column->addWidget(quoteBox_);

    // 9. Buttons.
    marketButtons_ = new QWidget(this);
    // SELL and BUY share a container so that refresh() can swap the pair for PLACE ORDER with one
    // call on each side.
    auto* marketRow = new QHBoxLayout(marketButtons_);
    marketRow->setContentsMargins(0, 0, 0, 0);
    marketRow->setSpacing(10);
    auto* sell = new FillButton(
        i18n::tr("sell"), [] { return AppColors::current().negative; }, marketButtons_);
    sell->setObjectName(QStringLiteral("sellButton"));
    auto* buy = new FillButton(
        i18n::tr("buy"), [] { return QColor::fromRgba(sellBlue); }, marketButtons_);
    buy->setObjectName(QStringLiteral("buyButton"));
    marketRow->addWidget(sell, 1);
    marketRow->addWidget(buy, 1);
    column->addWidget(marketButtons_);
    placeOrder_ = new FillButton(
        QStringLiteral("PLACE ORDER"), [] { return AppColors::current().accent; }, this);
    placeOrder_->setObjectName(QStringLiteral("placeOrderButton"));
    column->addWidget(placeOrder_);
    // The buttons that are hidden at the moment belong here too, so that setBusy() disables them
    // as well. Only a FillButton may be added, because setBusy() casts each entry to that type.
    actionButtons_ = {sell, buy, placeOrder_};

    connect(sell, &QAbstractButton::clicked, this,
            [this, sell] { press(sell, QStringLiteral("SELL")); });
    connect(buy, &QAbstractButton::clicked, this,
            [this, buy] { press(buy, QStringLiteral("BUY")); });
    // A pending order has a single button, so its side comes from the chosen order type and is
    // read at the time of the click.
    connect(placeOrder_, &QAbstractButton::clicked, this,
            [this] { press(placeOrder_, trade_symbols::pendingSide(orderType_->currentText())); });

    connect(symbol_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(orderType_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    // The first run brings the sheet into its starting state. It has to come last, as refresh()
    // touches the steppers, rows, chips and quote box without checking that they exist.
    refresh();
}

void NewOrderSheet::refresh() {
    // Upper case serves the lookup of digits, step and quote; the field keeps what the user typed,
    // and press() sends that text, trimmed.
    const QString typed = symbol_->text().trimmed().toUpper();
    // With no symbol the sheet works with 5 decimals and a step of 0.0001, the same values the
    // members start with.
    decimals_ = typed.isEmpty() ? 5 : trade_symbols::digits(typed);
    step_ = typed.isEmpty() ? 0.0001 : trade_symbols::stepFor(typed);
    for (SymbolStepper* stepper : {stopLoss_, takeProfit_}) {
        // This affects later steps only. The prices already in the two fields are not rewritten,
        // so a typed stop is not altered by a change of symbol.
        stepper->setDecimals(decimals_);
        stepper->setStep(step_);
    }

    // Suggestions: rebuilt only when the matches change, so a pick keeps its list in place.
    suggestions_->setSuggestions(
        trade_symbols::suggestions(instruments_, symbol_->text().trimmed()));

    const bool market = orderType_->currentIndex() == 0;
    // Hiding the entry row keeps its text, so a price typed there is still present after switching
    // to market and back.
    entryRow_->setVisible(!market);
    marketButtons_->setVisible(market);
    placeOrder_->setVisible(!market);

    order_sheet_kit::markChips(chips_, volume_->text());

    // The quote of this moment; it does not follow the feed until the next rebuild.
    const auto quote =
        trade_symbols::quoteFor(typed, quotes_ ? quotes_() : trade_symbols::QuoteMap{});
    quoteBox_->setVisible(quote.has_value());
    if (quote) {
        // A quote can exist without a usable bid or ask; the missing side is then shown as 0 with
        // the symbol's decimals.
        const double bid = json::toNumber(quote->value(QStringLiteral("bid"))).value_or(0.0);
        const double ask = json::toNumber(quote->value(QStringLiteral("ask"))).value_or(0.0);
        bid_->setText(QString::number(bid, 'f', decimals_));
        ask_->setText(QString::number(ask, 'f', decimals_));
        spread_->setText(trade_symbols::spreadText(bid, ask, decimals_));
    }
}

void NewOrderSheet::press(QAbstractButton* button, const QString& side) {
    // The flag is checked here as well as on the buttons, so a press that arrives while an order
    // is out is dropped before anything is read.
    if (busy_)
        return;
    const QString symbol = symbol_->text().trimmed();
    // Without a symbol nothing is emitted and no button is marked as pressed.
    if (symbol.isEmpty())
        return;
    OrderRequest order;
    order.side = side;
    order.symbol = symbol;
    order.lots = typedNumber(volume_).value_or(0.01);
    // A stop or target whose text does not read as a number is left unset in the request.
    order.sl = typedNumber(stopLoss_->field());
    order.tp = typedNumber(takeProfit_->field());
    // For a market order both fields stay unset, even if the hidden entry row still holds a price.
    if (button == placeOrder_) {
        order.orderType = trade_symbols::pendingOrderType(orderType_->currentText());
        order.entryPrice = typedNumber(entry_);
    }
    // The mark must be set before the signal: a directly connected slot may call setBusy(true)
    // during the emit, and showBusy() uses the mark to choose the button that spins.
    order_sheet_kit::markPressed(actionButtons_, button);
    emit submitted(order);
}

void NewOrderSheet::setBusy(bool busy) {
    busy_ = busy;
    order_sheet_kit::showBusy(actionButtons_, busy, [](QAbstractButton* button, bool spinning) {
        // The cast is valid because actionButtons_ is filled in the constructor with FillButtons
        // alone.
        static_cast<FillButton*>(button)->setSpinning(spinning);
    });
}

} // namespace trades_tab
