/*
 * Paints the wallet's icons from short drawing strings, so that an icon needs no image and takes
 * the colour it is given. paintGlyph picks one of three routes: a few glyphs are handed to the
 * shared line_icons set, the settings gear is computed and drawn directly, and the rest have their
 * figures looked up and passed to line_icons::drawFigures. IconView wraps this in a widget that
 * remembers one glyph and paints it through the same function.
 */
#include "screens/wallet/wallet_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace wallet {

namespace {

// The box of the archive icons, open at the top under its lid.
constexpr char16_t kArchiveBox[] = u"R 3 4 18 4.5 1;"
                                   u"P M 4.5 8.5 L 4.5 19 Q 4.5 20.5 6 20.5 L 18 20.5"
                                   u" Q 19.5 20.5 19.5 19 L 19.5 8.5;";

// The figures of a glyph; the archive icons add theirs to the box.
QStringView walletFiguresOf(Glyph glyph) {
    // The views point at string literals, which live as long as the program, so they may be
    // returned. Neighbouring literals are joined with nothing between them: a piece that continues
    // a path starts with a space, and a new figure needs the semicolon before it.
    switch (glyph) {
    case Glyph::historyClock:
        // A clock whose rim starts with an arrow turning back.
        return u"A 4 4 16 16 200 -310; P M 2.5 9 L 4.6 11.7 L 7.4 9.7; L 12 8 12 12.5;"
               u"L 12 12.5 15 14.5";
    case Glyph::wallet:
        return u"R 3 6 18 14 2.5; L 5 6 16 3.5; R 14.5 10.5 6.5 5 1.5";
    case Glyph::plus:
        return u"L 12 5 12 19; L 5 12 19 12";
    case Glyph::flask:
        return u"P M 9.5 3.5 L 9.5 9.5 L 4.5 18.5 Q 4 20.5 6 20.5 L 18 20.5 Q 20 20.5 19.5 18.5"
               u" L 14.5 9.5 L 14.5 3.5; L 8 3.5 16 3.5; L 7 15 17 15";
    case Glyph::layers:
        return u"P M 12 3.5 L 21 8.5 L 12 13.5 L 3 8.5 Z; P M 3 12.5 L 12 17.5 L 21 12.5;"
               u"P M 3 16.5 L 12 21.5 L 21 16.5";
    case Glyph::candlestick:
        // Order matters in this string: the body at 4.5 stands between brush and nobrush, the one
        // at 14.5 after both. Swapping the figures would swap which candle the words apply to.
        return u"L 7 3 7 21; L 17 3 17 21; brush; R 4.5 7 5 9 1; nobrush; R 14.5 6 5 7 1";
    case Glyph::risingChart:
        return u"P M 3 17.5 L 9 11.5 L 13 15.5 L 21 7.5; P M 15.5 7.5 L 21 7.5 L 21 13";
    case Glyph::moreVertical:
        return u"brush; nopen; E 12 5.5 1.9 1.9; E 12 12 1.9 1.9; E 12 18.5 1.9 1.9";
    case Glyph::cloudCrossed:
        return u"P M 7 19 C 3.5 19 2 16.5 2.5 14.5 C 3 12.5 5 11.3 6.8 11.5"
               u" C 7.3 7.5 10.5 5 14 5.5 C 17 6 19 8.5 19.2 11.2 C 21.2 11.6 22.2 13.5 21.8 15.5"
               u" C 21.4 17.6 19.8 19 17.5 19 Z; L 3 3 21 21";
    case Glyph::warning:
        // The outline and the stroke come before brush and nopen, and the dot after them. A figure
        // added to the outline belongs ahead of these two words.
        return u"P M 12 3 L 22 20.5 L 2 20.5 Z; L 12 9.5 12 14; brush; nopen; E 12 17.2 1.2 1.2";
    case Glyph::checkCircle:
        // The circle "E 12 12 9 9" is repeated in the other round glyphs, such as crossCircle,
        // clock and coin. Change it in all of them or they no longer match in size.
        return u"E 12 12 9 9; P M 7.8 12.3 L 10.8 15.2 L 16.4 9.2";
    case Glyph::hourglass:
        // Both halves of the glass form one path with two starting points, and both curves pass
        // through 12 12, where they meet as the waist.
        return u"L 6 3 18 3; L 6 21 18 21;"
               u"P M 7.5 3 C 7.5 8 12 10 12 12 C 12 14 7.5 16 7.5 21"
               u" M 16.5 3 C 16.5 8 12 10 12 12 C 12 14 16.5 16 16.5 21";
    case Glyph::unreadLetter:
        return u"R 2.5 6 16 13 2; P M 2.8 7 L 10.5 13 L 18.2 7; brush; E 19 5.5 2.6 2.6";
    case Glyph::crossCircle:
        return u"E 12 12 9 9; L 9 9 15 15; L 15 9 9 15";
    case Glyph::errorCircle:
        return u"E 12 12 9 9; L 12 7.5 12 13; brush; nopen; E 12 16.3 1.2 1.2";
    case Glyph::timerOff:
        // The crossing stroke from 3 3 to 21 21 is the same one cloudCrossed uses, so keep the two
        // equal.
        return u"A 4 5 16 16 0 360; L 9.5 2.5 14.5 2.5; L 12 9 12 13; L 3 3 21 21";
    case Glyph::questionCircle:
        return u"E 12 12 9 9; P M 9.4 9.6 C 9.4 7.6 14.6 7.2 14.6 9.8 C 14.6 11.8 12 11.8 12 14;"
               u"brush; nopen; E 12 16.9 1.15 1.15";
    case Glyph::copy:
        return u"R 8.5 8.5 12 12.5 2; P M 15.5 5.5 L 15.5 4.5 Q 15.5 3 14 3 L 5 3 Q 3.5 3 3.5 4.5"
               u" L 3.5 14 Q 3.5 15.5 5 15.5 L 5.5 15.5";
    case Glyph::refresh:
        return u"A 4 4 16 16 40 290; P M 19.8 4.5 L 19.4 9.3 L 14.7 8.6";
    case Glyph::bin:
        return u"L 3.5 6 20.5 6; P M 9 6 L 9 3.5 L 15 3.5 L 15 6;"
               u"P M 5.5 6 L 6.6 20.5 L 17.4 20.5 L 18.5 6; L 10 10 10 16.5; L 14 10 14 16.5";
    case Glyph::paste:
        return u"R 4.5 4.5 15 17 2; R 8.5 2.5 7 4 1.2; L 8.5 12 15.5 12; L 8.5 16 13.5 16";
    case Glyph::clock:
        return u"E 12 12 9 9; L 12 7 12 12; L 12 12 15.5 14";
    case Glyph::arrowUp:
        // All three strokes end at 12 4.5, the tip. Moving the tip means changing it in each of
        // them; the other arrows and the swap icons are built the same way.
        return u"L 12 20 12 4.5; L 5.5 11 12 4.5; L 18.5 11 12 4.5";
    case Glyph::arrowDown:
        return u"L 12 4 12 19.5; L 5.5 13 12 19.5; L 18.5 13 12 19.5";
    case Glyph::swapHorizontal:
        return u"L 4 8 19 8; L 15.5 4.5 19 8; L 15.5 11.5 19 8; L 20 16 5 16; L 8.5 12.5 5 16;"
               u"L 8.5 19.5 5 16";
    case Glyph::swapVertical:
        return u"L 8 20 8 5; L 4.5 8.5 8 5; L 11.5 8.5 8 5; L 16 4 16 19; L 12.5 15.5 16 19;"
               u"L 19.5 15.5 16 19";
    case Glyph::coin:
        return u"E 12 12 9 9; E 12 12 5 5";
    case Glyph::paymentCard:
        return u"R 2.5 5 19 14 2; L 2.5 9.5 21.5 9.5; L 6 15 10 15";
    case Glyph::chevronRight:
        return u"L 9 5.5 15.5 12; L 15.5 12 9 18.5";
    case Glyph::plusCircle:
        return u"E 12 12 9 9; L 12 8 12 16; L 8 12 16 12";
    case Glyph::speedometer:
        // A dial open at the bottom with its needle.
        return u"A 3 4 18 18 -30 240; L 12 13 16 8.5; brush; E 12 13 1.4 1.4";
    case Glyph::archiveBox:
        // Just the mark on the front; paintGlyph draws the box and its lid from kArchiveBox first.
        return u"L 10 12.5 14 12.5";
    case Glyph::unarchiveBox:
        return u"L 12 18 12 11.5; L 9.5 14 12 11.5; L 14.5 14 12 11.5";
    case Glyph::receipt:
        return u"P M 5 21 L 5 3 L 7.3 4.5 L 9.6 3 L 12 4.5 L 14.4 3 L 16.7 4.5 L 19 3 L 19 21"
               u" L 16.7 19.5 L 14.4 21 L 12 19.5 L 9.6 21 L 7.3 19.5 Z;"
               u"L 8.5 9 15.5 9; L 8.5 12.5 15.5 12.5; L 8.5 16 12.5 16";
    case Glyph::calendar:
        return u"R 3 5 18 16 2; L 3 10 21 10; L 8 3 8 7; L 16 3 16 7";
    case Glyph::close:
        return u"L 6 6 18 18; L 18 6 6 18";
    // Glyphs that paintGlyph handles itself never get here. A new glyph without a case does, and
    // yields no figures, and because of this default the compiler won't warn about the missing
    // case.
    default:
        return {};
    }
}

} // namespace

