/*
 * Builds the swipeable card for one open position or one pending order. ItemCard lays a CardFace
 * over its action buttons; setItem derives the item's figures from the quotes, writes them to the
 * face, then applies expansion and swipe side. Gestures do not move the card: they go out as
 * signals, and it slides or unfolds only when setItem is called with the new state. The side, the
 * face's x and the slide animation together decide what lies uncovered, so resizing and painting
 * consult them too.
 */
#include "screens/trades/trade_card.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "widgets/phone_labels.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace trades_tab {

namespace {

constexpr QRgb buyBlue = 0xFF2196F3;
constexpr QRgb sellOrange = 0xFFFF9800;
constexpr QRgb pendingOrange = 0xFFFFA726;
constexpr QRgb chartBlue = 0xFF448AFF;
constexpr QRgb confirmBackdrop = 0xFF1A0A0A;
// Measured as Manhattan length: a press that has moved by exactly 8 is still a tap, by 9 it is a
// drag.
constexpr int cardDragSlop = 8;
constexpr int cardLongPressMs = 500;
// The drag's speed is measured over its last tenth of a second.
constexpr qint64 velocityWindowMs = 100;

// The alpha is written with three decimals and a point in every locale, as style sheets need it:
// (33, 150, 243) at 0.12 becomes "rgba(33,150,243,0.120)".
QString cardCss(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 3);
}

