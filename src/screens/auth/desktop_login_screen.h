#pragma once

// The sign-in page of the desktop application: e-mail and password, a remember-me box that
// decides whether the stored session survives the next start ("desktop_remember_session"), and
// a link to the password reset page. New users are sent to the mobile app: the page offers no
// registration. Every text is fixed English.
//
// Wide bodies (880 px or more) show the brand panel beside the form; narrower ones one centred
// column with a compact header above the form.

#include <QCoro/QCoroTask>
#include <QWidget>

class QStackedLayout;
class QVBoxLayout;

namespace ui_kit {
class SpinnerButton;
}

class DesktopLoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit DesktopLoginScreen(QWidget* parent = nullptr);
    ~DesktopLoginScreen() override;

    bool isWideLayout() const { return wide_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    class FormInput;

    // The sign-in form; the brand panel, header, feature lines, captions and input look are
    // helpers of the implementation file.
    QWidget* formCard();

    void applyLayout(bool wide);
    void setLoading(bool loading);
    void startSubmit();
    // Runs the checks, signs in, stores the remember flag and reports a refusal. Nobody awaits
    // it: it catches everything itself.
    QCoro::Task<> submit();
    void openPasswordReset();

    QStackedLayout* stack_ = nullptr;
    QWidget* wideBody_ = nullptr;
    QWidget* narrowBody_ = nullptr;
    QVBoxLayout* wideHolder_ = nullptr;
    QVBoxLayout* narrowHolder_ = nullptr;
    QWidget* form_ = nullptr;
    FormInput* email_ = nullptr;
    FormInput* password_ = nullptr;
    ui_kit::SpinnerButton* signInButton_ = nullptr;

    bool wide_ = false;
    bool layoutChosen_ = false;
    bool passwordHidden_ = true;
    bool remember_ = true;
    bool loading_ = false;
};
