#pragma once

// The order ticket's inputs: quick volumes, the volume row, and price fields with minus and plus
// buttons that move a price by the symbol's step. They belong to the ticket alone (the header is
// separate so that each can be shown and driven on its own). They hold no order data: the
// ticket owns the volume and the price texts and hears of every change through callbacks; the
// inputs own only their focus and, for the volume row, the text of the volume field.

#include <QAbstractButton>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;

namespace ticket {

// A frameless line edit for the ticket's fields: the typed-number filter (ui_kit), the number
// keyboard, centred text in the theme's colours.
QLineEdit* makeDecimalEdit(QWidget* parent);

// A price text that outlives the fields showing it: hiding the entry field or unchecking a
// box keeps the text. Every change is announced once.
class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(QObject* parent = nullptr)
        : QObject(parent) {}
    const QString& text() const { return text_; }
    void setText(const QString& text);
    void clear() { setText(QString()); }

signals:
    void textChanged(const QString& text);

private:
    QString text_;
};

// Six chips of equal width for the volumes 0.01 to 5.0; the chip of the current volume is marked.
class QuickVolumeRow : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<double, 6> volumes{0.01, 0.05, 0.1, 0.5, 1.0, 5.0};

    QuickVolumeRow(std::function<void(double)> onPick, QWidget* parent = nullptr);
    void setVolume(double volume);
    double volume() const { return volume_; }
    // The index of the marked chip, or -1.
    int selectedIndex() const;
    QAbstractButton* chip(int index) const { return chips_[size_t(index)]; }

private:
    std::function<void(double)> onPick_;
    std::array<QAbstractButton*, 6> chips_{};
    double volume_ = 0;
};

// The outline around a value field: accent while the field has the focus, the input border
// otherwise.
class ValueFieldFrame : public QWidget {
public:
    ValueFieldFrame(int width, QLineEdit* child, QWidget* parent = nullptr);
    bool isFocused() const;
    // Outlined in the failure colour while the text is no value of the field.
    void setInvalid(bool invalid);
    bool isInvalid() const { return invalid_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* child_;
    bool invalid_ = false;
};

// "Volume", then minus, the volume field and plus. The buttons hand ±0.01 to `onStep`. Every edit
// of the field, Enter, leaving it, and the ticket before it sends an order hand a typed volume
// above 0, as typed, to `onChanged`, so that the figures beside it and the order carry the volume
// on show; a text that is no volume marks the field invalid and emits rejected().
class VolumeRow : public QWidget {
    Q_OBJECT
public:
    VolumeRow(double volume, std::function<void(double)> onChanged,
              std::function<void(double)> onStep, QWidget* parent = nullptr);

    // The ticket's volume after a change: a different one replaces the field's text, an equal
    // one leaves a typed volume (but replaces a text that is no volume).
    void setVolume(double volume);

    // Takes the field's text as the volume: the volume handed to `onChanged`, or nothing (and
    // rejected()) when the text is not a volume above 0.
    std::optional<double> commit();
    // The field's text read as a volume above 0; nothing when it is none.
    std::optional<double> typedVolume() const;
    bool isMarkedInvalid() const { return frame_->isInvalid(); }

    QLineEdit* field() const { return ctrl_; }
    QAbstractButton* minusButton() const { return minus_; }
    QAbstractButton* plusButton() const { return plus_; }

signals:
    void rejected();
    void accepted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* stepBtn(const QString& label, std::function<void()> onTap);

    std::function<void(double)> onChanged_;
    std::function<void(double)> onStep_;
    double volume_;
    QLineEdit* ctrl_;
    ValueFieldFrame* frame_;
    QAbstractButton* minus_;
    QAbstractButton* plus_;
};

// One half-rounded end of a price field: its outer corners curved, outlined on top, bottom and
// the outer edge in the field's focus line; greyed and inert while disabled.
class StepBtn : public QAbstractButton {
public:
    enum class Side { left, right };
    StepBtn(const QString& label, Side side, std::function<void()> onTap, QWidget* parent);
    void setFocusLine(bool focused);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    Side side_;
    bool focused_ = false;
    bool hovered_ = false;
};

// Minus, the price input and plus, read as one control. The buttons move the price by the
// symbol's step; disabled, the input is read-only, the control greyed and the buttons inert.
class PriceStepperField : public QWidget {
    Q_OBJECT
public:
    PriceStepperField(TextController* controller, const QString& symbol, bool enabled,
                      const QString& hint, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol) { symbol_ = symbol; }
    void setFieldEnabled(bool enabled);
    bool isFieldEnabled() const { return enabled_; }
    // -1 for the minus button, +1 for the plus button.
    void bump(int direction);

    QLineEdit* input() const { return input_; }
    StepBtn* minusButton() const { return minus_; }
    StepBtn* plusButton() const { return plus_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshLook();

    TextController* controller_;
    QString symbol_;
    bool enabled_;
    QLineEdit* input_;
    StepBtn* minus_;
    StepBtn* plus_;
};

// A check box, its label in a 74 px column and a price field: the optional stop-loss and
// take-profit. Unchecked, the field keeps its text but is greyed and its buttons do nothing.
class OptionalField : public QWidget {
    Q_OBJECT
public:
    OptionalField(const QString& label, bool enabled, TextController* controller,
                  std::function<void(bool)> onToggle, const QString& symbol,
                  QWidget* parent = nullptr);
    void setChecked(bool enabled);
    void setSymbol(const QString& symbol);
    QAbstractButton* checkBox() const { return check_; }
    PriceStepperField* field() const { return field_; }

private:
    QAbstractButton* check_;
    QLabel* label_;
    PriceStepperField* field_;
    bool enabled_;
};

// The entry price of a limit or stop order: a 30 px space in place of the check box, so that its
// label lines up with the stop-loss and take-profit labels, and an always enabled price field.
class EntryPriceField : public QWidget {
    Q_OBJECT
public:
    EntryPriceField(const QString& label, TextController* controller, const QString& symbol,
                    QWidget* parent = nullptr);
    void setLabel(const QString& label);
    void setSymbol(const QString& symbol);
    PriceStepperField* field() const { return field_; }

private:
    QLabel* label_;
    PriceStepperField* field_;
};

// Layout constants shared by the inputs and the ticket.
inline constexpr int checkColumn = 30; // the check box with its gap
inline constexpr int labelColumn = 74;
inline constexpr int rowHeight = 32;

} // namespace ticket
