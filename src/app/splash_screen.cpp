/*
 * Builds a centred column and keeps its logo matched to the light or dark theme. The constructor
 * lays out the widgets and loads the logo once; later palette changes load it again through
 * changeEvent(). The background is painted from the current colours on each paint, so it needs no
 * stored state.
 */
#include "app/splash_screen.h"

#include "app/app_theme.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    // Equal stretches here and at the end keep the column vertically centred.
    column->addStretch(1);
    logo_ = new QLabel(this);
    logo_->setFixedSize(72, 120);
    logo_->setAlignment(Qt::AlignCenter);
    column->addWidget(logo_, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    auto* brand = new ThemedLabel(
        QStringLiteral("Brenvox"), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(20, QFont::Bold, 2), this);
    column->addWidget(brand, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    auto* tagline = new ThemedLabel(
        QStringLiteral("Trade with precision"),
        [](const AppColors& c) { return withOpacity(c.textSecondary, 0.7); },
        AppTheme::font(12, QFont::Normal, 0.5), this);
    column->addWidget(tagline, 0, Qt::AlignHCenter);
    column->addSpacing(40);
    column->addWidget(new Spinner(22, 2, this), 0, Qt::AlignHCenter);
    column->addStretch(1);
    refreshLogo();
}

void SplashScreen::refreshLogo() {
    const QString path = AppColors::isDark() ? QStringLiteral(":/assets/logo/logo_white.png")
                                             : QStringLiteral(":/assets/logo/logo_dark.png");
    const QPixmap picture(path);
    // Without a picture the label is emptied, but its fixed size still holds the space.
    if (picture.isNull()) {
        logo_->clear();
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // Scaled in device pixels: at a ratio of 2 the bounds are 144 x 240, and setting the ratio
    // afterwards makes the picture lay out within 72 x 120 and stay sharp.
    QPixmap scaled =
        picture.scaled(QSize(72, 120) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    logo_->setPixmap(scaled);
}

void SplashScreen::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange)
        refreshLogo();
    QWidget::changeEvent(e);
}

void SplashScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::current().pageBackground);
}
