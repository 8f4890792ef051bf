/*
 * Builds the input widgets of an order ticket: a row of preset volumes, a volume row with step
 * buttons, and price fields with step buttons, with or without a tick box. The widgets hold no
 * order. They report picks, typed volumes, steps and ticks through callbacks and signals, and take
 * the resulting state back through setters such as setVolume() and setChecked(). Price text lives
 * in a TextController that the field and its owner share, so a change from either side reaches the
 * other. The setters skip values that are already in place, which keeps this round trip from
 * looping or rewriting a text while it is being typed. Colours are read at paint time or set again
 * on a theme change.
 */
#include "screens/desktop/ticket/desktop_buy_sell_panel_inputs.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "screens/desktop/trades/symbol_specs.h"
#include "widgets/typed_number.h"
#include "widgets/ui_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ticket {

namespace {

// Volumes are doubles, and a sum of steps is not exact: 0.01 added ten times gives
// 0.09999999999999999, which must still mark a 0.10 chip.
constexpr double volumeTolerance = 1e-9;
constexpr double maxPrice = 1e12;
constexpr int stepButtonWidth = 32;
// Also the height of ValueFieldFrame, so the minus button, the field and the plus button of the
// volume row line up.
constexpr int volumeButtonSize = 28;
constexpr int volumeFieldWidth = 70;

// Keeps trailing zeros, so 0.5 reads "0.50", and writes a decimal point whatever the system's
// locale.
QString twoDecimals(double value) {
    return QString::number(value, 'f', 2);
}

// The focus line of a field: accent and 1.2 px while focused, the input border and 0.8 px
// otherwise.
QPen focusPen(bool focused) {
    // The two widths differ, so painters inset their shapes by half of the returned pen's width
    // instead of a fixed amount.
    const AppColors& c = AppColors::current();
    return focused ? QPen(c.accent, 1.2) : QPen(c.inputBorder, 0.8);
}

// Plain text keeps a label containing markup characters from being read as rich text. No colour is
// set here: the caller sets it and has to set it again when the theme changes.
QLabel* plainLabel(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTheme::font(pixelSize, weight));
    return label;
}

