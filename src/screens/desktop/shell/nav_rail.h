#pragma once

// The workspace's navigation rail: Chart and History at the top, Settings at the bottom. Each
// entry shows its label when the rail is wide enough, or a tool tip after the pointer has
// rested on it; the Settings entry carries a red dot while an update is known.

#include "screens/desktop/shell/desktop_shell_state.h"

#include <QFont>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace workspace {

enum class NavGlyph { chart, history, settings };

class NavIcon : public QWidget {
    Q_OBJECT
public:
    static constexpr int entryHeight = 52;
    static constexpr QRgb accent = 0xFF7C4DFF;
    static constexpr QRgb dotColor = 0xFFFF3B30;

    NavIcon(NavGlyph glyph, const QString& label, std::function<void()> onTap,
            QWidget* parent = nullptr);

    NavGlyph glyph() const { return glyph_; }
    QString label() const { return label_; }
    bool isActive() const { return active_; }
    bool isExpanded() const { return expanded_; }
    bool showsDot() const { return showDot_; }
    bool isHovered() const { return hovered_; }
    // Where the update dot is drawn, in the entry's coordinates.
    QRectF dotRect() const;
    QRect labelRect() const;
    // The label as drawn while expanded: one line, or two when one cannot hold it, in the
    // largest size from 13 px down to 11 px that shows it whole; elided at 11 px only when even
    // that fails, and then the whole label is the entry's tool tip.
    struct ShownLabel {
        QStringList lines;
        QFont font;
        bool whole = true;
    };
    ShownLabel shownLabel() const;

    void setLabel(const QString& label);
    void setActive(bool active);
    void setExpanded(bool expanded);
    void setShowDot(bool show);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QRectF iconRect() const;
    void updateToolTip();

    NavGlyph glyph_;
    QString label_;
    std::function<void()> onTap_;
    bool active_ = false;
    bool expanded_ = true;
    bool showDot_ = false;
    bool hovered_ = false;
    QVariantAnimation bar_;   // selection bar colour
    QVariantAnimation plate_; // background plate colour
};

class NavRail : public QWidget {
    Q_OBJECT
public:
    NavRail(std::function<void(DesktopTab)> onSelect, std::function<void()> onSettings,
            QWidget* parent = nullptr);

    void setTab(DesktopTab tab);
    void setExpanded(bool expanded);
    DesktopTab tab() const { return tab_; }
    bool hasUpdate() const { return hasUpdate_; }

    NavIcon* chartEntry() const { return chart_; }
    NavIcon* historyEntry() const { return history_; }
    NavIcon* settingsEntry() const { return settings_; }
    // The rail's background: near black in the dark theme, white in the light one.
    static QColor background();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void setHasUpdate(bool hasUpdate);

    DesktopTab tab_ = DesktopTab::chart;
    bool hasUpdate_ = false;
    NavIcon* chart_;
    NavIcon* history_;
    NavIcon* settings_;
};

} // namespace workspace
