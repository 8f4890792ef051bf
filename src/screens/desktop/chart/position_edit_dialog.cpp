/*
 * Runs the dialog that changes one open position's levels and closes some or all of its lots. The
 * position_edit functions hold the rules on typed text and touch no widget; the constructor builds
 * the widgets and then feeds quotes into them, so a check uses the latest closing price. save and
 * closePart run the same course: validate, set a busy flag, wait at the layer's gate under the
 * trade's key, send, then handle success, failure or an answer that never came. The dialog or the
 * layer can vanish during a co_await, so both are held in QPointers and tested after it.
 */
#include "screens/desktop/chart/position_edit_dialog.h"

#include "app/app_colors.h"
#include "chart/chart_paint_kit.h"
#include "providers/desktop_account_state.h"
#include "screens/desktop/chart/chart_order_menu.h"
#include "screens/desktop/chart/chart_overlay.h"
#include "screens/desktop/chart/chart_trading_kit.h"
#include "screens/desktop/chart/trade_lines_layer.h"
#include "screens/desktop/trades/symbol_specs.h"
#include "screens/desktop/trades/trades_kit.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "widgets/reading_order.h"
#include "widgets/typed_number.h"

#include <QAbstractButton>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace chart {

using namespace trading;

namespace position_edit {

std::optional<double> parseLevel(const QString& text) {
    const QString t = text.trimmed();
    // 0 and nothing are different results: 0 means "no level" and passes the market checks, which
    // look at levels above 0, while nothing makes checkLevels refuse the save.
    if (t.isEmpty())
        return 0.0;
    const std::optional<double> value = ui_kit::readTypedNumber(t);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

// The caller must test error before using the levels: tp and sl stay 0 when either text fails to
// parse, but hold the typed values when a level is on the wrong side of the market.
LevelCheck checkLevels(const QString& tpText, const QString& slText, bool isBuy,
                       std::optional<double> market, const QString& marketText,
                       std::optional<int> digits) {
    LevelCheck check;
    const auto tp = parseLevel(tpText);
    if (!tp) {
        check.error = QStringLiteral("TP is not a valid price");
        return check;
    }
    const auto sl = parseLevel(slText);
    if (!sl) {
        check.error = QStringLiteral("SL is not a valid price");
        return check;
    }
    check.tp = *tp;
    check.sl = *sl;
    // With no price to compare against, levels that parse are accepted without a side check.
    if (!market)
        return check;
    // Rounding serves the comparison only; the levels returned are the ones typed. With 5 digits
    // and a buy at market 1.10000, a TP of 1.100004 rounds to 1.10000 and is refused, although the
    // typed number lies above the market.
    const auto rounded = [&](double v) {
        if (!digits)
            return v;
        const double scale = std::pow(10.0, *digits);
        return std::round(v * scale) / scale;
    };
    const double m = *market;
    const double t = rounded(check.tp);
    const double s = rounded(check.sl);
    // The first broken rule wins, TP before SL. For a buy at market 1.10000 with TP 1.09000 and SL
    // 1.20000, both are wrong but the message names TP alone. A level equal to the market is
    // refused too.
    if (isBuy && t > 0 && t <= m)
        check.error = QStringLiteral("TP must be above market ") + marketText + " for BUY";
    else if (isBuy && s > 0 && s >= m)
        check.error = QStringLiteral("SL must be below market ") + marketText + " for BUY";
    else if (!isBuy && t > 0 && t >= m)
        check.error = QStringLiteral("TP must be below market ") + marketText + " for SELL";
    else if (!isBuy && s > 0 && s <= m)
        check.error = QStringLiteral("SL must be above market ") + marketText + " for SELL";
    return check;
}

// Unreadable text needs no state of its own: as 0 it gives the plain "CLOSE" label and is refused
// by partialCloseError.
double parseLots(const QString& text) {
    return ui_kit::readTypedNumber(text).value_or(0.0);
}

QString closeButtonLabel(double lots, double openVolume) {
    if (!(lots > 0))
        return QStringLiteral("CLOSE");
    if (lots >= openVolume)
        return QStringLiteral("CLOSE FULL POSITION");
    return QStringLiteral("CLOSE ") + lotsText(lots) + QStringLiteral(" LOTS");
}

// With 0.05 open and a step of 0.01, the 50% chip works out 0.025 and gives 0.02. The same text is
// written into the lots field and compared with it to mark the chip, so both uses must go through
// this function.
QString chipValue(double openVolume, int percent, double step) {
    return lotsText(shareOfVolume(openVolume, percent, step));
}

std::optional<QString> partialCloseError(double lots, double openVolume,
                                         const VolumeLimits& limits) {
    // Written as a negated condition so that a value that is not a number is refused as well.
    if (!(lots > 0 && lots <= openVolume))
        return QStringLiteral("Lots must be > 0 and ≤ ") + lotsText(openVolume);
    // The instrument's limits apply to a part only. With 0.20 open, 0.05 is checked against them,
    // but 0.20 passes unchecked, so a position can be closed whole even when its size breaks the
    // limits.
    if (lots < openVolume)
        return volumeRefusal(lots, limits);
    return std::nullopt;
}

// A missing level and a level of 0 both give an empty field, which parseLevel reads back as 0, so
// saving an untouched field does not invent a level.
QString fieldText(std::optional<double> level, int digits) {
    return level && *level > 0 ? paint::formatPrice(*level, digits) : QString();
}

} // namespace position_edit

namespace {

// The width inside the margins. The dialog is 360 + 2 * 20 = 400 wide, and open() gives the
// overlay the same sum that build() fixes, so change them together.
constexpr int kContentWidth = 360;
// Inner margins of the dialog's panel, as the indicator settings dialog keeps its content off
// the panel's edges.
constexpr int kDialogMargin = 20;
constexpr QRgb kBuyBadge = 0xFF26C281;
// Besides the badge of a sell, this red marks the chips, the lots field and the close button, on a
// buy as well.
constexpr QRgb kSellBadge = 0xFFE74C3C;
// The order matters: chips_ is filled in this order, and refresh() and chip() pair the two lists
// by index.
constexpr int kPercents[] = {25, 50, 75, 100};

// QLabel would otherwise guess the format and could render text that looks like markup. Symbols
// and error messages come from outside the dialog and must appear literally.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// One key and value of the information box: the key small and grey, then the value bold. The
// row's spacing keeps them apart in either direction (spaces in the key's text would stand at
// its far side from the value on a right-to-left page).
QWidget* dlgKv(const QString& key, const QString& value, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* k = plainLabel(key, box);
    k->setStyleSheet(QStringLiteral("color: #8A8F98; font-size: 11px;"));
    auto* v = plainLabel(value, box);
    // The name is derived from the key: "Market" becomes "marketValue", by which build() finds the
    // label that applyQuote() writes to. Rewording that key without the lookup would leave
    // marketValue_ null.
    v->setObjectName(key.toLower() + QStringLiteral("Value"));
    v->setStyleSheet(QStringLiteral("color: #E6E6E6; font-size: 13px; font-weight: 700;"));
    row->addWidget(k);
    row->addWidget(v);
    row->addStretch();
    return box;
}

// A percentage chip of the partial close; marked in red when the field holds its volume.
class PercentChip : public QAbstractButton {
public:
    PercentChip(int percent, QWidget* parent)
        : QAbstractButton(parent) {
        setText(QString::number(percent) + u'%');
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(28);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setMarked(bool marked) {
        // refresh() sets every chip on each change of the lots text, so an unchanged mark skips
        // the repaint.
        if (marked_ == marked)
            return;
        marked_ = marked;
        update();
    }
    bool isMarked() const { return marked_; }
    QSize sizeHint() const override { return {60, 28}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        const QColor red = QColor::fromRgba(kSellBadge);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(marked_ ? red : c.border, 1));
        p.setBrush(marked_ ? withOpacity(red, 0.18) : c.raisedBackground);
        // A 1 px pen is centred on its path; moving the rectangle in by half a pixel keeps the
        // whole outline inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        QFont f = font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(marked_ ? red : c.textPrimary);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool marked_ = false;
};

// The clickable row that opens and closes the partial-close section.
class PartialToggle : public QAbstractButton {
public:
    // The volume text is made once, here, and does not follow later changes of the position.
    PartialToggle(double openVolume, QWidget* parent)
        : QAbstractButton(parent)
        , openText_(lotsText(openVolume) + QStringLiteral(" lots open")) {
        setText(QStringLiteral("PARTIAL CLOSE"));
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(30);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Turns the arrow only; setPartialOpen() shows or hides the section and keeps the two in step.
    void setOpen(bool open) {
        open_ = open;
        update();
    }
    QSize sizeHint() const override { return {kContentWidth, 30}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        // Laid out from the left and mirrored once for the page: the arrow at the reading start
        // beside the title, the open volume at the far end.
        const ui_kit::Mirror mirror(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintTradingGlyph(p, mirror(QRectF(0, (height() - 16) / 2.0, 16, 16)),
                          open_ ? TradingGlyph::arrowUp : TradingGlyph::arrowDown, c.textSecondary);
        QFont f = font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(c.textPrimary);
        // The title starts at 24, which is the 16 px arrow plus a gap of 8, and its width is
        // reduced by the same 24.
        p.drawText(mirror(QRect(24, 0, width() - 24, height())),
                   mirror(Qt::AlignVCenter | Qt::AlignLeft) | ui_kit::leftToRightRun, text());
        f.setBold(false);
        p.setFont(f);
        p.setPen(c.textSecondary);
        p.drawText(rect(), mirror(Qt::AlignVCenter | Qt::AlignRight) | ui_kit::leftToRightRun,
                   openText_);
    }

private:
    QString openText_;
    bool open_ = false;
};

// What a partial close that was carried out says.
QString closedText(double lots, double openVolume) {
    return lots >= openVolume
               ? QStringLiteral("Position closed")
               : QStringLiteral("Closed ") + lotsText(lots) + QStringLiteral(" lots");
}

QString fieldStyle(QRgb focusColor) {
    const AppColors& c = AppColors::current();
    return QStringLiteral("QLineEdit { background: transparent; color: %1; border: none;"
                          " border-bottom: 1px solid %2; padding: 4px 0; font-size: 14px; }"
                          "QLineEdit:focus { border-bottom: 2px solid %3; }")
        .arg(c.textPrimary.name(), c.inputBorder.name(), QColor::fromRgba(focusColor).name());
}

} // namespace

// The dialog is created without a parent and handed to the overlay, whose closed signal is passed
// on as finished.
PositionEditDialog* PositionEditDialog::open(TradeLinesLayer& layer,
                                             const PositionEditParams& params) {
    auto* dialog = new PositionEditDialog(layer, params);
    auto* overlay = new ChartOverlay(layer.canvas(), dialog,
                                     {ChartOverlay::Placement::centred,
                                      kContentWidth + 2 * kDialogMargin, kEditorBarrierOpacity});
    connect(overlay, &ChartOverlay::closed, dialog, &PositionEditDialog::finished);
    QPointer<QLineEdit> tp = dialog->tp_;
    // Focus is set now and once more when the event loop runs, so a focus change made while the
    // dialog opens does not last. With the dialog as context, the timer's call is dropped if the
    // dialog is destroyed first.
    QTimer::singleShot(0, dialog, [tp] {
        if (tp)
            tp->setFocus(Qt::OtherFocusReason);
    });
    dialog->tp_->setFocus(Qt::OtherFocusReason);
    return dialog;
}

PositionEditDialog::PositionEditDialog(TradeLinesLayer& layer, const PositionEditParams& params)
    : layer_(&layer)
    , params_(params) {
    setObjectName(QStringLiteral("positionEditDialog"));
    entryText_ =
        params.entry ? paint::formatPrice(*params.entry, params.digits) : QStringLiteral("---");
    // entryText_ must be set before this call, which puts it in the information box. applyQuote()
    // and refresh() must come after it, as they write to the widgets it creates.
    build();
    const LiveQuote now = liveQuote(params_.symbol);
    applyQuote(now.bid, now.ask);
    if (state::ProviderScope::hasCurrent()) {
        // Levels are checked against the market at the moment of saving, so the figure follows
        // every quote while the dialog is open.
        state::ProviderScope::current().listen(
            marketFeedProvider, this, [this](const state::AsyncValue<QuoteMap>& value) {
                // An update without data leaves the last figure standing.
                if (!value.data)
                    return;
                const LiveQuote quote = liveQuoteOf(*value.data, params_.symbol);
                applyQuote(quote.bid, quote.ask);
            });
    }
    refresh();
}

// The order is the live price, then the price given at opening, then nothing. An opening price of
// 0 counts as missing, and with nothing checkLevels skips its side checks.
std::optional<double> PositionEditDialog::marketPrice() const {
    if (liveMarket_)
        return liveMarket_;
    if (params_.marketPrice > 0)
        return params_.marketPrice;
    return std::nullopt;
}

void PositionEditDialog::applyQuote(std::optional<double> bid, std::optional<double> ask) {
    const bool buy = params_.side == QLatin1String("BUY");
    // A quote without the closing side keeps the last figure.
    if (const auto closing = buy ? bid : ask)
        liveMarket_ = closing;
    const auto market = marketPrice();
    // Kept as well as shown: save() passes this text to checkLevels, so an error names the same
    // figure the dialog displays.
    marketText_ = market ? paint::formatPrice(*market, params_.digits) : QStringLiteral("---");
    marketValue_->setText(marketText_);
    tpHint_->setText(
        (buy ? QStringLiteral("Must be ABOVE market ") : QStringLiteral("Must be BELOW market ")) +
        marketText_);
    slHint_->setText(
        (buy ? QStringLiteral("Must be BELOW market ") : QStringLiteral("Must be ABOVE market ")) +
        marketText_);
}

ChartOverlay* PositionEditDialog::overlay() const {
    return ChartOverlay::of(this);
}

// Called once, by the constructor. Without an open volume the partial-close widgets stay null and
// chips_ stays empty, so code that uses them has to allow for that.
void PositionEditDialog::build() {
    const AppColors& c = AppColors::current();
    const bool buy = params_.side == QLatin1String("BUY");
    setFixedWidth(kContentWidth + 2 * kDialogMargin);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    column->setSpacing(12);

    // Title: side badge and symbol.
    auto* title = new QHBoxLayout();
    title->setSpacing(10);
    auto* badge = plainLabel(buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), this);
    badge->setObjectName(QStringLiteral("sideBadge"));
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: 700;"
                                        " font-size: 11px; padding: 3px 8px; border-radius: 4px;")
                             .arg(QColor::fromRgba(buy ? kBuyBadge : kSellBadge).name()));
    auto* symbol = plainLabel(params_.symbol, this);
    symbol->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px; font-weight: 700;").arg(c.textPrimary.name()));
    title->addWidget(badge);
    title->addWidget(symbol);
    title->addStretch();
    column->addLayout(title);

