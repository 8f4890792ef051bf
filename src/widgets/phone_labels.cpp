/*
 * Small helpers for labels: one builds a label, one recolours it through its palette, and one
 * picks a tone's colour from the AppColors current at the time of the call.
 */
#include "widgets/phone_labels.h"

#include "app/app_colors.h"

#include <QLabel>

namespace ui_kit {

QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Without this QLabel guesses the format and could render text containing tags as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

void setLabelColour(QLabel* label, const QColor& colour) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

QColor toneColour(Tone tone, double secondaryOpacity) {
    const AppColors& c = AppColors::current();
    switch (tone) {
    case Tone::positive:
        return c.positive;
    case Tone::negative:
        return c.negative;
    case Tone::secondary:
        break;
    }
    return secondaryOpacity < 1.0 ? withOpacity(c.textSecondary, secondaryOpacity)
                                  : c.textSecondary;
}

} // namespace ui_kit
