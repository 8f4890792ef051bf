#pragma once

// The profile tab of the phone layout: the signed-in user, a slider of promotions, three quick
// statistics (total assets, live accounts, verification), the menu groups that open the
// account, funds, programme and settings pages and the help, contact and legal sheets, and the
// logout. It follows the session's user record and the wallet data stream.

#include "screens/profile/profile_values.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class PageView;
class QLabel;
class ThemedLabel;

namespace profile_hub {
class PromoImageLoader;
class SlideIndicators;
class StatCard;
class MenuRow;
class ActionButton;
QString faqContactAnswer(const QString& supportEmail);
} // namespace profile_hub

namespace ui_kit {
class BottomSheet;
}

class ProfileScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds slideInterval{5000};
    static constexpr std::chrono::milliseconds slideAnimation{350};

    explicit ProfileScreen(QWidget* parent = nullptr);
    ~ProfileScreen() override;

    const QList<profile_hub::PromoSlide>& slides() const { return slides_; }
    int currentSlide() const { return currentSlide_; }
    // The picture shown on a slide, null while none is.
    QImage slidePicture(int index) const;
    // Promotion pictures asked for and not yet answered.
    int picturesInFlight() const;

    // The sheets of the Support group.
    void showHelpCenter();
    void openLiveChat();
    void showLegalDocs();

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    QWidget* buildUserHeader(QWidget* parent);
    QWidget* buildSlider(QWidget* parent);
    QWidget* quickStatsRow(QWidget* parent);
    void rebuildSlides();
    void advanceSlide();
    void openSlideLink(const QString& link);
    void showUser(const std::optional<QJsonObject>& user);
    void showWallet();
    void retranslate();
    void pushPage(QWidget* page);
    // Started by the page and awaited by nobody: they catch everything themselves.
    QCoro::Task<> loadPromotions();
    QCoro::Task<> logout();
    // Opens a link of the contact and legal sheets, with a message over the hub when refused.
    void openContactUrl(const QString& link);
    // Closes `sheet`, then opens `link` over the hub.
    void closeThenOpen(ui_kit::BottomSheet* sheet, const QString& link);

    QList<profile_hub::PromoSlide> slides_;
    int currentSlide_ = 0;
    bool loggingOut_ = false;
    profile_hub::PromoImageLoader* images_ = nullptr;
    QWidget* sliderBox_ = nullptr;
    PageView* pager_ = nullptr;
    profile_hub::SlideIndicators* indicators_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* emailLabel_ = nullptr;
    profile_hub::StatCard* totalCard_ = nullptr;
    profile_hub::StatCard* accountsCard_ = nullptr;
    profile_hub::StatCard* kycCard_ = nullptr;
    profile_hub::MenuRow* kycRow_ = nullptr;
    std::vector<std::pair<profile_hub::MenuRow*, const char*>> translatedRows_;
    std::vector<std::pair<ThemedLabel*, const char*>> translatedCaptions_;
    profile_hub::ActionButton* settingsButton_ = nullptr;
    profile_hub::ActionButton* logoutButton_ = nullptr;
};
