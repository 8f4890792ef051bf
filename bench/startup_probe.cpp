// Starts the terminal exactly as its main() does and reports when the first page is on the
// screen: on the first paint of the window once the application root is in it, it prints the
// wall-clock time of each step (ns since the epoch, for the caller to subtract its launch time
// from) and the process's CPU time, and quits. bench/startup_time.sh runs it ten times.

#include "app/app_theme.h"
#include "app/app_window.h"
#include "app/my_app.h"
#include "app/startup.h"
#include "platform/window_service.h"
#include "state/provider_scope.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace {

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void step(const char* name) {
    std::printf("step %s %lld\n", name, nowNs());
}

// Waits for the window's first paint with the application root in it; the report follows once
// that paint has been handed to the window system.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget& window)
        : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &window_ &&
            window_.findChild<MyApp*>() != nullptr) {
            done_ = true;
            QTimer::singleShot(0, [] {
                step("painted");
                std::printf("cpu %.1f\n", cpuMs());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QWidget& window_;
    bool done_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    step("main");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brenvox"));
    QApplication::setApplicationName(QStringLiteral("Brenvox"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brenvox"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    step("application");

    AppTheme::installStyle();
    AppTheme::instance().apply(AppTheme::darkTheme());
    step("style");

    state::ProviderScope scope;
    AppWindow window;
    step("window");
    FirstPaint firstPaint(window);
    app.installEventFilter(&firstPaint);
    platform::ScreenDisplaySource displays;
    auto startUp = app::startUp(window, displays, [&window] {
        step("content");
        window.setContent(new MyApp());
        step("content-built");
    });
    return app.exec();
}
