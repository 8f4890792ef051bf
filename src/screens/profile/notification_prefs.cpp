/*
 * Converts the switch values between their forms by walking one table, so each conversion picks up
 * a new switch from its row. fromServer and loadLocal build a fresh Values, setByIdentifier
 * changes one switch in it, and serverBody and saveLocal write it out. No state is kept between
 * calls: the caller owns the Values.
 */
#include "screens/profile/notification_prefs.h"

#include "platform/preferences.h"

#include <initializer_list>

namespace notification_prefs {

namespace {

// One switch in every form: its field, its tile's identifier, its local key with the default,
// the key it is sent under and the keys it is read from, in order.
struct NotificationSwitch {
    // Pointer to member: values.*s.field reaches this switch in whichever Values object is at
    // hand.
    bool Values::*field;
    const char* identifier;
    const char* localKey;
    bool fallback;
    const char* sentKey;
    std::initializer_list<const char*> readKeys;
};

// In the order the page reads, stores and sends them.
const NotificationSwitch notificationSwitches[] = {
    {&Values::priceAlerts,
     "price_alerts",
     "notif_price_alerts",
     true,
     "price_movements",
     {"price_movements", "price_alerts"}},
    {&Values::trading, "trade", "notif_trading_ops", true, "trading_ops", {"trading_ops"}},
    {&Values::financial,
     "deposit",
     "notif_financial_ops",
     true,
     "financial_ops",
     {"financial_ops"}},
    {&Values::announcements,
     "announcements",
     "notif_announcements",
     true,
     "news",
     {"news", "announcements"}},
    {&Values::email, "email", "notif_email_alerts", false, "email_alerts", {"email_alerts"}},
};

} // namespace

bool setByIdentifier(Values& values, const QString& identifier, bool value) {
    for (const NotificationSwitch& s : notificationSwitches) {
        if (identifier == QLatin1String(s.identifier)) {
            values.*s.field = value;
            return true;
        }
    }
    return false;
}

std::optional<Values> fromServer(const QJsonObject& record) {
    Values values;
    for (const NotificationSwitch& s : notificationSwitches) {
        values.*s.field = s.fallback;
        // The first present key wins: with price_movements null and price_alerts false, the null
        // is skipped and false replaces the default true.
        for (const char* key : s.readKeys) {
            const QJsonValue value = record.value(QLatin1String(key));
            if (!json::isPresent(value))
                continue;
            // A present value of another type, such as 1 or "true", ends the reading, even if the
            // switches before it were read well.
            if (!value.isBool())
                return std::nullopt;
            values.*s.field = value.toBool();
            break;
        }
    }
    return values;
}

json::OrderedJson serverBody(const Values& values) {
    json::OrderedJson body;
    for (const NotificationSwitch& s : notificationSwitches)
        body.add(QLatin1String(s.sentKey), values.*s.field);
    return body;
}

Values loadLocal(const platform::Preferences& store) {
    Values values;
    for (const NotificationSwitch& s : notificationSwitches)
        values.*s.field = store.getBool(QLatin1String(s.localKey)).value_or(s.fallback);
    return values;
}

bool saveLocal(platform::Preferences& store, const Values& values) {
    for (const NotificationSwitch& s : notificationSwitches) {
        // Keys written before the failing one keep their new values; nothing is rolled back.
        if (!store.setBool(QLatin1String(s.localKey), values.*s.field))
            return false;
    }
    return true;
}

} // namespace notification_prefs
