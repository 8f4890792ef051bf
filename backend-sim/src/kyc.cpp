/*
 * Reads an identity document out of a multipart request body, checks it and keeps it in memory
 * with the level it was sent for. parseMultipartForm cuts the body into the parts that
 * KycDesk::submit takes. submit ties the form to the user, recognises the picture by its bytes and
 * records the new level. The status text lives on the User and the level in levels_, so submit and
 * setStatus write both together. statusOf joins the two again, and levelOf reads its answer to
 * decide whether a level 2 submission may follow.
 */
#include "kyc.h"

#include "api_error.h"
#include "json_util.h"
#include "users.h"

#include <QCryptographicHash>

#include <algorithm>

namespace sim {

namespace {

// The value of `key` in a header's parameters (`name="userId"`), quotes removed.
std::optional<QByteArray> headerParameter(const QByteArray& header, const QByteArray& key) {
    const QList<QByteArray> fields = header.split(';');
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QByteArray field = fields[i].trimmed();
        const qsizetype eq = field.indexOf('=');
        // Names are compared whole and in lower case, so the key must be passed in lower case and
        // "filename" does not answer for "name". The value keeps its case, which matters for a
        // boundary.
        if (eq <= 0 || field.left(eq).trimmed().toLower() != key)
            continue;
        QByteArray value = field.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

// Splits one part at its first blank line into headers and content. A part without that line, or
// without a name, yields nullopt, and parseMultipartForm then refuses the whole form.
std::optional<FormPart> parsePart(const QByteArray& block) {
    const qsizetype end = block.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    FormPart part;
    bool named = false;
    for (const QByteArray& line : block.left(end).split('\n')) {
        const QByteArray header = line.trimmed();
        const qsizetype colon = header.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = header.left(colon).trimmed().toLower();
        const QByteArray value = header.mid(colon + 1).trimmed();
        if (name == "content-disposition") {
            if (const auto n = headerParameter(value, "name")) {
                part.name = QString::fromUtf8(*n);
                named = true;
            }
            // fileName stays unset when the parameter is absent, and that is how submit tells a
            // file part from a plain text field.
            if (const auto f = headerParameter(value, "filename"))
                part.fileName = QString::fromUtf8(*f);
        } else if (name == "content-type") {
            part.contentType = QString::fromUtf8(value);
        }
    }
    if (!named)
        return std::nullopt;
    // The four skipped bytes are the blank line's two CRLF pairs; the content after them is kept
    // byte for byte.
    part.content = block.mid(end + 4);
    return part;
}

} // namespace

std::optional<QVector<FormPart>> parseMultipartForm(const QByteArray& contentType,
                                                    const QByteArray& body) {
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const auto boundary = headerParameter(contentType, "boundary");
    if (!boundary || boundary->isEmpty() || boundary->size() > 200)
        return std::nullopt;
    const QByteArray delimiter = "--" + *boundary;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return std::nullopt;
    QVector<FormPart> parts;
    // At the top of each round pos stands on a delimiter. After it, "--" ends the form and CRLF
    // opens another part; a body that stops before a closing delimiter gives nullopt.
    for (;;) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return parts; // the closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        // The CRLF before a delimiter belongs to the delimiter, so it stays out of the content,
        // and the same text in the middle of a line does not end a part.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            return std::nullopt;
        auto part = parsePart(body.mid(pos, next - pos));
        if (!part)
            return std::nullopt;
        parts.append(std::move(*part));
        pos = next + 2;
    }
}

QString documentType(const QByteArray& content) {
    if (content.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (content.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("image/png");
    // Bytes 4 to 7 of a RIFF file hold its length, so the format name is looked for at offset 8.
    if (content.size() >= 12 && content.startsWith("RIFF") && content.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    return {};
}

QJsonObject KycDesk::Document::toJson() const {
    return QJsonObject{{"id", id},
                       {"userId", userId},
                       {"level", level},
                       {"name", clientName},
                       {"contentType", contentType},
                       {"size", qint64(content.size())},
                       {"sha256", QString::fromLatin1(sha256)},
                       {"parts", QJsonArray::fromStringList(partOrder)},
                       {"formType", formType},
                       {"created_at", isoTime(createdMs)}};
}

QJsonObject KycDesk::statusOf(const User& user) const {
    // Before any submission the user record says "NONE" (or "EMAIL_PENDING").
    const bool untouched =
        user.kycStatus == QLatin1String("NONE") || user.kycStatus == QLatin1String("EMAIL_PENDING");
    QJsonObject o{{"status", untouched ? QStringLiteral("NOT_SUBMITTED") : user.kycStatus}};
    // An entry holding an undefined value differs from no entry: it suppresses the level, while no
    // entry derives 2 for a verified user and 0 for others.
    if (const auto it = levels_.constFind(user.id); it != levels_.constEnd()) {
        if (!it->isUndefined())
            o.insert("level", *it);
    } else {
        o.insert("level", user.kycStatus == QLatin1String("VERIFIED") ? 2 : 0);
    }
    return o;
}

int KycDesk::levelOf(const User& user) const {
    const QJsonValue level = statusOf(user).value("level");
    const double v = level.toDouble(-1);
    // The range test comes before int(v), so the cast only sees values it can hold. A stored 1.5
    // fails v == int(v) and counts as 0, as does a missing level.
    return level.isDouble() && v >= 0 && v <= 2 && v == int(v) ? int(v) : 0;
}

// Every refusal is thrown before the first write, so a rejected form uses up no id and leaves the
// user's status and level alone.
QJsonObject KycDesk::submit(User& user, const QVector<FormPart>& parts, const QString& formType,
                            qint64 nowMs) {
    // With repeated part names the first one wins.
    const auto field = [&](const QString& name) -> const FormPart* {
        for (const FormPart& p : parts)
            if (p.name == name)
                return &p;
        return nullptr;
    };
    const FormPart* userId = field(QStringLiteral("userId"));
    bool ok = false;
    const qint64 claimed =
        userId ? QString::fromUtf8(userId->content).trimmed().toLongLong(&ok) : 0;
    if (!ok || claimed != user.id)
        throw ApiError(403, QStringLiteral("Forbidden"));

    // Each document stays in memory for the life of the process.
    const auto stored = std::count_if(documents_.begin(), documents_.end(),
                                      [&](const Document& d) { return d.userId == user.id; });
    if (stored >= maxDocumentsPerUser)
        throw ApiError(
            409,
            QStringLiteral("Too many documents (%1 at most per account)").arg(maxDocumentsPerUser));

    const FormPart* levelPart = field(QStringLiteral("level"));
    const QByteArray levelText = levelPart ? levelPart->content.trimmed() : QByteArray();
    if (levelText != "1" && levelText != "2")
        throw ApiError(400, QStringLiteral("Invalid level"));
    const int level = levelText.toInt();
    // An earlier level 1 submission is enough here, since submit stores the level at once and does
    // not wait for a verified status.
    if (level == 2 && levelOf(user) < 1)
        throw ApiError(400, QStringLiteral("Submit the identity document first"));

    const FormPart* document = field(QStringLiteral("document"));
    if (!document || !document->fileName)
        throw ApiError(400, QStringLiteral("Document is required"));
    const QString type = documentType(document->content);
    if (type.isEmpty())
        throw ApiError(400, QStringLiteral("Unsupported file type"));
    if (document->content.size() > maxDocumentBytes)
        throw ApiError(413, QStringLiteral("File too large (10 MB at most)"));

    Document doc;
    // Ids are padded to six digits, so the first is "kyc-000001".
    doc.id = QStringLiteral("kyc-%1").arg(nextId_++, 6, 10, QLatin1Char('0'));
    doc.userId = user.id;
    doc.level = level;
    doc.clientName = *document->fileName;
    doc.contentType = type;
    doc.content = document->content;
    doc.sha256 = QCryptographicHash::hash(doc.content, QCryptographicHash::Sha256).toHex();
    for (const FormPart& p : parts)
        doc.partOrder.append(p.name);
    doc.formType = formType;
    doc.createdMs = nowMs;
    documents_.append(doc);

    user.kycStatus = QStringLiteral("PENDING");
    levels_.insert(user.id, level);
    return QJsonObject{{"documentId", doc.id}, {"status", user.kycStatus}, {"level", level}};
}

void KycDesk::setStatus(User& user, const QString& status, const QJsonValue& level) {
    user.kycStatus = status;
    levels_.insert(user.id, level);
}

QJsonArray KycDesk::documentsOf(qint64 userId) const {
    QJsonArray list;
    for (const Document& d : documents_)
        if (d.userId == userId)
            list.append(d.toJson());
    return list;
}

} // namespace sim
