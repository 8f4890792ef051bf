// Measures how much CPU the terminal burns while nobody touches it: the same start-up as the
// program, then the process's user + system time over a window of wall time, printed as
// milliseconds of CPU per second. Driven by bench/idle_cpu.sh, which starts the stand-in back end
// and lays out the stored workspace for each of its modes.
//
//   idle_cpu [--seconds N] [--sign-in EMAIL PASSWORD] [--grab PNG] [--settle MS]
//
// --grab saves a picture of the window as the measured window starts, to see what was measured.
// --settle waits that many ms (2 000 unless given) before the window, for runs under a profiler.

#include "app/app_theme.h"
#include "app/app_window.h"
#include "app/my_app.h"
#include "app/startup.h"
#include "platform/secure_storage.h"
#include "platform/window_service.h"
#include "providers/auth_provider.h"
#include "state/provider_scope.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brenvox"));
    QApplication::setApplicationName(QStringLiteral("Brenvox"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    int seconds = 10;
    int settleMs = 2000;
    QString email;
    QString password;
    QString grabPath;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--sign-in") && i + 2 < args.size()) {
            email = args[++i];
            password = args[++i];
        } else if (args[i] == QLatin1String("--grab") && i + 1 < args.size())
            grabPath = args[++i];
        else if (args[i] == QLatin1String("--settle") && i + 1 < args.size())
            settleMs = std::max(0, args[++i].toInt());
    }

    // The keychain is not what is measured, and a machine without a secret service would make
    // every session call wait for its time limit.
    platform::SecureStorage::installInMemory();

    AppTheme::installStyle();
    AppTheme::instance().apply(AppTheme::darkTheme());
    state::ProviderScope scope;
    AppWindow window;
    platform::ScreenDisplaySource displays;
    auto startUp = app::startUp(window, displays, [&window] { window.setContent(new MyApp()); });

    bool signedIn = email.isEmpty();
    if (!email.isEmpty()) {
        QTimer::singleShot(0, [&] {
            QCoro::connect(scope.notifier(authProvider).loginWithEmail(email, password), &app,
                           [&](bool ok) {
                               signedIn = ok;
                               if (!ok) {
                                   std::fprintf(stderr, "sign-in failed\n");
                                   app.exit(1);
                               }
                           });
        });
    }

    // Time to settle (first frames, first answers), then the measured window.
    double startCpu = 0;
    QTimer::singleShot(settleMs, [&] {
        if (!signedIn) {
            std::fprintf(stderr, "not signed in after %d ms\n", settleMs);
            app.exit(1);
            return;
        }
        if (!grabPath.isEmpty() && !window.grab().save(grabPath))
            std::fprintf(stderr, "could not save %s\n", qPrintable(grabPath));
        startCpu = cpuMs();
        QTimer::singleShot(seconds * 1000, [&] {
            const double used = cpuMs() - startCpu;
            std::printf("%s: %.2f ms of CPU per second over %d s\n",
                        email.isEmpty() ? "signed out" : "signed in", used / seconds, seconds);
            app.exit(0);
        });
    });
    return app.exec();
}
