#include "screens/programmes/rewards_screen.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "platform/haptics.h"
#include "providers/auth_provider.h"
#include "screens/programmes/programme_kit.h"
#include "screens/programmes/rewards_values.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "widgets/bottom_sheet.h"
#include "widgets/line_icons.h"
#include "widgets/page_header.h"
#include "widgets/page_view.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/segmented_tabs.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace rewards_page {

namespace {

constexpr QRgb kGold = 0xFFFFD700;
constexpr QRgb kOrange = 0xFFFF9800;
constexpr QRgb kHeaderEnd = 0xFF0A0020;
constexpr QRgb kContestStart = 0xFF1A0A40;

using programme_kit::textLabel;

// Shows as much of a label's text as its width holds, ending in an ellipsis; the whole text is
// then its tool tip.
class Elision : public QObject {
public:
    Elision(QLabel* label)
        : QObject(label)
        , full_(label->text()) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* label = static_cast<QLabel*>(watched);
        if (e->type() == QEvent::Resize || e->type() == QEvent::FontChange) {
            const int room = label->contentsRect().width() - 2 * label->margin();
            const QString shown = label->fontMetrics().elidedText(full_, Qt::ElideRight, room);
            label->setText(shown);
            label->setToolTip(shown == full_ ? QString() : full_);
        }
        return false;
    }

private:
    QString full_;
};

// A label that gives up width rather than widening its row, and elides what it cannot show.
QLabel* elided(QLabel* l) {
    l->setMinimumWidth(1);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->installEventFilter(new Elision(l));
    return l;
}

enum class Glyph {
    shield,
    star,
    diamond,
    premium,
    coin,
    gift,
    chart,
    dollar,
    trendingUp,
    speed,
    swap,
    history,
    trophy,
    trophyFilled,
    people,
    leaderboard,
};

Glyph glyphOf(rewards::TierIcon icon) {
    switch (icon) {
    case rewards::TierIcon::star:
        return Glyph::star;
    case rewards::TierIcon::diamond:
        return Glyph::diamond;
    case rewards::TierIcon::premium:
        return Glyph::premium;
    case rewards::TierIcon::shield:
        break;
    }
    return Glyph::shield;
}

