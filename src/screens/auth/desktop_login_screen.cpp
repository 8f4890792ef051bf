/*
 * Shows the desktop sign-in page. Two bodies lie in a stacked layout, a brand panel beside the
 * form for wide windows and a single column for narrow ones, and one form widget is moved between
 * them as the width changes. A click or Return goes through startSubmit, which drops repeats, to
 * the submit coroutine, which checks the inputs, awaits the auth notifier and reports a failure in
 * a notice. The provider's loading flag comes back through a watch and drives the button. The
 * constructor has to build the form and both holders before the first applyLayout, which puts the
 * form in place.
 */
#include "screens/auth/desktop_login_screen.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/navigator.h"
#include "platform/haptics.h"
#include "platform/preferences.h"
#include "providers/auth_provider.h"
#include "screens/auth/auth_kit.h"
#include "screens/auth/forgot_password_screen.h"
#include "widgets/reading_order.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

using Glyph = line_icons::Glyph;
using ui_kit::Box;
using ui_kit::ColorOf;
using ui_kit::IconView;

// The brand panel keeps its dark gradient in both themes, so what stands on it takes the dark
// set's colours; the theme's own text colour would all but vanish there in the light theme.
ColorOf onDarkPanel(ColorOf colorOf) {
    // The returned callback ignores the colours it is handed and calls the wrapped one with the
    // dark set, so existing theme callbacks work on the panel unchanged.
    return [colorOf = std::move(colorOf)](const AppColors&) { return colorOf(AppColors::dark()); };
}

// Compared with the page's own width: 880 gives the split layout, 879 the single column.
constexpr int wideLayoutMinWidth = 880;

