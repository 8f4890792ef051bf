#pragma once

// The signed-in session kept on the machine between runs: "auth_token" and "auth_user" in secure
// storage, with copies in the preference store as a fall-back.

#include <QCoro/QCoroTask>

class TokenStore {
public:
    static TokenStore& instance();

    // Erases the token and the user record from both stores. Secure-storage failures are ignored
    // (the second deletion is skipped after a failed first one); the preference keys are always
    // removed afterwards.
    QCoro::Task<> clear();

private:
    TokenStore() = default;
};
