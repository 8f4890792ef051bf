#pragma once

// What the phone chart's Modify sheet sends for a typed level.

#include <QString>

#include <optional>

namespace chart_screen {

// An empty field is 0, which removes the level; a text that does not read as a number, or a
// negative one, is none: the sheet refuses it rather than remove a protective level by a typo.
std::optional<double> typedLevel(const QString& text);

} // namespace chart_screen
