/*
 * Builds the profile page as one scrolling column and keeps its texts, slides and figures current.
 * The small widgets at the top paint themselves from the theme's colours and know nothing of the
 * data; the page pushes values into them. The constructor first creates the widgets, then fills in
 * the translated texts, puts up the default slides, and finally connects to the session and wallet
 * providers, an order that matters because the later steps write through pointers set by the
 * earlier ones. slides_, currentSlide_ and pager_ belong together and are replaced as one in
 * rebuildSlides(). Two coroutines, for promotions and for signing out, can outlive the page and
 * therefore check a QPointer before touching members.
 */
#include "screens/profile/profile_screen.h"

#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "platform/haptics.h"
#include "platform/url_launcher.h"
#include "providers/auth_provider.h"
#include "providers/wallet_data.h"
#include "screens/profile/kyc_verification_screen.h"
#include "screens/profile/profile_icons.h"
#include "screens/profile/promo_image_loader.h"
#include "screens/profile/settings_screen.h"
#include "screens/programmes/partner_screen.h"
#include "screens/programmes/referral_program_screen.h"
#include "screens/programmes/rewards_screen.h"
#include "screens/wallet/wallet_screen.h"
#include "screens/wallet/withdrawal_addresses_screen.h"
#include "services/api_service.h"
#include "services/push_service.h"
#include "state/poll_clock.h"
#include "state/provider_scope.h"
#include "widgets/header_card.h"
#include "widgets/page_view.h"
#include "widgets/snack_bar.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <functional>

