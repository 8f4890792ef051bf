#pragma once

// The line icons of the profile hub and its sheets, drawn on the 24-unit grid of the shared
// line icons.

#include "screens/profile/profile_values.h"
#include "widgets/ui_kit.h"

namespace profile_icons {

enum class Glyph {
    // menu rows, statistics and buttons
    shieldCheck,
    shield,
    wallet,
    people,
    handshake,
    copyAll,
    barChart,
    giftCard,
    headset,
    chatBubble,
    document,
    settings,
    logout,
    layers,
    verified,
    chevron,
    close,
    arrowDown,
    // contact and legal rows
    mail,
    globe,
    telegram,
    loudspeaker,
    openInNew,
    gavel,
    warning,
    bank,
    // promotion slides
    bitcoin,
    coin,
    autoGraph,
    star,
    rocket,
    trendingUp,
    diamond,
    bolt,
    savings,
    percent,
    localOffer,
    celebration,
    premium,
};

Glyph glyphOf(profile_hub::PromoIcon icon);

void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color,
                qreal strokeWidth = 1.8);

// One glyph in a colour of the theme; it lets clicks through.
class IconView : public ui_kit::IconWidget {
public:
    IconView(Glyph glyph, int size, ui_kit::ColorOf color, QWidget* parent);
    Glyph glyph() const { return glyph_; }

protected:
    void paintIcon(QPainter& p, const QRectF& box, const QColor& color) override;

private:
    Glyph glyph_;
};

} // namespace profile_icons
