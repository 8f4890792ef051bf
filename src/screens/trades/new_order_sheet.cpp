#include "screens/trades/new_order_sheet.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "services/json_util.h"
#include "widgets/line_icons.h"
#include "widgets/phone_labels.h"
#include "widgets/spinner.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace trades_tab {

using ui_kit::plainLabel;
using ui_kit::setLabelColour;

namespace {

constexpr QRgb sellBlue = 0xFF2196F3;
constexpr QRgb inputFill = 0xFF2C2C2C;
constexpr QRgb focusBlue = 0xFF448AFF;
constexpr QRgb quoteBoxFill = 0xFF1A1A2E;

// A number the user typed: finite, else nothing.
std::optional<double> typedNumber(const QLineEdit* edit) {
    return json::toNumber(QJsonValue(edit->text().trimmed()));
}

// A filled, rounded button with white text; while it spins it shows a spinner for its text.
class FillButton : public QAbstractButton {
public:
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
        spinner_->setVisible(spinning);
        update();
    }
    bool isSpinning() const { return spinner_->isVisible(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = fill_();
        p.setPen(Qt::NoPen);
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

// A small rounded chip; a marked one is filled with the accent.
class Chip : public QAbstractButton {
public:
    Chip(const QString& text, QWidget* parent)
        : QAbstractButton(parent) {
        setText(text);
        setCheckable(true);
        setFont(AppTheme::font(12, QFont::DemiBold));
        setFixedHeight(30);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 16, 30}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1));
        p.setBrush(isChecked() ? withOpacity(c.accent, 0.4) : c.raisedBackground);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setPen(c.textPrimary);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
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
        p.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
        if (plus_)
            p.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
    }

private:
    bool plus_;
    QColor colour_;
};

// The order-type selector: the platform's box with a chevron of its own where the style sheet
// leaves the arrow out.
class TypeBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override {
        QComboBox::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 160), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c(width() - 16, height() / 2.0);
        p.drawPolyline(QPolygonF{c + QPointF(-4, -2), c + QPointF(0, 2), c + QPointF(4, -2)});
    }
};

// The filled number field of the sheet: outline in the border colour, blue while focused.
void styleNumberField(QLineEdit* edit) {
    const AppColors& c = AppColors::current();
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid "
                                       "%3; border-radius: 10px; padding: 0 10px; }"
                                       "QLineEdit:focus { border-color: %4; }")
                            .arg(QColor::fromRgba(inputFill).name(), QColor(Qt::white).name(),
                                 c.border.name(QColor::HexArgb),
                                 QColor::fromRgba(focusBlue).name()));
    edit->setFixedHeight(40);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

