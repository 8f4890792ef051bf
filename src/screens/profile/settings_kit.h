#pragma once

// Pieces the settings pages of the phone layout share besides the phone kit: the back arrow of
// a header drawn on the pages' own cards, the on/off switch of a preference tile, the button
// that spins while busy, the page's frame of header, scrolling content and bottom button, and the
// way a page closes itself, shows a notice and words a failure.

#include "services/action_keys.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace settings_kit {

using ui_kit::ColorOf;

// An on/off switch: on, an accent thumb on an accent track at 30 %; off, a secondary-text thumb
// on a border-coloured track. The thumb slides when the value changes.
class ToggleSwitch : public QAbstractButton {
public:
    explicit ToggleSwitch(QWidget* parent);
    QSize sizeHint() const override { return {46, 28}; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QVariantAnimation slide_;
    qreal position_ = 0; // 0 off, 1 on
};

// Lays `page` out: `header` over `content`, which scrolls, over the `button` held at the
// bottom, if there is one.
void layOutPage(QWidget* page, QWidget* header, QWidget* content, QWidget* button = nullptr);

// The signed-in user's id; raises ApiException "User not found" when there is none.
qint64 signedInUserId();

// Takes `page` off the navigator that shows it; nothing outside one.
void closePage(QWidget* page);

// Replaces any notice on the page's host with `text`; no background gives the theme's default.
void notify(QWidget* page, const QString& text, std::optional<QColor> background,
            int durationMs = 4000);

// After an action whose answer did not come: while the attempt with this key stays open, the page
// says that the result of `action` is unknown; once the back end answers for it, `ended` tells how
// it ended, unless the page has gone or `busy` says that a send of the page's own is under way
// (which tells the user itself). `followed` is the page's own record of the attempt it follows,
// so that a retry of it is not followed twice.
void followUnknown(QWidget* page, QByteArray& followed, const QByteArray& key,
                   const QString& action, std::function<bool()> busy,
                   std::function<void(ActionKeys::Settled how)> ended);

} // namespace settings_kit