QLabel* cardLabel(const char* name, const QFont& font, QWidget* parent) {
    auto* label = ui_kit::plainLabel(QString(), font, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Lets a press on the text pass to what lies below the label, so that it still reaches the
    // card's gesture handlers.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void showText(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

// Colours and tag backgrounds go through the style sheet, set again only when changed.
void applyStyle(QWidget* w, const QString& style) {
    // setItem refills the whole card, and each setStyleSheet makes Qt parse the sheet and polish
    // the widget again.
    if (w->styleSheet() != style)
        w->setStyleSheet(style);
}

void paintLabel(QLabel* label, const QColor& colour) {
    applyStyle(label, QStringLiteral("color: %1; background: transparent;").arg(cardCss(colour)));
}

// The background is the text's own colour, thinned to backgroundOpacity, so one colour settles the
// whole tag.
void paintTag(QLabel* label, const QColor& colour, double backgroundOpacity) {
    applyStyle(label,
               QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 5px;")
                   .arg(cardCss(colour), cardCss(withOpacity(colour, backgroundOpacity))));
}

// A chip of the details section: label over value.
struct DetailChip {
    // The pointers are borrowed: the widgets belong to their Qt parents, so a chip may be copied
    // but must not outlive the details section.
    QWidget* box;
    QLabel* label;
    QLabel* value;
};

DetailChip detailChip(const char* name, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* label = cardLabel("chipLabel", AppTheme::font(10), box);
    auto* value = cardLabel("chipValue", AppTheme::font(12, QFont::DemiBold), box);
    column->addWidget(label);
    column->addWidget(value);
    return {box, label, value};
}

void fillChip(const DetailChip& chip, const QString& label, const QString& value,
              const QColor& colour) {
    showText(chip.label, label);
    paintLabel(chip.label, AppColors::current().textSecondary);
    showText(chip.value, value);
    paintLabel(chip.value, colour);
}

// A level of 0 or below counts as not set and shows a dash, by the same test that hides the SL and
// TP tags.
QString levelText(double level, int digits) {
    return level > 0 ? priceText(level, digits) : QStringLiteral("—");
}

// Only a missing figure shows the dash; a known zero reads "0.00".
QString figureText(const std::optional<double>& value) {
    return value ? QString::number(*value, 'f', 2) : QStringLiteral("—");
}

enum class ActionGlyph { edit, chart, check, bolt };

// Strokes stay within 7 px of the centre `c`, plus the pen's width. The painter's pen and brush
// are left changed, so a caller sets its own pen before it draws text.
void paintActionGlyph(QPainter& p, ActionGlyph glyph, const QPointF& c, const QColor& colour) {
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case ActionGlyph::edit:
        p.drawLine(c + QPointF(-5, 5), c + QPointF(4, -4));
        p.drawLine(c + QPointF(-6, 6), c + QPointF(-3, 6));
        break;
    case ActionGlyph::chart:
        p.drawLine(c + QPointF(-3, -7), c + QPointF(-3, 7));
        p.drawRect(QRectF(c + QPointF(-5, -4), QSizeF(4, 7)));
        p.drawLine(c + QPointF(4, -5), c + QPointF(4, 6));
        p.drawRect(QRectF(c + QPointF(2, -2), QSizeF(4, 5)));
        break;
    case ActionGlyph::check:
        p.drawPolyline(QPolygonF{c + QPointF(-6, 0), c + QPointF(-2, 4), c + QPointF(6, -5)});
        break;
    case ActionGlyph::bolt:
        p.setBrush(colour);
        p.drawPolygon(QPolygonF{c + QPointF(1, -7), c + QPointF(-4, 1), c + QPointF(0, 1),
                                c + QPointF(-1, 7), c + QPointF(4, -1), c + QPointF(0, -1)});
        break;
    }
}

// An action uncovered by a swipe, or the "Execute Now" button: an icon over or before its
// label.
class ActionButton : public QAbstractButton {
public:
    // `stacked` puts the icon over a small label, as the narrow swipe actions need; otherwise the
    // icon stands before a larger one. Without a focus policy a click leaves the keyboard focus
    // where it was.
    ActionButton(ActionGlyph glyph, const QString& label, bool stacked, QWidget* parent)
        : QAbstractButton(parent)
        , glyph_(glyph)
        , stacked_(stacked) {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFont(AppTheme::font(stacked ? 9 : 12, QFont::Bold));
    }
    // Icon and label colour, and the fill behind them.
    void setColours(const QColor& ink, const QColor& fill) {
        ink_ = ink;
        fill_ = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill_);
        p.drawRoundedRect(QRectF(rect()), stacked_ ? 8 : 10, stacked_ ? 8 : 10);
        if (stacked_) {
            // Lifts the icon so that it and its label sit in the middle as a pair: in a button 52
            // px high the icon's centre is at 18 and the label's box runs from 27 to 43.
            const QPointF c(width() / 2.0, height() / 2.0 - 8);
            paintActionGlyph(p, glyph_, c, ink_);
            p.setPen(ink_);
            p.drawText(QRect(0, int(c.y()) + 9, width(), 16), Qt::AlignCenter, text());
            return;
        }
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // Centres icon and label as one block, with 22 px for the icon and its gap. In a 90 px
        // button with a 50 px label the block starts at 9, the icon's centre is at 16 and the
        // label begins at 31.
        const double start = (width() - textWidth - 22) / 2.0;
        paintActionGlyph(p, glyph_, QPointF(start + 7, height() / 2.0), ink_);
        p.setPen(ink_);
        p.drawText(QRectF(start + 22, 0, textWidth + 2, height()), Qt::AlignVCenter, text());
    }

private:
    ActionGlyph glyph_;
    bool stacked_;
    QColor ink_ = Qt::white;
    QColor fill_ = Qt::transparent;
};

} // namespace

