/*
 * Builds the widgets that the sign-in, registration and password-reset pages share, and the small
 * helpers they call. InputField stacks a painted box with a line edit over a message label; the
 * text of that label is also its error state, so the results of emailError and passwordError,
 * empty for a pass, can go straight into setError. SpanText measures and paints through one
 * routine, layOut, so its height and its drawing agree. The notices clear the page's snack bar
 * before showing a new one, and tellSessionEnded puts its work off until the event loop runs
 * again. Colours are looked up from the current theme when a widget paints.
 */
#include "screens/auth/auth_kit.h"

#include "app/app_theme.h"
#include "app/navigator.h"
#include "providers/auth_provider.h"
#include "state/provider_scope.h"
#include "widgets/snack_bar.h"
#include "widgets/themed_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <QtMath>

namespace auth_ui {

// ---------------------------------------------------------------------------------------------
// Logo tile

LogoTile::LogoTile(QWidget* parent)
    : ui_kit::LogoTile({.size = 72,
                        .radius = 18,
                        .inset = 14,
                        .outlined = true,
                        .shadowOpacity = 0.3,
                        .shadowOffset = 4,
                        .shadowBlur = 16},
                       parent) {}

// ---------------------------------------------------------------------------------------------
// Inputs

InputField::InputField(std::optional<Glyph> icon, const InputLook& look, QWidget* parent)
    : QWidget(parent)
    , look_(look) {
    // A default QFont is sized in points, so pixelSize() gives -1 and the 14 px theme font steps
    // in. A look's own font has to be set in pixels to be kept.
    if (look_.font.pixelSize() <= 0)
        look_.font = AppTheme::font(14);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    field_ = new QWidget(this);
    row_ = new QHBoxLayout(field_);
    // With an icon the right margin is only 6 px, as the edit's text margin adds another 4;
    // without one, padH stands on both sides.
    row_->setContentsMargins(icon ? 14 : look_.padH, 0, icon ? 6 : look_.padH, 0);
    row_->setSpacing(12);
    // Copied to a local so that the colour callback holds the number itself and no pointer to this
    // input.
    const qreal hintOpacity = look_.hintOpacity;
    if (icon) {
        row_->addWidget(new ui_kit::IconView(
            *icon, 18,
            [hintOpacity](const AppColors& c) { return withOpacity(c.textSecondary, hintOpacity); },
            field_));
    }
    edit_ = new QLineEdit(field_);
    edit_->setFrame(false);
    edit_->setFont(look_.font);
    // The vertical padding lies inside the edit, so a click above or below the text still lands on
    // it.
    edit_->setTextMargins(0, look_.padV, icon ? 4 : 0, look_.padV);
    if (look_.centred)
        edit_->setAlignment(Qt::AlignCenter);
    edit_->installEventFilter(this);
    // Only now: the field's own events reach the filter, which reads edit_.
    field_->installEventFilter(this);
    row_->addWidget(edit_, 1);
    column->addWidget(field_);
    message_ = new ThemedLabel(
        QString(), [](const AppColors& c) { return c.negative; }, AppTheme::font(12), this);
    message_->setObjectName(QStringLiteral("inputMessage"));
    // Set 4 px further out than the box's padding: 12 px with the default padH of 16.
    message_->setContentsMargins(look_.padH - 4, 6, look_.padH - 4, 0);
    message_->setWordWrap(true);
    message_->hide();
    column->addWidget(message_);
    refreshColors();
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { refreshColors(); });
}

void InputField::setHint(const QString& hint) {
    edit_->setPlaceholderText(hint);
}

// The order of calls shows: after makePassword() the narrow right margin stays, because the eye is
// already in the row; before it, the margin becomes 12 and a later eye is placed after this
// widget.
void InputField::setTrailing(QWidget* trailing) {
    row_->addWidget(trailing, 0, Qt::AlignVCenter);
    if (!eye_)
        row_->setContentsMargins(row_->contentsMargins().left(), 0, 12, 0);
}

