/*
 * Builds and runs the desktop sign-in page: a form that sits beside a brand panel in wide windows
 * and under a compact header in narrow ones. The helpers in the unnamed namespace paint icons,
 * text blocks, boxes and buttons, looking up theme colours while they paint. DesktopLoginScreen
 * builds a single form and moves it between two prepared bodies whenever a resize crosses the
 * width limit. A click or Return leads through startSubmit() to the coroutine submit(), which
 * checks the input, waits for the auth provider and shows a failure in a snack bar. The provider's
 * loading state comes back through setLoading(), which switches the button and blocks a second
 * submit.
 */
#include "screens/desktop/desktop_login_screen.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/navigator.h"
#include "platform/haptics.h"
#include "platform/preferences.h"
#include "providers/auth_provider.h"
#include "screens/auth/forgot_password_screen.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextLayout>
#include <QVBoxLayout>

#include <functional>

namespace {

using ColorOf = ThemedLabel::ColorOf;

// The brand panel keeps its dark gradient in both themes, so what stands on it takes the dark
// set's colours; the theme's own text colour would all but vanish there in the light theme.
ColorOf onDarkPanel(ColorOf colorOf) {
    // The colour set passed in is ignored, so a colour wrapped here gives the same result in both
    // themes.
    return [colorOf = std::move(colorOf)](const AppColors&) { return colorOf(AppColors::dark()); };
}

// The limit itself counts as wide: 880 px gives the split view, 879 px the narrow one. At 880 the
// 5:4 split leaves the form's side about 391 px, just over the 380 px its column may take.
constexpr int wideLayoutMinWidth = 880;

// Written by submit() once an attempt has passed the checks. The box itself starts from remember_
// in formCard(), not from this key.
const QString rememberSessionKey = QStringLiteral("desktop_remember_session");

// ---------------------------------------------------------------------------------------------
// Icons, drawn in a 24-unit box.

enum class Glyph { lineChart, pencil, bell, info, envelope, padlock, eye, eyeCrossed, phone };

// Callers give only a box and a colour; the scale maps the 24 units onto it. The pen is scaled
// too, so 1.9 units become about 1.4 px for an 18 px icon. A box that isn't square would stretch
// the drawing. save() and restore() keep the caller's transform, pen and brush as they were.
void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    p.scale(box.width() / 24.0, box.height() / 24.0);
    QPen pen(color, 1.9);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::lineChart: {
        p.drawLine(QPointF(3, 3.5), QPointF(3, 20.5));
        p.drawLine(QPointF(3, 20.5), QPointF(21, 20.5));
        QPainterPath line;
        line.moveTo(6.5, 15.5);
        line.lineTo(10.5, 10.5);
        line.lineTo(14, 13.5);
        line.lineTo(20, 6.5);
        p.drawPath(line);
        break;
    }
    case Glyph::pencil: {
        QPainterPath body;
        body.moveTo(4, 20);
        body.lineTo(5, 15.5);
        body.lineTo(15.5, 5);
        body.lineTo(19, 8.5);
        body.lineTo(8.5, 19);
        body.closeSubpath();
        p.drawPath(body);
        p.drawLine(QPointF(13, 7.5), QPointF(16.5, 11));
        break;
    }
    case Glyph::bell: {
        QPainterPath bell;
        bell.moveTo(5, 17);
        bell.lineTo(6.5, 15);
        bell.lineTo(6.5, 10.5);
        bell.cubicTo(6.5, 7, 9, 4.5, 12, 4.5);
        bell.cubicTo(15, 4.5, 17.5, 7, 17.5, 10.5);
        bell.lineTo(17.5, 15);
        bell.lineTo(19, 17);
        bell.closeSubpath();
        p.drawPath(bell);
        // drawArc() counts in sixteenths of a degree. Starting at 180 degrees and sweeping another
        // 180 counter-clockwise gives the lower half of the ellipse, the clapper under the bell.
        p.drawArc(QRectF(10, 17.5, 4, 3.5), 180 * 16, 180 * 16);
        p.drawLine(QPointF(12, 2.5), QPointF(12, 4.5));
        break;
    }
    case Glyph::info: {
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        // The dot is filled without an outline; with the pen left on, the stroke would add almost
        // a unit to its 1.2 radius.
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12, 7.8), 1.2, 1.2);
        break;
    }
    case Glyph::envelope: {
        p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
        QPainterPath flap;
        flap.moveTo(3.5, 7);
        flap.lineTo(12, 13);
        flap.lineTo(20.5, 7);
        p.drawPath(flap);
        break;
    }
    case Glyph::padlock: {
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 10.5);
        shackle.lineTo(8, 7.5);
        // Unlike drawArc(), arcTo() takes whole degrees. The arc begins at the left of its
        // rectangle, (8, 7.5), where the path already stands, and the negative sweep carries it
        // over the top to (16, 7.5).
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 10.5);
        p.drawPath(shackle);
        p.drawLine(QPointF(12, 14.5), QPointF(12, 16.5));
        break;
    }
    case Glyph::eye:
    case Glyph::eyeCrossed: {
        QPainterPath eye;
        eye.moveTo(2.5, 12);
        // A quadratic curve reaches only halfway to its control point: with 2.5 as control and 12
        // at the ends, the upper lid peaks at y = 7.25. The lower one mirrors it at 16.75, so the
        // iris, from 9 to 15, fits between them.
        eye.quadTo(12, 2.5, 21.5, 12);
        eye.quadTo(12, 21.5, 2.5, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        // Both eye glyphs share the outline and differ only by this slash.
        if (glyph == Glyph::eyeCrossed)
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    }
    case Glyph::phone: {
        p.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2.2, 2.2);
        p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
        break;
    }
    }
    p.restore();
}