// The visible card that slides over the actions.
class CardFace : public QFrame {
public:
    // One layout serves both kinds; `pending` changes some names and fonts and the hint, and adds
    // the execute button. Most labels stay empty until ItemCard fills them. The details start
    // hidden, and a layout leaves hidden widgets out of its size hint, so a closed card is only
    // two lines high.
    explicit CardFace(bool pending, QWidget* parent)
        : QFrame(parent) {
        setObjectName(QStringLiteral("cardFace"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 8, 10, 8);
        column->setSpacing(4);

        auto* line1 = new QHBoxLayout;
        line1->setSpacing(6);
        bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("sideBar"));
        bar->setFixedSize(3, 24);
        bar->setAttribute(Qt::WA_TransparentForMouseEvents);
        symbol = cardLabel("symbol", AppTheme::font(13, QFont::Bold), this);
        tag = cardLabel("sideTag", AppTheme::font(10, QFont::Bold), this);
        lots = cardLabel("lots", AppTheme::font(11), this);
        figure = cardLabel(
            pending ? "distance" : "pnl",
            AppTheme::font(pending ? 11 : 14, pending ? QFont::DemiBold : QFont::ExtraBold), this);
        line1->addWidget(bar);
        line1->addWidget(symbol);
        line1->addWidget(tag);
        line1->addWidget(lots);
        line1->addStretch(1);
        line1->addWidget(figure);
        column->addLayout(line1);

        auto* line2 = new QHBoxLayout;
        line2->setSpacing(5);
        // The 3 px bar and the 6 px gap after it make 9, so the second line starts under the
        // symbol.
        line2->setContentsMargins(9, 0, 0, 0);
        from = cardLabel(pending ? "entryPrice" : "openPrice", AppTheme::font(11), this);
        arrow = cardLabel("arrow", AppTheme::font(11), this);
        pointArrow();
        current = cardLabel("currentPrice", AppTheme::font(11), this);
        slTag = cardLabel("slTag", AppTheme::font(9, QFont::Bold), this);
        slTag->setText(QStringLiteral("SL"));
        tpTag = cardLabel("tpTag", AppTheme::font(9, QFont::Bold), this);
        tpTag->setText(QStringLiteral("TP"));
        idLabel = cardLabel("idText", AppTheme::font(10), this);
        line2->addWidget(from);
        line2->addWidget(arrow);
        line2->addWidget(current);
        line2->addStretch(1);
        line2->addWidget(slTag);
        line2->addWidget(tpTag);
        line2->addWidget(idLabel);
        column->addLayout(line2);

        details = new QWidget(this);
        details->setObjectName(QStringLiteral("details"));
        auto* detailColumn = new QVBoxLayout(details);
        detailColumn->setContentsMargins(0, 4, 0, 0);
        detailColumn->setSpacing(8);
        divider = new QWidget(details);
        divider->setFixedHeight(1);
        divider->setAttribute(Qt::WA_TransparentForMouseEvents);
        detailColumn->addWidget(divider);
        auto* chipsRow = new QHBoxLayout;
        chipsRow->setSpacing(8);
        // Equal stretch gives the chips equal widths. fillPosition and fillPending reach them by
        // index, 0 to 3, so a change in their number or order must be made there as well.
        for (const char* name : {"chip0", "chip1", "chip2", "chip3"}) {
            chips.push_back(detailChip(name, details));
            chipsRow->addWidget(chips.back().box, 1);
        }
        detailColumn->addLayout(chipsRow);
        if (pending) {
            execute =
                new ActionButton(ActionGlyph::bolt, QStringLiteral("Execute Now"), false, details);
            execute->setObjectName(QStringLiteral("executeNow"));
            execute->setFixedHeight(36);
            detailColumn->addWidget(execute);
        }
        hint = cardLabel("swipeHint", AppTheme::font(10), details);
        hint->setAlignment(Qt::AlignCenter);
        hint->setText(pending ? QStringLiteral("← swipe to cancel  •  swipe to edit →")
                              : QStringLiteral("← swipe to close  •  swipe to edit →"));
        detailColumn->addWidget(hint);
        column->addWidget(details);
        details->hide();
    }

    // From the open price onwards in reading order, which runs leftwards in Arabic; a card made
    // before the language changed turns with the page.
    void pointArrow() {
        arrow->setText(isRightToLeft() ? QStringLiteral("←") : QStringLiteral("→"));
    }

    QWidget* bar;
    QLabel* symbol;
    QLabel* tag;
    QLabel* lots;
    QLabel* figure;
    QLabel* from;
    QLabel* arrow;
    QLabel* current;
    QLabel* slTag;
    QLabel* tpTag;
    QLabel* idLabel;
    QWidget* details;
    QWidget* divider;
    std::vector<DetailChip> chips;
    // Stays null on a position's card. fillPending uses it unchecked, which holds because setItem
    // calls that only for pending cards.
    ActionButton* execute = nullptr;
    QLabel* hint;

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LayoutDirectionChange)
            pointArrow();
        QFrame::changeEvent(event);
    }
};

