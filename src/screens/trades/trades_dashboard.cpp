// The head of the trades tab: the dashboard and the compact summary of the positions.

#include "screens/trades/trades_dashboard.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "widgets/phone_labels.h"
#include "widgets/reading_order.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace trades_tab {

using ui_kit::plainLabel;
using ui_kit::setLabelColour;

// The colour is a function and not a value: it is asked again on each paint, so an icon follows a
// theme change with a plain repaint. It must hold a callable, since calling an empty std::function
// throws.
HeaderIcon::HeaderIcon(HeaderGlyph glyph, std::function<QColor()> colour, QWidget* parent)
    : QAbstractButton(parent)
    , glyph_(glyph)
    , colour_(std::move(colour)) {
    setFixedSize(30, 30);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

// Takes a fraction of a half turn, so 0.5 is 90 degrees. Only the chevron's drawing reads it.
void HeaderIcon::setTurn(double turn) {
    turn_ = turn;
    update();
}

void HeaderIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour_(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Converted to QRectF first to get the true centre, (15, 15) for a 30 px icon; the integer
    // rectangle would give (14, 14).
    const QPointF c = QRectF(rect()).center();
    switch (glyph_) {
    case HeaderGlyph::close:
        p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        p.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
        break;
    case HeaderGlyph::sort:
        p.drawLine(c + QPointF(-7, -5), c + QPointF(7, -5));
        p.drawLine(c + QPointF(-7, 0), c + QPointF(3, 0));
        p.drawLine(c + QPointF(-7, 5), c + QPointF(-1, 5));
        break;
    case HeaderGlyph::add:
        p.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
        p.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
        break;
    case HeaderGlyph::chevron:
        // The origin moves to the centre before the rotation, so the chevron turns in place. Its
        // tip is at y = 3, which is downwards on screen, and half a turn brings it up.
        p.translate(c);
        p.rotate(180 * turn_);
        p.drawPolyline(QPolygonF{QPointF(-5, -2), QPointF(0, 3), QPointF(5, -2)});
        break;
    }
}

AccountButton::AccountButton(QWidget* parent)
    : QAbstractButton(parent) {
    setFont(AppTheme::font(12, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(30);
}

// The text counts for at most 90 px, and 16 px are added for the arrows: a 40 px name gives a
// width of 56, a 200 px name 106. The 90 must match the limit in shownText, or the arrows would
// leave their place.
QSize AccountButton::sizeHint() const {
    return {std::min(fontMetrics().horizontalAdvance(text()), 90) + 16, 30};
}

QString AccountButton::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, 90);
}

void AccountButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour(255, 255, 255, 153);
    p.setPen(colour);
    const QString shown = shownText();
    // Measured on the shortened text, so that the arrows stand right after what is really drawn.
    const int w = fontMetrics().horizontalAdvance(shown);
    // Laid out from the reading start and mirrored here once; the name is cut at its end, so
    // it is painted as one left-to-right run with the ellipsis after it.
    const ui_kit::Mirror mirror(this);
    p.drawText(mirror(QRect(0, 0, w + 1, height())),
               mirror(Qt::AlignVCenter | Qt::AlignLeft) | ui_kit::leftToRightRun, shown);
    p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The arrows are centred 9 px past the text and reach 3 px to each side, which stays inside
    // the 16 px that sizeHint adds.
    const QPointF c = mirror(QPointF(w + 9, height() / 2.0));
    p.drawPolyline(QPolygonF{c + QPointF(-3, -2), c + QPointF(0, -5), c + QPointF(3, -2)});
    p.drawPolyline(QPolygonF{c + QPointF(-3, 2), c + QPointF(0, 5), c + QPointF(3, 2)});
}

// ---------------------------------------------------------------------------------------------
// Dashboard

