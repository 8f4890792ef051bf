#pragma once

// The top of the phone markets tab: the header card (account label and the tab's four buttons,
// with the inbox's unread badge) and the strip of category chips under it.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace markets {

// A square white icon button of the header card.
class HeaderButton : public QAbstractButton {
public:
    enum class Icon { pencil, bellPlus, magnifier, bell };
    HeaderButton(Icon icon, QWidget* parent);
    QSize sizeHint() const override { return {36, 36}; }
    // A number in a red box over the icon's top-right corner; 0 hides it.
    void setBadge(int count);
    int badge() const { return badge_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Icon icon_;
    int badge_ = 0;
};

// The header card on the kit's fixed dark gradient, the same in both themes.
class MarketsHeader : public QWidget {
    Q_OBJECT
public:
    explicit MarketsHeader(QWidget* parent = nullptr);

    QString accountLabel() const { return label_; }
    void setAccountLabel(const QString& label);
    void setEditVisible(bool visible);
    void setUnread(int count);

    QAbstractButton* accountButton() const { return account_; }
    HeaderButton* editButton() const { return edit_; }
    HeaderButton* addAlertButton() const { return addAlert_; }
    HeaderButton* searchButton() const { return search_; }
    HeaderButton* inboxButton() const { return inbox_; }

signals:
    void accountTapped();
    void editTapped();
    void addAlertTapped();
    void searchTapped();
    void inboxTapped();

private:
    QString label_;
    QAbstractButton* account_;
    HeaderButton* edit_;
    HeaderButton* addAlert_;
    HeaderButton* search_;
    HeaderButton* inbox_;
};

// Category chips in one row that scrolls sideways, by a drag (touch or mouse) or the wheel.
// The selected chip is filled with the accent colour; the change of look fades over 150 ms.
class CategoryStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMs = 150;

    explicit CategoryStrip(const QStringList& labels, QWidget* parent = nullptr);

    void setLabels(const QStringList& labels);
    int selected() const { return selected_; }
    void setSelected(int index);
    // The chip's place in the strip's own coordinates (as scrolled now).
    QRect chipRect(int index) const;
    int scrollOffset() const { return scroll_; }

    QSize sizeHint() const override;

signals:
    void chipTapped(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void layoutChips();
    void scrollTo(int offset);
    int chipAt(QPoint pos) const;

    QStringList labels_;
    QList<int> widths_;
    QList<double> fill_; // 0 outlined .. 1 filled, per chip
    int contentWidth_ = 0;
    int selected_ = 0;
    int scroll_ = 0;
    QVariantAnimation* fade_;
    QList<double> fadeFrom_;

    bool pressed_ = false;
    bool dragged_ = false;
    QPoint pressAt_;
    int pressScroll_ = 0;
};

} // namespace markets
