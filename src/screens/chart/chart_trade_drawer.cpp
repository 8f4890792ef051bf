/*
 * Builds the chart's trade drawer, its lot picker and the menu behind the plus button, each from
 * small buttons that paint themselves. The drawer gets its values through setLook() and its
 * rectangle through place(), and answers with signals; it does not change its own lot or expanded
 * state. Two animations drive it: slide_ changes the drawer's height, and revealAnimation_ changes
 * reveal_, which relayout() turns into the panel's height and opacity. The picker and the menu
 * also report choices by signal and do not close themselves.
 */
#include "screens/chart/chart_trade_drawer.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "screens/chart/chart_trade_maths.h"
#include "widgets/line_icons.h"
#include "widgets/reading_order.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace chart_screen {

namespace {

constexpr QRgb oneClickGreen = 0xFF00E676;
constexpr QRgb alertOrange = 0xFFFF9800;
constexpr int drawerPadding = 12;
// panelHeight() and relayout() both build on this height and on badgeHeight. If only one of them
// used another value, the fully opened panel would cut off its buttons or leave a gap.
constexpr int tradeButtonHeight = 36;
constexpr int lotBoxWidth = 80;
constexpr int badgeHeight = 16;

enum class DrawerIcon { expandUp, expandDown, addCircle };

void paintDrawerIcon(QPainter& p, DrawerIcon icon, const QRectF& box, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    const double r = box.width() / 2;
    switch (icon) {
    case DrawerIcon::expandUp:
        // In a 20 px box r is 10: the arms start 5 to either side and 2.5 below the centre, and
        // the tip lies 2.5 above it, since negative y points up.
        p.drawPolyline(QPolygonF{c + QPointF(-r * 0.5, r * 0.25), c + QPointF(0, -r * 0.25),
                                 c + QPointF(r * 0.5, r * 0.25)});
        break;
    case DrawerIcon::expandDown:
        p.drawPolyline(QPolygonF{c + QPointF(-r * 0.5, -r * 0.25), c + QPointF(0, r * 0.25),
                                 c + QPointF(r * 0.5, -r * 0.25)});
        break;
    case DrawerIcon::addCircle:
        // The radius stays below r to leave room for the pen: in a 22 px box it is about 9 of 11.
        p.drawEllipse(c, r * 0.82, r * 0.82);
        p.drawLine(c + QPointF(-r * 0.4, 0), c + QPointF(r * 0.4, 0));
        p.drawLine(c + QPointF(0, -r * 0.4), c + QPointF(0, r * 0.4));
        break;
    }
    p.restore();
}

// A frameless button of the drawer's first row; its content is painted by a function.
class RowButton : public QAbstractButton {
public:
    using Painter = std::function<void(QPainter&, const QRect&)>;
    // Both functions are called afresh for each paint and each size hint, so they can read the
    // drawer's current look. A new look therefore needs a repaint and a relayout, but no new
    // button. Both must hold a function, as they are called without a check.
    RowButton(Painter painter, std::function<QSize()> hint, QWidget* parent)
        : QAbstractButton(parent)
        , painter_(std::move(painter))
        , hint_(std::move(hint)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override { return hint_(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        painter_(p, rect());
    }

private:
    Painter painter_;
    std::function<QSize()> hint_;
};

} // namespace

// SELL or BUY: a rounded button in the side's colour at 90 % with its word in white.
class DrawerButton : public QAbstractButton {
public:
    DrawerButton(const QString& text, QWidget* parent)
        : QAbstractButton(parent) {
        // The text is painted by paintEvent() and also names the button for accessibility tools.
        setText(text);
        setFont(AppTheme::font(14, QFont::ExtraBold));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // colour_ is an invalid colour until this is called, so TradeDrawer::setLook() has to run
    // before the button is first shown.
    void setColour(const QColor& colour) {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // A held button turns fully opaque, which is its only pressed feedback.
        p.setBrush(withOpacity(colour_, isDown() ? 1.0 : 0.9));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor colour_;
};

// The lot between the trade buttons: the lot above the spread; a tap opens the lot picker.
class LotBox : public QAbstractButton {
public:
    explicit LotBox(QWidget* parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // The two parts are painted on separate lines. The joined text, such as "0.10 sp 1.2", is not
    // painted; it gives the button a readable name.
    void setValues(const QString& lot, const QString& spread) {
        lot_ = lot;
        spread_ = spread;
        setText(lot + QLatin1Char(' ') + spread);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.raisedBackground);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        // The halves overlap on purpose: at a height of 36 the upper one spans 2 to 20 and the
        // lower one 17 to 35. With the lot aligned to the bottom and the spread to the top, the
        // two lines sit close together.
        const QRect top(0, 2, width(), height() / 2);
        const QRect bottom(0, height() / 2 - 1, width(), height() / 2);
        p.setPen(c.textPrimary);
        p.setFont(AppTheme::font(13, QFont::Bold));
        p.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, lot_);
        p.setPen(c.textSecondary);
        p.setFont(AppTheme::font(10, QFont::Medium));
        p.drawText(bottom, Qt::AlignHCenter | Qt::AlignTop, spread_);
    }

private:
    QString lot_;
    QString spread_;
};

namespace {

// "⚡ ONE-CLICK" in green on the same green at 12 %.
class OneClickBadge : public QWidget {
public:
    explicit OneClickBadge(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("oneClickBadge"));
        setFont(AppTheme::font(10, QFont::ExtraBold, 0.5));
        // A plain QWidget has no text of its own, so the painted words are also given as the
        // accessible name.
        setAccessibleName(text());
    }
    static QString text() { return QStringLiteral("⚡ ONE-CLICK"); }
    QSize sizeHint() const override {
        // The extra 16 px leave 8 on each side of the words.
        return {fontMetrics().horizontalAdvance(text()) + 16, badgeHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor green = QColor::fromRgba(oneClickGreen);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(green, 0.12));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        p.setPen(green);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Drawer

TradeDrawer::TradeDrawer(QWidget* parent)
    : QWidget(parent)
    , slide_(new QVariantAnimation(this))
    , revealAnimation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("tradeDrawer"));

