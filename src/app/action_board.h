#pragma once

// The window's word on the trader's actions: one place that follows every attempt of the session,
// whatever page or pane shows or is collapsed. While an attempt has no answer it says what is
// pending and on which account; each end is told there too (done with its price, refused with the
// back end's reason, not sent, or unknown with what to check). An end that comes more than three
// seconds after the press stays until the trader dismisses it: he may have looked away.
//
// It lies in a strip of its own at the top of the window, so it covers no control, and above the
// sheets and dialogs laid over the window, so a word is never buried under one.

#include "services/action_keys.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

class ActionBoard : public QWidget {
    Q_OBJECT
public:
    // `space`: the strip reserved in the window's layout, which the board covers exactly.
    explicit ActionBoard(QWidget* space, QWidget* parent = nullptr);

    // How long an attempt waits without an answer before it is shown as pending.
    static constexpr int pendingAfterMs = 800;
    // An end later than this after the press stays until dismissed.
    static constexpr int lateEndMs = 3000;
    // How long an end that came in time stays.
    static constexpr int briefMs = 5000;

    // The words shown, top to bottom (for tests and the gallery).
    QStringList texts() const;
    // How an account is named when its page gave no name (by default as the account lists name
    // it), and which account an order on positions acts on when its request does not say (by
    // default the one the layout on show trades on).
    using AccountNamer = std::function<QString(qint64 accountId)>;
    void setAccountNamer(AccountNamer namer) { namer_ = std::move(namer); }
    using CurrentAccount = std::function<qint64()>;
    void setCurrentAccount(CurrentAccount current) { current_ = std::move(current); }

    // The words of an end, as the board shows them.
    static QString endText(ActionKeys::Settled how, const ActionLabel& label,
                           const QString& message, const QString& price, bool late);
    static QString pendingText(const ActionLabel& label, bool unsettled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QByteArray key;
        ActionLabel label;
        QElapsedTimer pressed;
        bool unsettled = false;
        bool ended = false;
        QPointer<QWidget> row;
        QLabel* text = nullptr;
        QToolButton* dismiss = nullptr;
    };

    void begun(const QByteArray& key);
    void unsettled(const QByteArray& key);
    void described(const QByteArray& key);
    void settled(const QByteArray& key, ActionKeys::Settled how, const QString& message);
    Entry* entryOf(const QByteArray& key);
    void present(Entry& entry, const QString& text, int tone, bool sticky);
    void attach();
    void remove(QWidget* row);
    void named(ActionLabel& label) const;
    void fit();

    QPointer<QWidget> space_;
    QVBoxLayout* rows_ = nullptr;
    std::vector<Entry> entries_;
    AccountNamer namer_;
    CurrentAccount current_;
};
