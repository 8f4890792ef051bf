/*
 * Builds the ActionLabel that says in words what a request to the back end does, such as "Close
 * trade #12". requestLabel() reads the path, the method and the JSON body: the body gives ids and
 * numbers, the path picks the wording and what the trader should check. The small helpers turn a
 * missing field into empty text, so a sparse body still gives a shorter label and not an error.
 * executeNowCancelLabel() takes values its caller already holds and needs no request. Nothing here
 * keeps state between calls.
 */
#include "services/action_label.h"

#include "services/api_request.h"
#include "services/json_util.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Ids may come as a JSON string or as a number, and both become text here. A missing field, null,
// a bool, an array or an object gives an empty string, which callers take as "not given".
QString labelText(const QJsonObject& body, const QString& key) {
    const QJsonValue value = body.value(key);
    // The cut at 40 characters keeps an overlong field from swelling the label. It applies to ids
    // too, so a longer string id would reach subjectId shortened.
    if (value.isString())
        return value.toString().left(40);
    // With 15 significant digits an id such as 12345678 prints in full; the default of six would
    // give 1.23457e+07.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return {};
}

std::optional<double> labelNumber(const QJsonObject& body, const QString& key) {
    return json::toNumber(body.value(key));
}

// The leading space belongs to the id, so that without one "Close trade" ends cleanly, with no
// stray space or "#".
QString labelId(const QString& id) {
    return id.isEmpty() ? QString() : QStringLiteral(" #") + id;
}

} // namespace

// Exactly one lot and less stay singular: 0.01 gives "0.01 lot", 1.0 gives "1.00 lot", 1.5 gives
// "1.50 lots".
QString lotsWords(double volume) {
    return QString::number(volume, 'f', 2) +
           (volume > 1.0 ? QStringLiteral(" lots") : QStringLiteral(" lot"));
}