    // Entry and market price.
    auto* info = new QWidget(this);
    info->setObjectName(QStringLiteral("infoBox"));
    info->setAttribute(Qt::WA_StyledBackground);
    // The id selector confines the style to the box; a bare background rule would also reach the
    // labels inside it.
    info->setStyleSheet(QStringLiteral("#infoBox { background: #1A1E27; border-radius: 6px; }"));
    auto* infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(12, 10, 12, 10);
    infoRow->addWidget(dlgKv(QStringLiteral("Entry"), entryText_, info), 1);
    infoRow->addWidget(dlgKv(QStringLiteral("Market"), QStringLiteral("---"), info), 1);
    marketValue_ = info->findChild<QLabel*>(QStringLiteral("marketValue"));
    column->addWidget(info);

    // Returns the edit and hands the hint label back through the reference. The hint stays empty
    // until applyQuote() fills it.
    auto addField = [&](const QString& label, const QString& text, QRgb color, QLabel*& hint) {
        auto* caption = plainLabel(label, this);
        caption->setStyleSheet(
            QStringLiteral("color: %1; font-size: 12px;").arg(c.textSecondary.name()));
        auto* edit = new QLineEdit(text, this);
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // A validator can let unfinished text stand in the field, so save() still parses what it
        // finds there.
        edit->setValidator(new ui_kit::TypedNumberFilter(edit));
        edit->setStyleSheet(fieldStyle(color));
        hint = plainLabel(QString(), this);
        hint->setStyleSheet(
            QStringLiteral("color: %1; font-size: 11px;").arg(QColor::fromRgba(color).name()));
        auto* box = new QVBoxLayout();
        box->setSpacing(4);
        box->addWidget(caption);
        box->addWidget(edit);
        box->addWidget(hint);
        column->addLayout(box);
        return edit;
    };
    tp_ = addField(QStringLiteral("Take Profit"),
                   position_edit::fieldText(params_.tp, params_.digits), kDialogTpColor, tpHint_);
    sl_ = addField(QStringLiteral("Stop Loss"),
                   position_edit::fieldText(params_.sl, params_.digits), kDialogSlColor, slHint_);
    tp_->setObjectName(QStringLiteral("tpField"));
    sl_->setObjectName(QStringLiteral("slField"));

