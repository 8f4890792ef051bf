/*
 * Lets the user change a position's stop loss and take profit, close part of it, or change the
 * prices of a pending order, in two modal dialogs. Each dialog takes its figures from the record
 * it was opened with, and each edit of a price field runs refreshPreviews, which shows the dollars
 * at stake. Saving checks the typed text, rounds it to the symbol's decimals, compares the levels
 * with a reference price and only then calls the caller's coroutine. While that runs, busy_ bars a
 * second request. A refusal leaves the dialog open with the message under a field; another end
 * dismisses it.
 */
#include "screens/desktop/trades/trade_edit_dialogs.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "screens/desktop/trades/symbol_specs.h"
#include "screens/desktop/trades/trades_kit.h"
#include "screens/desktop/trades/trades_table_state.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"
#include "widgets/typed_number.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace trades_table {

namespace {

// The caption's width and the gap after it also set the indent of a refusal and of a preview, so
// that both start under the input. Change them here and all three move together.
constexpr int kLabelColumn = 84;
constexpr int kGap = 8;
constexpr int kInputHeight = 32;
constexpr int kStepWidth = 28;
constexpr double kMaxPrice = 1e12;

ThemedLabel* label(const QString& text, int px, QFont::Weight weight, ui_kit::ColorOf color,
                   QWidget* parent) {
    return new ThemedLabel(text, std::move(color), AppTheme::font(px, weight), parent);
}

// Colours are handed on as functions of the palette, not as fixed values, so the receiver can ask
// again when it paints.
ui_kit::ColorOf primary() {
    return [](const AppColors& c) { return c.textPrimary; };
}
ui_kit::ColorOf secondary() {
    return [](const AppColors& c) { return c.textSecondary; };
}

// A row that puts `widget` at the right edge.
QHBoxLayout* atRight(QWidget* widget) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(widget);
    return row;
}

