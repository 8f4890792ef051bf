#pragma once

// Lays its items out left to right and wraps them onto new lines, like words. Its size hint is
// one line of everything; its height follows the width it is given.

#include <QLayout>
#include <QList>

namespace ui_kit {

class WrapLayout : public QLayout {
public:
    WrapLayout(int hSpacing, int vSpacing, QWidget* parent = nullptr);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int doLayout(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
    int hSpacing_;
    int vSpacing_;
};

} // namespace ui_kit
