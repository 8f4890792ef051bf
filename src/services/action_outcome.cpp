#include "services/action_outcome.h"

#include "services/api_exception.h"

namespace outcome {

QString shownText(QString message) {
    return message.remove(QStringLiteral("Exception: "));
}

QString shownText(const std::exception& error) {
    if (const auto* api = dynamic_cast<const ApiException*>(&error))
        return shownText(api->message());
    return shownText(QString::fromUtf8(error.what()));
}

bool isUnknown(const std::exception& error) {
    const auto* api = dynamic_cast<const ApiException*>(&error);
    return api && !api->isDefiniteRefusal();
}

QString noAnswer(const QString& what) {
    return QStringLiteral("No answer from the server — checking your %1…").arg(what);
}

} // namespace outcome
