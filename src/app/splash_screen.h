#pragma once

// The page shown while the stored session is read: logo, brand, tagline and a spinner.

#include <QWidget>

class QLabel;

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void refreshLogo();
    QLabel* logo_;
};
