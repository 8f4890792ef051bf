#pragma once

// Where a line of text rests follows the page, not the text: a label or an input set to its
// leading or trailing side keeps to that side of its widget's layout direction. On its own the
// toolkit places plain text by the text's first letter, so on a right-to-left page an English
// title or a figure would stand at the left, away from its icon, and typed amounts and the dots
// of a password at the far side from their labels.

namespace app {

// Puts the rule in force for every widget of the application, those made later included; a
// second call changes nothing.
void followReadingDirection();

} // namespace app