// The children are placed by hand, without a layout. The face is created after the buttons and so
// lies above them; creating it earlier would leave the buttons on top of the card's text.
ItemCard::ItemCard(Kind kind, QWidget* parent)
    : QWidget(parent)
    , kind_(kind) {
    setObjectName(kind == Kind::position ? QStringLiteral("tradeCard")
                                         : QStringLiteral("pendingCard"));
    // The height is exactly the one sizeHint gives, so a layout may stretch the card in width
    // only.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* edit = new ActionButton(ActionGlyph::edit, QStringLiteral("EDIT"), true, this);
    edit->setObjectName(QStringLiteral("swipeEdit"));
    auto* chart = new ActionButton(ActionGlyph::chart, QStringLiteral("CHART"), true, this);
    chart->setObjectName(QStringLiteral("swipeChart"));
    auto* confirm = new ActionButton(
        ActionGlyph::check,
        kind == Kind::position ? QStringLiteral("CONFIRM") : QStringLiteral("CANCEL"), false, this);
    confirm->setObjectName(QStringLiteral("swipeConfirm"));
    edit_ = edit;
    chart_ = chart;
    confirm_ = confirm;
    for (QAbstractButton* b : {edit_, chart_, confirm_})
        b->hide();
    // The lambdas read the members at the click, so the signals carry what the last setItem stored
    // and not what the card was first filled with.
    connect(edit_, &QAbstractButton::clicked, this, [this] { emit editClicked(item_); });
    connect(chart_, &QAbstractButton::clicked, this, [this] { emit chartClicked(symbol_); });
    connect(confirm_, &QAbstractButton::clicked, this, [this] { emit confirmClicked(item_); });

    face_ = new CardFace(kind == Kind::pending, this);
    if (face_->execute) {
        connect(face_->execute, &QAbstractButton::clicked, this,
                [this] { emit executeClicked(item_); });
    }

    slide_ = new QVariantAnimation(this);
    slide_->setDuration(200);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    // Each step moves the face alone; the buttons beneath keep their place and are uncovered by
    // it.
    connect(slide_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { placeFace(v.toInt()); });

    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(cardLongPressMs);
    connect(longPress_, &QTimer::timeout, this, [this] {
        // Set before the signal, so that the release ending this press is neither a tap nor a
        // swipe.
        longPressFired_ = true;
        emit longPressed(item_, mapToGlobal(pressPos_));
    });
}

// Where the face stands now, also in the middle of a slide, and not where its side will take it.
int ItemCard::faceOffset() const {
    return face_->x();
}

// The face alone decides; the buttons beneath do not count. Its hint grows when the details are
// shown, which is why setItem resizes the card after showing them.
QSize ItemCard::sizeHint() const {
    return {face_->sizeHint().width(), face_->sizeHint().height()};
}

// Brings the card to the given state. Texts and colours are refilled on every call, while height
// and slide are touched only when expansion or side differ from the last call, so a new quote does
// not restart a running slide. Until built_ is set both count as changed, whatever the members
// hold.
void ItemCard::setItem(const QJsonObject& item, const QuoteMap& quotes, bool expanded,
                       SwipeSide side) {
    item_ = item;
    const bool expansionChanged = expanded != expanded_ || !built_;
    // Has to come before the fill, which writes the chips only while expanded_ is true; the other
    // way round the details would open empty or with old values.
    expanded_ = expanded;
    if (kind_ == Kind::position)
        fillPosition(quotes);
    else
        fillPending(quotes);

    if (expansionChanged) {
        // Comes after the fill, so that the hint measures the new texts. updateGeometry tells a
        // layout around the card, and the resize gives the new height at once; resizeEvent then
        // fits the face and the buttons to it.
        face_->details->setVisible(expanded);
        updateGeometry();
        resize(width(), sizeHint().height());
    }
    if (side != side_ || !built_) {
        side_ = side;
        // A swipe to the left sends the face to negative x and uncovers the confirm button at the
        // right edge; one to the right uncovers edit and chart at the left edge.
        const int target =
            side == SwipeSide::left ? -swipeShift : (side == SwipeSide::right ? swipeShift : 0);
        slide_->stop();
        // A card that is new or not on screen jumps straight to its place, as nobody would see it
        // slide.
        if (!built_ || !isVisible()) {
            placeFace(target);
        } else {
            // Starts from where the face stands, so a slide turned round halfway goes back without
            // a jump.
            slide_->setStartValue(face_->x());
            slide_->setEndValue(target);
            slide_->start();
        }
        placeActions();
        update();
    }
    built_ = true;
}

