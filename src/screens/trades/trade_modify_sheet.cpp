/*
 * Builds the sheet's widgets once in the constructor and from then on refreshes them through a
 * single function, rebuild(). Presses on the chips and on minus and plus only write text into the
 * lots field, whose change signal triggers rebuild(); the level steppers, the fold toggle and the
 * busy flag reach it directly. It derives the projections, the lots to close, the lit chips and
 * the enabled and loading states from the fields and flags, and writes nothing back into the
 * fields. The two request buttons record themselves as the pressed one before emitting, so that a
 * following setBusy(true) knows which of them should spin.
 */
#include "screens/trades/trade_modify_sheet.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "screens/chart/chart_positions.h"
#include "screens/chart/chart_prices.h"
#include "screens/trades/new_order_sheet.h"
#include "screens/trades/order_sheet_kit.h"
#include "services/json_util.h"
#include "widgets/phone_labels.h"
#include "widgets/reading_order.h"
#include "widgets/typed_number.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace trades_tab {

using ui_kit::plainLabel;
using ui_kit::setLabelColour;

namespace {

enum class ModifyGlyph { close, minus, plus, chevronDown, chevronUp };

// A glyph button, on a filled rounded square when `filled`; faded while disabled.
class ModifyGlyphButton : public QAbstractButton {
public:
    ModifyGlyphButton(ModifyGlyph glyph, QSize size, bool filled, QWidget* parent)
        : QAbstractButton(parent)
        , glyph_(glyph)
        , filled_(filled) {
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
        // Without a focus policy a press leaves the keyboard focus in the field being edited.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The opacity is set before anything is drawn, so the filled square fades together with
        // the glyph.
        if (!isEnabled())
            p.setOpacity(0.4);
        if (filled_) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.border);
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        p.setPen(QPen(filled_ ? c.textPrimary : c.textSecondary, 2, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        // Taken from a QRectF to get the true middle: a 44 px button gives (22, 22), while
        // QRect::center() works in whole pixels and gives (21, 21).
        const QPointF m = QRectF(rect()).center();
        switch (glyph_) {
        case ModifyGlyph::close:
            p.drawLine(m + QPointF(-6, -6), m + QPointF(6, 6));
            p.drawLine(m + QPointF(-6, 6), m + QPointF(6, -6));
            break;
        case ModifyGlyph::plus:
            // A plus is this vertical stroke and then the minus's horizontal one, reached by
            // falling through.
            p.drawLine(m + QPointF(0, -7), m + QPointF(0, 7));
            [[fallthrough]];
        case ModifyGlyph::minus:
            p.drawLine(m + QPointF(-7, 0), m + QPointF(7, 0));
            break;
        case ModifyGlyph::chevronDown:
        case ModifyGlyph::chevronUp: {
            // y grows downwards, so with dir = 1 the ends lie at -2.5 and the middle at +2.5 and
            // the tip points down; -1 flips it.
            const double dir = glyph_ == ModifyGlyph::chevronDown ? 1 : -1;
            p.drawPolyline(QPolygonF{m + QPointF(-5, -2.5 * dir), m + QPointF(0, 2.5 * dir),
                                     m + QPointF(5, -2.5 * dir)});
            break;
        }
        }
    }

private:
    ModifyGlyph glyph_;
    bool filled_;
};

// The row that folds the partial close out and in: arrow, title and the open lots.
class PartialToggleRow : public QAbstractButton {
public:
    PartialToggleRow(const QString& openLots, QWidget* parent)
        : QAbstractButton(parent)
        , openLots_(openLots) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(40);
    }
    void setOpen(bool open) {
        open_ = open;
        update();
    }
    QSize sizeHint() const override { return {300, 40}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            p.setOpacity(0.5);
        // Laid out from the reading start and mirrored here once.
        const ui_kit::Mirror mirror(this);
        const QPointF m = mirror(QPointF(10, height() / 2.0));
        // Folded, the arrow points down; open, it points up. Only the vertical offsets change, so
        // the arrow's shape needs no mirroring, just its centre.
        const double dir = open_ ? -1 : 1;
        p.setPen(QPen(c.negative, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{m + QPointF(-5, -2.5 * dir), m + QPointF(0, 2.5 * dir),
                                 m + QPointF(5, -2.5 * dir)});
        p.setFont(AppTheme::font(13, QFont::Bold));
        p.setPen(c.negative);
        // The title starts 26 px in, clear of the arrow, which is centred at 10 and reaches 5 px
        // to either side.
        p.drawText(mirror(rect().adjusted(26, 0, 0, 0)), mirror(Qt::AlignVCenter | Qt::AlignLeft),
                   QStringLiteral("PARTIAL CLOSE"));
        p.setFont(AppTheme::font(12));
        p.setPen(c.textSecondary);
        p.drawText(mirror(rect().adjusted(0, 0, -4, 0)),
                   mirror(Qt::AlignVCenter | Qt::AlignRight) | ui_kit::leftToRightRun, openLots_);
    }

private:
    QString openLots_;
    bool open_ = false;
};

// The fill is passed as a function of the colours and not as a fixed colour, which lets the
// partial close button choose its fill from the sheet's current state.
ui_kit::SpinnerButton* modifyButton(const QString& text, ui_kit::ColorOf fill, QWidget* parent) {
    ui_kit::SpinnerButton::Look look;
    look.fill = std::move(fill);
    look.height = 48;
    look.radius = 12;
    look.spinnerSize = 18;
    look.font = AppTheme::font(15, QFont::Bold);
    look.sizeHint = QSize(200, 48);
    auto* button = new ui_kit::SpinnerButton(look, parent);
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A level field's value: 0 when it does not parse.
double levelValue(const QLineEdit* field) {
    // Falling back to 0 puts an empty or unreadable field in the same case as a zero or negative
    // level: rebuild() shows no projection for it.
    return ui_kit::readTypedNumber(field->text(), ui_kit::TypedNumberRules{.allowSign = true})
        .value_or(0.0);
}

} // namespace

// `setup` is moved from in the initialiser list, so the body must read setup_ only. Nothing here
// may cause a rebuild() until the widgets it touches exist, which is why the lots field is
// connected and filled at the end.
ModifySheet::ModifySheet(Setup setup, QWidget* parent)
    : QWidget(parent)
    , setup_(std::move(setup)) {
    setObjectName(QStringLiteral("modifySheet"));
    const AppColors& c = AppColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(10);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = plainLabel(QStringLiteral("Modify ") + setup_.symbol,
                             AppTheme::font(17, QFont::Bold), this);
    title->setObjectName(QStringLiteral("modifyTitle"));
    setLabelColour(title, c.textPrimary);
    header->addWidget(title);
    if (setup_.badge) {
        auto* badge = plainLabel(*setup_.badge, AppTheme::font(11, QFont::Bold), this);
        badge->setObjectName(QStringLiteral("modifySideBadge"));
        badge->setStyleSheet(
            QStringLiteral("QLabel { color: white; background: %1; border-radius: 4px; "
                           "padding: 2px 6px; }")
                .arg(setup_.badgeColour.name()));
        header->addWidget(badge);
    }
    header->addStretch(1);
    dismiss_ = new ModifyGlyphButton(ModifyGlyph::close, QSize(30, 30), false, this);
    dismiss_->setObjectName(QStringLiteral("modifyDismiss"));
    header->addWidget(dismiss_);
    column->addLayout(header);

    // The two levels, each with its projection.
    const auto levelBlock = [&](SymbolStepper** stepper, QLabel** line, const QString& label,
                                const QColor& colour, double level, const char* name) {
        *stepper = new SymbolStepper(label, colour, this);
        (*stepper)->setObjectName(QString::fromLatin1(name));
        (*stepper)->setDecimals(setup_.decimals);
        (*stepper)->setStep(setup_.step);
        (*stepper)->setValue(level > 0 ? level : 0.0);
        // Connected after setValue(), so the starting level cannot call rebuild() while the
        // widgets created further down are still null.
        connect(*stepper, &SymbolStepper::stepped, this, [this] { rebuild(); });
        column->addWidget(*stepper);
        *line = plainLabel(QString(), AppTheme::font(12, QFont::DemiBold), this);
        (*line)->setObjectName(QString::fromLatin1(name) + QStringLiteral("Projection"));
        column->addWidget(*line);
    };
    // The helper stores the new widgets through the member addresses. The name also yields the
    // label's object name, here "stopLossProjection".
    levelBlock(&stopLoss_, &slLine_, QStringLiteral("Stop Loss"), c.negative, setup_.sl,
               "stopLoss");
    levelBlock(&takeProfit_, &tpLine_, QStringLiteral("Take Profit"), c.positive, setup_.tp,
               "takeProfit");

    update_ = modifyButton(
        QStringLiteral("UPDATE SL / TP"), [](const AppColors& c) { return c.accent; }, this);
    update_->setObjectName(QStringLiteral("modifyUpdate"));
    column->addWidget(update_);
    refusal_ = plainLabel(QString(), AppTheme::font(12, QFont::DemiBold), this);
    refusal_->setObjectName(QStringLiteral("modifyRefusal"));
    setLabelColour(refusal_, c.negative);
    refusal_->hide();
    column->addWidget(refusal_);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the border colour's alpha, which the default name() would drop.
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(c.border.name(QColor::HexArgb)));
    column->addWidget(divider);

