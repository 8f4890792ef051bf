/*
 * Watches the session state and swaps the one page filling this widget to match. Each state change
 * picks a page, and showPage builds it and retires the previous one.
 */
#include "app/auth_wrapper.h"

#include "app/main_screen.h"
#include "app/splash_screen.h"
#include "app/startup.h"
#include "providers/auth_provider.h"
#include "screens/auth/desktop_login_screen.h"
#include "screens/auth/login_screen.h"

#include <QVBoxLayout>

AuthWrapper::AuthWrapper(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    state::ProviderScope::current().watch(authProvider, this, [this](const AuthState& s) {
        // Tested first, so the splash stays up during initialisation even if a session is already
        // present.
        if (s.isInitializing)
            showPage(Page::splash);
        else if (s.hasSession())
            showPage(Page::main);
        else
            showPage(Page::login);
    });
}

void AuthWrapper::showPage(Page page) {
    // Session changes that lead to the same page stop here, so the page keeps its state.
    if (page == page_)
        return;
    page_ = page;
    QWidget* next = nullptr;
    switch (page) {
    case Page::splash:
        next = new SplashScreen(this);
        break;
    case Page::main:
        next = new MainScreen(this);
        break;
    case Page::login:
        next = app::isDesktop ? static_cast<QWidget*>(new DesktopLoginScreen(this))
                              : static_cast<QWidget*>(new LoginScreen(this));
        break;
    case Page::none:
        break;
    }
    if (current_) {
        layout()->removeWidget(current_);
        current_->hide();
        // Deleted later, not at once, since the change may have been set off from code of the old
        // page that is still running.
        current_->deleteLater();
    }
    current_ = next;
    if (next)
        layout()->addWidget(next);
}
