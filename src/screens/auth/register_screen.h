#pragma once

// The registration page, opened from the phone-style sign-in page only: name, e-mail, optional
// phone number, country, optional referral code and password with its confirmation, and the
// acceptance of the terms. A referral link on the clipboard when the page opens fills the
// referral code. On success the new session is stored and the page closes itself over the
// signed-in home.

#include <QCoro/QCoroTask>
#include <QWidget>

class ThemedLabel;

namespace auth_ui {
class ActionButton;
class InputField;
class SpanText;
class TermsBox;
class TextLink;
} // namespace auth_ui

class RegisterScreen : public QWidget {
    Q_OBJECT
public:
    explicit RegisterScreen(QWidget* parent = nullptr);
    ~RegisterScreen() override;

    // The referral code a clipboard text carries, upper-cased; empty when it carries none. The
    // text must name the brand or hold "/ref/", "ref=" or "referralCode=" (in any case), and the
    // code is the 4 to 16 letters and digits after "/ref/", "?ref=" / "&ref=" or
    // "?referralCode=" / "&referralCode=", tried in that order.
    static QString referralCodeIn(const QString& clipboardText);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void retranslate();
    void checkClipboardForReferralCode();
    void startSubmit();
    // Runs the checks, registers and closes the page or reports the refusal. Nobody awaits it:
    // it catches everything itself.
    QCoro::Task<> submit();

    ThemedLabel* title_ = nullptr;
    ThemedLabel* subtitle_ = nullptr;
    auth_ui::InputField* firstName_ = nullptr;
    auth_ui::InputField* lastName_ = nullptr;
    auth_ui::InputField* email_ = nullptr;
    auth_ui::InputField* phone_ = nullptr;
    auth_ui::InputField* country_ = nullptr;
    auth_ui::InputField* referral_ = nullptr;
    auth_ui::InputField* password_ = nullptr;
    auth_ui::InputField* confirm_ = nullptr;
    auth_ui::TermsBox* terms_ = nullptr;
    auth_ui::SpanText* termsText_ = nullptr;
    auth_ui::ActionButton* button_ = nullptr;
    ThemedLabel* alreadyAccount_ = nullptr;
    auth_ui::TextLink* signIn_ = nullptr;
    bool clipboardChecked_ = false;
};
