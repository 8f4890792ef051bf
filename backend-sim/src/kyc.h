#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace sim {

struct User;

// One part of a multipart form, in the order the client sent it.
struct FormPart {
    QString name;
    std::optional<QString> fileName; // the client's name for a file part
    QString contentType;
    QByteArray content;
};

// Splits a "multipart/form-data" body by the boundary of its Content-Type. Nullopt when the
// type has no boundary or the body is not a well-formed form.
std::optional<QVector<FormPart>> parseMultipartForm(const QByteArray& contentType,
                                                    const QByteArray& body);

// The picture formats a document may have, recognised by their first bytes: "image/jpeg",
// "image/png", "image/webp", or empty.
QString documentType(const QByteArray& content);

// Identity verification: the level each user has reached and the documents they sent. The
// status itself is the user's "kyc_status". Documents live in memory under ids of the desk's
// own; the client's file name is kept as data only.
class KycDesk {
public:
    static constexpr qint64 maxDocumentBytes = 10 * 1024 * 1024;
    static constexpr int maxDocumentsPerUser = 20;

    struct Document {
        QString id;
        qint64 userId = 0;
        int level = 0;
        QString clientName;
        QString contentType;
        QByteArray content;
        QByteArray sha256;     // lower-case hex
        QStringList partOrder; // the form's part names as sent
        QString formType;      // the request's Content-Type
        qint64 createdMs = 0;

        QJsonObject toJson() const;
    };

    // {"status", "level"} as GET "/kyc/status" answers it; a level set as absent is left out.
    QJsonObject statusOf(const User& user) const;
    // The level a submission builds on (0 when the stored level is not a whole number).
    int levelOf(const User& user) const;
    // Checks and stores a submission (ApiError on refusal) and marks the user "PENDING".
    QJsonObject submit(User& user, const QVector<FormPart>& parts, const QString& formType,
                       qint64 nowMs);
    // Sets any status and level (an undefined level is left out of the status answer).
    void setStatus(User& user, const QString& status, const QJsonValue& level);
    QJsonArray documentsOf(qint64 userId) const;

private:
    QMap<qint64, QJsonValue> levels_; // users whose level was set; others derive it
    QVector<Document> documents_;
    qint64 nextId_ = 1;
};

} // namespace sim