// One icon in a colour of the theme.
class IconView : public QWidget {
public:
    IconView(Glyph glyph, int size, ColorOf color, QWidget* parent)
        : QWidget(parent)
        , glyph_(glyph)
        , color_(std::move(color)) {
        setFixedSize(size, size);
        // Clicks pass through the icon to the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setGlyph(Glyph glyph) {
        glyph_ = glyph;
        update();
    }
    Glyph glyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The colour is worked out at each paint, so the widget stores no colour that could go
        // stale after a theme switch.
        paintGlyph(p, glyph_, QRectF(rect()), color_(AppColors::current()));
    }

private:
    Glyph glyph_;
    ColorOf color_;
};

// ---------------------------------------------------------------------------------------------
// Text blocks and boxes.

// Wrapped plain text with a line height given as a multiple of the font size.
class Paragraph : public QWidget {
public:
    Paragraph(const QString& text, ColorOf color, const QFont& font, qreal lineHeight,
              QWidget* parent)
        : QWidget(parent)
        , text_(text)
        , color_(std::move(color))
        , lineHeight_(lineHeight) {
        // The font has to be set in pixels: linePitch() reads pixelSize(), which Qt gives as -1
        // for a font sized in points.
        setFont(font);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QString text() const { return text_; }

    // Tells the surrounding layout to ask for a height at the width it actually grants. Without it
    // the paragraph would be sized from its hint, and extra wrapped lines could be cut off.
    bool hasHeightForWidth() const override { return true; }
    // Runs the same layout as painting but without a painter, so the space asked for and the lines
    // drawn can't disagree.
    int heightForWidth(int width) const override { return qCeil(layOut(width, nullptr)); }
    QSize sizeHint() const override {
        // Prefers a single line, with one spare pixel so that rounding doesn't force a wrap.
        // Longer text is capped: a 500 px line asks for 320 px and the height of its wrapped
        // lines.
        const int width = qMin(fontMetrics().horizontalAdvance(text_) + 1, 320);
        return QSize(width, heightForWidth(width));
    }
    // Lets a layout squeeze the paragraph far below its preferred width; the text then wraps onto
    // more lines.
    QSize minimumSizeHint() const override { return QSize(40, linePitch()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(color_(AppColors::current()));
        layOut(width(), &p);
    }

private:
    // Rounded to whole pixels so that each line advances by the same amount: a 12 px font at 1.45
    // gives 17.4, so 17 px.
    int linePitch() const { return qRound(font().pixelSize() * lineHeight_); }

    // Lays the text out at `width`; draws it when given a painter. Returns the height.
    qreal layOut(int width, QPainter* painter) const {
        QTextLayout layout(text_, font());
        QTextOption option;
        // Breaks between words where it can, and inside a word only when that word is wider than
        // the line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        const qreal pitch = linePitch();
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A widget squeezed to zero width still gets a line of one pixel, so the layout never
            // works with an empty or negative width.
            line.setLineWidth(qMax(1, width));
            // Centres the line's natural height within the pitch: a 15 px line in a 17 px pitch
            // starts 1 px down. A line taller than the pitch gets a negative offset and spreads
            // evenly past both edges.
            line.setPosition(QPointF(0, y + (pitch - line.height()) / 2));
            y += pitch;
        }
        layout.endLayout();
        // Drawing has to wait for endLayout(). The text takes the painter's current pen, which
        // paintEvent() sets before it calls here.
        if (painter)
            layout.draw(painter, QPointF(0, 0));
        return y;
    }

    QString text_;
    ColorOf color_;
    qreal lineHeight_;
};

// A rounded box with a fill and a 1 px border in colours of the theme.
class Box : public QWidget {
public:
    Box(ColorOf fill, ColorOf border, qreal radius, QWidget* parent)
        : QWidget(parent)
        , fill_(std::move(fill))
        , border_(std::move(border))
        , radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(border_(c), 1));
        p.setBrush(fill_(c));
        // A stroke is centred on its path, so half a pixel of inset puts the 1 px border on whole
        // pixels inside the widget. Without it the outer half would be clipped and the edge would
        // look blurred.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }

private:
    ColorOf fill_;
    ColorOf border_;
    qreal radius_;
};