namespace profile_hub {

using profile_icons::Glyph;

// Gives back a function of the palette instead of a colour, so whoever holds it can evaluate it
// again when the theme changes.
ui_kit::ColorOf hubPrimary() {
    return [](const AppColors& c) { return c.textPrimary; };
}
ui_kit::ColorOf hubSecondary() {
    return [](const AppColors& c) { return c.textSecondary; };
}
using ui_kit::fixedColor;

// One promotion card: its gradient, the picture over it when one has loaded, else the icon cut
// off at the bottom right corner; the text block at the bottom left. A tap (never the end of a
// drag, which the pager takes) reports clicked().
class SlideCard : public QAbstractButton {
public:
    SlideCard(const PromoSlide& slide, QWidget* parent)
        : QAbstractButton(parent)
        , slide_(slide) {
        setFocusPolicy(Qt::NoFocus);
        // A slide without a link still emits clicked(), but openSlideLink() drops the empty
        // address, so the plain arrow tells the user that nothing will open.
        setCursor(slide.link.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // Laid out left to right in every language.
        setLayoutDirection(Qt::LeftToRight);
    }
    const PromoSlide& slide() const { return slide_; }
    const QImage& picture() const { return picture_; }
    // Called when a download completes, possibly long after the card was first painted, hence the
    // repaint request. Until then the card shows its gradient and text.
    void setPicture(QImage picture) {
        picture_ = std::move(picture);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setLayoutDirection(Qt::LeftToRight);
        const QRectF card(rect());
        // The clip is set before anything is drawn, so the gradient, the picture, the scrim and
        // the overhanging icon are all cut at the rounded corners.
        QPainterPath shape;
        shape.addRoundedRect(card, 16, 16);
        p.setClipPath(shape);
        QLinearGradient fill(card.topLeft(), card.bottomRight());
        fill.setColorAt(0, slide_.gradientStart);
        fill.setColorAt(1, slide_.gradientEnd);
        p.fillRect(card, fill);
        // Three cases follow. A loaded picture is drawn over the gradient; a slide with no picture
        // address gets its icon; a slide whose picture is still loading or failed shows the bare
        // gradient, so no icon flashes up just before the picture.
        const bool pictured = !slide_.imageUrl.isEmpty() && !picture_.isNull();
        if (pictured) {
            // Covers the card, cropped around its middle.
            const QSizeF scaled =
                QSizeF(picture_.size()).scaled(card.size(), Qt::KeepAspectRatioByExpanding);
            // The scaled picture is at least as large as the card on both axes and is centred, the
            // clip removing the excess. For a 340 by 170 card and a 400 by 400 picture, the scaled
            // size is 340 by 340 and the target starts at y = 85 - 170 = -85, so 85 units are lost
            // above and below.
            const QRectF target(card.center().x() - scaled.width() / 2,
                                card.center().y() - scaled.height() / 2, scaled.width(),
                                scaled.height());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, picture_);
        } else if (slide_.imageUrl.isEmpty()) {
            // The 130-unit box starts 110 left of the right edge and 92 above the bottom, so 20
            // units hang over the side and 38 below; the clip cuts them off.
            profile_icons::paintGlyph(p, profile_icons::glyphOf(slide_.icon),
                                      QRectF(card.right() - 110, card.bottom() - 92, 130, 130),
                                      c.border, 2.2);
        }
        // Leaving here also skips the scrim, so a picture without text is shown undimmed.
        if (!slide_.hasText())
            return;
        if (pictured) {
            // Darkens the picture from nothing at the top to about three quarters black at the
            // bottom, where the text stands, so that it stays readable on a bright picture.
            QLinearGradient scrim(card.topLeft(), card.bottomLeft());
            scrim.setColorAt(0, QColor(0, 0, 0, 0));
            scrim.setColorAt(1, QColor(0, 0, 0, 190));
            p.fillRect(card, scrim);
        }
        const qreal left = 18;
        qreal bottom = card.bottom() - 16;
        if (!slide_.btn.isEmpty()) {
            const QFont font = AppTheme::font(12, QFont::Bold);
            const QFontMetricsF m(font);
            // The extra 28 gives 14 units of padding on each side of the text, equal to the corner
            // radius, so the text stays clear of the round ends.
            const QRectF pill(left, bottom - 28, m.horizontalAdvance(slide_.btn) + 28, 28);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(pill, 14, 14);
            p.setFont(font);
            // The pill is white in every theme, so its text has a fixed dark colour too instead of
            // one from the palette.
            p.setPen(QColor::fromRgba(0xFF290880));
            p.drawText(pill, Qt::AlignCenter, slide_.btn);
            bottom = pill.top() - 10;
        }
        const qreal textWidth = card.width() * 0.68;
        if (!slide_.sub.isEmpty()) {
            const QFont font = AppTheme::font(13);
            p.setFont(font);
            p.setPen(c.textSecondary);
            const QRectF box(left, bottom - 36, textWidth, 36);
            // AlignAbsolute keeps the text at the left even if the layout direction is right to
            // left; bottom alignment makes a single line sit at the lower edge of the 36-unit box.
            p.drawText(box, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignBottom | Qt::TextWordWrap,
                       slide_.sub);
            // Moves up by the measured height of the wrapped text, not by the full box, so the
            // title sits 4 units above the subtitle whether that has one line or two.
            bottom -= QFontMetricsF(font)
                          .boundingRect(box, Qt::AlignLeft | Qt::TextWordWrap, slide_.sub)
                          .height() +
                      4;
        }
        if (!slide_.title.isEmpty()) {
            p.setFont(AppTheme::font(19, QFont::Bold));
            p.setPen(c.textPrimary);
            // The title is kept to a single line and gets 40 units more width than the subtitle,
            // as it cannot wrap.
            p.drawText(QRectF(left, bottom - 28, textWidth + 40, 28),
                       Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignBottom | Qt::TextSingleLine,
                       slide_.title);
        }
    }

private:
    PromoSlide slide_;
    QImage picture_;
};

// One bar per slide: the current one long in the accent colour, the others short; the widths
// change over 200 ms.
class SlideIndicators : public QWidget {
public:
    explicit SlideIndicators(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(14);
        setLayoutDirection(Qt::LeftToRight);
        move_.setDuration(200);
        // The animation holds no geometry of its own; each step just asks for a repaint, and
        // paintEvent() reads the progress from it.
        connect(&move_, &QVariantAnimation::valueChanged, this, [this] { update(); });
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }
    // Starts over for a new set of slides. Both indexes go to 0 and a running change is stopped,
    // so the first bar appears at full length with no transition from the old set. With no slides
    // the row is hidden.
    void setCount(int count) {
        count_ = count;
        current_ = previous_ = 0;
        move_.stop();
        setVisible(count > 0);
        update();
    }
    // Remembers the bar being left so that paintEvent() can shrink it while the new one grows.
    // Repeating the current index does nothing, which keeps a transition in progress from
    // restarting. A change arriving midway begins with the bar that was current at full length.
    void setCurrent(int index) {
        if (index == current_)
            return;
        previous_ = current_;
        current_ = index;
        move_.stop();
        move_.setStartValue(0.0);
        move_.setEndValue(1.0);
        move_.start();
    }
    int current() const { return current_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // When no transition is running the progress counts as 1, which gives the final widths and
        // avoids reading a value from an animation that has not been started yet.
        const qreal t =
            move_.state() == QAbstractAnimation::Running ? move_.currentValue().toReal() : 1.0;
        constexpr qreal shortBar = 8;
        constexpr qreal longBar = 24;
        constexpr qreal gap = 6;
        // Blends each bar between its old and new length. At t = 0.25 the bar being left is 8 + 16
        // * 0.75 = 20 wide and the new one 8 + 16 * 0.25 = 12; together they still make 32, so the
        // row keeps its total width and does not shift while it animates. If both indexes are
        // equal the bar stays at 24.
        const auto widthOf = [&](int i) {
            const qreal now = i == current_ ? 1 : 0;
            const qreal before = i == previous_ ? 1 : 0;
            return shortBar + (longBar - shortBar) * (before + (now - before) * t);
        };
        // With five slides the total is 4 * 6 for the gaps, 24 for the long bar and 4 * 8 for the
        // short ones, 80 in all, and the row is centred on that.
        qreal total = gap * (count_ - 1);
        for (int i = 0; i < count_; ++i)
            total += widthOf(i);
        qreal x = (width() - total) / 2;
        for (int i = 0; i < count_; ++i) {
            const qreal w = widthOf(i);
            // The colour switches at once with the index; the width alone is animated.
            p.setBrush(i == current_ ? c.accent : c.textSecondary);
            p.drawRoundedRect(QRectF(x, height() / 2.0 - 3, w, 6), 3, 3);
            x += w + gap;
        }
    }

private:
    QVariantAnimation move_;
    int count_ = 0;
    int current_ = 0;
    int previous_ = 0;
};

// A card of the quick statistics: icon, value in bold with figures of equal width, label.
class StatCard : public QWidget {
public:
    // Value and label start out empty: the page fills the value from showUser() or showWallet()
    // and the label from retranslate().
    StatCard(Glyph glyph, ui_kit::ColorOf iconColor, const QString& name, QWidget* parent)
        : QWidget(parent) {
        setObjectName(name);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 12, 8, 12);
        column->setSpacing(6);
        column->addWidget(new profile_icons::IconView(glyph, 22, std::move(iconColor), this), 0,
                          Qt::AlignHCenter);
        // The interface font draws its figures at one width, so totals do not jitter.
        value_ = new ThemedLabel(QString(), hubPrimary(), AppTheme::font(15, QFont::Bold), this);
        value_->setObjectName(QStringLiteral("statValue"));
        value_->setAlignment(Qt::AlignCenter);
        column->addWidget(value_);
        label_ = new ThemedLabel(QString(), hubSecondary(), AppTheme::font(11), this);
        label_->setObjectName(QStringLiteral("statLabel"));
        label_->setAlignment(Qt::AlignCenter);
        label_->setWordWrap(true);
        column->addWidget(label_);
    }
    // Takes the colour as a function of the palette, so a caller can pass one that depends on the
    // theme or, through fixedColor, one that does not.
    void setValue(const QString& text, ui_kit::ColorOf color) {
        value_->setText(text);
        value_->setColor(std::move(color));
    }
    void setLabel(const QString& text) { label_->setText(text); }
    QString value() const { return value_->text(); }
    // Reads the colour back from the label's palette, so it reports what is actually applied and
    // not what was last asked for.
    QColor valueColor() const { return value_->palette().color(QPalette::WindowText); }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(c.border, 0.6), 1));
        p.setBrush(c.cardBackground);
        // The half-unit inset centres the one-unit outline on pixel middles, which keeps it sharp
        // and inside the widget; without it the outer half would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    ThemedLabel* value_;
    ThemedLabel* label_;
};

