#pragma once

// The language picker of the phone layout: the 15 interface languages, each with its flag, its
// own name and its region, the current one marked. A tap makes the language current at once
// (the window mirrors for Arabic and Persian), stores it, and closes the page with the
// language's own name; the back arrow closes it without a result.

#include <QAbstractButton>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

namespace language_picker {
class LanguageRow;
}

class LanguageScreen : public QWidget {
    Q_OBJECT
public:
    explicit LanguageScreen(QWidget* parent = nullptr);
    ~LanguageScreen() override;

    // The row of the language `code` (tests and the gallery).
    language_picker::LanguageRow* row(const QString& code) const;

signals:
    // Once, as the page closes: the chosen language's own name, nothing after the back arrow.
    void closedWith(std::optional<QString> nativeName);

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void showLanguage(const QString& code);
    void choose(const QString& nativeName);
    void close(std::optional<QString> result);

    QLabel* title_ = nullptr;
    QLabel* badge_ = nullptr;
    std::vector<language_picker::LanguageRow*> rows_;
    bool closing_ = false;
};

namespace language_picker {

// One language as a card: the flag tile, the own name above the region and, on the current
// language, the accent check at the end.
class LanguageRow : public QAbstractButton {
public:
    LanguageRow(const QString& code, QWidget* parent);

    QString code() const { return code_; }
    QString nativeName() const;
    bool isCurrent() const { return current_; }
    void setCurrent(bool current);
    // What the flag tile shows: the emoji, or the two letters where no font draws the flag.
    QString flagText() const { return flagText_; }
    // The side the name and the region stand at: the end side for Arabic and Persian, the
    // start side for the others, in the row's layout direction.
    Qt::Alignment textAlignment() const;

    QSize sizeHint() const override { return {300, 68}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void alignTexts();

    QString code_;
    QString flagText_;
    bool emojiFlag_ = false;
    QLabel* name_;
    QLabel* region_;
    bool current_ = false;
};

} // namespace language_picker
