#include "screens/chart/chart_order_sheet.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "screens/chart/chart_trade_maths.h"
#include "screens/trades/new_order_sheet.h"
#include "widgets/line_icons.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace chart_screen {

namespace {

constexpr QRgb stopLossRed = 0xFFFF5252;
constexpr QRgb takeProfitGreen = 0xFF00E676;
constexpr QRgb buyBlue = 0xFF2196F3;
constexpr QRgb placeOrderPurple = 0xFF290880;
constexpr QRgb focusBlue = 0xFF448AFF;
constexpr int suggestionsMaxHeight = 150;
constexpr int suggestionRowHeight = 32;

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTheme::font(11, QFont::Medium));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, AppColors::current().textSecondary);
    label->setPalette(pal);
    return label;
}

// A filled field: outline in the border colour, blue while focused, hint in the secondary text.
void styleField(QLineEdit* edit) {
    const AppColors& c = AppColors::current();
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid "
                                       "%3; border-radius: 10px; padding: 0 10px; }"
                                       "QLineEdit:focus { border-color: %4; }")
                            .arg(c.raisedBackground.name(), c.textPrimary.name(),
                                 c.border.name(QColor::HexArgb),
                                 QColor::fromRgba(focusBlue).name()));
    QPalette pal = edit->palette();
    pal.setColor(QPalette::PlaceholderText, c.textSecondary);
    edit->setPalette(pal);
    edit->setFixedHeight(42);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

// A quick volume; a marked one is filled with the accent at 40 %.
class VolumeChip : public QAbstractButton {
public:
    VolumeChip(const QString& text, QWidget* parent)
        : QAbstractButton(parent) {
        setText(text);
        setCheckable(true);
        setFont(AppTheme::font(12, QFont::DemiBold));
        setFixedHeight(30);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 12, 30}; }

protected:
    void nextCheckState() override {} // marked only by the sheet's rebuild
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

// One suggested symbol.
class SuggestionRow : public QAbstractButton {
public:
    SuggestionRow(const QString& symbol, QWidget* parent)
        : QAbstractButton(parent) {
        setText(symbol);
        setFont(AppTheme::font(14, QFont::DemiBold));
        setFixedHeight(suggestionRowHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        if (isDown())
            p.fillRect(rect(), withOpacity(c.textPrimary, 0.06));
        p.setPen(c.textPrimary);
        p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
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
        p.setPen(QPen(AppColors::current().textSecondary, 1.6, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        const QPointF c(width() - 18, height() / 2.0);
        p.drawPolyline(QPolygonF{c + QPointF(-4, -2), c + QPointF(0, 2), c + QPointF(4, -2)});
    }
};

ui_kit::SpinnerButton* actionButton(const QString& text, QRgb fill, QWidget* parent) {
    ui_kit::SpinnerButton::Look look;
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
    styleField(symbol_);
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
    // The × shows while the field holds text and empties it.
    symbol_->setClearButtonEnabled(true);
    column->addWidget(symbol_);

    // 2. Suggestions.
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("suggestions"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: %1; border-radius: 8px; }")
                            .arg(c.raisedBackground.name()));
    auto* list = new QWidget(area);
    suggestionsColumn_ = new QVBoxLayout(list);
    suggestionsColumn_->setContentsMargins(0, 4, 0, 4);
    suggestionsColumn_->setSpacing(0);
    area->setWidget(list);
    area->hide();
    suggestionsBox_ = area;
    column->addWidget(area);

    // 3. Order type.
    orderType_ = new TypeBox(this);
    orderType_->setObjectName(QStringLiteral("orderType"));
    orderType_->addItems(chartOrderTypes());
    orderType_->setFixedHeight(42);
    orderType_->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: 1px "
                       "solid %3; border-radius: 10px; padding: 0 10px; }"
                       "QComboBox::drop-down { border: none; width: 32px; }"
                       "QComboBox::down-arrow { image: none; }")
            .arg(c.raisedBackground.name(), c.textPrimary.name(), c.border.name(QColor::HexArgb)));
    column->addWidget(orderType_);