    // The functions use toggle_ and look_ through `this` when they are called. That is why the
    // painter may refer to toggle_ although the pointer is assigned only after the button has been
    // built.
    toggle_ = new RowButton(
        [this](QPainter& p, const QRect& r) {
            const AppColors& c = AppColors::current();
            // Laid out from the reading start and mirrored here once; "0.10 lots" is one run.
            const ui_kit::Mirror mirror(toggle_);
            paintDrawerIcon(p, look_.expanded ? DrawerIcon::expandDown : DrawerIcon::expandUp,
                            mirror(QRectF(0, (r.height() - 20) / 2.0, 20, 20)), c.textSecondary);
            p.setPen(c.textPrimary);
            p.setFont(AppTheme::font(14, QFont::Bold));
            p.drawText(mirror(r.adjusted(26, 0, 0, 0)),
                       mirror(Qt::AlignVCenter | Qt::AlignLeft) | ui_kit::leftToRightRun,
                       lotText(look_.lot) + QStringLiteral(" lots"));
        },
        [this] {
            // The width has to be measured with the same font and the same string as the painter
            // uses. 26 is where the text starts after the 20 px icon, and 8 is spare room at the
            // end.
            const QFontMetrics fm(AppTheme::font(14, QFont::Bold));
            return QSize(26 + fm.horizontalAdvance(lotText(look_.lot) + QStringLiteral(" lots")) +
                             8,
                         rowHeight());
        },
        this);
    toggle_->setObjectName(QStringLiteral("lotToggle"));

    plus_ = new RowButton(
        [](QPainter& p, const QRect& r) {
            paintDrawerIcon(p, DrawerIcon::addCircle,
                            QRectF(r.center().x() - 11, r.center().y() - 11, 22, 22),
                            AppColors::current().textPrimary);
        },
        [this] { return QSize(40, rowHeight()); }, this);
    plus_->setObjectName(QStringLiteral("newOrderButton"));
    plus_->setToolTip(QStringLiteral("New Order"));

    timeframe_ = new RowButton(
        [this](QPainter& p, const QRect& r) {
            const AppColors& c = AppColors::current();
            p.setPen(QPen(c.border, 1));
            p.setBrush(Qt::NoBrush);
            // The button is as tall as the row, but its frame is drawn smaller: in a 40 px row it
            // runs from 6.5 to 33.5, so the touch area is larger than the visible frame.
            p.drawRoundedRect(QRectF(r).adjusted(4.5, 6.5, -0.5, -6.5), 6, 6);
            p.setPen(c.textPrimary);
            p.setFont(AppTheme::font(13, QFont::Bold));
            // The left edge moves in by 4 like the frame's, which centres the label in the frame
            // and not in the whole button.
            p.drawText(r.adjusted(4, 0, 0, 0), Qt::AlignCenter, look_.timeframe);
        },
        [this] {
            const QFontMetrics fm(AppTheme::font(13, QFont::Bold));
            // Short labels keep a width of 44: a 12 px text would ask for 36 and gets 44, while a
            // 30 px text gets 54.
            return QSize(std::max(44, fm.horizontalAdvance(look_.timeframe) + 24), rowHeight());
        },
        this);
    timeframe_->setObjectName(QStringLiteral("timeframeButton"));
    timeframe_->setToolTip(QStringLiteral("Timeframe"));

