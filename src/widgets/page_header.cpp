/*
 * Lays out a back arrow, a stretching title and any added actions in one row of fixed height, and
 * turns a click on the arrow into backClicked() followed, unless the owner opted out, by a pop of
 * the navigator found for this header.
 */
#include "widgets/page_header.h"

#include "app/app_theme.h"
#include "app/navigator.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QHBoxLayout>

namespace ui_kit {

PageHeader::PageHeader(const QString& title, const Look& look, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pageHeader"));
    setFixedHeight(look.height);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(look.sideMargin, 0, look.sideMargin + 8, 0);
    row_->setSpacing(4);
    back_ = new IconButton(line_icons::Glyph::backArrow, 22, 40, look.arrowColor, this);
    back_->setObjectName(QStringLiteral("backButton"));
    back_->setAccessibleName(QStringLiteral("Back"));
    row_->addWidget(back_);
    title_ = new ThemedLabel(title, look.titleColor, AppTheme::font(look.titlePx, look.titleWeight),
                             this);
    title_->setObjectName(QStringLiteral("pageTitle"));
    // The stretch of 1 gives the title the spare width, which keeps later actions at the end of
    // the row.
    row_->addWidget(title_, 1);
    connect(back_, &QAbstractButton::clicked, this, [this] {
        // The signal goes out first, so a directly connected slot can still call
        // setPopsPage(false) for this very click.
        emit backClicked();
        if (!popsPage_)
            return;
        if (Navigator* nav = Navigator::of(this))
            nav->pop();
    });
}

void PageHeader::setTitle(const QString& title) {
    title_->setText(title);
}

QString PageHeader::title() const {
    return title_->text();
}

void PageHeader::addAction(QWidget* action) {
    action->setParent(this);
    row_->addWidget(action);
}

} // namespace ui_kit
