/*
 * Polls the signed-in user's wallets and trading accounts and emits them as one merged list. Each
 * build of the provider makes its own run, and a cycle reads both lists, pushes a record and
 * schedules the next cycle. Without a usable user id a single empty record is pushed and no
 * polling starts.
 */
#include "providers/wallet_data.h"

#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "state/poll_clock.h"

#include <QDebug>
#include <QPointer>

#include <exception>
#include <memory>
#include <vector>

QJsonArray WalletDataRecord::accounts() const {
    return data.value(QStringLiteral("accounts")).toArray();
}

namespace wallet_data {

// Folds both lists into one entry per id, in order of first appearance. A later entry replaces the
// whole earlier object but keeps its place: wallets 5, 7 and accounts 7, 9 give 5, 7, 9, with 7
// holding the account's fields.
QJsonArray merge(const QJsonArray& wallets, const QJsonArray& accounts) {
    const QString idKey = QStringLiteral("id");
    const QString typeKey = QStringLiteral("type");
    std::vector<std::pair<QJsonValue, QJsonObject>> folded;
    auto put = [&](const QJsonObject& entry) {
        // Absent and null ids are one and the same key.
        const QJsonValue raw = entry.value(idKey);
        // Ids compare as JSON values, so the number 5 and the text "5" stay separate entries.
        const QJsonValue key = json::isPresent(raw) ? raw : QJsonValue();
        for (auto& [seen, value] : folded) {
            if (seen == key) {
                value = entry;
                return;
            }
        }
        folded.emplace_back(key, entry);
    };
    for (const QJsonValue& w : wallets) {
        QJsonObject wallet = w.toObject();
        // Only wallets get a default type; accounts are put in unchanged.
        if (json::toText(wallet.value(typeKey)).value_or(QString()).isEmpty())
            wallet.insert(typeKey, QStringLiteral("wallet"));
        put(wallet);
    }
    for (const QJsonValue& a : accounts)
        put(a.toObject());
    QJsonArray merged;
    for (const auto& entry : folded)
        merged.append(entry.second);
    return merged;
}

} // namespace wallet_data

namespace {

using Sink = state::StreamSink<WalletDataRecord>;

struct WalletRun {
    qint64 userId = 0;
    // Becomes null when the build's context object is destroyed, which a cycle resuming after its
    // reads can then detect.
    QPointer<QObject> context;
};

// Started without being awaited (by the build and by the clock): catches everything itself.
QCoro::Task<> cycle(std::shared_ptr<WalletRun> run, Sink sink) {
    auto& api = ApiService::instance();
    // Both go out before the first is awaited.
    auto walletsTask = api.getWalletsStrict(run->userId);
    auto accountsTask = api.getUserAccountsStrict(run->userId);
    QJsonArray wallets;
    QJsonArray accounts;
    // Each read has its own try block, so one failure leaves only that list empty: the other is
    // still emitted, with the record marked as failed.
    bool failed = false;
    try {
        wallets = co_await std::move(walletsTask);
    } catch (const std::exception& e) {
        qInfo().noquote() << "[wallet_data] wallets read failed:" << e.what();
        failed = true;
    }
    try {
        accounts = co_await std::move(accountsTask);
    } catch (const std::exception& e) {
        qInfo().noquote() << "[wallet_data] accounts read failed:" << e.what();
        failed = true;
    }
    // A loop replaced or disposed meanwhile emits nothing and reads no more.
    if (!sink.isActive() || run->context.isNull())
        co_return;
    WalletDataRecord record;
    record.readFailed = failed;
    try {
        record.data.insert(QStringLiteral("accounts"), wallet_data::merge(wallets, accounts));
    } catch (...) {
        record.data = {{QStringLiteral("accounts"), QJsonArray()}};
        record.readFailed = true;
    }
    sink.push(record);
    // Scheduled only after the push, so cycles of one run never overlap, and the period is a pause
    // between them, not a fixed rate. A failed read does not end the loop.
    state::PollClock::current().after(run->context, wallet_data::pausePeriod,
                                      [run, sink] { cycle(run, sink); });
}

} // namespace

const state::StreamProvider<WalletDataRecord> walletDataProvider(
    QStringLiteral("walletDataProvider"),
    [](state::Ref& ref, Sink sink) {
        const AuthState auth = ref.watch(authProvider);
        // The id's text read as a whole number, so 5 and "5" both give 5.
        qint64 userId = 0;
        if (auth.dbUser) {
            const auto text = json::toText(auth.dbUser->value(QStringLiteral("id")));
            // Text that is not a whole number converts to 0 and is handled like a missing user.
            userId = text ? text->toLongLong() : 0;
        }
        if (userId == 0) {
            sink.push({{{QStringLiteral("wallets"), QJsonArray()},
                        {QStringLiteral("accounts"), QJsonArray()}},
                       false});
            return;
        }
        auto run = std::make_shared<WalletRun>();
        run->userId = userId;
        run->context = ref.context();
        cycle(run, sink);
    },
    state::Lifetime::autoDispose);
