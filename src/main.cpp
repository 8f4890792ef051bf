#include "app/app_theme.h"
#include "app/app_window.h"
#include "app/my_app.h"
#include "app/startup.h"
#include "platform/undivided_paint.h"
#include "platform/window_service.h"
#include "services/action_keys.h"
#include "state/provider_scope.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brenvox"));
    QApplication::setApplicationName(QStringLiteral("Brenvox"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brenvox"));
    // The toolkit's own texts and formats stay US English whatever the interface language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // The first frames are dark; the stored appearance takes over once it has been read.
    AppTheme::installStyle();
    AppTheme::instance().apply(AppTheme::darkTheme());

    // The one scope of the process; every provider lives in it until the end.
    state::ProviderScope scope;
    AppWindow window;
    platform::ScreenDisplaySource displays;
    auto startUp = app::startUp(window, displays, [&window] { window.setContent(new MyApp()); });
    const int code = app.exec();
    // What the trader pressed is not sent after he has quit.
    ActionKeys::instance().endAll();
    platform::endPaintThreads();
    return code;
}
