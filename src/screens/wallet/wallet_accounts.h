#pragma once

// How the funds pages read an account map of the wallet data and tell the kinds of account apart
// (wallet, demo, raw spread, standard), and the figures the wallet page derives from the list.
// Pure functions without widgets.
//
// Every key is read leniently: an absent or null value takes the default; any other value is read
// through its plain text form (5 for the number 5, true for a true flag), so an empty
// "account_no" stays empty.

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>

struct AppColors;

namespace wallet {

// --- Keys ------------------------------------------------------------------------------------

// The value's plain text, nothing for an absent or null value.
std::optional<QString> textOf(const QJsonValue& value);
// "type", "type_code" or "accountTypeName" as text, upper-cased ("" when absent).
QString upperOf(const QJsonObject& account, const QString& key);
// An integer read from the value's text alone ("200.0" and "1e3" give 0); 0 when absent.
qint64 wholeNumberOf(const QJsonValue& value);
// "id" for requests.
qint64 idOf(const QJsonObject& account);
// "account_no", "Pending" when absent.
QString accountNoOf(const QJsonObject& account);
// "leverage", 0 when absent or not a whole number.
qint64 leverageOf(const QJsonObject& account);
// "currency", "USD" when absent.
QString currencyOf(const QJsonObject& account);
// A money amount ("balance", "credit"): a number or a numeric text within the money bound, 0 when
// the key is absent; nothing when the value does not read or lies beyond the bound.
std::optional<double> amountOf(const QJsonObject& account, const QString& key);

// --- Kinds -----------------------------------------------------------------------------------

// "type", "accountTypeName" or "type_code" is WALLET (whole texts, any case).
bool isWallet(const QJsonObject& account);
// "type", "type_code" or "accountTypeName" is DEMO (whole texts, any case).
bool isDemo(const QJsonObject& account);
// False when absent; otherwise whether the value's text, lower-cased, is "true" (not 1, not "1").
bool isTrue(const QJsonValue& value);
bool isArchived(const QJsonObject& account);

enum class Kind { rawSpread, demo, standard };

// What an account card shows of its kind.
struct AccountDetails {
    Kind kind = Kind::standard;
    QString badge;    // "RAW", "DEMO", "STANDARD"
    QString label;    // "Raw Spread", "Demo Account", "Standard"
    QString subtitle; // "#512 • 1:200 • USD"
};

// The first rule that matches: raw spread ("type" or "type_code" RAW, or "accountTypeName"
// containing RAW); demo (on the demo tab, or "type_code" or "accountTypeName" DEMO); standard.
AccountDetails accountDetails(const QJsonObject& account, bool onDemoTab);
// The kind's colour: teal for raw spread, amber for demo, the theme's info for standard.
QColor kindColor(Kind kind, const AppColors& colors);

// "#", the account number, " • 1:", the leverage, " • ", the currency.
QString subtitleOf(const QJsonObject& account);

// --- The page's figures ----------------------------------------------------------------------

struct Holdings {
    QJsonArray accounts;
    QJsonArray wallets; // the first is the main wallet
    QJsonArray demo;
    QJsonArray live; // neither wallet nor demo
    std::optional<QJsonObject> mainWallet;
    // The main wallet's balance plus every live account's, archived ones included; a balance
    // that is not known is left out. Unknown only when the sum itself leaves the money bound.
    std::optional<double> total = 0.0;
    // 0 without a wallet; unknown when the wallet's figure is.
    std::optional<double> mainBalance = 0.0;
    std::optional<double> bonusCredit = 0.0;
};

Holdings holdingsOf(const QJsonArray& accounts);

// The accounts of one tab whose archived flag equals `archived`, in their order.
QJsonArray shownAccounts(const QJsonArray& tabAccounts, bool archived);

// "$" and the amount with 2 decimals, a minus after the "$" ("$-3.20"); "—" when unknown.
QString money(std::optional<double> amount);

// --- Account actions -------------------------------------------------------------------------

// The leverages an account can be given, each shown as "1:" and the number.
const std::array<int, 4>& leverageChoices();
// The account's leverage when it is one of the choices; otherwise 200 above 200 and 25 else.
int preselectedLeverage(qint64 leverage);
// A demo top-up as typed: an amount as readTypedAmount reads it ("1,5" and "١٥" too) with at
// most two decimals, after an optional minus; zero and negative amounts included, the back end
// judges them. Nothing for "1,000" (three decimals), "abc" or "nan".
std::optional<double> topUpAmountOf(const QString& text);
// The type a new account is opened as: "Demo" gives DEMO, "Raw Spread" RAW, else STANDARD.
QString accountTypeOf(const QString& label);
// A failed leverage change as the page reports it: "Failed: " and the failure's text form
// ("Exception: " and the message) with every "Exception:" taken out, its blank kept.
QString leverageFailureText(const QString& message);

} // namespace wallet