    auto* toggle = new PartialToggleRow(
        chart_screen::partialChipText(setup_.lots, 100) + QStringLiteral(" lots open"), this);
    toggle->setObjectName(QStringLiteral("partialToggle"));
    toggle_ = toggle;
    column->addWidget(toggle_);

    // The partial close, folded until the toggle opens it.
    section_ = new QWidget(this);
    auto* partial = new QVBoxLayout(section_);
    partial->setContentsMargins(0, 0, 0, 0);
    partial->setSpacing(10);
    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(8);
    // Each chip's lots text is worked out once from the open lots given at construction. The same
    // string is what a click writes and what rebuild() compares with the field, so a clicked chip
    // lights up.
    for (int percent : {25, 50, 75, 100}) {
        auto* chip = new order_sheet_kit::PartialChip(QString::number(percent) + QLatin1Char('%'),
                                                      true, section_);
        chip->setObjectName(QStringLiteral("modifyChip%1").arg(percent));
        const QString value = chart_screen::partialChipText(setup_.lots, percent);
        chip->setProperty("value", value);
        // lots_ is still null at this point; the lambda captures `this` and reads the member only
        // when the chip is clicked.
        connect(chip, &QAbstractButton::clicked, this, [this, value] { lots_->setText(value); });
        chips_.append(chip);
        chipRow->addWidget(chip, 1);
    }
    partial->addLayout(chipRow);
    auto* stepper = new QHBoxLayout;
    stepper->setSpacing(10);
    minus_ = new ModifyGlyphButton(ModifyGlyph::minus, QSize(44, 44), true, section_);
    minus_->setObjectName(QStringLiteral("modifyLotsMinus"));
    plus_ = new ModifyGlyphButton(ModifyGlyph::plus, QSize(44, 44), true, section_);
    plus_->setObjectName(QStringLiteral("modifyLotsPlus"));
    lots_ = new QLineEdit(section_);
    lots_->setObjectName(QStringLiteral("modifyLotsField"));
    lots_->setAlignment(Qt::AlignCenter);
    lots_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    lots_->setFont(AppTheme::font(18, QFont::Bold));
    lots_->setFixedHeight(44);
    lots_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid "
                                        "%3; border-radius: 8px; }")
                             .arg(c.negative.name(), c.inputFill.name(), c.border.name()));
    stepper->addWidget(minus_);
    stepper->addWidget(lots_, 1);
    stepper->addWidget(plus_);
    partial->addLayout(stepper);
    // The fill reads partialLots_ each time it is called, so it follows the last rebuild() and
    // needs a repaint after that value changes.
    close_ = modifyButton(
        QString(),
        [this](const AppColors& c) {
            return chart_screen::partialValid(partialLots_, setup_.lots) ? c.negative : c.border;
        },
        section_);
    close_->setObjectName(QStringLiteral("modifyPartialClose"));
    partial->addWidget(close_);
    section_->hide();
    column->addWidget(section_);

    connect(dismiss_, &QAbstractButton::clicked, this, [this] { emit dismissed(); });
    connect(toggle_, &QAbstractButton::clicked, this, [this] { setPartialOpen(!partialOpen_); });
    // Minus and plus start from whatever text the field holds, typed or chosen by a chip, and
    // leave the refresh to textChanged. Plus is also given the open lots.
    connect(minus_, &QAbstractButton::clicked, this,
            [this] { lots_->setText(chart_screen::partialMinusText(lots_->text())); });
    connect(plus_, &QAbstractButton::clicked, this,
            [this] { lots_->setText(chart_screen::partialPlusText(lots_->text(), setup_.lots)); });
    connect(lots_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(update_, &QAbstractButton::clicked, this, [this] {
        if (busy_)
            return;
        // Set before the signal: a directly connected slot may call setBusy(true) at once, and
        // rebuild() then looks here for the button to spin. The old refusal is likewise hidden
        // first, so one shown from within that slot stays visible.
        pressed_ = update_;
        refusal_->hide();
        // The level texts go out exactly as typed, without being parsed or checked here.
        emit updateRequested(stopLoss_->field()->text(), takeProfit_->field()->text());
    });
    connect(close_, &QAbstractButton::clicked, this, [this] {
        // The same test decides the button's enabled state in rebuild(); partialLots_ is current
        // because each change of the lots text runs rebuild().
        if (busy_ || !chart_screen::partialValid(partialLots_, setup_.lots))
            return;
        pressed_ = close_;
        refusal_->hide();
        emit partialRequested(partialLots_);
    });
    // Filling the empty field already runs rebuild() through textChanged; the explicit call makes
    // the first state independent of that signal.
    lots_->setText(chart_screen::partialChipText(setup_.lots, 100));
    rebuild();
}