    // The badge, the trade buttons and the lot box are children of this panel, so one opacity
    // effect fades them together and the panel's edge clips them while it opens.
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("buySellPanel"));
    panelOpacity_ = new QGraphicsOpacityEffect(panel_);
    panelOpacity_->setOpacity(0);
    panel_->setGraphicsEffect(panelOpacity_);
    badge_ = new OneClickBadge(panel_);
    sell_ = new DrawerButton(i18n::tr("sell"), panel_);
    sell_->setObjectName(QStringLiteral("drawerSell"));
    buy_ = new DrawerButton(i18n::tr("buy"), panel_);
    buy_->setObjectName(QStringLiteral("drawerBuy"));
    lotBox_ = new LotBox(panel_);
    lotBox_->setObjectName(QStringLiteral("lotBox"));
    // Starts hidden; relayout() shows it as soon as at least one pixel is revealed.
    panel_->hide();

    // Both animations share duration and curve, so the drawer's height and the panel's reveal keep
    // pace when they are started together.
    for (QVariantAnimation* animation : {slide_, revealAnimation_}) {
        animation->setDuration(slideMs);
        animation->setEasingCurve(QEasingCurve::OutCubic);
    }
    // Only the height comes from the animation; position and width come from slot_, so place() can
    // move the drawer during a slide by storing a new slot. The changed size leads to
    // resizeEvent() and from there to relayout().
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setGeometry(slot_.x(), slot_.y(), slot_.width(), int(std::lround(value.toDouble())));
    });
    connect(revealAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) {
                reveal_ = value.toDouble();
                relayout();
            });

    // The button only reports the tap. The chevron and the panel change when the owner passes a
    // look with the other `expanded` value to setLook().
    connect(toggle_, &QAbstractButton::clicked, this, &TradeDrawer::toggled);
    connect(plus_, &QAbstractButton::clicked, this, &TradeDrawer::newOrderPressed);
    connect(timeframe_, &QAbstractButton::clicked, this, &TradeDrawer::timeframesPressed);
    connect(lotBox_, &QAbstractButton::clicked, this, &TradeDrawer::lotPickerPressed);
    // The signal carries the fixed words SELL and BUY, independent of the translated text on the
    // buttons.
    connect(sell_, &QAbstractButton::clicked, this,
            [this] { emit tradePressed(QStringLiteral("SELL")); });
    connect(buy_, &QAbstractButton::clicked, this,
            [this] { emit tradePressed(QStringLiteral("BUY")); });
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

// These getters stand in the source file because turning the pointer into a QAbstractButton needs
// the full class, which is defined above.
QAbstractButton* TradeDrawer::sellButton() const {
    return sell_;
}
QAbstractButton* TradeDrawer::buyButton() const {
    return buy_;
}
QAbstractButton* TradeDrawer::lotBox() const {
    return lotBox_;
}

// Replaces the whole look, so the caller passes all values each time, not just the changed ones.
// Only a change of `expanded` starts the reveal; a new lot or spread during the animation leaves
// it running.
void TradeDrawer::setLook(const DrawerLook& look) {
    // Read before look_ is overwritten, or the change could not be noticed.
    const bool expandedBefore = look_.expanded;
    const bool first = !placed_;
    look_ = look;
    sell_->setColour(look.sellColour);
    buy_->setColour(look.buyColour);
    lotBox_->setValues(lotText(look.lot),
                       QStringLiteral("sp ") + QString::number(look.spreadPips, 'f', 1));
    badge_->setVisible(look.oneClick);
    const double target = look.expanded ? 1.0 : 0.0;
    // `first` holds until place() has been called, so each look set before that moves the panel
    // straight to its end state. A drawer that begins expanded is open at once.
    if (first) {
        reveal_ = target;
    } else if (look.expanded != expandedBefore) {
        revealAnimation_->stop();
        // Starts from the present value: collapsed again at 0.6, the panel closes from 0.6 instead
        // of jumping to fully open.
        revealAnimation_->setStartValue(reveal_);
        revealAnimation_->setEndValue(target);
        revealAnimation_->start();
    }
    for (QAbstractButton* button : {toggle_, plus_, timeframe_})
        button->update();
    // The size hints depend on the lot, the timeframe and `wide`, so the row is laid out again
    // even when nothing is animated.
    relayout();
}

