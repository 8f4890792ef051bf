/*
 * Builds a form for changing a pending order's entry, stop-loss and take-profit prices, and turns
 * presses on its buttons into signals for the page. The text in the three price fields is the one
 * source of the prices: values() and refreshHints() both parse it afresh through
 * pendingFieldValue(), and no parsed price is stored. A press on UPDATE ORDER is checked against
 * the busy flag and the entry before its signal goes out. The page then reads values() and
 * brackets its request with setBusy(true) and setBusy(false).
 */
#include "screens/trades/pending_edit_sheet.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "screens/chart/chart_prices.h"
#include "screens/trades/new_order_sheet.h"
#include "services/json_util.h"
#include "widgets/phone_labels.h"
#include "widgets/typed_number.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace trades_tab {

namespace {

// CANCEL ORDER: the negative colour's text in a border of the same colour at 30 %.
class PendingOutlineButton : public QAbstractButton {
public:
    PendingOutlineButton(const QString& text, QWidget* parent)
        : QAbstractButton(parent) {
        setText(text);
        setFont(AppTheme::font(14, QFont::Bold));
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor red = AppColors::current().negative;
        // Both the outline and the text fade while disabled, which is how setBusy() shows that the
        // order can't be cancelled during an update.
        p.setPen(QPen(withOpacity(red, isEnabled() ? 0.3 : 0.15), 1));
        p.setBrush(isDown() ? withOpacity(red, 0.08) : QColor(Qt::transparent));
        // Half a pixel in on each side puts the 1-pixel pen on pixel centres: at a height of 40
        // the outline runs from 0.5 to 39.5 and stays sharp.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.setPen(isEnabled() ? red : withOpacity(red, 0.45));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The header's cross.
class PendingCrossButton : public QAbstractButton {
public:
    explicit PendingCrossButton(QWidget* parent)
        : QAbstractButton(parent) {
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QStringLiteral("Close"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(AppColors::current().textSecondary, 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // The QRectF centre of the 32-pixel square is exactly 16, so the strokes run from 10 to
        // 22; QRect's integer centre would be 15 and set the cross off by a pixel.
        const QPointF c = QRectF(rect()).center();
        constexpr double r = 6;
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
    }
};

// The label starts empty and hidden; refreshHints() shows it once there is a profit to write.
QLabel* pendingHintLabel(QWidget* parent) {
    auto* label = ui_kit::plainLabel(QString(), AppTheme::font(11, QFont::DemiBold), parent);
    label->hide();
    return label;
}

} // namespace

// Unreadable text gives 0, and a typed minus sign is kept, so "-1.2" gives -1.2. Callers therefore
// test for above 0, which turns away both cases at once.
double pendingFieldValue(const QString& text) {
    return ui_kit::readTypedNumber(text, ui_kit::TypedNumberRules{.allowSign = true}).value_or(0.0);
}

PendingEditSheet::PendingEditSheet(PendingEditSetup setup, QWidget* parent)
    : QWidget(parent)
    , setup_(std::move(setup)) {
    const AppColors& c = AppColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = ui_kit::plainLabel(setup_.title, AppTheme::font(16, QFont::Bold), this);
    title->setObjectName(QStringLiteral("pendingEditTitle"));
    ui_kit::setLabelColour(title, c.textPrimary);
    auto* symbol = ui_kit::plainLabel(setup_.symbol, AppTheme::font(13, QFont::DemiBold), this);
    symbol->setObjectName(QStringLiteral("pendingEditSymbol"));
    ui_kit::setLabelColour(symbol, setup_.accent);
    close_ = new PendingCrossButton(this);
    close_->setObjectName(QStringLiteral("pendingEditClose"));
    header->addWidget(title);
    header->addWidget(symbol);
    header->addStretch(1);
    header->addWidget(close_);
    column->addLayout(header);

    // Makes a price field and appends it to the column at once, so the order of the calls below is
    // the order on screen, and a hint has to be added straight after its own field.
    auto stepper = [&](const QString& label, const QColor& colour, double value) {
        auto* s = new SymbolStepper(label, colour, this);
        s->setDecimals(setup_.digits);
        s->setStep(setup_.step);
        // Written with the symbol's digits: 1.085 at 5 digits reads "1.08500". A missing level
        // reads "0.00000", which values() takes as no level.
        s->field()->setText(QString::number(value, 'f', setup_.digits));
        // A step in any of the three fields refreshes both hints, because a new entry price
        // changes the profit at either level.
        connect(s, &SymbolStepper::stepped, this, [this] { refreshHints(); });
        column->addWidget(s);
        return s;
    };
    entry_ = stepper(QStringLiteral("Entry Price"), setup_.accent, setup_.entry);
    entry_->setObjectName(QStringLiteral("pendingEntry"));
    sl_ = stepper(QStringLiteral("Stop Loss"), c.negative, setup_.sl);
    sl_->setObjectName(QStringLiteral("pendingSl"));
    slHint_ = pendingHintLabel(this);
    slHint_->setObjectName(QStringLiteral("pendingSlHint"));
    column->addWidget(slHint_);
    tp_ = stepper(QStringLiteral("Take Profit"), c.positive, setup_.tp);
    tp_->setObjectName(QStringLiteral("pendingTp"));
    tpHint_ = pendingHintLabel(this);
    tpHint_->setObjectName(QStringLiteral("pendingTpHint"));
    column->addWidget(tpHint_);

    ui_kit::SpinnerButton::Look look;
    look.fill = [](const AppColors& c) { return c.accent; };
    look.height = 42;
    look.radius = 10;
    look.spinnerSize = 18;
    look.font = AppTheme::font(14, QFont::Bold);
    look.sizeHint = QSize(200, 42);
    update_ = new ui_kit::SpinnerButton(look, this);
    update_->setText(QStringLiteral("UPDATE ORDER"));
    update_->setObjectName(QStringLiteral("updateOrderButton"));
    update_->setFixedHeight(42);
    column->addSpacing(4);
    column->addWidget(update_);
    cancelOrder_ = new PendingOutlineButton(QStringLiteral("CANCEL ORDER"), this);
    cancelOrder_->setObjectName(QStringLiteral("cancelOrderButton"));
    column->addWidget(cancelOrder_);

    connect(close_, &QAbstractButton::clicked, this, [this] { emit dismissed(); });
    connect(update_, &QAbstractButton::clicked, this, [this] {
        // setBusy() disables CANCEL ORDER but only sets this button loading, so the flag is tested
        // here to keep a second press from sending the update twice.
        if (busy_)
            return;
        if (!(values().entry > 0)) {
            emit invalidEntry();
            return;
        }
        emit updateRequested();
    });
    connect(cancelOrder_, &QAbstractButton::clicked, this, [this] {
        if (!busy_)
            emit cancelOrderRequested();
    });
    // The first run comes last because refreshHints() reads the three steppers and both hint
    // labels, which must exist by then.
    refreshHints();
}

// A level of 0 or below is left unset instead of being passed on as a price: "0.00000" gives no
// sl, "1.08000" gives 1.08. The entry is handed over as typed, so a caller that did not come
// through updateRequested() has to check it for itself.
PendingEditValues PendingEditSheet::values() const {
    PendingEditValues v;
    v.entry = pendingFieldValue(entry_->field()->text());
    const double sl = pendingFieldValue(sl_->field()->text());
    const double tp = pendingFieldValue(tp_->field()->text());
    if (sl > 0)
        v.sl = sl;
    if (tp > 0)
        v.tp = tp;
    return v;
}

// The page must call this with false once its request ends, however it ended, or both order
// buttons stay blocked. The cross is left alone and still emits dismissed().
void PendingEditSheet::setBusy(bool busy) {
    busy_ = busy;
    update_->setLoading(busy);
    cancelOrder_->setEnabled(!busy);
}

void PendingEditSheet::refreshHints() {
    const AppColors& c = AppColors::current();
    const double entry = pendingFieldValue(entry_->field()->text());
    auto fill = [&](QLabel* hint, const SymbolStepper* field, const QString& prefix) {
        const double level = pendingFieldValue(field->field()->text());
        std::optional<double> pnl;
        // No hint without both prices: a profit is a distance between two of them, and the
        // projection expects both above 0. The function itself may be empty, and calling it then
        // would throw.
        if (entry > 0 && level > 0 && setup_.projection)
            pnl = setup_.projection(level, entry);
        hint->setVisible(pnl.has_value());
        // A hidden label keeps its old text, which is harmless as it is written again before the
        // next time it is seen with a profit.
        if (!pnl)
            return;
        hint->setText(prefix + chart_screen::formatPnL(*pnl));
        ui_kit::setLabelColour(hint, *pnl >= 0 ? c.positive : c.negative);
    };
    fill(slHint_, sl_, QStringLiteral("If SL hit: "));
    fill(tpHint_, tp_, QStringLiteral("If TP hit: "));
}

} // namespace trades_tab
