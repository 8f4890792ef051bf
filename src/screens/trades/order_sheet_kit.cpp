/*
 * Supplies the parts that order sheets are assembled from: chips, an order-type box, a suggestion
 * list, styled fields and helpers for the action buttons. The widgets take their data and
 * callbacks from the sheet and hold no order themselves. Two helpers pass state through dynamic
 * properties: volumeChips() stores "value" on each chip for markChips() to compare, and
 * markPressed() stores "pressed" for showBusy() to read. A sheet therefore calls markPressed()
 * first, then showBusy() with true, and later with false, which clears the marks.
 */
#include "screens/trades/order_sheet_kit.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "widgets/line_icons.h"
#include "widgets/phone_labels.h"
#include "widgets/reading_order.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace order_sheet_kit {

namespace {

constexpr QRgb fieldFocusBlue = 0xFF448AFF;

} // namespace

// ---------------------------------------------------------------------------------------------
// Chip

Chip::Chip(const QString& text, int padding, bool sheetMarks, QWidget* parent)
    : QAbstractButton(parent)
    , padding_(padding)
    , sheetMarks_(sheetMarks) {
    setText(text);
    // Needed for markChips(): Qt ignores setChecked() on a button that is not checkable.
    setCheckable(true);
    setFont(AppTheme::font(12, QFont::DemiBold));
    setFixedHeight(30);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QSize Chip::sizeHint() const {
    // The padding is the total for both sides: a text 30 px wide with a padding of 16 asks for 46
    // px, 8 on each side.
    return {fontMetrics().horizontalAdvance(text()) + padding_, 30};
}

void Chip::nextCheckState() {
    // Qt calls this on a click to toggle the button. With sheetMarks_ set the click leaves the
    // mark alone, so it changes only when the sheet calls setChecked(), as markChips() does.
    if (!sheetMarks_)
        QAbstractButton::nextCheckState();
}

void Chip::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 1));
    p.setBrush(isChecked() ? withOpacity(c.accent, 0.4) : c.raisedBackground);
    // The half-pixel inset centres the 1 px outline on whole pixels, so it is drawn sharp and is
    // not cut off at the widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setPen(c.textPrimary);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---------------------------------------------------------------------------------------------
// PartialChip

PartialChip::PartialChip(const QString& text, bool fadesDisabled, QWidget* parent)
    : QAbstractButton(parent)
    , fadesDisabled_(fadesDisabled) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFont(AppTheme::font(13, QFont::DemiBold));
    setFixedHeight(34);
}

void PartialChip::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    // The highlight comes from the dynamic property "lit", which is false when never set. Setting
    // a property does not repaint a widget, so a change needs an update() to be seen.
    const bool lit = property("lit").toBool();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity is set before anything is drawn, so outline, fill and text fade together.
    if (fadesDisabled_ && !isEnabled())
        p.setOpacity(0.5);
    p.setPen(lit ? QPen(withOpacity(c.negative, 0.6), 1) : QPen(c.border, 1));
    p.setBrush(lit ? withOpacity(c.negative, 0.15) : QColor(Qt::transparent));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setPen(lit ? c.negative : c.textSecondary);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---------------------------------------------------------------------------------------------
// Order-type box

TypeBox::TypeBox(std::function<QColor()> chevron, int inset, QWidget* parent)
    : QComboBox(parent)
    , chevron_(std::move(chevron))
    , inset_(inset) {}

void TypeBox::setLook(const QColor& fill, const QColor& text, const QColor& border, int radius,
                      int dropWidth) {
    // The order of the arg() calls matters: the first fills %1 to %3 together, and each later one
    // takes the lowest number left, so radius is %4, the drop-down width %5 and the accent %6. The
    // colours are fixed in the text here, so a change of theme needs another call.
    setStyleSheet(QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; "
                                 "border-radius: %4px; padding: 0 10px; }"
                                 "QComboBox::drop-down { border: none; width: %5px; }"
                                 "QComboBox::down-arrow { image: none; }"
                                 "QComboBox QAbstractItemView { background: %1; color: %2; "
                                 "border: 1px solid %3; outline: 0; "
                                 "selection-background-color: %6; selection-color: #FFFFFF; }")
                      .arg(fill.name(), text.name(), border.name(QColor::HexArgb))
                      .arg(radius)
                      .arg(dropWidth)
                      .arg(AppColors::current().accent.name()));
}

