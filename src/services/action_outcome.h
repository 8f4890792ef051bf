#pragma once

// How the end of a user's action is told on screen. An action ends in one of three ways: done,
// refused by the back end (a definite answer with its message), or unknown (no answer, a
// time-out, a server error, an answer that is not the back end's). An unknown outcome is never
// shown as a failure: the action may have been carried out, so the screen says that the result
// is not known, reads the affected lists again at once and shows what the back end reports.

#include <QString>

#include <exception>

namespace outcome {

// The text of a failure as shown to the user: the message without the "Exception: " prefix
// that the text form of an ApiException carries.
QString shownText(const std::exception& error);
QString shownText(QString message);

// Whether the action behind `error` may have been carried out: an ApiException that is not a
// definite refusal. Any other exception was raised before anything was sent.
bool isUnknown(const std::exception& error);

// "No answer from the server — checking your <what>…", e.g. noAnswer("positions").
QString noAnswer(const QString& what);

} // namespace outcome
