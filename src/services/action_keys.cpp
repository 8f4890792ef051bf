#include "services/action_keys.h"

#include "services/api_exception.h"

#include <QUuid>

#include <algorithm>

ActionKeys& ActionKeys::instance() {
    static ActionKeys keys;
    return keys;
}

QByteArray ActionKeys::keyFor(const QString& content) {
    const auto kept = std::find_if(keys_.begin(), keys_.end(),
                                   [&](const auto& entry) { return entry.first == content; });
    if (kept != keys_.end())
        return kept->second;
    if (keys_.size() >= maxKept)
        keys_.pop_front();
    keys_.emplace_back(content, QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    return keys_.back().second;
}

void ActionKeys::settle(const QString& content) {
    std::erase_if(keys_, [&](const auto& entry) { return entry.first == content; });
}

bool ActionKeys::settleAfterFailure(const QString& content, const ApiException& failure) {
    if (failure.isDefiniteRefusal()) {
        settle(content);
        return false;
    }
    return true;
}
