#pragma once

// The panel of the selected chart object, laid over the bottom of the phone chart. It takes one
// of three forms: a pending order with an unsaved move (revert or save), a pending order (its
// type, volume and entry, cancel, edit, execute), or any other object (colour, width, levels
// of a Fibonacci, lock, delete). With nothing selected it is hidden and takes no space.
//
// Also the two editors the panel and the text tool open: the "Fibonacci Levels" sheet and the
// "Edit Text" dialog.

#include "phone_chart/phone_chart_records.h"

#include <QWidget>

#include <functional>

class ChartScreen;
class QAbstractButton;
class QLabel;

namespace chart_screen {

class SelectedObjectPanel : public QWidget {
public:
    SelectedObjectPanel(ChartScreen* page, QWidget* parent);

    // Shows the page's selection as it is now; every layout pass calls it.
    void refresh();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    enum class Form { none, pendingDirty, pending, object };
    Form formOf() const;

    ChartScreen* page_;
    Form form_ = Form::none;
    // The object form.
    QAbstractButton* swatch_;
    QLabel* label_;
    QAbstractButton* minus_;
    QLabel* width_;
    QAbstractButton* plus_;
    QAbstractButton* levels_;
    QAbstractButton* lock_;
    QAbstractButton* delete_;
    // The pending forms.
    QWidget* dirtyIcon_;
    QLabel* dirtyText_;
    QAbstractButton* revert_;
    QAbstractButton* save_;
    QLabel* chip_;
    QLabel* volume_;
    QAbstractButton* cancelOrder_;
    QAbstractButton* editPending_;
    QAbstractButton* execute_;
    // In place of the money buttons while an action on the selected order is out.
    QWidget* busy_;
    QAbstractButton* close_;
};

// The content of the "Fibonacci Levels" sheet. `fib` gives the object the sheet was opened for
// (null once it is gone); `changed` runs after every change so the page redraws and stores it;
// `pickColor` is the page's colour chooser.
class FibLevelsSheet : public QWidget {
public:
    using PickColor = std::function<void(const QColor&, std::function<void(const QColor&)>)>;
    FibLevelsSheet(std::function<phone_chart::FibObj*()> fib, std::function<void()> changed,
                   PickColor pickColor, QWidget* parent = nullptr);

    // The "+ Add" dialog's answer: a level at `text` read as a ratio, in the object's colour;
    // a text that is not a number adds nothing.
    void addLevel(const QString& text);
    void rebuildRows();

private:
    void change(const std::function<void(phone_chart::FibObj&)>& edit);
    void openAddDialog();

    std::function<phone_chart::FibObj*()> fib_;
    std::function<void()> changed_;
    PickColor pickColor_;
    QWidget* rows_;
};

// The "Edit Text" answer: the text without surrounding white space, "Label" when nothing is left.
QString editedLabelText(const QString& typed);

} // namespace chart_screen
