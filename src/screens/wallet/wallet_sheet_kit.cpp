// The building blocks of the wallet page's sheets and dialogs: the outlined input, the full-width
// button, the sheet itself with its drag handle, and the snack bar.

#include "screens/wallet/wallet_screen.h"

#include "screens/wallet/wallet_page_kit.h"
#include "widgets/bottom_sheet.h"
#include "widgets/snack_bar.h"
#include "widgets/ui_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using wallet_page::slot;
using wallet_page::text;

// ---------------------------------------------------------------------------------------------
// Building blocks

WalletInputField::WalletInputField(QLineEdit* controller, const QString& label, const QString& hint,
                                   const QString& prefix, QWidget* parent)
    : QWidget(parent)
    , edit_(controller) {
    // The caller creates the line edit and keeps its pointer as a handle to the text, while this
    // widget builds the frame, label, optional prefix and optional hint around it. An empty prefix
    // or hint adds no label at all, so no gap is left for it.
    setObjectName(QStringLiteral("walletInputField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    box_ = new QWidget(this);
    // The box has no painting of its own: paintEvent of the outer widget draws its frame. The
    // filter is here for mouse presses, which eventFilter turns into focus for the edit.
    box_->installEventFilter(this);
    auto* inBox = new QVBoxLayout(box_);
    inBox->setContentsMargins(14, 8, 14, 8);
    inBox->setSpacing(2);
    auto* labelText = text(label, slot(&AppColors::textSecondary), 11, QFont::Medium, box_);
    labelText->setObjectName(QStringLiteral("inputLabel"));
    inBox->addWidget(labelText);
    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    if (!prefix.isEmpty()) {
        auto* prefixText = text(prefix, slot(&AppColors::textSecondary), 16, QFont::Medium, box_);
        prefixText->setObjectName(QStringLiteral("inputPrefix"));
        row->addWidget(prefixText);
    }
    // Reparenting hands the edit to the box, which deletes it along with itself. A caller may
    // therefore pass an edit without a parent, as showTransferModal does, but must not use it
    // after the field is gone.
    edit_->setParent(box_);
    edit_->setFrame(false);
    edit_->setFont(AppTheme::font(16, QFont::Medium));
    edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Focus goes to the edit and not to this widget, so its focus events have to be watched for
    // the frame to change colour in time.
    edit_->installEventFilter(this);
    ui_kit::styleFieldEdit(edit_, 0.6);
    row->addWidget(edit_, 1);
    inBox->addLayout(row);
    column->addWidget(box_);
    if (!hint.isEmpty()) {
        auto* hintText = text(hint, slot(&AppColors::textSecondary), 11, QFont::Normal, this);
        hintText->setObjectName(QStringLiteral("inputHint"));
        hintText->setWordWrap(true);
        hintText->setContentsMargins(4, 0, 4, 0);
        column->addWidget(hintText);
    }
    // The edit's styling is applied once per call, so it has to be renewed after a theme change,
    // whereas the frame reads the current colours on every paint and needs just a repaint.
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        ui_kit::styleFieldEdit(edit_, 0.6);
        update();
    });
}

void WalletInputField::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    const bool focused = edit_->hasFocus();
    // The box is a direct child, so its geometry is already in this widget's coordinates. The hint
    // lies below the box and stays outside the frame.
    ui_kit::paintFieldBox(p, QRectF(box_->geometry()), focused, focused ? c.accent : c.inputBorder,
                          c.inputFill, 12);
}

bool WalletInputField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    if (watched == box_ && event->type() == QEvent::MouseButtonPress)
        edit_->setFocus(Qt::MouseFocusReason);
    // Neither branch swallows the event, so the edit still handles its own focus change and the
    // box still gets its press.
    return QWidget::eventFilter(watched, event);
}

WalletFullButton::WalletFullButton(const QString& label, QColor background, QColor text,
                                   QWidget* parent)
    : QAbstractButton(parent)
    , background_(std::move(background))
    , text_(std::move(text)) {
    setText(label);
    setFont(AppTheme::font(15, QFont::Bold));
    setFixedHeight(52);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Without a focus policy, a click leaves the keyboard focus where it was, for example in the
    // amount input.
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("fullButton"));
}

QSize WalletFullButton::sizeHint() const {
    // Leaves 24 px on either side of the label: a label 100 px wide asks for 148 by 52. The height
    // matches the fixed height set in the constructor.
    return {QFontMetrics(font()).horizontalAdvance(text()) + 48, 52};
}

void WalletFullButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    // Disabling fades the background alone; the label keeps its full colour.
    p.fillPath(shape, isEnabled() ? background_ : withOpacity(background_, 0.4));
    if (isDown())
        p.fillPath(shape, QColor(255, 255, 255, 28));
    p.setPen(text_);
    p.drawText(rect(), Qt::AlignCenter, text());
}

void WalletScreen::snack(const QString& message, const QColor& color, int durationMs,
                         QObject* owner) {
    // Clearing first makes the new message replace the one on show instead of following it.
    SnackBar::clear(this);
    SnackBar::Options options{color, durationMs};
    options.owner = owner;
    SnackBar::show(this, message, options);
}

ui_kit::BottomSheet* WalletScreen::showSheet(QWidget* content) {
    ui_kit::BottomSheet::Options options;
    options.maxHeightFactor = 1.0;
    options.handle = false; // each sheet starts with sheetHandle()
    options.radius = 20;
    // The returned sheet lets the caller reach the content and close it later, as the transfer
    // code does through transferSheet_.
    return ui_kit::BottomSheet::open(this, content, options);
}

QWidget* WalletScreen::sheetHandle(QWidget* parent) const {
    ui_kit::SheetHandle::Look look;
    look.size = QSize(40, 4);
    // The colour is given as a function of the palette, not as a fixed value, so it can be worked
    // out again for another theme.
    look.color = [](const AppColors& c) { return withOpacity(c.textSecondary, 0.4); };
    look.topMargin = 12;
    look.bottomMargin = 16;
    return new ui_kit::SheetHandle(look, parent);
}

WalletInputField* WalletScreen::inputField(QLineEdit* controller, const QString& label,
                                           const QString& hint, const QString& prefix,
                                           QWidget* parent) const {
    return new WalletInputField(controller, label, hint, prefix, parent);
}

WalletFullButton* WalletScreen::fullBtn(const QString& label, const QColor& background,
                                        const QColor& text, std::function<void()> action,
                                        QWidget* parent) const {
    auto* button = new WalletFullButton(label, background, text, parent);
    // The button is the context object, so the connection and the captured action go away with it.
    // The check lets callers pass an empty function, which would otherwise throw when called.
    connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}
