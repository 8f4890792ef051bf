#pragma once

// A plain-text label whose colour is a slot of the theme in force (at an optional opacity), so
// it follows theme changes without its page doing anything.

#include "app/app_colors.h"

#include <QLabel>

#include <functional>

class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    using ColorOf = std::function<QColor(const AppColors&)>;

    ThemedLabel(const QString& text, ColorOf color, const QFont& font, QWidget* parent = nullptr);

    void setColor(ColorOf color);

private:
    void refresh();
    ColorOf color_;
};