void TypeBox::paintEvent(QPaintEvent* event) {
    // The style draws the box and its text first; its own arrow is switched off in setLook(),
    // which leaves room for the chevron drawn on top.
    QComboBox::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(chevron_(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Over the style's drop-down, which a right-to-left page puts at the left.
    const QPointF c = ui_kit::Mirror(this)(QPointF(width() - inset_, height() / 2.0));
    // An open "V", 8 px wide and 4 px high. In a box 300 px wide with an inset of 16 its centre is
    // at x = 284, before any mirroring.
    p.drawPolyline(QPolygonF{c + QPointF(-4, -2), c + QPointF(0, 2), c + QPointF(4, -2)});
}

// ---------------------------------------------------------------------------------------------
// Suggestions

SuggestionList::SuggestionList(const QMargins& margins, int rowHeight, int maxHeight,
                               RowMaker makeRow, Picked picked, QWidget* parent)
    : QScrollArea(parent)
    , rowHeight_(rowHeight)
    , maxHeight_(maxHeight)
    , makeRow_(std::move(makeRow))
    , picked_(std::move(picked)) {
    setObjectName(QStringLiteral("suggestions"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setStyleSheet(QStringLiteral("QScrollArea { background: %1; border-radius: 8px; }")
                      .arg(AppColors::current().raisedBackground.name()));
    auto* list = new QWidget(this);
    column_ = new QVBoxLayout(list);
    column_->setContentsMargins(margins);
    column_->setSpacing(0);
    setWidget(list);
    // An empty list takes no room in the sheet; setSuggestions() shows it once there is something
    // to offer.
    hide();
}

void SuggestionList::setSuggestions(const QStringList& found) {
    // An unchanged list keeps its row widgets, and with them the scroll position; only the height
    // and visibility below are set again.
    if (found != shown_) {
        shown_ = found;
        while (QLayoutItem* item = column_->takeAt(0)) {
            // Later: the row may be the one whose click is being handled.
            if (QWidget* w = item->widget()) {
                // Deletion waits for the event loop, so the old row is hidden now; otherwise it
                // would still be seen among the new ones.
                w->hide();
                w->deleteLater();
            }
            // takeAt() hands the layout item to the caller. Deleting it does not delete the row
            // widget, which is dealt with above.
            delete item;
        }
        for (const QString& symbol : found) {
            QAbstractButton* row = makeRow_(symbol, column_->parentWidget());
            row->setObjectName(QStringLiteral("suggestion"));
            // The symbol is captured by value because the row outlives the list passed in.
            connect(row, &QAbstractButton::clicked, this, [this, symbol] { picked_(symbol); });
            column_->addWidget(row);
        }
    }
    // Three rows of 30 px give 98 px; five would give 158, so with a maximum of 120 the list stops
    // there and scrolls.
    setFixedHeight(std::min(maxHeight_, int(found.size()) * rowHeight_ + 8));
    setVisible(!found.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Fields

void styleField(QLineEdit* edit, const FieldLook& look) {
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid "
                                       "%3; border-radius: 10px; padding: 0 10px; }"
                                       "QLineEdit:focus { border-color: %4; }")
                            .arg(look.fill.name(), look.text.name(),
                                 AppColors::current().border.name(QColor::HexArgb),
                                 QColor::fromRgba(fieldFocusBlue).name()));
    // An invalid colour means the caller has no wish, and the palette's own placeholder colour
    // stays.
    if (look.placeholder.isValid()) {
        QPalette pal = edit->palette();
        pal.setColor(QPalette::PlaceholderText, look.placeholder);
        edit->setPalette(pal);
    }
    edit->setFixedHeight(look.height);
    // A default for number fields; a field for text has to set its own hints after this call.
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

QWidget* labelledField(const QString& label, const QString& hint, const FieldLook& look,
                       QLineEdit** edit, QWidget* parent) {
    // The caller gets two things: the box as the return value, to lay out or hide as a whole, and
    // the line edit through `edit`, which must not be null. Both are owned through `parent`.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = ui_kit::plainLabel(label, AppTheme::font(11, QFont::Medium), box);
    ui_kit::setLabelColour(caption, AppColors::current().textSecondary);
    column->addWidget(caption);
    *edit = new QLineEdit(box);
    (*edit)->setPlaceholderText(hint);
    styleField(*edit, look);
    column->addWidget(*edit);
    return box;
}

void addSearchIcon(QLineEdit* edit) {
    QPixmap icon(18, 18);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    line_icons::IconGrid grid(p, QRectF(0, 0, 18, 18), AppColors::current().textSecondary, 2);
    p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
    p.drawLine(QPointF(15.5, 15.5), QPointF(21, 21));
    // The icon is a finished picture in the text colour of this moment; it does not follow a later
    // change of theme.
    edit->addAction(QIcon(icon), QLineEdit::LeadingPosition);
}

// ---------------------------------------------------------------------------------------------
// Quick volumes and the action buttons

QList<QAbstractButton*> volumeChips(const QList<QuickVolume>& volumes, int padding, bool sheetMarks,
                                    QHBoxLayout* row, QWidget* parent,
                                    const std::function<void(const QString&)>& picked) {
    QList<QAbstractButton*> chips;
    for (const QuickVolume& quick : volumes) {
        auto* chip = new Chip(quick.label, padding, sheetMarks, parent);
        chip->setObjectName(QStringLiteral("quickVolume"));
        const QString value = quick.value;
        // Kept on the chip so that markChips() can find the match without knowing the list of
        // volumes.
        chip->setProperty("value", value);
        // With the parent as context the connection ends when the parent is destroyed, so the
        // callback is not run for a sheet that is gone.
        QObject::connect(chip, &QAbstractButton::clicked, parent,
                         [picked, value] { picked(value); });
        chips << chip;
        row->addWidget(chip, 1);
    }
    return chips;
}

void markChips(const QList<QAbstractButton*>& chips, const QString& volume) {
    // The comparison is between texts, not numbers: typing "0.10" does not mark a chip whose value
    // is "0.1". A text that matches no chip clears the marks.
    for (QAbstractButton* chip : chips)
        chip->setChecked(chip->property("value").toString() == volume);
}

void markPressed(const QList<QAbstractButton*>& buttons, QAbstractButton* pressed) {
    // Each button is written, not just the pressed one, so a mark left from an earlier press is
    // removed.
    for (QAbstractButton* button : buttons)
        button->setProperty("pressed", button == pressed);
}

void showBusy(const QList<QAbstractButton*>& buttons, bool busy,
              const std::function<void(QAbstractButton*, bool spinning)>& spin) {
    // With three buttons and the second marked, busy = true disables all three and spins the
    // second; busy = false stops the spinning, enables them and removes the mark.
    for (QAbstractButton* button : buttons) {
        // Spin first: a button's own spinner may enable it again.
        spin(button, busy && button->property("pressed").toBool());
        button->setEnabled(!busy);
        // Cleared only when the work ends, so repeated calls with busy = true keep the same button
        // spinning.
        if (!busy)
            button->setProperty("pressed", false);
    }
}

} // namespace order_sheet_kit
