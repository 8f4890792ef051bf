#pragma once

// The application's lifecycle as pages follow it: `resumed` when the application becomes active
// again after it was not (another window had the focus, the session was locked, the window was
// hidden). The first activation at start is no resume. Tests fire it with `resume()`.

#include <QObject>

namespace platform {

class AppLifecycle : public QObject {
    Q_OBJECT
public:
    static AppLifecycle& instance();

    // Announces a resume as if the application had come back to the front.
    void resume() { emit resumed(); }

signals:
    void resumed();

private:
    AppLifecycle();
    bool wasInactive_ = false;
};

} // namespace platform