void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color) {
    // These return before the grid below is set up, so its settings don't touch them.
    switch (glyph) {
    case Glyph::eye:
        line_icons::paintGlyph(p, line_icons::Glyph::eye, box, color);
        return;
    case Glyph::eyeCrossed:
        line_icons::paintGlyph(p, line_icons::Glyph::eyeCrossed, box, color);
        return;
    case Glyph::gift:
        line_icons::paintGlyph(p, line_icons::Glyph::giftCard, box, color);
        return;
    case Glyph::info:
        line_icons::paintGlyph(p, line_icons::Glyph::info, box, color);
        return;
    default:
        break;
    }
    // The box is used here and nowhere later: the figures and the gear are given in fixed
    // coordinates around the centre 12, 12, so the grid has to exist before anything is drawn.
    line_icons::IconGrid grid(p, box, color, 1.8);
    if (glyph != Glyph::settings) {
        // Box first, then the glyph's own figures in a second call. Another glyph that shares the
        // box must be added to this condition.
        if (glyph == Glyph::archiveBox || glyph == Glyph::unarchiveBox)
            line_icons::drawFigures(p, kArchiveBox, color);
        line_icons::drawFigures(p, walletFiguresOf(glyph), color);
        return;
    }
    // A gear: eight teeth around a ring and its hub.
    p.drawEllipse(QPointF(12, 12), 3, 3);
    QPainterPath gear;
    for (int i = 0; i < 8; ++i) {
        // Eight steps of 45 degrees make one full turn, with no tooth drawn twice. For i = 0 the
        // tooth runs from (18.2, 12) to (21, 12), for i = 2 from (12, 18.2) to (12, 21).
        const qreal a = i * M_PI / 4;
        // Starting afresh with moveTo keeps the teeth apart; with lineTo they would be joined to
        // one another.
        gear.moveTo(12 + 6.2 * std::cos(a), 12 + 6.2 * std::sin(a));
        gear.lineTo(12 + 9 * std::cos(a), 12 + 9 * std::sin(a));
    }
    p.drawPath(gear);
    // The radius equals the inner end of the teeth, so they start right on the ring. Change both
    // 6.2 values together.
    p.drawEllipse(QPointF(12, 12), 6.2, 6.2);
}

IconView::IconView(Glyph glyph, int size, ui_kit::ColorOf color, QWidget* parent)
    : IconWidget(size, std::move(color), parent)
    , glyph_(glyph) {}

void IconView::setGlyph(Glyph glyph) {
    glyph_ = glyph;
    // Only schedules a repaint; the new glyph appears when the event loop delivers the paint
    // event, and several changes before that end in one repaint with the last glyph.
    update();
}

void IconView::paintIcon(QPainter& p, const QRectF& box, const QColor& color) {
    paintGlyph(p, glyph_, box, color);
}

} // namespace wallet
