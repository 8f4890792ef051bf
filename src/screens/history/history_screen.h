#pragma once

// The history tab of the phone layout (a stand-in until the page lands).

#include "screens/placeholder_page.h"

class HistoryScreen : public PlaceholderPage {
    Q_OBJECT
public:
    explicit HistoryScreen(QWidget* parent = nullptr);
};