// An icon beside a paragraph, inside a box.
QWidget* iconNote(Glyph glyph, int iconSize, ColorOf iconColor, const QString& text,
                  ColorOf textColor, const QFont& font, qreal lineHeight, ColorOf fill,
                  ColorOf border, qreal radius, int inset, QWidget* parent) {
    // The box belongs to the parent, and the icon and paragraph to the box, so callers only have
    // to place the returned widget.
    auto* box = new Box(std::move(fill), std::move(border), radius, parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(10);
    // Pinned to the top so that the icon stays beside the first line however many lines the text
    // wraps to. The paragraph's stretch of 1 gives it the rest of the row.
    row->addWidget(new IconView(glyph, iconSize, std::move(iconColor), box), 0, Qt::AlignTop);
    row->addWidget(new Paragraph(text, std::move(textColor), font, lineHeight, box), 1);
    return box;
}

// ---------------------------------------------------------------------------------------------
// Brand.

// The logo tile: a diagonal gradient with a soft purple shadow and the white logo inside.
class LogoTile : public QWidget {
public:
    LogoTile(int size, qreal radius, int inset, QWidget* parent)
        : QWidget(parent)
        , radius_(radius)
        , inset_(inset) {
        setFixedSize(size, size);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        // The shadow falls outside the tile's own rectangle: an offset of 6 and a blur of 18 can
        // reach 24 px below it and 18 px to each side. Shrinking the margins around the header may
        // cut it off.
        shadow->setColor(withOpacity(QColor(0xFF290880u), 0.4));
        shadow->setOffset(0, 6);
        shadow->setBlurRadius(18);
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(0xFF1A0A40u));
        gradient.setColorAt(1, QColor(0xFF290880u));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(QRectF(rect()), radius_, radius_);
        const QPixmap logo(QStringLiteral(":/assets/logo/logo_white.png"));
        // If the image can't be loaded, the tile remains a plain gradient.
        if (logo.isNull())
            return;
        const QRectF area = QRectF(rect()).adjusted(inset_, inset_, -inset_, -inset_);
        QSizeF size = logo.size();
        // Fits the logo into the area left by the inset and keeps its proportions. The 72 px tile
        // with inset 14 leaves 44 px, so a logo twice as wide as high would be drawn 44 by 22,
        // centred.
        size.scale(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center().x() - size.width() / 2,
                            area.center().y() - size.height() / 2, size.width(), size.height());
        p.drawPixmap(target, logo, QRectF(logo.rect()));
    }

private:
    qreal radius_;
    int inset_;
};