// Derives the facts of the position and writes them to the face. The colours are asked for anew on
// each call, so filling the card again after a change of theme also recolours it.
void ItemCard::fillPosition(const QuoteMap& quotes) {
    const AppColors& c = AppColors::current();
    const PositionFacts f = positionFacts(item_, quotes);
    id_ = f.id;
    symbol_ = f.symbol;
    // An unknown profit gives a neutral tone, and a profit of exactly 0 takes the positive colour.
    const QColor tone = !f.profit ? c.textSecondary : (*f.profit >= 0 ? c.positive : c.negative);
    // The P/L and the current price follow the quotes: dimmed while the feed is silent.
    const auto live = [this, &tone](double opacity) {
        return staleFaded(withOpacity(tone, opacity), pricesStale_);
    };
    // Any side other than exactly "BUY", an empty one included, takes the sell colour.
    const QColor sideColour =
        QColor::fromRgba(f.side == QLatin1String("BUY") ? buyBlue : sellOrange);
    CardFace& face = *face_;
    applyStyle(face.bar, QStringLiteral("background: %1;").arg(cardCss(sideColour)));
    showText(face.symbol, f.symbol);
    paintLabel(face.symbol, c.textPrimary);
    showText(face.tag, f.side);
    paintTag(face.tag, sideColour, 0.12);
    showText(face.lots, lotsText(f.lots));
    paintLabel(face.lots, c.textSecondary);
    showText(face.figure, signedMoney(f.profit));
    paintLabel(face.figure, live(1.0));
    showText(face.from, priceText(f.openPrice, f.digits));
    paintLabel(face.from, c.textSecondary);
    paintLabel(face.arrow, live(0.4));
    showText(face.current, priceText(f.currentPrice, f.digits));
    paintLabel(face.current, live(0.7));
    face.slTag->setVisible(f.sl > 0);
    face.tpTag->setVisible(f.tp > 0);
    paintTag(face.slTag, c.negative, 0.12);
    paintTag(face.tpTag, c.positive, 0.12);
    showText(face.idLabel, QLatin1Char('#') + f.id);
    paintLabel(face.idLabel, c.border);

    // A closed card skips the chips; they keep their last values unseen and are filled again
    // before they are next shown.
    if (expanded_) {
        fillChip(face.chips[0], QStringLiteral("SL"), levelText(f.sl, f.digits), c.negative);
        fillChip(face.chips[1], QStringLiteral("TP"), levelText(f.tp, f.digits), c.positive);
        fillChip(face.chips[2], QStringLiteral("Comm"), figureText(f.commission), c.negative);
        fillChip(face.chips[3], QStringLiteral("Swap"), figureText(f.swap),
                 f.swap >= 0.0 ? c.positive : c.negative);
    }
    applyStyle(face.divider, QStringLiteral("background: %1;").arg(cardCss(c.border)));
    paintLabel(face.hint, c.textSecondary);
    const bool open = expanded_;
    // The #cardFace selector keeps the border and background to the face itself; a rule without a
    // selector would reach its child widgets too.
    applyStyle(face_,
               QStringLiteral("#cardFace { background: %1; border: 1px solid %2; border-radius: "
                              "10px; }")
                   .arg(cardCss(open ? c.raisedBackground : c.cardBackground),
                        cardCss(open ? withOpacity(sideColour, 0.3) : c.border)));
}