// Call it once per input: each call adds another eye to the row, and eye_ keeps only the last one.
void InputField::makePassword() {
    hidden_ = true;
    edit_->setEchoMode(QLineEdit::Password);
    const qreal opacity = look_.hintOpacity;
    auto* eye = new ui_kit::IconButton(
        Glyph::eyeCrossed, 18, 36,
        [opacity](const AppColors& c) { return withOpacity(c.textSecondary, opacity); }, field_);
    eye->setObjectName(QStringLiteral("eyeButton"));
    eye->setAccessibleName(QStringLiteral("Show password"));
    eye_ = eye;
    row_->addWidget(eye, 0, Qt::AlignVCenter);
    connect(eye, &QAbstractButton::clicked, this, [this, eye] {
        // The flag flips first and the echo mode, glyph and name all follow from it, so they stay
        // in step. The name tells what the next click does, while the glyph shows the present
        // state.
        hidden_ = !hidden_;
        edit_->setEchoMode(hidden_ ? QLineEdit::Password : QLineEdit::Normal);
        eye->setGlyph(hidden_ ? Glyph::eyeCrossed : Glyph::eye);
        eye->setAccessibleName(hidden_ ? QStringLiteral("Show password")
                                       : QStringLiteral("Hide password"));
    });
}

void InputField::setError(const QString& message) {
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    // The outline belongs to field_ and not to the label, so a changed message needs this repaint
    // to turn the box red or back.
    field_->update();
}

QString InputField::error() const {
    return message_->text();
}

bool InputField::eventFilter(QObject* watched, QEvent* event) {
    // The edit has the focus but field_ draws the outline, so each focus change has to be passed
    // on as a repaint.
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        field_->update();
    // Qt allows painting on a widget while its paint event is being delivered, which is the case
    // here. The plain QWidget draws nothing over it afterwards, and the icon and the edit paint
    // later, on top.
    if (watched == field_ && event->type() == QEvent::Paint)
        paintField();
    return QWidget::eventFilter(watched, event);
}

// Filled, with a 1 px outline: the input border colour, accent at 50 % while focused, negative at
// 50 % while the input shows a message.
void InputField::paintField() {
    const AppColors& c = AppColors::current();
    QPainter p(field_);
    const bool focused = edit_->hasFocus();
    const bool failed = !message_->text().isEmpty();
    QColor outline = c.inputBorder;
    // The message wins over the focus: a focused input that failed its check keeps the negative
    // outline.
    if (failed)
        outline = withOpacity(c.negative, 0.5);
    else if (focused)
        outline = withOpacity(c.accent, 0.5);
    ui_kit::paintFieldBox(p, QRectF(field_->rect()), focused, outline, c.inputFill, look_.radius);
}

// Runs at the end of the constructor and after each theme change. The box needs only a repaint,
// since paintField() reads the colours afresh.
void InputField::refreshColors() {
    ui_kit::styleFieldEdit(edit_, look_.hintOpacity);
    field_->update();
}

QWidget* optionalPill(QWidget* parent) {
    class Pill : public QWidget {
    public:
        explicit Pill(QWidget* parent)
            : QWidget(parent) {
            setFont(AppTheme::font(10, QFont::DemiBold));
            // Clicks pass through the pill to the widget beneath it.
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        QSize sizeHint() const override {
            // Leaves 7 px on the left and right of the text and 3 px above and below; the radius
            // and font are fixed, so the pill never needs another size.
            return QSize(fontMetrics().horizontalAdvance(QStringLiteral("Optional")) + 14,
                         fontMetrics().height() + 6);
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            const AppColors& c = AppColors::current();
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(c.textSecondary, 0.12));
            p.drawRoundedRect(QRectF(rect()), 6, 6);
            p.setPen(withOpacity(c.textSecondary, 0.75));
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Optional"));
        }
    };
    auto* pill = new Pill(parent);
    pill->setObjectName(QStringLiteral("optionalPill"));
    return pill;
}

// ---------------------------------------------------------------------------------------------
// Buttons