// A stepper of the input: "−" or "+", 28 × 32 on the input's fill.
class StepButton : public ui_kit::HoverButton {
public:
    StepButton(const QString& text, QWidget* parent)
        : HoverButton(parent) {
        setText(text);
        setFixedSize(kStepWidth, kInputHeight);
        setCursor(Qt::PointingHandCursor);
        // A click on a stepper leaves the keyboard focus where it was, so a field being typed in
        // keeps its caret and its focus outline.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        // Without hover nothing is filled, and the fill painted by the InputBox underneath shows
        // through.
        if (isHovered())
            p.fillRect(rect(), withOpacity(c.textSecondary, 0.08));
        p.setFont(AppTheme::font(15, QFont::Bold));
        p.setPen(c.textPrimary);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// A percentage button of the partial close.
class PercentButton : public ui_kit::HoverButton {
public:
    // The button knows its percentage only as text; the dialog's click handler carries the number.
    // The expanding width lets the buttons share the row.
    PercentButton(int percent, QWidget* parent)
        : HoverButton(parent) {
        setText(QString::number(percent) + QLatin1Char('%'));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(28);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1));
        p.setBrush(withOpacity(c.border, isHovered() ? 0.8 : 0.5));
        // Half a pixel inwards on each side puts the 1-pixel line on whole pixels and keeps it
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        p.setFont(AppTheme::font(11, QFont::DemiBold));
        p.setPen(c.textPrimary);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

QWidget* hairline(QWidget* parent) {
    auto* line = new ui_kit::Box([](const AppColors& c) { return c.border; },
                                 [](const AppColors& c) { return c.border; }, 0, parent);
    line->setFixedHeight(1);
    return line;
}

// A typed price as the symbol quotes it: what the preview shows is what is sent, and the back
// end never sees more decimals than the symbol has.
std::optional<double> toDigits(std::optional<double> price, int digits) {
    // No price stays no price; it must not turn into 0.
    if (!price)
        return price;
    // Rounds by writing and reading back: 1.234567 at 5 digits becomes "1.23457" and then 1.23457.
    // Both calls use the C locale, so the decimal point survives whatever the user's language is.
    return QString::number(*price, 'f', std::clamp(digits, 0, 10)).toDouble();
}

// The wait for an answer: every button of the dialog inert, a spinner over the one pressed.
void setWaiting(QWidget* dialog, Spinner*& spinner, QAbstractButton* pressed, bool waiting) {
    // The search goes through all levels of children, so steppers, Remove and Cancel are included.
    // The text fields are no buttons and stay editable during the wait. Afterwards each button is
    // enabled, whatever it was before.
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        b->setEnabled(!waiting);
    if (!spinner) {
        // Made at the first wait and kept in the caller's pointer for later ones; the dialog is
        // its parent and deletes it.
        spinner = new Spinner(16, 2, dialog);
        spinner->setObjectName(QStringLiteral("dialogSpinner"));
    }
    if (waiting && pressed) {
        // The spinner is a child of the dialog, so the button's centre has to be expressed in the
        // dialog's coordinates.
        const QPoint centre = pressed->mapTo(dialog, pressed->rect().center());
        spinner->move(centre - QPoint(spinner->width() / 2, spinner->height() / 2));
        spinner->raise();
    }
    spinner->setVisible(waiting);
}

// The row a refusal belongs beside: the field its message names, else `fallback`.
PriceInputRow* rowNamed(const QString& message, PriceInputRow* entry, PriceInputRow* sl,
                        PriceInputRow* tp, PriceInputRow* fallback) {
    // The tests run in the order entry, stop loss, take profit, so a message that names two fields
    // goes to the first of them. The short forms "sl " and "tp " count only at the start, where
    // they cannot be the end of another word.
    const QString m = message.toLower();
    if (entry && m.contains(QStringLiteral("entry")))
        return entry;
    if (m.contains(QStringLiteral("stop loss")) || m.startsWith(QStringLiteral("sl ")))
        return sl;
    if (m.contains(QStringLiteral("take profit")) || m.startsWith(QStringLiteral("tp ")))
        return tp;
    return fallback;
}

// Refuses a stop loss or take profit on the wrong side of `reference`, each under its own
// field, before anything is sent. Returns whether either was refused.
bool refuseWrongSides(PriceInputRow* slRow, PriceInputRow* tpRow, const QString& side,
                      std::optional<double> sl, std::optional<double> tp,
                      const LevelReference& reference) {
    // Both levels are judged before either is reported, so two mistakes show at once. A level left
    // out is passed as 0.
    const auto slWrong = wrongSide(true, side, sl.value_or(0.0), reference);
    const auto tpWrong = wrongSide(false, side, tp.value_or(0.0), reference);
    if (slWrong)
        slRow->setRefusal(*slWrong);
    if (tpWrong)
        tpRow->setRefusal(*tpWrong);
    return slWrong || tpWrong;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// PriceInputRow

// The input's painted box: the fill and one outline around steppers and field, in the focus
// line's colour and width.
class PriceInputRow::InputBox : public QWidget {
public:
    InputBox(PriceInputRow* row, bool stepper)
        : QWidget(row)
        , row_(row)
        , stepper_(stepper) {
        setFixedHeight(kInputHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        const bool focused = row_->showsFocus();
        const double width = focused ? 1.2 : 0.8;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The line is centred on its path, so the box shrinks by half the line's width: 0.6 for
        // the focused line of 1.2. Otherwise the widget's edge would cut the outline.
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        p.setPen(QPen(focused ? c.accent : c.inputBorder, width));
        p.setBrush(c.inputFill);
        p.drawRoundedRect(box, 4, 4);
        Q_UNUSED(stepper_);
    }

private:
    PriceInputRow* row_;
    bool stepper_;
};

// With a symbol the row is a price field with steppers; without one it is a plain field, as for
// the volume of a partial close, and bump does nothing.
PriceInputRow::PriceInputRow(const QString& label, bool showRemove, std::optional<QString> symbol,
                             QWidget* parent)
    : QWidget(parent)
    , label_(label)
    , symbol_(std::move(symbol)) {
    setObjectName(QStringLiteral("priceRow:") + label);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 6, 0, 6);
    outer->setSpacing(4);
    auto* row = new QHBoxLayout;
    outer->addLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The qualified name is needed: the constructor's parameter `label` hides the function of the
    // same name.
    auto* caption = trades_table::label(label, 12, QFont::Medium, primary(), this);
    caption->setFixedWidth(kLabelColumn);
    row->addWidget(caption);
    row->addSpacing(kGap);

    box_ = new InputBox(this, symbol_.has_value());
    auto* inside = new QHBoxLayout(box_);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(0);
    edit_ = new QLineEdit(box_);
    edit_->setObjectName(QStringLiteral("priceEdit"));
    edit_->setFrame(false);
    edit_->setFont(AppTheme::font(13));
    edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    ui_kit::styleFieldEdit(edit_, 0.6);
    // The ticket's filter: native digits and a decimal comma become what is sent as they are
    // typed, so the field never shows a number other than the one that goes out.
    edit_->setValidator(new ui_kit::TypedNumberFilter(edit_));
    // The outline belongs to box_, not to the line edit, so the row has to hear of the edit's
    // focus changes to have the box repainted.
    edit_->installEventFilter(this);
    if (symbol_) {
        edit_->setAlignment(Qt::AlignCenter);
        minus_ = new StepButton(QStringLiteral("\u2212"), box_);
        plus_ = new StepButton(QStringLiteral("+"), box_);
        minus_->setObjectName(QStringLiteral("stepMinus"));
        plus_->setObjectName(QStringLiteral("stepPlus"));
        inside->addWidget(minus_);
        inside->addWidget(edit_, 1);
        inside->addWidget(plus_);
        connect(minus_, &QAbstractButton::clicked, this, [this] { bump(-1); });
        connect(plus_, &QAbstractButton::clicked, this, [this] { bump(1); });
    } else {
        // Without steppers the text would touch the outline; these margins replace the room the
        // buttons take.
        inside->setContentsMargins(10, 0, 10, 0);
        inside->addWidget(edit_, 1);
    }
    row->addWidget(box_, 1);
    if (showRemove) {
        row->addSpacing(kGap);
        auto* remove = new trades_kit::TextButton(
            QStringLiteral("Remove"), [](const AppColors& c) { return c.negative; }, false, this,
            11);
        remove->setObjectName(QStringLiteral("removeButton"));
        remove_ = remove;
        row->addWidget(remove_);
        // Only the text is emptied. The change signal then clears a refusal and refreshes the
        // previews, but nothing is sent until the user saves.
        connect(remove_, &QAbstractButton::clicked, this, [this] { edit_->clear(); });
    }
    // A refusal stands under its field, in the dialog, until the field is changed.
    refusal_ = trades_table::label(
        QString(), 11, QFont::DemiBold, [](const AppColors& c) { return c.negative; }, this);
    refusal_->setObjectName(QStringLiteral("refusal"));
    refusal_->setWordWrap(true);
    refusal_->setContentsMargins(kLabelColumn + kGap, 0, 0, 0);
    refusal_->hide();
    outer->addWidget(refusal_);
    // Connected before the signal below, and slots run in the order of connection: the old refusal
    // is gone by the time a listener of `changed` runs, so one set by that listener would stay.
    connect(edit_, &QLineEdit::textChanged, this, [this] { setRefusal({}); });
    connect(edit_, &QLineEdit::textChanged, this, &PriceInputRow::changed);
}

void PriceInputRow::setRefusal(const QString& message) {
    // isVisibleTo asks whether the label would show once the row does. isVisible would be false
    // for as long as the dialog itself is not on screen, and the comparison would go wrong.
    if (message == refusal_->text() && refusal_->isVisibleTo(this) == !message.isEmpty())
        return;
    refusal_->setText(message);
    refusal_->setVisible(!message.isEmpty());
}

QString PriceInputRow::refusal() const {
    return refusal_->isVisibleTo(this) ? refusal_->text() : QString();
}

// Only watches: the event goes on to the edit. update() paints later, from the event loop, when
// the new focus state is in place.
bool PriceInputRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        box_->update();
    return QWidget::eventFilter(watched, event);
}

// The new text goes in through setText, so a press has the same effects as typing: the refusal
// clears and the previews follow. For USDJPY the helper is given a step of 0.01 and 3 decimals.
void PriceInputRow::bump(int direction) {
    if (!symbol_)
        return;
    edit_->setText(ui_kit::steppedPriceText(edit_->text(), direction, stepForSymbol(*symbol_),
                                            digitsForSymbol(*symbol_), kMaxPrice));
    edit_->deselect();
    edit_->setCursorPosition(int(edit_->text().size()));
}

// ---------------------------------------------------------------------------------------------
// PnlPreview

PnlPreview::PnlPreview(const QString& label, QWidget* parent)
    : QWidget(parent)
    , label_(label)
    , stopLoss_(label.contains(QStringLiteral("SL"))) {
    // Whether this preview stands for a stop loss is read from the label: one that contains "SL"
    // is judged as a stop loss, any other as a take profit. Rewording a label can therefore swap
    // the side check.
    setObjectName(QStringLiteral("preview:") + label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(2);
}

// Ends in one of four states: the wrong-side message, an amount, a dash when no rate to the dollar
// is known, or no text when there is nothing to compute. A BUY of 0.10 EURUSD at 1.1000 with a
// stop loss at 1.0950 gives −0.0050 × 0.10 × 100000, a loss of 50 dollars.
void PnlPreview::set(std::optional<double> price, double entry, const QString& side, double lots,
                     const QString& symbol, const QuoteMap& quotes,
                     std::optional<LevelReference> reference) {
    QString text;
    Tone tone = Tone::gain;
    const std::optional<QString> wrong =
        price && reference ? wrongSide(stopLoss_, side, *price, *reference) : std::nullopt;
    if (wrong) {
        text = label_ + QStringLiteral(": ") + *wrong;
        // The unknown tone keeps the trend glyph away; wrongSide_ is what still colours the
        // message as negative.
        tone = Tone::unknown;
        wrongSide_ = true;
    } else if (previewComputable(price, entry, lots)) {
        const double quoteAmount = calcPnL(side, symbol, *price, entry, lots);
        // The leading :: picks the function of symbol_specs.h in the global namespace.
        const auto usd = ::toUsd(quoteAmount, symbol, quotes);
        if (usd) {
            text = previewText(label_, *usd);
            // An amount of exactly 0 counts as a gain.
            tone = *usd >= 0 ? Tone::gain : Tone::loss;
        } else {
            text = label_ + QStringLiteral(": ") + kDash;
            tone = Tone::unknown;
        }
    }
    if (!wrong)
        wrongSide_ = false;
    // An edit that leaves the result as it was ends here, without a new layout or repaint.
    if (text == text_ && tone == tone_)
        return;
    text_ = text;
    tone_ = tone;
    // The fixed height follows the text, so the dialog's layout gives an empty preview only 2
    // pixels. The font must be the one paintEvent draws with, or the line may not fit.
    setFixedHeight(
        text_.isEmpty() ? 2 : QFontMetrics(AppTheme::font(11, QFont::DemiBold)).height() + 8);
    update();
}

QColor PnlPreview::color() const {
    const AppColors& c = AppColors::current();
    switch (tone_) {
    case Tone::gain:
        return c.positive;
    case Tone::loss:
        return c.negative;
    case Tone::unknown:
        break;
    }
    // Two cases share the unknown tone: a level on the wrong side, in the negative colour, and an
    // amount without a rate, in the secondary one.
    return wrongSide_ ? c.negative : c.textSecondary;
}

QSize PnlPreview::sizeHint() const {
    return {300, height()};
}

void PnlPreview::paintEvent(QPaintEvent*) {
    if (text_.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = color();
    const int x = kLabelColumn + kGap;
    // The 6 pixels left below the line separate the preview from the next row.
    const int lineHeight = height() - 6;
    if (tone_ != Tone::unknown)
        trades_kit::paintGlyph(p,
                               tone_ == Tone::gain ? trades_kit::Glyph::trendingUp
                                                   : trades_kit::Glyph::trendingDown,
                               QRectF(x, (lineHeight - 12) / 2.0, 12, 12), ink);
    p.setFont(AppTheme::font(11, QFont::DemiBold));
    p.setPen(ink);
    // The text starts 18 pixels in, 12 for the glyph and 6 for a gap, and keeps that place when no
    // glyph is drawn.
    p.drawText(QRect(x + 18, 0, width() - x - 18, lineHeight), Qt::AlignVCenter | Qt::AlignLeft,
               text_);
}

// ---------------------------------------------------------------------------------------------
// OpenTradeEditDialog

namespace {

QVBoxLayout* dialogColumn(QWidget* dialog) {
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(16, 16, 16, 16);
    // No automatic spacing: the dialogs add each gap themselves, so a preview that shrinks to 2
    // pixels leaves no extra space around it.
    column->setSpacing(0);
    return column;
}

trades_kit::TextButton* filledButton(const QString& text, ui_kit::ColorOf color, QWidget* parent) {
    return new trades_kit::TextButton(text, std::move(color), true, parent, 12, 4);
}

trades_kit::TextButton* makeCancelButton(QWidget* parent) {
    auto* button = new trades_kit::TextButton(QStringLiteral("Cancel"), secondary(), false, parent);
    button->setObjectName(QStringLiteral("cancelButton"));
    return button;
}

// A level the record does not have gives an empty field, not a written 0.
QString levelField(const QJsonObject& record, const QString& key, int digits) {
    const auto value = level(record, key);
    return value ? price(*value, digits) : QString();
}

} // namespace

OpenTradeEditDialog* OpenTradeEditDialog::open(QWidget* context, const QJsonObject& trade,
                                               DigitsOf digits, QuotesNow quotes, OnSave onSave,
                                               OnPartialClose onPartialClose) {
    auto* dialog = new OpenTradeEditDialog(trade, std::move(digits), std::move(quotes),
                                           std::move(onSave), std::move(onPartialClose));
    trades_kit::openModal(context, dialog, 380, 6);
    // The focus is given after openModal, once the dialog has its place in the window.
    dialog->sl_->edit()->setFocus();
    return dialog;
}

// Side, volume and open price are copied from the record here and stay as they were at opening,
// even if the position changes meanwhile. `digits` must be set, since it is called right here; an
// unset `quotes` only leaves the dialog without market prices.
OpenTradeEditDialog::OpenTradeEditDialog(const QJsonObject& trade, DigitsOf digits,
                                         QuotesNow quotes, OnSave onSave,
                                         OnPartialClose onPartialClose)
    : trade_(trade)
    , digits_(std::move(digits))
    , quotes_(std::move(quotes))
    , onSave_(std::move(onSave))
    , onPartialClose_(std::move(onPartialClose)) {
    setObjectName(QStringLiteral("openTradeEditDialog"));
    symbol_ = text(trade_, QStringLiteral("symbol"));
    side_ = sideOf(trade_);
    volume_ = number(trade_, QStringLiteral("volume_lots"));
    openPrice_ = number(trade_, QStringLiteral("open_price"));
    // Remembers which levels the position came with; saveSlTp hands this to checkSlTp together
    // with the typed text.
    hadSl_ = level(trade_, QStringLiteral("sl")).has_value();
    hadTp_ = level(trade_, QStringLiteral("tp")).has_value();
    const int d = digits_(symbol_);

    auto* column = dialogColumn(this);
    title_ =
        label(QStringLiteral("Modify Trade #") + idOf(trade_), 14, QFont::Bold, primary(), this);
    summary_ = label(symbol_ + QStringLiteral("  ") + side_ + QStringLiteral("  ") + lots(volume_) +
                         QStringLiteral(" lots  Open ") + price(openPrice_, d),
                     11, QFont::Normal, secondary(), this);
    column->addWidget(title_);
    column->addSpacing(4);
    column->addWidget(summary_);
    column->addSpacing(14);

    sl_ = new PriceInputRow(QStringLiteral("Stop Loss"), true, symbol_, this);
    sl_->edit()->setText(levelField(trade_, QStringLiteral("sl"), d));
    slPreview_ = new PnlPreview(QStringLiteral("If SL hit"), this);
    tp_ = new PriceInputRow(QStringLiteral("Take Profit"), true, symbol_, this);
    tp_->edit()->setText(levelField(trade_, QStringLiteral("tp"), d));
    tpPreview_ = new PnlPreview(QStringLiteral("If TP hit"), this);
    column->addWidget(sl_);
    column->addWidget(slPreview_);
    column->addWidget(tp_);
    column->addWidget(tpPreview_);
    // Connected after both fields have been made and filled: refreshPreviews reads both rows, and
    // an earlier signal would reach it while tp_ does not exist yet.
    connect(sl_, &PriceInputRow::changed, this, &OpenTradeEditDialog::refreshPreviews);
    connect(tp_, &PriceInputRow::changed, this, &OpenTradeEditDialog::refreshPreviews);

    column->addSpacing(8);
    save_ = filledButton(
        QStringLiteral("Save SL/TP"), [](const AppColors& c) { return c.accent; }, this);
    save_->setObjectName(QStringLiteral("saveSlTp"));
    column->addLayout(atRight(save_));
    // The lambda only starts the coroutine and drops its task. The coroutine is a member function,
    // so its state does not depend on the lambda's lifetime.
    connect(save_, &QAbstractButton::clicked, this, [this] { saveSlTp(); });

    column->addSpacing(14);
    column->addWidget(hairline(this));
    column->addSpacing(14);
    column->addWidget(label(QStringLiteral("Partial Close"), 12, QFont::DemiBold, primary(), this));
    column->addSpacing(4);
    column->addWidget(
        label(QStringLiteral("Trade volume: ") + lots(volume_) + QStringLiteral(" lots"), 11,
              QFont::Normal, secondary(), this));
    column->addSpacing(8);
    auto* percents = new QHBoxLayout;
    percents->setSpacing(8);
    for (const int percent : {25, 50, 75}) {
        auto* button = new PercentButton(percent, this);
        button->setObjectName(QStringLiteral("percent:") + QString::number(percent));
        percents_.append(button);
        percents->addWidget(button);
        // partial_ is created after this loop, which is fine because the handler runs on a click,
        // after the constructor. It fills in the volume and closes nothing by itself.
        connect(button, &QAbstractButton::clicked, this, [this, percent] {
            // The step is looked up at each click, so limits that came in after the dialog opened
            // are used.
            const double step = trades_kit::volumeLimitsOf(symbol_).step;
            partial_->edit()->setText(percentVolume(volume_, percent, step));
        });
    }
    column->addLayout(percents);
    partial_ = new PriceInputRow(QStringLiteral("Close volume"), false, std::nullopt, this);
    column->addWidget(partial_);
    column->addSpacing(8);
    closePartial_ = filledButton(
        QStringLiteral("Close Partial"), [](const AppColors& c) { return c.negative; }, this);
    closePartial_->setObjectName(QStringLiteral("closePartial"));
    column->addLayout(atRight(closePartial_));
    connect(closePartial_, &QAbstractButton::clicked, this, [this] { doPartialClose(); });

    column->addSpacing(16);
    cancel_ = makeCancelButton(this);
    column->addLayout(atRight(cancel_));
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (auto* s = surface())
            s->dismiss();
    });
    // Asked now, so that the instrument's lot step is known by the time a volume is chosen.
    trades_kit::volumeLimitsOf(symbol_);
    // The fields were filled before their signals were connected, so the first previews have to be
    // asked for here.
    refreshPreviews();
}

ui_kit::DialogSurface* OpenTradeEditDialog::surface() const {
    return ui_kit::DialogSurface::of(this);
}

QString OpenTradeEditDialog::title() const {
    return title_->text();
}

QString OpenTradeEditDialog::summary() const {
    return summary_->text();
}

QAbstractButton* OpenTradeEditDialog::percentButton(int percent) const {
    // Relies on the buttons having been added in the order 25, 50, 75: 50 / 25 − 1 is index 1. 100
    // gives 3 and 10 gives −1, both outside the list, so the result is null.
    const int index = percent / 25 - 1;
    return index >= 0 && index < percents_.size() ? percents_[index] : nullptr;
}

// The price that levels must lie on the right side of. With a bid of 1.1000 and an ask of 1.1002 a
// BUY is judged against 1.1000, a SELL against 1.1002. Without a quote or a price above 0 there is
// no reference, and callers skip the side check.
std::optional<LevelReference> OpenTradeEditDialog::market() const {
    const QuoteMap quotes = quotes_ ? quotes_() : QuoteMap();
    const auto quote = quotes.constFind(symbol_);
    if (quote == quotes.constEnd())
        return std::nullopt;
    // A position closes at the bid when bought and at the ask when sold.
    const bool buy = side_.toUpper() == QLatin1String("BUY");
    const double closing = number(*quote, buy ? QStringLiteral("bid") : QStringLiteral("ask"));
    if (!(closing > 0))
        return std::nullopt;
    return LevelReference{closing, QStringLiteral("market"), digits_ ? digits_(symbol_) : 5};
}

// Two prices are in play: amounts are counted from the open price, while the side of a level is
// judged against the market. A stop loss above the open price of a BUY can thus be valid and show
// a gain. The typed values are rounded as in saveSlTp, so the preview shows what would be sent.
void OpenTradeEditDialog::refreshPreviews() {
    const QuoteMap quotes = quotes_ ? quotes_() : QuoteMap();
    const int d = digits_ ? digits_(symbol_) : 5;
    const auto reference = market();
    slPreview_->set(toDigits(ui_kit::readTypedNumber(sl_->edit()->text()), d), openPrice_, side_,
                    volume_, symbol_, quotes, reference);
    tpPreview_->set(toDigits(ui_kit::readTypedNumber(tp_->edit()->text()), d), openPrice_, side_,
                    volume_, symbol_, quotes, reference);
}

void OpenTradeEditDialog::err(const QString& message, PriceInputRow* fallback) {
    // An open position has no entry field, hence the null pointer; a message that names no field
    // goes to the fallback.
    rowNamed(message, nullptr, sl_, tp_, fallback)->setRefusal(message);
}

// The shared wait of saving and partial closing. `button` gets the spinner and `row` is where a
// refusal goes that names no field. Both are children of the dialog, so they may be used after the
// wait only once `self` has been found alive.
QCoro::Task<> OpenTradeEditDialog::await(QCoro::Task<trades_kit::ActionEnd> action,
                                         QAbstractButton* button, PriceInputRow* row) {
    QPointer<OpenTradeEditDialog> self(this);
    busy_ = true;
    setWaiting(this, spinner_, button, true);
    const trades_kit::ActionEnd end = co_await std::move(action);
    // The dialog may be deleted during the wait; from here on no member may be touched unless it
    // still exists.
    if (!self)
        co_return;
    busy_ = false;
    setWaiting(this, spinner_, button, false);
    // After a refusal the dialog stays open with the typed values, and its buttons work again for
    // another try.
    if (end.how == trades_kit::ActionEnd::refused) {
        err(end.message, row);
        co_return;
    }
    if (auto* s = surface())
        s->dismiss();
}

// The steps run from cheap to costly: the text, then the sides, then the request. A failure at one
// of the first two puts its message under a field and sends nothing.
QCoro::Task<> OpenTradeEditDialog::saveSlTp() {
    if (busy_)
        co_return;
    const LevelsCheck check = checkSlTp(sl_->edit()->text(), tp_->edit()->text(), hadSl_, hadTp_);
    if (!check.error.isEmpty()) {
        err(check.error, sl_);
        co_return;
    }
    // Rounding comes before the side check, so the number that is judged is the number that is
    // sent.
    const int d = digits_ ? digits_(symbol_) : 5;
    const std::optional<double> sl = toDigits(check.sl, d);
    const std::optional<double> tp = toDigits(check.tp, d);
    // When there is no market price the levels go out unjudged, and the answer to the request
    // decides.
    if (const auto reference = market();
        reference && refuseWrongSides(sl_, tp_, side_, sl, tp, *reference))
        co_return;
    if (onSave_)
        co_await await(onSave_(sl, tp), save_, tp_);
}

QCoro::Task<> OpenTradeEditDialog::doPartialClose() {
    if (busy_)
        co_return;
    // The limits are read again at this moment, and the typed volume is checked against them and
    // the volume the position had at opening.
    const VolumeCheck check =
        checkPartial(partial_->edit()->text(), volume_, trades_kit::volumeLimitsOf(symbol_));
    if (!check.error.isEmpty()) {
        partial_->setRefusal(check.error);
        co_return;
    }
    // A refusal stands under the volume field unless its message names the stop loss or take
    // profit; await routes it through err like the others.
    if (onPartialClose_)
        co_await await(onPartialClose_(check.volume), closePartial_, partial_);
}

// ---------------------------------------------------------------------------------------------
// PendingOrderEditDialog

PendingOrderEditDialog* PendingOrderEditDialog::open(QWidget* context, const QJsonObject& order,
                                                     DigitsOf digits, QuotesNow quotes,
                                                     OnSave onSave) {
    auto* dialog =
        new PendingOrderEditDialog(order, std::move(digits), std::move(quotes), std::move(onSave));
    trades_kit::openModal(context, dialog, 380, 6);
    dialog->entry_->edit()->setFocus();
    return dialog;
}

PendingOrderEditDialog::PendingOrderEditDialog(const QJsonObject& order, DigitsOf digits,
                                               QuotesNow quotes, OnSave onSave)
    : order_(order)
    , digits_(std::move(digits))
    , quotes_(std::move(quotes))
    , onSave_(std::move(onSave)) {
    setObjectName(QStringLiteral("pendingOrderEditDialog"));
    symbol_ = text(order_, QStringLiteral("symbol"));
    side_ = sideOf(order_);
    volume_ = number(order_, QStringLiteral("volume_lots"));
    hadSl_ = level(order_, QStringLiteral("sl")).has_value();
    hadTp_ = level(order_, QStringLiteral("tp")).has_value();
    const int d = digits_(symbol_);
    // The order's own entry fills the field below; save() asks for it again when the user has
    // emptied that field.
    const double entry = pendingEntry(order_);

    auto* column = dialogColumn(this);
    title_ =
        label(QStringLiteral("Modify Pending #") + idOf(order_), 14, QFont::Bold, primary(), this);
    summary_ = label(symbol_ + QStringLiteral("  ") + pendingType(order_) + QStringLiteral("  ") +
                         lots(volume_) + QStringLiteral(" lots"),
                     11, QFont::Normal, secondary(), this);
    column->addWidget(title_);
    column->addSpacing(4);
    column->addWidget(summary_);
    column->addSpacing(14);

    entry_ = new PriceInputRow(QStringLiteral("Entry Price"), false, symbol_, this);
    // An order without an entry above 0 starts with an empty field instead of a written 0.
    entry_->edit()->setText(entry > 0 ? price(entry, d) : QString());
    sl_ = new PriceInputRow(QStringLiteral("Stop Loss"), true, symbol_, this);
    sl_->edit()->setText(levelField(order_, QStringLiteral("sl"), d));
    slPreview_ = new PnlPreview(QStringLiteral("If SL hit"), this);
    tp_ = new PriceInputRow(QStringLiteral("Take Profit"), true, symbol_, this);
    tp_->edit()->setText(levelField(order_, QStringLiteral("tp"), d));
    tpPreview_ = new PnlPreview(QStringLiteral("If TP hit"), this);
    // The element type is spelled out because rows and previews are different classes, from which
    // the compiler could not deduce a common pointer type.
    for (QWidget* w : std::initializer_list<QWidget*>{entry_, sl_, slPreview_, tp_, tpPreview_})
        column->addWidget(w);
    // As each field feeds both previews, all three are connected, and only after they exist and
    // have their text.
    for (PriceInputRow* row : {entry_, sl_, tp_})
        connect(row, &PriceInputRow::changed, this, &PendingOrderEditDialog::refreshPreviews);

    column->addSpacing(16);
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->addStretch(1);
    cancel_ = makeCancelButton(this);
    actions->addWidget(cancel_);
    actions->addSpacing(8);
    save_ = filledButton(
        QStringLiteral("Save Changes"), [](const AppColors& c) { return c.accent; }, this);
    save_->setObjectName(QStringLiteral("saveChanges"));
    actions->addWidget(save_);
    column->addLayout(actions);
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (auto* s = surface())
            s->dismiss();
    });
    connect(save_, &QAbstractButton::clicked, this, [this] { save(); });
    refreshPreviews();
}