// A row of a menu group: a tinted icon tile, the title, the badge when given and, for a row
// with an action, a chevron. A row without one is dimmed and takes no taps.
class MenuRow : public QAbstractButton {
public:
    // Whether the row is actionable is settled here for good: it decides the cursor, the mouse
    // handling, the title colour and the chevron, and retranslate() later uses it to choose which
    // rows get the "coming soon" badge.
    MenuRow(const QString& name, Glyph glyph, QColor tint, bool actionable, QWidget* parent)
        : QAbstractButton(parent)
        , actionable_(actionable) {
        setObjectName(QStringLiteral("row_") + name);
        setFixedHeight(56);
        setFocusPolicy(Qt::NoFocus);
        // QAbstractButton uses the button roles, and child labels without a role of their own
        // follow their parent. Switching to the window roles makes the labels inside draw with
        // WindowText, the entry their colour is read from.
        setBackgroundRole(QPalette::Window);
        setForegroundRole(QPalette::WindowText);
        // With the attribute set, mouse events pass the row and its children by, so a tap can
        // neither press it nor make it emit clicked().
        if (actionable)
            setCursor(Qt::PointingHandCursor);
        else
            setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, 12, 0);
        row->setSpacing(12);
        auto* tile = new ui_kit::Box(fixedColor(withOpacity(tint, 0.15)),
                                     fixedColor(Qt::transparent), 10, this);
        tile->setFixedSize(34, 34);
        // Lets a press on the icon tile through to the row, so that the whole row reacts as one
        // button.
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* tileLayout = new QHBoxLayout(tile);
        tileLayout->setContentsMargins(0, 0, 0, 0);
        tileLayout->addWidget(new profile_icons::IconView(glyph, 18, fixedColor(tint), tile), 0,
                              Qt::AlignCenter);
        row->addWidget(tile);
        title_ = new ThemedLabel(
            QString(),
            actionable ? hubPrimary()
                       : [](const AppColors& c) { return withOpacity(c.textSecondary, 0.8); },
            AppTheme::font(15, QFont::Medium), this);
        title_->setObjectName(QStringLiteral("rowTitle"));
        // The stretch goes to the title, which pushes the badge and the chevron to the far end.
        row->addWidget(title_, 1);
        badge_ =
            new ThemedLabel(QString(), hubSecondary(), AppTheme::font(12, QFont::DemiBold), this);
        badge_->setObjectName(QStringLiteral("rowBadge"));
        // Stays hidden, and so takes no room in the layout, until setBadge() is given some text.
        badge_->hide();
        row->addWidget(badge_);
        if (actionable) {
            auto* chevron = new profile_icons::IconView(Glyph::chevron, 16, hubSecondary(), this);
            chevron->setObjectName(QStringLiteral("rowChevron"));
            row->addWidget(chevron);
        }
    }
    void setTitle(const QString& title) { title_->setText(title); }
    // An empty text hides the badge again. The colour is fixed and does not follow the theme.
    void setBadge(const QString& text, QColor color) {
        badge_->setText(text);
        badge_->setColor(fixedColor(color));
        badge_->setVisible(!text.isEmpty());
    }
    bool isActionable() const { return actionable_; }