ActionButton::ActionButton(QWidget* parent)
    : ui_kit::SpinnerButton({.height = 50,
                             .radius = 12,
                             .spinnerSize = 20,
                             .font = AppTheme::font(15, QFont::Bold),
                             .sizeHint = QSize(240, 50)},
                            parent) {
    // The button fills the width it is given, beyond the 240 px of its hint, but keeps its height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

TextLink::TextLink(const QFont& font, ColorOf color, int minHeight, QWidget* parent)
    : QAbstractButton(parent)
    , color_(std::move(color))
    , minHeight_(minHeight) {
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    // Fixed both ways, so a layout gives the link just its size hint and the empty space beside
    // the text does not react to a tap.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextLink::setColor(ColorOf color) {
    color_ = std::move(color);
    update();
}

QSize TextLink::sizeHint() const {
    // minHeight_ widens the tap area of small type: a text 17 px high with a minimum of 32 gets
    // 32.
    return QSize(fontMetrics().horizontalAdvance(text()) + 2,
                 qMax(minHeight_, fontMetrics().height()));
}

void TextLink::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor color = color_(AppColors::current());
    // The pressed state scales the colour's own opacity, so a link at 0.5 drops to 0.35 instead of
    // jumping to 0.7.
    if (isDown())
        color = withOpacity(color, color.alphaF() * 0.7);
    p.setPen(color);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---------------------------------------------------------------------------------------------
// Styled text runs

SpanText::SpanText(Qt::Alignment alignment, qreal lineHeight, QWidget* parent)
    : QWidget(parent)
    , alignment_(alignment)
    , lineHeight_(lineHeight) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Colours are resolved in layOut() at paint time, so a theme change needs a repaint but no new
    // measuring.
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void SpanText::setSpans(std::vector<Span> spans) {
    spans_ = std::move(spans);
    // New text may wrap to another height, so the layout has to ask again; the repaint covers the
    // case where the size stays the same.
    updateGeometry();
    update();
}

void SpanText::setTappable(bool tappable) {
    tappable_ = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The spans are joined without a separator, so each brings its own blanks. layOut() counts its
// format ranges in this same string.
QString SpanText::text() const {
    QString all;
    for (const Span& s : spans_)
        all += s.text;
    return all;
}

int SpanText::heightForWidth(int width) const {
    return qCeil(layOut(width, nullptr));
}

QSize SpanText::sizeHint() const {
    int width = 0;
    for (const Span& s : spans_)
        width += QFontMetrics(s.font).horizontalAdvance(s.text);
    // The one-line width, plus 1 px against rounding, is capped at 320: a run of 500 px asks for
    // 320 and the height of its wrapped lines.
    width = qMin(width + 1, 320);
    return QSize(width, heightForWidth(width));
}

QSize SpanText::minimumSizeHint() const {
    // One line: a wrapping paragraph asks for its real height through heightForWidth.
    return QSize(40, qCeil(layOut(100000, nullptr)));
}

void SpanText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    layOut(width(), &p);
}

void SpanText::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release and only inside the widget, so a press dragged off the text is dropped.
    if (tappable_ && event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void SpanText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}

// Lays the spans out at `width`; draws them when given a painter. Returns the height.
qreal SpanText::layOut(int width, QPainter* painter) const {
    const QString all = text();
    // Also guards spans_.front() below, which needs at least one span.
    if (all.isEmpty())
        return 0;
    QFont base = spans_.front().font;
    int largest = 0;
    QList<QTextLayout::FormatRange> formats;
    int start = 0;
    const AppColors& colors = AppColors::current();
    for (const Span& s : spans_) {
        largest = qMax(largest, s.font.pixelSize());
        QTextLayout::FormatRange range;
        // Ranges follow one another in the joined text: spans of 7 and 5 characters give start 0,
        // length 7 and start 7, length 5.
        range.start = start;
        range.length = int(s.text.size());
        range.format.setFont(s.font);
        range.format.setForeground(s.color(colors));
        formats << range;
        start += int(s.text.size());
    }
    QTextLayout layout(all, base);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    // AlignLeft stands for the reading start here: on a right-to-left page it becomes the right
    // edge, while centred text stays centred.
    option.setAlignment(QStyle::visualAlignment(layoutDirection(), alignment_));
    layout.setTextOption(option);
    layout.setFormats(formats);
    // One pitch serves all lines, taken from the largest font: 14 px at 1.5 gives 21. It never
    // falls below the first span's own line height.
    const qreal pitch = qMax<qreal>(largest * lineHeight_, QFontMetricsF(base).height());
    const qreal y = ui_kit::layOutLines(layout, width, pitch);
    if (painter)
        layout.draw(painter, QPointF(0, 0));
    return y;
}

// ---------------------------------------------------------------------------------------------
// Back arrow and terms box

BackButton::BackButton(QWidget* parent)
    : QAbstractButton(parent) {
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Back"));
}

void BackButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(AppColors::current().textPrimary, 0.08));
        p.drawEllipse(QRectF(rect()));
    }
    if (layoutDirection() == Qt::RightToLeft) {
        // Together these map x to width - x, so a point at 10 lands on 30 in the 40 px button and
        // the arrow is mirrored in place.
        p.translate(width(), 0);
        p.scale(-1, 1);
    }
    const QRectF box((width() - 20) / 2.0, (height() - 20) / 2.0, 20, 20);
    paintGlyph(p, Glyph::backArrow, box, AppColors::current().textPrimary);
}