// Defined here because the header only forward-declares SpinnerButton, and converting to its base
// class needs the full type.
QAbstractButton* ModifySheet::updateButton() const {
    return update_;
}

QAbstractButton* ModifySheet::partialButton() const {
    return close_;
}

QString ModifySheet::slProjection() const {
    // isHidden() tells whether the line itself was hidden, so the result is right even while the
    // sheet is not on screen; isVisible() would be false then.
    return slLine_->isHidden() ? QString() : slLine_->text();
}

QString ModifySheet::tpProjection() const {
    return tpLine_->isHidden() ? QString() : tpLine_->text();
}

QStringList ModifySheet::litChips() const {
    QStringList lit;
    for (QAbstractButton* chip : chips_) {
        if (chip->property("lit").toBool())
            lit << chip->property("value").toString();
    }
    return lit;
}

void ModifySheet::setPartialOpen(bool open) {
    partialOpen_ = open;
    rebuild();
}

// Ending the busy state forgets the pressed button, so a later setBusy(true) with no new press
// disables the controls without a spinner. The refusal is left alone, so showRefusal() may come
// before or after setBusy(false).
void ModifySheet::setBusy(bool busy) {
    busy_ = busy;
    if (!busy)
        pressed_ = nullptr;
    rebuild();
}

void ModifySheet::showRefusal(const QString& text) {
    refusal_->setText(text);
    refusal_->show();
}