const QString rememberSessionKey = QStringLiteral("desktop_remember_session");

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
        // Stored as the widget's font, because linePitch() and layOut() both read it back through
        // font().
        setFont(font);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QString text() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return qCeil(layOut(width, nullptr)); }
    QSize sizeHint() const override {
        // The one-line width, plus 1 px against rounding, is capped at 320. A text of 500 px asks
        // for 320 and the height it has once wrapped there.
        const int width = qMin(fontMetrics().horizontalAdvance(text_) + 1, 320);
        return QSize(width, heightForWidth(width));
    }
    // Only one line high: a layout learns the real height of the wrapped text from
    // heightForWidth().
    QSize minimumSizeHint() const override { return QSize(40, linePitch()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The layout carries no formats of its own, so the painter's pen colours the text. Looking
        // the colour up here makes a repaint enough after a theme change.
        p.setPen(color_(AppColors::current()));
        layOut(width(), &p);
    }

private:
    // 12 px at 1.45 is 17.4 and gives a pitch of 17. The font has to be sized in pixels, as
    // pixelSize() is -1 for one sized in points.
    int linePitch() const { return qRound(font().pixelSize() * lineHeight_); }

    // Lays the text out at `width`; draws it when given a painter. Returns the height.
    qreal layOut(int width, QPainter* painter) const {
        QTextLayout layout(text_, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // The page's texts are English, each line one left-to-right run; on a right-to-left
        // page the lines start at its reading start, beside the icon that leads them.
        option.setTextDirection(Qt::LeftToRight);
        // The text direction is fixed to left-to-right above, so the layout would start at the
        // left edge on either kind of page; the right edge has to be asked for.
        if (layoutDirection() == Qt::RightToLeft)
            option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        layout.setTextOption(option);
        const qreal y = ui_kit::layOutLines(layout, width, linePitch());
        if (painter)
            layout.draw(painter, QPointF(0, 0));
        return y;
    }

    QString text_;
    ColorOf color_;
    qreal lineHeight_;
};

// An icon beside a paragraph, inside a box.
QWidget* iconNote(Glyph glyph, int iconSize, ColorOf iconColor, const QString& text,
                  ColorOf textColor, const QFont& font, qreal lineHeight, ColorOf fill,
                  ColorOf border, qreal radius, int inset, QWidget* parent) {
    auto* box = new Box(std::move(fill), std::move(border), radius, parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(10);
    // Aligned to the top, so the icon stays beside the first line when the text wraps.
    row->addWidget(new IconView(glyph, iconSize, std::move(iconColor), box), 0, Qt::AlignTop);
    // The stretch gives the paragraph all the width the icon leaves, and that is the width it
    // wraps at.
    row->addWidget(new Paragraph(text, std::move(textColor), font, lineHeight, box), 1);
    return box;
}

// ---------------------------------------------------------------------------------------------
// Brand.

// The logo tile of the brand header, plain on its edge and with a deeper shadow than the phone
// pages' one.
QWidget* logoTile(bool compact, QWidget* parent) {
    // Only the edge and the shadow are set here. The compact form then changes size, radius and
    // inset and keeps this shadow; the large one keeps the defaults of Look for those three.
    ui_kit::LogoTile::Look look{
        .outlined = false, .shadowOpacity = 0.4, .shadowOffset = 6, .shadowBlur = 18};
    if (compact) {
        look.size = 56;
        look.radius = 14;
        look.inset = 10;
    }
    return new ui_kit::LogoTile(look, parent);
}

QWidget* brandHeader(bool compact, QWidget* parent, bool onPanel = false) {
    // On the brand panel each colour is bound to the dark set. In the narrow layout the header
    // stands on the page background, so its colours follow the theme.
    const auto colour = [onPanel](ColorOf f) { return onPanel ? onDarkPanel(std::move(f)) : f; };
    auto* header = new QWidget(parent);
    header->setObjectName(compact ? QStringLiteral("compactBrandHeader")
                                  : QStringLiteral("brandHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Room for the tile's shadow is left by the layouts around the header.
    row->addWidget(logoTile(compact, header));
    row->addSpacing(compact ? 12 : 18);
    auto* names = new QVBoxLayout();
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    // With the stretch below the subtitle, this centres the two names vertically beside the tile.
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
    // Takes up the spare width, so the tile and the names stay together at the reading start.
    row->addStretch(1);
    return header;
}

QWidget* featureBullet(Glyph glyph, const QString& text, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* tile = new Box(
        onDarkPanel([](const AppColors& c) { return withOpacity(c.accent, 0.18); }),
        [](const AppColors&) { return QColor(Qt::transparent); }, 6, line);
    tile->setFixedSize(28, 28);
    auto* tileRow = new QHBoxLayout(tile);
    // Margins of 6 px in the 28 px tile leave just the 16 px that the icon needs.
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
        // This stretch and the one at the end share the spare height: the brand header stays at
        // the top while the features and the note are centred in the rest.
        column->addStretch(1);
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
        // The bound is written out, so it has to be changed together with the number of entries in
        // features. The gap goes before every bullet but the first.
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                column->addSpacing(14);
            // The texts hold non-ASCII dots, so they are decoded as UTF-8.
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
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Runs from corner to corner and is built on each paint, so it follows the panel's size.
        QLinearGradient gradient(0, 0, width(), height());
        // Both ends are fixed colours and not theme ones, which is why the widgets on the panel
        // use onDarkPanel(). QColor takes no alpha from a QRgb, so they are opaque.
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
        setCheckable(true);
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        // The box draws no text and its visible label is a separate widget, so assistive tools get
        // the name from here.
        setAccessibleName(QStringLiteral("Remember me"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 3 px inset leaves a 16 px box inside the 22 px click area.
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (!isChecked()) {
            p.setPen(QPen(withOpacity(c.textSecondary, 0.5), 2));
            p.setBrush(Qt::NoBrush);
            // The path is 1 px further in because the 2 px pen is centred on it: the outline ends
            // on the same 16 px edge as the filled box, and ticking does not change the visible
            // size.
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
    // Separate from auth_ui::TextLink, which has no hover state. The two names do not clash, as
    // this file writes out the auth_ui prefix.
    TextLink(const QString& text, QWidget* parent)
        : QAbstractButton(parent) {
        setText(text);
        setFont(AppTheme::font(12, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        // Leaves 8 px on each side of the text, which the hover and pressed fill covers too.
        return QSize(fontMetrics().horizontalAdvance(text()) + 16, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor accent = AppColors::current().accent;
        // The pressed fill wins over the hover one and is twice as strong.
        if (isDown() || underMouse())
            p.fillRect(rect(), withOpacity(accent, isDown() ? 0.12 : 0.06));
        p.setPen(accent);
        p.drawText(rect(), Qt::AlignCenter | ui_kit::leftToRightRun, text());
    }
    // paintEvent() asks underMouse(), so entering and leaving each need a repaint for the fill to
    // appear and go.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

QWidget* caption(const QString& text, QWidget* parent) {
    return new ThemedLabel(
        text, [](const AppColors& c) { return c.textSecondary; },
        AppTheme::font(11, QFont::DemiBold, 0.4), parent);
}

// A scrolling area with a transparent background whose content is one column, centred both
// ways, at most `maxWidth` wide (inset included).
QScrollArea* centredScroller(int maxWidth, QMargins inset, QVBoxLayout** column, QWidget* parent) {
    // Created without a parent and handed to ui_kit::scroller() at the end. The caller fills the
    // page through `column`, which is set to the inner holder's layout, so widgets can still be
    // added after this returns.
    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    auto* holder = new QWidget(content);
    *column = new QVBoxLayout(holder);
    (*column)->setContentsMargins(inset);
    (*column)->setSpacing(0);
    outer->addLayout(ui_kit::centredRow(holder, maxWidth));
    outer->addStretch(1);
    return ui_kit::scroller(content, parent);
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
        auto* row = new QHBoxLayout(field_);
        // The right side gets only 6 px, since the edit's text margin adds 4 more and a suffix
        // button may stand there.
        row->setContentsMargins(12, 0, 6, 0);
        row->setSpacing(10);
        row->addWidget(new IconView(
            glyph, 18, [](const AppColors& c) { return c.textSecondary; }, field_));
        edit_ = new QLineEdit(field_);
        edit_->setFrame(false);
        edit_->setPlaceholderText(hint);
        edit_->setFont(AppTheme::font(13));
        // The 12 px above and below the text give the field its height and keep that area
        // clickable as part of the edit.
        edit_->setTextMargins(0, 12, 4, 12);
        edit_->installEventFilter(this);
        // Installed after edit_ is set, because the filter leads to paintField(), which reads it.
        field_->installEventFilter(this);
        row->addWidget(edit_, 1);
        // An empty slot behind the edit, so a suffix lands at the end of the row whenever
        // setSuffix() is called.
        suffixSlot_ = new QHBoxLayout();
        suffixSlot_->setContentsMargins(0, 0, 0, 0);
        row->addLayout(suffixSlot_);
        column->addWidget(field_);
        message_ = new ThemedLabel(
            QString(), [](const AppColors& c) { return c.negative; }, AppTheme::font(11), this);
        // Begins at the same 12 px as the icon above it.
        message_->setContentsMargins(12, 6, 12, 0);
        message_->setWordWrap(true);
        message_->hide();
        column->addWidget(message_);
        refreshColors();
        connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { refreshColors(); });
    }

    QLineEdit* edit() const { return edit_; }
    QLabel* messageLabel() const { return message_; }

    void setSuffix(QWidget* suffix) { suffixSlot_->addWidget(suffix, 0, Qt::AlignVCenter); }

    // The check's message under the field; empty hides it.
    void setError(const QString& message) {
        // The label's text doubles as the error flag: paintField() tests it for the outline, so
        // the field is repainted along with it.
        message_->setText(message);
        message_->setVisible(!message.isEmpty());
        field_->update();
    }
    QString error() const { return message_->text(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The focus sits on the edit while the outline is drawn on field_, so the change is passed
        // on as a repaint.
        if (watched == edit_ &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            field_->update();
        // Qt permits a painter on field_ here because its own paint event is being delivered. The
        // icon and the edit are children and paint afterwards, on top of the fill.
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
        const bool focused = edit_->hasFocus();
        const bool failed = !message_->text().isEmpty();
        // An error outranks the focus, so a focused field that failed stays negative; the focus is
        // still passed on to paintFieldBox() by itself.
        const QColor outline = failed ? c.negative : (focused ? c.accent : c.border);
        ui_kit::paintFieldBox(p, QRectF(field_->rect()), focused, outline,
                              withOpacity(c.cardBackground, 0.6), 8);
    }

    // Called at the end of the constructor and on each theme change; the box reads its colours
    // while painting and needs only the repaint.
    void refreshColors() {
        ui_kit::styleFieldEdit(edit_, 0.4);
        field_->update();
    }

    // Set before any event can reach the filter: the field's own events arrive while the
    // constructor still builds its children.
    QWidget* field_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QHBoxLayout* suffixSlot_ = nullptr;
    ThemedLabel* message_ = nullptr;
};

// ---------------------------------------------------------------------------------------------

DesktopLoginScreen::DesktopLoginScreen(QWidget* parent)
    : QWidget(parent) {
    // Built first, with the page as its parent for now; applyLayout() below moves it into one of
    // the holders.
    form_ = formCard();

    wideBody_ = new QWidget(this);
    auto* split = new QHBoxLayout(wideBody_);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    // The stretches 5 and 4 split the width: 880 px gives the panel about 489 and the form side
    // about 391, just enough for its 380 px column.
    split->addWidget(new BrandPanel(wideBody_), 5);
    split->addWidget(centredScroller(380, QMargins(32, 32, 32, 32), &wideHolder_, wideBody_), 4);

    narrowBody_ = new QWidget(this);
    auto* narrow = new QVBoxLayout(narrowBody_);
    narrow->setContentsMargins(0, 0, 0, 0);
    // The maximum width includes the inset, so 476 less 28 on each side leaves 420 for the form.
    // The wide column is counted the same way: 380 less 64 leaves 316.
    narrow->addWidget(
        centredScroller(420 + 2 * 28, QMargins(28, 32, 28, 32), &narrowHolder_, narrowBody_));
    // Added before the form is placed, so applyLayout(), which appends, puts the form below the
    // header.
    narrowHolder_->addWidget(brandHeader(true, narrowBody_));
    narrowHolder_->addSpacing(28);

    stack_ = new QStackedLayout(this);
    stack_->addWidget(wideBody_);
    stack_->addWidget(narrowBody_);
    // The page may still have a default width here; resizeEvent() chooses again once the real one
    // is known.
    applyLayout(width() >= wideLayoutMinWidth);

    // setLoading() uses signInButton_, so the watch may start only after formCard() has run.
    state::ProviderScope::current().watch(authProvider, this,
                                          [this](const AuthState& s) { setLoading(s.isLoading); });
    auth_ui::tellSessionEnded(this);
}

// Defined here, where FormInput is a complete type.
DesktopLoginScreen::~DesktopLoginScreen() = default;

// Besides returning the form, it sets email_, password_ and signInButton_, which the other methods
// use without a null check, so it runs once and before them.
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
    // A hint for on-screen keyboards; it rejects no keys, and the text is checked in submit().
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
    // The starting echo mode and the eye's first glyph and name have to match the initial
    // passwordHidden_, since a click flips that flag and derives all three from it.
    passwordEdit->setEchoMode(QLineEdit::Password);
    auto* eye = new ui_kit::IconButton(
        Glyph::eye, 18, 32, [](const AppColors& c) { return c.textSecondary; }, password_);
    eye->setObjectName(QStringLiteral("passwordToggle"));
    eye->setAccessibleName(QStringLiteral("Show password"));
    password_->setSuffix(eye);
    connect(eye, &QAbstractButton::clicked, this, [this, eye, passwordEdit] {
        // The glyph follows the opposite rule to auth_ui::InputField, which shows the crossed eye
        // while the text is hidden.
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
    // Set before the signal is connected, so the initial state does not come back as a user's
    // change.
    remember->setChecked(remember_);
    // Kept in memory only; submit() writes the choice to the preferences.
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

    auto* button = new ui_kit::SpinnerButton({.height = 44,
                                              .radius = 8,
                                              .spinnerSize = 18,
                                              .font = AppTheme::font(14, QFont::Bold, 0.3),
                                              .sizeHint = QSize(200, 44)},
                                             form);
    button->setText(QStringLiteral("Sign in"));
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

    // Return in the e-mail field moves on instead of submitting. With the tab reason QLineEdit
    // selects its content, so an earlier password can be typed over at once.
    connect(email_->edit(), &QLineEdit::returnPressed, this,
            [passwordEdit] { passwordEdit->setFocus(Qt::TabFocusReason); });
    connect(passwordEdit, &QLineEdit::returnPressed, this, [this] {
        // The loading state is shown on the button, but the edit still accepts Return, so the key
        // needs its own check.
        if (!loading_)
            startSubmit();
    });
    return form;
}

void DesktopLoginScreen::applyLayout(bool wide) {
    // layoutChosen_ lets the first call through even when `wide` equals the initial wide_; without
    // it the form might never be placed. Later calls with the same result cost nothing while the
    // window is being dragged.
    if (layoutChosen_ && wide == wide_)
        return;
    layoutChosen_ = true;
    wide_ = wide;
    // The form moves between the two bodies, so what was typed survives a change of width.
    QWidget* focused = focusWidget();
    QVBoxLayout* holder = wide ? wideHolder_ : narrowHolder_;
    // The new parent takes the form out of the old holder's layout, so it is never in both.
    form_->setParent(holder->parentWidget());
    holder->addWidget(form_);
    // Changing a widget's parent hides it, so it has to be shown again.
    form_->show();
    stack_->setCurrentWidget(wide ? wideBody_ : narrowBody_);
    // Moving the form loses the keyboard focus. It is given back only after the new body is the
    // current one, and only if it was inside the form.
    if (focused && form_->isAncestorOf(focused))
        focused->setFocus();
}

void DesktopLoginScreen::resizeEvent(QResizeEvent* event) {
    applyLayout(event->size().width() >= wideLayoutMinWidth);
    QWidget::resizeEvent(event);
}

void DesktopLoginScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The scrolling areas are transparent, so the page colour behind the form comes from here; the
    // brand panel paints over its own part.
    p.fillRect(rect(), AppColors::current().pageBackground);
}

void DesktopLoginScreen::setLoading(bool loading) {
    // The flag serves the Return key's check, the button its spinner.
    loading_ = loading;
    signInButton_->setLoading(loading);
}

void DesktopLoginScreen::startSubmit() {
    // A second press while the first request is out sends nothing.
    if (state::ProviderScope::hasCurrent() &&
        state::ProviderScope::current().read(authProvider).isLoading)
        return;
    // The task is dropped on purpose: a QCoro coroutine starts at once and runs on without its
    // Task object.
    submit();
}

QCoro::Task<> DesktopLoginScreen::submit() {
    // The page can be destroyed while the request is awaited. After that point only this pointer
    // and local copies may be used until the pointer has been tested.
    QPointer<DesktopLoginScreen> self(this);
    try {
        const QString email = email_->edit()->text();
        const QString password = password_->edit()->text();
        // Both checks run, so both messages can show at once.
        const QString emailError = auth_ui::emailError(email);
        // Only an empty password is refused; the 6-character minimum of auth_ui::passwordError()
        // is not applied, so "abc" is sent.
        const QString passwordError =
            password.isEmpty() ? QStringLiteral("Password is required") : QString();
        // Set before the early return, and also when empty, so a corrected field loses its old
        // message.
        email_->setError(emailError);
        password_->setError(passwordError);
        if (!emailError.isEmpty() || !passwordError.isEmpty())
            co_return;

        platform::haptics::lightImpact();
        // Copied now, since the member may be gone when the choice is stored after the wait.
        const bool remember = remember_;
        // Only the e-mail is trimmed: a password is sent exactly as typed, so one that begins
        // or ends with a blank can still be used.
        const QString sentEmail = email.trimmed();
        bool signedIn = false;
        try {
            signedIn = co_await state::ProviderScope::current()
                           .notifier(authProvider)
                           .loginWithEmail(sentEmail, password);
        } catch (...) {
            // An exception counts as a failed sign-in and does not leave the function, so the
            // choice below is still stored and the user still gets a notice.
            signedIn = false;
        }
        // Stored after every attempt that passed the checks, also when this page has gone.
        platform::Preferences::instance().setBool(rememberSessionKey, remember);
        // The page is tested here before anything of it is touched again. A success shows nothing
        // from this method.
        if (signedIn || !self || !state::ProviderScope::hasCurrent())
            co_return;
        // The auth state's own error text is preferred; the general wording stands in when it is
        // empty.
        const QString error = state::ProviderScope::current().read(authProvider).error;
        auth_ui::notify(self, error.isEmpty() ? QStringLiteral("Login failed") : error,
                        AppColors::current().negative);
    } catch (...) {
        // Nothing more to do: the page shows what it had.
    }
}

void DesktopLoginScreen::openPasswordReset() {
    // Without a navigator around the page the link does nothing; the new page is created only once
    // there is one to take it.
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new ForgotPasswordScreen);
}