protected:
    // Paints nothing but the pressed state; the background seen behind the row is that of the
    // surrounding GroupCard.
    void paintEvent(QPaintEvent*) override {
        if (isDown())
            QPainter(this).fillRect(rect(), withOpacity(AppColors::current().textPrimary, 0.05));
    }

private:
    bool actionable_;
    ThemedLabel* title_;
    ThemedLabel* badge_;
};

// The card around a menu group, its rows separated by thin dividers.
class GroupCard : public QWidget {
public:
    // Takes over rows that were created under another parent: they are reparented to the card and
    // live as long as it does. A divider precedes each row but the first, so five rows get four
    // lines.
    GroupCard(const std::vector<QWidget*>& rows, QWidget* parent)
        : QWidget(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 2, 0, 2);
        column->setSpacing(0);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i > 0) {
                auto* line = new ui_kit::Box(
                    [](const AppColors& c) { return withOpacity(c.border, 0.5); },
                    [](const AppColors& c) { return withOpacity(c.border, 0.5); }, 0, this);
                line->setFixedHeight(1);
                column->addWidget(line);
            }
            rows[i]->setParent(this);
            column->addWidget(rows[i]);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(c.border, 0.6), 1));
        p.setBrush(c.cardBackground);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

// One of the two buttons of the last row: icon and label in its colour on a tint of it.
class ActionButton : public QAbstractButton {
public:
    // The tint is the opacity of the outline alone; the fill has its own fixed opacities for the
    // resting and the pressed state.
    ActionButton(const QString& name, Glyph glyph, ui_kit::ColorOf color, qreal tint,
                 QWidget* parent)
        : QAbstractButton(parent)
        , glyph_(glyph)
        , color_(std::move(color))
        , tint_(tint) {
        setObjectName(name);
        setFixedHeight(50);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // The button paints its icon and text itself, with no themed child to follow a change of
        // theme, so it has to ask for the repaint.
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }
    // QAbstractButton supplies no useful size of its own. The width is just a starting point,
    // since the expanding policy lets the two buttons share the row.
    QSize sizeHint() const override { return {150, 50}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor color = color_(AppColors::current());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(color, tint_), 1));
        p.setBrush(withOpacity(color, isDown() ? 0.16 : 0.08));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        const QFont font = AppTheme::font(15, QFont::DemiBold);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text());
        // Icon, gap and text are centred as one block. With a width of 150 and a text of 60 the
        // block is 88 wide and starts at 31: the icon takes 31 to 51 and the text begins at 59.
        // Right to left, the text begins at 31 and the icon at 31 + 60 + 8 = 99.
        const qreal total = 20 + 8 + textWidth;
        const qreal x = (width() - total) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF icon(rtl ? x + textWidth + 8 : x, height() / 2.0 - 10, 20, 20);
        profile_icons::paintGlyph(p, glyph_, icon, color);
        p.setFont(font);
        p.setPen(color);
        // The rectangle is one unit wider than the measured text, which leaves slack for rounding.
        p.drawText(QRectF(rtl ? x : x + 28, 0, textWidth + 1, height()), Qt::AlignCenter, text());
    }

private:
    Glyph glyph_;
    ui_kit::ColorOf color_;
    qreal tint_;
};

// The header's settings button: a square with the gear, white on the dark header.
class HeaderSettingsButton : public QAbstractButton {
public:
    explicit HeaderSettingsButton(QWidget* parent)
        : QAbstractButton(parent) {
        setObjectName(QStringLiteral("headerSettingsButton"));
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // All colours here are fixed shades of white, so unlike ActionButton this button needs no
        // repaint when the theme changes.
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.setBrush(QColor(255, 255, 255, isDown() ? 40 : 22));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        profile_icons::paintGlyph(p, Glyph::settings, QRectF(10, 10, 20, 20), Qt::white);
    }
};

} // namespace profile_hub

