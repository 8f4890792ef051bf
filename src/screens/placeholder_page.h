#pragma once

// A simple themed page with a title bar-like header and an empty body, standing for a page whose
// content is built elsewhere. Pages below add their own widgets to body().

#include <QWidget>

class QVBoxLayout;

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);

    QString title() const { return title_; }
    QVBoxLayout* body() const { return body_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_;
    QVBoxLayout* body_;
};
