#pragma once

// Floating snack bars: a short message at the bottom of a page, on a rounded card with a light
// shadow, 16 px from the sides and 10 px from the bottom, shown for a while and dismissed early
// by a horizontal swipe. Messages are queued per host: a new one waits until the one showing
// has gone; clear() drops the one showing and every waiting one.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QLabel;

class SnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int untilCleared = -1;
    struct Options {
        // Background; none gives the theme's default snack bar colour.
        std::optional<QColor> background;
        int durationMs = 4000; // untilCleared: stays until clear()
        // Room between the message and the bottom of its host (a page whose bottom holds
        // controls the message must not cover asks for more).
        int bottomMargin = 10;
        // A message about something that lasts only as long as this object (the page whose
        // action it follows): it goes, shown or waiting, when the object does.
        QPointer<QObject> owner{};
    };

    // Queues a message on the host of `context` (the nearest ancestor marked as host, else the
    // top-level window). The text is shown as plain text.
    static void show(QWidget* context, const QString& message, Options options);
    static void show(QWidget* context, const QString& message) { show(context, message, {}); }
    static void showSuccess(QWidget* context, const QString& message, int durationMs = 4000);
    static void showError(QWidget* context, const QString& message, int durationMs = 4000);

    // Removes the message showing and every queued one.
    static void clear(QWidget* context);

    // Marks a widget as the area its descendants' snack bars float in.
    static void setHost(QWidget* host);

    // Places the messages showing in `window` anew and puts them back on top of its other
    // children: an overlay calls it as it opens and closes, so that a message stays readable
    // above a sheet and clear of its buttons.
    static void restack(QWidget* window);

    // The message showing on the host of `context`, if any (tests and screens that update it).
    static SnackBar* current(QWidget* context);

    QString message() const { return message_; }
    const Options& options() const { return options_; }
    QColor background() const;

    // Starts the exit now.
    void dismiss();

    SnackBar(const QString& message, Options options, QWidget* parent);

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    friend class SnackBarHost;
    void place();
    void enter();

    QString message_;
    Options options_;
    // The area the message is placed in; its parent is the window, above every overlay.
    QPointer<QWidget> host_;
    QLabel* label_;
    QGraphicsOpacityEffect* opacity_;
    int dragStartX_ = 0;
    int dragOffset_ = 0;
    bool dragging_ = false;
    bool leaving_ = false;
};
