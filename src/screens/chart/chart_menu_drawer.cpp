// The phone chart's menu drawer and timeframe sheet, and the page routines behind them.

#include "screens/chart/chart_menu_drawer.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "screens/chart/chart_alerts.h"
#include "screens/chart/chart_drawings.h"
#include "screens/chart/chart_prices.h"
#include "screens/chart/chart_screen.h"
#include "widgets/bottom_sheet.h"
#include "widgets/line_icons.h"
#include "widgets/reading_order.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

using phone_chart::DrawTool;
using phone_chart::SelectedKind;

namespace chart_screen {

namespace {

// fromRgba reads the value as AARRGGBB and keeps the alpha byte, so the leading FF makes both
// accents opaque.
const QColor menuOrange = QColor::fromRgba(0xFFFF9800);
const QColor menuRedAccent = QColor::fromRgba(0xFFFF5252);

// Scales the alpha the colour already has instead of replacing it: an opaque colour at 0.5 ends at
// half alpha, one already at half ends at a quarter. The colour comes by value, so the shared
// constants stay as they are.
QColor menuFaded(QColor c, double opacity) {
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

enum class MenuIcon {
    dash,
    verticalDots,
    risingLine,
    rectangle,
    circle,
    wave,
    flatArrow,
    stackedBars,
    linearScale,
    forwardArrow,
    textFields,
    chart,
    tune,
    bell,
    check,
    cross,
};

// Strokes one icon into the box. The bell comes from the shared glyphs and leaves early; the
// others are drawn here in grid units, with their points between 3 and 21 on both axes, so one set
// of coordinates serves each box size.
void paintMenuIcon(QPainter& p, MenuIcon icon, const QRectF& box, const QColor& colour) {
    if (icon == MenuIcon::bell) {
        line_icons::paintGlyph(p, line_icons::Glyph::bell, box, colour);
        return;
    }
    // Has to be a named object: it lives until the function returns, whereas an unnamed temporary
    // would be gone before the switch draws anything.
    const line_icons::IconGrid grid(p, box, colour, 2);
    switch (icon) {
    case MenuIcon::dash:
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case MenuIcon::verticalDots:
        for (double y : {5.0, 12.0, 19.0})
            p.drawEllipse(QPointF(12, y), 1.2, 1.2);
        break;
    case MenuIcon::risingLine:
        p.drawLine(QPointF(4, 19), QPointF(20, 5));
        p.drawEllipse(QPointF(4, 19), 1.5, 1.5);
        p.drawEllipse(QPointF(20, 5), 1.5, 1.5);
        break;
    case MenuIcon::rectangle:
        p.drawRect(QRectF(4, 6, 16, 12));
        break;
    case MenuIcon::circle:
        p.drawEllipse(QPointF(12, 12), 8, 8);
        break;
    case MenuIcon::wave: {
        QPainterPath wave;
        wave.moveTo(3, 16);
        wave.cubicTo(7, 4, 10, 4, 12, 12);
        wave.cubicTo(14, 20, 17, 20, 21, 8);
        p.drawPath(wave);
        break;
    }
    case MenuIcon::flatArrow:
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        p.drawLine(QPointF(15, 7), QPointF(20, 12));
        p.drawLine(QPointF(15, 17), QPointF(20, 12));
        break;
    case MenuIcon::stackedBars:
        for (double y : {6.0, 12.0, 18.0})
            p.drawLine(QPointF(5, y), QPointF(19, y));
        break;
    case MenuIcon::linearScale:
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        for (double x : {5.0, 12.0, 19.0})
            p.drawEllipse(QPointF(x, 12), 2, 2);
        break;
    case MenuIcon::forwardArrow:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawLine(QPointF(13, 6), QPointF(19, 12));
        p.drawLine(QPointF(13, 18), QPointF(19, 12));
        break;
    case MenuIcon::textFields:
        p.drawLine(QPointF(4, 6), QPointF(14, 6));
        p.drawLine(QPointF(9, 6), QPointF(9, 19));
        p.drawLine(QPointF(13, 12), QPointF(20, 12));
        p.drawLine(QPointF(16.5, 12), QPointF(16.5, 19));
        break;
    case MenuIcon::chart:
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
        p.drawLine(QPointF(4, 4), QPointF(4, 20));
        p.drawPolyline(
            QPolygonF({QPointF(7, 15), QPointF(11, 10), QPointF(14, 13), QPointF(19, 6)}));
        break;
    case MenuIcon::tune:
        // Each pair is a slider's height and the x of its knob: {6, 15} gives a line at y 6 with a
        // tick at x 15 from 3.5 to 8.5.
        for (const auto& [y, knob] : {std::pair{6.0, 15.0}, {12.0, 8.0}, {18.0, 13.0}}) {
            p.drawLine(QPointF(4, y), QPointF(20, y));
            p.drawLine(QPointF(knob, y - 2.5), QPointF(knob, y + 2.5));
        }
        break;
    case MenuIcon::check:
        p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19, 7)}));
        break;
    case MenuIcon::cross:
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(7, 17), QPointF(17, 7));
        break;
    // Not reached, since the bell returned above. It stays so that the switch names each icon
    // without a default, which lets the compiler warn when a new one is not handled.
    case MenuIcon::bell:
        break;
    }
}

