/*
 * Lays out a fixed-height header with a title above a column that starts out empty, and paints the
 * backgrounds itself. The constructor keeps the lower column in body_ for other code to fill,
 * while paintEvent() draws the page, the header band and its bottom line beneath the child
 * widgets.
 */
#include "screens/placeholder_page.h"

#include "app/app_theme.h"
#include "widgets/themed_label.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
// Used by the layout and by the painting, which line up only while both take the same height.
constexpr int headerHeight = 56;
}

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent)
    : QWidget(parent)
    , title_(title) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    header->setFixedHeight(headerHeight);
    auto* headerRow = new QVBoxLayout(header);
    headerRow->setContentsMargins(20, 0, 20, 0);
    auto* heading = new ThemedLabel(
        title, [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(18, QFont::DemiBold), header);
    heading->setObjectName(QStringLiteral("pageTitle"));
    headerRow->addWidget(heading, 0, Qt::AlignVCenter);
    column->addWidget(header);
    // Created without a parent: addLayout() below gives it to the column, which owns it from then
    // on.
    body_ = new QVBoxLayout();
    body_->setContentsMargins(16, 16, 16, 16);
    body_->setSpacing(8);
    column->addLayout(body_, 1);
}

void PlaceholderPage::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.fillRect(rect(), c.pageBackground);
    p.fillRect(QRect(0, 0, width(), headerHeight), c.cardBackground);
    // The line takes the header's last pixel row, y 55, so it is painted after the band.
    p.fillRect(QRect(0, headerHeight - 1, width(), 1), c.border);
}
