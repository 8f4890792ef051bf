#pragma once

// The password reset page, in three steps: the account's e-mail address, to which the back end
// mails a 6-digit code; the code; the new password, sent together with the code. A new code can
// be asked for once a minute. When the password has been changed the page closes itself and the
// user signs in on the page below. Titles, hints and button labels follow the interface
// language; the notices and check messages are fixed English.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class ThemedLabel;

namespace auth_ui {
class ActionButton;
class IconView;
class InputField;
class SpanText;
class TextLink;
} // namespace auth_ui

class ForgotPasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPasswordScreen(QWidget* parent = nullptr);
    ~ForgotPasswordScreen() override;

    // 0 e-mail, 1 code, 2 new password.
    int step() const { return step_; }
    // Whole seconds until a new code can be asked for; 0 when it can.
    int countdown() const { return countdown_; }

    static constexpr int resendSeconds = 60;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    class StepBars;
    class CheckRow;

    QWidget* buildEmailStep();
    QWidget* buildCodeStep();
    QWidget* buildPasswordStep();

    void retranslate();
    void showStep(int step);
    void goBack();
    void setLoading(bool loading);
    void refreshResendLink();
    void refreshCheckRows();
    // A notice on the success colour, or on the negative one for an error; nothing once the
    // page has gone.
    void snack(const QString& text, bool error = false);

    // The actions. Nobody awaits them: each catches everything itself.
    QCoro::Task<> requestCode();
    void verifyCode();
    QCoro::Task<> resendCode();
    void startResendTimer();
    void tick();
    QCoro::Task<> resetPassword();

    int step_ = 0;
    bool loading_ = false;
    QString sentTo_; // the address the last code went to
    int countdown_ = 0;
    QPointer<QObject> timer_;
    quint64 timerGeneration_ = 0;

    StepBars* bars_ = nullptr;
    QWidget* steps_[3] = {};

    auth_ui::IconView* stepIcons_[3] = {};
    ThemedLabel* emailTitle_ = nullptr;
    auth_ui::SpanText* emailText_ = nullptr;
    auth_ui::InputField* email_ = nullptr;
    auth_ui::ActionButton* sendButton_ = nullptr;

    ThemedLabel* codeTitle_ = nullptr;
    auth_ui::SpanText* codeText_ = nullptr;
    auth_ui::InputField* code_ = nullptr;
    auth_ui::TextLink* resendLink_ = nullptr;
    auth_ui::ActionButton* verifyButton_ = nullptr;
    ThemedLabel* expires_ = nullptr;

    ThemedLabel* passwordTitle_ = nullptr;
    ThemedLabel* passwordText_ = nullptr;
    auth_ui::InputField* newPassword_ = nullptr;
    auth_ui::InputField* confirm_ = nullptr;
    CheckRow* lengthRow_ = nullptr;
    CheckRow* matchRow_ = nullptr;
    auth_ui::ActionButton* resetButton_ = nullptr;
};
