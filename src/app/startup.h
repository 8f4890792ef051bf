#pragma once

// The start-up sequence of the program, in order: window options and the ready step (desktop),
// the remember-session choice, push messaging, the selected-account seed, then the view tree.

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace platform {
class DisplaySource;
}

namespace app {

// True when the program runs as a desktop application (frameless window, title bar, desktop
// sign-in page).
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX)
inline constexpr bool isDesktop = true;
#else
inline constexpr bool isDesktop = false;
#endif

// "desktop_remember_session" false erases the stored session; true or absent keeps it. Every
// failure is swallowed.
QCoro::Task<> applyRememberSession();

// Reads "selected_account_id" into initialSelectedAccountId (0 when absent).
void seedSelectedAccount();

// The whole sequence for `window`; `setContent` puts the application root into it at the end.
// Nobody awaits it: it catches everything itself.
QCoro::Task<> startUp(QWidget& window, const platform::DisplaySource& displays,
                      std::function<void()> startViewTree);

} // namespace app
