/*
 * Keeps a list of inbox records in memory and writes the whole list as one JSON text after a
 * change. add() and checkAnnouncements() call load() before they touch the list, so stored items
 * are already in place when new ones go to the front. Every change ends in save(), which trims
 * from the back, stores, and only then raises the counter and emits the signal. The announcement
 * check waits for the server halfway, so it looks at the object and the items afresh afterwards.
 */
#include "services/notification_service.h"

#include "platform/preferences.h"
#include "services/api_service.h"
#include "services/json_util.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>

#include <memory>

namespace {

const QString itemsKey = QStringLiteral("notifications_v2");
const QString lastCheckKey = QStringLiteral("last_announcement_check");
// Used when no check time is stored yet, so that the first request reaches back to the beginning.
const QString epoch = QStringLiteral("1970-01-01T00:00:00Z");
const QString announcementIdKey = QStringLiteral("announcement_id");

// Owns the service for both instance() and resetInstance(). After a reset the pointer is empty and
// the next instance() call builds a new object, so a reference taken before the reset must not be
// used again.
std::unique_ptr<NotificationService>& holder() {
    static std::unique_ptr<NotificationService> service;
    return service;
}

// The local time without a zone, to the millisecond (the clock has no finer digits).
QString localNow() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QString textOr(const QJsonObject& record, const QString& key, const QString& fallback) {
    return json::textOf(record, {key}).value_or(fallback);
}

} // namespace

NotificationService& NotificationService::instance() {
    auto& service = holder();
    if (!service)
        service.reset(new NotificationService());
    return *service;
}

void NotificationService::resetInstance() {
    holder().reset();
}

void NotificationService::load() {
    if (loaded_)
        return;
    auto& prefs = platform::Preferences::instance();
    if (prefs.contains(itemsKey)) {
        const auto text = prefs.getString(itemsKey);
        const QJsonDocument doc = text ? QJsonDocument::fromJson(text->toUtf8()) : QJsonDocument();
        const auto list = doc.isArray() ? json::objectList(doc.array()) : std::nullopt;
        if (list) {
            for (const QJsonValue& item : *list)
                items_.append(item.toObject());
        } else {
            // Left in the store until the next save replaces it.
            qWarning().noquote() << "[notification_service] the stored inbox is not a list of "
                                    "items; starting with an empty inbox";
        }
    }
    // Set after an unreadable store too, so the warning comes once and later calls keep what is in
    // memory.
    loaded_ = true;
}

bool NotificationService::save() {
    // New items are prepended, so the last one is the longest held: an add to a full list makes 51
    // and drops the one at the end.
    while (items_.size() > maxItems)
        items_.removeLast();
    QJsonArray list;
    for (const InboxItemRecord& item : items_)
        list.append(item);
    const QString text = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    if (!platform::Preferences::instance().setString(itemsKey, text)) {
        qWarning().noquote() << "[notification_service] the inbox could not be stored";
        return false;
    }
    // Reached only after a successful write: a failed one leaves the counter alone and sends no
    // signal.
    ++changes_;
    emit changesChanged(changes_);
    return true;
}

bool NotificationService::add(const QString& title, const QString& body) {
    load();
    items_.prepend(InboxItemRecord{{"type", QStringLiteral("trade")},
                                   {"title", title},
                                   {"body", body},
                                   {"time", localNow()},
                                   {"read", false}});
    return save();
}

QCoro::Task<> NotificationService::checkAnnouncements() {
    // Becomes null if the service is destroyed while the request is pending; no member may be
    // touched after the wait until this is checked.
    QPointer<NotificationService> self(this);
    try {
        load();
        QString since = platform::Preferences::instance().getString(lastCheckKey).value_or(epoch);
        const QJsonObject reply = co_await ApiService::instance().getAnnouncements(since);
        if (!self)
            co_return;
        const QJsonValue data = reply.value(QStringLiteral("data"));
        if (!json::isPresent(data))
            co_return;
        const auto announcements = json::objectList(data);
        if (!announcements) {
            qWarning().noquote()
                << "[notification_service] the announcements are not a list of records";
            co_return;
        }
        if (announcements->isEmpty())
            co_return;

        // Collected after the wait, so items added or removed meanwhile are taken into account.
        // Trade items carry no announcement id and add nothing.
        QSet<QString> known;
        for (const InboxItemRecord& item : items_) {
            if (const auto id = json::textOf(item, {announcementIdKey}))
                known.insert(*id);
        }
        int inserted = 0;
        for (const QJsonValue& value : *announcements) {
            const QJsonObject a = value.toObject();
            // Records without an id share the empty text, so at most one of them is inserted per
            // answer.
            const QString id = json::idOf(a, {QStringLiteral("id")}).value_or(QString());
            if (known.contains(id))
                continue;
            // An id repeated within one answer is inserted once.
            known.insert(id);
            const auto createdAt = json::textOf(a, {QStringLiteral("created_at")});
            // Each record goes on top of the one before: an answer of A then B leaves B first,
            // then A, then the older items.
            items_.prepend(InboxItemRecord{
                {"type", QStringLiteral("system")},
                {"title", textOr(a, QStringLiteral("title"), QStringLiteral("Announcement"))},
                {"body", textOr(a, QStringLiteral("message"), QString())},
                {"time", createdAt.value_or(localNow())},
                {"read", false},
                {announcementIdKey, id}});
            // Compared as text: the back end's times sort that way.
            if (createdAt.value_or(QString()) > since)
                since = *createdAt;
            ++inserted;
        }
        if (inserted == 0)
            co_return;
        if (!platform::Preferences::instance().setString(lastCheckKey, since))
            qWarning().noquote()
                << "[notification_service] the last announcement time could not be stored";
        save();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[notification_service] announcement check failed:" << e.what();
    } catch (...) {
        qDebug().noquote() << "[notification_service] announcement check failed";
    }
}

int NotificationService::unreadCount() const {
    int unread = 0;
    for (const InboxItemRecord& item : items_) {
        // Compares with the JSON value true, so a missing "read" or one of another type counts as
        // unread.
        if (item.value(QStringLiteral("read")) != QJsonValue(true))
            ++unread;
    }
    return unread;
}

bool NotificationService::markAllRead() {
    for (InboxItemRecord& item : items_)
        item.insert(QStringLiteral("read"), true);
    return save();
}

bool NotificationService::remove(int index) {
    // Nothing needed storing, so this counts as success, without a save or a signal.
    if (index < 0 || index >= items_.size())
        return true;
    items_.removeAt(index);
    return save();
}

bool NotificationService::clearAll() {
    items_.clear();
    return save();
}
