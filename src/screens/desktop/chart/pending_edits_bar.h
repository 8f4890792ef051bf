#pragma once

// The bar that shows while pending orders carry unsaved edits from dragging their lines: how many
// orders are modified, "Revert" and "Save". It keeps no state of its own beyond the count the
// chart gives it.

#include <QWidget>

class QLabel;

namespace chart {

namespace trading {
class TradingButton;
}

class PendingEditsBar : public QWidget {
    Q_OBJECT
public:
    explicit PendingEditsBar(QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return count_; }
    // "1 pending order modified", "3 pending orders modified".
    static QString textFor(int count);
    QString text() const;

    trading::TradingButton* revertButton() const { return revert_; }
    trading::TradingButton* saveButton() const { return save_; }

signals:
    void revertRequested();
    void saveRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_ = 0;
    QLabel* label_;
    trading::TradingButton* revert_;
    trading::TradingButton* save_;
};

} // namespace chart