// One drawing tool as the drawer shows it. The members are plain values so that the table can be
// constexpr; the label must stay Latin-1 because it is read with fromLatin1, and the colour is
// AARRGGBB.
struct ToolLine {
    DrawTool tool;
    const char* label;
    MenuIcon icon;
    QRgb colour;
};

// The tools in the order the drawer lists them.
constexpr ToolLine toolLines[] = {
    {DrawTool::hLine, "Horizontal Line", MenuIcon::dash, 0xFF78909C},
    {DrawTool::vLine, "Vertical Line", MenuIcon::verticalDots, 0xFF78909C},
    {DrawTool::trendline, "Trendline", MenuIcon::risingLine, 0xFF78909C},
    {DrawTool::box, "Rectangle", MenuIcon::rectangle, 0xFF78909C},
    {DrawTool::ellipse, "Ellipse", MenuIcon::circle, 0xFFB388FF},
    {DrawTool::fib, "Fibonacci", MenuIcon::wave, 0xFFFFD740},
    {DrawTool::ray, "Ray", MenuIcon::flatArrow, 0xFF80DEEA},
    {DrawTool::channel, "Channel", MenuIcon::stackedBars, 0xFF80DEEA},
    {DrawTool::eqChannel, "Equidistant Channel", MenuIcon::linearScale, 0xFFAB47BC},
    {DrawTool::arrow, "Arrow", MenuIcon::forwardArrow, 0xFFFF7043},
    {DrawTool::text, "Text Label", MenuIcon::textFields, 0xFFFFEE58},
};

