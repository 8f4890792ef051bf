/*
 * Lays out the desktop workspace as four titled, otherwise empty cards in a three-column grid. The
 * shell fills the page background and each card paints itself over it, both reading the current
 * colours at every paint. The cards are children of the shell, so Qt deletes them with it.
 */
#include "screens/desktop/desktop_shell.h"

#include "app/app_theme.h"
#include "widgets/themed_label.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// An empty panel of the workspace with its title.
class Panel : public QWidget {
public:
    Panel(const QString& title, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("panel:") + title);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 12, 14, 12);
        column->addWidget(new ThemedLabel(
            title, [](const AppColors& c) { return withOpacity(c.textSecondary, 0.8); },
            AppTheme::font(12, QFont::DemiBold, 0.6), this));
        // The stretch takes the spare height and holds the title at the top.
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        // The half-pixel inset puts the 1 px outline on pixel centres and keeps it from being cut
        // at the widget's edge.
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(card, c.cardBackground);
        p.setPen(QPen(c.border, 1));
        p.drawPath(card);
    }
};

} // namespace

DesktopShell::DesktopShell(QWidget* parent)
    : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(8);
    grid->addWidget(new Panel(QStringLiteral("MARKETS"), this), 0, 0, 2, 1);
    grid->addWidget(new Panel(QStringLiteral("CHART"), this), 0, 1);
    grid->addWidget(new Panel(QStringLiteral("ORDER"), this), 0, 2, 2, 1);
    grid->addWidget(new Panel(QStringLiteral("POSITIONS"), this), 1, 1);
    grid->setColumnMinimumWidth(0, 280);
    grid->setColumnMinimumWidth(2, 300);
    // Only the middle column stretches, so it takes the extra width while the side columns keep to
    // their minimums or content.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 3);
    grid->setRowStretch(1, 1);
}

void DesktopShell::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::current().pageBackground);
}