ui_kit::DialogSurface* PendingOrderEditDialog::surface() const {
    return ui_kit::DialogSurface::of(this);
}

QString PendingOrderEditDialog::title() const {
    return title_->text();
}

QString PendingOrderEditDialog::summary() const {
    return summary_->text();
}

// Here the typed entry serves both as the price amounts are counted from and as the reference for
// the sides, so changing it moves both previews. A BUY of 0.10 XAUUSD with entry 2000 and take
// profit 2010 shows 10 × 0.10 × 100 = 100 dollars. An empty entry counts as 0.
void PendingOrderEditDialog::refreshPreviews() {
    const QuoteMap quotes = quotes_ ? quotes_() : QuoteMap();
    const int d = digits_ ? digits_(symbol_) : 5;
    const double entry = toDigits(ui_kit::readTypedNumber(entry_->edit()->text()), d).value_or(0.0);
    const LevelReference reference{entry, QStringLiteral("entry"), d};
    slPreview_->set(toDigits(ui_kit::readTypedNumber(sl_->edit()->text()), d), entry, side_,
                    volume_, symbol_, quotes, reference);
    tpPreview_->set(toDigits(ui_kit::readTypedNumber(tp_->edit()->text()), d), entry, side_,
                    volume_, symbol_, quotes, reference);
}