// Builds both versions of the header: the large one for the brand panel and the compact one for
// the narrow page. `onPanel` switches the texts to the dark set's colours; the narrow page has a
// background that follows the theme, so there they must follow it too.
QWidget* brandHeader(bool compact, QWidget* parent, bool onPanel = false) {
    const auto colour = [onPanel](ColorOf f) { return onPanel ? onDarkPanel(std::move(f)) : f; };
    auto* header = new QWidget(parent);
    header->setObjectName(compact ? QStringLiteral("compactBrandHeader")
                                  : QStringLiteral("brandHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Room for the tile's shadow is left by the layouts around the header.
    row->addWidget(compact ? new LogoTile(56, 14, 10, header) : new LogoTile(72, 18, 14, header));
    row->addSpacing(compact ? 12 : 18);
    auto* names = new QVBoxLayout();
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    // This stretch and the one after the subtitle centre the two lines against the height of the
    // tile.
    names->addStretch(1);
    names->addWidget(new ThemedLabel(
        QStringLiteral("Brenvox"), colour([](const AppColors& c) { return c.textPrimary; }),
        AppTheme::font(compact ? 22 : 28, QFont::ExtraBold, 0.3), header));
    names->addSpacing(2);
    auto* subtitle = new ThemedLabel(
        compact ? QStringLiteral("Desktop terminal")
                : QStringLiteral("Trading terminal \u00B7 Windows"),
        colour([](const AppColors& c) { return withOpacity(c.textSecondary, 0.7); }),
        AppTheme::font(compact ? 11 : 13, QFont::Normal, 0.4), header);
    subtitle->setObjectName(QStringLiteral("brandSubtitle"));
    names->addWidget(subtitle);
    names->addStretch(1);
    row->addLayout(names);
    row->addStretch(1);
    return header;
}

QWidget* featureBullet(Glyph glyph, const QString& text, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The fill is a faint accent; the border is transparent because Box draws one in any case.
    auto* tile = new Box(
        onDarkPanel([](const AppColors& c) { return withOpacity(c.accent, 0.18); }),
        [](const AppColors&) { return QColor(Qt::transparent); }, 6, line);
    // 28 px less the 6 px margins on both sides leaves exactly the icon's 16 px.
    tile->setFixedSize(28, 28);
    auto* tileRow = new QHBoxLayout(tile);
    tileRow->setContentsMargins(6, 6, 6, 6);
    tileRow->addWidget(
        new IconView(glyph, 16, onDarkPanel([](const AppColors& c) { return c.accent; }), tile));
    row->addWidget(tile, 0, Qt::AlignVCenter);
    row->addWidget(new Paragraph(text, onDarkPanel([](const AppColors& c) {
                                     return withOpacity(c.textPrimary, 0.86);
                                 }),
                                 AppTheme::font(13, QFont::Medium), 1.4, line),
                   1, Qt::AlignVCenter);
    return line;
}

// The left half of the wide layout.
class BrandPanel : public QWidget {
public:
    explicit BrandPanel(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("brandPanel"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(48, 48, 48, 48);
        column->setSpacing(0);
        column->addWidget(brandHeader(false, this, true));
        // Together with the stretch at the end, this centres the bullets and the note in the
        // height left under the header.
        column->addStretch(1);
        // The texts are narrow strings holding UTF-8, since a middle dot takes two bytes; that is
        // why the loop below converts them with fromUtf8().
        const struct {
            Glyph glyph;
            const char* text;
        } features[] = {
            {Glyph::lineChart,
             "SMA \u00B7 EMA \u00B7 BB \u00B7 RSI \u00B7 MACD \u00B7 Stoch \u00B7 "
             "ATR \u00B7 ADX \u00B7 Williams %R"},
            {Glyph::pencil, "10 drawing tools with editable anchors"},
            {Glyph::bell, "Price alerts, drag-to-update TP/SL, right-click order entry"},
        };
        // The bound has to match the number of rows in the table above: a higher one reads past
        // its end, a lower one leaves bullets out.
        for (int i = 0; i < 3; ++i) {
            // Spacing goes between bullets only, so the first adds no gap that would shift the
            // group off centre.
            if (i > 0)
                column->addSpacing(14);
            column->addWidget(
                featureBullet(features[i].glyph, QString::fromUtf8(features[i].text), this));
        }
        column->addSpacing(24);
        column->addWidget(iconNote(
            Glyph::info, 18, onDarkPanel([](const AppColors& c) { return c.accent; }),
            QStringLiteral("New to Brenvox? Create your account in the mobile app first, then "
                           "sign in here to trade. This desktop terminal is for trading only."),
            onDarkPanel([](const AppColors& c) { return withOpacity(c.textPrimary, 0.82); }),
            AppTheme::font(12, QFont::Medium), 1.45,
            onDarkPanel([](const AppColors& c) { return withOpacity(c.accent, 0.10); }),
            onDarkPanel([](const AppColors& c) { return withOpacity(c.accent, 0.22); }), 10, 14,
            this));
        column->addStretch(1);
    }

protected:
    // These gradient colours are fixed and ignore the theme, so whatever is placed on the panel
    // needs onDarkPanel() to stay readable.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(0xFF0A0420u));
        gradient.setColorAt(1, QColor(0xFF1A0A40u));
        p.fillRect(rect(), gradient);
    }
};

// ---------------------------------------------------------------------------------------------
// Controls.

// The remember-me box: a 22x22 rounded square, ticked in the accent colour.
class RememberBox : public QAbstractButton {
public:
    explicit RememberBox(QWidget* parent)
        : QAbstractButton(parent) {
        // QAbstractButton then handles the mouse, the space key and the toggled() signal; this
        // class only draws the two states.
        setCheckable(true);
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        // The words next to the box are a separate label, so the box needs a name of its own for
        // screen readers.
        setAccessibleName(QStringLiteral("Remember me"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The visible square is 16 px; the 3 px around it still take clicks.
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (!isChecked()) {
            p.setPen(QPen(withOpacity(c.textSecondary, 0.5), 2));
            p.setBrush(Qt::NoBrush);
            // The outline is 2 px wide and centred on its path, so one more pixel of inset makes
            // its outer edge match the filled square, and the box doesn't change size when ticked.
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawRoundedRect(box, 2, 2);
        QPen tick(Qt::white, 2);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        QPainterPath mark;
        // With the box running from 3 to 19, the tick goes from (6.5, 11) down to (9.5, 15) and up
        // to (15.5, 7.5).
        mark.moveTo(box.left() + 3.5, box.center().y());
        mark.lineTo(box.left() + 6.5, box.bottom() - 4);
        mark.lineTo(box.right() - 3.5, box.top() + 4.5);
        p.drawPath(mark);
    }
};

// A text button in the accent colour.
class TextLink : public QAbstractButton {
public:
    TextLink(const QString& text, QWidget* parent)
        : QAbstractButton(parent) {
        setText(text);
        setFont(AppTheme::font(12, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
    }
    // QAbstractButton offers no size for its text. The extra 16 px leave 8 px on either side for
    // the hover tint.
    QSize sizeHint() const override {
        return QSize(fontMetrics().horizontalAdvance(text()) + 16, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor accent = AppColors::current().accent;
        // A press shows twice the tint of a hover, and wins when both apply.
        if (isDown() || underMouse())
            p.fillRect(rect(), withOpacity(accent, isDown() ? 0.12 : 0.06));
        p.setPen(accent);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    // underMouse() is read only while painting, so entering and leaving must ask for a repaint, or
    // the tint would appear or vanish late.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// The full-width sign-in button; while a request runs it is disabled and shows a spinner.
class SignInButton : public QAbstractButton {
public:
    explicit SignInButton(QWidget* parent)
        : QAbstractButton(parent)
        , spinner_(new Spinner(18, 2, this)) {
        setText(QStringLiteral("Sign in"));
        setFont(AppTheme::font(14, QFont::Bold, 0.3));
        setFixedHeight(44);
        setCursor(Qt::PointingHandCursor);
        spinner_->setColor(Qt::white);
        spinner_->hide();
    }

    // Sets everything that depends on the loading state in one place. Disabling the button stops
    // further clicks while a request runs, and passing false restores both the button and its
    // text.
    void setLoading(bool loading) {
        loading_ = loading;
        setEnabled(!loading);
        spinner_->setVisible(loading);
        update();
    }
    bool isLoading() const { return loading_; }

    QSize sizeHint() const override { return QSize(200, 44); }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The spinner is in no layout, so it has to be centred again at each change of size.
        spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
    }
    void paintEvent(QPaintEvent*) override {
        const QColor accent = AppColors::current().accent;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? accent : withOpacity(accent, 0.4));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        if (isEnabled() && isDown())
            p.fillRect(rect(), QColor(255, 255, 255, 28));
        // The spinner, a child widget, takes the middle of the button here, so the text is left
        // out.
        if (loading_)
            return;
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    Spinner* spinner_;
    bool loading_ = false;
};

// A small round button showing an icon (the password's eye).
class IconButton : public QAbstractButton {
public:
    IconButton(Glyph glyph, int iconSize, QWidget* parent)
        : QAbstractButton(parent)
        , glyph_(glyph)
        , iconSize_(iconSize) {
        // Adds 7 px around the icon for an easier target: an 18 px icon makes a 32 px button.
        setFixedSize(iconSize + 14, iconSize + 14);
        setCursor(Qt::PointingHandCursor);
        // Clicking the eye leaves the cursor in the password field, and Tab skips the button.
        setFocusPolicy(Qt::NoFocus);
    }
    void setGlyph(Glyph glyph) {
        glyph_ = glyph;
        update();
    }
    Glyph glyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_,
                         iconSize_);
        paintGlyph(p, glyph_, box, AppColors::current().textSecondary);
    }

private:
    Glyph glyph_;
    int iconSize_;
};

QWidget* caption(const QString& text, QWidget* parent) {
    return new ThemedLabel(
        text, [](const AppColors& c) { return c.textSecondary; },
        AppTheme::font(11, QFont::DemiBold, 0.4), parent);
}

// A scrolling area with a transparent background whose content is one column, centred both
// ways, at most `maxWidth` wide (inset included).
QScrollArea* centredScroller(int maxWidth, QMargins inset, QVBoxLayout** column, QWidget* parent) {
    auto* scroller = new QScrollArea(parent);
    scroller->setFrameShape(QFrame::NoFrame);
    // The content is stretched to at least the size of the viewport, which gives the stretches
    // below room to centre the column. Once the column is taller than that, the area scrolls
    // instead.
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroller);
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    auto* holder = new QWidget(content);
    // The limit covers the insets as well: 380 with 32 on both sides leaves 316 px for the form.
    holder->setMaximumWidth(maxWidth);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    *column = new QVBoxLayout(holder);
    (*column)->setContentsMargins(inset);
    (*column)->setSpacing(0);
    // With 1000 against 1 and 1, the holder takes nearly the whole width until it reaches its
    // maximum; what is left is then shared equally by the two stretches. In a 391 px area a 380 px
    // holder gets about 5.5 px on each side.
    row->addWidget(holder, 1000);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    scroller->setWidget(content);
    // The page paints its own background behind the whole area (setWidget turned filling on).
    content->setAutoFillBackground(false);
    return scroller;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// One input of the form: caption-less field with the shared look, and its message below.

class DesktopLoginScreen::FormInput : public QWidget {
public:
    FormInput(Glyph glyph, const QString& hint, QWidget* parent)
        : QWidget(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        field_ = new QWidget(this);
        // The field is a plain QWidget; its background and outline are drawn from this filter, so
        // it needs no class of its own.
        field_->installEventFilter(this);
        auto* row = new QHBoxLayout(field_);
        row->setContentsMargins(12, 0, 6, 0);
        row->setSpacing(10);
        row->addWidget(new IconView(
            glyph, 18, [](const AppColors& c) { return c.textSecondary; }, field_));
        edit_ = new QLineEdit(field_);
        edit_->setFrame(false);
        edit_->setPlaceholderText(hint);
        edit_->setFont(AppTheme::font(13));
        // The 12 px above and below the text are what gives the field its height, as the row
        // around it has no vertical margins.
        edit_->setTextMargins(0, 12, 4, 12);
        edit_->installEventFilter(this);
        row->addWidget(edit_, 1);
        suffixSlot_ = new QHBoxLayout();
        suffixSlot_->setContentsMargins(0, 0, 0, 0);
        row->addLayout(suffixSlot_);
        column->addWidget(field_);
        message_ = new ThemedLabel(
            QString(), [](const AppColors& c) { return c.negative; }, AppTheme::font(11), this);
        message_->setContentsMargins(12, 6, 12, 0);
        message_->setWordWrap(true);
        // A hidden label takes no space in the column, so the form grows only when there is a
        // message to show.
        message_->hide();
        column->addWidget(message_);
        refreshColors();
        // The line edit's palette holds finished colours, unlike the parts that look them up while
        // painting, so it has to be rebuilt when the theme changes. Passing `this` as context ends
        // the connection together with the input.
        connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { refreshColors(); });
    }

    QLineEdit* edit() const { return edit_; }
    QLabel* messageLabel() const { return message_; }

    // Adding the widget to this layout also makes it a child of field_, whatever parent it was
    // created with.
    void setSuffix(QWidget* suffix) { suffixSlot_->addWidget(suffix, 0, Qt::AlignVCenter); }

    // The check's message under the field; empty hides it.
    void setError(const QString& message) {
        // The label's text doubles as the error state: paintField() tests it to choose the
        // outline, hence the repaint of the field below.
        message_->setText(message);
        message_->setVisible(!message.isEmpty());
        field_->update();
    }
    QString error() const { return message_->text(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Focus changes on the line edit, but the outline that shows it belongs to the field
        // around it.
        if (watched == edit_ &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            field_->update();
        // The filter runs before the field's own paint handler, and the base call below doesn't
        // swallow the event. The children are painted afterwards, on top of this background.
        if (watched == field_ && event->type() == QEvent::Paint)
            paintField();
        return QWidget::eventFilter(watched, event);
    }

private:
    // Dense, filled with the card colour at 60 %, an 8 px outline: 1 px border colour, 1.4 px
    // accent when focused, negative while the field shows an error.
    void paintField() {
        const AppColors& c = AppColors::current();
        QPainter p(field_);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = edit_->hasFocus();
        const bool failed = !message_->text().isEmpty();
        const qreal width = focused ? 1.4 : 1.0;
        // An error outranks focus in colour, though focus still sets the width: a focused field
        // with an error gets a 1.4 px outline in the negative colour.
        QColor outline = failed ? c.negative : (focused ? c.accent : c.border);
        p.setPen(QPen(outline, width));
        p.setBrush(withOpacity(c.cardBackground, 0.6));
        // Insetting by half the width keeps the whole stroke inside the field, 0.7 px when focused
        // and 0.5 px otherwise.
        const qreal half = width / 2;
        p.drawRoundedRect(QRectF(field_->rect()).adjusted(half, half, -half, -half), 8, 8);
    }

    void refreshColors() {
        const AppColors& c = AppColors::current();
        QPalette palette = edit_->palette();
        // The colours are set for each group because Qt picks the group by window and enabled
        // state; one left out would fall back to its old colours there.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            // A transparent base lets the fill drawn by paintField() show through the line edit.
            palette.setColor(group, QPalette::Base, Qt::transparent);
            palette.setColor(group, QPalette::Text, c.textPrimary);
            palette.setColor(group, QPalette::PlaceholderText, withOpacity(c.textSecondary, 0.4));
        }
        edit_->setPalette(palette);
        field_->update();
    }

    QWidget* field_;
    QLineEdit* edit_;
    QHBoxLayout* suffixSlot_;
    ThemedLabel* message_;
};

// ---------------------------------------------------------------------------------------------

DesktopLoginScreen::DesktopLoginScreen(QWidget* parent)
    : QWidget(parent) {
    // The form must exist before applyLayout() can place it, and it also creates the button that
    // setLoading() uses.
    form_ = formCard();

    wideBody_ = new QWidget(this);
    auto* split = new QHBoxLayout(wideBody_);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    split->addWidget(new BrandPanel(wideBody_), 5);
    split->addWidget(centredScroller(380, QMargins(32, 32, 32, 32), &wideHolder_, wideBody_), 4);

    narrowBody_ = new QWidget(this);
    auto* narrow = new QVBoxLayout(narrowBody_);
    narrow->setContentsMargins(0, 0, 0, 0);
    // The form can be 420 px wide here; the maximum passed in adds the two 28 px insets.
    narrow->addWidget(
        centredScroller(420 + 2 * 28, QMargins(28, 32, 28, 32), &narrowHolder_, narrowBody_));
    // The header and its gap go in first, because applyLayout() appends the form to the end of
    // whichever column it picks.
    narrowHolder_->addWidget(brandHeader(true, narrowBody_));
    narrowHolder_->addSpacing(28);

    stack_ = new QStackedLayout(this);
    stack_->addWidget(wideBody_);
    stack_->addWidget(narrowBody_);
    // The widget still has a default size here, so this is only a first choice; resizeEvent()
    // corrects it once the real size is known.
    applyLayout(width() >= wideLayoutMinWidth);

    // Started last, since the callback reaches into the button built by formCard().
    state::ProviderScope::current().watch(authProvider, this,
                                          [this](const AuthState& s) { setLoading(s.isLoading); });
}

DesktopLoginScreen::~DesktopLoginScreen() = default;

// Builds the form once and fills email_, password_ and signInButton_, which the other methods rely
// on. It is parented to the page at first; applyLayout() then moves it into a column.
QWidget* DesktopLoginScreen::formCard() {
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("signInForm"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(new ThemedLabel(
        QStringLiteral("Welcome back"), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(26, QFont::ExtraBold, 0.2), form));
    column->addSpacing(6);
    column->addWidget(new ThemedLabel(
        QStringLiteral("Sign in to your trading account"),
        [](const AppColors& c) { return withOpacity(c.textSecondary, 0.65); },
        AppTheme::font(13, QFont::Medium), form));
    column->addSpacing(28);

    column->addWidget(caption(QStringLiteral("Email"), form));
    column->addSpacing(6);
    email_ = new FormInput(Glyph::envelope, QStringLiteral("you@example.com"), form);
    email_->setObjectName(QStringLiteral("emailField"));
    email_->edit()->setObjectName(QStringLiteral("emailInput"));
    // A hint for input methods such as on-screen keyboards; it doesn't validate the text, which
    // submit() does itself.
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(email_);
    column->addSpacing(14);

    column->addWidget(caption(QStringLiteral("Password"), form));
    column->addSpacing(6);
    password_ = new FormInput(
        Glyph::padlock,
        QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"), form);
    password_->setObjectName(QStringLiteral("passwordField"));
    QLineEdit* passwordEdit = password_->edit();
    passwordEdit->setObjectName(QStringLiteral("passwordInput"));
    // This echo mode and the open eye below must agree with the starting value of passwordHidden_,
    // because the first click simply flips it.
    passwordEdit->setEchoMode(QLineEdit::Password);
    auto* eye = new IconButton(Glyph::eye, 18, password_);
    eye->setObjectName(QStringLiteral("passwordToggle"));
    eye->setAccessibleName(QStringLiteral("Show password"));
    password_->setSuffix(eye);
    connect(eye, &QAbstractButton::clicked, this, [this, eye, passwordEdit] {
        passwordHidden_ = !passwordHidden_;
        passwordEdit->setEchoMode(passwordHidden_ ? QLineEdit::Password : QLineEdit::Normal);
        // The open eye offers to show a hidden text; the crossed eye to hide it again.
        eye->setGlyph(passwordHidden_ ? Glyph::eye : Glyph::eyeCrossed);
        eye->setAccessibleName(passwordHidden_ ? QStringLiteral("Show password")
                                               : QStringLiteral("Hide password"));
    });
    column->addWidget(password_);
    column->addSpacing(10);

    auto* options = new QHBoxLayout();
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(0);
    auto* remember = new RememberBox(form);
    remember->setObjectName(QStringLiteral("rememberBox"));
    // Set before the connection is made, so applying the starting state doesn't call the handler.
    remember->setChecked(remember_);
    connect(remember, &QAbstractButton::toggled, this, [this](bool on) { remember_ = on; });
    options->addWidget(remember, 0, Qt::AlignVCenter);
    options->addSpacing(6);
    options->addWidget(new ThemedLabel(
                           QStringLiteral("Remember me"),
                           [](const AppColors& c) { return c.textSecondary; }, AppTheme::font(12),
                           form),
                       0, Qt::AlignVCenter);
    options->addStretch(1);
    auto* forgot = new TextLink(QStringLiteral("Forgot password?"), form);
    forgot->setObjectName(QStringLiteral("forgotPassword"));
    connect(forgot, &QAbstractButton::clicked, this, [this] { openPasswordReset(); });
    options->addWidget(forgot, 0, Qt::AlignVCenter);
    column->addLayout(options);
    column->addSpacing(14);

    auto* button = new SignInButton(form);
    button->setObjectName(QStringLiteral("signInButton"));
    connect(button, &QAbstractButton::clicked, this, [this] { startSubmit(); });
    signInButton_ = button;
    column->addWidget(button);
    column->addSpacing(18);

    column->addWidget(iconNote(
        Glyph::phone, 16, [](const AppColors& c) { return c.textSecondary; },
        QStringLiteral("New here? Create your account in the Brenvox mobile app first, then sign "
                       "in to trade."),
        [](const AppColors& c) { return c.textSecondary; }, AppTheme::font(11), 1.4,
        [](const AppColors& c) { return withOpacity(c.cardBackground, 0.5); },
        [](const AppColors& c) { return c.border; }, 8, 12, form));

    // Return in the e-mail field moves on rather than submitting. With the tab reason, QLineEdit
    // selects what the password field already holds, so typing replaces it.
    connect(email_->edit(), &QLineEdit::returnPressed, this,
            [passwordEdit] { passwordEdit->setFocus(Qt::TabFocusReason); });
    // The field stays usable during a request and still reports Return, so loading_ is tested
    // here. The button needs no such test, as it is disabled meanwhile.
    connect(passwordEdit, &QLineEdit::returnPressed, this, [this] {
        if (!loading_)
            startSubmit();
    });
    return form;
}

void DesktopLoginScreen::applyLayout(bool wide) {
    // Runs at every resize but goes on only when the limit is crossed. layoutChosen_ lets the
    // first call through even if `wide` equals the initial value of wide_, as the form would
    // otherwise never be placed.
    if (layoutChosen_ && wide == wide_)
        return;
    layoutChosen_ = true;
    wide_ = wide;
    // The form moves between the two bodies, so what was typed survives a change of width.
    QWidget* focused = focusWidget();
    QVBoxLayout* holder = wide ? wideHolder_ : narrowHolder_;
    // Changing the parent hides the form and takes it out of the old column. That is why show() is
    // needed below, and why the focused widget was noted beforehand.
    form_->setParent(holder->parentWidget());
    holder->addWidget(form_);
    form_->show();
    stack_->setCurrentWidget(wide ? wideBody_ : narrowBody_);
    // Gives the focus back only to a widget inside the form, so a user who resizes while typing
    // can carry on.
    if (focused && form_->isAncestorOf(focused))
        focused->setFocus();
}

void DesktopLoginScreen::resizeEvent(QResizeEvent* event) {
    // Takes the width from the event and switches the body before the base class handles the
    // resize.
    applyLayout(event->size().width() >= wideLayoutMinWidth);
    QWidget::resizeEvent(event);
}

void DesktopLoginScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Painted beneath both bodies; the scrolling areas are transparent, so this is the background
    // seen around the form.
    p.fillRect(rect(), AppColors::current().pageBackground);
}

void DesktopLoginScreen::setLoading(bool loading) {
    // Kept on the page as well as in the button, because the password field's Return handler
    // checks it.
    loading_ = loading;
    // The cast holds because formCard() stores a SignInButton in this member; another kind of
    // button there would make it undefined behaviour.
    static_cast<SignInButton*>(signInButton_)->setLoading(loading);
}

// Lets signal handlers start the coroutine without waiting for it. The returned task is dropped
// while QCoro lets the coroutine run on, so nobody would receive an exception; submit() therefore
// catches them itself.
void DesktopLoginScreen::startSubmit() {
    submit();
}

QCoro::Task<> DesktopLoginScreen::submit() {
    // The page may be deleted while the request is pending. The pointer then turns null, and after
    // the await no member may be touched until it has been tested.
    QPointer<DesktopLoginScreen> self(this);
    try {
        // Both texts are copied into the coroutine, so they outlast the page and don't change if
        // the user goes on typing.
        const QString email = email_->edit()->text();
        const QString password = password_->edit()->text();
        // Both checks run, so both messages can show at once.
        const QString emailError =
            email.contains(QLatin1Char('@')) ? QString() : QStringLiteral("Invalid email");
        const QString passwordError =
            password.isEmpty() ? QStringLiteral("Password is required") : QString();
        // Set on every attempt, so an empty result also clears the message left by the previous
        // one.
        email_->setError(emailError);
        password_->setError(passwordError);
        if (!emailError.isEmpty() || !passwordError.isEmpty())
            co_return;

        platform::haptics::lightImpact();
        // Read before the await: by the time the reply comes, the box may have been toggled or the
        // page may be gone.
        const bool remember = remember_;
        // Only the e-mail is trimmed: a password is sent exactly as typed, so one that begins
        // or ends with a blank can still be used.
        const QString sentEmail = email.trimmed();
        bool signedIn = false;
        // An exception counts as a failed sign-in. Catching it here rather than in the outer block
        // lets the preference still be stored and the error still be shown.
        try {
            signedIn = co_await state::ProviderScope::current()
                           .notifier(authProvider)
                           .loginWithEmail(sentEmail, password);
        } catch (...) {
            signedIn = false;
        }
        // Stored after every attempt that passed the checks, also when this page has gone.
        platform::Preferences::instance().setBool(rememberSessionKey, remember);
        // Nothing is left to show after a success, there is no page to show it on if it was
        // deleted, and without a current scope the error can't be read.
        if (signedIn || !self || !state::ProviderScope::hasCurrent())
            co_return;
        // The provider's own message is preferred; when it is empty, a general text is shown in
        // its place.
        const QString error = state::ProviderScope::current().read(authProvider).error;
        SnackBar::clear(self);
        SnackBar::Options options;
        options.background = AppColors::current().negative;
        SnackBar::show(self, error.isEmpty() ? QStringLiteral("Login failed") : error, options);
    } catch (...) {
        // Nothing more to do: the page shows what it had.
    }
}

void DesktopLoginScreen::openPasswordReset() {
    // Without a navigator around the page, the click does nothing and no screen is created.
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new ForgotPasswordScreen);
}
