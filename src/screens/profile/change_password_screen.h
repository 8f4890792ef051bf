#pragma once

// The password change of the phone layout: the old password, the new one and the new one again.
// The new password must match its confirmation and have at least 6 characters, counted exactly
// as typed (nothing is trimmed); then the old and the new password go to the back end with the
// user's id, and the page closes once the back end has taken the change. Passwords stay in the
// fields only: nothing is stored or logged.

#include <QCoro/QCoroTask>
#include <QWidget>

class QLineEdit;

namespace ui_kit {
class PageHeader;
class SpinnerButton;
} // namespace ui_kit

namespace change_password {
class PasswordField;
}

class ChangePasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChangePasswordScreen(QWidget* parent = nullptr);
    ~ChangePasswordScreen() override;

    bool isSubmitting() const { return submitting_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void retranslate();
    void setSubmitting(bool submitting);
    void showChanged();
    // A change whose answer did not come: said so until the back end answers for its attempt.
    void followUnknown(const QByteArray& attempt);
    // Started by the button and awaited by nobody: catches everything itself.
    QCoro::Task<> submit();

    bool submitting_ = false;
    // The attempt whose end the page waits to tell.
    QByteArray followed_;
    ui_kit::PageHeader* titleBar_ = nullptr;
    change_password::PasswordField* oldPassword_ = nullptr;
    change_password::PasswordField* newPassword_ = nullptr;
    change_password::PasswordField* confirmPassword_ = nullptr;
    ui_kit::SpinnerButton* button_ = nullptr;
};