// One column of the quote box: caption over value.
QLabel* quoteColumn(QGridLayout* grid, int column, const QString& caption, QWidget* parent) {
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
    box->setObjectName(QStringLiteral("stepperBox"));
    box->setFixedHeight(40);
    box->setStyleSheet(
        QStringLiteral("#stepperBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(withOpacity(AppColors::current().border, 0.5).name(QColor::HexArgb),
                 withOpacity(colour, 0.15).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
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
    row->addWidget(field_, 1);
    row->addWidget(plus_);
    column->addWidget(box);

    connect(minus_, &QAbstractButton::clicked, this, [this] { move(-1); });
    connect(plus_, &QAbstractButton::clicked, this, [this] { move(1); });
}

void SymbolStepper::move(double sign) {
    const double now = typedNumber(field_).value_or(0.0);
    // No lower bound: a stop below zero is the server's to refuse.
    field_->setText(QString::number(now + sign * step_, 'f', decimals_));
    emit stepped();
}

void SymbolStepper::paintEvent(QPaintEvent*) {}

// ---------------------------------------------------------------------------------------------
// Sheet

NewOrderSheet::NewOrderSheet(QStringList instruments, QuotesSource quotes, QWidget* parent)
    : QWidget(parent)
    , instruments_(std::move(instruments))
    , quotes_(std::move(quotes)) {
    const AppColors& c = AppColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);

    // 1. Symbol with a search icon.
    symbol_ = new QLineEdit(this);
    symbol_->setObjectName(QStringLiteral("symbolField"));
    symbol_->setPlaceholderText(QStringLiteral("Symbol search"));
    styleNumberField(symbol_);
    symbol_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    {
        QPixmap icon(18, 18);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        line_icons::IconGrid grid(p, QRectF(0, 0, 18, 18), c.textSecondary, 2);
        p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        p.drawLine(QPointF(15.5, 15.5), QPointF(21, 21));
        symbol_->addAction(QIcon(icon), QLineEdit::LeadingPosition);
    }
    column->addWidget(symbol_);

    // 2. Suggestions.
    suggestionsBox_ = new QScrollArea(this);
    suggestionsBox_->setObjectName(QStringLiteral("suggestions"));
    auto* suggestionsArea = static_cast<QScrollArea*>(suggestionsBox_);
    suggestionsArea->setFrameShape(QFrame::NoFrame);
    suggestionsArea->setWidgetResizable(true);
    suggestionsArea->setStyleSheet(QStringLiteral("QScrollArea { background: %1; border-radius: "
                                                  "8px; }")
                                       .arg(c.raisedBackground.name()));
    auto* suggestionsContent = new QWidget(suggestionsArea);
    suggestionsContent->setAutoFillBackground(false);
    suggestionsColumn_ = new QVBoxLayout(suggestionsContent);
    suggestionsColumn_->setContentsMargins(8, 4, 8, 4);
    suggestionsColumn_->setSpacing(0);
    suggestionsArea->setWidget(suggestionsContent);
    suggestionsBox_->hide();
    column->addWidget(suggestionsBox_);

    // 3. Order type.
    orderType_ = new TypeBox(this);
    orderType_->setObjectName(QStringLiteral("orderType"));
    orderType_->addItems(trade_symbols::orderTypes());
    orderType_->setFixedHeight(40);
    orderType_->setStyleSheet(QStringLiteral("QComboBox { background: %1; color: %2; border: 1px "
                                             "solid %3; border-radius: 10px; padding: 0 10px; }"
                                             "QComboBox::drop-down { border: none; width: 28px; }")
                                  .arg(QColor::fromRgba(inputFill).name(), QColor(Qt::white).name(),
                                       c.border.name(QColor::HexArgb)));
    column->addWidget(orderType_);

    // 4, 5. Volume with the quick volumes.
    column->addWidget(
        buildInput(QStringLiteral("Volume (Lots)"), QStringLiteral("0.01"), &volume_));
    volume_->setObjectName(QStringLiteral("volumeField"));
    volume_->setText(QStringLiteral("0.01"));
    auto* chipsRow = new QHBoxLayout;
    chipsRow->setSpacing(6);
    for (const auto& quick : trade_symbols::quickVolumes) {
        auto* chip = new Chip(QString::fromLatin1(quick.label), this);
        chip->setObjectName(QStringLiteral("quickVolume"));
        const QString value = json::numberText(quick.lots);
        chip->setProperty("value", value);
        connect(chip, &QAbstractButton::clicked, this, [this, value] {
            volume_->setText(value);
            refresh();
        });
        chips_ << chip;
        chipsRow->addWidget(chip, 1);
    }
    column->addLayout(chipsRow);
    // Typing a volume marks the chip that matches, without anything else being rebuilt.
    connect(volume_, &QLineEdit::textEdited, this, [this](const QString& text) {
        for (QAbstractButton* chip : std::as_const(chips_))
            chip->setChecked(chip->property("value").toString() == text);
    });

    // 6. Entry price for pending orders.
    entryRow_ = buildInput(QStringLiteral("Entry Price"), QStringLiteral("0.0000"), &entry_);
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
    spread_->setFont(AppTheme::font(12, QFont::Medium));
    setLabelColour(spread_, QColor(255, 255, 255, 200));
    ask_ = quoteColumn(quoteGrid, 2, QStringLiteral("ASK"), quoteBox_);
    ask_->setObjectName(QStringLiteral("askText"));
    setLabelColour(ask_, QColor::fromRgba(sellBlue));
    quoteBox_->hide();
    column->addWidget(quoteBox_);

    // 9. Buttons.
    marketButtons_ = new QWidget(this);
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
    actionButtons_ = {sell, buy, placeOrder_};

    connect(sell, &QAbstractButton::clicked, this,
            [this, sell] { press(sell, QStringLiteral("SELL")); });
    connect(buy, &QAbstractButton::clicked, this,
            [this, buy] { press(buy, QStringLiteral("BUY")); });
    connect(placeOrder_, &QAbstractButton::clicked, this,
            [this] { press(placeOrder_, trade_symbols::pendingSide(orderType_->currentText())); });

    connect(symbol_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(orderType_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    refresh();
}

QWidget* NewOrderSheet::buildInput(const QString& label, const QString& hint, QLineEdit** edit) {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = plainLabel(label, AppTheme::font(11, QFont::Medium), box);
    setLabelColour(caption, AppColors::current().textSecondary);
    column->addWidget(caption);
    *edit = new QLineEdit(box);
    (*edit)->setPlaceholderText(hint);
    styleNumberField(*edit);
    column->addWidget(*edit);
    return box;
}

void NewOrderSheet::refresh() {
    const QString typed = symbol_->text().trimmed().toUpper();
    decimals_ = typed.isEmpty() ? 5 : trade_symbols::digits(typed);
    step_ = typed.isEmpty() ? 0.0001 : trade_symbols::stepFor(typed);
    for (SymbolStepper* stepper : {stopLoss_, takeProfit_}) {
        stepper->setDecimals(decimals_);
        stepper->setStep(step_);
    }

    // Suggestions: rebuilt only when the matches change, so a pick keeps its list in place.
    const QStringList found = trade_symbols::suggestions(instruments_, symbol_->text().trimmed());
    if (found != shownSuggestions_) {
        shownSuggestions_ = found;
        while (QLayoutItem* item = suggestionsColumn_->takeAt(0)) {
            // Later: the row may be the one whose click is being handled.
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        for (const QString& symbol : found) {
            auto* row = new Chip(symbol, suggestionsColumn_->parentWidget());
            row->setCheckable(false);
            row->setObjectName(QStringLiteral("suggestion"));
            connect(row, &QAbstractButton::clicked, this,
                    [this, symbol] { symbol_->setText(symbol); });
            suggestionsColumn_->addWidget(row);
        }
    }
    suggestionsBox_->setFixedHeight(std::min(120, int(found.size()) * 30 + 8));
    suggestionsBox_->setVisible(!found.isEmpty());

    const bool market = orderType_->currentIndex() == 0;
    entryRow_->setVisible(!market);
    marketButtons_->setVisible(market);
    placeOrder_->setVisible(!market);

    for (QAbstractButton* chip : std::as_const(chips_))
        chip->setChecked(chip->property("value").toString() == volume_->text());

    // The quote of this moment; it does not follow the feed until the next rebuild.
    const auto quote =
        trade_symbols::quoteFor(typed, quotes_ ? quotes_() : trade_symbols::QuoteMap{});
    quoteBox_->setVisible(quote.has_value());
    if (quote) {
        const double bid = json::toNumber(quote->value(QStringLiteral("bid"))).value_or(0.0);
        const double ask = json::toNumber(quote->value(QStringLiteral("ask"))).value_or(0.0);
        bid_->setText(QString::number(bid, 'f', decimals_));
        ask_->setText(QString::number(ask, 'f', decimals_));
        spread_->setText(trade_symbols::spreadText(bid, ask, decimals_));
    }
}

void NewOrderSheet::press(QAbstractButton* button, const QString& side) {
    if (busy_)
        return;
    const QString symbol = symbol_->text().trimmed();
    if (symbol.isEmpty())
        return;
    OrderRequest order;
    order.side = side;
    order.symbol = symbol;
    order.lots = typedNumber(volume_).value_or(0.01);
    order.sl = typedNumber(stopLoss_->field());
    order.tp = typedNumber(takeProfit_->field());
    if (button == placeOrder_) {
        order.orderType = trade_symbols::pendingOrderType(orderType_->currentText());
        order.entryPrice = typedNumber(entry_);
    }
    for (QAbstractButton* other : std::as_const(actionButtons_))
        other->setProperty("pressed", other == button);
    emit submitted(order);
}

void NewOrderSheet::setBusy(bool busy) {
    busy_ = busy;
    for (QAbstractButton* button : std::as_const(actionButtons_)) {
        button->setEnabled(!busy);
        auto* fill = static_cast<FillButton*>(button);
        fill->setSpinning(busy && button->property("pressed").toBool());
        if (!busy)
            button->setProperty("pressed", false);
    }
}

} // namespace trades_tab
