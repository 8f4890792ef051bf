#pragma once

// The trades tab of the phone layout (a stand-in until the page lands).

#include "screens/placeholder_page.h"

class TradesScreen : public PlaceholderPage {
    Q_OBJECT
public:
    explicit TradesScreen(QWidget* parent = nullptr);
};
