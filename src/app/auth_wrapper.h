#pragma once

// The home page of the application root: the splash page while the stored session is read, the
// signed-in MainScreen while a session exists, otherwise the sign-in page. Re-evaluated on every
// change of the session state; the page is only rebuilt when the choice changes.

#include <QWidget>

class AuthWrapper : public QWidget {
    Q_OBJECT
public:
    enum class Page { none, splash, main, login };

    explicit AuthWrapper(QWidget* parent = nullptr);

    Page page() const { return page_; }
    QWidget* currentPage() const { return current_; }

private:
    void showPage(Page page);
    Page page_ = Page::none;
    QWidget* current_ = nullptr;
};
