/*
 * Holds the working parts that the settings pages call on. The switch keeps its look in one
 * number, position_, which the animation moves and paintEvent turns into colours and a thumb
 * position. The free functions keep no state of their own and work on the page they are given.
 * followUnknown is the one whose work outlasts the call: it leaves a call back with ActionKeys and
 * keeps its record in the page's own followed.
 */
#include "screens/profile/settings_kit.h"

#include "app/app_theme.h"
#include "app/navigator.h"
#include "providers/auth_provider.h"
#include "services/action_outcome.h"
#include "services/api_exception.h"
#include "state/provider_scope.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace settings_kit {

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    slide_.setDuration(150);
    connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        position_ = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        slide_.stop();
        // A hidden switch jumps to its end position, so a value set while a page is being built
        // does not slide when the page appears.
        if (!isVisible()) {
            position_ = on ? 1 : 0;
            update();
            return;
        }
        // Starting from position_ rather than from 0 or 1 lets a change in mid-slide turn the
        // thumb round where it is.
        slide_.setStartValue(position_);
        slide_.setEndValue(on ? 1.0 : 0.0);
        slide_.start();
    });
    connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(2, 6, width() - 4, height() - 12);
    p.setBrush(lerpColor(c.border, withOpacity(c.accent, 0.3), position_));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At 46 x 28 the thumb is 22 wide and travels 46 - 22 - 6 = 18, so its left edge runs from 3
    // to 21 and it keeps 3 pixels free at either end. Right-to-left layout mirrors the way.
    const qreal d = height() - 6;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal travel = width() - d - 6;
    const qreal x = 3 + (rtl ? 1 - position_ : position_) * travel;
    p.setBrush(lerpColor(c.textSecondary, c.accent, position_));
    p.drawEllipse(QRectF(x, 3, d, d));
}

void layOutPage(QWidget* page, QWidget* header, QWidget* content, QWidget* button) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    // Stretch 1 gives the scroller the spare height, which holds the button at the bottom edge.
    column->addWidget(ui_kit::scroller(content, page), 1);
    if (!button)
        return;
    auto* bottom = new QVBoxLayout();
    bottom->setContentsMargins(20, 8, 20, 24);
    bottom->addWidget(button);
    column->addLayout(bottom);
}

qint64 signedInUserId() {
    const std::optional<qint64> userId =
        state::ProviderScope::current().read(authProvider).userId();
    if (!userId)
        throw ApiException(QStringLiteral("User not found"));
    return *userId;
}

void closePage(QWidget* page) {
    Navigator* navigator = page ? Navigator::of(page) : nullptr;
    // Index 0 is the navigator's first page, which is not closed this way; a negative index means
    // that it does not hold the page.
    if (!navigator || navigator->indexOf(page) <= 0)
        return;
    if (navigator->currentWidget() == page) {
        navigator->pop();
        return;
    }
    // Something was pushed over it: take it out from under that page.
    navigator->removeWidget(page);
    // Deletion waits for the event loop, so a handler of the page that called closePage can still
    // finish.
    page->deleteLater();
}

void notify(QWidget* page, const QString& text, std::optional<QColor> background, int durationMs) {
    if (!page)
        return;
    SnackBar::clear(page);
    SnackBar::Options options;
    options.background = background;
    options.durationMs = durationMs;
    SnackBar::show(page, text, options);
}

void followUnknown(QWidget* page, QByteArray& followed, const QByteArray& key,
                   const QString& action, std::function<bool()> busy,
                   std::function<void(ActionKeys::Settled how)> ended) {
    ActionKeys& keys = ActionKeys::instance();
    if (!page || key.isEmpty())
        return;
    // This comes before the test for a repeat, so a retry that stays open shows the notice again
    // although it is not followed twice.
    if (keys.isOpen(key)) {
        SnackBar::clear(page);
        SnackBar::Options options;
        options.durationMs = outcome::stillUnknownMs;
        // It can no longer tell anything once its page has gone.
        options.owner = page;
        SnackBar::show(page, outcome::stillUnknown(action), options);
    }
    // The exchange stores the new key and returns the old one: a first call with key A goes on, a
    // second with A stops here, and one with B takes the record over.
    if (std::exchange(followed, key) == key)
        return;
    // `followed` is the page's: the call back comes only while the page is there.
    keys.whenSettled(page, key,
                     [page, &followed, key, busy = std::move(busy),
                      ended = std::move(ended)](ActionKeys::Settled how, const QString&) {
                         // A newer attempt may have taken the record over; its key must then stay.
                         if (followed == key)
                             followed.clear();
                         if (busy())
                             return;
                         SnackBar::clear(page);
                         ended(how);
                     });
}

} // namespace settings_kit