// The sign is put before the dollar sign and the digits come from the absolute value: -5 gives
// "-$5.00", not "$-5.00".
QString dollarsWords(double amount) {
    const QString digits = QString::number(std::abs(amount), 'f', 2);
    return (amount < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

// Names the cancelling step of a two-step action. subjectKind, subjectId and accountId stay unset,
// so ActionKeys::describe() keeps those the attempt already has; lateNote is not merged there, so
// this one replaces it.
ActionLabel executeNowCancelLabel(const QString& orderId, const QString& side,
                                  const QString& symbol, double volume) {
    ActionLabel label;
    label.what = QStringLiteral("Execute Now: cancel pending order #") + orderId +
                 QStringLiteral(" (") + side + u' ' + symbol + u' ' + lotsWords(volume) + u')';
    label.check = QStringLiteral("orders");
    label.lateNote = QStringLiteral("no trade was opened");
    return label;
}

ActionLabel requestLabel(const ApiRequest& request) {
    ActionLabel label;
    const QString path = request.path();
    const QByteArray method = request.method();
    QJsonObject body;
    // A body that is not a JSON object parses to an empty one, and the label then rests on path
    // and method alone.
    if (request.body())
        body = QJsonDocument::fromJson(*request.body()).object();
    // Without an account the id stays 0, which describe() reads as "not given".
    if (const auto account = labelNumber(body, QStringLiteral("accountId")))
        label.accountId = qint64(*account);

    // The starting value for trades; branches about pending orders, alerts and everything outside
    // trading overwrite it.
    label.check = QStringLiteral("positions");
    const QString tradeId = labelText(body, QStringLiteral("tradeId"));
    const QString orderId = labelText(body, QStringLiteral("orderId"));
    // When a body carries both ids, the trade wins. Outside "/trades/" no subject is set, even if
    // a field has the same name.
    if (path.startsWith(QLatin1String("/trades/")) && !tradeId.isEmpty()) {
        label.subjectKind = QStringLiteral("trade");
        label.subjectId = tradeId;
    } else if (path.startsWith(QLatin1String("/trades/")) && !orderId.isEmpty()) {
        label.subjectKind = QStringLiteral("order");
        label.subjectId = orderId;
    }
    if (path == QLatin1String("/trades/open")) {
        const QString type = labelText(body, QStringLiteral("orderType")).toUpper();
        label.what = labelText(body, QStringLiteral("side")).toUpper() + u' ' +
                     labelText(body, QStringLiteral("symbol"));
        if (const auto volume = labelNumber(body, QStringLiteral("volumeLots")))
            label.what += u' ' + lotsWords(*volume);
        // Any non-empty orderType counts as a pending order: side "buy", EURUSD, 0.01, type
        // "limit" and entry 1.085 give "BUY EURUSD 0.01 lot LIMIT at 1.085". Only without a type
        // is label.order set, which has the price read from the done answer.
        if (!type.isEmpty()) {
            label.what += u' ' + type;
            if (const auto entry = labelNumber(body, QStringLiteral("entryPrice")))
                label.what += QStringLiteral(" at ") + QString::number(*entry, 'g', 10);
            label.check = QStringLiteral("orders");
        } else {
            label.order = true;
        }
    } else if (path == QLatin1String("/trades/close")) {
        label.what =
            QStringLiteral("Close trade") + labelId(labelText(body, QStringLiteral("tradeId")));
    } else if (path == QLatin1String("/trades/close-partial")) {
        label.what = QStringLiteral("Close ");
        // With closeVolume 0.05 this reads "Close 0.05 lot of trade #12"; without a volume it
        // falls back to "Close trade #12".
        if (const auto volume = labelNumber(body, QStringLiteral("closeVolume")))
            label.what += lotsWords(*volume) + QStringLiteral(" of ");
        label.what += QStringLiteral("trade") + labelId(labelText(body, QStringLiteral("tradeId")));
    } else if (path == QLatin1String("/trades/modify")) {
        label.what =
            QStringLiteral("Modify trade") + labelId(labelText(body, QStringLiteral("tradeId")));
    } else if (path == QLatin1String("/trades/modify-pending")) {
        label.what = QStringLiteral("Modify pending order") +
                     labelId(labelText(body, QStringLiteral("orderId")));
        label.check = QStringLiteral("orders");
    } else if (path == QLatin1String("/trades/cancel")) {
        label.what = QStringLiteral("Cancel pending order") +
                     labelId(labelText(body, QStringLiteral("orderId")));
        label.check = QStringLiteral("orders");
    } else if (path.startsWith(QLatin1String("/app/alerts"))) {
        // The prefix match also covers longer alert paths, so the method tells the actions apart;
        // anything but DELETE and PATCH reads as setting an alert.
        label.what = method == "DELETE"  ? QStringLiteral("Delete price alert")
                     : method == "PATCH" ? QStringLiteral("Change price alert")
                                         : QStringLiteral("Set price alert");
        const QString symbol = labelText(body, QStringLiteral("symbol"));
        if (!symbol.isEmpty())
            label.what += u' ' + symbol;
        label.check = QStringLiteral("alerts");
    } else {
        label.check = QStringLiteral("balances");
        // Brings its own leading space, so a missing amount leaves just "Transfer" or "Withdraw".
        const auto amount = [&](const QString& key) {
            const auto value = labelNumber(body, key);
            return value ? u' ' + dollarsWords(*value) : QString();
        };
        // The first match wins, and a path that none knows becomes "Your request", so the trader
        // is still told something. An archive request without a true "archived" reads as a
        // restore.
        if (path == QLatin1String("/app/transfer"))
            label.what = QStringLiteral("Transfer") + amount(QStringLiteral("amount"));
        else if (path == QLatin1String("/wallet/withdraw"))
            label.what = QStringLiteral("Withdraw") + amount(QStringLiteral("amount"));
        else if (path == QLatin1String("/wallet/deposit"))
            label.what = QStringLiteral("Deposit request") + amount(QStringLiteral("amountUsd"));
        else if (path == QLatin1String("/app/accounts/topup"))
            label.what = QStringLiteral("Demo top-up") + amount(QStringLiteral("amount"));
        else if (path == QLatin1String("/app/accounts/leverage"))
            label.what = QStringLiteral("Change leverage to 1:") +
                         labelText(body, QStringLiteral("leverage"));
        else if (path == QLatin1String("/app/accounts/archive"))
            label.what = body.value(QStringLiteral("archived")).toBool()
                             ? QStringLiteral("Archive account")
                             : QStringLiteral("Restore account");
        else if (path == QLatin1String("/app/accounts/create"))
            label.what = QStringLiteral("Open a new ") +
                         labelText(body, QStringLiteral("type")).toLower() +
                         QStringLiteral(" account");
        else if (path == QLatin1String("/app/wallets/create"))
            label.what = QStringLiteral("Create wallet");
        else if (path.startsWith(QLatin1String("/app/wallet-addresses")))
            label.what = method == "DELETE" ? QStringLiteral("Remove withdrawal address")
                                            : QStringLiteral("Add withdrawal address");
        else if (path == QLatin1String("/app/referrals/apply"))
            label.what = QStringLiteral("Apply referral code");
        else if (path.contains(QLatin1String("/contests/")))
            label.what = QStringLiteral("Join contest");
        else if (path == QLatin1String("/auth/change-password"))
            label.what = QStringLiteral("Change password");
        else if (path.startsWith(QLatin1String("/auth/2fa")))
            label.what = QStringLiteral("Two-factor authentication");
        else if (path == QLatin1String("/auth/logout-all"))
            label.what = QStringLiteral("Log out from all devices");
        else if (path == QLatin1String("/app/notification-preferences"))
            label.what = QStringLiteral("Save notification settings");
        else if (path == QLatin1String("/app/account/request-deletion"))
            label.what = QStringLiteral("Request account deletion");
        else
            label.what = QStringLiteral("Your request");
        // Only paths with these prefixes keep "balances". The match is on the exact letters:
        // "/app/wallets/create" does not start with "/wallet", nor "/app/account/request-deletion"
        // with "/app/accounts", so both end with "settings". A new path that moves money must be
        // added here too.
        if (!path.startsWith(QLatin1String("/app/transfer")) &&
            !path.startsWith(QLatin1String("/wallet")) &&
            !path.startsWith(QLatin1String("/app/accounts")))
            label.check = QStringLiteral("settings");
    }
    // account and lateNote are left empty, since the request gives only the account's id; a page
    // can add them through describe().
    return label;
}
