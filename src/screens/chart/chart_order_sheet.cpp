/*
 * Builds the form for placing an order from the chart and turns a button press into a ChartOrder.
 * The widgets themselves hold the state: refresh() reads them and works out the suggestions, the
 * chip marks and which buttons show, and it runs after symbol, type, quick volume and stepper
 * changes. A click goes to press(), which reads the fields afresh and emits submitted(). press()
 * does not set the busy flag, so the owner of the sheet has to call setBusy(true) while an order
 * is out and setBusy(false) afterwards.
 */
#include "screens/chart/chart_order_sheet.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "screens/chart/chart_trade_maths.h"
#include "screens/trades/new_order_sheet.h"
#include "screens/trades/order_sheet_kit.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace chart_screen {

namespace {

// Also the fill of the SELL button, so a change here recolours both.
constexpr QRgb stopLossRed = 0xFFFF5252;
constexpr QRgb takeProfitGreen = 0xFF00E676;
constexpr QRgb buyBlue = 0xFF2196F3;
constexpr QRgb placeOrderPurple = 0xFF290880;
// At 32 pixels a row, this height has room for four whole rows (128) but not for a fifth (160).
constexpr int suggestionsMaxHeight = 150;
constexpr int suggestionRowHeight = 32;

// The sheet's filled fields: the raised background, hints in the secondary text colour.
order_sheet_kit::FieldLook fieldLook() {
    // The palette is read at each call, so a field gets the colours current when it is styled.
    const AppColors& c = AppColors::current();
    return {c.raisedBackground, c.textPrimary, 42, c.textSecondary};
}

// One suggested symbol.
class SuggestionRow : public QAbstractButton {
public:
    SuggestionRow(const QString& symbol, QWidget* parent)
        : QAbstractButton(parent) {
        setText(symbol);
        setFont(AppTheme::font(14, QFont::DemiBold));
        setFixedHeight(suggestionRowHeight);
        setCursor(Qt::PointingHandCursor);
        // Without focus of its own, a tapped row leaves the keyboard focus in the symbol field.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // QAbstractButton draws nothing itself, so the pressed tint and the text both have to be
    // painted here. The text is not elided; a name wider than the row is cut off.
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        if (isDown())
            p.fillRect(rect(), withOpacity(c.textPrimary, 0.06));
        p.setPen(c.textPrimary);
        p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

ui_kit::SpinnerButton* actionButton(const QString& text, QRgb fill, QWidget* parent) {
    ui_kit::SpinnerButton::Look look;
    // The colour is captured by value because the lambda outlives this call. It ignores the
    // palette it is given, so these buttons look the same in every theme.
    look.fill = [fill](const AppColors&) { return QColor::fromRgba(fill); };
    look.height = 46;
    look.radius = 10;
    look.spinnerSize = 18;
    look.font = AppTheme::font(15, QFont::Bold);
    look.sizeHint = QSize(120, 46);
    auto* button = new ui_kit::SpinnerButton(look, parent);
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

ChartOrderSheet::ChartOrderSheet(const QString& chartSymbol, QStringList symbols,
                                 const QString& entry, QWidget* parent)
    : QWidget(parent)
    , chartSymbol_(chartSymbol)
    , symbols_(std::move(symbols)) {
    setObjectName(QStringLiteral("chartOrderSheet"));
    const AppColors& c = AppColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(10);

    // 1. Symbol with a search icon and a clear button.
    symbol_ = new QLineEdit(chartSymbol, this);
    symbol_->setObjectName(QStringLiteral("symbolField"));
    symbol_->setPlaceholderText(i18n::tr("symbol_search"));
    order_sheet_kit::styleField(symbol_, fieldLook());
    symbol_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    order_sheet_kit::addSearchIcon(symbol_);
    // The × shows while the field holds text and empties it.
    symbol_->setClearButtonEnabled(true);
    column->addWidget(symbol_);

    // 2. Suggestions.
    suggestions_ = new order_sheet_kit::SuggestionList(
        QMargins(0, 4, 0, 4), suggestionRowHeight, suggestionsMaxHeight,
        [](const QString& symbol, QWidget* parent) { return new SuggestionRow(symbol, parent); },
        [this](const QString& symbol) { symbol_->setText(symbol); }, this);
    // Picking a row only writes the symbol field; the textChanged connection made further down
    // then recomputes the list.
    column->addWidget(suggestions_);

    // 3. Order type.
    auto* typeBox =
        new order_sheet_kit::TypeBox([] { return AppColors::current().textSecondary; }, 18, this);
    orderType_ = typeBox;
    orderType_->setObjectName(QStringLiteral("orderType"));
    // The market type has to stay first in this list, because refresh() takes index 0 as market
    // and everything else as pending. The item texts matter too: press() derives the order type
    // from them, and the PLACE ORDER handler the side.
    orderType_->addItems(chartOrderTypes());
    orderType_->setFixedHeight(42);
    typeBox->setLook(c.raisedBackground, c.textPrimary, c.border, 10, 32);
    column->addWidget(orderType_);

    // 4, 5. Volume and the quick volumes.
    column->addWidget(order_sheet_kit::labelledField(
        i18n::tr("volume_lots"), QStringLiteral("0.01"), fieldLook(), &volume_, this));
    // labelledField() has filled in volume_ through the pointer passed to it, so the field can be
    // used only from here on.
    volume_->setObjectName(QStringLiteral("volumeField"));
    volume_->setText(QStringLiteral("0.01"));
    auto* chipsRow = new QHBoxLayout;
    chipsRow->setSpacing(6);
    QList<order_sheet_kit::QuickVolume> volumes;
    for (const QuickLot& quick : quickLots)
        volumes.append({QString::fromLatin1(quick.label), QString::fromLatin1(quick.written)});
    chips_ = order_sheet_kit::volumeChips(volumes, 12, true, chipsRow, this,
                                          [this](const QString& value) {
                                              volume_->setText(value);
                                              refresh();
                                          });
    column->addLayout(chipsRow);

    // 6. Entry price of a pending order.
    entryRow_ = order_sheet_kit::labelledField(i18n::tr("entry_price"), QStringLiteral("0.0000"),
                                               fieldLook(), &entry_, this);
    entry_->setObjectName(QStringLiteral("entryField"));
    entry_->setText(entry);
    column->addWidget(entryRow_);

    // 7. Stop-loss and take-profit, stepped by the same amount for every symbol.
    auto* steppers = new QHBoxLayout;
    steppers->setSpacing(10);
    stopLoss_ =
        new trades_tab::SymbolStepper(i18n::tr("stop_loss"), QColor::fromRgba(stopLossRed), this);
    stopLoss_->setObjectName(QStringLiteral("stopLoss"));
    takeProfit_ = new trades_tab::SymbolStepper(i18n::tr("take_profit"),
                                                QColor::fromRgba(takeProfitGreen), this);
    takeProfit_->setObjectName(QStringLiteral("takeProfit"));
    for (trades_tab::SymbolStepper* stepper : {stopLoss_, takeProfit_}) {
        stepper->setDecimals(levelDecimals);
        stepper->setStep(levelStep);
        connect(stepper, &trades_tab::SymbolStepper::stepped, this, [this] { refresh(); });
        steppers->addWidget(stepper, 1);
    }
    column->addLayout(steppers);

    // 8. The buttons.
    marketButtons_ = new QWidget(this);
    auto* marketRow = new QHBoxLayout(marketButtons_);
    marketRow->setContentsMargins(0, 4, 0, 0);
    marketRow->setSpacing(10);
    auto* sell = actionButton(QStringLiteral("SELL"), stopLossRed, marketButtons_);
    sell->setObjectName(QStringLiteral("sellButton"));
    auto* buy = actionButton(QStringLiteral("BUY"), buyBlue, marketButtons_);
    buy->setObjectName(QStringLiteral("buyButton"));
    marketRow->addWidget(sell, 1);
    marketRow->addWidget(buy, 1);
    column->addWidget(marketButtons_);
    placeOrder_ = actionButton(QStringLiteral("PLACE ORDER"), placeOrderPurple, this);
    placeOrder_->setObjectName(QStringLiteral("placeOrderButton"));
    column->addWidget(placeOrder_);
    // setBusy() casts each entry to SpinnerButton without a check, so only buttons made by
    // actionButton() belong here.
    buttons_ = {sell, buy, placeOrder_};

    connect(sell, &QAbstractButton::clicked, this,
            [this, sell] { press(sell, QStringLiteral("SELL"), false); });
    connect(buy, &QAbstractButton::clicked, this,
            [this, buy] { press(buy, QStringLiteral("BUY"), false); });
    // The side is worked out at the click, from the type chosen at that moment, whereas SELL and
    // BUY have theirs fixed.
    connect(placeOrder_, &QAbstractButton::clicked, this,
            [this] { press(placeOrder_, sideOfType(orderType_->currentText()), true); });
    // Connected only after the fields have their first values, so refresh() cannot run on a
    // half-built sheet. Those first changes went unheard, which is why the constructor ends with
    // one explicit call.
    connect(symbol_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(orderType_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    refresh();
}

QStringList ChartOrderSheet::suggestions() const {
    return suggestions_->suggestions();
}

// Safe to repeat, as it derives everything from the current widget contents. With index 0 the
// entry row and PLACE ORDER are hidden and SELL and BUY show; with index 2, say, it is the other
// way round.
void ChartOrderSheet::refresh() {
    suggestions_->setSuggestions(chartSuggestions(symbols_, symbol_->text(), chartSymbol_));

    const bool market = orderType_->currentIndex() == 0;
    // Hiding the row keeps its text, so an entry price survives a switch to market and back.
    entryRow_->setVisible(!market);
    marketButtons_->setVisible(market);
    placeOrder_->setVisible(!market);

    order_sheet_kit::markChips(chips_, volume_->text());
}

// Does nothing while an order is out. A volume that typedNumber() cannot read becomes minLot,
// while stop-loss, take-profit and entry price get no such fallback and are passed on as it
// returns them.
void ChartOrderSheet::press(QAbstractButton* button, const QString& side, bool pending) {
    if (busy_)
        return;
    ChartOrder order;
    order.side = side;
    order.symbol = symbol_->text();
    order.lots = typedNumber(volume_->text()).value_or(minLot);
    order.sl = typedNumber(stopLoss_->field()->text());
    order.tp = typedNumber(takeProfit_->field()->text());
    // A market order leaves the type and price at their defaults, so a price still standing in the
    // hidden entry field is not sent.
    if (pending) {
        order.orderType = orderTypeOfType(orderType_->currentText());
        order.price = typedNumber(entry_->text());
    }
    // Marked before the signal, because a directly connected slot may call setBusy() before emit
    // returns, and setBusy() is not told which button was pressed.
    order_sheet_kit::markPressed(buttons_, button);
    emit submitted(order);
}

// The flag makes press() ignore clicks, and showBusy() decides for each button whether it spins.
void ChartOrderSheet::setBusy(bool busy) {
    busy_ = busy;
    order_sheet_kit::showBusy(buttons_, busy, [](QAbstractButton* button, bool spinning) {
        static_cast<ui_kit::SpinnerButton*>(button)->setLoading(spinning);
    });
}

} // namespace chart_screen
