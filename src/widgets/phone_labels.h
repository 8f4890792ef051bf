#pragma once

// Label helpers the phone tabs share: a plain-text label in a given font, a label's text colour,
// and the theme colour a figure takes by its tone.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace ui_kit {

// How a figure reads: in the secondary text colour, as a gain or as a loss.
enum class Tone { secondary, positive, negative };

// A label that shows `text` as plain text (outside text never reads as markup).
QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent);
void setLabelColour(QLabel* label, const QColor& colour);
// The theme's colour of `tone`; the secondary text colour at `secondaryOpacity`.
QColor toneColour(Tone tone, double secondaryOpacity = 1.0);

} // namespace ui_kit