// Gives the drawer its target rectangle and may be called repeatedly, also during a slide. A slot
// of unchanged size only moves a running slide, a new height at the same width slides, and
// everything else is applied at once.
void TradeDrawer::place(const QRect& slot) {
    // Only the size is compared, so a slot that merely moved still counts as the same.
    const bool sameSlot = placed_ && slot.size() == slot_.size();
    if (sameSlot && slide_->state() == QAbstractAnimation::Running) {
        // A pass while sliding: the top follows the chart, the height goes on sliding.
        slot_ = slot;
        setGeometry(slot.x(), slot.y(), slot.width(), height());
        return;
    }
    // The first placement, a hidden drawer and a changed width all skip the slide; a new width
    // needs a new layout at once.
    const bool slide =
        placed_ && isVisible() && slot.width() == slot_.width() && slot.height() != slot_.height();
    slide_->stop();
    // The height shown now, which during a slide lies between two slots: if a slide from 56 to 96
    // has reached 80 and a slot of 56 arrives, the new slide runs from 80 to 56.
    const int from = height();
    // Stored before the slide starts, because the animation's handler takes position and width
    // from slot_.
    slot_ = slot;
    placed_ = true;
    if (!slide) {
        setGeometry(slot);
        return;
    }
    // Position and width jump to the new slot while the height is kept, leaving only the height to
    // animate.
    setGeometry(slot.x(), slot.y(), slot.width(), from);
    slide_->setStartValue(double(from));
    slide_->setEndValue(double(slot.height()));
    slide_->start();
}

// The size hints and relayout() both use this value, so the buttons and the panel below them agree
// on where the row ends.
int TradeDrawer::rowHeight() const {
    return look_.wide ? 36 : 40;
}

// The height when fully open: 16 + 4 + 36 = 56 with the one-click badge, 36 without it. relayout()
// scales it by reveal_.
int TradeDrawer::panelHeight() const {
    return (look_.oneClick ? badgeHeight + 4 : 0) + tradeButtonHeight;
}

void TradeDrawer::resizeEvent(QResizeEvent*) {
    relayout();
}

// Places all children from width(), look_ and reveal_ alone, without relying on their earlier
// places, so it can run at any time. setLook(), resizeEvent() and each step of the reveal call it.
void TradeDrawer::relayout() {
    const int w = width();
    const int row = rowHeight();
    const int top = 8;
    // Laid out from the reading start and placed for the page's direction once, so that SELL
    // stands where the order sheet's layout puts it: first in reading order.
    const ui_kit::Mirror mirror(this);
    const QSize toggleSize = toggle_->sizeHint();
    toggle_->setGeometry(mirror(QRect(drawerPadding, top, toggleSize.width(), row)));
    const QSize tfSize = timeframe_->sizeHint();
    // The timeframe button is set from the far edge and the plus button from it: at a width of 360
    // and a 54 px timeframe button, they start at 294 and 250, with a gap of 4 between them.
    const int tfLeft = w - drawerPadding - tfSize.width();
    timeframe_->setGeometry(mirror(QRect(tfLeft, top, tfSize.width(), row)));
    plus_->setGeometry(mirror(QRect(tfLeft - 4 - 40, top, 40, row)));

    // The panel's shown height and its opacity follow the reveal together, from the top.
    const int full = panelHeight();
    // At a reveal of 0.5 a 56 px panel shows its upper 28 px. The children keep their full size
    // and are clipped, not squeezed.
    const int shown = int(std::lround(full * reveal_));
    panel_->setVisible(shown > 0);
    panel_->setGeometry(0, top + row + 2, w, shown);
    panelOpacity_->setOpacity(reveal_);
    int y = 0;
    if (look_.oneClick) {
        const QSize badge = badge_->sizeHint();
        badge_->setGeometry((w - badge.width()) / 2, 0, badge.width(), badgeHeight);
        // Moves the trade buttons below the badge; the 4 px gap must match the one in
        // panelHeight().
        y = badgeHeight + 4;
    }
    // The side buttons share what the lot box and gaps leave: at 360 that is (360 - 24 - 80 - 16)
    // / 2 = 120, giving SELL 12 to 132, the lot 140 to 220 and BUY 228 to 348 before mirroring.
    // The lower limit of 0 covers widths too small for the fixed parts. BUY is set from the far
    // edge, so an odd pixel widens the gap beside it.
    const int buttonWidth = std::max((w - 2 * drawerPadding - lotBoxWidth - 2 * 8) / 2, 0);
    // The panel spans the drawer's width, so the drawer's mirror places its buttons too.
    sell_->setGeometry(mirror(QRect(drawerPadding, y, buttonWidth, tradeButtonHeight)));
    lotBox_->setGeometry(
        mirror(QRect(drawerPadding + buttonWidth + 8, y, lotBoxWidth, tradeButtonHeight)));
    buy_->setGeometry(
        mirror(QRect(w - drawerPadding - buttonWidth, y, buttonWidth, tradeButtonHeight)));
}

