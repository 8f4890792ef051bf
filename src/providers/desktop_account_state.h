#pragma once

// What the desktop workspace knows of the selected account's money as the back end reports it:
// the user's account records (balance, credit, leverage) and the selected account's overview
// (equity, margin, free margin, margin level). The trades pane's summary strip and the order
// ticket's account box both show these, so that they always agree with each other and with what
// the back end charges.
//
// Both are read together, at once when the selection changes, after every action of the user's
// own that succeeded (desktop_account::ownActionSucceeded) and by the trades pane's poll. A read
// asked for while one runs is not dropped: one more read follows it, so the figures never end on
// an answer given before the action.
//
// Also here: the instrument details the ticket's margin estimate needs, read once per symbol
// and kept for the session.

#include "state/providers.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

struct DesktopAccountState {
    // The user's accounts as of the last good read; none before the first.
    std::optional<QJsonArray> accounts;
    // The overview of `overviewAccount` as of its last good read; none before the first, and
    // none again as soon as another account is selected.
    std::optional<QJsonObject> overview;
    qint64 overviewAccount = 0;
    // The sum of the "profit" of the account's open positions read together with the overview,
    // when the trades pane's poll read them: the profits its equity counted. Prices move between
    // two reads of the overview; what the positions made since is told by this, not by a later
    // read of the positions. None when the overview was read otherwise or that read failed.
    std::optional<double> overviewProfits;
    // Completed reads, good or not; lets a test wait for the read after an action.
    quint64 reads = 0;

    bool operator==(const DesktopAccountState&) const = default;

    // The overview when it describes `accountId`.
    std::optional<QJsonObject> overviewOf(qint64 accountId) const;
};

class DesktopAccountNotifier : public state::Notifier<DesktopAccountState> {
public:
    DesktopAccountState build() override;

    // Whether a read also reads the open positions with the overview (overviewProfits): the
    // trades pane's poll asks so, and reads them together with it.
    enum class Positions { no, yes };
    // Reads the accounts and the selected account's overview now; while a read runs, once more
    // when it ends.
    void refresh(Positions positions = Positions::no);
    bool isReading() const { return reading_; }

private:
    QCoro::Task<> read(Positions withPositions);

    bool reading_ = false;
    bool again_ = false;
    QString sessionToken_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

extern const state::NotifierProvider<DesktopAccountNotifier> desktopAccountProvider;

namespace desktop_account {

// To be called by every action of the user's own on the desktop that the back end accepted
// (an order placed, a position closed or partly closed, a close-all run, a position or order
// modified, a pending order cancelled or executed): balance, equity and margin are read again.
void ownActionSucceeded();

} // namespace desktop_account

// ---- Instrument details ----------------------------------------------------------------------

// Symbol -> InstrumentDetailsRecord of every symbol read so far.
struct InstrumentDetailsState {
    QMap<QString, QJsonObject> bySymbol;
    bool operator==(const InstrumentDetailsState&) const = default;
};

class InstrumentDetailsNotifier : public state::Notifier<InstrumentDetailsState> {
public:
    InstrumentDetailsState build() override { return {}; }

    // The symbol's record when it has been read; otherwise starts its read (one at a time per
    // symbol) and gives nothing. A failed read is not kept; a later ask tries again.
    std::optional<QJsonObject> want(const QString& symbol);

private:
    QCoro::Task<> read(QString symbol);

    static constexpr qint64 kRetryMs = 30000;

    QSet<QString> reading_;
    QHash<QString, QElapsedTimer> failedAt_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

extern const state::NotifierProvider<InstrumentDetailsNotifier> instrumentDetailsProvider;
