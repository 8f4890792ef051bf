/*
 * Builds the rewards page once as a spinner and a tabbed frame, then fills it from five reads that
 * run in sequence. loadAll sends each answer through readInto into a member, and rebuild turns
 * those members into a fresh header card and fresh content for the four scroll areas. The sets
 * read_ and unread_ link the two halves by telling the builders which sections have no figures to
 * show. A theme change while nothing is loading goes through rebuild alone, with no new request.
 */
#include "screens/programmes/rewards_screen.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "providers/auth_provider.h"
#include "screens/programmes/programme_kit.h"
#include "screens/programmes/rewards_values.h"
#include "screens/programmes/rewards_widgets.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "widgets/line_icons.h"
#include "widgets/page_header.h"
#include "widgets/page_view.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/segmented_tabs.h"
#include "widgets/ui_kit.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

using namespace rewards_page;

RewardsScreen::RewardsScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("rewardsScreen"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    column->addWidget(stack_);
    // The spinner must be added first: showLoading and rebuild pick the views by number, 0 for
    // this one and 1 for the page added below.
    stack_->addWidget(programme_kit::centredSpinner(QStringLiteral("rewardsSpinner")));

    auto* page = new QWidget();
    frame_ = new QVBoxLayout(page);
    frame_->setContentsMargins(0, 0, 0, 0);
    frame_->setSpacing(0);
    auto* title = new ui_kit::PageHeader(QStringLiteral("Rewards"), page);
    // The gift card sits between the arrow and the title.
    if (auto* row = qobject_cast<QHBoxLayout*>(title->layout()))
        row->insertWidget(1, new ui_kit::IconView(
                                 line_icons::Glyph::giftCard, 22,
                                 [](const AppColors& c) { return c.accent; }, nullptr));
    frame_->addWidget(title);
    // The header card goes here (index 1), built with the data.

    ui_kit::SegmentedTabs::Look look;
    look.height = 40;
    look.radius = 10;
    look.highlight = [](const AppColors& c) { return withOpacity(c.accent, 0.15); };
    look.selectedText = [](const AppColors& c) { return c.textPrimary; };
    look.text = [](const AppColors& c) { return c.textSecondary; };
    tabs_ = new ui_kit::SegmentedTabs(
        {i18n::tr("overview"), i18n::tr("tiers"), i18n::tr("contests"), i18n::tr("history")}, look,
        page);
    tabs_->setObjectName(QStringLiteral("rewardsTabs"));
    auto* tabRow = new QHBoxLayout();
    tabRow->setContentsMargins(16, 12, 16, 4);
    tabRow->addWidget(tabs_);
    frame_->addLayout(tabRow);

    pages_ = new PageView(page);
    pages_->setObjectName(QStringLiteral("rewardsPages"));
    // Page i, areas_[i] and pulls_[i] belong to the tab with that value in the Tab enum, and the
    // labels above follow the same order. A new tab has to be added in all of these places.
    for (int i = 0; i < 4; ++i) {
        QScrollArea* area = phoneScroller();
        auto* pull = new ui_kit::PullToRefresh(area, [this] { return loadAll(); });
        areas_.append(area);
        pulls_.append(pull);
        pages_->addPage(pull);
    }
    frame_->addWidget(pages_, 1);
    stack_->addWidget(page);

    // A tap only asks the page view to move. The highlight follows from pageChanged below, so a
    // page change from another source marks the right tab too.
    connect(tabs_, &ui_kit::SegmentedTabs::tapped, pages_,
            [this](int index) { pages_->animateToPage(index); });
    connect(pages_, &PageView::pageChanged, tabs_,
            [this](int index) { tabs_->setCurrentIndex(index); });
    // The builders hand plain colours to their widgets, so a new theme needs new widgets. During a
    // load the background is enough, because the rebuild at its end picks up the new colours.
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        if (!loading_)
            rebuild();
        else
            showLoading();
    });

    showLoading();
    // The returned task is dropped. A QCoro task runs from the moment of the call and goes on
    // without its handle, so loadAll has to check for itself that the screen still exists.
    loadAll();
}

RewardsScreen::~RewardsScreen() = default;

int RewardsScreen::tabIndex() const {
    return pages_->currentPage();
}

QWidget* RewardsScreen::tabContent(int tab) const {
    return areas_.value(tab) ? areas_.value(tab)->widget() : nullptr;
}

ui_kit::PullToRefresh* RewardsScreen::tabPull(int tab) const {
    return pulls_.value(tab);
}

// Returns 0 both when nobody is signed in and when the id cannot be read as an integer; loadAll
// takes 0 as "send nothing".
qint64 RewardsScreen::userId() const {
    const auto& user = state::ProviderScope::current().read(authProvider).dbUser;
    if (!user)
        return 0;
    return json::toInteger(user->value(QLatin1String("id"))).value_or(0);
}

