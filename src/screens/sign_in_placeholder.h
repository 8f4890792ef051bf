#pragma once

// The look shared by the stand-in sign-in pages: the logo of the theme, the brand and the page's
// title, centred on the page background.

#include <QWidget>

class QLabel;

class SignInPlaceholder : public QWidget {
    Q_OBJECT
public:
    SignInPlaceholder(const QString& title, bool onCard, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void refreshLogo();
    QLabel* logo_;
    QWidget* card_;
    bool onCard_;
};
