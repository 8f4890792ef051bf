#pragma once

// The settings page of the phone layout: preferences (notifications, language, appearance),
// security (screenshot switch, password change, authenticator set-up), the legal pages and the
// program's version, the account-deletion request and the logout from every device.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class ThemedLabel;

namespace settings_kit {
class ToggleSwitch;
}
namespace ui_kit {
class BottomSheet;
class PageHeader;
} // namespace ui_kit

namespace settings_page {
class NavRow;
class DangerRow;
class LogoutButton;
} // namespace settings_page

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);
    ~SettingsScreen() override;

    QString language() const { return language_; }
    QString appearance() const { return appearance_; }
    bool screenshotsDisabled() const { return disableScreenshots_; }
    bool isDeleting() const { return deleting_; }
    bool isLoggingOut() const { return loggingOut_; }

    // The web site's legal pages, as the rows open them.
    static QString legalPageUrl(const QString& path);

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    ThemedLabel* sectionLabel(const QString& text, QWidget* parent);
    QWidget* groupCard(const std::vector<QWidget*>& rows, QWidget* parent);
    void retranslate();

    void loadPreferences();
    // This platform has no way to keep the window out of screen captures: the switch is only
    // stored and shown.
    static void applyScreenshotProtection(bool disable);
    void saveAppearance(const QString& appearance);
    void openAppearanceSheet();
    void openLanguageScreen();
    void toggleScreenshots(bool disable);
    void openUrl(const QString& address);
    // Started by taps and awaited by nobody: they catch everything themselves.
    QCoro::Task<> confirmDeleteAccount();
    QCoro::Task<> handleLogout();
    // A logout from every device whose answer did not come while this session still stands:
    // said so until the back end answers for its attempt, then this device signs out too, or
    // the page says that the devices were not logged out.
    void followLogout(const QByteArray& attempt);
    // Ends this device's session and goes from the page, when it is still there, to the sign-in
    // page.
    static QCoro::Task<> signOutHere(QPointer<SettingsScreen> self);
    void setDeleting(bool deleting);
    void setLoggingOut(bool loggingOut);

    QString language_ = QStringLiteral("English");
    QString appearance_ = QStringLiteral("Always Dark");
    bool disableScreenshots_ = true;
    bool loggingOut_ = false;
    // The logout attempt whose end the page waits to tell.
    QByteArray followedLogout_;
    bool deleting_ = false;

    ui_kit::PageHeader* titleBar_ = nullptr;
    ThemedLabel* securityCaption_ = nullptr;
    ThemedLabel* aboutCaption_ = nullptr;
    settings_page::NavRow* notificationsRow_ = nullptr;
    settings_page::NavRow* languageRow_ = nullptr;
    settings_page::NavRow* appearanceRow_ = nullptr;
    settings_page::NavRow* passwordRow_ = nullptr;
    settings_page::NavRow* twoFactorRow_ = nullptr;
    ThemedLabel* screenshotsTitle_ = nullptr;
    settings_kit::ToggleSwitch* screenshotsSwitch_ = nullptr;
    settings_page::DangerRow* deleteRow_ = nullptr;
    settings_page::LogoutButton* logoutButton_ = nullptr;
    QPointer<ui_kit::BottomSheet> appearanceSheet_;
};
