#pragma once

// The referral programme page of the phone layout: the user's referral code and link with copy
// actions, the bonus both sides receive, the user's level on the fixed ladder, earnings and
// referred traders, and how the programme works. A user without a referrer may enter the code
// of whoever referred them, once. The dashboard is read once per opening of the page.

#include "state/providers.h"
#include "widgets/theme_color.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace referral {
struct Dashboard;
}
namespace ui_kit {
class ConfirmDialog;
}

// The dashboard record of the signed-in user, or an empty map (no user, or a failed read).
extern const state::FutureProvider<QJsonObject> referralDataProvider;

class ReferralProgramScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReferralProgramScreen(QWidget* parent = nullptr);

private:
    class ApplyCodeForm;

    void showValue(const state::AsyncValue<QJsonObject>& value);
    QWidget* buildDashboard(const referral::Dashboard& d);
    QWidget* orphanReferrerBanner(QWidget* parent);
    QWidget* invitationCard(const referral::Dashboard& d);
    QWidget* bonusBlock(const referral::Dashboard& d);
    QWidget* levelCard(int referrals);
    QWidget* buildStatTile(const ui_kit::ColorOf& color, const char* icon, const QString& caption,
                           const QString& value, const QString& name);
    QWidget* buildStepRow(const QString& number, const QString& title, const QString& description);
    QWidget* buildDivider();
    QWidget* heading(const QString& text);

    void copyToClipboard(const QString& text, const char* messageKey);
    void showAddReferralDialog();
    // Started from a click; catches everything itself.
    QCoro::Task<> submit(QPointer<ui_kit::ConfirmDialog> dialog, QPointer<ApplyCodeForm> form);
    // A code applied with an answer that never came and that the re-read did not find taken:
    // while the attempt stays open the form says that its result is unknown; once the back end
    // answers for it, the dialog closes with the success or the form shows the refusal.
    void followUnknown(const QByteArray& key, const QString& code,
                       QPointer<ui_kit::ConfirmDialog> dialog, QPointer<ApplyCodeForm> form);
    // What a taken code shows: the dialog closes and the page says so.
    void showApplied(QPointer<ui_kit::ConfirmDialog> dialog);

    QVBoxLayout* body_;
    QWidget* view_ = nullptr;
};
