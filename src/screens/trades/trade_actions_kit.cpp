/*
 * Tells the user on a host widget how a trade action ended, and follows those whose outcome stayed
 * unknown. Such an action first goes through recheckPositions, which reads the account overview
 * again, then through followUnknown, which waits for ActionKeys to settle the attempt's key. Their
 * messages go through replaceSnack, so a later one takes the place of the one before.
 */
#include "screens/trades/trade_actions_kit.h"

#include "app/app_colors.h"
#include "providers/account_overview.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_exception.h"
#include "state/future_refresh.h"
#include "widgets/snack_bar.h"

#include <chrono>
#include <memory>

namespace trade_actions {

void replaceSnack(QWidget* host, const QString& text, std::optional<QColor> colour, int durationMs,
                  QObject* owner) {
    SnackBar::clear(host);
    SnackBar::Options options;
    options.background = colour;
    options.durationMs = durationMs;
    options.owner = owner;
    SnackBar::show(host, text, options);
}

QString failureText(const std::exception_ptr& error, const QString& fallback) {
    return outcome::shownText(outcome::textForm(error, fallback));
}

bool isUnknown(const std::exception_ptr& error) {
    // No failure at all is a known outcome, and rethrowing an empty pointer is not allowed.
    // Something thrown that is no std::exception cannot be asked and counts as known too.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return outcome::isUnknown(e);
    } catch (...) {
        return false;
    }
}

QCoro::Task<> recheckPositions(QWidget* host) {
    // Long enough to stay while the overview is read again; the page's lists then tell.
    replaceSnack(host, outcome::noAnswer(QStringLiteral("positions")), std::nullopt, 8000);
    if (!state::ProviderScope::hasCurrent())
        co_return;
    // One poll period plus the read's own deadline: a lost answer cannot hold the buttons.
    co_await state::refreshAndWait(accountOverviewProvider,
                                   account_overview::pollPeriod + std::chrono::seconds(15));
}

void followUnknown(QWidget* host, UnknownEnd end) {
    ActionKeys& keys = ActionKeys::instance();
    if (!host || end.key.isEmpty())
        return;
    // An attempt that ended while the page read again is told at once by whenSettled.
    if (keys.isOpen(end.key))
        replaceSnack(host, outcome::stillUnknown(end.action), std::nullopt, outcome::stillUnknownMs,
                     host);
    // The callback runs later, so it holds its own copy of `end`.
    keys.whenSettled(host, end.key, [host, end](ActionKeys::Settled how, const QString& message) {
        switch (how) {
        case ActionKeys::Settled::done:
            replaceSnack(host, end.doneText, AppColors::current().positive);
            break;
        case ActionKeys::Settled::refused:
            replaceSnack(host, end.refusedPrefix + outcome::shownText(message),
                         AppColors::current().negative);
            break;
        // Neither success nor refusal can be told here, so the "still unknown" message is only
        // taken down.
        case ActionKeys::Settled::notSent:
        case ActionKeys::Settled::unknown:
            SnackBar::clear(host);
            break;
        }
        // Asked again at this point because the scope may have gone while the attempt was open.
        if (state::ProviderScope::hasCurrent())
            state::ProviderScope::current().invalidate(accountOverviewProvider);
    });
}

} // namespace trade_actions
