#pragma once

// The channel through which a desktop chart hands an order prepared on it to the order ticket.
// The chart sets an intent; the ticket that shows the intent's symbol takes it and sets the
// provider back to none. An intent for another symbol stays until it is replaced. Lives as long
// as the process.

#include "state/providers.h"

#include <QString>

#include <optional>

enum class ChartOrderSide { buy, sell };
// Consumers map the mode by its position: market 0, limit 1, stop 2.
enum class ChartOrderMode { market, limit, stop };

struct ChartOrderIntent {
    QString symbol; // the symbol of the chart it was prepared on
    ChartOrderSide side = ChartOrderSide::buy;
    ChartOrderMode mode = ChartOrderMode::limit;
    double price = 0; // the chart price that was clicked

    bool operator==(const ChartOrderIntent&) const = default;
};

class ChartOrderIntentNotifier : public state::Notifier<std::optional<ChartOrderIntent>> {
public:
    std::optional<ChartOrderIntent> build() override { return std::nullopt; }
    void set(std::optional<ChartOrderIntent> intent) { setState(std::move(intent)); }
};

extern const state::NotifierProvider<ChartOrderIntentNotifier> chartOrderIntentProvider;
