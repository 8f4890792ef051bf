// The rewards page's contests: the contest card, joining a contest once at a time, and the
// leaderboard sheet.

#include "screens/programmes/rewards_screen.h"

#include "app/app_colors.h"
#include "app/translations.h"
#include "platform/haptics.h"
#include "screens/programmes/programme_kit.h"
#include "screens/programmes/rewards_values.h"
#include "screens/programmes/rewards_widgets.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "widgets/bottom_sheet.h"
#include "widgets/snack_bar.h"

#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>

using namespace rewards_page;

// Builds a card from one contest record; its button joins the contest or, once the record says the
// user has joined, opens the leaderboard in a bottom sheet. A join sends the request, reads the
// page's data again through loadAll and then reports success. When no answer came, the attempt's
// key goes to followUnknownJoin, which waits for ActionKeys to settle it and ends in settleJoin.
// joining_ holds the ids of contests whose join is still being handled. The coroutines keep a
// QPointer to the page and test it after a wait before touching the page, because it may be
// destroyed meanwhile.
QWidget* RewardsScreen::contestCard(const QJsonObject& record) {
    const AppColors& c = AppColors::current();
    const rewards::Contest contest = rewards::readContest(record);
    // The days left are worked out once, against the clock at build time. Nothing in the card
    // refreshes them, so the text changes when the card is built again.
    const rewards::ContestDays days =
        rewards::contestDays(record.value(QLatin1String("end_date")), QDateTime::currentDateTime());
    const QColor white(Qt::white);
    const QColor gold = QColor::fromRgba(kGold);

    const QColor fillStart = QColor::fromRgba(kContestStart);
    auto* card = new GradientPanel(fillStart, c.cardBackground, withOpacity(c.accent, 0.2), 16);
    // The card runs from deep violet to the card colour, which is white in the light theme: its
    // light texts darken where the fill under them turns light.
    const auto readable = [&](QLabel* label) {
        // The label's current palette colour is taken as its ink for the dark part of the
        // gradient, so a label must have its colour set before it is passed here.
        programme_kit::inkOnGradient(label, card, fillStart, c.cardBackground,
                                     label->palette().color(QPalette::WindowText), c.textPrimary);
    };
    card->setObjectName(QStringLiteral("contestCard"));
    card->setProperty("title", contest.title);
    auto* outer = new QVBoxLayout(card);
    // The outer layout has no margins so that the button added at the end reaches the card's
    // edges; the padding belongs to the inner body layout.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QVBoxLayout();
    body->setContentsMargins(16, 14, 16, 14);
    body->setSpacing(10);
    outer->addLayout(body);

    auto* top = new QHBoxLayout();
    top->setSpacing(10);
    top->addWidget(new RewardIcon(Glyph::trophyFilled, 22, gold));
    QLabel* title = elided(textLabel(contest.title, 15, QFont::Bold, white));
    title->setObjectName(QStringLiteral("contestTitle"));
    // The stretch of 1 gives the title all spare width, which keeps the status tag at the right
    // edge.
    top->addWidget(title, 1);
    readable(title);
    // With 3 days left the text is "3 " followed by the translated "days_left"; an ended contest
    // shows the translated "ended" without a number.
    const QString statusText =
        days.ended ? i18n::tr("ended")
                   : QString::number(days.days) + QLatin1Char(' ') + i18n::tr("days_left");
    const QColor statusColour = days.ended ? c.negative : c.positive;
    QWidget* status = tag(statusText, statusColour, withOpacity(statusColour, 0.1));
    status->setObjectName(QStringLiteral("contestStatus"));
    status->setProperty("text", statusText);
    top->addWidget(status);
    body->addLayout(top);

    if (contest.description) {
        QLabel* description =
            textLabel(*contest.description, 13, QFont::Normal, withOpacity(white, 0.4));
        description->setWordWrap(true);
        description->setObjectName(QStringLiteral("contestDescription"));
        body->addWidget(description);
        readable(description);
    }

    const QColor faint = withOpacity(white, 0.3);
    auto* facts = new QHBoxLayout();
    facts->setSpacing(6);
    facts->addWidget(new RewardIcon(Glyph::people, 15, faint));
    QLabel* participants =
        textLabel(contest.participants + QLatin1Char(' ') + i18n::tr("participants"), 12,
                  QFont::Normal, faint);
    participants->setObjectName(QStringLiteral("contestParticipants"));
    facts->addWidget(participants);
    readable(participants);
    facts->addSpacing(10);
    facts->addWidget(new RewardIcon(Glyph::leaderboard, 15, faint));
    QLabel* type = textLabel(contest.type, 12, QFont::Normal, faint);
    type->setObjectName(QStringLiteral("contestType"));
    facts->addWidget(type);
    readable(type);
    facts->addStretch(1);
    body->addLayout(facts);

    // Without prizes no row is added at all, so the body's spacing of 10 leaves no empty gap above
    // the button.
    if (!contest.prizeChips.isEmpty()) {
        QList<QWidget*> chips;
        for (const QString& prize : contest.prizeChips) {
            QWidget* chip = tag(prize, gold, withOpacity(gold, 0.08), 12);
            chip->setObjectName(QStringLiteral("prizeChip"));
            chip->setProperty("text", prize);
            chips.append(chip);
        }
        body->addWidget(new programme_kit::WrapRow(chips, true));
    }

    auto* button =
        contest.joined
            ? new StripButton(i18n::tr("view_leaderboard"), c.info, withOpacity(c.border, 0.5), 16)
            : new StripButton(i18n::tr("join_contest"), c.accent, withOpacity(c.accent, 0.1), 16);
    button->setObjectName(QStringLiteral("contestButton"));
    outer->addWidget(button);
    // A contest without a whole-number id cannot be named in a request: its button does nothing.
    if (contest.id) {
        // The click handlers run long after this function has returned and its local contest is
        // gone, so they capture copies of the id and the title.
        const qint64 id = *contest.id;
        if (contest.joined) {
            const QString contestTitle = contest.title;
            // The task returned to the handler is dropped. A QCoro task starts at once and runs on
            // without its handle, so nobody receives its exceptions.
            connect(button, &QAbstractButton::clicked, this,
                    [this, id, contestTitle] { showLeaderboard(id, contestTitle); });
        } else {
            connect(button, &QAbstractButton::clicked, this, [this, id] { joinContest(id); });
        }
    }
    return card;
}

