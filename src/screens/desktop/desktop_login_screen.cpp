#include "screens/desktop/desktop_login_screen.h"

DesktopLoginScreen::DesktopLoginScreen(QWidget* parent)
    : SignInPlaceholder(QStringLiteral("Sign In"), true, parent) {}
