#pragma once

// The line icons of the markets tab's sheets, drawn on the kit's 24-unit grid, and a small view
// that shows one in a colour of the theme.

#include "widgets/ui_kit.h"

namespace markets {

enum class SheetIcon {
    magnifier,
    star,
    starFilled,
    plus,
    dragHandle,
    cross,
    candlestick,
    info,
    copy,
    bellPlus,
    lineChart,
    checkCircle,
    bellOff,
    bellRinging,
    upDownArrows,
    arrowDown,
    arrowUp,
    trash,
};

void paintSheetIcon(QPainter& p, SheetIcon icon, const QRectF& box, const QColor& color);

class SheetIconView : public ui_kit::IconWidget {
public:
    SheetIconView(SheetIcon icon, int size, ui_kit::ColorOf color, QWidget* parent);
    SheetIcon icon() const { return icon_; }

protected:
    void paintIcon(QPainter& p, const QRectF& box, const QColor& color) override;

private:
    SheetIcon icon_;
};

} // namespace markets
