#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <optional>

namespace sim {

struct Announcement {
    qint64 id = 0;
    QString title;
    QString message;
    qint64 createdMs = 0;

    QJsonObject toJson() const;
};

// What the broker publishes to everyone: the announcements of the inbox and the promotions
// of the profile page. A few announcements exist from the start, dated before it; tests add
// more through the control API. Not thread-safe; the owner serialises access.
class ContentBoard {
public:
    static constexpr int maxAnnouncements = 50;

    explicit ContentBoard(qint64 nowMs);

    QJsonObject addAnnouncement(const QString& title, const QString& message, qint64 createdMs);
    // Published after `sinceMs` (all without it) and not in the future, oldest first, at most
    // the newest maxAnnouncements.
    QJsonArray announcementsSince(std::optional<qint64> sinceMs, qint64 nowMs) const;
    // `mediaRoot` ("http://127.0.0.1:PORT") is where the stand-in serves the promotions'
    // pictures.
    QJsonArray promotions(const QString& mediaRoot) const;

private:
    QVector<Announcement> announcements_;
    qint64 nextId_ = 1;
};

// A date-time text in ISO 8601 ("1970-01-01T00:00:00Z", with or without milliseconds or an
// offset; without a zone it is UTC) as milliseconds since the epoch; 400 "Invalid <what>"
// otherwise.
qint64 parseIsoTime(const QString& text, const QString& what);

} // namespace sim
