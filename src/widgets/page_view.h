#pragma once

// A horizontal pager: pages side by side, each the full size of the view, one resting in view.
// A sideways drag anywhere over a page moves the pages with the pointer and, on release, settles
// on the nearest page (or the next one in the drag's direction once it went a fifth of the
// width); animateToPage glides there with an ease-out cubic curve. In a right-to-left layout
// the first page is on the right.
//
// pageChanged reports the page under the view whenever it changes during a drag, and the target
// once an animation reaches it; the pages an animation only passes over are not reported, so a
// jump from the first page to the fourth is one change.
//
// A drag starts only once the pointer has gone further sideways than down; what was pressed
// then gets a release far outside itself, so a row under the finger does not take the drag for
// a tap, and the rest of the gesture belongs to the pager.

#include <QPointer>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

class PageView : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds animationTime{250};
    // Pointer travel, in px, before a press turns into a drag.
    static constexpr int dragThreshold = 12;

    explicit PageView(QWidget* parent = nullptr);

    // Adds a page at the end (the view takes it over) and returns its index.
    int addPage(QWidget* page);
    int count() const { return int(pages_.size()); }
    QWidget* page(int index) const;

    // The page last reported.
    int currentPage() const { return reported_; }
    // Where the view is, in pages: 1.5 is half-way between the second and the third page.
    double position() const { return position_; }
    bool isAnimating() const;
    bool isDragging() const { return dragging_; }
    // Whether any part of the page is in view.
    bool isPageVisible(int index) const;

    void animateToPage(int index, std::chrono::milliseconds duration = animationTime);
    void jumpToPage(int index);

signals:
    void pageChanged(int index);
    // A page came into view (by a drag, an animation or a jump).
    void pageRevealed(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void watchTree(QWidget* widget);
    void setPosition(double position);
    void layoutPages();
    void reportIfSettledOn(int page);
    void startDrag(QObject* pressed);
    void endDrag();

    std::vector<QPointer<QWidget>> pages_;
    std::vector<bool> shown_;
    double position_ = 0;
    int reported_ = 0;
    int animationTarget_ = -1;
    QVariantAnimation* animation_;

    bool pressed_ = false;
    bool dragging_ = false;
    bool cancelling_ = false; // while the pressed widget gets its release
    QPointF pressAt_;
    double dragStart_ = 0;
};
