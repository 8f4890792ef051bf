/*
 * Builds two dialogs on ModalOverlay, a spinner card and a card with title, message, content and
 * buttons, and the button the second one uses. Each open() constructs the dialog and then presents
 * it, and relayout() centres the card. In ConfirmDialog a click first emits triggered() and then
 * finishes with the button's result, if it has one. The finished() signal is passed on as
 * answered(), and confirmed() awaits the same result as a coroutine.
 */
#include "widgets/modal_dialogs.h"

#include "app/app_theme.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace ui_kit {

namespace {

constexpr int kWindowInset = 24;

} // namespace

// ---------------------------------------------------------------------------------------------
// SpinnerDialog

SpinnerDialog* SpinnerDialog::open(QWidget* context) {
    auto* dialog = new SpinnerDialog(context);
    // Called after the constructor has returned, so the card that relayout() and panelRect() use
    // exists.
    dialog->present();
    return dialog;
}

SpinnerDialog::SpinnerDialog(QWidget* context)
    : ModalOverlay(context, 0.54) {
    setObjectName(QStringLiteral("spinnerDialog"));
    setDismissible(false);
    // Fill and border have the same colour, so no edge shows around the card.
    card_ = new Box([](const AppColors& c) { return c.cardBackground; },
                    [](const AppColors& c) { return c.cardBackground; }, 12, this);
    card_->setFixedSize(72, 72);
    auto* spinner = new Spinner(32, 3, card_);
    // The card has a fixed size, so the spinner can be centred once here; relayout() moves the
    // card alone.
    spinner->move((card_->width() - spinner->width()) / 2,
                  (card_->height() - spinner->height()) / 2);
}

QRect SpinnerDialog::panelRect() const {
    return card_->geometry();
}

void SpinnerDialog::relayout() {
    card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    update();
}

// ---------------------------------------------------------------------------------------------
// DialogButton

