// The rewards page's header card and its four tabs: overview, tiers, contests and history, each
// with the view it shows when its figures could not be read.

#include "screens/programmes/rewards_screen.h"

#include "app/app_colors.h"
#include "app/translations.h"
#include "screens/programmes/rewards_values.h"
#include "screens/programmes/rewards_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace rewards_page;

// Shared by the header and three of the tabs. The widget has no parent yet, so the caller must
// place it in a layout or scroll area that takes ownership.
QWidget* RewardsScreen::readErrorView() {
    const AppColors& c = AppColors::current();
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("readErrorView"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(10);
    QLabel* text = textLabel(QStringLiteral("Error loading data"), 14, QFont::DemiBold, c.negative);
    text->setObjectName(QStringLiteral("readError"));
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    col->addWidget(text);
    auto* retry = new FlatTextButton(QStringLiteral("Retry"), c.accent);
    retry->setObjectName(QStringLiteral("retryRead"));
    // Reads all five sections again, not just the failed one, so every place that shows this view
    // recovers from a single press.
    connect(retry, &QAbstractButton::clicked, this, [this] { loadAll(); });
    col->addWidget(retry, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return content;
}

// Returns a widget that rebuild puts under the title: either the error view or the tier card
// inside a holder that supplies the outer margins. When no status is held but none failed either,
// as with no user signed in, readHeader's defaults fill the card.
QWidget* RewardsScreen::buildHeader() {
    // Without the status the card would show the lowest tier and no equity as if they were so.
    if (unread(QStringLiteral("status"))) {
        QWidget* error = readErrorView();
        // The error view's usual margins suit a whole tab; here it sits in a strip above the tab
        // bar.
        error->layout()->setContentsMargins(16, 8, 16, 8);
        return error;
    }
    const rewards::Header h = rewards::readHeader(status_);
    // This one colour tints the card, its border, the badge, the tier name and the progress bar. A
    // tier name that tierColor does not know turns them all white.
    const QColor tier = rewards::tierColor(h.tierName);
    const QColor white(Qt::white);
    const AppColors& c = AppColors::current();

    auto* holder = new QWidget();
    auto* holderRow = new QVBoxLayout(holder);
    holderRow->setContentsMargins(16, 4, 16, 4);
    // The card is dark in both themes: its texts are light.
    auto* card = new GradientPanel(withOpacity(tier, 0.15), QColor::fromRgba(kHeaderEnd),
                                   withOpacity(tier, 0.3), 18, QColor::fromRgba(kHeaderEnd));
    card->setObjectName(QStringLiteral("rewardsHeader"));
    card->setProperty("tierColour", tier);
    holderRow->addWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);

    auto* top = new QHBoxLayout();
    top->setSpacing(12);
    auto* badge = new Panel(withOpacity(tier, 0.15), withOpacity(tier, 0.4), 26);
    badge->setFixedSize(52, 52);
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->addWidget(new RewardIcon(glyphOf(rewards::tierIcon(h.icon)), 28, tier), 0,
                        Qt::AlignCenter);
    top->addWidget(badge);
    auto* names = new QVBoxLayout();
    names->setSpacing(4);
    // Upper case is for display only. buildTiers compares the name as it was sent, so h.tierName
    // itself must stay unchanged.
    QLabel* name = elided(textLabel(h.tierName.toUpper(), 20, QFont::Bold, tier, 2));
    name->setObjectName(QStringLiteral("tierName"));
    QLabel* equity = elided(textLabel(rewards::equityLine(i18n::tr("equity"), h.equity), 13,
                                      QFont::Normal, withOpacity(white, 0.4)));
    equity->setObjectName(QStringLiteral("equityLine"));
    names->addWidget(name);
    names->addWidget(equity);
    top->addLayout(names, 1);
    auto* pill = new Panel(withOpacity(c.positive, 0.15), withOpacity(c.positive, 0.3), 12);
    auto* pillCol = new QVBoxLayout(pill);
    pillCol->setContentsMargins(12, 6, 12, 6);
    pillCol->setSpacing(0);
    // The percentage is shown as text, without being turned into a number and rounded.
    QLabel* pct = textLabel(h.cashbackPct + QStringLiteral("%"), 16, QFont::Bold, c.positive);
    pct->setObjectName(QStringLiteral("cashbackPct"));
    QLabel* pctCaption = textLabel(i18n::tr("cashback"), 10, QFont::Medium, c.positive);
    for (QLabel* l : {pct, pctCaption}) {
        l->setAlignment(Qt::AlignHCenter);
        pillCol->addWidget(l);
    }
    top->addWidget(pill, 0, Qt::AlignVCenter);
    col->addLayout(top);

    // next is set only when the status names a next tier; otherwise the card says that the top
    // tier is reached. With an equity of 1500, a current minimum of 1000 and Gold starting at
    // 5000, the row reads "$3500 to Gold" and the bar stands at 500 / 4000 = 0.125.
    if (h.next) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        row->addWidget(textLabel(h.tierName, 12, QFont::DemiBold, withOpacity(tier, 0.6)));
        QLabel* needed = elided(
            textLabel(rewards::stillNeededLine(h), 12, QFont::Normal, withOpacity(white, 0.3)));
        needed->setAlignment(Qt::AlignHCenter);
        needed->setObjectName(QStringLiteral("stillNeeded"));
        // The stretch gives the middle text the space left between the two tier names, and it is
        // the one that is shortened when the row is narrow.
        row->addWidget(needed, 1);
        row->addWidget(textLabel(h.next->name, 12, QFont::DemiBold,
                                 withOpacity(rewards::tierColor(h.next->name), 0.6)));
        col->addLayout(row);
        col->addWidget(new TierBar(h.progress, tier));
    } else {
        QLabel* max = textLabel(i18n::tr("max_tier"), 12, QFont::Bold, withOpacity(tier, 0.5), 2);
        max->setObjectName(QStringLiteral("maxTier"));
        max->setAlignment(Qt::AlignHCenter);
        col->addWidget(max);
    }
    return holder;
}

