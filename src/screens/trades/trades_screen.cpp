#include "screens/trades/trades_screen.h"

TradesScreen::TradesScreen(QWidget* parent)
    : PlaceholderPage(QStringLiteral("Trades"), parent) {}
