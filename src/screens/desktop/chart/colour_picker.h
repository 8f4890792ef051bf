#pragma once

// The colour picker of the chart settings panel: 40 swatches and a hex field, "Cancel" and
// "Apply", centred over the application window.

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLineEdit;

namespace ui_kit {
class DialogSurface;
}

namespace chart {

using ChartOverlay = ui_kit::DialogSurface;

class ColorPickerDialog : public QWidget {
    Q_OBJECT
public:
    using OnResult = std::function<void(std::optional<QColor>)>;

    // Opens the picker on `initial` over `context`'s window. Once it has closed, `onResult` gets
    // the chosen colour when "Apply" closed it, or nothing when it was closed otherwise (Cancel,
    // Escape, a click outside). It does not run after `context` has gone.
    static ColorPickerDialog* open(QWidget* context, const QColor& initial, const QString& title,
                                   OnResult onResult);

    // "#" and the 32-bit ARGB value in eight upper-case hexadecimal digits, alpha first.
    static QString toHex(QRgb color);
    // The text trimmed, without any "#": six digits RRGGBB (opaque) or eight digits AARRGGBB,
    // either case; anything else gives nothing.
    static std::optional<QRgb> parseHex(QStringView text);
    // The 40 colours offered.
    static const QList<QRgb>& swatchColors();

    // The colour chosen so far.
    QRgb color() const { return color_; }
    QLineEdit* hexField() const { return hex_; }
    QList<QAbstractButton*> swatches() const { return swatches_; }
    QAbstractButton* applyButton() const { return apply_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    ChartOverlay* overlay() const;

private:
    ColorPickerDialog(QRgb initial, const QString& title);
    void setColor(QRgb color, bool rewriteText);

    QRgb color_;
    std::optional<QRgb> result_;
    QWidget* preview_ = nullptr;
    QLineEdit* hex_ = nullptr;
    QList<QAbstractButton*> swatches_;
    QAbstractButton* apply_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
};

} // namespace chart