// Takes the same course as fillPosition, but the order's orange marks the tag, the entry price and
// the border of the open card, and only the bar shows the side's colour.
void ItemCard::fillPending(const QuoteMap& quotes) {
    const AppColors& c = AppColors::current();
    const PendingFacts f = pendingFacts(item_, quotes);
    id_ = f.id;
    symbol_ = f.symbol;
    const QColor orange = QColor::fromRgba(pendingOrange);
    const QColor sideColour =
        QColor::fromRgba(f.side == QLatin1String("BUY") ? buyBlue : sellOrange);
    // Without a current price there is no distance to tell, so the figure, the arrow and the price
    // hide together. Their texts are still set, and the first fill with a price above 0 shows them
    // again.
    const bool live = f.currentPrice > 0;
    CardFace& face = *face_;
    applyStyle(face.bar, QStringLiteral("background: %1;").arg(cardCss(sideColour)));
    showText(face.symbol, f.symbol);
    paintLabel(face.symbol, c.textPrimary);
    showText(face.tag, f.typeLabel);
    paintTag(face.tag, orange, 0.12);
    showText(face.lots, lotsText(f.lots));
    paintLabel(face.lots, c.textSecondary);
    face.figure->setVisible(live);
    showText(face.figure, distanceText(f.distance, f.digits) + QStringLiteral(" away"));
    paintTag(face.figure, staleFaded(c.textSecondary, pricesStale_), 0.12);
    showText(face.from, QStringLiteral("⚑ ") + priceText(f.entryPrice, f.digits));
    paintLabel(face.from, orange);
    face.arrow->setVisible(live);
    face.current->setVisible(live);
    paintLabel(face.arrow, c.textSecondary);
    showText(face.current, priceText(f.currentPrice, f.digits));
    paintLabel(face.current, staleFaded(c.textSecondary, pricesStale_));
    face.slTag->setVisible(f.sl > 0);
    face.tpTag->setVisible(f.tp > 0);
    paintTag(face.slTag, c.negative, 0.12);
    paintTag(face.tpTag, c.positive, 0.12);
    showText(face.idLabel, QLatin1Char('#') + f.id);
    paintLabel(face.idLabel, c.border);

    if (expanded_) {
        fillChip(face.chips[0], QStringLiteral("Entry"), priceText(f.entryPrice, f.digits), orange);
        fillChip(face.chips[1], QStringLiteral("SL"), levelText(f.sl, f.digits), c.negative);
        fillChip(face.chips[2], QStringLiteral("TP"), levelText(f.tp, f.digits), c.positive);
        fillChip(face.chips[3], QStringLiteral("Vol"), lotsText(f.lots),
                 withOpacity(c.textSecondary, 0.7));
        face.execute->setColours(Qt::white, c.positive);
    }
    applyStyle(face.divider, QStringLiteral("background: %1;").arg(cardCss(c.border)));
    paintLabel(face.hint, c.textSecondary);
    const bool open = expanded_;
    applyStyle(face_,
               QStringLiteral("#cardFace { background: %1; border: 1px solid %2; border-radius: "
                              "10px; }")
                   .arg(cardCss(open ? c.raisedBackground : c.cardBackground),
                        cardCss(open ? withOpacity(orange, 0.3) : c.border)));
}

// The face keeps the full size of the card at any x; what is pushed past the edge is clipped by
// the card.
void ItemCard::placeFace(int x) {
    face_->setGeometry(x, 0, width(), height());
}

// Runs whenever the side or the size changes. Without a side all three buttons hide at once, even
// while the face is still sliding back; paintEvent keeps the backdrop for that time.
void ItemCard::placeActions() {
    const AppColors& c = AppColors::current();
    const bool right = side_ == SwipeSide::right;
    const bool left = side_ == SwipeSide::left;
    edit_->setVisible(right);
    chart_->setVisible(right);
    confirm_->setVisible(left);
    const int h = height();
    // Edit spans x 8 to 52 and chart, after a gap of 6, x 58 to 102. The lower bound of 0 keeps
    // the height from going negative on a card less than 8 px high.
    edit_->setGeometry(8, 4, 44, std::max(0, h - 8));
    chart_->setGeometry(8 + 44 + 6, 4, 44, std::max(0, h - 8));
    confirm_->setGeometry(width() - 90, 0, 90, h);
    // The casts hold because the constructor creates all three as ActionButton; another button
    // class put there would break them.
    static_cast<ActionButton*>(edit_)->setColours(c.positive, withOpacity(c.positive, 0.15));
    static_cast<ActionButton*>(chart_)->setColours(QColor::fromRgba(chartBlue),
                                                   withOpacity(QColor::fromRgba(chartBlue), 0.15));
    static_cast<ActionButton*>(confirm_)->setColours(Qt::white, c.negative);
}

