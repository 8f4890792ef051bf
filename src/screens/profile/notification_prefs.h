#pragma once

// The five notification switches of the phone layout and the three forms they take: the record
// the back end answers (with its older key names), the body the page sends back, and the local
// copy under the "notif_" preference keys. Nothing here shows anything.

#include "services/json_util.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace platform {
class Preferences;
}

namespace notification_prefs {

struct Values {
    bool priceAlerts = true; // in-app price alerts
    bool trading = true;
    bool financial = true;
    bool announcements = true;
    bool email = false; // price alerts by e-mail

    bool operator==(const Values&) const = default;
};

// Sets the switch a tile names itself by ("price_alerts", "trade", "deposit", "announcements",
// "email"); false, and nothing changed, for any other identifier.
bool setByIdentifier(Values& values, const QString& identifier, bool value);

// The values of the back end's record: for each switch the first of its keys that is present
// and not null, else the switch's default. Nothing when any such value is not a boolean: the
// record is then unusable as a whole.
std::optional<Values> fromServer(const QJsonObject& record);

// The update body: "price_movements", "trading_ops", "financial_ops", "news", "email_alerts",
// in that order.
json::OrderedJson serverBody(const Values& values);

// The local copy; a key that is absent or holds something else gives the switch's default.
Values loadLocal(const platform::Preferences& store);
// Writes the five keys one after the other; false as soon as one cannot be written.
bool saveLocal(platform::Preferences& store, const Values& values);

} // namespace notification_prefs