// Both ways out end in buildOverviewContests, which finishes the same widget. A failed status read
// therefore costs the totals and perks but not the contests.
QWidget* RewardsScreen::buildOverview() {
    const AppColors& c = AppColors::current();
    const QJsonObject s = status_.value_or(QJsonObject());
    // Yields the field's text, or asSent's default when the field gives none, so a missing figure
    // does not stop the row from being built.
    const auto sent = [&s](const char* key) {
        return rewards::asSent(s.value(QLatin1String(key)));
    };
    QWidget* content = listContent();
    // The cast is unchecked and relies on listContent installing a QVBoxLayout; the other tab
    // builders depend on the same thing.
    auto* col = static_cast<QVBoxLayout*>(content->layout());
    // The totals and perks all come from the status; the header says that it could not be read.
    if (unread(QStringLiteral("status")))
        return buildOverviewContests(content);

    auto* stats = new QHBoxLayout();
    stats->setSpacing(10);
    stats->addWidget(miniStat(Glyph::coin, c.positive, QStringLiteral("$") + sent("total_cashback"),
                              i18n::tr("total_cashback")),
                     1);
    stats->addWidget(miniStat(Glyph::gift, c.info, QStringLiteral("$") + sent("total_bonus"),
                              i18n::tr("total_bonus")),
                     1);
    stats->addWidget(
        miniStat(Glyph::chart, c.accent, sent("total_lots_traded"), i18n::tr("lots_traded")), 1);
    col->addLayout(stats);

    col->addSpacing(4);
    col->addWidget(sectionLabel(i18n::tr("your_perks")));
    auto* perksCard = new Panel(c.cardBackground, withOpacity(c.border, 0.5), 16);
    auto* perksCol = new QVBoxLayout(perksCard);
    perksCol->setContentsMargins(14, 8, 14, 8);
    perksCol->setSpacing(0);
    // Each entry of perks() names its caption key, the status field to read and the suffix to
    // append, so a further perk is an entry in that table and needs no code here.
    for (const Perk& perk : perks())
        perksCol->addWidget(perkRow(perk.glyph, perk.colour, i18n::tr(perk.key),
                                    sent(perk.field) + QLatin1String(perk.suffix)));
    col->addWidget(perksCard);
    return buildOverviewContests(content);
}

