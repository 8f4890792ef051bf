/*
 * Builds and paints the small parts of the rewards page. The builders hand back new widgets with
 * no parent set here, so the caller places them in a layout or gives them an owner. Theme colours
 * are read through AppColors::current() during the build and then kept, so showing another theme
 * takes a new build. Tier and history records pass through the rewards readers, which turn loose
 * values into texts and numbers, and end up in labels laid out on Panel backgrounds beside
 * RewardIcon drawings. The painted classes draw from the values given to their constructors.
 */
#include "screens/programmes/rewards_widgets.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "widgets/line_icons.h"
#include "widgets/ui_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace rewards_page {

namespace {

// Shows as much of a label's text as its width holds, ending in an ellipsis; the whole text is
// then its tool tip.
class Elision : public QObject {
public:
    // The label is the parent, so the filter lives exactly as long as it does. The full text is
    // copied here, so set the text before installing the filter: a later setText() from outside is
    // overwritten at the next resize.
    Elision(QLabel* label)
        : QObject(label)
        , full_(label->text()) {}

    // Recomputes the visible text whenever the width or the font changes, the two things that
    // decide how much fits.
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* label = static_cast<QLabel*>(watched);
        if (e->type() == QEvent::Resize || e->type() == QEvent::FontChange) {
            // QLabel keeps its margin apart from the contents margins, so contentsRect() does not
            // take it off; it counts once on each side.
            const int room = label->contentsRect().width() - 2 * label->margin();
            // Elides the stored text rather than the one on show, so a label that grows again gets
            // its lost words back.
            const QString shown = label->fontMetrics().elidedText(full_, Qt::ElideRight, room);
            label->setText(shown);
            // An empty tool tip removes the earlier one once the whole text fits again.
            label->setToolTip(shown == full_ ? QString() : full_);
        }
        // False passes the event on, so the label still does its own resize and font handling.
        return false;
    }

private:
    QString full_;
};

// A perk chip in neutral theme colours, the same for each perk; the glyph tells them apart along
// with the text.
QWidget* tierChip(Glyph glyph, const QString& content) {
    const AppColors& c = AppColors::current();
    auto* chip = tag(content, c.textSecondary, c.border, 11, glyph);
    chip->setObjectName(QStringLiteral("tierChip"));
    return chip;
}

} // namespace

// A label that gives up width rather than widening its row, and elides what it cannot show.
QLabel* elided(QLabel* l) {
    // The explicit minimum replaces the label's own minimum hint, which follows its text. Together
    // with the Ignored policy it keeps the row from reacting to the text, so the setText() calls
    // made by Elision do not change the width the label is given.
    l->setMinimumWidth(1);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->installEventFilter(new Elision(l));
    return l;
}

// There is no default case, so a compiler that checks enum switches can point out a new TierIcon
// without a mapping. The shield leaves the switch and shares the final return with any value
// outside the enum.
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

// The 1.8 is handed to LineIcon for all glyphs alike, which keeps one line weight across the set.
RewardIcon::RewardIcon(Glyph glyph, int size, QColor colour, QWidget* parent)
    : LineIcon(size, std::move(colour), 1.8, parent)
    , glyph_(glyph) {}