// Only the text role is replaced in a copy of the label's palette; the other roles stay as they
// were.
void setLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// A quick-volume chip: marked in the accent colour, otherwise on the input fill.
class VolumeChip : public QAbstractButton {
public:
    VolumeChip(double volume, QWidget* parent)
        : QAbstractButton(parent)
        , volume_(volume) {
        setText(twoDecimals(volume));
        setCursor(Qt::PointingHandCursor);
        // Without focus of its own, a clicked chip leaves the caret in the volume field, so the
        // click does not set off the commit that VolumeRow makes when that field loses focus.
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(28);
        setMinimumWidth(30);
        setFont(AppTheme::font(11, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    double volume() const { return volume_; }
    // Marks the chip for display only. A click does not call this; the mark follows from
    // QuickVolumeRow::setVolume().
    void setSelected(bool selected) {
        if (selected_ == selected)
            return;
        selected_ = selected;
        update();
    }
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in from each edge, the 1 px outline lies wholly inside the widget and falls
        // on whole pixels.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(
            QPen(selected_ ? withOpacity(c.accent, 0.45) : withOpacity(c.inputBorder, 0.5), 1));
        p.setBrush(selected_ ? withOpacity(c.accent, 0.15) : c.inputFill);
        p.drawRoundedRect(box, 7, 7);
        if (isDown())
            p.fillRect(box, withOpacity(c.textSecondary, 0.08));
        // The text is drawn after the pressed tint, so the tint does not dull it.
        p.setPen(selected_ ? c.accent : c.textSecondary);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    double volume_;
    bool selected_ = false;
};

// The square minus or plus button of the volume row.
class VolumeStepButton : public QAbstractButton {
public:
    VolumeStepButton(const QString& label, QWidget* parent)
        : QAbstractButton(parent) {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        // As with the chips, a press must not take the focus from the volume field, or it would
        // commit the typed text before the step is reported.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(volumeButtonSize, volumeButtonSize);
        setFont(AppTheme::font(16, QFont::DemiBold));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.inputBorder, 0.8));
        p.setBrush(isDown() ? withOpacity(c.accent, 0.15) : c.inputFill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        p.setPen(c.textPrimary);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The compact check box of an optional price, ticked in the accent colour.
class TickBox : public QAbstractButton {
public:
    explicit TickBox(QWidget* parent)
        : QAbstractButton(parent) {
        // A checkable button emits toggled() for a click and for a setChecked() call alike;
        // OptionalField::setChecked() therefore blocks signals when it sets the box from code.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(18, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.accent);
            p.drawRoundedRect(box, 4, 4);
            QPen tick(Qt::white, 2);
            tick.setCapStyle(Qt::RoundCap);
            tick.setJoinStyle(Qt::RoundJoin);
            p.setPen(tick);
            p.setBrush(Qt::NoBrush);
            // The tick's points are fractions of the box, so it scales with it. With the 18 px
            // widget the box is 16 px wide and starts at 1: the stroke runs from about (4.8, 9.3)
            // down to (7.9, 12.2) and up to (13.3, 6.1).
            const qreal w = box.width();
            QPainterPath path;
            path.moveTo(box.left() + w * 0.24, box.top() + w * 0.52);
            path.lineTo(box.left() + w * 0.43, box.top() + w * 0.70);
            path.lineTo(box.left() + w * 0.77, box.top() + w * 0.32);
            p.drawPath(path);
        } else {
            p.setPen(QPen(c.textSecondary, 1.4));
            p.setBrush(Qt::NoBrush);
            // The 1.4 px outline reaches 0.7 px to either side of its path; 1.2 px in from the
            // widget's edge, it is not clipped.
            p.drawRoundedRect(box.adjusted(0.2, 0.2, -0.2, -0.2), 4, 4);
        }
    }
};

} // namespace

// ---- fields --------------------------------------------------------------------------------

QLineEdit* makeDecimalEdit(QWidget* parent) {
    // The parent may be null when a frame adopts the edit afterwards, as in VolumeRow. The edit
    // draws no frame or focus ring itself: the widget around it paints both, and watches the
    // edit's focus events to do so.
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    // The edit is the filter's parent and deletes it; setValidator() alone takes no ownership.
    edit->setValidator(new ui_kit::TypedNumberFilter(edit));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFont(AppTheme::font(13, QFont::DemiBold));
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    ui_kit::styleFieldEdit(edit, 0.7);
    // The edit is the connection's context object, so the connection ends with it and the captured
    // pointer is never used after its deletion.
    QObject::connect(&AppTheme::instance(), &AppTheme::changed, edit,
                     [edit] { ui_kit::styleFieldEdit(edit, 0.7); });
    return edit;
}

// The equality test ends the loop between controller and input: typing sets the text here,
// textChanged goes back to the input, and nothing differs any more.
void TextController::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    emit textChanged(text_);
}

// ---- quick volumes ---------------------------------------------------------------------------

QuickVolumeRow::QuickVolumeRow(std::function<void(double)> onPick, QWidget* parent)
    : QWidget(parent)
    , onPick_(std::move(onPick)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (size_t i = 0; i < volumes.size(); ++i) {
        auto* chip = new VolumeChip(volumes[i], this);
        chips_[i] = chip;
        row->addWidget(chip, 1);
        // Copied for the lambda, which runs long after the loop. The pick is only reported; no
        // chip changes its mark until setVolume() is called with the volume that was taken.
        const double volume = volumes[i];
        connect(chip, &QAbstractButton::clicked, this, [this, volume] {
            if (onPick_)
                onPick_(volume);
        });
    }
}

// Marks the chip whose volume matches and unmarks the others; a volume outside the presets leaves
// the row without a mark.
void QuickVolumeRow::setVolume(double volume) {
    volume_ = volume;
    for (size_t i = 0; i < volumes.size(); ++i)
        static_cast<VolumeChip*>(chips_[i])->setSelected(std::abs(volumes[i] - volume) <
                                                         volumeTolerance);
}

// Gives the first marked chip, or -1 when the current volume is none of the presets.
int QuickVolumeRow::selectedIndex() const {
    for (size_t i = 0; i < volumes.size(); ++i) {
        if (static_cast<VolumeChip*>(chips_[i])->isSelected())
            return int(i);
    }
    return -1;
}