    // 4, 5. Volume and the quick volumes.
    column->addWidget(buildInput(i18n::tr("volume_lots"), QStringLiteral("0.01"), &volume_));
    volume_->setObjectName(QStringLiteral("volumeField"));
    volume_->setText(QStringLiteral("0.01"));
    auto* chipsRow = new QHBoxLayout;
    chipsRow->setSpacing(6);
    for (const QuickLot& quick : quickLots) {
        auto* chip = new VolumeChip(QString::fromLatin1(quick.label), this);
        chip->setObjectName(QStringLiteral("quickVolume"));
        const QString written = QString::fromLatin1(quick.written);
        chip->setProperty("value", written);
        connect(chip, &QAbstractButton::clicked, this, [this, written] {
            volume_->setText(written);
            refresh();
        });
        chips_ << chip;
        chipsRow->addWidget(chip, 1);
    }
    column->addLayout(chipsRow);

    // 6. Entry price of a pending order.
    entryRow_ = buildInput(i18n::tr("entry_price"), QStringLiteral("0.0000"), &entry_);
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
    buttons_ = {sell, buy, placeOrder_};

    connect(sell, &QAbstractButton::clicked, this,
            [this, sell] { press(sell, QStringLiteral("SELL"), false); });
    connect(buy, &QAbstractButton::clicked, this,
            [this, buy] { press(buy, QStringLiteral("BUY"), false); });
    connect(placeOrder_, &QAbstractButton::clicked, this,
            [this] { press(placeOrder_, sideOfType(orderType_->currentText()), true); });
    connect(symbol_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(orderType_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    refresh();
}

QWidget* ChartOrderSheet::buildInput(const QString& label, const QString& hint, QLineEdit** edit) {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption(label, box));
    *edit = new QLineEdit(box);
    (*edit)->setPlaceholderText(hint);
    styleField(*edit);
    column->addWidget(*edit);
    return box;
}

void ChartOrderSheet::refresh() {
    const QStringList found = chartSuggestions(symbols_, symbol_->text(), chartSymbol_);
    if (found != shown_) {
        shown_ = found;
        while (QLayoutItem* item = suggestionsColumn_->takeAt(0)) {
            // Later: the row may be the one whose click is being handled.
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        for (const QString& symbol : found) {
            auto* row = new SuggestionRow(symbol, suggestionsColumn_->parentWidget());
            row->setObjectName(QStringLiteral("suggestion"));
            connect(row, &QAbstractButton::clicked, this,
                    [this, symbol] { symbol_->setText(symbol); });
            suggestionsColumn_->addWidget(row);
        }
    }
    suggestionsBox_->setFixedHeight(
        std::min(suggestionsMaxHeight, int(found.size()) * suggestionRowHeight + 8));
    suggestionsBox_->setVisible(!found.isEmpty());

    const bool market = orderType_->currentIndex() == 0;
    entryRow_->setVisible(!market);
    marketButtons_->setVisible(market);
    placeOrder_->setVisible(!market);

    for (QAbstractButton* chip : std::as_const(chips_))
        chip->setChecked(chip->property("value").toString() == volume_->text());
}

void ChartOrderSheet::press(ui_kit::SpinnerButton* button, const QString& side, bool pending) {
    if (busy_)
        return;
    ChartOrder order;
    order.side = side;
    order.symbol = symbol_->text();
    order.lots = typedNumber(volume_->text()).value_or(minLot);
    order.sl = typedNumber(stopLoss_->field()->text());
    order.tp = typedNumber(takeProfit_->field()->text());
    if (pending) {
        order.orderType = orderTypeOfType(orderType_->currentText());
        order.price = typedNumber(entry_->text());
    }
    for (ui_kit::SpinnerButton* other : std::as_const(buttons_))
        other->setProperty("pressed", other == button);
    emit submitted(order);
}

void ChartOrderSheet::setBusy(bool busy) {
    busy_ = busy;
    for (ui_kit::SpinnerButton* button : std::as_const(buttons_)) {
        const bool spinning = busy && button->property("pressed").toBool();
        button->setLoading(spinning);
        button->setEnabled(!busy);
        if (!busy)
            button->setProperty("pressed", false);
    }
}

} // namespace chart_screen
