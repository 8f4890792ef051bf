#pragma once

// The pieces the two new-order sheets (the trades tab's and the phone chart's) are built from:
// the filled fields, the order-type box, the quick-volume chips, the suggestion list under the
// symbol field and the busy state of the action buttons; and the percentage chips both phone
// pages' partial closes share. Each sheet gives its own sizes and colours; what a press does and
// the price maths stay with the sheet.

#include <QAbstractButton>
#include <QComboBox>
#include <QMargins>
#include <QScrollArea>

#include <functional>

class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace order_sheet_kit {

// A small rounded chip, filled with the accent at 40 % while marked.
class Chip : public QAbstractButton {
public:
    // `padding` is the room beside the text, both sides together. A chip that `sheetMarks` is
    // marked by its sheet's rebuild only: a click does not toggle it.
    Chip(const QString& text, int padding, bool sheetMarks, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent*) override;

private:
    int padding_;
    bool sheetMarks_;
};

// A percentage chip of a partial close, lit while the property "lit" is set (while the lots field
// holds its value). One that `fadesDisabled` is drawn at half strength while disabled.
class PartialChip : public QAbstractButton {
public:
    PartialChip(const QString& text, bool fadesDisabled, QWidget* parent);
    QSize sizeHint() const override { return {60, 34}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool fadesDisabled_;
};

// The order-type selector: the platform's box with a chevron of its own where the style sheet
// leaves the arrow out, its centre `inset` pixels from the right edge.
class TypeBox : public QComboBox {
public:
    TypeBox(std::function<QColor()> chevron, int inset, QWidget* parent);

    // The box and its open list in one look: `fill` behind `text`, the chosen row on the theme's
    // accent. The list is styled too, or the platform draws the sheet's light text on its own
    // light list.
    void setLook(const QColor& fill, const QColor& text, const QColor& border, int radius,
                 int dropWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> chevron_;
    int inset_;
};

// The suggested symbols under the symbol field, at most `maxHeight` high and hidden while there
// are none.
class SuggestionList : public QScrollArea {
public:
    using RowMaker = std::function<QAbstractButton*(const QString& symbol, QWidget* parent)>;
    using Picked = std::function<void(const QString& symbol)>;

    SuggestionList(const QMargins& margins, int rowHeight, int maxHeight, RowMaker makeRow,
                   Picked picked, QWidget* parent);

    // Rebuilt only when the matches change, so that a pick keeps its list in place.
    void setSuggestions(const QStringList& found);
    const QStringList& suggestions() const { return shown_; }

private:
    QVBoxLayout* column_;
    int rowHeight_;
    int maxHeight_;
    RowMaker makeRow_;
    Picked picked_;
    QStringList shown_;
};

// A filled field: outline in the border colour, blue while focused.
struct FieldLook {
    QColor fill;
    QColor text;
    int height = 40;
    QColor placeholder; // invalid: the platform's hint colour
};
void styleField(QLineEdit* edit, const FieldLook& look);

// A field under its caption in the secondary text colour; `*edit` is set to the field.
QWidget* labelledField(const QString& label, const QString& hint, const FieldLook& look,
                       QLineEdit** edit, QWidget* parent);

// The magnifier at the start of the symbol field.
void addSearchIcon(QLineEdit* edit);

// One quick volume: the chip's text and what it writes into the volume field.
struct QuickVolume {
    QString label;
    QString value;
};
// A row of chips, one a quick volume, each carrying its value as "value"; a press hands the
// value to `picked`.
QList<QAbstractButton*> volumeChips(const QList<QuickVolume>& volumes, int padding, bool sheetMarks,
                                    QHBoxLayout* row, QWidget* parent,
                                    const std::function<void(const QString&)>& picked);
// Marks the chip whose value is `volume`, and no other.
void markChips(const QList<QAbstractButton*>& chips, const QString& volume);

// The pressed one of the action buttons: the only one that spins while the order is out.
void markPressed(const QList<QAbstractButton*>& buttons, QAbstractButton* pressed);
// While busy every button is disabled and the pressed one spins (`spin` shows or hides a
// button's spinner); once the answer is in no button counts as pressed.
void showBusy(const QList<QAbstractButton*>& buttons, bool busy,
              const std::function<void(QAbstractButton*, bool spinning)>& spin);

} // namespace order_sheet_kit