void PendingOrderEditDialog::err(const QString& message, PriceInputRow* fallback) {
    rowNamed(message, entry_, sl_, tp_, fallback)->setRefusal(message);
}

// Follows the same order as saveSlTp: text, rounding, sides, request. The sides are judged against
// the entry instead of the market, so this check needs no quote.
QCoro::Task<> PendingOrderEditDialog::save() {
    if (busy_ || !onSave_)
        co_return;
    const LevelsCheck check = checkPending(entry_->edit()->text(), sl_->edit()->text(),
                                           tp_->edit()->text(), hadSl_, hadTp_);
    if (!check.error.isEmpty()) {
        err(check.error, entry_);
        co_return;
    }
    QPointer<PendingOrderEditDialog> self(this);
    const int d = digits_ ? digits_(symbol_) : 5;
    const std::optional<double> entry = toDigits(check.entry, d);
    const std::optional<double> sl = toDigits(check.sl, d);
    const std::optional<double> tp = toDigits(check.tp, d);
    // The levels are judged against the entry they would go with: the typed one, else the
    // order's own.
    const LevelReference reference{entry.value_or(pendingEntry(order_)), QStringLiteral("entry"),
                                   d};
    // Each wrong level has its message under its own field by now; busy_ is not yet set, so the
    // user can correct it and save again.
    if (refuseWrongSides(sl_, tp_, side_, sl, tp, reference))
        co_return;
    // Set before the request starts, so a second call of save() during the wait returns at its
    // first test.
    busy_ = true;
    setWaiting(this, spinner_, save_, true);
    const trades_kit::ActionEnd end = co_await onSave_(entry, sl, tp);
    // The QPointer was taken before the wait; if the dialog has been deleted since, even resetting
    // busy_ would write to freed memory.
    if (!self)
        co_return;
    busy_ = false;
    setWaiting(this, spinner_, save_, false);
    if (end.how == trades_kit::ActionEnd::refused) {
        // A refusal that names no field is shown under the entry price, the first field of this
        // dialog.
        err(end.message, entry_);
        co_return;
    }
    if (auto* s = surface())
        s->dismiss();
}

} // namespace trades_table
