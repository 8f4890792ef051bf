/*
 * Turns failures into the words shown on screen and tells whether an action's result is unknown.
 * The overloads that take an exception get its message through messageOf and pass it to the
 * QString ones, which settle the wording.
 */
#include "services/action_outcome.h"

#include "services/api_exception.h"

namespace outcome {

namespace {

// An ApiException's own message, which its UTF-8 form may not carry exactly.
QString messageOf(const std::exception& error) {
    if (const auto* api = dynamic_cast<const ApiException*>(&error))
        return api->message();
    return QString::fromUtf8(error.what());
}

} // namespace

QString shownText(QString message, Cut cut) {
    // Removes every match, not only a leading one: "Exception: Exception: No" becomes "No", or
    // "No" after two blanks with colonOnly.
    return message.remove(cut == Cut::withBlank ? QStringLiteral("Exception: ")
                                                : QStringLiteral("Exception:"));
}

QString shownText(const std::exception& error) {
    return shownText(messageOf(error));
}

QString textForm(const QString& message) {
    return ApiException(message).toString();
}

QString textForm(const std::exception& error) {
    return textForm(messageOf(error));
}

QString textForm(const std::exception_ptr& error, const QString& fallback) {
    // Rethrowing a null exception_ptr is undefined, so it takes the fallback first.
    if (!error)
        return textForm(fallback);
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return textForm(e);
    } catch (...) {
        return textForm(fallback);
    }
}

bool isUnknown(const std::exception& error) {
    const auto* api = dynamic_cast<const ApiException*>(&error);
    // For any other exception type the cast gives null, and the answer is false.
    return api && !api->isDefiniteRefusal();
}

QString noAnswer(const QString& what) {
    return QStringLiteral("No answer from the server — checking your %1…").arg(what);
}

QString stillUnknown(const QString& action) {
    return QStringLiteral("Result unknown: %1 — asking the server again for a few seconds")
        .arg(action);
}

QString retrying(const QString& action) {
    return QStringLiteral("Retrying %1 — the result of the first attempt is still unknown")
        .arg(action);
}

} // namespace outcome