    // Error box.
    errorBox_ = new QWidget(this);
    errorBox_->setObjectName(QStringLiteral("errorBox"));
    errorBox_->setAttribute(Qt::WA_StyledBackground);
    errorBox_->setStyleSheet(
        QStringLiteral("#errorBox { background: rgba(231, 76, 60, 0.14); border-radius: 6px; }"));
    auto* errorRow = new QHBoxLayout(errorBox_);
    errorRow->setContentsMargins(10, 8, 10, 8);
    error_ = plainLabel(QString(), errorBox_);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #E74C3C; font-size: 12px;"));
    errorRow->addWidget(error_);
    errorBox_->hide();
    column->addWidget(errorBox_);

    // Partial close.
    if (params_.openVolume > 0) {
        auto* toggle = new PartialToggle(params_.openVolume, this);
        partialToggle_ = toggle;
        column->addWidget(toggle);
        partialBody_ = new QWidget(this);
        auto* body = new QVBoxLayout(partialBody_);
        body->setContentsMargins(0, 0, 0, 0);
        body->setSpacing(8);
        auto* chips = new QHBoxLayout();
        chips->setSpacing(6);
        for (int percent : kPercents) {
            auto* chip = new PercentChip(percent, partialBody_);
            chips_.append(chip);
            chips->addWidget(chip, 1);
            // The step is looked up at the click, not when the chip is built, so it is the current
            // one. Setting the text fires textChanged, and refresh() does the rest: with 1.00
            // open, the 25% chip writes 0.25, gets marked and turns the label into "CLOSE 0.25
            // LOTS".
            connect(chip, &QAbstractButton::clicked, this, [this, percent] {
                const double step = trades_kit::volumeLimitsOf(params_.symbol).step;
                lots_->setText(position_edit::chipValue(params_.openVolume, percent, step));
                lots_->setCursorPosition(int(lots_->text().size()));
                lots_->setFocus(Qt::OtherFocusReason);
            });
        }
        body->addLayout(chips);
        auto* lotsCaption = plainLabel(QStringLiteral("Lots to close"), partialBody_);
        lotsCaption->setStyleSheet(
            QStringLiteral("color: %1; font-size: 12px;").arg(c.textSecondary.name()));
        lots_ = new QLineEdit(partialBody_);
        lots_->setObjectName(QStringLiteral("lotsField"));
        lots_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The second rule has the same selector as the one in fieldStyle, so coming later it wins
        // and the digits turn red.
        lots_->setStyleSheet(fieldStyle(kSellBadge) +
                             QStringLiteral("QLineEdit { color: #E74C3C; }"));
        connect(lots_, &QLineEdit::textChanged, this, [this] { refresh(); });
        body->addWidget(lotsCaption);
        body->addWidget(lots_);
        close_ = new TradingButton(
            QStringLiteral("CLOSE"), TradingButton::Style::filled,
            [](const AppColors&) { return QColor::fromRgba(kSellBadge); }, partialBody_);
        close_->setWide(true);
        connect(close_, &QAbstractButton::clicked, this, [this] { closePart(); });
        body->addWidget(close_);
        // Starts hidden to match partialOpen_, which is false at first.
        partialBody_->hide();
        column->addWidget(partialBody_);
        connect(toggle, &QAbstractButton::clicked, this, [this] { setPartialOpen(!partialOpen_); });
    }

