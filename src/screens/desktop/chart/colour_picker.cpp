/*
 * Shows a dialog for choosing a colour from a fixed set of swatches or by typing a hex value, and
 * reports the choice through a callback. Swatch clicks and typed text both go through setColor,
 * which keeps the current colour, the preview and the swatch marks in agreement. Apply stores the
 * current colour as the result and dismisses the overlay; the callback runs once the overlay
 * reports that it has closed. Closing without Apply leaves the result empty, which the callback
 * receives as no colour.
 */
#include "screens/desktop/chart/colour_picker.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "screens/desktop/chart/chart_overlay.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace chart {

namespace {

constexpr int kPickerWidth = 380;

QColor swatchHairline() {
    return QColor(0, 0, 0, 66); // black at 26 %
}

// The square of the colour chosen so far.
class ColorPreview : public QWidget {
public:
    ColorPreview(QRgb color, QWidget* parent)
        : QWidget(parent)
        , color_(color) {
        setFixedSize(22, 22);
    }
    void setColor(QRgb color) {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(swatchHairline(), 0.6));
        p.setBrush(QColor::fromRgba(color_));
        // Inset by half the 0.6 px pen, so the outline is not cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3), 4, 4);
    }

private:
    QRgb color_;
};

} // namespace

QString ColorPickerDialog::toHex(QRgb color) {
    // Padded to eight digits so that a low alpha keeps its place: 0x00FF0000 gives "#00FF0000",
    // not a six-digit text that would read back as opaque.
    return QStringLiteral("#%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<QRgb> ColorPickerDialog::parseHex(QStringView text) {
    QString digits = text.trimmed().toString();
    digits.remove(QLatin1Char('#'));
    // Six digits carry no alpha and are taken as opaque: "FF6B6B" becomes "FFFF6B6B".
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    if (digits.size() != 8)
        return std::nullopt;
    // Checked by hand because toUInt alone is more lenient: in base 16 it would also accept an
    // eight-character text such as "0x123456" or one with a leading sign.
    const auto isHexDigit = [](QChar ch) {
        const char16_t u = ch.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    };
    if (!std::all_of(digits.cbegin(), digits.cend(), isHexDigit))
        return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QRgb(value);
}

const QList<QRgb>& ColorPickerDialog::swatchColors() {
    // Built on the first call and kept, so the returned reference stays valid. The swatches appear
    // in this order.
    static const QList<QRgb> colors{
        0xFF000000, 0xFF1A1A1A, 0xFF333333, 0xFF555555, 0xFF777777, 0xFF9B9B9B, 0xFFBDBDBD,
        0xFFE0E0E0, 0xFFFFFFFF, 0xFFFFEBEE, 0xFFE74C3C, 0xFFD64545, 0xFFE91E63, 0xFFD81B60,
        0xFFFF5A6B, 0xFFFF6B6B, 0xFFFF8A65, 0xFFFFB74D, 0xFFFFD93D, 0xFFFFCA28, 0xFF9CCC65,
        0xFF66BB6A, 0xFF2EBD85, 0xFF3DDC97, 0xFF089981, 0xFF26C6DA, 0xFF4DD0E1, 0xFF42A5F5,
        0xFF4F8DFD, 0xFF5B4BD6, 0xFF6C5CE7, 0xFFAB47BC, 0xFFCE93D8, 0xFF050505, 0xFF0B132B,
        0xFF0E1014, 0xFF101A36, 0xFF1F2127, 0xFF1C2742, 0xFFE3E5E8};
    return colors;
}

ColorPickerDialog* ColorPickerDialog::open(QWidget* context, const QColor& initial,
                                           const QString& title, OnResult onResult) {
    auto* dialog = new ColorPickerDialog(initial.rgba(), title);
    auto* overlay = new ChartOverlay(
        context, dialog, {ChartOverlay::Placement::centred, kPickerWidth, kEditorBarrierOpacity});
    // The handler reads the result out of the dialog, so the dialog must still exist when closed
    // is emitted. No callback is made when the widget the picker was opened for has gone.
    connect(overlay, &ChartOverlay::closed, overlay,
            [overlay, dialog, onResult = std::move(onResult)] {
                if (!onResult || !overlay->contextAlive())
                    return;
                if (dialog->result_)
                    onResult(QColor::fromRgba(*dialog->result_));
                else
                    onResult(std::nullopt);
            });
    return dialog;
}

ColorPickerDialog::ColorPickerDialog(QRgb initial, const QString& title)
    : color_(initial) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 12);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    auto* preview = new ColorPreview(initial, this);
    preview_ = preview;
    header->addWidget(preview);
    header->addWidget(new ThemedLabel(
        title, [](const AppColors& c) { return c.textPrimary; }, AppTheme::font(14, QFont::Bold),
        this));
    header->addStretch(1);
    column->addLayout(header);
    column->addSpacing(12);

    auto* grid = new QWidget(this);
    auto* wrap = new WrapLayout(6, 6, grid);
    const ChartSwatch::Look look{24,
                                 4,
                                 [](const AppColors& c) { return c.accent; },
                                 2,
                                 [](const AppColors&) { return swatchHairline(); },
                                 0.6};
    for (QRgb color : swatchColors()) {
        auto* swatch = new ChartSwatch(color, look, grid);
        wrap->addWidget(swatch);
        swatches_.append(swatch);
        // Rewrites the hex field as well, replacing whatever was typed.
        connect(swatch, &QAbstractButton::clicked, this, [this, color] { setColor(color, true); });
    }
    column->addWidget(grid);
    column->addSpacing(12);

    column->addWidget(new ThemedLabel(
        QStringLiteral("Hex: #FF6B6B or #FFFF6B6B (AARRGGBB)"),
        [](const AppColors& c) { return c.textSecondary; }, AppTheme::font(11), this));
    column->addSpacing(6);
    auto* field = new ChartTextField(toHex(initial), 13, this);
    hex_ = field->edit();
    column->addWidget(field);
    // The text stays as typed; the colour follows whenever the text reads as one.
    connect(hex_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Text that does not parse leaves the last readable colour in place, and Apply would
        // return that one. Typing "#80FF6B6B" passes through "#80FF6B", which is briefly shown as
        // an opaque colour; the seventh digit changes nothing and the eighth gives the intended
        // one.
        if (const auto parsed = parseHex(text))
            setColor(*parsed, false);
    });
    column->addSpacing(12);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(6);
    actions->addStretch(1);
    auto* cancel = new ChartTextButton(
        QStringLiteral("Cancel"), [](const AppColors& c) { return c.textSecondary; }, this);
    auto* apply = new ChartTextButton(
        QStringLiteral("Apply"), [](const AppColors& c) { return c.accent; }, this);
    apply->setStyle(ChartTextButton::Style::filled);
    actions->addWidget(cancel);
    actions->addWidget(apply);
    column->addLayout(actions);
    cancel_ = cancel;
    apply_ = apply;
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        if (ChartOverlay* o = overlay())
            o->dismiss();
    });
    connect(apply, &QAbstractButton::clicked, this, [this] {
        ChartOverlay* o = overlay();
        // Once dismissal has begun, a further click must not change the result.
        if (!o || o->isDismissed())
            return;
        // Stored before dismissing, because the closed handler reads it to tell Apply from Cancel.
        result_ = color_;
        o->dismiss();
    });
    // Runs last, since it needs the preview and the swatches in place. It marks the swatch equal
    // to the initial colour; the field already holds the text.
    setColor(initial, false);
}

void ColorPickerDialog::setColor(QRgb color, bool rewriteText) {
    color_ = color;
    // The cast holds because the constructor stores nothing but a ColorPreview in this member; the
    // swatch list likewise holds only ChartSwatch objects.
    static_cast<ColorPreview*>(preview_)->setColor(color);
    for (QAbstractButton* b : swatches_) {
        auto* swatch = static_cast<ChartSwatch*>(b);
        // Compares alpha too, so 0x80FF6B6B marks no swatch although 0xFFFF6B6B is among them.
        swatch->setSelected(swatch->color() == color);
    }
    // Skipped while the user types: rewriting would expand six digits to eight and move the cursor
    // in mid-entry.
    if (rewriteText)
        hex_->setText(toHex(color));
}

ChartOverlay* ColorPickerDialog::overlay() const {
    // Looked up at each call instead of being stored; the callers check for null.
    return ChartOverlay::of(this);
}

} // namespace chart
