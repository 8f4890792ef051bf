#include "screens/auth/auth_kit.h"

#include "app/app_theme.h"
#include "app/navigator.h"
#include "services/api_exception.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QScrollArea>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

#include <QtMath>

namespace auth_ui {

// ---------------------------------------------------------------------------------------------
// Icons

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
        eye.quadTo(12, 2.5, 21.5, 12);
        eye.quadTo(12, 21.5, 2.5, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (glyph == Glyph::eyeCrossed)
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    }
    case Glyph::person: {
        p.drawEllipse(QPointF(12, 8), 3.8, 3.8);
        QPainterPath shoulders;
        shoulders.moveTo(4.5, 20.5);
        shoulders.cubicTo(4.5, 16, 8, 13.8, 12, 13.8);
        shoulders.cubicTo(16, 13.8, 19.5, 16, 19.5, 20.5);
        p.drawPath(shoulders);
        break;
    }
    case Glyph::phone: {
        p.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2.2, 2.2);
        p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
        break;
    }
    case Glyph::globe: {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawEllipse(QPointF(12, 12), 3.8, 9);
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        p.drawLine(QPointF(4.5, 7.5), QPointF(19.5, 7.5));
        p.drawLine(QPointF(4.5, 16.5), QPointF(19.5, 16.5));
        break;
    }
    case Glyph::giftCard: {
        p.drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        p.drawLine(QPointF(9, 7), QPointF(9, 20));
        QPainterPath bow;
        bow.moveTo(9, 7);
        bow.cubicTo(7, 3, 4, 4.5, 6, 7);
        bow.moveTo(9, 7);
        bow.cubicTo(11, 3, 14, 4.5, 12, 7);
        p.drawPath(bow);
        break;
    }
    case Glyph::lockReset: {
        // A padlock inside a turning arrow.
        QPainterPath turn;
        turn.arcMoveTo(QRectF(3, 3, 18, 18), 150);
        turn.arcTo(QRectF(3, 3, 18, 18), 150, -300);
        p.drawPath(turn);
        const QPointF tip = turn.pointAtPercent(0);
        p.drawLine(tip, tip + QPointF(-0.6, -3.6));
        p.drawLine(tip, tip + QPointF(3.4, -0.9));
        p.drawRoundedRect(QRectF(9, 11.5, 6, 5), 1, 1);
        QPainterPath shackle;
        shackle.moveTo(10.3, 11.5);
        shackle.lineTo(10.3, 10.3);
        shackle.arcTo(QRectF(10.3, 8.6, 3.4, 3.4), 180, -180);
        shackle.lineTo(13.7, 11.5);
        p.drawPath(shackle);
        break;
    }
    case Glyph::mailOpen: {
        QPainterPath body;
        body.moveTo(3, 10);
        body.lineTo(12, 3.5);
        body.lineTo(21, 10);
        body.lineTo(21, 20.5);
        body.lineTo(3, 20.5);
        body.closeSubpath();
        p.drawPath(body);
        QPainterPath fold;
        fold.moveTo(3.5, 10.5);
        fold.lineTo(12, 16);
        fold.lineTo(20.5, 10.5);
        p.drawPath(fold);
        break;
    }
    case Glyph::key: {
        p.drawEllipse(QPointF(7.5, 16.5), 4, 4);
        p.drawLine(QPointF(10.4, 13.6), QPointF(20.5, 3.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(20, 9));
        p.drawLine(QPointF(14.8, 9.2), QPointF(16.8, 11.2));
        break;
    }
    case Glyph::checkCircle: {
        // A filled disc with the tick cut out of it.
        QPainterPath disc;
        disc.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath tick;
        tick.moveTo(7.2, 12.3);
        tick.lineTo(10.6, 15.6);
        tick.lineTo(16.9, 8.9);
        QPainterPathStroker stroker;
        stroker.setWidth(2.4);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(disc.subtracted(stroker.createStroke(tick)));
        break;
    }
    case Glyph::circle: {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        break;
    }
    case Glyph::backArrow: {
        p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
        QPainterPath head;
        head.moveTo(11, 5.5);
        head.lineTo(4.5, 12);
        head.lineTo(11, 18.5);
        p.drawPath(head);
        break;
    }
    }
    p.restore();
}

IconView::IconView(Glyph glyph, int size, ColorOf color, QWidget* parent)
    : QWidget(parent)
    , glyph_(glyph)
    , color_(std::move(color)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconView::setGlyph(Glyph glyph) {
    glyph_ = glyph;
    update();
}

void IconView::setColor(ColorOf color) {
    color_ = std::move(color);
    update();
}

void IconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintGlyph(p, glyph_, QRectF(rect()), color_(AppColors::current()));
}

