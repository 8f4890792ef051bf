#pragma once

// The authenticator set-up of the phone layout. The back end issues a key, the page shows it as
// text to copy into an authenticator app, and the back end enables two-factor sign-in once a
// six-digit code of that key is typed. Whether it is on is a flag of this machine only
// ("2fa_enabled"): the page never asks the back end, and switching it off changes the flag
// alone. The key lives in this page's memory only: it is never stored or logged and goes with
// the page; no code is ever logged either.

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;
class ThemedLabel;

namespace ui_kit {
class PageHeader;
}

namespace two_factor {
class MainButton;
class StatusCard;
} // namespace two_factor

class TwoFactorAuthScreen : public QWidget {
    Q_OBJECT
public:
    explicit TwoFactorAuthScreen(QWidget* parent = nullptr);
    ~TwoFactorAuthScreen() override;

    bool isEnabled2fa() const { return enabled_; }
    bool isInSetup() const { return inSetup_; }
    bool isBusy() const { return busy_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void loadStatus();
    // Both started by the main button and awaited by nobody: they catch everything themselves.
    QCoro::Task<> startSetup();
    QCoro::Task<> verifyAndEnable();
    void toggleDisable();
    static void saveStatus(bool enabled);
    void showEnabled();
    // A confirmation whose answer did not come: said so until the back end answers for its
    // attempt.
    void followUnknown(const QByteArray& attempt);
    void copyKey();
    void onMainButton();
    void refresh();

    bool enabled_ = false;
    bool inSetup_ = false;
    bool busy_ = false;
    // The attempt whose end the page waits to tell.
    QByteArray followed_;
    QString setupKey_;

    ui_kit::PageHeader* titleBar_ = nullptr;
    two_factor::StatusCard* status_ = nullptr;
    QStackedWidget* middle_ = nullptr;
    QWidget* setupView_ = nullptr;
    QWidget* stepsView_ = nullptr;
    QWidget* emptyView_ = nullptr;
    QLabel* keyLabel_ = nullptr;
    QLineEdit* codeEdit_ = nullptr;
    two_factor::MainButton* button_ = nullptr;
};