    // Actions.
    auto* actions = new QHBoxLayout();
    actions->addStretch();
    cancel_ = new TradingButton(
        QStringLiteral("Cancel"), TradingButton::Style::text,
        [](const AppColors& colors) { return colors.textSecondary; }, this);
    save_ = new TradingButton(
        QStringLiteral("Save"), TradingButton::Style::filled,
        [](const AppColors& colors) { return colors.accent; }, this);
    actions->addWidget(cancel_);
    actions->addWidget(save_);
    column->addLayout(actions);
    connect(cancel_, &QAbstractButton::clicked, this, [this] { dismiss(); });
    // The returned task is dropped on purpose here and for the close button: a QCoro task starts
    // at once and runs on without its handle.
    connect(save_, &QAbstractButton::clicked, this, [this] { save(); });
}

// Derives the buttons, chips and error box from the flags and texts, so it must run after a change
// to saving_, closing_ or error_.
void PositionEditDialog::refresh() {
    if (lots_) {
        const QString text = lots_->text();
        const double step = trades_kit::volumeLimitsOf(params_.symbol).step;
        for (int i = 0; i < chips_.size(); ++i) {
            // The match is on text, not on value: "0.250" does not mark a chip that gives "0.25".
            // Two chips can be marked together: with 0.02 open and a step of 0.01, 50% and 75%
            // both give 0.01.
            static_cast<PercentChip*>(chips_[i])->setMarked(
                text == position_edit::chipValue(params_.openVolume, kPercents[i], step));
        }
        close_->setText(
            position_edit::closeButtonLabel(position_edit::parseLots(text), params_.openVolume));
        close_->setEnabled(!closing_ && !saving_);
        close_->setBusy(closing_);
        // The label's length changes with the lots, so the layout has to ask for the button's size
        // again.
        close_->updateGeometry();
    }
    save_->setEnabled(!saving_);
    save_->setBusy(saving_);
    // Cancel stays available during a partial close, so closePart() must expect the dialog to be
    // gone when it resumes.
    cancel_->setEnabled(!saving_);
    errorBox_->setVisible(!error_->text().isEmpty());
}

void PositionEditDialog::setError(const QString& text) {
    error_->setText(text);
    refresh();
}

void PositionEditDialog::setPartialOpen(bool open) {
    partialOpen_ = open;
    if (partialBody_)
        partialBody_->setVisible(open);
    if (auto* toggle = dynamic_cast<PartialToggle*>(partialToggle_))
        toggle->setOpen(open);
    // The width is fixed, so this adapts the height to the section that has just appeared or gone.
    adjustSize();
}

QString PositionEditDialog::tpHint() const {
    return tpHint_->text();
}

QString PositionEditDialog::slHint() const {
    return slHint_->text();
}

QString PositionEditDialog::errorText() const {
    // Visibility is asked relative to the dialog, so the text is reported even while the dialog
    // itself is not on screen.
    return errorBox_->isVisibleTo(this) ? error_->text() : QString();
}

// Gives null for a percentage that has no chip, such as 30, and for every percentage when there is
// no partial-close section.
QAbstractButton* PositionEditDialog::chip(int percent) const {
    for (int i = 0; i < chips_.size(); ++i) {
        if (kPercents[i] == percent)
            return chips_[i];
    }
    return nullptr;
}

bool PositionEditDialog::isChipMarked(int percent) const {
    auto* c = dynamic_cast<PercentChip*>(chip(percent));
    return c && c->isMarked();
}

void PositionEditDialog::dismiss() {
    if (ChartOverlay* o = overlay())
        o->dismiss();
}

QCoro::Task<> PositionEditDialog::save() {
    // One request at a time: a save and a partial close shut each other out.
    if (saving_ || closing_)
        co_return;
    const auto check =
        position_edit::checkLevels(tp_->text(), sl_->text(), params_.side == QLatin1String("BUY"),
                                   marketPrice(), marketText_, params_.digits);
    if (!check.error.isEmpty()) {
        setError(check.error);
        co_return;
    }
    QPointer<PositionEditDialog> self(this);
    // A local copy, because layer_ dies with the dialog while the layer is still needed after the
    // awaits. tradeId is copied below for the same reason.
    QPointer<TradeLinesLayer> layer = layer_;
    if (!layer)
        co_return;
    error_->clear();
    // Set before the first co_await, so a second press during the wait at the gate returns at the
    // guard above.
    saving_ = true;
    refresh();
    const QString tradeId = params_.tradeId;
    qDebug().noquote() << "[DesktopChart] modify trade" << tradeId << "sl=" << check.sl
                       << "tp=" << check.tp << "entry=" << entryText_ << "market=" << marketText_;
    // The ticket is a local and lives until the coroutine ends, through settleUnknown() too.
    // closePart() enters with the same key for the same trade.
    const auto ticket =
        co_await CommitGate::enter(layer->gate(), TradeLinesLayer::tradeKey(tradeId));
    // Null means that nothing was thrown. The test below is isNull, so a failure whose text is
    // empty but not null still counts as a failure.
    QString failure;
    bool unknown = false;
    QByteArray attempt;
    try {
        auto call = ApiService::instance().modifyTrade(tradeId, check.sl, check.tp);
        // Read between starting the call and awaiting it: once this coroutine is suspended,
        // another action may begin and become the last one.
        attempt = ActionKeys::instance().lastBegun().key;
        co_await std::move(call);
    } catch (const std::exception& e) {
        failure = outcome::shownText(e);
        // C++ forbids co_await inside a catch handler, so the handlers only record the outcome and
        // the waiting is done below.
        unknown = outcome::isUnknown(e);
    } catch (...) {
        failure = QStringLiteral("Modify Failed");
    }
    if (unknown) {
        // Made first: gcc 12 may destroy a temporary of an awaited statement twice.
        UnknownAttempt named{attempt, QStringLiteral("Modify #") + tradeId,
                             QStringLiteral("Trade updated")};
        co_await settleUnknown(self, layer, std::move(named));
        co_return;
    }
    if (!failure.isNull()) {
        qDebug().noquote() << "[DesktopChart] modify trade failed:" << failure << "sl=" << check.sl
                           << "tp=" << check.tp;
        if (self) {
            saving_ = false;
            setError(failure);
        }
        // A change whose answer was lost may have been made: the lines show what it came to.
        if (layer)
            layer->bumpTrades();
        co_return;
    }
    // Comes before the test of the layer, so the success is reported even if the chart has gone
    // meanwhile.
    desktop_account::ownActionSucceeded();
    if (!layer)
        co_return;
    layer->rememberSent(tradeId, check.sl, check.tp);
    layer->bumpTrades();
    // The dialog may be on its way out after this, so the notice goes through the layer and uses
    // no member.
    if (self)
        dismiss();
    layer->inform(QStringLiteral("Trade updated"));
}

// The parameters are taken by value because they must outlive the await. self stands for this
// object: members may be touched only after testing it, as the callers come here without doing so.
QCoro::Task<> PositionEditDialog::settleUnknown(QPointer<PositionEditDialog> self,
                                                QPointer<TradeLinesLayer> layer,
                                                UnknownAttempt attempt) {
    // The change may have been made: the dialog stays busy, with what was typed, until every
    // pane has read the positions again; the same change sent again is made once.
    if (self)
        error_->setText(outcome::noAnswer(QStringLiteral("positions")));
    if (layer)
        layer->bumpTrades();
    co_await trades_kit::reReadTrading();
    if (layer)
        layer->followUnknown(attempt.key, attempt.action, attempt.doneText);
    if (!self)
        co_return;
    // Both flags are cleared because save() and closePart() share this path and either may have
    // set its own.
    saving_ = false;
    closing_ = false;
    refresh();
    // Still unknown: the dialog says so until the back end answers for the attempt, and a press
    // meanwhile is a retry of it.
    ActionKeys& keys = ActionKeys::instance();
    const QString notice = outcome::stillUnknown(attempt.action);
    // The re-read may already have settled the attempt, and then no notice is shown.
    if (keys.isOpen(attempt.key))
        setError(notice);
    keys.whenSettled(this, attempt.key,
                     [this, notice](ActionKeys::Settled how, const QString& message) {
                         if (how == ActionKeys::Settled::done)
                             dismiss();
                         else if (how == ActionKeys::Settled::refused)
                             setError(outcome::shownText(message));
                         else if (error_->text() == notice)
                             setError(QString());
                     });
}

QCoro::Task<> PositionEditDialog::closePart() {
    if (!lots_ || saving_ || closing_)
        co_return;
    const double lots = position_edit::parseLots(lots_->text());
    // The limits are looked up at the press. Lots that could not be read arrive here as 0 and are
    // refused with the range message.
    if (const auto error = position_edit::partialCloseError(
            lots, params_.openVolume, trades_kit::volumeLimitsOf(params_.symbol))) {
        setError(*error);
        co_return;
    }
    QPointer<PositionEditDialog> self(this);
    QPointer<TradeLinesLayer> layer = layer_;
    if (!layer)
        co_return;
    closing_ = true;
    error_->clear();
    refresh();
    const QString tradeId = params_.tradeId;
    // Copied because closedText() needs it after the awaits, when params_ may be gone with the
    // dialog.
    const double openVolume = params_.openVolume;
    const auto ticket =
        co_await CommitGate::enter(layer->gate(), TradeLinesLayer::tradeKey(tradeId));
    QString failure;
    bool unknown = false;
    QByteArray attempt;
    try {
        // Closing the full volume goes through this same call, with lots equal to the open volume.
        auto call = ApiService::instance().partialClose(tradeId, lots);
        attempt = ActionKeys::instance().lastBegun().key;
        co_await std::move(call);
    } catch (const std::exception& e) {
        failure = outcome::shownText(e);
        unknown = outcome::isUnknown(e);
    } catch (...) {
        failure = QStringLiteral("Partial close failed");
    }
    if (unknown) {
        UnknownAttempt named{attempt,
                             QStringLiteral("Close ") + lotsText(lots) +
                                 QStringLiteral(" lots of #") + tradeId,
                             closedText(lots, openVolume)};
        co_await settleUnknown(self, layer, std::move(named));
        co_return;
    }
    if (!failure.isNull()) {
        if (self) {
            closing_ = false;
            setError(failure);
        }
        // The trades are invalidated after a failure as well as after a success, and whether or
        // not the dialog is still there.
        if (layer)
            layer->invalidateTrades();
        co_return;
    }
    desktop_account::ownActionSucceeded();
    if (!layer)
        co_return;
    layer->invalidateTrades();
    if (self)
        dismiss();
    layer->inform(closedText(lots, openVolume));
}

} // namespace chart
