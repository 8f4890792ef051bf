#include "screens/chart/chart_screen.h"

#include "app/app_theme.h"
#include "widgets/themed_label.h"

#include <QVBoxLayout>

ChartScreen::ChartScreen(const QString& symbol, bool, QWidget* parent)
    : PlaceholderPage(QStringLiteral("Chart"), parent)
    , symbol_(symbol) {
    symbolLabel_ = new ThemedLabel(
        symbol, [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(24, QFont::Bold, 1), this);
    symbolLabel_->setObjectName(QStringLiteral("chartSymbol"));
    symbolLabel_->setAlignment(Qt::AlignCenter);
    body()->addStretch(1);
    body()->addWidget(symbolLabel_);
    body()->addStretch(1);
}

void ChartScreen::setSymbol(const QString& symbol) {
    if (symbol == symbol_)
        return;
    symbol_ = symbol;
    symbolLabel_->setText(symbol);
}
