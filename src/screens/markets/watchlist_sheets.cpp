// The markets tab's sheets as the tab opens them: what each hands back changes the tab's own
// favourites, selection or inbox.

#include "screens/markets/watchlist_screen.h"

#include "app/app_colors.h"
#include "app/navigator.h"
#include "platform/clipboard.h"
#include "platform/haptics.h"
#include "providers/market_providers.h"
#include "screens/markets/instrument_detail_screen.h"
#include "screens/markets/market_catalogue.h"
#include "screens/markets/markets_sheets.h"
#include "screens/markets/sheet_values.h"
#include "services/notification_service.h"
#include "state/provider_scope.h"
#include "widgets/bottom_sheet.h"
#include "widgets/snack_bar.h"

#include <QLineEdit>

namespace {

constexpr int copiedSnackMs = 1000;

} // namespace

// Works on a copy and hands the whole list to setFavorites(), so favorites_ is not edited here. A
// listed symbol loses every occurrence; an unlisted one goes to the end, so unstarring and
// starring again moves a symbol to the last place.
void WatchlistScreen::toggleFavorite(const QString& symbol) {
    QStringList favorites = favorites_;
    if (favorites.contains(symbol))
        favorites.removeAll(symbol);
    else
        favorites << symbol;
    setFavorites(favorites);
}

ui_kit::BottomSheet* WatchlistScreen::showSearchSheet() {
    // The hooks read favorites_ when they are called rather than holding a copy, so a star toggled
    // while the sheet is up shows at the sheet's next read. They hold a plain `this`, so the
    // screen must outlive the content that calls them.
    auto* content = new markets::SearchSheet(markets::SearchSheet::Hooks{
        .favorites = [this] { return favorites_; },
        .toggleStar = [this](const QString& symbol) { toggleFavorite(symbol); },
        .choose =
            [this](const QString& symbol) {
                if (onSymbolTap_)
                    onSymbolTap_(symbol);
            },
    });
    ui_kit::BottomSheet::Options options;
    options.radius = 14;
    options.keyboardGap = 16;
    options.handle = false;
    auto* sheet = ui_kit::BottomSheet::open(this, content, options);
    content->edit()->setFocus();
    return sheet;
}

ui_kit::BottomSheet* WatchlistScreen::showEditWatchlist() {
    auto* content = new markets::FavoritesEditor(markets::FavoritesEditor::Hooks{
        .favorites = [this] { return favorites_; },
        .add =
            [this](const QString& symbol) {
                // Adding a symbol that is already listed does nothing, so no duplicate comes in
                // this way.
                if (!favorites_.contains(symbol))
                    setFavorites(favorites_ + QStringList{symbol});
            },
        .removeAt =
            [this](int index) {
                // The index is checked against the list as it stands at this moment: with three
                // favourites only 0 to 2 pass, and removeAt() must not be given anything else.
                if (index < 0 || index >= favorites_.size())
                    return;
                QStringList favorites = favorites_;
                favorites.removeAt(index);
                setFavorites(favorites);
            },
        .move = [this](int from,
                       int to) { setFavorites(markets::movedFavorite(favorites_, from, to)); },
    });
    ui_kit::BottomSheet::Options options;
    options.heightFactor = 0.75;
    options.radius = 16;
    options.handle = false;
    return ui_kit::BottomSheet::open(this, content, options);
}

// The actions capture symbol, digits and bid by value, so copying and adding an alert work with
// the price passed in here, not with a quote that arrives while the sheet is up.
ui_kit::BottomSheet* WatchlistScreen::showQuickActions(const QString& symbol, int digits,
                                                       double bid) {
    const QString name = markets::displayName(symbol);
    markets::QuickActionsSheet::Hooks hooks{
        .chart =
            [this, symbol] {
                if (onSymbolTap_)
                    onSymbolTap_(symbol);
            },
        .details =
            [this, symbol, name] {
                if (Navigator* navigator = Navigator::of(this))
                    navigator->push(new InstrumentDetailScreen(symbol, name));
            },
        .copy =
            [this, digits, bid] {
                // A bid of zero or below is copied as zero, and so is NaN, since it fails the
                // comparison. With 4 digits 1.23456 becomes "1.2346"; with 2 digits a bid of -1
                // becomes "0.00".
                const QString text = QString::number(bid > 0 ? bid : 0.0, 'f', digits);
                platform::clipboard::setText(text);
                platform::haptics::lightImpact();
                SnackBar::clear(this);
                SnackBar::show(this, QStringLiteral("Copied: ") + text,
                               SnackBar::Options{AppColors::current().accent, copiedSnackMs});
            },
        // The sheet has closed by the time this runs.
        .alert = [this, symbol, digits, bid] { showAddAlertForSymbol(symbol, digits, bid); },
        .remove = {},
    };
    // The remove hook is empty unless the favourites category is selected, and the sheet gets it
    // either way. The handler takes the symbol out of the list as it stands when it runs, not as
    // it was when the sheet opened.
    if (selectedCategory_ == markets::favoritesCategory) {
        hooks.remove = [this, symbol] {
            QStringList favorites = favorites_;
            favorites.removeAll(symbol);
            setFavorites(favorites);
        };
    }
    // The hooks are moved into the sheet here, so each of them has to be set before this line.
    auto* content = new markets::QuickActionsSheet(symbol, digits, bid, std::move(hooks));
    ui_kit::BottomSheet::Options options;
    options.radius = 14;
    options.handleLook.size = {32, 4};
    options.handleLook.color = [](const AppColors& c) { return c.textSecondary; };
    return ui_kit::BottomSheet::open(this, content, options);
}

ui_kit::BottomSheet* WatchlistScreen::showAccountSwitch() {
    // Done before the sheet is constructed, so that the sheet does not begin with the account list
    // of an earlier read.
    state::ProviderScope::current().invalidate(userAccountsProvider);
    ui_kit::BottomSheet::Options options;
    options.maxHeightFactor = 0.5;
    return ui_kit::BottomSheet::open(this, new markets::AccountSwitchSheet, options);
}

ui_kit::BottomSheet* WatchlistScreen::showNotifications() {
    // Every item is read at once, so the badge goes before the sheet is even up.
    NotificationService::instance().markAllRead();
    // Called at once for the items just marked read, and given to the inbox as well, so that
    // changes made in the sheet reach the screen by the same path.
    onNotiChange();
    ui_kit::BottomSheet::Options options;
    options.heightFactor = 0.55;
    return ui_kit::BottomSheet::open(this, new markets::InboxSheet([this] { onNotiChange(); }),
                                     options);
}
