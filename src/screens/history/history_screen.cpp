#include "screens/history/history_screen.h"

HistoryScreen::HistoryScreen(QWidget* parent)
    : PlaceholderPage(QStringLiteral("History"), parent) {}
