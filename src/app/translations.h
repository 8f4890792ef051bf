#pragma once

// Text lookup of the phone-style pages. Each language's table is a compiled Qt translation
// (context "brenvox", source text = key) built into the program under ":/i18n". The English table
// holds every key; a language table may lack some, which then show in English, and a key that no
// table holds shows as itself.
//
// The lookup lives in a namespace because QObject::tr exists. It reads the current language
// without subscribing to it: a page shows a newly chosen language when it is next built or when
// it handles the QEvent::LanguageChange that installing the tables sends.

#include <QString>

namespace i18n {

// The key's text in the current language, else its English text, else the key itself.
QString tr(const char* key);
QString tr(const QString& key);

// Makes `code` ("en", "es", ... "ru") the current language: the English table is installed into
// the application first and the language's table last, so the application's own lookup
// (QCoreApplication::translate with context "brenvox") falls back the same way as tr. Returns
// false when the program has no table for `code`; the code is still current and every lookup
// then gives English.
bool setLanguage(const QString& code);

// The code last given to setLanguage; "en" until then.
QString currentLanguage();

} // namespace i18n
