#pragma once

// The notification preferences of the phone layout: five switches (in-app and e-mail price
// alerts, trading, financial, announcements) kept on the back end and, as a local copy, under
// the "notif_" preference keys. The page loads the back end's record, falling back on the local
// copy when the record cannot be read. Every change is stored and sent; saves go out one at a
// time, so a change made while one runs is sent when it ends, with the values as they stand
// then, and the back end never ends up older than the switches.

#include "screens/profile/notification_prefs.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class Spinner;
class QStackedWidget;

namespace settings_kit {
class ToggleSwitch;
}
namespace ui_kit {
class PageHeader;
}

class NotificationSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotificationSettingsScreen(QWidget* parent = nullptr);
    ~NotificationSettingsScreen() override;

    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }
    notification_prefs::Values values() const;
    // The switch of the tile with this identifier ("price_alerts", "trade", "deposit",
    // "announcements", "email").
    settings_kit::ToggleSwitch* switchFor(const QString& identifier) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    struct Saves;

    QWidget* buildBody();
    void retranslate();
    void setLoading(bool loading);
    void setSaving(bool saving);
    void showValues(const notification_prefs::Values& values);

    QCoro::Task<> loadFromServer();
    void loadLocal();
    void toggle(const QString& identifier, bool value);
    // Runs the saves, one after another, until no change waits; lives on if the page goes.
    static QCoro::Task<> syncToServer(std::shared_ptr<Saves> saves,
                                      QPointer<NotificationSettingsScreen> page);
    void showSaveResult(const std::optional<QString>& failure);

    std::shared_ptr<Saves> saves_;
    bool loading_ = true;
    bool saving_ = false;

    ui_kit::PageHeader* titleBar_ = nullptr;
    Spinner* savingSpinner_ = nullptr;
    QStackedWidget* body_ = nullptr;
    struct Texts;
    std::unique_ptr<Texts> texts_;
};
