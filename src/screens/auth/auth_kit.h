#pragma once

// The pieces the phone-style sign-in, registration and password-reset pages share: their icons,
// the logo tile, the filled input with its message underneath, the full-width action button
// with its spinner, text links, a wrapped run of differently styled texts, the back arrow, the
// terms box and the checks the pages have in common. Every piece takes its colours from the
// theme in force and follows the layout direction.

#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QPainter;
class ThemedLabel;

namespace auth_ui {

using ui_kit::ColorOf;
using Glyph = line_icons::Glyph;
using line_icons::paintGlyph;

// One icon in a colour of the theme.
class IconView : public ui_kit::IconView {
public:
    using ui_kit::IconView::IconView;
};

// The 72 px logo tile: a diagonal purple gradient with a 1 px border, a soft shadow and the
// white logo inside.
class LogoTile : public ui_kit::LogoTile {
public:
    explicit LogoTile(QWidget* parent);
};

// How an input looks; the pages differ in their insets, corner and hint strength.
struct InputLook {
    int padH = 16;
    int padV = 15;
    qreal radius = 10;
    qreal hintOpacity = 0.6; // hint and icons: secondary text at this opacity
    QFont font;              // the typed text (and the hint); 14 px by default
    bool centred = false;
};

// A filled input with an optional leading icon, an optional trailing element and the message of
// its check underneath (shown only while there is one).
class InputField : public QWidget {
    Q_OBJECT
public:
    InputField(std::optional<Glyph> icon, const InputLook& look, QWidget* parent);

    QLineEdit* edit() const { return edit_; }
    void setHint(const QString& hint);
    void setTrailing(QWidget* trailing);

    // Hides the text and adds the eye that shows it again: the crossed eye while hidden, the open
    // eye while shown. Each input keeps its own flag.
    void makePassword();
    bool isTextHidden() const { return hidden_; }
    QAbstractButton* eyeButton() const { return eye_; }

    // The check's message under the input; empty hides it.
    void setError(const QString& message);
    QString error() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintField();
    void refreshColors();

    InputLook look_;
    QWidget* field_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    ThemedLabel* message_ = nullptr;
    QAbstractButton* eye_ = nullptr;
    bool hidden_ = false;
};

// The small "Optional" pill at the end of an optional input.
QWidget* optionalPill(QWidget* parent);

// The full-width, 50 px action button; while loading it is disabled and shows a spinner.
class ActionButton : public ui_kit::SpinnerButton {
public:
    explicit ActionButton(QWidget* parent);
};

// A tappable text without a frame.
class TextLink : public QAbstractButton {
public:
    TextLink(const QFont& font, ColorOf color, int minHeight, QWidget* parent);
    void setColor(ColorOf color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ColorOf color_;
    int minHeight_;
};

// Texts of different styles wrapped as one paragraph, shown as plain text. A tap anywhere on it
// emits clicked() when it is made tappable.
class SpanText : public QWidget {
    Q_OBJECT
public:
    struct Span {
        QString text;
        QFont font;
        ColorOf color;
    };

    SpanText(Qt::Alignment alignment, qreal lineHeight, QWidget* parent);
    void setSpans(std::vector<Span> spans);
    void setTappable(bool tappable);
    QString text() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    qreal layOut(int width, QPainter* painter) const;

    std::vector<Span> spans_;
    Qt::Alignment alignment_;
    qreal lineHeight_;
    bool tappable_ = false;
};

// The back arrow of the page headers (20 px, text colour); it points the other way in a
// right-to-left page.
class BackButton : public QAbstractButton {
public:
    explicit BackButton(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The 20 px terms box: ticked in the positive colour with a black tick.
class TermsBox : public QAbstractButton {
public:
    explicit TermsBox(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

using ui_kit::centredRow;
using ui_kit::scroller;

// The e-mail check of the sign-in and registration pages: "Invalid email" for a text without
// "@", otherwise nothing.
QString emailError(const QString& text);
// The password check of the phone pages: "Min 6 characters" for a text shorter than 6
// characters, measured exactly as typed.
QString passwordError(const QString& text);

// Replaces any notice on screen with `text` on `background`.
void notify(QWidget* page, const QString& text, const QColor& background);
// On a sign-in page that opens because the back end refused the session: says so once the page
// is in its window.
void tellSessionEnded(QWidget* page);

// Takes `page` out of the navigator that shows it; nothing outside one.
void closePage(QWidget* page);

} // namespace auth_ui