QCoro::Task<> RewardsScreen::joinContest(qint64 contestId) {
    // The button stays enabled, but a join on its way is not sent twice.
    if (joining_.contains(contestId))
        co_return;
    QPointer<RewardsScreen> self(this);
    // The id goes in before the first wait, so a second click that arrives while the request is
    // under way already finds it.
    joining_.insert(contestId);
    platform::haptics::mediumImpact();
    bool unknown = false;
    QByteArray attempt;
    try {
        auto call = ApiService::instance().joinContest(contestId, userId());
        // The key is read between starting the call and awaiting it. Once this coroutine is
        // suspended, another action could begin and lastBegun would then name that one.
        attempt = ActionKeys::instance().lastBegun().key;
        co_await std::move(call);
        if (self) {
            // The contests are read again before the message, so the card already has fresh data
            // when success is announced. This wait needs its own test of self.
            co_await self->loadAll();
            if (self) {
                SnackBar::clear(self);
                SnackBar::show(self, i18n::tr("joined_contest"),
                               {AppColors::current().positive, 4000});
            }
        }
    } catch (const std::exception& e) {
        // C++ does not allow co_await inside a catch block, so the handler just records the kind
        // of failure and the follow-up runs after it. For any other failure the flag stays false,
        // and the page is neither reloaded nor given a message.
        unknown = outcome::isUnknown(e);
        qWarning().noquote() << "[rewards_screen] swallowed";
    } catch (...) {
        qWarning().noquote() << "[rewards_screen] swallowed";
    }
    if (unknown && self) {
        // The join may stand: the contests are read again before the button sends another,
        // and their "joined" mark tells.
        SnackBar::clear(self);
        SnackBar::show(self, outcome::noAnswer(QStringLiteral("contests")), {std::nullopt, 4000});
        co_await self->loadAll();
        if (self)
            self->followUnknownJoin(attempt);
    }
    // The id is released after the reloads above, so a click during them sends nothing.
    if (self)
        self->joining_.remove(contestId);
}

