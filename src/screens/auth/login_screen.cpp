#include "screens/auth/login_screen.h"

LoginScreen::LoginScreen(QWidget* parent)
    : SignInPlaceholder(QStringLiteral("Sign In"), false, parent) {}
