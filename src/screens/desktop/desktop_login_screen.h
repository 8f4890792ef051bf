#pragma once

// The desktop sign-in page (a stand-in until the sign-in form lands).

#include "screens/sign_in_placeholder.h"

class DesktopLoginScreen : public SignInPlaceholder {
    Q_OBJECT
public:
    explicit DesktopLoginScreen(QWidget* parent = nullptr);
};
