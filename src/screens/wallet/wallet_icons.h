#pragma once

// The line icons of the funds pages, drawn on the 24-unit grid of the shared line icons.

#include "widgets/ui_kit.h"

namespace wallet {

enum class Glyph {
    eye,
    eyeCrossed,
    historyClock,
    wallet,
    gift,
    plus,
    flask,
    layers,
    candlestick,
    risingChart,
    moreVertical,
    cloudCrossed,
    warning,
    // The withdrawal pages.
    checkCircle,
    hourglass,
    unreadLetter,
    crossCircle,
    timerOff,
    questionCircle,
    copy,
    refresh,
    bin,
    paste,
    info,
    errorCircle,
    settings,
    clock,
    // The action bar and the deposit.
    arrowUp,
    swapHorizontal,
    swapVertical,
    coin,
    paymentCard,
    chevronRight,
    // The account options and the transaction history.
    plusCircle,
    speedometer,
    archiveBox,
    unarchiveBox,
    arrowDown,
    receipt,
    calendar,
    close,
};

void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color);

// One glyph in a colour of the theme.
class IconView : public ui_kit::IconWidget {
public:
    IconView(Glyph glyph, int size, ui_kit::ColorOf color, QWidget* parent);
    void setGlyph(Glyph glyph);
    Glyph glyph() const { return glyph_; }

protected:
    void paintIcon(QPainter& p, const QRectF& box, const QColor& color) override;

private:
    Glyph glyph_;
};

} // namespace wallet