void RewardsScreen::followUnknownJoin(const QByteArray& key) {
    ActionKeys& keys = ActionKeys::instance();
    // An attempt that ended while the contests were read again is told at once by whenSettled.
    if (keys.isOpen(key)) {
        SnackBar::clear(this);
        SnackBar::Options options{std::nullopt, outcome::stillUnknownMs};
        options.owner = this;
        SnackBar::show(this, outcome::stillUnknown(QStringLiteral("Join contest")), options);
    }
    // Only Settled::done counts as a successful join. Any other ending still reloads the contests,
    // but without the success message.
    keys.whenSettled(this, key, [this](ActionKeys::Settled how, const QString&) {
        settleJoin(how == ActionKeys::Settled::done);
    });
}

QCoro::Task<> RewardsScreen::settleJoin(bool done) {
    QPointer<RewardsScreen> self(this);
    // This removes a notice that the result is unknown before the reload, since the attempt is now
    // settled.
    SnackBar::clear(this);
    co_await loadAll();
    if (self && done)
        SnackBar::show(self, i18n::tr("joined_contest"), {AppColors::current().positive, 4000});
}

// The title is taken by value so that the coroutine keeps its own copy across the wait; a
// reference could outlive the handler's string.
QCoro::Task<> RewardsScreen::showLeaderboard(qint64 contestId, QString title) {
    QPointer<RewardsScreen> self(this);
    try {
        const QJsonArray rows =
            co_await ApiService::instance().getContestLeaderboardStrict(contestId, userId());
        if (!self)
            co_return;
        self->openLeaderboardSheet(title, rows);
    } catch (...) {
        qWarning().noquote() << "[rewards_screen] swallowed";
    }
}

void RewardsScreen::openLeaderboardSheet(const QString& title, const QJsonArray& rows) {
    const AppColors& c = AppColors::current();
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("leaderboardSheet"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(20, 4, 20, 24);
    col->setSpacing(8);
    QLabel* heading = elided(textLabel(title, 18, QFont::Bold, c.textPrimary));
    heading->setObjectName(QStringLiteral("leaderboardTitle"));
    col->addWidget(heading);
    col->addSpacing(4);
    const QList<rewards::LeaderRow> shown = rewards::leaderRows(rows);
    // The test looks at the converted rows, not the raw array, so the text appears whenever there
    // is nothing to draw.
    if (shown.isEmpty()) {
        QLabel* none = textLabel(i18n::tr("no_entries"), 14, QFont::Normal, c.textSecondary);
        none->setObjectName(QStringLiteral("noEntries"));
        col->addWidget(none);
    }
    for (const rewards::LeaderRow& r : shown) {
        // The user's own row stands out by an accent fill at 0.08 opacity and a bold,
        // full-strength name, while other names are drawn at 0.7. The gold rank is a separate
        // flag, so one row can carry both marks.
        auto* row = new Panel(r.me ? withOpacity(c.accent, 0.08) : c.cardBackground, QColor(), 10);
        row->setObjectName(QStringLiteral("leaderRow"));
        row->setProperty("me", r.me);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(10);
        QLabel* rank = textLabel(QStringLiteral("#") + r.rank, 13, QFont::Bold,
                                 r.gold ? QColor::fromRgba(kGold) : c.textSecondary);
        // A fixed width makes the names start in one column, whether the rank is "#1" or "#25".
        rank->setFixedWidth(40);
        rank->setObjectName(QStringLiteral("leaderRank"));
        rank->setProperty("gold", r.gold);
        line->addWidget(rank);
        QLabel* name = elided(textLabel(r.name, 14, r.me ? QFont::Bold : QFont::Normal,
                                        r.me ? c.textPrimary : withOpacity(c.textPrimary, 0.7)));
        name->setObjectName(QStringLiteral("leaderName"));
        line->addWidget(name, 1);
        QLabel* score = textLabel(r.score, 14, QFont::Bold, c.positive);
        score->setObjectName(QStringLiteral("leaderScore"));
        line->addWidget(score);
        col->addWidget(row);
    }
    ui_kit::BottomSheet::Options options;
    // The sheet receives its colours as functions of the palette, whereas the rows above took
    // theirs from the palette current when they were built.
    options.background = [](const AppColors& ac) { return ac.pageBackground; };
    options.radius = 16;
    options.handleLook.color = [](const AppColors& ac) { return ac.textSecondary; };
    ui_kit::BottomSheet::open(this, content, options);
}
