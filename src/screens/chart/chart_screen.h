#pragma once

// The chart tab of the phone layout (a stand-in showing the symbol until the chart lands).

#include "screens/placeholder_page.h"

class ThemedLabel;

class ChartScreen : public PlaceholderPage {
    Q_OBJECT
public:
    // `unused` is part of how the tab is made and is not read.
    explicit ChartScreen(const QString& symbol, bool unused = false, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    // Shows another symbol (the markets tab chose it).
    void setSymbol(const QString& symbol);

private:
    QString symbol_;
    ThemedLabel* symbolLabel_;
};
