#pragma once

// The signed-in session kept on the machine between runs: the bearer token under "auth_token"
// and the user record's JSON text under "auth_user". Both live in secure storage; copies that
// stand in the preference store (older versions kept them there) are read as a fall-back and
// moved into secure storage on the way.
//
// The store holds no state of its own: every call goes to the two stores. The calls are not
// locked against each other; the session awaits each one before the next.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

// The preference store could not be written (the only failure a caller ever sees).
class TokenStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TokenStore {
public:
    static TokenStore& instance();

    // The stored token, nothing when none is stored. A secure-storage failure falls back to the
    // preference store's copy as it stands.
    QCoro::Task<std::optional<QString>> getToken();
    // The stored user record's JSON text, read like the token.
    QCoro::Task<std::optional<QString>> getUser();

    // Keeps the token in secure storage only. When secure storage fails the token is kept
    // nowhere: it lives on in the session's state for this run and the next start finds none.
    QCoro::Task<> setToken(QString token);
    // Keeps the user record in secure storage, or in the preference store when secure storage
    // fails. Raises TokenStoreError when the preference store fails as well.
    QCoro::Task<> setUser(QString userJson);

    // Erases both values from both stores. Every deletion is attempted, whatever happened to the
    // one before, and a value that was not there counts as erased. Returns false when some copy
    // may remain; the erase is then marked as unfinished and the next restore finishes it
    // first (see resumeClear). Never raises.
    QCoro::Task<bool> clear();

    // When an earlier erase did not finish, erases again and returns true: such a session was
    // ended by the user and must not be restored. False when no erase was pending.
    QCoro::Task<bool> resumeClear();

private:
    TokenStore() = default;
    QCoro::Task<std::optional<QString>> read(QString key);
};
