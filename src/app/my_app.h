#pragma once

// The application root: the theme of the appearance choice (changes animated over 200 ms), the
// text direction of the language for the whole application, and on the desktop the custom title
// bar above the page stack. The title bar is never mirrored.

#include "app/app_theme.h"
#include "providers/theme_provider.h"

#include <QVariantAnimation>
#include <QWidget>

class ActionBoard;
class CustomTitleBar;
class Navigator;

class MyApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int themeAnimationMs = 200;

    explicit MyApp(QWidget* parent = nullptr);

    Navigator* navigator() const { return navigator_; }
    CustomTitleBar* titleBar() const { return titleBar_; }
    ActionBoard* actionBoard() const { return board_; }

    // The theme the mode stands for now (the system's appearance for the system mode).
    static ThemeData themeFor(ThemeMode mode);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void animateTo(const ThemeData& target);

    Navigator* navigator_ = nullptr;
    CustomTitleBar* titleBar_ = nullptr;
    ActionBoard* board_ = nullptr;
    ThemeMode mode_ = ThemeMode::dark;
    QVariantAnimation animation_;
    ThemeData from_;
    ThemeData to_;
};
