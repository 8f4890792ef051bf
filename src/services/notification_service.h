#pragma once

// The in-app inbox of the phone layout: trade events recorded after the user's actions and the
// broker's announcements, newest first. One process-wide owner keeps the items in memory and
// in the preference store ("notifications_v2", at most 50 items) and counts its saves, so that
// screens know when to refresh.
//
// The store is read synchronously, once, on the first add or check; a stored inbox that cannot
// be read is logged and replaced by the next save instead of disabling the inbox for good.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

// One inbox item: {"type": "trade" or "system", "title", "body", "time" (ISO-8601 text),
// "read" (boolean), "announcement_id" (text, system items only)}.
using InboxItemRecord = QJsonObject;

class NotificationService : public QObject {
    Q_OBJECT
public:
    static constexpr int maxItems = 50;

    static NotificationService& instance();
    // A new, empty and unloaded service in place of the old one (tests: a new run).
    static void resetInstance();

    // Reads the stored inbox the first time; later calls do nothing.
    void load();
    bool isLoaded() const { return loaded_; }

    // Records a trade event on top. Returns false when the store could not be written (the
    // item stays in memory).
    bool add(const QString& title, const QString& body);

    // Fetches the announcements newer than the last one seen and puts the unknown ones on top.
    // Never fails: any failure ends the check silently.
    QCoro::Task<> checkAnnouncements();

    // Items whose "read" is not true.
    int unreadCount() const;
    // A copy of the items, newest first.
    QList<InboxItemRecord> items() const { return items_; }

    // Each saves the inbox, and returns false when the store could not be written (the change
    // stays in memory). remove() with an index outside the list changes and saves nothing.
    bool markAllRead();
    bool remove(int index);
    bool clearAll();

    // How many saves succeeded; changesChanged() follows every increase.
    int changes() const { return changes_; }

signals:
    void changesChanged(int changes);

private:
    NotificationService() = default;
    bool save();

    QList<InboxItemRecord> items_;
    bool loaded_ = false;
    int changes_ = 0;
};