Dashboard::Dashboard(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("dashboard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 8, 6);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    account = new AccountButton(this);
    account->setObjectName(QStringLiteral("accountLabel"));
    header->addWidget(account);
    pnl = plainLabel(QString(), AppTheme::font(18, QFont::ExtraBold), this);
    pnl->setObjectName(QStringLiteral("floatingPnl"));
    pnl->setAlignment(Qt::AlignCenter);
    // The P&L label takes all the spare width, which keeps the account at one end and the icons at
    // the other.
    header->addWidget(pnl, 1);
    close = new HeaderIcon(
        HeaderGlyph::close, [] { return withOpacity(AppColors::current().negative, 0.7); }, this);
    close->setObjectName(QStringLiteral("closeAction"));
    close->setToolTip(QStringLiteral("Close positions"));
    sort = new HeaderIcon(
        HeaderGlyph::sort, [] { return QColor(255, 255, 255, 97); }, this);
    sort->setObjectName(QStringLiteral("sortAction"));
    sort->setToolTip(QStringLiteral("Sort"));
    add = new HeaderIcon(
        HeaderGlyph::add, [] { return QColor(255, 255, 255, 97); }, this);
    add->setObjectName(QStringLiteral("addAction"));
    add->setToolTip(QStringLiteral("New order"));
    chevron = new HeaderIcon(
        HeaderGlyph::chevron, [] { return QColor(255, 255, 255, 97); }, this);
    chevron->setObjectName(QStringLiteral("dashboardChevron"));
    // It only shows the state: a tap on it reaches the panel.
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* w : {static_cast<QWidget*>(close), static_cast<QWidget*>(sort),
                       static_cast<QWidget*>(add), static_cast<QWidget*>(chevron)})
        header->addWidget(w);
    column->addLayout(header);

    // The figures sit in a widget of their own so that showReveal can hide, fade and limit the
    // height of all of them together.
    figuresBox = new QWidget(this);
    figuresBox->setObjectName(QStringLiteral("dashboardFigures"));
    auto* figuresColumn = new QVBoxLayout(figuresBox);
    figuresColumn->setContentsMargins(0, 0, 4, 4);
    figuresColumn->setSpacing(8);
    divider = new QWidget(figuresBox);
    divider->setFixedHeight(1);
    // Lets the divider paint its palette's window colour, which setFigures sets from the theme.
    divider->setAutoFillBackground(true);
    figuresColumn->addWidget(divider);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    left = new QVBoxLayout;
    right = new QVBoxLayout;
    left->setSpacing(6);
    right->setSpacing(6);
    // The stretch has to be there before the first cell: cellFor inserts ahead of the last layout
    // item and relies on that item being this one.
    left->addStretch(1);
    right->addStretch(1);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    figuresColumn->addLayout(columns);
    column->addWidget(figuresBox);
    // Made in advance to fix the order within each column; cells made on demand would stand in the
    // order their rows first appeared. They stay hidden until setFigures brings a row for them.
    for (const char* label : {"Balance", "Equity", "Bonus", "Credit"})
        cellFor(left, QString::fromLatin1(label)).box->hide();
    for (const char* label : {"Margin", "Free Margin", "Margin Level"})
        cellFor(right, QString::fromLatin1(label)).box->hide();
    // Starts folded, in agreement with `expanded_` being false and `revealed` being 0.
    figuresBox->hide();
    fade = new QGraphicsOpacityEffect(figuresBox);
    // The box takes ownership of the effect; `fade` is kept only to change the opacity.
    figuresBox->setGraphicsEffect(fade);
    reveal = new QVariantAnimation(this);
    reveal->setDuration(200);
    reveal->setEasingCurve(QEasingCurve::OutCubic);
    connect(reveal, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { showReveal(v.toDouble()); });
}

// Writes the rows into their cells, reading the theme colours anew on each call so that a theme
// change shows at the next update.
void Dashboard::setFigures(const QList<Row>& leftRows, const QList<Row>& rightRows) {
    const AppColors& c = AppColors::current();
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, c.border);
    divider->setPalette(pal);
    // Everything is hidden first, and the loop below shows only cells that have a row, so a figure
    // missing this time does not keep its old value on screen.
    for (Cell& cell : cells)
        cell.box->hide();
    for (auto [layout, rows] : {std::pair{left, &leftRows}, std::pair{right, &rightRows}}) {
        for (const auto& [label, value, colour, bold] : *rows) {
            // The reference is good only until the next cellFor call, which may add a cell and
            // move the vector's contents.
            Cell& cell = cellFor(layout, label);
            setLabelColour(cell.label, c.textSecondary);
            cell.value->setText(value);
            cell.value->setFont(AppTheme::font(12, bold ? QFont::Bold : QFont::Medium));
            setLabelColour(cell.value, colour);
            cell.box->setVisible(true);
        }
    }
}

void Dashboard::setExpanded(bool expanded) {
    // Repeated calls with the same state leave a running animation alone.
    if (expanded == expanded_)
        return;
    // Set before showReveal runs, because that reads it to decide whether a height of zero means
    // hidden.
    expanded_ = expanded;
    reveal->stop();
    // Nobody would see the animation on a hidden panel, so it goes straight to its end state.
    if (!isVisible()) {
        showReveal(expanded ? 1 : 0);
        return;
    }
    // Starts from where the panel is now: if it is reversed at 0.4, it goes back from 0.4 without
    // a jump.
    reveal->setStartValue(revealed);
    reveal->setEndValue(expanded ? 1.0 : 0.0);
    reveal->start();
}

void Dashboard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(0xFF1A0A40));
    gradient.setColorAt(1, QColor::fromRgba(0xFF0A0020));
    p.setPen(QPen(QColor(255, 255, 255, 31), 1));
    p.setBrush(gradient);
    // The half-pixel inset centres the 1 px outline on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

void Dashboard::mousePressEvent(QMouseEvent* event) {
    // A plain widget ignores presses, and the release would then go to a parent; accepting the
    // press makes this panel receive it.
    event->accept();
}