// The page's own line icons.
class RewardIcon : public programme_kit::LineIcon {
public:
    RewardIcon(Glyph glyph, int size, QColor colour, QWidget* parent = nullptr)
        : LineIcon(size, std::move(colour), 1.8, parent)
        , glyph_(glyph) {}

protected:
    void drawGlyph(QPainter& p) override {
        switch (glyph_) {
        case Glyph::shield:
            p.drawPath(line_icons::shieldPath());
            break;
        case Glyph::star: {
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                const double r = i % 2 ? 4.2 : 9.5;
                const double a = -M_PI / 2 + i * M_PI / 5;
                star << QPointF(12 + r * std::cos(a), 12.5 + r * std::sin(a));
            }
            p.drawPolygon(star);
            break;
        }
        case Glyph::diamond:
            p.drawPolygon(QPolygonF{{7, 4}, {17, 4}, {21, 9}, {12, 20.5}, {3, 9}});
            p.drawLine(QPointF(3, 9), QPointF(21, 9));
            p.drawPolyline(QPolygonF{{9.5, 4}, {8.5, 9}, {12, 20.5}, {15.5, 9}, {14.5, 4}});
            break;
        case Glyph::premium:
            p.drawEllipse(QPointF(12, 9.5), 6, 6);
            p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
            p.drawPolyline(QPolygonF{{8.5, 14.5}, {7, 21.5}, {12, 19.5}, {17, 21.5}, {15.5, 14.5}});
            break;
        case Glyph::coin:
            p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
            p.drawLine(QPointF(12, 5.5), QPointF(12, 18.5));
            p.drawPolyline(QPolygonF{{15, 8.5},
                                     {10.5, 8.5},
                                     {9, 10},
                                     {10.5, 12},
                                     {13.5, 12},
                                     {15, 14},
                                     {13.5, 15.5},
                                     {9, 15.5}});
            break;
        case Glyph::gift:
            p.drawRoundedRect(QRectF(3, 8, 18, 13), 2, 2);
            p.drawLine(QPointF(3, 13), QPointF(21, 13));
            p.drawLine(QPointF(12, 8), QPointF(12, 21));
            p.drawPolyline(QPolygonF{{12, 8}, {8, 3.5}, {6.5, 5.5}, {12, 8}});
            p.drawPolyline(QPolygonF{{12, 8}, {16, 3.5}, {17.5, 5.5}, {12, 8}});
            break;
        case Glyph::chart:
        case Glyph::trendingUp:
            p.drawPolyline(QPolygonF{{3, 17}, {9, 11}, {13, 15}, {21, 7}});
            if (glyph_ == Glyph::trendingUp)
                p.drawPolyline(QPolygonF{{15, 7}, {21, 7}, {21, 13}});
            break;
        case Glyph::dollar:
            p.drawLine(QPointF(12, 3), QPointF(12, 21));
            p.drawPolyline(QPolygonF{{17, 6.5},
                                     {9.5, 6.5},
                                     {7, 9},
                                     {9.5, 12},
                                     {14.5, 12},
                                     {17, 15},
                                     {14.5, 17.5},
                                     {7, 17.5}});
            break;
        case Glyph::speed:
            p.drawArc(QRectF(3, 5, 18, 18), 0, 180 * 16);
            p.drawLine(QPointF(12, 14), QPointF(16.5, 9));
            p.drawLine(QPointF(3, 14), QPointF(21, 14));
            break;
        case Glyph::swap:
            p.drawLine(QPointF(4, 8), QPointF(19, 8));
            p.drawPolyline(QPolygonF{{15, 4}, {19, 8}, {15, 12}});
            p.drawLine(QPointF(5, 16), QPointF(20, 16));
            p.drawPolyline(QPolygonF{{9, 12}, {5, 16}, {9, 20}});
            break;
        case Glyph::history:
            p.drawArc(QRectF(3.5, 3.5, 17, 17), 200 * 16, -310 * 16);
            p.drawPolyline(QPolygonF{{2, 9}, {4, 12}, {7, 10}});
            p.drawPolyline(QPolygonF{{12, 7.5}, {12, 12}, {15, 14}});
            break;
        case Glyph::trophy:
        case Glyph::trophyFilled: {
            QPainterPath cup;
            cup.moveTo(7, 3.5);
            cup.lineTo(17, 3.5);
            cup.lineTo(17, 9);
            cup.cubicTo(17, 12.5, 14.5, 14.5, 12, 14.5);
            cup.cubicTo(9.5, 14.5, 7, 12.5, 7, 9);
            cup.closeSubpath();
            if (glyph_ == Glyph::trophyFilled)
                p.setBrush(colour());
            p.drawPath(cup);
            p.drawRoundedRect(QRectF(8, 18.5, 8, 2.5), 1, 1);
            p.drawLine(QPointF(12, 14.5), QPointF(12, 18.5));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(3, 5, 5, 6), 90 * 16, 180 * 16);
            p.drawArc(QRectF(16, 5, 5, 6), 90 * 16, -180 * 16);
            break;
        }
        case Glyph::people:
            programme_kit::drawPeople(p);
            break;
        case Glyph::leaderboard:
            p.drawRect(QRectF(3, 12, 6, 9));
            p.drawRect(QRectF(9, 5, 6, 16));
            p.drawRect(QRectF(15, 9, 6, 12));
            break;
        }
    }

private:
    Glyph glyph_;
};

// A rounded fill with an optional outline, painted in fixed colours of one build.
class Panel : public QWidget {
public:
    Panel(QColor fill, QColor outline, qreal radius)
        : fill_(std::move(fill))
        , outline_(std::move(outline))
        , radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(outline_.isValid() ? QPen(outline_, 1) : Qt::NoPen);
        p.setBrush(fill_);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }

