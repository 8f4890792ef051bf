#pragma once

// The phone-style sign-in page (a stand-in until the sign-in form lands).

#include "screens/sign_in_placeholder.h"

class LoginScreen : public SignInPlaceholder {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget* parent = nullptr);
};
