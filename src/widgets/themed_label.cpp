/*
 * Keeps a label's text colour in step with the theme: construction, setColor() and the theme's
 * changed signal all run refresh(), which calls the stored colour function and writes the result
 * into the palette.
 */
#include "widgets/themed_label.h"

#include "app/app_theme.h"

ThemedLabel::ThemedLabel(const QString& text, ColorOf color, const QFont& font, QWidget* parent)
    : QLabel(text, parent)
    , color_(std::move(color)) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    connect(&AppTheme::instance(), &AppTheme::changed, this, &ThemedLabel::refresh);
    refresh();
}

void ThemedLabel::setColor(ColorOf color) {
    color_ = std::move(color);
    refresh();
}

void ThemedLabel::refresh() {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color_ ? color_(AppColors::current()) : QColor());
    setPalette(pal);
}
