#include "app/my_app.h"

#include "app/action_board.h"
#include "app/auth_wrapper.h"
#include "app/navigator.h"
#include "app/startup.h"
#include "app/translations.h"
#include "platform/system_appearance.h"
#include "providers/account_overview.h"
#include "providers/desktop_account_state.h"
#include "providers/locale_provider.h"
#include "providers/market_providers.h"
#include "providers/wallet_data.h"
#include "screens/desktop/trades/trades_kit.h"
#include "services/action_keys.h"
#include "widgets/custom_title_bar.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPainter>
#include <QVBoxLayout>

MyApp::MyApp(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (app::isDesktop) {
        titleBar_ = new CustomTitleBar(this);
        column->addWidget(titleBar_);
    }
    // The strip the action board covers: empty, and no height, while it has nothing to say.
    auto* boardSpace = new QWidget(this);
    boardSpace->setObjectName(QStringLiteral("actionBoardSpace"));
    boardSpace->setFixedHeight(0);
    column->addWidget(boardSpace);
    navigator_ = new Navigator(new AuthWrapper(), this);
    column->addWidget(navigator_, 1);
    board_ = new ActionBoard(boardSpace, this);
    // What an attempt that ended unknown touched is read again once the back end answers.
    connect(&ActionKeys::instance(), &ActionKeys::reReadNeeded, this, [] {
        auto& scope = state::ProviderScope::current();
        desktop_account::ownActionSucceeded();
        scope.invalidate(accountOverviewProvider);
        scope.invalidate(walletDataProvider);
        scope.invalidate(userAccountsProvider);
        // Not awaited: the panes read their lists by themselves.
        []() -> QCoro::Task<> {
            try {
                co_await trades_kit::reReadTrading();
            } catch (...) {
                qWarning().noquote() << "[my_app] re-read after an unknown outcome failed";
            }
        }();
    });

    animation_.setDuration(themeAnimationMs);
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        AppTheme::instance().apply(from_.lerp(to_, v.toDouble()));
    });
    connect(&animation_, &QVariantAnimation::finished, this,
            [this] { AppTheme::instance().apply(to_); });

    auto& scope = state::ProviderScope::current();
    scope.watch(themeProvider, this, [this](ThemeMode mode) {
        mode_ = mode;
        animateTo(themeFor(mode));
    });
    connect(&platform::SystemAppearance::instance(), &platform::SystemAppearance::changed, this,
            [this] {
                if (mode_ == ThemeMode::system)
                    animateTo(themeFor(mode_));
            });
    scope.watch(localeProvider, this, [](const QString& code) {
        i18n::setLanguage(code);
        // Set once for the whole application, so that every page, pane, dialog, menu and sheet
        // mirrors together, also the windows opened later; the title bar keeps its own order.
        QGuiApplication::setLayoutDirection(language::isRtl(code) ? Qt::RightToLeft
                                                                  : Qt::LeftToRight);
    });
}

ThemeData MyApp::themeFor(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return AppTheme::lightTheme();
    case ThemeMode::system:
        return platform::SystemAppearance::instance().prefersDark() ? AppTheme::darkTheme()
                                                                    : AppTheme::lightTheme();
    case ThemeMode::dark:
        break;
    }
    return AppTheme::darkTheme();
}

void MyApp::animateTo(const ThemeData& target) {
    const bool running = animation_.state() == QAbstractAnimation::Running;
    if (!running && AppTheme::instance().current() == target)
        return;
    if (running && to_ == target)
        return;
    // From whatever shows now, also mid-way through an earlier change.
    animation_.stop();
    from_ = AppTheme::instance().current();
    to_ = target;
    animation_.start();
}

void MyApp::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor::fromRgba(0xFF050505));
}