private:
    QColor fill_;
    QColor outline_;
    qreal radius_;
};

// A card on a diagonal gradient with an outline. A translucent gradient may lie on an opaque
// base, so that it reads the same on a light page as on a dark one.
class GradientPanel : public QWidget {
public:
    GradientPanel(QColor from, QColor to, QColor outline, qreal radius, QColor base = QColor())
        : from_(std::move(from))
        , to_(std::move(to))
        , outline_(std::move(outline))
        , base_(std::move(base))
        , radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, from_);
        g.setColorAt(1, to_);
        if (base_.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(base_);
            p.drawRoundedRect(box, radius_, radius_);
        }
        p.setPen(QPen(outline_, 1));
        p.setBrush(g);
        p.drawRoundedRect(box, radius_, radius_);
    }

private:
    QColor from_;
    QColor to_;
    QColor outline_;
    QColor base_;
    qreal radius_;
};

// The thin bar toward the next tier.
class TierBar : public QWidget {
public:
    TierBar(double fraction, QColor colour)
        : fraction_(fraction)
        , colour_(std::move(colour)) {
        setFixedHeight(5);
        setObjectName(QStringLiteral("tierProgress"));
        setProperty("fraction", fraction);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 26));
        p.drawRoundedRect(QRectF(rect()), 2.5, 2.5);
        if (fraction_ <= 0)
            return;
        p.setBrush(colour_);
        QRectF fill(rect());
        fill.setWidth(width() * fraction_);
        if (layoutDirection() == Qt::RightToLeft)
            fill.moveRight(width());
        p.drawRoundedRect(fill, 2.5, 2.5);
    }

private:
    double fraction_;
    QColor colour_;
};

// The full-width strip across the bottom of a contest card.
class StripButton : public QAbstractButton {
public:
    StripButton(const QString& label, QColor textColour, QColor fill, qreal radius)
        : textColour_(std::move(textColour))
        , fill_(std::move(fill))
        , radius_(radius) {
        setText(label);
        setFixedHeight(44);
        setCursor(Qt::PointingHandCursor);
        setFont(AppTheme::font(14, QFont::DemiBold));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 0, -1, -1);
        QPainterPath path;
        path.moveTo(box.topLeft());
        path.lineTo(box.topRight());
        path.lineTo(box.right(), box.bottom() - radius_);
        path.quadTo(box.bottomRight(), QPointF(box.right() - radius_, box.bottom()));
        path.lineTo(box.left() + radius_, box.bottom());
        path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - radius_));
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        QColor fill = fill_;
        if (isDown())
            fill.setAlphaF(std::min(1.0, fill.alphaF() * 1.8));
        p.setBrush(fill);
        p.drawPath(path);
        p.setPen(textColour_);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor textColour_;
    QColor fill_;
    qreal radius_;
};

