/*
 * Sets and resets the state that suites share across the whole process: back-end settings,
 * preferences, secure storage and style. startBackend and stopBackend enclose the life of a back
 * end, and freshStart, called in between, clears what an earlier test left.
 */
#include "support/session_fixture.h"

#include "app/app_theme.h"
#include "platform/backend_settings.h"
#include "platform/preferences.h"
#include "platform/secure_storage.h"

#include <QStandardPaths>

namespace testing {

void useBackend(const SimBackend& sim) {
    platform::BackendSettings::setCurrent(
        platform::BackendSettings{sim.baseUrl(),
                                  sim.apiKey(),
                                  QString("http://127.0.0.1:%1/win/latest.json").arg(sim.port()),
                                  {},
                                  {}});
}

std::unique_ptr<SimBackend> startBackend(quint64 seed) {
    auto sim = std::make_unique<SimBackend>(seed);
    useBackend(*sim);
    return sim;
}

void stopBackend(std::unique_ptr<SimBackend>& sim) {
    // The settings go first, so they do not point at a back end that has already stopped.
    platform::BackendSettings::setCurrent(std::nullopt);
    sim.reset();
}

void prepareWidgetSuite() {
    // Affects only paths asked for afterwards, so it has to run before the suite opens its stores.
    QStandardPaths::setTestModeEnabled(true);
    AppTheme::installStyle();
}

void resetPreferences() {
    platform::Preferences::resetInstance();
    platform::Preferences::instance().clear();
}

platform::MemorySecureStorage& freshStart(SimBackend& sim) {
    resetPreferences();
    platform::MemorySecureStorage& storage = platform::SecureStorage::installInMemory();
    sim.clearFaults();
    sim.control("POST", "/requests/clear");
    return storage;
}

} // namespace testing
