#pragma once

// Set-up shared by the suites that run the application against the stand-in back end or show its
// pages: pointing the back-end settings at the back end, and the fresh program state a test
// starts from.

#include "support/sim_backend.h"

#include <memory>

namespace platform {
class MemorySecureStorage;
}

namespace testing {

// Points the application's back-end settings, and with them ApiService, at `sim`.
void useBackend(const SimBackend& sim);
// Starts a back end with `seed` and points the settings at it; the caller checks isRunning().
std::unique_ptr<SimBackend> startBackend(quint64 seed);
// Points the settings back at nothing and stops the back end.
void stopBackend(std::unique_ptr<SimBackend>& sim);

// Qt's test locations (so the preference store is the suite's own) and the application's style,
// for a suite that shows widgets.
void prepareWidgetSuite();

// An empty preference store, as the first start of the program finds it.
void resetPreferences();

// A signed-out start for one test: an empty preference store, an in-memory secure storage, and
// a back end with no fault armed and no request remembered. Returns the storage.
platform::MemorySecureStorage& freshStart(SimBackend& sim);

} // namespace testing
