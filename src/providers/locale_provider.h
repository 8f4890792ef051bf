#pragma once

// The interface language: a two-letter code, "en" at every start and the stored choice once the
// store has been read. Kept under "app_language" by the language's own name.

#include "state/providers.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace language {

// The 15 languages as (own name, code), in the order of the language list.
const std::vector<std::pair<QString, QString>>& names();

std::optional<QString> codeForName(const QString& name);
std::optional<QString> nameForCode(const QString& code);

// "ar" and "fa" are written right to left.
bool isRtl(const QString& code);

} // namespace language

class LocaleNotifier : public state::Notifier<QString> {
public:
    QString build() override;

    // Makes the named language current, then stores the name. A name outside the table gives
    // "en". Returns whether the store write succeeded (the language stays in force either way).
    bool setLanguage(const QString& name);

private:
    void load();
};

extern const state::NotifierProvider<LocaleNotifier> localeProvider;
