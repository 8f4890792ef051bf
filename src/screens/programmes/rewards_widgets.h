#pragma once

// The rewards page's own pieces: its line icons, panels and buttons, and the parts its tabs are
// built of (tier cards, perk rows, history rows, empty views), each made in the colours of the
// theme at the time of the build.

#include "screens/programmes/programme_kit.h"
#include "screens/programmes/rewards_values.h"

#include <QAbstractButton>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;

namespace rewards_page {

constexpr QRgb kGold = 0xFFFFD700;
constexpr QRgb kOrange = 0xFFFF9800;
constexpr QRgb kHeaderEnd = 0xFF0A0020;
constexpr QRgb kContestStart = 0xFF1A0A40;

using programme_kit::textLabel;

// A label that gives up width rather than widening its row, and elides what it cannot show.
QLabel* elided(QLabel* l);

enum class Glyph {
    shield,
    star,
    diamond,
    premium,
    coin,
    gift,
    chart,
    dollar,
    trendingUp,
    speed,
    swap,
    history,
    trophy,
    trophyFilled,
    people,
    leaderboard,
};

Glyph glyphOf(rewards::TierIcon icon);

// The page's own line icons.
class RewardIcon : public programme_kit::LineIcon {
public:
    RewardIcon(Glyph glyph, int size, QColor colour, QWidget* parent = nullptr);

protected:
    void drawGlyph(QPainter& p) override;

private:
    Glyph glyph_;
};

// A rounded fill with an optional outline, painted in fixed colours of one build.
class Panel : public QWidget {
public:
    Panel(QColor fill, QColor outline, qreal radius);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor fill_;
    QColor outline_;
    qreal radius_;
};

// A card on a diagonal gradient with an outline. A translucent gradient may lie on an opaque
// base, so that it reads the same on a light page as on a dark one.
class GradientPanel : public QWidget {
public:
    GradientPanel(QColor from, QColor to, QColor outline, qreal radius, QColor base = QColor());

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor from_;
    QColor to_;
    QColor outline_;
    QColor base_;
    qreal radius_;
};

// The thin bar toward the next tier.
class TierBar : public QWidget {
public:
    TierBar(double fraction, QColor colour);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double fraction_;
    QColor colour_;
};

// The full-width strip across the bottom of a contest card.
class StripButton : public QAbstractButton {
public:
    StripButton(const QString& label, QColor textColour, QColor fill, qreal radius);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor textColour_;
    QColor fill_;
    qreal radius_;
};

// A text button without a frame, for "Retry".
class FlatTextButton : public QAbstractButton {
public:
    FlatTextButton(const QString& label, QColor colour);
    QSize sizeHint() const override { return QFontMetrics(font()).size(0, text()) + QSize(32, 20); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor colour_;
};

// A small rounded tag: text, and optionally an icon, in `fg` on `bg`.
QWidget* tag(const QString& content, const QColor& fg, const QColor& bg, int px = 11,
             std::optional<Glyph> icon = std::nullopt);

QScrollArea* phoneScroller();
QWidget* listContent();
// A centred empty view: a large icon and its lines, a quarter down the list.
QWidget* emptyView(Glyph glyph, const QStringList& lines, QWidget* action = nullptr);
QWidget* sectionLabel(const QString& caption);
QWidget* miniStat(Glyph glyph, const QColor& iconColour, const QString& value,
                  const QString& caption);
QWidget* perkRow(Glyph glyph, const QColor& colour, const QString& label, const QString& value);

struct Perk {
    Glyph glyph;
    QColor colour;
    const char* key;
    const char* field;
    const char* suffix;     // on the perk line
    const char* chipSuffix; // on a tier chip
};

QList<Perk> perks();

QWidget* tierCard(const QJsonObject& tier, bool current);
QWidget* historyRow(const rewards::HistoryEntry& e);

} // namespace rewards_page