// ---- value field frame -----------------------------------------------------------------------

ValueFieldFrame::ValueFieldFrame(int width, QLineEdit* child, QWidget* parent)
    : QWidget(parent)
    , child_(child) {
    setFixedSize(width, volumeButtonSize);
    // The frame becomes the edit's parent and so its owner, whatever parent it was created with.
    // The margins below leave room for the outline that paintEvent() draws around it.
    child_->setParent(this);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(4, 1, 4, 1);
    box->addWidget(child_);
    // The focus belongs to the edit, while the focus line is painted by the frame, so the frame
    // has to watch the edit to know when to repaint.
    child_->installEventFilter(this);
}

bool ValueFieldFrame::isFocused() const {
    return child_->hasFocus();
}

void ValueFieldFrame::setInvalid(bool invalid) {
    if (invalid_ == invalid)
        return;
    invalid_ = invalid;
    update();
}

void ValueFieldFrame::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An invalid text outranks the focus, so the field stays marked while the user is still typing
    // in it.
    const QPen pen = invalid_ ? QPen(c.negative, 1.2) : focusPen(isFocused());
    p.setPen(pen);
    p.setBrush(c.inputFill);
    // The inset follows the pen: 0.6 px for the 1.2 px line and 0.4 px for the 0.8 px one, which
    // keeps the whole line inside the widget.
    const qreal half = pen.widthF() / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 7, 7);
}

bool ValueFieldFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == child_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The event is only observed here and still goes on to the edit.
    return QWidget::eventFilter(watched, event);
}

// ---- volume row ------------------------------------------------------------------------------

VolumeRow::VolumeRow(double volume, std::function<void(double)> onChanged,
                     std::function<void(double)> onStep, QWidget* parent)
    : QWidget(parent)
    , onChanged_(std::move(onChanged))
    , onStep_(std::move(onStep))
    , volume_(volume) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* label = plainLabel(QStringLiteral("Volume"), 13, QFont::Medium, this);
    setLabelColor(label, AppColors::current().textSecondary);
    connect(&AppTheme::instance(), &AppTheme::changed, label,
            [label] { setLabelColor(label, AppColors::current().textSecondary); });
    row->addWidget(label);
    row->addStretch(1);

    // A step button reports only the change. The row alters neither its volume nor its text until
    // the result comes back through setVolume(). onStep_ is called without a test, so the row must
    // be given a callable one.
    minus_ = stepBtn(QStringLiteral("\u2212"), [this] { onStep_(-0.01); });
    // Created without a parent because ValueFieldFrame adopts it.
    ctrl_ = makeDecimalEdit(nullptr);
    ctrl_->setObjectName(QStringLiteral("volumeField"));
    ctrl_->setText(twoDecimals(volume_));
    frame_ = new ValueFieldFrame(volumeFieldWidth, ctrl_, this);
    plus_ = stepBtn(QStringLiteral("+"), [this] { onStep_(0.01); });
    row->addWidget(minus_);
    row->addWidget(frame_);
    row->addWidget(plus_);
    connect(ctrl_, &QLineEdit::returnPressed, this, [this] { commit(); });
    // The ticket's figures follow the text as it is typed; a text that is no volume is marked at
    // once and leaves them without a volume.
    connect(ctrl_, &QLineEdit::textEdited, this, [this] {
        // textEdited comes from typing only, not from setText(), so a volume written by
        // setVolume() does not come back here as a new entry.
        const std::optional<double> typed = typedVolume();
        frame_->setInvalid(!typed);
        if (!typed) {
            emit rejected();
            return;
        }
        // Stored before onChanged_ runs: if the callback answers with setVolume() of the same
        // value, that call finds nothing to change and leaves the text alone. Otherwise typing
        // "0.1" would turn into "0.10" under the caret.
        volume_ = *typed;
        emit accepted();
        if (onChanged_)
            onChanged_(*typed);
    });
    // A second filter beside the one of the frame. Qt calls the filter installed last first, so
    // the commit runs before the frame asks for its repaint; both let the event through.
    ctrl_->installEventFilter(this);
}

// Leaving the field takes the text just as Enter does. Enter followed by leaving commits twice, so
// onChanged_ has to accept the same volume again.
bool VolumeRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ctrl_ && event->type() == QEvent::FocusOut)
        commit();
    return QWidget::eventFilter(watched, event);
}

