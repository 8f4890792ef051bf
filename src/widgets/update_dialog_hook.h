#pragma once

// The phone update prompt. Only Android phones are prompted; on this platform the check answers
// that there is no update and nothing is shown.

class QWidget;

void maybeShowAndroidUpdateDialog(QWidget* context);
