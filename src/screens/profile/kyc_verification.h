#pragma once

// Identity verification without widgets: how the status answer is read, what the page shows for
// a status and level, and the two requests (the status read and the document upload), which go
// out on the REST client's main connection directly.

#include "services/api_request.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QString>

class ApiClient;
class QHttpMultiPart;

namespace kyc {

// The page's look of a status ("VERIFIED", "APPROVED" and "PENDING", exact upper case, are the
// only ones that show as anything but not verified).
bool isVerified(const QString& status);
bool isPending(const QString& status);

enum class Tone { positive, pending, negative };
struct StatusLine {
    QString text;
    Tone tone = Tone::negative;
};
StatusLine statusLine(const QString& status, int level);

// How many of the three steps are complete: the personal details always, then one per level.
int stepsComplete(int level);

// A level from the answer, read as a whole number from its text form: an integral number or a
// text holding one; anything else (absent, 1.5, "two", a negative or huge number) reads 0.
int readLevel(const QJsonValue& level);

// What the status read came to.
struct StatusRead {
    enum class Outcome {
        applied, // "status" "ok" with a "data" record: status and level are the server's
        ignored, // a record whose "status" is something else: the page keeps its look
        failed,  // no answer, a non-2xx status, a body that is no record, or "ok" without "data"
    };
    Outcome outcome = Outcome::failed;
    QString status;
    int level = 0;
};
StatusRead readStatusReply(const ApiReply& reply);

// The "document" part's file name: the path's base name by the rules of this platform.
QString documentFileName(const QString& path);

// The upload's form: "userId", "level" and the file as "document", in that order. The file is
// opened here and streamed from disk as the request goes out. Nullptr (and `error` set) when the
// file cannot be opened or is larger than maxDocumentBytes.
QHttpMultiPart* buildForm(qint64 userId, int level, const QString& path, QString* error);

// The largest document the back end takes. A larger one is refused before anything is sent:
// the back end would refuse it only after reading it, or cut the connection mid-upload.
inline constexpr qint64 maxDocumentBytes = 10 * 1024 * 1024;

// What the upload came to; `error` is the text after "Upload Failed: ".
struct UploadResult {
    bool ok = false;
    QString error;
    // No answer that tells whether the document was stored (a time-out, a server error, a 2xx
    // that is not the back end's answer): while it is unknown, the same file sent again carries
    // the same Idempotency-Key and is not stored twice.
    bool unknown = false;
    // The upload's attempt: ActionKeys tells under this key how an unknown upload ends.
    QByteArray key;
};
// An upload is done on the back end's own answer that says so, refused on a definite refusal,
// and unknown otherwise. The message of a failure is the answer's "error", else the client's
// description.
UploadResult readUploadReply(const ApiReply& reply);

// GET "/kyc/status?userId=".
QCoro::Task<StatusRead> fetchStatus(ApiClient& client, qint64 userId);
// What makes one upload the same as another: the level (the document's type), a SHA-256 of the
// file's bytes and its name; empty when the file cannot be read.
QString uploadContent(int level, const QString& path);
// POST "/kyc/submit" with the form of buildForm: one attempt of ActionKeys per uploadContent.
QCoro::Task<UploadResult> submitDocument(ApiClient& client, qint64 userId, int level, QString path);

} // namespace kyc