void TradeDrawer::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.fillRect(rect(), c.pageBackground);
    p.setPen(QPen(c.border, 1));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

// ---------------------------------------------------------------------------------------------
// Lot picker

namespace {

// A preset of the lot picker: green while it stands for the current lot.
class PresetChip : public QAbstractButton {
public:
    // The mark is fixed when the chip is built; tapping a chip does not move it. A new LotPicker
    // works it out again from its lot.
    PresetChip(const QString& text, bool marked, QWidget* parent)
        : QAbstractButton(parent)
        , marked_(marked) {
        setText(text);
        // Makes the mark readable from outside, where this class is not known.
        setProperty("marked", marked);
        setFont(AppTheme::font(13, QFont::Bold));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(36);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 20, 36}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        const QColor green = QColor::fromRgba(oneClickGreen);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(marked_ ? withOpacity(green, 0.4) : withOpacity(c.border, 0.3), 1));
        p.setBrush(marked_ ? withOpacity(green, 0.1) : Qt::transparent);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setPen(marked_ ? green : c.textSecondary);
        // A painter opened on a widget starts with the widget's font, so the one set in the
        // constructor applies here.
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool marked_;
};

// The picker's SET: black text on green.
class SetButton : public QAbstractButton {
public:
    explicit SetButton(QWidget* parent)
        : QAbstractButton(parent) {
        setText(QStringLiteral("SET"));
        setFont(AppTheme::font(14, QFont::ExtraBold));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(72, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(oneClickGreen));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        p.setPen(Qt::black);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

QLabel* sheetTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    // Plain text keeps the label from reading markup into its title.
    title->setTextFormat(Qt::PlainText);
    title->setFont(AppTheme::font(16, QFont::Bold));
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, AppColors::current().textPrimary);
    title->setPalette(pal);
    return title;
}

} // namespace