void Dashboard::mouseReleaseEvent(QMouseEvent* event) {
    // Sliding off the panel before letting go cancels the toggle, and nothing happens while no
    // handler is set.
    if (rect().contains(event->position().toPoint()) && onToggle)
        onToggle();
}

// Finds a cell by its label in both columns, or makes it. `layout` counts only when the cell is
// made, so a label stays in its first column, and the same label cannot be used in both.
Dashboard::Cell& Dashboard::cellFor(QVBoxLayout* layout, const QString& label) {
    for (Cell& cell : cells) {
        if (cell.label->text() == label)
            return cell;
    }
    auto* box = new QWidget(figuresBox);
    box->setObjectName(QStringLiteral("figure_") + label);
    auto* cellColumn = new QVBoxLayout(box);
    cellColumn->setContentsMargins(0, 0, 0, 0);
    cellColumn->setSpacing(1);
    auto* l = plainLabel(label, AppTheme::font(10), box);
    auto* v = plainLabel(QString(), AppTheme::font(12, QFont::Medium), box);
    v->setObjectName(QStringLiteral("value"));
    cellColumn->addWidget(l);
    cellColumn->addWidget(v);
    // Before the column's closing stretch.
    layout->insertWidget(layout->count() - 1, box);
    cells.push_back({box, l, v});
    return cells.back();
}

// Applies one moment of the unfolding, from 0 (folded) to 1 (open), to the chevron, opacity and
// height together. The animation calls it for each value and setExpanded calls it directly when
// the panel is not visible.
void Dashboard::showReveal(double t) {
    revealed = t;
    chevron->setTurn(t);
    fade->setOpacity(t);
    // Zero alone is not enough to hide: an opening animation also begins at 0, and there the box
    // must be shown so that it can grow.
    if (t <= 0 && !expanded_) {
        figuresBox->hide();
        return;
    }
    // While moving, the height is capped at a share of the natural one: 0.5 of 90 px is 45. At 1
    // the cap is lifted, so rows that appear later have room.
    figuresBox->setMaximumHeight(t >= 1 ? QWIDGETSIZE_MAX
                                        : int(std::ceil(t * figuresBox->sizeHint().height())));
    figuresBox->show();
}

// ---------------------------------------------------------------------------------------------
// Compact summary

SummaryStrip::SummaryStrip(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("compactSummary"));
    // A plain QWidget subclass does not draw its style sheet's background and border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(6);
    count = plainLabel(QString(), AppTheme::font(12, QFont::DemiBold), this);
    count->setObjectName(QStringLiteral("summaryCount"));
    best = plainLabel(QString(), AppTheme::font(12, QFont::Bold), this);
    best->setObjectName(QStringLiteral("summaryBest"));
    bestSub = plainLabel(QString(), AppTheme::font(10), this);
    worst = plainLabel(QString(), AppTheme::font(12, QFont::Bold), this);
    worst->setObjectName(QStringLiteral("summaryWorst"));
    worstSub = plainLabel(QString(), AppTheme::font(10), this);
    row->addWidget(count);
    // Pushes the best and worst figures to the far end, away from the count.
    row->addStretch(1);
    row->addWidget(best);
    row->addWidget(bestSub);
    row->addSpacing(8);
    row->addWidget(worst);
    row->addWidget(worstSub);
}

void SummaryStrip::setSummary(const Summary& sum, bool stale) {
    const AppColors& c = AppColors::current();
    // Restyled only when the theme changed: a style sheet costs a re-polish of the strip.
    const QString style =
        QStringLiteral("#compactSummary { background: %1; border: 1px "
                       "solid %2; border-radius: 10px; }")
            .arg(c.cardBackground.name(), withOpacity(c.border, 0.5).name(QColor::HexArgb));
    if (style != styleSheet())
        setStyleSheet(style);
    // Three positions with 1.5 lots in all read "3 pos  1.50L".
    count->setText(QStringLiteral("%1 pos  %2L").arg(sum.count).arg(sum.lots, 0, 'f', 2));
    setLabelColour(count, c.textSecondary);
    // The arrow marks the best position, not a gain: if all positions lose and the best stands at
    // -4.2, this reads "▲-4.2".
    best->setText(QStringLiteral("▲") + QString::number(sum.bestProfit, 'f', 1));
    bestSub->setText(sum.bestSymbol);
    worst->setText(QStringLiteral("▼") + QString::number(sum.worstProfit, 'f', 1));
    worstSub->setText(sum.worstSymbol);
    setLabelColour(best, staleFaded(c.positive, stale));
    setLabelColour(bestSub, staleFaded(withOpacity(c.positive, 0.5), stale));
    setLabelColour(worst, staleFaded(c.negative, stale));
    setLabelColour(worstSub, staleFaded(withOpacity(c.negative, 0.5), stale));
}

} // namespace trades_tab
