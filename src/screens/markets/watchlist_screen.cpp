#include "screens/markets/watchlist_screen.h"

#include "app/app_theme.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// One tappable symbol row on a card.
class SymbolRow : public QWidget {
public:
    SymbolRow(const QString& symbol, const QString& name, std::function<void()> onTap,
              QWidget* parent)
        : QWidget(parent)
        , onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("symbolRow:") + symbol);
        setFixedHeight(60);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 10, 16, 10);
        column->setSpacing(2);
        column->addWidget(new ThemedLabel(
            symbol, [](const AppColors& c) { return c.textPrimary; },
            AppTheme::font(15, QFont::DemiBold), this));
        column->addWidget(new ThemedLabel(
            name, [](const AppColors& c) { return withOpacity(c.textSecondary, 0.7); },
            AppTheme::font(12), this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(card, underMouse() ? c.raisedBackground : c.cardBackground);
        p.setPen(QPen(c.border, 1));
        p.drawPath(card);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

} // namespace

WatchlistScreen::WatchlistScreen(SymbolTap onSymbolTap, QWidget* parent)
    : PlaceholderPage(QStringLiteral("Markets"), parent)
    , onSymbolTap_(std::move(onSymbolTap)) {
    static const std::pair<const char*, const char*> symbols[] = {
        {"EURUSD", "Euro vs US Dollar"},         {"GBPUSD", "British Pound vs US Dollar"},
        {"USDJPY", "US Dollar vs Japanese Yen"}, {"XAUUSD", "Gold vs US Dollar"},
        {"BTCUSD", "Bitcoin vs US Dollar"},
    };
    for (const auto& [symbol, name] : symbols) {
        const QString s = QString::fromLatin1(symbol);
        body()->addWidget(new SymbolRow(
            s, QString::fromLatin1(name),
            [this, s] {
                if (onSymbolTap_)
                    onSymbolTap_(s);
            },
            this));
    }
    body()->addStretch(1);
}