// Draws one glyph in fixed coordinates around a centre near (12, 12). No pen is set here, so the
// strokes depend on the painter as LineIcon hands it over. A new Glyph needs a case here, or its
// icon stays blank.
void RewardIcon::drawGlyph(QPainter& p) {
    switch (glyph_) {
    case Glyph::shield:
        p.drawPath(line_icons::shieldPath());
        break;
    case Glyph::star: {
        QPolygonF star;
        // Ten corners, 36 degrees apart, alternate between the outer radius 9.5 and the inner 4.2.
        // The first lies at -90 degrees, straight up: i = 0 gives (12, 3), and i = 1 gives about
        // (14.5, 9.1).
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
        // Both glyphs share the rising line; the arrow head at its end (21, 7) is what sets
        // trendingUp apart from chart.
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
        // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock. This is
        // the upper half of a circle centred on (12, 14), so its ends meet the base line drawn at
        // y = 14.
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
        // A negative span runs clockwise: 310 degrees from the 200 degree mark leave a gap of 50
        // degrees at the lower left, next to the arrow head.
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
        // The brush set for the filled trophy also fills the foot below the cup, and is taken off
        // again before the handles.
        if (glyph_ == Glyph::trophyFilled)
            p.setBrush(colour());
        p.drawPath(cup);
        p.drawRoundedRect(QRectF(8, 18.5, 8, 2.5), 1, 1);
        p.drawLine(QPointF(12, 14.5), QPointF(12, 18.5));
        p.setBrush(Qt::NoBrush);
        // The two handles start at the top of their boxes and sweep 180 degrees in opposite
        // directions, giving the left half of one ellipse and the right half of the other.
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

// Pass an invalid QColor() as the outline for a panel without a border; paintEvent() tests for it.
Panel::Panel(QColor fill, QColor outline, qreal radius)
    : fill_(std::move(fill))
    , outline_(std::move(outline))
    , radius_(radius) {}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(outline_.isValid() ? QPen(outline_, 1) : Qt::NoPen);
    p.setBrush(fill_);
    // Half a pixel of inset keeps the one pixel outline inside the widget and on whole pixels: at
    // a width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

GradientPanel::GradientPanel(QColor from, QColor to, QColor outline, qreal radius, QColor base)
    : from_(std::move(from))
    , to_(std::move(to))
    , outline_(std::move(outline))
    , base_(std::move(base))
    , radius_(radius) {}

void GradientPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Runs from corner to corner of the painted box, so the slant of the gradient follows the
    // panel's proportions.
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, from_);
    g.setColorAt(1, to_);
    // The base must go down first: the gradient is blended over it, so a translucent gradient no
    // longer lets the page through. It has no pen, as the outline comes with the last rectangle.
    if (base_.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(base_);
        p.drawRoundedRect(box, radius_, radius_);
    }
    p.setPen(QPen(outline_, 1));
    p.setBrush(g);
    p.drawRoundedRect(box, radius_, radius_);
}

// The fraction is expected in 0 to 1, as in Header::progress, and is not clamped here.
TierBar::TierBar(double fraction, QColor colour)
    : fraction_(fraction)
    , colour_(std::move(colour)) {
    setFixedHeight(5);
    setObjectName(QStringLiteral("tierProgress"));
    // Exposes the value to code that looks the widget up by name. Painting uses fraction_, so
    // changing the property later does not move the bar.
    setProperty("fraction", fraction);
}

void TierBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 26));
    p.drawRoundedRect(QRectF(rect()), 2.5, 2.5);
    // With no progress just the faint track is shown.
    if (fraction_ <= 0)
        return;
    p.setBrush(colour_);
    QRectF fill(rect());
    fill.setWidth(width() * fraction_);
    // In right-to-left layouts the fill grows from the right: at width 200 and fraction 0.25 it is
    // 50 wide and moves from 0..50 to 150..200.
    if (layoutDirection() == Qt::RightToLeft)
        fill.moveRight(width());
    p.drawRoundedRect(fill, 2.5, 2.5);
}

StripButton::StripButton(const QString& label, QColor textColour, QColor fill, qreal radius)
    : textColour_(std::move(textColour))
    , fill_(std::move(fill))
    , radius_(radius) {
    setText(label);
    setFixedHeight(44);
    setCursor(Qt::PointingHandCursor);
    setFont(AppTheme::font(14, QFont::DemiBold));
}

void StripButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves one pixel free at the left, right and bottom, but none at the top, where the strip is
    // straight.
    const QRectF box = QRectF(rect()).adjusted(1, 0, -1, -1);
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    // The top corners stay square; each bottom corner is a curve that starts and ends one radius
    // away from the corner point.
    path.lineTo(box.right(), box.bottom() - radius_);
    path.quadTo(box.bottomRight(), QPointF(box.right() - radius_, box.bottom()));
    path.lineTo(box.left() + radius_, box.bottom());
    path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - radius_));
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    QColor fill = fill_;
    // Pressing strengthens the fill by raising its opacity: 0.12 becomes 0.216. The cap holds
    // values such as 0.6, which would give 1.08, within the range setAlphaF() accepts.
    if (isDown())
        fill.setAlphaF(std::min(1.0, fill.alphaF() * 1.8));
    p.setBrush(fill);
    p.drawPath(path);
    p.setPen(textColour_);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

