#pragma once

// The page stack of the application root: the home page (AuthWrapper) at the bottom and pages
// pushed over it. Pages reach it through Navigator::of(this).

#include <QStackedWidget>

class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* home, QWidget* parent = nullptr);

    // The navigator that shows `widget` (nullptr outside the application root).
    static Navigator* of(const QWidget* widget);

    // Shows `page` over the current one; the navigator owns it.
    void push(QWidget* page);
    // Closes the top page; false when only the home page is left.
    bool pop();
    // Closes every pushed page, so that the home page decides what shows (sign-in or home).
    void popToRoot();

    int depth() const { return count(); }

    // Going "to the sign-in page": the home page shows it whenever no session exists.
    static void goToLogin(const QWidget* context);
};
