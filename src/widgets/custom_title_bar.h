#pragma once

// The title bar of the frameless desktop window: logo and brand (drag to move the window,
// double-click to maximise or restore), then minimise, maximise/restore and close buttons. Its
// colours are fixed and it is always laid out left to right. The middle button's symbol follows
// the window's maximised state as the window system reports it.

#include <QPointer>
#include <QWidget>

class CustomTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit CustomTitleBar(QWidget* parent = nullptr);
    ~CustomTitleBar() override;

    static constexpr int barHeight = 38;

    // Whether the bar shows the window as maximised (the restore symbol).
    bool showsMaximized() const { return maximized_; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    class WindowButton;
    class DragArea;

    void toggleMaximize();
    void checkMaximized();
    void trackWindow();
    void setMaximized(bool maximized);

    bool maximized_ = false;
    QPointer<QWidget> tracked_;
    WindowButton* maximizeButton_ = nullptr;
};