// The lot only fills the field and decides which presets are marked; it is not kept. A preset
// emits chosen() directly, while SET and the return key go through submit(), which reads the
// field.
LotPicker::LotPicker(double lot, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("lotPicker"));
    const AppColors& c = AppColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 24);
    column->setSpacing(14);
    column->addWidget(sheetTitle(QStringLiteral("Lot Size"), this));

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    field_ = new QLineEdit(lotText(lot), this);
    field_->setObjectName(QStringLiteral("lotField"));
    field_->setPlaceholderText(QStringLiteral("Enter lot size"));
    // This only asks an on-screen keyboard for number keys and does not restrict what can be
    // entered, which is why submit() still has to parse the text.
    field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field_->setFont(AppTheme::font(18, QFont::Bold));
    field_->setFixedHeight(44);
    const QString green = QColor::fromRgba(oneClickGreen).name();
    // The border is written with its alpha part, since name() without a format would drop the
    // transparency. %1 appears twice, and arg() fills both places.
    field_->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: %1; border: none; "
                       "border-bottom: 1px solid %2; padding: 0 2px; }"
                       "QLineEdit:focus { border-bottom: 2px solid %1; }")
            .arg(green, c.border.name(QColor::HexArgb)));
    set_ = new SetButton(this);
    set_->setObjectName(QStringLiteral("lotSetButton"));
    row->addWidget(field_, 1);
    row->addWidget(set_);
    column->addLayout(row);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    constexpr int perRow = 5;
    int index = 0;
    for (const double preset : lotPresets) {
        auto* chip = new PresetChip(lotText(preset), presetMarked(preset, lot), this);
        chip->setObjectName(QStringLiteral("lotPreset"));
        // The preset is captured by value because the loop variable is gone by the time the chip
        // is tapped.
        connect(chip, &QAbstractButton::clicked, this, [this, preset] { emit chosen(preset); });
        presets_ << chip;
        // Fills rows of five from the start: index 7 goes to row 1, column 2.
        grid->addWidget(chip, index / perRow, index % perRow);
        ++index;
    }
    column->addLayout(grid);

    connect(set_, &QAbstractButton::clicked, this, [this] { submit(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
}

void LotPicker::submit() {
    // Anything but a number of at least 0.01 is ignored and the sheet stays.
    if (const std::optional<double> lot = lotFromText(field_->text()))
        emit chosen(*lot);
}

// ---------------------------------------------------------------------------------------------
// "+" menu

namespace {

// A menu row with an icon, a title and an optional subtitle. An empty subtitle makes the row lower
// and centres the title; otherwise the two lines share the height.
class MenuRow : public QAbstractButton {
public:
    MenuRow(std::function<void(QPainter&, const QRectF&)> icon, const QString& title,
            const QString& subtitle, QColor titleColour, QWidget* parent)
        : QAbstractButton(parent)
        , icon_(std::move(icon))
        , subtitle_(subtitle)
        , titleColour_(titleColour) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(subtitle.isEmpty() ? 52 : 60);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            p.fillRect(rect(), withOpacity(c.textPrimary, 0.06));
        // Laid out from the reading start and mirrored here once, the icon beside its label.
        const ui_kit::Mirror mirror(this);
        icon_(p, mirror(QRectF(20, (height() - 24) / 2.0, 24, 24)));
        // The text starts at 60: a margin of 20, the 24 px icon and a gap of 16.
        const QRect text = rect().adjusted(60, 0, -16, 0);
        p.setFont(AppTheme::font(15, QFont::DemiBold));
        p.setPen(titleColour_);
        if (subtitle_.isEmpty()) {
            // `text` is the local rectangle here, so the title has to be reached through
            // this->text().
            p.drawText(mirror(text), mirror(Qt::AlignVCenter | Qt::AlignLeft), this->text());
            return;
        }
        // In a 60 px row the title sits at the bottom of the band from 10 to 30 and the subtitle
        // starts at 32, which keeps the two lines together around the middle.
        p.drawText(mirror(text.adjusted(0, 10, 0, -height() / 2)),
                   mirror(Qt::AlignBottom | Qt::AlignLeft), this->text());
        p.setFont(AppTheme::font(12));
        p.setPen(c.textSecondary);
        // "0 active on ETHUSD": one left-to-right run.
        p.drawText(mirror(text.adjusted(0, height() / 2 + 2, 0, 0)),
                   mirror(Qt::AlignTop | Qt::AlignLeft) | ui_kit::leftToRightRun, subtitle_);
    }

private:
    std::function<void(QPainter&, const QRectF&)> icon_;
    QString subtitle_;
    QColor titleColour_;
};

} // namespace

// The alert count and symbol are written into the subtitle once, so the menu shows them as they
// were when it was built.
NewOrderMenu::NewOrderMenu(int alertCount, const QString& symbol, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("newOrderMenu"));
    const AppColors& c = AppColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    auto* order = new MenuRow(
        [](QPainter& p, const QRectF& box) {
            paintDrawerIcon(p, DrawerIcon::addCircle, box, AppColors::current().accent);
        },
        i18n::tr("new_order"), QString(), c.textPrimary, this);
    order->setObjectName(QStringLiteral("menuNewOrder"));
    const QColor orange = QColor::fromRgba(alertOrange);
    // The colour is captured by value because the icon is painted long after this constructor has
    // returned. Both values go into one arg() call, so a percent sign in the symbol is not taken
    // for a placeholder.
    auto* alert = new MenuRow(
        [orange](QPainter& p, const QRectF& box) {
            line_icons::paintGlyph(p, line_icons::Glyph::bell, box, orange);
        },
        QStringLiteral("Set Price Alert"),
        QStringLiteral("%1 active on %2").arg(QString::number(alertCount), symbol), orange, this);
    alert->setObjectName(QStringLiteral("menuSetAlert"));
    column->addWidget(order);
    column->addWidget(alert);
    connect(order, &QAbstractButton::clicked, this, &NewOrderMenu::newOrderChosen);
    connect(alert, &QAbstractButton::clicked, this, &NewOrderMenu::setAlertChosen);
}

} // namespace chart_screen
