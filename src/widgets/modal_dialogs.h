#pragma once

// The centred dialogs of the phone pages, both modal over the window that opened them:
// - SpinnerDialog: a spinner on a small card that nothing but its owner closes (no tap outside,
//   no Escape); it covers the page while a request runs and so stops a second one.
// - ConfirmDialog: a card with a title, an optional message, optional content of the caller's
//   (a field, a drop-down, a summary box) and a row of actions, each closing it with its own
//   result. Its owner receives the answer through finished() / answered() or awaits it.

#include "widgets/modal_overlay.h"
#include "widgets/theme_color.h"

#include <QAbstractButton>

class QHBoxLayout;
class QVBoxLayout;
class Spinner;

namespace ui_kit {

class SpinnerDialog : public ModalOverlay {
    Q_OBJECT
public:
    // Opens over the window of `context`.
    static SpinnerDialog* open(QWidget* context);

    QRect panelRect() const override;
    // Closes it (the only way it closes, apart from the page going away).
    void close() { finish(); }

protected:
    void relayout() override;

private:
    explicit SpinnerDialog(QWidget* context);
    QWidget* card_;
};

// One action of a ConfirmDialog: a text button, or a filled one with white text.
class DialogButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { text, filled };
    DialogButton(const QString& text, ColorOf color, Style style, bool bold, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorOf color_;
    Style style_;
};

class ConfirmDialog : public ModalOverlay {
    Q_OBJECT
public:
    struct Look {
        ColorOf background = [](const AppColors& c) { return c.cardBackground; };
        qreal radius = 12;
        int maxWidth = 340;
        int titlePx = 16;
        bool titleBold = true;
        ColorOf titleColor = [](const AppColors& c) { return c.textPrimary; };
        int messagePx = 13;
        ColorOf messageColor = [](const AppColors& c) { return c.textSecondary; };
        bool dismissible = true; // a tap outside or Escape closes it without an answer
    };
    struct Action {
        QString text;
        ColorOf color = [](const AppColors& c) { return c.textSecondary; };
        DialogButton::Style style = DialogButton::Style::text;
        bool bold = false;
        // The result the dialog closes with; an action without one (invalid) does not close it
        // and only emits triggered(), so that its owner can check the content first.
        QVariant result;
    };

    // Opens over the window of `context`. `message` may be empty; `content`, which the dialog
    // then owns, may be null. Texts are shown as plain text.
    static ConfirmDialog* open(QWidget* context, const QString& title, const QString& message,
                               QWidget* content, const std::vector<Action>& actions,
                               const Look& look);

    // The common question: `cancelText` answers no (false), `confirmText` yes (true).
    static ConfirmDialog* ask(QWidget* context, const QString& title, const QString& message,
                              const QString& cancelText, const QString& confirmText,
                              ColorOf confirmColor);

    ~ConfirmDialog() override;

    QWidget* content() const { return content_; }
    QAbstractButton* actionButton(int index) const;
    QRect panelRect() const override;

    // Awaits the answer of a dialog made by ask(): true only for the confirming action.
    static QCoro::Task<bool> confirmed(QPointer<ConfirmDialog> dialog);

signals:
    // An action was pressed (also one that closes the dialog), with its index.
    void triggered(int index);
    // The dialog closed: yes is true only when it closed with the result true.
    void answered(bool yes);

protected:
    void relayout() override;

private:
    ConfirmDialog(QWidget* context, const QString& title, const QString& message, QWidget* content,
                  const std::vector<Action>& actions, const Look& look);

    Look look_;
    QWidget* card_;
    QWidget* content_;
    std::vector<QAbstractButton*> buttons_;
};

} // namespace ui_kit
