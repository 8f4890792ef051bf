#include "screens/profile/profile_screen.h"

ProfileScreen::ProfileScreen(QWidget* parent)
    : PlaceholderPage(QStringLiteral("Profile"), parent) {}
