/*
 * Draws a small rounded bar with an accent icon, a sentence holding a count, and two buttons whose
 * clicks leave as revertRequested and saveRequested. The owner drives it through setCount, which
 * rewrites the sentence and resizes the bar. Nothing here touches an order or decides when the bar
 * is visible. The icon and background read their colours at each paint, while the label's colour
 * sits in a style sheet that has to be rebuilt when the theme changes.
 */
#include "screens/desktop/chart/pending_edits_bar.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "screens/desktop/chart/chart_trading_kit.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace chart {

using trading::TradingButton;

namespace {

// The edit-note icon in the accent colour.
class NoteIcon : public QWidget {
public:
    explicit NoteIcon(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(18, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        trading::paintTradingGlyph(p, QRectF(rect()), trading::TradingGlyph::editNote,
                                   AppColors::current().accent);
    }
};

} // namespace

PendingEditsBar::PendingEditsBar(QWidget* parent)
    : QWidget(parent)
    , label_(new QLabel(this))
    , revert_(new TradingButton(
          QStringLiteral("Revert"), TradingButton::Style::text,
          [](const AppColors& c) { return c.textSecondary; }, this))
    , save_(new TradingButton(
          QStringLiteral("Save"), TradingButton::Style::filled,
          [](const AppColors& c) { return c.accent; }, this)) {
    setObjectName(QStringLiteral("pendingEditsBar"));
    label_->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 10, 8);
    row->setSpacing(10);
    row->addWidget(new NoteIcon(this));
    row->addWidget(label_);
    row->addSpacing(4);
    row->addWidget(revert_);
    row->addWidget(save_);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 90));
    setGraphicsEffect(shadow);
    connect(revert_, &QAbstractButton::clicked, this, &PendingEditsBar::revertRequested);
    connect(save_, &QAbstractButton::clicked, this, &PendingEditsBar::saveRequested);
    auto restyle = [this] {
        // The style sheet holds the colour as fixed text, so a repaint alone would leave the label
        // in the old theme's colour.
        label_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;")
                                  .arg(AppColors::current().textPrimary.name()));
        update();
    };
    connect(&AppTheme::instance(), &AppTheme::changed, this, restyle);
    restyle();
    // Comes last because setCount sizes the bar from its layout, which must be filled by then.
    setCount(0);
}

QString PendingEditsBar::textFor(int count) {
    // Only 1 takes the singular, so 0 gives "0 pending orders modified".
    return QString::number(count) + QStringLiteral(" pending order") +
           (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" modified");
}

QString PendingEditsBar::text() const {
    return label_->text();
}

void PendingEditsBar::setCount(int count) {
    count_ = count;
    label_->setText(textFor(count));
    // The sentence changes width with the count, for instance from 9 to 10, so the bar is fitted
    // again each time.
    adjustSize();
}

void PendingEditsBar::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.accent, 1));
    p.setBrush(c.cardBackground);
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole border inside the
    // widget instead of clipping its outer half.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace chart