// Static, with the screen held in a QPointer, because the screen may be destroyed while the answer
// is awaited. T and F are separate so that an answer only has to be assignable to its field, not
// of the same type.
template <class T, class F>
QCoro::Task<> RewardsScreen::readInto(QPointer<RewardsScreen> self, QString name,
                                      QCoro::Task<T> pending, F RewardsScreen::*field) {
    std::exception_ptr failure;
    try {
        T value = co_await std::move(pending);
        if (self) {
            (*self).*field = std::move(value);
            self->read_.insert(name);
            // If contests fails on the first load it enters unread_; a retry that succeeds moves
            // it to read_, and a failure after that leaves it out of unread_, so the old list
            // stays visible.
            self->unread_.remove(name);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Figures read earlier stay: they were true when read, unlike an empty list now.
    if (self && !self->read_.contains(name))
        self->unread_.insert(name);
    // Passed on so that runLoadSteps can log it under the step's name; it ends there and the next
    // step still runs.
    std::rethrow_exception(failure);
}

QCoro::Task<> RewardsScreen::loadAll() {
    QPointer<RewardsScreen> self(this);
    loading_ = true;
    showLoading();
    const qint64 uid = userId();
    // Without a user nothing new is marked unread, so sections that hold no figures show their
    // empty views instead of the read error.
    if (uid == 0) {
        loading_ = false;
        rebuild();
        co_return;
    }
    auto& api = ApiService::instance();
    // Each request starts only once the one before it has been answered.
    std::vector<rewards::LoadStep> steps{
        {"status",
         [self, uid, &api] {
             // The request is made while the arguments of this call are worked out, so building
             // the list sends nothing; it goes out when runLoadSteps calls the lambda.
             return readInto(self, QStringLiteral("status"), api.getRewardStatusStrict(uid),
                             &RewardsScreen::status_);
         }},
        {"tiers",
         [self, uid, &api] {
             return readInto(self, QStringLiteral("tiers"), api.getRewardTiersStrict(uid),
                             &RewardsScreen::tiers_);
         }},
        {"contests",
         [self, uid, &api] {
             return readInto(self, QStringLiteral("contests"), api.getContestsStrict(uid),
                             &RewardsScreen::contests_);
         }},
        {"cashback",
         [self, uid, &api] {
             return readInto(self, QStringLiteral("cashback"), api.getCashbackHistoryStrict(uid),
                             &RewardsScreen::cashbackHistory_);
         }},
        {"bonus",
         [self, uid, &api] {
             return readInto(self, QStringLiteral("bonus"), api.getBonusHistoryStrict(uid),
                             &RewardsScreen::bonusHistory_);
         }},
    };
    const bool alive = co_await rewards::runLoadSteps(QPointer<QObject>(this), std::move(steps));
    if (!alive || !self)
        co_return;
    // These are the figures the page now holds, which after a failed read are those of an earlier
    // load.
    qInfo().noquote() << QStringLiteral("[REWARDS] loaded: status=%1, tiers=%2, contests=%3")
                             .arg(status_ ? QStringLiteral("true") : QStringLiteral("false"))
                             .arg(tiers_.size())
                             .arg(contests_.size());
    loading_ = false;
    rebuild();
}

void RewardsScreen::showLoading() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::current().pageBackground);
    setPalette(pal);
    stack_->setCurrentIndex(0);
}

void RewardsScreen::rebuild() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::current().pageBackground);
    setPalette(pal);
    // A call in the middle of a load only refreshes the background. loadAll clears loading_ before
    // it calls again.
    if (loading_) {
        stack_->setCurrentIndex(0);
        return;
    }
    // The old header is released through the event loop, since a click on its own "Retry" may
    // still be running further up the call stack.
    QWidget* header = buildHeader();
    if (header_) {
        frame_->removeWidget(header_);
        header_->deleteLater();
    }
    header_ = header;
    frame_->insertWidget(1, header_);
    setTabContent(overviewTab, buildOverview());
    setTabContent(tiersTab, buildTiers());
    setTabContent(contestsTab, buildContests());
    setTabContent(historyTab, buildHistory());
    stack_->setCurrentIndex(1);
}

// The area becomes the owner of content. The scroll position is noted before the old widget leaves
// and put back last, where the scroll bar limits it to its current range.
void RewardsScreen::setTabContent(int tab, QWidget* content) {
    QScrollArea* area = areas_[tab];
    const int scroll = area->verticalScrollBar()->value();
    delete area->takeWidget();
    area->setWidget(content);
    // QScrollArea::setWidget switches this property on, so it has to be turned off afterwards or
    // the content would paint over the page background.
    content->setAutoFillBackground(false);
    area->verticalScrollBar()->setValue(scroll);
}
