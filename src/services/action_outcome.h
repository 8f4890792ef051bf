#pragma once

// How the end of a user's action is told on screen. An action ends in one of three ways: done,
// refused by the back end (a definite answer with its message), or unknown (no answer, a
// time-out, a server error, an answer that is not the back end's). An unknown outcome is never
// shown as a failure: the action may have been carried out, so the screen says that the result
// is not known, reads the affected lists again at once and shows what the back end reports.

#include <QString>

#include <exception>

namespace outcome {

// How much of the prefix a page takes out of a failure's text: "Exception: " with its blank
// (most pages), or "Exception:" alone, which leaves the blank after it (the funds pages).
enum class Cut { withBlank, colonOnly };

// The text of a failure as shown to the user: the message with every "Exception: " prefix
// taken out, so a message that already carried the text form of another failure reads plain.
QString shownText(QString message, Cut cut = Cut::withBlank);
QString shownText(const std::exception& error);

// The text form of a failure, for the pages that show it whole: "Exception: " and the message.
// Whatever was thrown that is not a std::exception reads as `fallback`.
QString textForm(const QString& message);
QString textForm(const std::exception& error);
QString textForm(const std::exception_ptr& error, const QString& fallback);

// Whether the action behind `error` may have been carried out: an ApiException that is not a
// definite refusal. Any other exception was raised before anything was sent.
bool isUnknown(const std::exception& error);

// "No answer from the server — checking your <what>…", e.g. noAnswer("positions").
QString noAnswer(const QString& what);

// An action whose outcome the check after it could not learn either: it stays shown while the
// same request goes out again to learn it. `action` names it as the user made it ("BUY EURUSD •
// 0.01 lot").
QString stillUnknown(const QString& action);
// How long that notice stays at most: the attempt ends within its resend window and an answer's
// deadline, and the notice is replaced by how it ended.
inline constexpr int stillUnknownMs = 60 * 1000;
// The same action sent again while its outcome is unknown: a retry of that attempt, which the
// back end carries out at most once.
QString retrying(const QString& action);

} // namespace outcome