// Adds to the content it is given and returns it. With no contests it leaves out the heading as
// well; a contests read that failed is reported on the contests tab, not here.
QWidget* RewardsScreen::buildOverviewContests(QWidget* content) {
    auto* col = static_cast<QVBoxLayout*>(content->layout());
    if (!contests_.isEmpty()) {
        col->addSpacing(4);
        col->addWidget(sectionLabel(i18n::tr("active_contests")));
        // Shows at most the first two, in the order received; the contests tab lists them all.
        for (int i = 0; i < contests_.size() && i < 2; ++i)
            col->addWidget(contestCard(contests_.at(i).toObject()));
    }
    // The stretch comes last so that a short list stays at the top instead of spreading over the
    // height.
    col->addStretch(1);
    return content;
}

// Tells apart a read that failed with nothing to fall back on, which gives the error view, and an
// empty list, which gives the placeholder. Both offer a way to load again.
QWidget* RewardsScreen::buildTiers() {
    if (unread(QStringLiteral("tiers")))
        return readErrorView();
    if (tiers_.isEmpty()) {
        auto* retry = new FlatTextButton(QStringLiteral("Retry"), AppColors::current().accent);
        retry->setObjectName(QStringLiteral("retryTiers"));
        connect(retry, &QAbstractButton::clicked, this, [this] { loadAll(); });
        return emptyView(Glyph::shield, {QStringLiteral("Loading tiers...")}, retry);
    }
    // No tier is marked current while the status is unknown.
    const QString current =
        unread(QStringLiteral("status")) ? QString() : rewards::readHeader(status_).tierName;
    QWidget* content = listContent();
    auto* col = static_cast<QVBoxLayout*>(content->layout());
    for (const QJsonValue& v : tiers_) {
        const QJsonObject tier = v.toObject();
        const QString name = rewards::asSent(tier.value(QLatin1String("name")), QString());
        // The names must match exactly, including case, although tierColor ignores case. The check
        // for an empty name keeps a tier without a name from being marked when the status is
        // unknown.
        col->addWidget(tierCard(tier, !current.isEmpty() && name == current));
    }
    col->addStretch(1);
    return content;
}

QWidget* RewardsScreen::buildContests() {
    if (unread(QStringLiteral("contests")))
        return readErrorView();
    // An empty list counts as a real answer here, so this view has no "Retry", unlike the tiers; a
    // pull still reloads.
    if (contests_.isEmpty())
        return emptyView(Glyph::trophy, {i18n::tr("no_active_contests")});
    QWidget* content = listContent();
    auto* col = static_cast<QVBoxLayout*>(content->layout());
    for (const QJsonValue& v : contests_)
        col->addWidget(contestCard(v.toObject()));
    col->addStretch(1);
    return content;
}

// Needs both lists. If the first cashback read brings 12 rows and the first bonus read fails, the
// error view appears; once both have been answered, a later failure leaves the last rows on show.
QWidget* RewardsScreen::buildHistory() {
    // Half a history would pass for the whole of it.
    if (unread(QStringLiteral("cashback")) || unread(QStringLiteral("bonus")))
        return readErrorView();
    const QList<rewards::HistoryEntry> entries =
        rewards::mergeHistory(cashbackHistory_, bonusHistory_);
    if (entries.isEmpty())
        return emptyView(Glyph::history,
                         {i18n::tr("no_reward_history"), i18n::tr("trade_deposit_earn")});
    QWidget* content = listContent();
    auto* col = static_cast<QVBoxLayout*>(content->layout());
    col->setSpacing(8);
    // mergeHistory has already put the newest first, so the rows are added as they come.
    for (const rewards::HistoryEntry& e : entries)
        col->addWidget(historyRow(e));
    col->addStretch(1);
    return content;
}
