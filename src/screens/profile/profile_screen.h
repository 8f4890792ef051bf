#pragma once

// The profile tab of the phone layout (a stand-in until the page lands).

#include "screens/placeholder_page.h"

class ProfileScreen : public PlaceholderPage {
    Q_OBJECT
public:
    explicit ProfileScreen(QWidget* parent = nullptr);
};