FlatTextButton::FlatTextButton(const QString& label, QColor colour)
    : colour_(std::move(colour)) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFont(AppTheme::font(15, QFont::DemiBold));
}

void FlatTextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The rounded background appears just while the button is held down; otherwise only the text
    // is painted.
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

// The layout sits on a borderless Panel, so the tag takes its size from its text and icon plus the
// margins. The icon shares the text colour.
QWidget* tag(const QString& content, const QColor& fg, const QColor& bg, int px,
             std::optional<Glyph> icon) {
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
    // Hides the bar without stopping the scrolling, which still works by wheel or from code.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

// Returns an empty column; callers add their rows through the widget's layout().
QWidget* listContent() {
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(16, 12, 16, 32);
    col->setSpacing(12);
    return content;
}

// A centred empty view: a large icon and its lines, a quarter down the list.
QWidget* emptyView(Glyph glyph, const QStringList& lines, QWidget* action) {
    const AppColors& c = AppColors::current();
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(24, 48, 24, 24);
    col->setSpacing(10);
    col->addWidget(new RewardIcon(glyph, 56, c.textSecondary), 0, Qt::AlignHCenter);
    // The first line is the title and the later ones are smaller hints. An empty list leaves the
    // icon and, if given, the action.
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
    // Takes up the spare height, so the content stays at the top, below the 48 pixel margin,
    // however tall the view is.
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
    // Value and caption both give up width, so a long number is cut with a tool tip instead of
    // widening its tile.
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
    // The label takes the spare width and is elided when space runs short, while the value on the
    // right is not elided and keeps its full text.
    line->addWidget(elided(textLabel(label, 14, QFont::Normal, withOpacity(c.textPrimary, 0.7))),
                    1);
    QLabel* v = textLabel(value, 14, QFont::Bold, colour);
    v->setObjectName(QStringLiteral("perkValue"));
    line->addWidget(v);
    return row;
}

// The shared table of perks. `field` names the entry in a tier record and the two suffixes
// complete its value for the two places it appears. The colours come from the theme at the time of
// the call, so don't keep the list across a theme change.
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
    // A tier without a usable name gets an empty title, and its colour is the white that
    // tierColor() gives unknown names.
    const QString name = rewards::asSent(tier.value(QLatin1String("name")), QString());
    const QColor colour = rewards::tierColor(name);
    auto* card = current ? new Panel(withOpacity(colour, 0.08), withOpacity(colour, 0.4), 16)
                         : new Panel(c.cardBackground, withOpacity(c.border, 0.5), 16);
    card->setObjectName(QStringLiteral("tierCard"));
    card->setProperty("current", current);
    // The name is stored as sent, whereas the title shows it in capitals.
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
    // A missing or unreadable minimum is read as 0, so the line is shown for every tier.
    col->addWidget(textLabel(
        rewards::equityLine(i18n::tr("min_equity"),
                            rewards::lenientNumber(tier.value(QLatin1String("min_equity")))),
        13, QFont::Normal, c.textSecondary));
    QList<QWidget*> chips;
    // One chip per perk, in table order. A "cashback_pct" of 5 gives "5% cashback"; a missing
    // field gives "0% cashback", so no chip is dropped.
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
    // The entry's kind picks the square's tint and icon, while the amount stays in the positive
    // colour for both kinds, as both are credits.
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
    // The texts take the spare width and elide, which leaves the amount at the end uncut.
    line->addLayout(texts, 1);
    QLabel* amount = textLabel(rewards::historyAmount(e.amount), 15, QFont::Bold, c.positive);
    amount->setObjectName(QStringLiteral("historyAmount"));
    line->addWidget(amount);
    return row;
}

} // namespace rewards_page
