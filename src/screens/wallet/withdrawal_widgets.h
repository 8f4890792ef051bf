#pragma once

// The small painted pieces that the whitelist page and the withdrawal flow share: a text button
// with an icon, the status chip of an address, a tinted notice, the themed drop-down and an
// outlined text field with an optional button at its end.

#include "screens/wallet/wallet_icons.h"
#include "widgets/theme_color.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

class QLineEdit;
class ThemedLabel;

namespace wallet {

// A flat button: an icon and its text in one colour, a faint tint of it while pressed.
class TextIconButton : public QAbstractButton {
public:
    TextIconButton(Glyph glyph, const QString& text, ui_kit::ColorOf color, bool bold,
                   QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Glyph glyph_;
    ui_kit::ColorOf color_;
};

// A square button without a frame showing one icon in its middle.
class GlyphButton : public QAbstractButton {
public:
    GlyphButton(Glyph glyph, int iconSize, int size, ui_kit::ColorOf color, QWidget* parent);
    void setColor(ui_kit::ColorOf color) {
        color_ = std::move(color);
        update();
    }
    QColor color() const { return color_(AppColors::current()); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Glyph glyph_;
    int iconSize_;
    ui_kit::ColorOf color_;
};

// The icon and label of a state in its colour, bold, on a 15 % tint with a 40 % outline.
class StatusChip : public QWidget {
public:
    StatusChip(Glyph glyph, const QString& text, ui_kit::ColorOf color, QWidget* parent);
    QString text() const { return text_; }
    QColor color() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Glyph glyph_;
    QString text_;
    ui_kit::ColorOf color_;
};

// A short text in a colour of the theme on a faint pill of that colour (an account kind's code,
// a transaction's status).
class TintBadge : public QLabel {
public:
    TintBadge(const QString& text, ui_kit::ColorOf color, const QFont& font, QWidget* parent);
    QColor color() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ui_kit::ColorOf color_;
};

// A box tinted (and outlined) in one colour with an icon and a wrapped text.
QWidget* tintedNotice(Glyph glyph, const QString& text, ui_kit::ColorOf color,
                      ui_kit::ColorOf textColor, qreal fillOpacity, qreal outlineOpacity,
                      QWidget* parent);

// A drop-down filled with the input colour, outlined, with a chevron of its own.
class ThemedComboBox : public QComboBox {
public:
    explicit ThemedComboBox(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
};

// A text input on a painted box (input fill, input border, accent while focused), with an
// optional widget (a button) at its end.
class OutlinedField : public QWidget {
public:
    OutlinedField(QLineEdit* edit, QWidget* trailing, QWidget* parent);
    QLineEdit* edit() const { return edit_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
};

// The monospace font of addresses.
QFont monospaceFont(int px, QFont::Weight weight = QFont::Normal);

} // namespace wallet
