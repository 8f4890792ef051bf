#include "platform/system_appearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace platform {

namespace {

bool platformPrefersDark() {
    // The application palette is the platform's: the themes are applied as the palette of the
    // widget class (see AppTheme), which leaves the application palette alone.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

SystemAppearance& SystemAppearance::instance() {
    static SystemAppearance* appearance = new SystemAppearance();
    return *appearance;
}

SystemAppearance::SystemAppearance() {
    if (qApp) {
        setParent(qApp);
        qApp->installEventFilter(this);
    }
    lastAnswer_ = prefersDark();
}

bool SystemAppearance::prefersDark() const {
    if (override_)
        return *override_;
    return platformPrefersDark();
}

void SystemAppearance::setOverride(std::optional<bool> dark) {
    override_ = dark;
    const bool answer = prefersDark();
    if (answer != lastAnswer_) {
        lastAnswer_ = answer;
        emit changed();
    }
}

bool SystemAppearance::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        const bool answer = prefersDark();
        if (answer != lastAnswer_) {
            lastAnswer_ = answer;
            emit changed();
        }
    }
    return false;
}

} // namespace platform