QAbstractButton* VolumeRow::stepBtn(const QString& label, std::function<void()> onTap) {
    auto* button = new VolumeStepButton(label, this);
    connect(button, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    return button;
}

// Nothing for a text that does not read as a number, and nothing for zero or less. Typing "0.05"
// therefore passes through "0" and "0.0", which count as no volume until the 5 arrives.
std::optional<double> VolumeRow::typedVolume() const {
    const std::optional<double> typed = ui_kit::readTypedNumber(ctrl_->text());
    return typed && *typed > 0 ? typed : std::nullopt;
}

std::optional<double> VolumeRow::commit() {
    // Taken as typed, never rounded: the ticket judges it against the instrument's step.
    const std::optional<double> typed = typedVolume();
    // The mark is updated before onChanged_ runs, because setVolume() rewrites the text of a field
    // that is still marked, even for an equal volume.
    frame_->setInvalid(!typed);
    // volume_ keeps the last valid volume after a rejected text; the empty result and rejected()
    // tell the caller not to use it for this text.
    if (!typed) {
        emit rejected();
        return std::nullopt;
    }
    volume_ = *typed;
    emit accepted();
    if (onChanged_)
        onChanged_(*typed);
    return typed;
}

void VolumeRow::setVolume(double volume) {
    // An equal volume keeps a typed text, unless that text is no volume: a pick then replaces it.
    if (volume == volume_ && !frame_->isInvalid())
        return;
    volume_ = volume;
    ctrl_->setText(twoDecimals(volume));
    // Moves the caret behind the new text without selecting any of it.
    ctrl_->end(false);
    frame_->setInvalid(false);
}

// ---- step buttons and price fields -------------------------------------------------------------

StepBtn::StepBtn(const QString& label, Side side, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent)
    , side_(side) {
    // The button takes its tap handler from PriceStepperField and its height from the shared row
    // height, so it joins the input without a step in the edge.
    setText(label);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(stepButtonWidth, rowHeight);
    setFont(AppTheme::font(16, QFont::DemiBold));
    connect(this, &QAbstractButton::clicked, this, [this, onTap = std::move(onTap)] {
        if (isEnabled())
            onTap();
    });
}

// The button never has the focus itself; PriceStepperField passes on the focus of its input, so
// that buttons and input look like one outlined field.
void StepBtn::setFocusLine(bool focused) {
    if (focused_ == focused)
        return;
    focused_ = focused;
    update();
}

void StepBtn::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void StepBtn::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void StepBtn::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    const bool enabled = isEnabled();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen pen = focusPen(focused_);
    const qreal half = pen.widthF() / 2;
    // Only the top and bottom are inset here. The inner side keeps the full width so that it meets
    // the input without a gap, and the outer side is inset by half the pen where the path is
    // built.
    const QRectF r = QRectF(rect()).adjusted(0, half, 0, -half);
    const qreal radius = 8;
    // The side is the button's place in the row, which a right-to-left row mirrors.
    const bool left = (side_ == Side::left) != isRightToLeft();

    // Only the outer corners are curved; the inner edge runs straight into the input.
    QPainterPath shape;
    // Each path starts at the top of the inner edge, runs round the outer side and ends at the
    // bottom of the inner edge. Qt counts angles counter-clockwise from three o'clock, so the left
    // button's first arc goes from 90 by +90 degrees (top to left), and the right button's from 90
    // by -90 (top to right).
    if (left) {
        shape.moveTo(r.right(), r.top());
        shape.lineTo(r.left() + radius, r.top());
        shape.arcTo(QRectF(r.left() + half, r.top(), 2 * radius, 2 * radius), 90, 90);
        shape.lineTo(r.left() + half, r.bottom() - radius);
        shape.arcTo(QRectF(r.left() + half, r.bottom() - 2 * radius, 2 * radius, 2 * radius), 180,
                    90);
        shape.lineTo(r.right(), r.bottom());
    } else {
        shape.moveTo(r.left(), r.top());
        shape.lineTo(r.right() - radius, r.top());
        shape.arcTo(QRectF(r.right() - half - 2 * radius, r.top(), 2 * radius, 2 * radius), 90,
                    -90);
        shape.lineTo(r.right() - half, r.bottom() - radius);
        shape.arcTo(
            QRectF(r.right() - half - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius),
            0, -90);
        shape.lineTo(r.left(), r.bottom());
    }
    // The fill uses a closed copy, while the outline keeps the open path: closing that one would
    // draw a line between the button and the input.
    QPainterPath filled = shape;
    filled.closeSubpath();
    QColor fill = c.inputFill;
    // Disabled comes first, then pressed, then hovered, so a disabled button under the pointer
    // shows no hover tint.
    if (!enabled)
        fill = withOpacity(fill, fill.alphaF() * 0.5);
    else if (isDown())
        fill = lerpColor(fill, c.accent, 0.18);
    else if (hovered_)
        fill = lerpColor(fill, c.textSecondary, 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(filled);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.setPen(enabled ? c.textPrimary : withOpacity(c.textSecondary, 0.45));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// The controller belongs to the caller and is used at each step, so it must live as long as the
// field can be operated. Its present text fills the input at once, which lets a new field take
// over a price typed earlier.
PriceStepperField::PriceStepperField(TextController* controller, const QString& symbol,
                                     bool enabled, const QString& hint, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
    , symbol_(symbol)
    , enabled_(enabled) {
    setFixedHeight(rowHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    minus_ = new StepBtn(
        QStringLiteral("\u2212"), StepBtn::Side::left, [this] { bump(-1); }, this);
    input_ = makeDecimalEdit(this);
    input_->setPlaceholderText(hint);
    input_->setText(controller_->text());
    plus_ = new StepBtn(
        QStringLiteral("+"), StepBtn::Side::right, [this] { bump(1); }, this);
    row->addWidget(minus_);
    row->addWidget(input_, 1);
    row->addWidget(plus_);
    input_->installEventFilter(this);

    // Each typed text goes to the controller as it stands, even when it is no complete price;
    // judging it is left to the controller's readers.
    connect(input_, &QLineEdit::textEdited, controller_,
            [this](const QString& text) { controller_->setText(text); });
    connect(controller_, &TextController::textChanged, this, [this](const QString& text) {
        // After typing, the input already holds this text. Setting it again would throw the caret
        // to the end in the middle of an edit, so only a change from elsewhere is written.
        if (input_->text() != text)
            input_->setText(text); // leaves the caret at the end, nothing selected
    });
    refreshLook();
}

// Only the look and the response to input change; the controller's text is kept, so a price is
// still there when the field is enabled again.
void PriceStepperField::setFieldEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    refreshLook();
}

void PriceStepperField::refreshLook() {
    input_->setEnabled(enabled_);
    minus_->setEnabled(enabled_);
    plus_->setEnabled(enabled_);
    // Read after the input was enabled or disabled, since disabling a focused input takes its
    // focus away; the buttons then lose their focus line in the same pass.
    const bool focused = input_->hasFocus();
    minus_->setFocusLine(focused);
    plus_->setFocusLine(focused);
    update();
}

// Steps the controller's text up for +1 or down for -1, using the step and the digits of the
// current symbol, with maxPrice as the limit handed over. The new text goes through the
// controller, so its other listeners hear of a step just as they hear of typing.
void PriceStepperField::bump(int direction) {
    if (!enabled_)
        return;
    controller_->setText(ui_kit::steppedPriceText(controller_->text(), direction,
                                                  stepForSymbol(symbol_), digitsForSymbol(symbol_),
                                                  maxPrice));
    input_->setText(controller_->text());
    input_->end(false);
}

bool PriceStepperField::eventFilter(QObject* watched, QEvent* event) {
    // The focus line spans three widgets, so a focus change refreshes both buttons and this
    // widget, not the input alone.
    if (watched == input_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refreshLook();
    return QWidget::eventFilter(watched, event);
}

void PriceStepperField::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    // Between the two buttons, whichever side each stands on.
    const QRect middle(input_->x(), 0, input_->width(), height());
    QColor fill = c.inputFill;
    if (!enabled_)
        fill = withOpacity(fill, fill.alphaF() * 0.5);
    // Painted by this widget behind the input; the buttons paint their own parts.
    p.fillRect(middle, fill);
    // The input's top and bottom edges carry the focus line between the two buttons.
    const QPen pen = focusPen(input_->hasFocus());
    // The same pen and the same inset as in StepBtn::paintEvent(), so the lines run on across the
    // joints without a break.
    const qreal half = pen.widthF() / 2;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    // QRect::right() is the last pixel inside, one less than the edge: for an input at x 32 and
    // 100 px wide it gives 131, and the added 1 brings the line to 132, where the next button
    // begins.
    p.drawLine(QPointF(middle.left(), half), QPointF(middle.right() + 1, half));
    p.drawLine(QPointF(middle.left(), height() - half),
               QPointF(middle.right() + 1, height() - half));
}

// ---- optional and entry prices ---------------------------------------------------------------

OptionalField::OptionalField(const QString& label, bool enabled, TextController* controller,
                             std::function<void(bool)> onToggle, const QString& symbol,
                             QWidget* parent)
    : QWidget(parent)
    , enabled_(enabled) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    check_ = new TickBox(this);
    check_->setChecked(enabled);
    check_->setAccessibleName(label);
    row->addWidget(check_);
    // Fills the rest of the column after the box, so the label starts where EntryPriceField, which
    // has no box, places its own.
    row->addSpacing(checkColumn - check_->width());
    label_ = plainLabel(label, 13, QFont::Medium, this);
    label_->setFixedWidth(labelColumn);
    label_->setCursor(Qt::PointingHandCursor);
    row->addWidget(label_);
    field_ = new PriceStepperField(controller, symbol, enabled, QStringLiteral("Price"), this);
    row->addWidget(field_, 1);
    // A click changes the box and reports it, but neither enabled_ nor the price field. The
    // receiver of onToggle has to call setChecked() for the field to follow.
    connect(check_, &QAbstractButton::toggled, this, [onToggle = std::move(onToggle)](bool on) {
        if (onToggle)
            onToggle(on);
    });
    // Reads enabled_ when it runs, so a theme change colours the label for the state of that
    // moment, not for the one at construction.
    auto recolour = [this] {
        const AppColors& c = AppColors::current();
        setLabelColor(label_, enabled_ ? c.textPrimary : c.textSecondary);
    };
    recolour();
    connect(&AppTheme::instance(), &AppTheme::changed, this, recolour);
}

void OptionalField::setChecked(bool enabled) {
    // Compared with enabled_ and not with the box: after a click the box is already ticked while
    // enabled_ is still false, and the label still needs its new colour.
    const bool changed = enabled != enabled_;
    enabled_ = enabled;
    if (check_->isChecked() != enabled) {
        // Without the block, setting the box from code would call onToggle as if the user had
        // clicked it.
        const QSignalBlocker block(check_);
        check_->setChecked(enabled);
    }
    field_->setFieldEnabled(enabled);
    // Every quote sets the same state again, and each palette set resolves the label's whole
    // palette; the colour changes only with the state (and with the theme, above).
    if (changed) {
        const AppColors& c = AppColors::current();
        setLabelColor(label_, enabled ? c.textPrimary : c.textSecondary);
    }
}

// The symbol decides the step and the number of digits that the next press of a step button uses.
void OptionalField::setSymbol(const QString& symbol) {
    field_->setSymbol(symbol);
}

// The price of this field is not optional: it has no tick box and its input is enabled from the
// start. The empty space of checkColumn keeps its label and input in line with those of the
// OptionalField rows.
EntryPriceField::EntryPriceField(const QString& label, TextController* controller,
                                 const QString& symbol, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(checkColumn);
    label_ = plainLabel(label, 13, QFont::Medium, this);
    label_->setFixedWidth(labelColumn);
    setLabelColor(label_, AppColors::current().textPrimary);
    connect(&AppTheme::instance(), &AppTheme::changed, label_,
            [this] { setLabelColor(label_, AppColors::current().textPrimary); });
    row->addWidget(label_);
    field_ = new PriceStepperField(controller, symbol, true, QStringLiteral("Price"), this);
    row->addWidget(field_, 1);
}

void EntryPriceField::setLabel(const QString& label) {
    label_->setText(label);
}

void EntryPriceField::setSymbol(const QString& symbol) {
    field_->setSymbol(symbol);
}

} // namespace ticket
