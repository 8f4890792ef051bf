#pragma once

// The language picker's table: the 15 interface languages in the order the picker lists them,
// each with its code, its own name (what the picker shows, returns and hands to
// LocaleNotifier::setLanguage), its region and the two letters of its flag. No widgets here.

#include <QFont>
#include <QString>

#include <vector>

namespace language_picker {

struct Row {
    QString code;
    QString nativeName;
    QString region;
    QString flagLetters; // two regional-indicator letters, "GB"
};

const std::vector<Row>& rows();

// The own name of the language `code`; "English" for a code the table lacks.
QString badgeName(const QString& code);

// Whether the row's texts stand at the end side of the row (Arabic and Persian) in either
// layout direction.
bool isEndAligned(const QString& code);

// The flag emoji: the two letters as regional indicator symbols.
QString flagEmoji(const QString& letters);

// Whether some installed font draws the flag of `letters` as one picture when asked in `font`.
// Where none does, a pair of regional indicators shows as two empty boxes or two boxed letters,
// so the picker shows the letters themselves instead.
bool canDrawFlag(const QString& letters, const QFont& font);

} // namespace language_picker