TermsBox::TermsBox(QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setFixedSize(20, 20);
    setCursor(Qt::PointingHandCursor);
}

void TermsBox::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2 px pen is centred on its path, so the 1 px inset keeps the whole outline inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (!isChecked()) {
        p.setPen(QPen(c.border, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 4, 4);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c.positive);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    QPen tick(Qt::black, 2);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    p.setPen(tick);
    QPainterPath mark;
    // In the 20 px widget the tick runs from (4.5, 10) down to (8, 15) and up to (15.5, 5.5).
    mark.moveTo(box.left() + 3.5, box.center().y());
    mark.lineTo(box.left() + 7, box.bottom() - 4);
    mark.lineTo(box.right() - 3.5, box.top() + 4.5);
    p.drawPath(mark);
}

// ---------------------------------------------------------------------------------------------
// Checks and notices

QString emailError(const QString& text) {
    // An "@" anywhere is enough: "a@" passes, while empty text fails.
    return text.contains(QLatin1Char('@')) ? QString() : QStringLiteral("Invalid email");
}

QString passwordError(const QString& text) {
    // Blanks count too: "12345" fails and "123456" passes.
    return text.size() < 6 ? QStringLiteral("Min 6 characters") : QString();
}

void notify(QWidget* page, const QString& text, const QColor& background) {
    if (!page)
        return;
    SnackBar::clear(page);
    SnackBar::Options options;
    options.background = background;
    SnackBar::show(page, text, options);
}

void tellSessionEnded(QWidget* page) {
    // The stored error text is the signal: unless it equals the session-ended message, nothing is
    // scheduled.
    if (!state::ProviderScope::hasCurrent() ||
        state::ProviderScope::current().read(authProvider).error !=
            AuthNotifier::sessionEndedMessage())
        return;
    // The reason stays on the page until the user acts: types, or signs in again.
    QTimer::singleShot(0, page, [page] {
        SnackBar::clear(page);
        SnackBar::Options options;
        options.background = AppColors::current().negative;
        options.durationMs = SnackBar::untilCleared;
        SnackBar::show(page, AuthNotifier::sessionEndedMessage(), options);
        // The inputs are looked up when the timer fires, so the page may build them after the
        // call. textEdited reports typing but not setText(), so filling a field by code leaves the
        // notice up.
        for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
            QObject::connect(
                edit, &QLineEdit::textEdited, page, [page] { SnackBar::clear(page); },
                Qt::SingleShotConnection);
        }
        if (state::ProviderScope::hasCurrent()) {
            state::ProviderScope::current().listen(authProvider, page, [page](const AuthState& s) {
                if (!s.token.isEmpty())
                    SnackBar::clear(page);
            });
        }
    });
}

void closePage(QWidget* page) {
    Navigator* navigator = page ? Navigator::of(page) : nullptr;
    // The bottom page, at index 0, stays: taking it out would leave the navigator without its
    // base.
    if (!navigator || navigator->indexOf(page) <= 0)
        return;
    if (navigator->currentWidget() == page) {
        navigator->pop();
        return;
    }
    // Something was pushed over it: take it out from under that page.
    navigator->removeWidget(page);
    // Deferred, so that a handler of the page that is still running can finish first.
    page->deleteLater();
}

} // namespace auth_ui
