#pragma once

// The desktop workspace (a stand-in frame of its panels until the workspace lands).

#include <QWidget>

class DesktopShell : public QWidget {
    Q_OBJECT
public:
    explicit DesktopShell(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
