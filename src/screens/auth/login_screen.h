#pragma once

// The phone-style sign-in page: e-mail and password, a link to the password reset page and one
// to the registration page, which is reachable from here only. Its texts follow the interface
// language; the check messages and the failure notice are fixed English.

#include <QCoro/QCoroTask>
#include <QWidget>

class ThemedLabel;

namespace auth_ui {
class ActionButton;
class InputField;
class TextLink;
} // namespace auth_ui

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget* parent = nullptr);
    ~LoginScreen() override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void retranslate();
    void setLoading(bool loading);
    void startSubmit();
    // Runs the checks, signs in and reports a refusal. Nobody awaits it: it catches everything
    // itself.
    QCoro::Task<> submit();
    void openPasswordReset();
    void openRegistration();

    ThemedLabel* title_ = nullptr;
    ThemedLabel* subtitle_ = nullptr;
    auth_ui::InputField* email_ = nullptr;
    auth_ui::InputField* password_ = nullptr;
    auth_ui::TextLink* forgot_ = nullptr;
    auth_ui::ActionButton* button_ = nullptr;
    ThemedLabel* noAccount_ = nullptr;
    auth_ui::TextLink* signUp_ = nullptr;
};