QString ModifySheet::refusal() const {
    return refusal_->isHidden() ? QString() : refusal_->text();
}

// Safe to call at any time after construction and repeatedly: it changes no field's text, so it
// cannot set itself off again through textChanged.
void ModifySheet::rebuild() {
    const AppColors& c = AppColors::current();
    const auto projectionLine = [&](QLabel* line, const QString& head, double level) {
        // A level of zero or less, an empty projection function and a projection without a result
        // all end the same way, with the line hidden.
        const std::optional<double> pnl =
            level > 0 && setup_.projection ? setup_.projection(level) : std::nullopt;
        line->setVisible(pnl.has_value());
        if (!pnl)
            return;
        line->setText(head + chart_screen::formatPnL(*pnl));
        // A P&L of exactly zero takes the positive colour.
        setLabelColour(line, *pnl >= 0 ? c.positive : c.negative);
    };
    projectionLine(slLine_, QStringLiteral("If SL hit: "), levelValue(stopLoss_->field()));
    projectionLine(tpLine_, QStringLiteral("If TP hit: "), levelValue(takeProfit_->field()));

    // The cast relies on the constructor having put a PartialToggleRow into toggle_; another kind
    // of button there would make it undefined behaviour.
    static_cast<PartialToggleRow*>(toggle_)->setOpen(partialOpen_);
    section_->setVisible(partialOpen_);
    const QString text = lots_->text();
    // Has to come before the close button is refreshed below, since both its enabled state and its
    // fill depend on this value.
    partialLots_ = chart_screen::partialValue(text);
    for (QAbstractButton* chip : chips_) {
        // Compared as text and not as numbers: the same amount typed with other digits, such as an
        // extra trailing zero, lights no chip, and chips whose values read alike light together.
        chip->setProperty("lit", chip->property("value").toString() == text);
        chip->setEnabled(!busy_);
        // Changing a dynamic property does not repaint the widget by itself.
        chip->update();
    }
    close_->setText(chart_screen::partialButtonLabel(text, setup_.lots));
    close_->setLoading(busy_ && pressed_ == close_);
    close_->setEnabled(!busy_ && chart_screen::partialValid(partialLots_, setup_.lots));
    close_->update();
    update_->setLoading(busy_ && pressed_ == update_);
    update_->setEnabled(!busy_);
    // The dismiss button is not in this list and keeps its state while a request runs.
    for (QAbstractButton* b :
         {toggle_, minus_, plus_, stopLoss_->minusButton(), stopLoss_->plusButton(),
          takeProfit_->minusButton(), takeProfit_->plusButton()})
        b->setEnabled(!busy_);
    // Read-only blocks typing but not setText(), so the chips and the step buttons that write into
    // the fields are disabled as well.
    for (QLineEdit* field : {lots_, stopLoss_->field(), takeProfit_->field()})
        field->setReadOnly(busy_);
    // The sheet's height follows the folded section.
    if (layout())
        layout()->invalidate();
    // Tells the layout around the sheet to ask for its size again, after the sheet's own cached
    // sizes were dropped.
    updateGeometry();
}

} // namespace trades_tab
