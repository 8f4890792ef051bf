/*
 * Shows a centred logo, brand name and title in place of a page's content. The constructor builds
 * the column inside card_, a plain widget that paints nothing itself; paintEvent() draws the
 * background and, with onCard_, the card shape around that widget's geometry. A palette change
 * picks the logo again for the dark or light theme.
 */
#include "screens/sign_in_placeholder.h"

#include "app/app_theme.h"
#include "widgets/themed_label.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

SignInPlaceholder::SignInPlaceholder(const QString& title, bool onCard, QWidget* parent)
    : QWidget(parent)
    , onCard_(onCard) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    card_ = new QWidget(this);
    card_->setFixedWidth(onCard ? 420 : 320);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(32, 40, 32, 40);
    column->setSpacing(0);
    logo_ = new QLabel(card_);
    logo_->setAlignment(Qt::AlignCenter);
    column->addWidget(logo_);
    column->addSpacing(18);
    auto* brand = new ThemedLabel(
        QStringLiteral("Brenvox"), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(22, QFont::Bold, 2), card_);
    brand->setAlignment(Qt::AlignCenter);
    column->addWidget(brand);
    column->addSpacing(8);
    auto* heading = new ThemedLabel(
        title, [](const AppColors& c) { return withOpacity(c.textSecondary, 0.8); },
        AppTheme::font(14), card_);
    heading->setObjectName(QStringLiteral("pageTitle"));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    // Equal stretches above and below keep the card in the vertical middle.
    outer->addStretch(1);
    outer->addWidget(card_, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    // Must come after logo_ is created, since it writes to that label.
    refreshLogo();
}

void SignInPlaceholder::refreshLogo() {
    const QString path = AppColors::isDark() ? QStringLiteral(":/assets/logo/logo_white.png")
                                             : QStringLiteral(":/assets/logo/logo_dark.png");
    const QPixmap picture(path);
    // Without a readable picture the label is emptied, so no logo of the previous theme remains.
    if (picture.isNull()) {
        logo_->clear();
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // Scales to device pixels and then marks the ratio: at 2.0 the picture fits 128 by 128 pixels
    // and still shows within 64 by 64.
    QPixmap scaled =
        picture.scaled(QSize(64, 64) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    logo_->setPixmap(scaled);
}

void SignInPlaceholder::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange)
        refreshLogo();
    QWidget::changeEvent(e);
}

void SignInPlaceholder::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), c.pageBackground);
    if (!onCard_)
        return;
    QPainterPath card;
    // card_ is a direct child, so its geometry is already in this widget's coordinates.
    card.addRoundedRect(QRectF(card_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(card, c.cardBackground);
    p.setPen(QPen(c.border, 1));
    p.drawPath(card);
}
