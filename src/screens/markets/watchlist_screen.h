#pragma once

// The markets tab of the phone layout (a stand-in list of symbols until the quote list lands).

#include "screens/placeholder_page.h"

#include <functional>

class WatchlistScreen : public PlaceholderPage {
    Q_OBJECT
public:
    using SymbolTap = std::function<void(const QString&)>;

    explicit WatchlistScreen(SymbolTap onSymbolTap, QWidget* parent = nullptr);

private:
    SymbolTap onSymbolTap_;
};