// A text button without a frame, for "Retry".
class FlatTextButton : public QAbstractButton {
public:
    FlatTextButton(const QString& label, QColor colour)
        : colour_(std::move(colour)) {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFont(AppTheme::font(15, QFont::DemiBold));
    }
    QSize sizeHint() const override { return QFontMetrics(font()).size(0, text()) + QSize(32, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (isDown()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(colour_, 0.12));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        p.setPen(colour_);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor colour_;
};

// A small rounded tag: text, and optionally an icon, in `fg` on `bg`.
QWidget* tag(const QString& content, const QColor& fg, const QColor& bg, int px = 11,
             std::optional<Glyph> icon = std::nullopt) {
    auto* box = new Panel(bg, QColor(), 8);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    if (icon)
        row->addWidget(new RewardIcon(*icon, 13, fg));
    row->addWidget(textLabel(content, px, QFont::Bold, fg));
    return box;
}

QScrollArea* phoneScroller() {
    QScrollArea* area = ui_kit::scroller(new QWidget(), nullptr);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

QWidget* listContent() {
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(16, 12, 16, 32);
    col->setSpacing(12);
    return content;
}

// A centred empty view: a large icon and its lines, a quarter down the list.
QWidget* emptyView(Glyph glyph, const QStringList& lines, QWidget* action = nullptr) {
    const AppColors& c = AppColors::current();
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(24, 48, 24, 24);
    col->setSpacing(10);
    col->addWidget(new RewardIcon(glyph, 56, c.textSecondary), 0, Qt::AlignHCenter);
    for (int i = 0; i < lines.size(); ++i) {
        QLabel* l = textLabel(lines[i], i == 0 ? 15 : 12, i == 0 ? QFont::DemiBold : QFont::Normal,
                              c.textSecondary);
        l->setAlignment(Qt::AlignHCenter);
        l->setWordWrap(true);
        l->setObjectName(i == 0 ? QStringLiteral("emptyTitle") : QStringLiteral("emptyHint"));
        col->addWidget(l);
    }
    if (action)
        col->addWidget(action, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return content;
}

QWidget* sectionLabel(const QString& caption) {
    QLabel* l = textLabel(caption, 12, QFont::Bold, AppColors::current().textSecondary, 1.2);
    l->setObjectName(QStringLiteral("sectionLabel"));
    return l;
}

QWidget* miniStat(Glyph glyph, const QColor& iconColour, const QString& value,
                  const QString& caption) {
    const AppColors& c = AppColors::current();
    auto* tile = new Panel(c.cardBackground, withOpacity(c.border, 0.5), 14);
    tile->setObjectName(QStringLiteral("miniStat"));
    auto* col = new QVBoxLayout(tile);
    col->setContentsMargins(8, 12, 8, 12);
    col->setSpacing(4);
    col->addWidget(new RewardIcon(glyph, 22, iconColour), 0, Qt::AlignHCenter);
    QLabel* v = elided(textLabel(value, 15, QFont::Bold, c.textPrimary));
    v->setObjectName(QStringLiteral("statValue"));
    QLabel* cap = elided(textLabel(caption, 11, QFont::Normal, c.textSecondary));
    for (QLabel* l : {v, cap}) {
        l->setAlignment(Qt::AlignHCenter);
        col->addWidget(l);
    }
    return tile;
}

QWidget* perkRow(Glyph glyph, const QColor& colour, const QString& label, const QString& value) {
    const AppColors& c = AppColors::current();
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("perkRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);
    auto* square = new Panel(withOpacity(colour, 0.12), QColor(), 8);
    square->setFixedSize(32, 32);
    auto* squareRow = new QHBoxLayout(square);
    squareRow->setContentsMargins(0, 0, 0, 0);
    squareRow->addWidget(new RewardIcon(glyph, 18, colour), 0, Qt::AlignCenter);
    line->addWidget(square);
    line->addWidget(elided(textLabel(label, 14, QFont::Normal, withOpacity(c.textPrimary, 0.7))),
                    1);
    QLabel* v = textLabel(value, 14, QFont::Bold, colour);
    v->setObjectName(QStringLiteral("perkValue"));
    line->addWidget(v);
    return row;
}

QWidget* tierChip(Glyph glyph, const QString& content) {
    const AppColors& c = AppColors::current();
    auto* chip = tag(content, c.textSecondary, c.border, 11, glyph);
    chip->setObjectName(QStringLiteral("tierChip"));
    return chip;
}

struct Perk {
    Glyph glyph;
    QColor colour;
    const char* key;
    const char* field;
    const char* suffix;     // on the perk line
    const char* chipSuffix; // on a tier chip
};

QList<Perk> perks() {
    const AppColors& c = AppColors::current();
    return {
        {Glyph::dollar, c.positive, "cashback", "cashback_pct", "%", "% cashback"},
        {Glyph::trendingUp, c.info, "deposit_bonus", "deposit_bonus_pct", "% credit", "% bonus"},
        {Glyph::speed, c.accent, "spread_discount", "spread_discount_pct", "% off", "% spread"},
        {Glyph::swap, QColor::fromRgba(kOrange), "swap_discount", "swap_discount_pct", "% off",
         "% swap"},
    };
}

QWidget* tierCard(const QJsonObject& tier, bool current) {
    const AppColors& c = AppColors::current();
    const QString name = rewards::asSent(tier.value(QLatin1String("name")), QString());
    const QColor colour = rewards::tierColor(name);
    auto* card = current ? new Panel(withOpacity(colour, 0.08), withOpacity(colour, 0.4), 16)
                         : new Panel(c.cardBackground, withOpacity(c.border, 0.5), 16);
    card->setObjectName(QStringLiteral("tierCard"));
    card->setProperty("current", current);
    card->setProperty("tierName", name);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(8);
    auto* top = new QHBoxLayout();
    top->setSpacing(10);
    const QString icon =
        rewards::asSent(tier.value(QLatin1String("icon")), QStringLiteral("shield"));
    top->addWidget(new RewardIcon(glyphOf(rewards::tierIcon(icon)), 24, colour));
    // Pale tiers (silver, platinum) vanish on a light card: their names darken until they read.
    const QColor fill = current ? programme_kit::over(withOpacity(colour, 0.08), c.pageBackground)
                                : c.cardBackground;
    QLabel* title = elided(
        textLabel(name.toUpper(), 16, QFont::Bold, programme_kit::readableOn(colour, fill), 1.5));
    title->setObjectName(QStringLiteral("tierTitle"));
    top->addWidget(title, 1);
    if (current) {
        const QColor tagFill = programme_kit::over(withOpacity(colour, 0.15), fill);
        QWidget* badge = tag(i18n::tr("current"), programme_kit::readableOn(colour, tagFill),
                             withOpacity(colour, 0.15), 10);
        badge->setObjectName(QStringLiteral("currentTag"));
        top->addWidget(badge);
    }
    col->addLayout(top);
    col->addWidget(textLabel(
        rewards::equityLine(i18n::tr("min_equity"),
                            rewards::lenientNumber(tier.value(QLatin1String("min_equity")))),
        13, QFont::Normal, c.textSecondary));
    QList<QWidget*> chips;
    for (const Perk& perk : perks())
        chips.append(tierChip(perk.glyph, rewards::asSent(tier.value(QLatin1String(perk.field))) +
                                              QLatin1String(perk.chipSuffix)));
    col->addWidget(new programme_kit::WrapRow(chips, true));
    return card;
}

QWidget* historyRow(const rewards::HistoryEntry& e) {
    const AppColors& c = AppColors::current();
    auto* row = new Panel(c.cardBackground, withOpacity(c.border, 0.5), 14);
    row->setObjectName(QStringLiteral("historyRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 12, 14, 12);
    line->setSpacing(12);
    const QColor colour = e.bonus ? c.info : c.positive;
    auto* square = new Panel(withOpacity(colour, 0.12), QColor(), 10);
    square->setFixedSize(40, 40);
    auto* squareRow = new QHBoxLayout(square);
    squareRow->setContentsMargins(0, 0, 0, 0);
    squareRow->addWidget(new RewardIcon(e.bonus ? Glyph::gift : Glyph::coin, 22, colour), 0,
                         Qt::AlignCenter);
    line->addWidget(square);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    QLabel* title = elided(textLabel(rewards::historyTitle(e), 14, QFont::DemiBold, c.textPrimary));
    title->setObjectName(QStringLiteral("historyTitle"));
    QLabel* subtitle =
        elided(textLabel(rewards::historySubtitle(e), 12, QFont::Normal, c.textSecondary));
    subtitle->setObjectName(QStringLiteral("historySubtitle"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    QLabel* amount = textLabel(rewards::historyAmount(e.amount), 15, QFont::Bold, c.positive);
    amount->setObjectName(QStringLiteral("historyAmount"));
    line->addWidget(amount);
    return row;
}

} // namespace

} // namespace rewards_page

using namespace rewards_page;

RewardsScreen::RewardsScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("rewardsScreen"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    column->addWidget(stack_);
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
    for (int i = 0; i < 4; ++i) {
        QScrollArea* area = phoneScroller();
        auto* pull = new ui_kit::PullToRefresh(area, [this] { return loadAll(); });
        areas_.append(area);
        pulls_.append(pull);
        pages_->addPage(pull);
    }
    frame_->addWidget(pages_, 1);
    stack_->addWidget(page);

    connect(tabs_, &ui_kit::SegmentedTabs::tapped, pages_,
            [this](int index) { pages_->animateToPage(index); });
    connect(pages_, &PageView::pageChanged, tabs_,
            [this](int index) { tabs_->setCurrentIndex(index); });
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        if (!loading_)
            rebuild();
        else
            showLoading();
    });

    showLoading();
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

qint64 RewardsScreen::userId() const {
    const auto& user = state::ProviderScope::current().read(authProvider).dbUser;
    if (!user)
        return 0;
    return json::toInteger(user->value(QLatin1String("id"))).value_or(0);
}

template <class T, class F>
QCoro::Task<> RewardsScreen::readInto(QPointer<RewardsScreen> self, QString name,
                                      QCoro::Task<T> pending, F RewardsScreen::*field) {
    std::exception_ptr failure;
    try {
        T value = co_await std::move(pending);
        if (self) {
            (*self).*field = std::move(value);
            self->read_.insert(name);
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
    std::rethrow_exception(failure);
}

QCoro::Task<> RewardsScreen::loadAll() {
    QPointer<RewardsScreen> self(this);
    loading_ = true;
    showLoading();
    const qint64 uid = userId();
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
    if (loading_) {
        stack_->setCurrentIndex(0);
        return;
    }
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

void RewardsScreen::setTabContent(int tab, QWidget* content) {
    QScrollArea* area = areas_[tab];
    const int scroll = area->verticalScrollBar()->value();
    delete area->takeWidget();
    area->setWidget(content);
    content->setAutoFillBackground(false);
    area->verticalScrollBar()->setValue(scroll);
}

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
    connect(retry, &QAbstractButton::clicked, this, [this] { loadAll(); });
    col->addWidget(retry, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return content;
}

QWidget* RewardsScreen::buildHeader() {
    // Without the status the card would show the lowest tier and no equity as if they were so.
    if (unread(QStringLiteral("status"))) {
        QWidget* error = readErrorView();
        error->layout()->setContentsMargins(16, 8, 16, 8);
        return error;
    }
    const rewards::Header h = rewards::readHeader(status_);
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
    QLabel* pct = textLabel(h.cashbackPct + QStringLiteral("%"), 16, QFont::Bold, c.positive);
    pct->setObjectName(QStringLiteral("cashbackPct"));
    QLabel* pctCaption = textLabel(i18n::tr("cashback"), 10, QFont::Medium, c.positive);
    for (QLabel* l : {pct, pctCaption}) {
        l->setAlignment(Qt::AlignHCenter);
        pillCol->addWidget(l);
    }
    top->addWidget(pill, 0, Qt::AlignVCenter);
    col->addLayout(top);

    if (h.next) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        row->addWidget(textLabel(h.tierName, 12, QFont::DemiBold, withOpacity(tier, 0.6)));
        QLabel* needed = elided(
            textLabel(rewards::stillNeededLine(h), 12, QFont::Normal, withOpacity(white, 0.3)));
        needed->setAlignment(Qt::AlignHCenter);
        needed->setObjectName(QStringLiteral("stillNeeded"));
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

QWidget* RewardsScreen::buildOverview() {
    const AppColors& c = AppColors::current();
    const QJsonObject s = status_.value_or(QJsonObject());
    const auto sent = [&s](const char* key) {
        return rewards::asSent(s.value(QLatin1String(key)));
    };
    QWidget* content = listContent();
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
    for (const Perk& perk : perks())
        perksCol->addWidget(perkRow(perk.glyph, perk.colour, i18n::tr(perk.key),
                                    sent(perk.field) + QLatin1String(perk.suffix)));
    col->addWidget(perksCard);
    return buildOverviewContests(content);
}

QWidget* RewardsScreen::buildOverviewContests(QWidget* content) {
    auto* col = static_cast<QVBoxLayout*>(content->layout());
    if (!contests_.isEmpty()) {
        col->addSpacing(4);
        col->addWidget(sectionLabel(i18n::tr("active_contests")));
        for (int i = 0; i < contests_.size() && i < 2; ++i)
            col->addWidget(contestCard(contests_.at(i).toObject()));
    }
    col->addStretch(1);
    return content;
}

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
        col->addWidget(tierCard(tier, !current.isEmpty() && name == current));
    }
    col->addStretch(1);
    return content;
}

QWidget* RewardsScreen::buildContests() {
    if (unread(QStringLiteral("contests")))
        return readErrorView();
    if (contests_.isEmpty())
        return emptyView(Glyph::trophy, {i18n::tr("no_active_contests")});
    QWidget* content = listContent();
    auto* col = static_cast<QVBoxLayout*>(content->layout());
    for (const QJsonValue& v : contests_)
        col->addWidget(contestCard(v.toObject()));
    col->addStretch(1);
    return content;
}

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
    for (const rewards::HistoryEntry& e : entries)
        col->addWidget(historyRow(e));
    col->addStretch(1);
    return content;
}

QWidget* RewardsScreen::contestCard(const QJsonObject& record) {
    const AppColors& c = AppColors::current();
    const rewards::Contest contest = rewards::readContest(record);
    const rewards::ContestDays days =
        rewards::contestDays(record.value(QLatin1String("end_date")), QDateTime::currentDateTime());
    const QColor white(Qt::white);
    const QColor gold = QColor::fromRgba(kGold);

    const QColor fillStart = QColor::fromRgba(kContestStart);
    auto* card = new GradientPanel(fillStart, c.cardBackground, withOpacity(c.accent, 0.2), 16);
    // The card runs from deep violet to the card colour, which is white in the light theme: its
    // light texts darken where the fill under them turns light.
    const auto readable = [&](QLabel* label) {
        programme_kit::inkOnGradient(label, card, fillStart, c.cardBackground,
                                     label->palette().color(QPalette::WindowText), c.textPrimary);
    };
    card->setObjectName(QStringLiteral("contestCard"));
    card->setProperty("title", contest.title);
    auto* outer = new QVBoxLayout(card);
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
    top->addWidget(title, 1);
    readable(title);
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
        const qint64 id = *contest.id;
        if (contest.joined) {
            const QString contestTitle = contest.title;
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
    joining_.insert(contestId);
    platform::haptics::mediumImpact();
    bool unknown = false;
    try {
        co_await ApiService::instance().joinContest(contestId, userId());
        if (self) {
            co_await self->loadAll();
            if (self) {
                SnackBar::clear(self);
                SnackBar::show(self, i18n::tr("joined_contest"),
                               {AppColors::current().positive, 4000});
            }
        }
    } catch (const std::exception& e) {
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
    }
    if (self)
        self->joining_.remove(contestId);
}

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
    if (shown.isEmpty()) {
        QLabel* none = textLabel(i18n::tr("no_entries"), 14, QFont::Normal, c.textSecondary);
        none->setObjectName(QStringLiteral("noEntries"));
        col->addWidget(none);
    }
    for (const rewards::LeaderRow& r : shown) {
        auto* row = new Panel(r.me ? withOpacity(c.accent, 0.08) : c.cardBackground, QColor(), 10);
        row->setObjectName(QStringLiteral("leaderRow"));
        row->setProperty("me", r.me);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(10);
        QLabel* rank = textLabel(QStringLiteral("#") + r.rank, 13, QFont::Bold,
                                 r.gold ? QColor::fromRgba(kGold) : c.textSecondary);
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
    options.background = [](const AppColors& ac) { return ac.pageBackground; };
    options.radius = 16;
    options.handleLook.color = [](const AppColors& ac) { return ac.textSecondary; };
    ui_kit::BottomSheet::open(this, content, options);
}