// ---------------------------------------------------------------------------------------------
// Logo tile

LogoTile::LogoTile(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(72, 72);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(withOpacity(QColor(0xFF290880u), 0.3));
    shadow->setOffset(0, 4);
    shadow->setBlurRadius(16);
    setGraphicsEffect(shadow);
}

void LogoTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0, QColor(0xFF1A0A40u));
    gradient.setColorAt(1, QColor(0xFF290880u));
    p.setPen(QPen(AppColors::current().border, 1));
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    const QPixmap logo(QStringLiteral(":/assets/logo/logo_white.png"));
    if (logo.isNull())
        return;
    const QRectF area = QRectF(rect()).adjusted(14, 14, -14, -14);
    QSizeF size = logo.size();
    size.scale(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
                        size.width(), size.height());
    p.drawPixmap(target, logo, QRectF(logo.rect()));
}

// ---------------------------------------------------------------------------------------------
// Inputs

namespace {

// The eye at the end of a password input.
class EyeButton : public QAbstractButton {
public:
    EyeButton(ColorOf color, QWidget* parent)
        : QAbstractButton(parent)
        , color_(std::move(color)) {
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    void setGlyph(Glyph glyph) {
        glyph_ = glyph;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box((width() - 18) / 2.0, (height() - 18) / 2.0, 18, 18);
        paintGlyph(p, glyph_, box, color_(AppColors::current()));
    }

private:
    ColorOf color_;
    Glyph glyph_ = Glyph::eyeCrossed;
};

} // namespace

InputField::InputField(std::optional<Glyph> icon, const InputLook& look, QWidget* parent)
    : QWidget(parent)
    , look_(look) {
    if (look_.font.pixelSize() <= 0)
        look_.font = AppTheme::font(14);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    field_ = new QWidget(this);
    field_->installEventFilter(this);
    row_ = new QHBoxLayout(field_);
    row_->setContentsMargins(icon ? 14 : look_.padH, 0, icon ? 6 : look_.padH, 0);
    row_->setSpacing(12);
    const qreal hintOpacity = look_.hintOpacity;
    if (icon) {
        row_->addWidget(new IconView(
            *icon, 18,
            [hintOpacity](const AppColors& c) { return withOpacity(c.textSecondary, hintOpacity); },
            field_));
    }
    edit_ = new QLineEdit(field_);
    edit_->setFrame(false);
    edit_->setFont(look_.font);
    edit_->setTextMargins(0, look_.padV, icon ? 4 : 0, look_.padV);
    if (look_.centred)
        edit_->setAlignment(Qt::AlignCenter);
    edit_->installEventFilter(this);
    row_->addWidget(edit_, 1);
    column->addWidget(field_);
    message_ = new ThemedLabel(
        QString(), [](const AppColors& c) { return c.negative; }, AppTheme::font(12), this);
    message_->setObjectName(QStringLiteral("inputMessage"));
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

void InputField::setTrailing(QWidget* trailing) {
    row_->addWidget(trailing, 0, Qt::AlignVCenter);
    if (!eye_)
        row_->setContentsMargins(row_->contentsMargins().left(), 0, 12, 0);
}

void InputField::makePassword() {
    hidden_ = true;
    edit_->setEchoMode(QLineEdit::Password);
    const qreal opacity = look_.hintOpacity;
    auto* eye = new EyeButton(
        [opacity](const AppColors& c) { return withOpacity(c.textSecondary, opacity); }, field_);
    eye->setObjectName(QStringLiteral("eyeButton"));
    eye->setAccessibleName(QStringLiteral("Show password"));
    eye_ = eye;
    row_->addWidget(eye, 0, Qt::AlignVCenter);
    connect(eye, &QAbstractButton::clicked, this, [this, eye] {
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
    field_->update();
}

QString InputField::error() const {
    return message_->text();
}

bool InputField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        field_->update();
    if (watched == field_ && event->type() == QEvent::Paint)
        paintField();
    return QWidget::eventFilter(watched, event);
}

// Filled, with a 1 px outline: the input border colour, accent at 50 % while focused, negative at
// 50 % while the input shows a message.
void InputField::paintField() {
    const AppColors& c = AppColors::current();
    QPainter p(field_);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = edit_->hasFocus();
    const bool failed = !message_->text().isEmpty();
    QColor outline = c.inputBorder;
    if (failed)
        outline = withOpacity(c.negative, 0.5);
    else if (focused)
        outline = withOpacity(c.accent, 0.5);
    const qreal width = focused ? 1.4 : 1.0;
    p.setPen(QPen(outline, width));
    p.setBrush(c.inputFill);
    const qreal half = width / 2;
    p.drawRoundedRect(QRectF(field_->rect()).adjusted(half, half, -half, -half), look_.radius,
                      look_.radius);
}

void InputField::refreshColors() {
    const AppColors& c = AppColors::current();
    QPalette palette = edit_->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Text, c.textPrimary);
        palette.setColor(group, QPalette::PlaceholderText,
                         withOpacity(c.textSecondary, look_.hintOpacity));
    }
    edit_->setPalette(palette);
    field_->update();
}

QWidget* optionalPill(QWidget* parent) {
    class Pill : public QWidget {
    public:
        explicit Pill(QWidget* parent)
            : QWidget(parent) {
            setFont(AppTheme::font(10, QFont::DemiBold));
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        QSize sizeHint() const override {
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
    : QAbstractButton(parent)
    , spinner_(new Spinner(20, 2, this)) {
    setFont(AppTheme::font(15, QFont::Bold));
    setFixedHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    spinner_->setColor(Qt::white);
    spinner_->hide();
}

void ActionButton::setLoading(bool loading) {
    loading_ = loading;
    setEnabled(!loading);
    spinner_->setVisible(loading);
    update();
}

void ActionButton::resizeEvent(QResizeEvent*) {
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void ActionButton::paintEvent(QPaintEvent*) {
    const QColor accent = AppColors::current().accent;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? accent : withOpacity(accent, 0.4));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    p.drawPath(shape);
    if (isEnabled() && isDown())
        p.fillPath(shape, QColor(255, 255, 255, 28));
    if (loading_)
        return;
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text());
}

TextLink::TextLink(const QFont& font, ColorOf color, int minHeight, QWidget* parent)
    : QAbstractButton(parent)
    , color_(std::move(color))
    , minHeight_(minHeight) {
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextLink::setColor(ColorOf color) {
    color_ = std::move(color);
    update();
}

QSize TextLink::sizeHint() const {
    return QSize(fontMetrics().horizontalAdvance(text()) + 2,
                 qMax(minHeight_, fontMetrics().height()));
}

void TextLink::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor color = color_(AppColors::current());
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
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void SpanText::setSpans(std::vector<Span> spans) {
    spans_ = std::move(spans);
    updateGeometry();
    update();
}

void SpanText::setTappable(bool tappable) {
    tappable_ = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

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
    option.setAlignment(QStyle::visualAlignment(layoutDirection(), alignment_));
    layout.setTextOption(option);
    layout.setFormats(formats);
    const qreal pitch = qMax<qreal>(largest * lineHeight_, QFontMetricsF(base).height());
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        line.setPosition(QPointF(0, y + (pitch - line.height()) / 2));
        y += pitch;
    }
    layout.endLayout();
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
    mark.moveTo(box.left() + 3.5, box.center().y());
    mark.lineTo(box.left() + 7, box.bottom() - 4);
    mark.lineTo(box.right() - 3.5, box.top() + 4.5);
    p.drawPath(mark);
}

// ---------------------------------------------------------------------------------------------
// Layout helpers

QScrollArea* scroller(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(content);
    // The page paints its own background behind the whole area (setWidget turned filling on).
    content->setAutoFillBackground(false);
    return area;
}

QHBoxLayout* centredRow(QWidget* column, int maxWidth) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(column, 1000);
    row->addStretch(1);
    return row;
}

// ---------------------------------------------------------------------------------------------
// Checks and notices

QString emailError(const QString& text) {
    return text.contains(QLatin1Char('@')) ? QString() : QStringLiteral("Invalid email");
}

QString passwordError(const QString& text) {
    return text.size() < 6 ? QStringLiteral("Min 6 characters") : QString();
}

QString failureText(const std::exception& error) {
    QString text;
    if (const auto* api = dynamic_cast<const ApiException*>(&error))
        text = api->toString();
    else
        text = QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
    return text.remove(QStringLiteral("Exception: "));
}

void notify(QWidget* page, const QString& text, const QColor& background) {
    if (!page)
        return;
    SnackBar::clear(page);
    SnackBar::Options options;
    options.background = background;
    SnackBar::show(page, text, options);
}

void closePage(QWidget* page) {
    Navigator* navigator = page ? Navigator::of(page) : nullptr;
    if (!navigator || navigator->indexOf(page) <= 0)
        return;
    if (navigator->currentWidget() == page) {
        navigator->pop();
        return;
    }
    // Something was pushed over it: take it out from under that page.
    navigator->removeWidget(page);
    page->deleteLater();
}

} // namespace auth_ui