using namespace profile_hub;

// Works in a fixed order: build the widgets, set their texts, show the default slides and request
// the real ones, then subscribe to the providers. Anything that writes to a card, row or label
// must come after the code that creates it.
ProfileScreen::ProfileScreen(QWidget* parent)
    : QWidget(parent)
    , images_(new PromoImageLoader(this)) {
    setObjectName(QStringLiteral("profilePage"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(0);

    column->addWidget(buildUserHeader(content));
    column->addSpacing(16);
    // The slider box carries its 16 units of space inside its own lower margin. When it is hidden
    // for lack of slides that space goes too, leaving the single gap under the header.
    column->addWidget(buildSlider(content));
    column->addWidget(quickStatsRow(content));

    // Adds a group heading with its spacing and records it with its translation key. The label is
    // created empty; retranslate() gives it its text now and after each change of language.
    const auto caption = [&](const char* key) {
        auto* label =
            new ThemedLabel(QString(), hubSecondary(), AppTheme::font(12, QFont::Bold), content);
        label->setContentsMargins(4, 0, 4, 0);
        translatedCaptions_.emplace_back(label, key);
        column->addSpacing(20);
        column->addWidget(label, 0, Qt::AlignLeading);
        column->addSpacing(8);
    };
    // Creates a menu row and records it with its key. An empty action makes the row inactive, and
    // a null key tells retranslate() to leave the title alone. The content widget is a passing
    // parent, since GroupCard takes the row over.
    const auto row = [&](const char* name, Glyph glyph, QColor tint, const char* key,
                         std::function<void()> action) {
        auto* r = new MenuRow(QString::fromLatin1(name), glyph, tint, bool(action), content);
        if (action)
            connect(r, &QAbstractButton::clicked, this, [action] { action(); });
        translatedRows_.emplace_back(r, key);
        return r;
    };
    const QColor accentTint = QColor::fromRgba(0xFF7C5CFF);
    const QColor green = QColor::fromRgba(0xFF00E676);
    const QColor blue = QColor::fromRgba(0xFF2196F3);

    caption("account");
    // Kept in a member because showUser() writes the verification status into this row's badge.
    kycRow_ = row("verification", Glyph::shieldCheck, green, "verification",
                  [this] { pushPage(new KycVerificationScreen); });
    column->addWidget(
        new GroupCard({kycRow_,
                       row("wallet", Glyph::wallet, accentTint, "wallet_assets",
                           [this] { pushPage(new WalletScreen); }),
                       row("withdrawal_addresses", Glyph::shield, blue, "withdrawal_addresses",
                           [this] { pushPage(new WithdrawalAddressesScreen); }),
                       row("referral", Glyph::people, QColor::fromRgba(0xFFFF9800),
                           "referral_program", [this] { pushPage(new ReferralProgramScreen); }),
                       row("partner", Glyph::handshake, QColor::fromRgba(0xFF00BCD4), nullptr,
                           [this] { pushPage(new IbPartnerScreen); })},
                      content));

    caption("features");
    // The empty braces stand for an empty std::function, which turns these two into dimmed rows
    // with no chevron and no connection.
    auto* copyRow = row("copy_trading", Glyph::copyAll, QColor::fromRgba(0xFF9E9E9E), nullptr, {});
    auto* analyticsRow =
        row("analytics", Glyph::barChart, QColor::fromRgba(0xFF9E9E9E), nullptr, {});
    column->addWidget(new GroupCard({copyRow, analyticsRow,
                                     row("rewards", Glyph::giftCard, QColor::fromRgba(0xFFFFD700),
                                         nullptr, [this] { pushPage(new RewardsScreen); })},
                                    content));

    caption("support");
    column->addWidget(new GroupCard(
        {row("help_center", Glyph::headset, blue, "help_center", [this] { showHelpCenter(); }),
         row("live_chat", Glyph::chatBubble, green, "live_chat", [this] { openLiveChat(); }),
         row("legal", Glyph::document, QColor::fromRgba(0xFF9E9E9E), "legal_documents",
             [this] { showLegalDocs(); })},
        content));
    // The fixed English titles.
    for (const auto& [r, key] : translatedRows_) {
        // Rows are recognised by the object name, which MenuRow builds as "row_" plus the name
        // passed above. Renaming one of these rows means changing it here as well, or its title
        // stays empty.
        const QString name = r->objectName();
        if (name == QLatin1String("row_partner"))
            r->setTitle(QStringLiteral("IB Partner"));
        else if (name == QLatin1String("row_copy_trading"))
            r->setTitle(QStringLiteral("Copy Trading"));
        else if (name == QLatin1String("row_analytics"))
            r->setTitle(QStringLiteral("Analytics"));
        else if (name == QLatin1String("row_rewards"))
            r->setTitle(QStringLiteral("Rewards"));
    }

    column->addSpacing(20);
    auto* actions = new QHBoxLayout();
    actions->setSpacing(12);
    settingsButton_ = new ActionButton(
        QStringLiteral("settingsButton"), Glyph::settings,
        [](const AppColors& c) { return c.textPrimary; }, 0.25, content);
    connect(settingsButton_, &QAbstractButton::clicked, this,
            [this] { pushPage(new SettingsScreen); });
    logoutButton_ = new ActionButton(
        QStringLiteral("logoutButton"), Glyph::logout,
        [](const AppColors& c) { return c.negative; }, 0.4, content);
    connect(logoutButton_, &QAbstractButton::clicked, this, [this] { logout(); });
    actions->addWidget(settingsButton_);
    actions->addWidget(logoutButton_);
    column->addLayout(actions);
    // Takes up any height left over, so that on a tall window the groups stay at the top and are
    // not spread out.
    column->addStretch(1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(ui_kit::scroller(content, this));

    // Needs the captions, rows, cards and buttons to exist, so it has to stay below all the
    // building code.
    retranslate();

    // The default slides go up before the request is sent and remain if the reply fails or holds
    // nothing usable.
    slides_ = defaultSlides();
    rebuildSlides();
    loadPromotions();
    state::PollClock::current().every(this, slideInterval, [this] { advanceSlide(); });

    // Without a provider scope the page still has to show something: an empty user record and the
    // wallet placeholders.
    if (state::ProviderScope::hasCurrent()) {
        auto& scope = state::ProviderScope::current();
        scope.watch(authProvider, this, [this](const AuthState& auth) { showUser(auth.dbUser); });
        // The value handed to the callback is ignored because showWallet() reads the provider
        // itself, which lets the branch without a scope call the same method.
        scope.watch(walletDataProvider, this,
                    [this](const state::AsyncValue<WalletDataRecord>&) { showWallet(); });
    } else {
        showUser(std::nullopt);
        showWallet();
    }
}

ProfileScreen::~ProfileScreen() = default;

// Creates the labels empty; showUser() fills them in.
QWidget* ProfileScreen::buildUserHeader(QWidget* parent) {
    auto* card = new ui_kit::GradientHeaderCard(parent, 20);
    card->setObjectName(QStringLiteral("userHeader"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(20, 18, 16, 18);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    nameLabel_ = new QLabel(card);
    nameLabel_->setObjectName(QStringLiteral("profileName"));
    // The name comes from the user's record. Left to itself QLabel guesses the format and could
    // interpret markup in it, so plain text is set for the name and the address alike.
    nameLabel_->setTextFormat(Qt::PlainText);
    nameLabel_->setFont(AppTheme::font(20, QFont::Bold));
    QPalette white = nameLabel_->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    nameLabel_->setPalette(white);
    texts->addWidget(nameLabel_);
    emailLabel_ = new QLabel(card);
    emailLabel_->setObjectName(QStringLiteral("profileEmail"));
    emailLabel_->setTextFormat(Qt::PlainText);
    emailLabel_->setFont(AppTheme::font(13));
    QPalette faded = emailLabel_->palette();
    faded.setColor(QPalette::WindowText, QColor(255, 255, 255, 128));
    emailLabel_->setPalette(faded);
    texts->addWidget(emailLabel_);
    row->addLayout(texts, 1);
    auto* settings = new HeaderSettingsButton(card);
    connect(settings, &QAbstractButton::clicked, this, [this] { pushPage(new SettingsScreen); });
    row->addWidget(settings, 0, Qt::AlignVCenter);
    return card;
}

// Creates the box with the indicators alone. The pager is missing until rebuildSlides() inserts it
// above them, as it is replaced whenever the slides change.
QWidget* ProfileScreen::buildSlider(QWidget* parent) {
    sliderBox_ = new QWidget(parent);
    sliderBox_->setObjectName(QStringLiteral("promoSlider"));
    auto* column = new QVBoxLayout(sliderBox_);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(10);
    indicators_ = new SlideIndicators(sliderBox_);
    indicators_->setObjectName(QStringLiteral("slideIndicators"));
    column->addWidget(indicators_);
    return sliderBox_;
}

// Replaces the pager to match slides_, which the caller must have set beforehand. The position
// goes back to the first slide in both currentSlide_ and the indicators, so neither can point past
// the end of a shorter list. An empty list hides the whole box and leaves pager_ null.
void ProfileScreen::rebuildSlides() {
    delete pager_;
    pager_ = nullptr;
    currentSlide_ = 0;
    indicators_->setCount(int(slides_.size()));
    sliderBox_->setVisible(!slides_.isEmpty());
    if (slides_.isEmpty())
        return;
    pager_ = new PageView(sliderBox_);
    pager_->setObjectName(QStringLiteral("promoPager"));
    pager_->setFixedHeight(170);
    pager_->setLayoutDirection(Qt::LeftToRight);
    for (int i = 0; i < slides_.size(); ++i) {
        auto* card = new SlideCard(slides_[i], nullptr);
        card->setObjectName(QStringLiteral("slide_%1").arg(i));
        pager_->addPage(card);
        // The link is copied into the handler, which therefore does not depend on slides_ once
        // that list is replaced.
        const QString link = slides_[i].link;
        connect(card, &QAbstractButton::clicked, this, [this, link] { openSlideLink(link); });
        const QString address = slides_[i].imageUrl;
        if (!address.isEmpty()) {
            // The picture may arrive after another rebuild has removed this card; the QPointer is
            // then null and the image is dropped. A null image is ignored as well, so the card
            // keeps its gradient.
            QPointer<SlideCard> target(card);
            images_->fetch(address, card, [target](QImage image) {
                if (target && !image.isNull())
                    target->setPicture(std::move(image));
            });
        }
    }
    // Position 0 puts the pager above the indicators, which are already in the layout.
    static_cast<QVBoxLayout*>(sliderBox_->layout())->insertWidget(0, pager_);
    // The page reported by the pager becomes the current one, so the next timed advance continues
    // from there instead of from the last automatic step.
    connect(pager_, &PageView::pageChanged, this, [this](int index) {
        currentSlide_ = index;
        indicators_->setCurrent(index);
    });
}

// Gives a null image if there is no pager, if the page is no SlideCard or if its picture has not
// loaded. The dynamic_cast is needed because SlideCard has no Q_OBJECT, without which qobject_cast
// cannot identify it.
QImage ProfileScreen::slidePicture(int index) const {
    auto* card = pager_ ? qobject_cast<QWidget*>(pager_->page(index)) : nullptr;
    auto* slide = dynamic_cast<SlideCard*>(card);
    return slide ? slide->picture() : QImage();
}

int ProfileScreen::picturesInFlight() const {
    return images_->inFlight();
}

// Runs on each tick of the poll clock. The remainder wraps the index: with three slides, 2 becomes
// 3 % 3 = 0. The empty check also guards against a division by zero. The indicators are not
// touched here; they follow when the pager reports the page.
void ProfileScreen::advanceSlide() {
    if (slides_.isEmpty())
        return;
    currentSlide_ = (currentSlide_ + 1) % int(slides_.size());
    if (pager_)
        pager_->animateToPage(currentSlide_, slideAnimation);
}

// An address must pass each check in turn, and one that fails is dropped silently, without a
// message to the user.
void ProfileScreen::openSlideLink(const QString& link) {
    if (link.isEmpty() || !isOpenablePromotionLink(link) || !platform::canOpenExternalUrl(link))
        return;
    platform::openExternalUrl(link);
}

// Started from the constructor with nobody awaiting it. Each early return leaves the slides
// already on show in place.
QCoro::Task<> ProfileScreen::loadPromotions() {
    QPointer<ProfileScreen> self(this);
    try {
        const QJsonObject reply = co_await ApiService::instance().getPromotions();
        // The page may have been destroyed while the request was under way, so no member may be
        // used before this check.
        if (!self)
            co_return;
        const QJsonValue data = reply.value(QLatin1String("data"));
        // A missing or differently typed "data" field becomes an empty list and is treated like a
        // reply without promotions.
        const QJsonArray list = data.isArray() ? data.toArray() : QJsonArray();
        if (list.isEmpty())
            co_return;
        std::optional<QList<PromoSlide>> slides = slidesFrom(list);
        if (!slides || slides->isEmpty())
            co_return;
        slides_ = std::move(*slides);
        rebuildSlides();
    } catch (const std::exception& e) {
        // As the task is not awaited, an exception leaving it would reach nobody; it ends here as
        // a log line. The second handler covers types not derived from std::exception.
        qWarning().noquote() << "[profile_screen] promotions:" << e.what();
    } catch (...) {
        qWarning().noquote() << "[profile_screen] promotions failed";
    }
}

QWidget* ProfileScreen::quickStatsRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    totalCard_ = new StatCard(
        Glyph::wallet, [](const AppColors& c) { return c.positive; },
        QStringLiteral("statTotalAssets"), row);
    accountsCard_ = new StatCard(
        Glyph::layers, [](const AppColors& c) { return c.info; }, QStringLiteral("statAccounts"),
        row);
    kycCard_ = new StatCard(
        Glyph::verified, [](const AppColors& c) { return c.accent; },
        QStringLiteral("statVerification"), row);
    // Equal stretch factors divide the width evenly among the cards, whatever the length of their
    // texts.
    for (StatCard* card : {totalCard_, accountsCard_, kycCard_})
        layout->addWidget(card, 1);
    return row;
}

// No user is treated as an empty record, so the name and the status are still derived by the same
// functions and old values are overwritten. An email that is absent or not a string hides its
// label. The verification status goes to two places, the statistics card and the menu row, with
// the same text and colour.
void ProfileScreen::showUser(const std::optional<QJsonObject>& user) {
    const QJsonObject record = user.value_or(QJsonObject());
    nameLabel_->setText(displayName(record));
    const QJsonValue email = record.value(QLatin1String("email"));
    const QString address = email.isString() ? email.toString() : QString();
    emailLabel_->setText(address);
    emailLabel_->setVisible(!address.isEmpty());
    const KycStatus status = kycStatusOf(record);
    kycCard_->setValue(status.label, fixedColor(status.color));
    kycRow_->setBadge(status.label, status.color);
}

// Leaves stats unset while the wallet is loading or no scope exists, which shows "..." in both
// cards. A value, when present, takes precedence over an error; an error alone gives default
// statistics in place of an endless placeholder.
void ProfileScreen::showWallet() {
    std::optional<QuickStats> stats;
    if (state::ProviderScope::hasCurrent()) {
        const auto value = state::ProviderScope::current().read(walletDataProvider);
        if (value.hasValue())
            stats = quickStatsOf(value.value().accounts());
        else if (value.hasError())
            stats = QuickStats();
    }
    if (!stats) {
        totalCard_->setValue(QStringLiteral("..."), hubPrimary());
        accountsCard_->setValue(QStringLiteral("..."), [](const AppColors& c) { return c.info; });
        return;
    }
    const double total = stats->total;
    // The total is captured by value because the colour function is kept by the card after this
    // method returns. An amount above zero takes the positive colour; zero or less takes the
    // primary text colour.
    totalCard_->setValue(totalText(total), [total](const AppColors& c) {
        return total > 0 ? c.positive : c.textPrimary;
    });
    accountsCard_->setValue(QString::number(stats->accounts),
                            [](const AppColors& c) { return c.info; });
}

// Called once from the constructor and again for each language change. It sets texts alone, so it
// can be repeated freely. Rows with a null key keep the titles the constructor gave them.
void ProfileScreen::retranslate() {
    for (const auto& [label, key] : translatedCaptions_)
        label->setText(i18n::tr(key));
    for (const auto& [row, key] : translatedRows_) {
        if (key)
            row->setTitle(i18n::tr(key));
    }
    const QString soon = i18n::tr("coming_soon");
    for (const auto& [row, key] : translatedRows_) {
        // Inactive rows get the badge here; a row with an action keeps whatever badge it has,
        // which for the verification row is the status set by showUser().
        if (!row->isActionable())
            row->setBadge(soon, QColor::fromRgba(0xFFFFC107));
    }
    totalCard_->setLabel(i18n::tr("total_assets"));
    accountsCard_->setLabel(i18n::tr("accounts"));
    kycCard_->setLabel(i18n::tr("verification"));
    settingsButton_->setText(i18n::tr("settings"));
    logoutButton_->setText(i18n::tr("log_out"));
}

// Qt sends this event when a translator is installed or removed, and the page refreshes its texts
// in place without being rebuilt.
void ProfileScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ProfileScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::current().pageBackground);
}

// Takes ownership of the page: it goes to the navigator or, if there is none above this widget, is
// deleted, since a page created without a parent would otherwise leak. Callers must not use the
// pointer afterwards.
void ProfileScreen::pushPage(QWidget* page) {
    if (Navigator* nav = Navigator::of(this)) {
        nav->push(page);
        return;
    }
    delete page;
}

// Unregisters push first, while the session still stands, then signs out. The flag turns away
// further taps while the first is waiting.
QCoro::Task<> ProfileScreen::logout() {
    if (loggingOut_)
        co_return;
    loggingOut_ = true;
    QPointer<ProfileScreen> self(this);
    platform::haptics::mediumImpact();
    try {
        // A failure here is logged and goes no further, so being unable to unregister does not
        // keep the user signed in.
        co_await PushService::instance().unregister();
    } catch (...) {
        qWarning().noquote() << "[profile_screen] push unregistration failed";
    }
    // The application root shows the sign-in page once the session is signed out.
    if (state::ProviderScope::hasCurrent()) {
        // Uses the scope and no member of the page, so signing out goes ahead even if the page
        // disappeared during the wait. The task is started and not awaited.
        auto task = state::ProviderScope::current().notifier(authProvider).logout();
        Q_UNUSED(task);
    }
    // The flag lives in the page, so it may be reset only if the page still exists.
    if (self)
        loggingOut_ = false;
}
