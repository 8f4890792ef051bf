#pragma once

// The program's one top-level window: frameless on the desktop (the application root draws its
// own title bar), with resize edges along its border. Closing it ends the program.

#include <QWidget>

class AppWindow : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(QWidget* parent = nullptr);

    // Puts the application root into the window.
    void setContent(QWidget* content);

protected:
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    bool resizeEdges_ = false;
};