DialogButton::DialogButton(const QString& text, ColorOf color, Style style, bool bold,
                           QWidget* parent)
    : QAbstractButton(parent)
    , color_(std::move(color))
    , style_(style) {
    setText(text);
    setFont(AppTheme::font(14, bold ? QFont::Bold : QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    // A click on the button leaves the keyboard focus where it was, for instance in a field of the
    // dialog's content.
    setFocusPolicy(Qt::NoFocus);
    // The colour is worked out on each paint, so a theme change needs no more than a repaint.
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize DialogButton::sizeHint() const {
    const QFontMetrics fm(font());
    // Leaves 16 on each side of the text: a text 50 wide asks for 82 by 40.
    return {fm.horizontalAdvance(text()) + 32, 40};
}

void DialogButton::paintEvent(QPaintEvent*) {
    const QColor color = color_(AppColors::current());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 2, -1, -2), 8, 8);
    if (style_ == Style::filled) {
        p.fillPath(shape, isEnabled() ? color : withOpacity(color, 0.4));
        // The pressed state is a thin white veil over the fill; a text button has no fill and gets
        // a faint tint of its own colour instead.
        if (isDown())
            p.fillPath(shape, QColor(255, 255, 255, 28));
        p.setPen(Qt::white);
    } else {
        if (isDown())
            p.fillPath(shape, withOpacity(color, 0.12));
        p.setPen(color);
    }
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---------------------------------------------------------------------------------------------
// ConfirmDialog

ConfirmDialog* ConfirmDialog::open(QWidget* context, const QString& title, const QString& message,
                                   QWidget* content, const std::vector<Action>& actions,
                                   const Look& look) {
    auto* dialog = new ConfirmDialog(context, title, message, content, actions, look);
    dialog->present();
    return dialog;
}

ConfirmDialog* ConfirmDialog::ask(QWidget* context, const QString& title, const QString& message,
                                  const QString& cancelText, const QString& confirmText,
                                  ColorOf confirmColor) {
    std::vector<Action> actions;
    // The results are plain bools, which is what answered() and confirmed() compare with; the
    // confirm button is the one that gives true.
    actions.push_back({.text = cancelText, .result = false});
    actions.push_back(
        {.text = confirmText, .color = std::move(confirmColor), .bold = true, .result = true});
    return open(context, title, message, nullptr, actions, Look());
}

ConfirmDialog::ConfirmDialog(QWidget* context, const QString& title, const QString& message,
                             QWidget* content, const std::vector<Action>& actions, const Look& look)
    : ModalOverlay(context, 0.54)
    , look_(look)
    , content_(content) {
    setObjectName(QStringLiteral("confirmDialog"));
    setDismissible(look.dismissible);
    card_ = new Box(look_.background, look_.background, look_.radius, this);
    card_->setObjectName(QStringLiteral("confirmDialogCard"));
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(24, 22, 16, 10);
    column->setSpacing(12);
    // An empty title or message adds no label at all, so no spacing is left where it would have
    // been.
    if (!title.isEmpty()) {
        auto* titleLabel = new ThemedLabel(
            title, look_.titleColor,
            AppTheme::font(look_.titlePx, look_.titleBold ? QFont::Bold : QFont::Normal), card_);
        titleLabel->setObjectName(QStringLiteral("dialogTitle"));
        titleLabel->setWordWrap(true);
        // With the card's right margin of 16 this puts the text 24 from both edges, while the
        // buttons may reach 8 further right.
        titleLabel->setContentsMargins(0, 0, 8, 0);
        column->addWidget(titleLabel);
    }
    if (!message.isEmpty()) {
        auto* messageLabel =
            new ThemedLabel(message, look_.messageColor, AppTheme::font(look_.messagePx), card_);
        messageLabel->setObjectName(QStringLiteral("dialogMessage"));
        messageLabel->setWordWrap(true);
        messageLabel->setContentsMargins(0, 0, 8, 0);
        column->addWidget(messageLabel);
    }
    if (content_) {
        // The card becomes the parent and so the owner of the content, which is deleted with the
        // dialog.
        content_->setParent(card_);
        column->addWidget(content_);
    }
    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    row->addStretch(1);
    for (int i = 0; i < int(actions.size()); ++i) {
        const Action& action = actions[size_t(i)];
        auto* button =
            new DialogButton(action.text, action.color, action.style, action.bold, card_);
        button->setObjectName(QStringLiteral("dialogAction%1").arg(i));
        // Copied for the lambda, because the action refers into the caller's list, which may be
        // gone when the button is clicked.
        const QVariant result = action.result;
        connect(button, &QAbstractButton::clicked, this, [this, i, result] {
            if (isFinished())
                return;
            // Comes before finish(), so a handler sees the dialog still open. A button whose
            // result is an invalid QVariant leaves closing to that handler, which can then choose
            // the value, as the date range picker's Save does.
            emit triggered(i);
            if (result.isValid())
                finish(result);
        });
        buttons_.push_back(button);
        row->addWidget(button);
    }
    column->addLayout(row);
    card_->installEventFilter(this);
    if (content_)
        content_->installEventFilter(this);
    // Any result other than true counts as no: a dialog finished with a DateSpan, for example,
    // reports answered(false).
    connect(this, &ModalOverlay::finished, this,
            [this](const QVariant& result) { emit answered(result == QVariant(true)); });
}

ConfirmDialog::~ConfirmDialog() {
    // answered() belongs to this class, which is gone by the time the base reports a close.
    disconnect(this, &ModalOverlay::finished, this, nullptr);
}

QAbstractButton* ConfirmDialog::actionButton(int index) const {
    // Buttons are numbered in the order of the actions; an index outside that range gives null.
    return index >= 0 && index < int(buttons_.size()) ? buttons_[size_t(index)] : nullptr;
}

QRect ConfirmDialog::panelRect() const {
    return card_->geometry();
}

QCoro::Task<bool> ConfirmDialog::confirmed(QPointer<ConfirmDialog> dialog) {
    // The coroutine keeps its own copy of the guarded pointer, taken by value, so it does not
    // depend on a variable of the caller while suspended.
    const QVariant result = co_await waitFinished(dialog.data());
    co_return result == QVariant(true);
}

void ConfirmDialog::relayout() {
    // In a 1000 by 700 window with a maximum width of 360, the card is 360 wide at x 320. In a
    // window 220 wide the room of 172 is raised to 200, at x 10.
    const int w = std::max(200, std::min(look_.maxWidth, width() - 2 * kWindowInset));
    // Wrapped labels grow taller as the card gets narrower, so the height is asked for at the
    // width just chosen.
    const int wanted = card_->layout()->hasHeightForWidth()
                           ? card_->layout()->totalHeightForWidth(w)
                           : card_->sizeHint().height();
    // The height is capped, not scrolled: in a window 700 high the card gets at most 652, whatever
    // its layout wants.
    const int h = std::min(wanted, std::max(80, height() - 2 * kWindowInset));
    card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    update();
}

} // namespace ui_kit