void ItemCard::resizeEvent(QResizeEvent*) {
    // A running slide keeps its present x and goes on to its end; otherwise the face takes the
    // place of its side. Using the side's place in both cases would make the face jump when the
    // card is resized during a slide.
    const int target =
        slide_->state() == QAbstractAnimation::Running
            ? face_->x()
            : (side_ == SwipeSide::left ? -swipeShift
                                        : (side_ == SwipeSide::right ? swipeShift : 0));
    placeFace(target);
    placeActions();
}

void ItemCard::paintEvent(QPaintEvent*) {
    // At rest the face covers the whole card, so there is no backdrop to draw.
    if (side_ == SwipeSide::none && face_->x() == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // While the face slides back side_ is already none, so the sign of its x tells which backdrop
    // is still partly uncovered.
    const bool left = side_ == SwipeSide::left || (side_ == SwipeSide::none && face_->x() < 0);
    p.setBrush(left ? QColor::fromRgba(confirmBackdrop)
                    : withOpacity(AppColors::current().positive, 0.05));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}

void ItemCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Each press starts a new gesture: flags and samples of the last one are dropped, and the
    // long-press timer runs until a drag or the release stops it.
    pressed_ = true;
    dragging_ = false;
    longPressFired_ = false;
    pressPos_ = event->position().toPoint();
    // Global x keeps the speed right even when the card itself moves under the pointer, as in a
    // list being scrolled; the time is in milliseconds.
    samples_ = {{qint64(event->timestamp()), event->globalPosition().x()}};
    longPress_->start();
    event->accept();
}

void ItemCard::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    samples_.append({qint64(event->timestamp()), event->globalPosition().x()});
    const QPoint moved = event->position().toPoint() - pressPos_;
    // Once set, dragging_ holds until the next press, so moving back to the start does not turn
    // the drag into a tap or bring the long press back.
    if (!dragging_ && moved.manhattanLength() > cardDragSlop) {
        dragging_ = true;
        longPress_->stop();
    }
}

// The speed in pixels per second, positive to the right. With samples at 0, 50, 120 and 200 ms the
// search passes 120, only 80 ms back, and stops at 50, which is 150 ms back; 90 px covered since
// then give 600. A single sample gives 0.
double ItemCard::releaseVelocity() const {
    if (samples_.size() < 2)
        return 0;
    const auto& last = samples_.back();
    // The oldest sample still inside the window, or the last one before it.
    qsizetype first = samples_.size() - 2;
    while (first > 0 && last.first - samples_[first].first < velocityWindowMs)
        --first;
    const qint64 dt = last.first - samples_[first].first;
    // Events that share a timestamp leave no time to divide by and count as no speed.
    if (dt <= 0)
        return 0;
    return (last.second - samples_[first].second) * 1000.0 / double(dt);
}

void ItemCard::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    longPress_->stop();
    // The release is a sample too, so a pointer held still for 300 ms before it gives a speed of
    // 0, however fast it moved earlier.
    samples_.append({qint64(event->timestamp()), event->globalPosition().x()});
    if (longPressFired_)
        return;
    const QPoint moved = event->position().toPoint() - pressPos_;
    if (dragging_ || moved.manhattanLength() > cardDragSlop) {
        // Only a mainly horizontal move is a swipe; a vertical or exactly diagonal one ends
        // without a signal. swipeFor is given the speed at the release and not the distance, so a
        // long but slow drag reaches it as a small value.
        if (std::abs(moved.x()) > std::abs(moved.y()))
            emit swiped(id_, swipeFor(releaseVelocity()));
        return;
    }
    emit tapped(id_);
}

} // namespace trades_tab
