#pragma once

// The top line of a pushed phone page: a back arrow, the title and, at the end, optional
// actions. The arrow closes the page (pops it from the navigator) unless its owner takes over.

#include "widgets/theme_color.h"

#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class ThemedLabel;

namespace ui_kit {

class PageHeader : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int height = 56;
        int titlePx = 20;
        QFont::Weight titleWeight = QFont::Bold;
        ColorOf titleColor = [](const AppColors& c) { return c.textPrimary; };
        ColorOf arrowColor = [](const AppColors& c) { return c.textPrimary; };
        int sideMargin = 8;
    };

    PageHeader(const QString& title, const Look& look, QWidget* parent = nullptr);
    explicit PageHeader(const QString& title, QWidget* parent = nullptr)
        : PageHeader(title, Look(), parent) {}

    void setTitle(const QString& title);
    QString title() const;
    QAbstractButton* backButton() const { return back_; }
    // Adds a widget at the end of the line (after the earlier ones).
    void addAction(QWidget* action);
    // When false the arrow only emits backClicked(); the page closes itself.
    void setPopsPage(bool pops) { popsPage_ = pops; }

signals:
    void backClicked();

private:
    QAbstractButton* back_;
    ThemedLabel* title_;
    QHBoxLayout* row_;
    bool popsPage_ = true;
};

} // namespace ui_kit
