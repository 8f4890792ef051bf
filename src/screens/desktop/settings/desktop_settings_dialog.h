#pragma once

// The workspace's settings dialog (appearance, layout reset, legal pages, app updates, log out)
// and the update dialog it opens, both modal over the window with a dimmed barrier that closes
// them when clicked.

#include "providers/desktop_update.h"

#include <QString>

class QWidget;

// Opens the settings dialog over `context`'s window; returns its content (tests drive it).
QWidget* showDesktopSettingsDialog(QWidget* context);
// Opens the update dialog over `context`'s window; it checks for an update as it opens.
QWidget* showDesktopUpdateDialog(QWidget* context);

namespace desktop_settings {

// The update row's status line for a state.
QString updateStatusLine(const DesktopUpdateState& state);
// The update dialog's title for a state.
QString updateDialogTitle(const DesktopUpdateState& state);
// The address "Download in browser" opens: the manifest's when the updater's address rule
// allows it, else the fixed installer address on the back end's host.
QString installerBrowserAddress(const DesktopUpdateState& state);
// The broker's web site (for the legal pages), from the settings.
QString siteUrl();

} // namespace desktop_settings