// A section's title in capitals.
class MenuSectionHeader : public QWidget {
public:
    // The text is painted as it is given, so the caller supplies the capitals.
    MenuSectionHeader(const QString& text, QWidget* parent)
        : QWidget(parent)
        , text_(text) {
        setFixedHeight(36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(AppTheme::font(12, QFont::Bold, 1.2));
        p.setPen(AppColors::current().textSecondary);
        // The 8 pixels taken off the top centre the text in the lower 28 of the 36, which brings
        // the title closer to the lines it heads than to those above.
        p.drawText(rect().adjusted(16, 8, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
};

// One tappable line of the drawer: an icon, the label, and a check mark while active.
class DrawItem : public QAbstractButton {
public:
    // The active state is fixed for the item's lifetime. When another tool becomes active,
    // rebuildLines() makes new items instead of changing these.
    DrawItem(MenuIcon icon, const QString& label, QColor colour, bool active, QWidget* parent)
        : QAbstractButton(parent)
        , icon_(icon)
        , colour_(colour)
        , active_(active) {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(44);
    }
    bool isActive() const { return active_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF line = QRectF(rect()).adjusted(8, 2, -8, -2);
        if (active_) {
            p.setPen(QPen(QColor::fromRgba(0xFF7C3AED), 1));
            p.setBrush(menuFaded(QColor::fromRgba(0xFF290880), 0.55));
            // The half-pixel inset puts the centre of the one-pixel outline in the middle of a
            // pixel; on the whole coordinate it would smear over two.
            p.drawRoundedRect(line.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
        const double iconSize = active_ ? 20 : 18;
        // Laid out from the reading start and mirrored here once, the icon beside its label.
        const ui_kit::Mirror mirror(this);
        const QRectF iconBox(line.left() + 8, line.center().y() - iconSize / 2, iconSize, iconSize);
        paintMenuIcon(p, icon_, mirror(iconBox),
                      active_ ? QColor(Qt::white) : menuFaded(colour_, 0.5));
        // From here `right` is the end of the room left for the label. With an active item 300
        // wide the line ends at 292 and `right` starts at 284; the check takes 268 to 284, and the
        // label runs from 46 to 262. An inactive item has the smaller icon and no check, so its
        // label runs from 44 to 284.
        double right = line.right() - 8;
        if (active_) {
            paintMenuIcon(p, MenuIcon::check,
                          mirror(QRectF(right - 16, line.center().y() - 8, 16, 16)), Qt::white);
            // The 16 of the check mark and a gap of 6.
            right -= 22;
        }
        const QFont font = AppTheme::font(14, active_ ? QFont::Bold : QFont::Normal);
        p.setFont(font);
        p.setPen(active_ ? QColor(Qt::white) : QColor::fromRgba(0xFFB0B0B0));
        const QRectF textBox(iconBox.right() + 10, line.top(), right - iconBox.right() - 10,
                             line.height());
        // The alignment is mirrored along with the box; otherwise a short label would stand at the
        // far end of its mirrored box, away from the icon. The width is cut down to a whole
        // number, so the elided text does not outgrow the box.
        p.drawText(mirror(textBox), mirror(Qt::AlignLeft | Qt::AlignVCenter),
                   QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(textBox.width())));
    }

private:
    MenuIcon icon_;
    QColor colour_;
    bool active_;
};

// The price-alert line: bell, text and the number of this symbol's alerts.
class AlertLine : public QAbstractButton {
public:
    // The count is a snapshot taken when the lines are built; a new number needs a new line.
    AlertLine(int count, QWidget* parent)
        : QAbstractButton(parent)
        , count_(count) {
        setText(i18n::tr("price_alert"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(44);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF line = QRectF(rect()).adjusted(16, 0, -16, 0);
        // Laid out from the reading start and mirrored here once, the bell beside its label.
        const ui_kit::Mirror mirror(this);
        paintMenuIcon(p, MenuIcon::bell, mirror(QRectF(line.left(), line.center().y() - 9, 18, 18)),
                      menuOrange);
        const QFont font = AppTheme::font(14, QFont::Medium);
        double right = line.right();
        // Without alerts there is no badge, and the label may use the line up to its end.
        if (count_ > 0) {
            const QFont badgeFont = AppTheme::font(12, QFont::Bold);
            const QString number = QString::number(count_);
            // At least as wide as it is high, so that with the corner radius of 10 a single digit
            // sits in a circle. A number 7 wide would give 19 and is raised to 20; one 14 wide
            // gives a pill of 26.
            const double w = std::max(20, QFontMetrics(badgeFont).horizontalAdvance(number) + 12);
            const QRectF badge(right - w, line.center().y() - 10, w, 20);
            p.setPen(Qt::NoPen);
            p.setBrush(menuFaded(menuOrange, 0.12));
            p.drawRoundedRect(mirror(badge), 10, 10);
            p.setFont(badgeFont);
            p.setPen(menuOrange);
            p.drawText(mirror(badge), Qt::AlignCenter, number);
            right = badge.left() - 8;
        }
        // Font and pen are set only now because the badge above, when drawn, leaves its own in the
        // painter.
        p.setFont(font);
        p.setPen(menuOrange);
        // The 28 is the bell's 18 and a gap of 10.
        const QRectF textBox(line.left() + 28, line.top(), right - line.left() - 28, line.height());
        p.drawText(mirror(textBox), mirror(Qt::AlignLeft | Qt::AlignVCenter),
                   QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(textBox.width())));
    }

private:
    int count_;
};

// A small text or icon button painted in one colour.
class MenuFlatButton : public QAbstractButton {
public:
    // An empty text turns the button into a cross icon. The colour is a function asked at each
    // paint, so a button whose function reads AppColors follows a theme change without being
    // rebuilt.
    MenuFlatButton(const QString& text, std::function<QColor()> colour, QWidget* parent)
        : QAbstractButton(parent)
        , colour_(std::move(colour)) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFont(AppTheme::font(12, QFont::DemiBold));
    }
    // Measured with the widget's own font, so a font set after construction also changes the
    // width. The height of 32 is the same for text and icon.
    QSize sizeHint() const override {
        if (text().isEmpty())
            return {32, 32};
        return {fontMetrics().horizontalAdvance(text()) + 16, 32};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (text().isEmpty()) {
            paintMenuIcon(p, MenuIcon::cross,
                          QRectF(QRectF(rect()).center() - QPointF(8, 8), QSizeF(16, 16)),
                          colour_());
            return;
        }
        p.setFont(font());
        p.setPen(colour_());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    std::function<QColor()> colour_;
};

// A coloured dot.
class ShapeDot : public QWidget {
public:
    ShapeDot(QColor colour, QWidget* parent)
        : QWidget(parent)
        , colour_(colour) {
        setFixedSize(8, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor colour_;
};

// Quotes the text and cuts it after ten UTF-16 units: "Support line" becomes "Support li…", while
// a text of exactly ten stays whole.
QString shortLabel(const QString& text) {
    const QString shown = text.size() > 10 ? text.left(10) + QStringLiteral("…") : text;
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// Adds one entry per shape of a list whose elements have a `color`. The stored index counts from 0
// and the shown number from 1, so the third ray has index 2 and reads "Ray  #3".
template <class List>
void appendNumbered(QList<ShapeEntry>& out, const List& list, SelectedKind kind,
                    const QString& name) {
    for (int i = 0; i < list.size(); ++i)
        out.append({kind, i, name + QStringLiteral("  #") + QString::number(i + 1), list[i].color});
}

// An index outside the list changes nothing and returns false, so a caller can skip redrawing and
// saving. A removal moves the later elements down by one, which makes indices taken earlier out of
// date.
template <class List> bool removeShapeAt(List& list, int index) {
    if (index < 0 || index >= list.size())
        return false;
    list.removeAt(index);
    return true;
}

} // namespace

// Flattens the eleven lists into the rows of the OBJECTS section, in the order shown there. An
// index counts within its own kind's list, so only kind and index together name a shape;
// removeShape() takes the same pair. Horizontal lines show their price, with five digits for
// example "H-Line  1.10000", and text labels their shortened text; the rest are numbered.
QList<ShapeEntry> shapeEntries(const DrawingsState& d, int digits) {
    QList<ShapeEntry> out;
    for (int i = 0; i < d.hLines.size(); ++i)
        out.append({SelectedKind::hLine, i,
                    QStringLiteral("H-Line  ") + QString::number(d.hLines[i].price, 'f', digits),
                    d.hLines[i].color});
    appendNumbered(out, d.vLines, SelectedKind::vLine, QStringLiteral("V-Line"));
    appendNumbered(out, d.trendLines, SelectedKind::trendLine, QStringLiteral("Trend"));
    appendNumbered(out, d.boxes, SelectedKind::box, QStringLiteral("Rect"));
    appendNumbered(out, d.fibs, SelectedKind::fib, QStringLiteral("Fib"));
    appendNumbered(out, d.rays, SelectedKind::ray, QStringLiteral("Ray"));
    appendNumbered(out, d.channels, SelectedKind::channel, QStringLiteral("Channel"));
    appendNumbered(out, d.ellipses, SelectedKind::ellipse, QStringLiteral("Ellipse"));
    appendNumbered(out, d.eqChannels, SelectedKind::eqChannel, QStringLiteral("Eq.Channel"));
    appendNumbered(out, d.arrows, SelectedKind::arrow, QStringLiteral("Arrow"));
    for (int i = 0; i < d.textLabels.size(); ++i)
        out.append({SelectedKind::textLabel, i,
                    QStringLiteral("Text  ") + shortLabel(d.textLabels[i].text),
                    d.textLabels[i].color});
    return out;
}

// Only takes the shape out of its list; dropping the selection, redrawing and saving are left to
// the caller. A kind without a list here returns false. A new kind of shape needs a case here as
// well as its place in shapeEntries() and objectCount(), or its row could not be removed.
bool removeShape(DrawingsState& d, SelectedKind list, int index) {
    switch (list) {
    case SelectedKind::hLine:
        return removeShapeAt(d.hLines, index);
    case SelectedKind::vLine:
        return removeShapeAt(d.vLines, index);
    case SelectedKind::trendLine:
        return removeShapeAt(d.trendLines, index);
    case SelectedKind::box:
        return removeShapeAt(d.boxes, index);
    case SelectedKind::fib:
        return removeShapeAt(d.fibs, index);
    case SelectedKind::ray:
        return removeShapeAt(d.rays, index);
    case SelectedKind::channel:
        return removeShapeAt(d.channels, index);
    case SelectedKind::ellipse:
        return removeShapeAt(d.ellipses, index);
    case SelectedKind::eqChannel:
        return removeShapeAt(d.eqChannels, index);
    case SelectedKind::arrow:
        return removeShapeAt(d.arrows, index);
    case SelectedKind::textLabel:
        return removeShapeAt(d.textLabels, index);
    default:
        return false;
    }
}

// Adds up the same eleven lists that shapeEntries() walks, so the result equals the number of rows
// it returns, without building their texts.
int objectCount(const DrawingsState& d) {
    return int(d.hLines.size() + d.vLines.size() + d.trendLines.size() + d.boxes.size() +
               d.fibs.size() + d.rays.size() + d.channels.size() + d.ellipses.size() +
               d.textLabels.size() + d.arrows.size() + d.eqChannels.size());
}

// Searches the drawer's own table, so other places show the same wording. A tool that has no line
// there, such as DrawTool::none, gives an empty string.
QString toolLabel(DrawTool tool) {
    for (const ToolLine& line : toolLines)
        if (line.tool == tool)
            return QString::fromLatin1(line.label);
    return {};
}

// ---------------------------------------------------------------------------------------------
// EndDrawer

EndDrawer* EndDrawer::open(ChartScreen* page) {
    // The lines are built before the drawer is presented, so it does not appear empty. Later
    // changes come in through refresh(), and a tapped line leaves through closeThen() or edits the
    // page's drawings directly.
    auto* drawer = new EndDrawer(page);
    drawer->refresh();
    drawer->present();
    return drawer;
}

EndDrawer::EndDrawer(ChartScreen* page)
    : ModalOverlay(page, 0.54)
    , page_(page) {
    setObjectName(QStringLiteral("chartMenuDrawer"));
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("chartMenuPanel"));
    panel_->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(0, 0, 0, 0);
    scroller_ = new QScrollArea(panel_);
    scroller_->setFrameShape(QFrame::NoFrame);
    // Lets the scroll area stretch the lines to the width of the panel; they scroll only when they
    // are higher than it.
    scroller_->setWidgetResizable(true);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Named for QScrollArea alone so that the rule does not pass to the lines inside. The
    // transparent background lets the panel's theme colour show through.
    scroller_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroller_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroller_);
    const auto restyle = [this] {
        // The id selector keeps the background on the panel; a bare rule would be inherited by
        // each child widget.
        panel_->setStyleSheet(QStringLiteral("#chartMenuPanel { background: %1; }")
                                  .arg(AppColors::current().pageBackground.name()));
        update();
    };
    connect(&AppTheme::instance(), &AppTheme::changed, this, restyle);
    // The signal only reports later changes, so the first colouring has to be done by hand.
    restyle();
}

// In the coordinates of the drawer, which is the panel's parent.
QRect EndDrawer::panelRect() const {
    return panel_->geometry();
}

void EndDrawer::relayout() {
    // Over the page's own area, from its end edge.
    const QRect page(page_->mapTo(host(), QPoint(0, 0)), page_->size());
    // The end edge is the right one in a left-to-right page and the left one in a right-to-left
    // page.
    const bool rtl = page_->layoutDirection() == Qt::RightToLeft;
    const int width = std::min(panelWidth, page.width());
    // QRect::right() is the last pixel inside, hence the 1. For a page 400 wide at 0 and a panel
    // of 300, right() is 399 and the panel starts at 100, covering 100 to 399. The page's width is
    // the upper limit, so on a narrow page the panel does not stick out.
    panel_->setGeometry(rtl ? page.left() : page.right() + 1 - width, page.top(), width,
                        page.height());
    panel_->raise();
    update();
}

// Finishes the drawer first, so that a dialog or sheet opened by the action does not meet an open
// drawer, and runs the action only if the page is still there. The drawer is still used after
// finish(), so finish() must not destroy it on the spot. Actions capture the page and not the
// drawer.
void EndDrawer::closeThen(std::function<void()> action) {
    finish();
    if (contextAlive())
        action();
}

// Rebuilds the lines only if something they show has changed. It may therefore be called after any
// change to the page: an unchanged drawer keeps its widgets, including one that is being pressed.
// Nothing happens once the drawer is finished or its page is gone.
void EndDrawer::refresh() {
    if (isFinished() || !contextAlive())
        return;
    const DrawingsState& d = page_->drawings_;
    const int alerts = int(page_->trading_.alertsForSymbol(page_->symbol_).size());
    const QList<ShapeEntry> shapes = shapeEntries(d, digitsForSymbol(page_->symbol_));
    // The key joins what the lines display: tool, alerts, and text and colour of each shape.
    // Moving a horizontal line from 1.10000 to 1.10001 changes its text and so the key; moving a
    // trendline does not, as its row shows just a number and a colour. Anything new that a line
    // displays has to be added here too, or it would go stale.
    QString shown = QString::number(int(d.drawTool)) + QLatin1Char('|') + QString::number(alerts);
    // Seventeen significant digits tell any two different doubles apart, so even the smallest move
    // of an alert is noticed.
    for (const phone_chart::AlertObj& alert : page_->trading_.alertsForSymbol(page_->symbol_))
        shown += QLatin1Char('|') + QString::number(alert.price, 'g', 17);
    for (const ShapeEntry& s : shapes)
        shown += QLatin1Char('|') + s.text + s.color.name(QColor::HexArgb);
    // The check on lines_ makes the first call build even if the keys happen to match.
    if (lines_ && shown == shown_)
        return;
    shown_ = shown;
    rebuildLines();
}

// Builds a complete new set of lines from the page's present state and swaps it for the old one.
// Lines that lead elsewhere go through closeThen(); the rows that delete objects act on the page
// directly and leave the drawer open, so several can be removed in a row.
void EndDrawer::rebuildLines() {
    const DrawingsState& d = page_->drawings_;
    const int alerts = int(page_->trading_.alertsForSymbol(page_->symbol_).size());
    const QList<ShapeEntry> shapes = shapeEntries(d, digitsForSymbol(page_->symbol_));
    // A local copy for the handlers to capture, so that the actions run after closing do not reach
    // the page through the drawer.
    ChartScreen* page = page_;

    // Created without a parent; the scroll area becomes its owner in setWidget() below.
    auto* lines = new QWidget;
    lines->setObjectName(QStringLiteral("chartMenuLines"));
    lines->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(0);

    column->addWidget(new MenuSectionHeader(QStringLiteral("TOOLS"), lines));
    auto* alertLine = new AlertLine(alerts, lines);
    alertLine->setObjectName(QStringLiteral("priceAlertLine"));
    connect(alertLine, &QAbstractButton::clicked, this,
            [this, page] { closeThen([page] { page->openAddAlertDialog(); }); });
    column->addWidget(alertLine);
    // The handler captures a copy of the alert, since the loop's reference is gone by the time of
    // a tap.
    for (const phone_chart::AlertObj& alert : page->trading_.alertsForSymbol(page->symbol_)) {
        column->addWidget(makeAlertRow(
            alert, digitsForSymbol(page->symbol_), [page, alert] { page->removeAlertOf(alert); },
            lines));
    }

    auto* indicators =
        new DrawItem(MenuIcon::chart, i18n::tr("indicators"),
                     menuFaded(AppColors::current().textSecondary, 0.7), false, lines);
    indicators->setObjectName(QStringLiteral("indicatorsLine"));
    connect(indicators, &QAbstractButton::clicked, this,
            [this, page] { closeThen([page] { page->openIndicators(); }); });
    column->addWidget(indicators);

    column->addWidget(new MenuSectionHeader(QStringLiteral("DRAWING"), lines));
    for (const ToolLine& tool : toolLines) {
        // Tapping the highlighted tool passes the same value to setDrawTool(), which then switches
        // drawing off.
        auto* item = new DrawItem(tool.icon, QString::fromLatin1(tool.label),
                                  QColor::fromRgba(tool.colour), d.drawTool == tool.tool, lines);
        item->setObjectName(QStringLiteral("toolLine"));
        const DrawTool choice = tool.tool;
        connect(item, &QAbstractButton::clicked, this,
                [this, page, choice] { closeThen([page, choice] { page->setDrawTool(choice); }); });
        column->addWidget(item);
    }

    // The whole section, header included, is left out while nothing is drawn.
    if (!shapes.isEmpty()) {
        auto* header = new QWidget(lines);
        header->setObjectName(QStringLiteral("objectsHeader"));
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 8, 0);
        row->addWidget(new MenuSectionHeader(QStringLiteral("OBJECTS (") +
                                                 QString::number(shapes.size()) + QLatin1Char(')'),
                                             header),
                       1);
        auto* clearAll = new MenuFlatButton(
            i18n::tr("clear_all"), [] { return menuFaded(menuRedAccent, 0.4); }, header);
        clearAll->setObjectName(QStringLiteral("clearAllButton"));
        clearAll->setFont(AppTheme::font(12, QFont::DemiBold));
        row->addWidget(clearAll, 0, Qt::AlignBottom);
        // The page is the context here, so the connection ends with the page.
        connect(clearAll, &QAbstractButton::clicked, page, [page] {
            page->drawings_.clearObjects();
            // The selection could name a shape that has just been deleted, so it is dropped before
            // the page is redrawn and the now empty set is saved.
            page->drawings_.selected.reset();
            page->drawings_.selectedId.reset();
            page->rebuild();
            page->saveShapesForSymbol();
        });
        column->addWidget(header);

        for (const ShapeEntry& shape : shapes) {
            auto* line = new QWidget(lines);
            line->setObjectName(QStringLiteral("shapeRow"));
            line->setFixedHeight(34);
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(20, 0, 8, 0);
            row->setSpacing(10);
            row->addWidget(new ShapeDot(shape.color, line));
            auto* text = new QLabel(shape.text, line);
            text->setObjectName(QStringLiteral("shapeText"));
            // A text label holds free text; as plain text, any markup in it is shown literally
            // instead of being rendered.
            text->setTextFormat(Qt::PlainText);
            text->setFont(AppTheme::font(13));
            text->setStyleSheet(QStringLiteral("color: #808080;"));
            row->addWidget(text, 1);
            // The empty text selects the cross icon.
            auto* remove = new MenuFlatButton(
                {}, [] { return AppColors::current().textSecondary; }, line);
            remove->setObjectName(QStringLiteral("removeShapeButton"));
            row->addWidget(remove);
            const SelectedKind list = shape.list;
            const int index = shape.index;
            // The index is the shape's position when the row was built. After removing the first
            // of three rays the second has index 0, so the remaining rows need rebuilding before
            // they are tapped; refresh() notices because its key has one entry fewer.
            connect(remove, &QAbstractButton::clicked, page, [page, list, index] {
                // Nothing was removed, so the selection stays and there is nothing to redraw or
                // save.
                if (!removeShape(page->drawings_, list, index))
                    return;
                page->drawings_.selected.reset();
                page->drawings_.selectedId.reset();
                page->rebuild();
                page->saveShapesForSymbol();
            });
            column->addWidget(line);
        }
    }

    auto* settings = new DrawItem(MenuIcon::tune, i18n::tr("settings"),
                                  AppColors::current().textSecondary, false, lines);
    settings->setObjectName(QStringLiteral("settingsLine"));
    connect(settings, &QAbstractButton::clicked, this,
            [this, page] { closeThen([page] { page->openSettings(); }); });
    column->addWidget(settings);
    // Takes up spare height, so a short list stays at the top instead of being spread over the
    // panel.
    column->addStretch(1);

    // The old lines may be in the middle of handling the tap that changed them.
    const int scrolled = scroller_->verticalScrollBar()->value();
    // Taken out first because setWidget() deletes the widget it replaces at once. takeWidget()
    // hands the ownership over, and deleteLater() waits until control is back in the event loop.
    if (QWidget* old = scroller_->takeWidget())
        old->deleteLater();
    scroller_->setWidget(lines);
    lines_ = lines;
    // The position was read before the swap and is put back afterwards, so the list does not jump
    // to the top when a row is deleted. The scroll bar limits it to its range if the new list is
    // shorter.
    scroller_->verticalScrollBar()->setValue(scrolled);
}

// ---------------------------------------------------------------------------------------------
// Timeframe sheet

namespace {

class TimeframeChip : public QAbstractButton {
public:
    TimeframeChip(const QString& label, bool current, QWidget* parent)
        : QAbstractButton(parent)
        , current_(current) {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFont(AppTheme::font(13, QFont::DemiBold));
    }
    QSize sizeHint() const override {
        // A label 15 wide would need 43 and gets the minimum of 48; one 30 wide gets 58.
        return {std::max(48, fontMetrics().horizontalAdvance(text()) + 28), 34};
    }
    bool isCurrent() const { return current_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(current_ ? c.accent : c.border, 1));
        p.setBrush(current_ ? c.accent : c.inputFill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setFont(font());
        p.setPen(current_ ? QColor(Qt::white) : c.textPrimary);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool current_;
};

// The chips left to right, wrapping onto further rows.
class ChipWrap : public QWidget {
public:
    static constexpr int spacing = 8;
    explicit ChipWrap(QWidget* parent)
        : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Makes the surrounding layout ask heightForWidth(), as the number of rows depends on the
        // width it grants.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Only records the chip; the caller creates it as a child of this widget, and its position
    // comes with the next resize.
    void add(QAbstractButton* chip) { chips_.append(chip); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Measures and places in the same walk, so the height reported to the layout matches the rows
    // that are laid out. With `apply` false no chip is touched. Chips 48 wide in a width of 320
    // start at 0, 56, 112, 168 and 224; the sixth would end at 328 and wraps. Nine such chips make
    // two rows and a height of 34 + 8 + 34 = 76; no chips give 0.
    int place(int width, bool apply) const {
        int x = 0, y = 0, rowHeight = 0;
        for (QAbstractButton* chip : chips_) {
            const QSize s = chip->sizeHint();
            // The test for x > 0 keeps a chip that is wider than the whole width on the row it
            // starts, instead of leaving an empty row above it.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += rowHeight + spacing;
                rowHeight = 0;
            }
            // visualRect() mirrors only horizontally, so the height of the bounding rectangle does
            // not matter. Right to left, a first chip 48 wide in 320 lands at 272.
            if (apply)
                chip->setGeometry(QStyle::visualRect(layoutDirection(), QRect(0, 0, width, 1),
                                                     QRect(x, y, s.width(), s.height())));
            x += s.width() + spacing;
            rowHeight = std::max(rowHeight, s.height());
        }
        return y + rowHeight;
    }
    QList<QAbstractButton*> chips_;
};

} // namespace

// Returns the content without a parent, for the caller to hand to a sheet. Each chip reports its
// timeframe through `onChosen`, the current one too; ignoring an unchanged choice is left to the
// receiver.
QWidget* timeframeChips(chart::TF current, std::function<void(chart::TF)> onChosen) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("timeframeSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 24);
    column->setSpacing(12);
    auto* title = new QLabel(i18n::tr("timeframe"), content);
    title->setTextFormat(Qt::PlainText);
    title->setFont(AppTheme::font(13, QFont::Bold));
    const auto restyle = [title] {
        title->setStyleSheet(
            QStringLiteral("color: %1;").arg(AppColors::current().textPrimary.name()));
    };
    // The title is the context, so the connection goes away with the label the function captures.
    QObject::connect(&AppTheme::instance(), &AppTheme::changed, title, restyle);
    restyle();
    column->addWidget(title);
    auto* wrap = new ChipWrap(content);
    for (chart::TF tf : {chart::TF::m1, chart::TF::m5, chart::TF::m15, chart::TF::m30,
                         chart::TF::h1, chart::TF::h4, chart::TF::d, chart::TF::w, chart::TF::mn}) {
        auto* chip = new TimeframeChip(chart::label(tf), tf == current, wrap);
        chip->setObjectName(QStringLiteral("tfChip"));
        QObject::connect(chip, &QAbstractButton::clicked, content,
                         [onChosen, tf] { onChosen(tf); });
        wrap->add(chip);
    }
    column->addWidget(wrap);
    return content;
}

} // namespace chart_screen

// ---------------------------------------------------------------------------------------------
// The page's routines

using namespace chart_screen;

// A second tap while the drawer is open does nothing; a finished drawer does not count and is
// replaced by a new one.
void ChartScreen::openMenu() {
    if (endDrawer())
        return;
    endDrawer_ = EndDrawer::open(this);
}

// Gives null for a drawer that has finished, even if its object still exists.
EndDrawer* ChartScreen::endDrawer() const {
    return endDrawer_ && !endDrawer_->isFinished() ? endDrawer_.data() : nullptr;
}

void ChartScreen::refreshEndDrawer() {
    if (endDrawer_)
        endDrawer_->refresh();
}

// With the ray active, choosing the ray again gives none and choosing the box gives the box.
// Passing none always switches drawing off.
void ChartScreen::setDrawTool(DrawTool tool) {
    // The active tool chosen again switches drawing off.
    drawings_.setDrawTool(tool != DrawTool::none && tool == drawings_.drawTool ? DrawTool::none
                                                                               : tool);
    rebuild();
}

void ChartScreen::openTimeframes() {
    QPointer<ChartScreen> self(this);
    // The callback has to close a sheet that does not exist until its content has been built. Both
    // share this holder, which is filled once open() returns. The pointers in it and in `self`
    // turn null when their object is destroyed, so a late tap does not reach a dead sheet or page.
    auto holder = std::make_shared<QPointer<ui_kit::BottomSheet>>();
    QWidget* content = timeframeChips(candles_.tf, [self, holder](chart::TF tf) {
        if (*holder)
            (*holder)->close();
        if (self)
            self->changeTf(tf);
    });
    *holder = ui_kit::BottomSheet::open(this, content);
}

// The timeframe already shown returns early, so its candles are neither dropped nor loaded again.
void ChartScreen::changeTf(chart::TF tf) {
    if (tf == candles_.tf)
        return;
    // The new timeframe is set before loading and saving run. The old candles go before the
    // redraw, so bars of the former timeframe are not shown under the new one while the history
    // loads.
    candles_.tf = tf;
    candles_.candles.clear();
    rebuild();
    loadHistory();
    saveChartSettings();
}
