#pragma once

// The contents of the markets tab's bottom sheets: the search over the catalogue, the favourites
// editor, one instrument's quick actions, the account switch and the inbox. Each is a plain
// widget that the tab opens in a kit bottom sheet; what they change goes back to the tab through
// the callbacks it hands them, so the tab's favourites stay in one place.

#include "services/notification_service.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ui_kit {
class ReorderableList;
class SwipeRow;
} // namespace ui_kit

namespace markets {

// A catalogue row: the symbol's badge, the symbol over its display name, and whatever the
// owner puts at its end. A tap reports clicked().
class SymbolLine : public QAbstractButton {
public:
    struct Look {
        int height = 52;
        double symbolSize = 13;
        double nameSize = 12;
        int leading = 16; // room before the badge (a drag handle may sit there)
        int trailing = 16;
    };
    SymbolLine(const QString& symbol, const Look& look, QWidget* parent);
    QString symbol() const { return symbol_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    Look look_;
};

// --- Search -------------------------------------------------------------------------------------

class SearchSheet : public QWidget {
public:
    struct Hooks {
        std::function<QStringList()> favorites;
        std::function<void(const QString&)> toggleStar;
        std::function<void(const QString&)> choose; // after the sheet has closed
    };
    explicit SearchSheet(Hooks hooks, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QStringList shownSymbols() const;
    SymbolLine* row(const QString& symbol) const;
    QAbstractButton* star(const QString& symbol) const;
    bool isStarred(const QString& symbol) const;

private:
    void rebuild();

    Hooks hooks_;
    QLineEdit* edit_;
    QWidget* results_;
    QVBoxLayout* list_;
    QList<SymbolLine*> rows_;
};

// --- Favourites editor
// ----------------------------------------------------------------------------

class FavoritesEditor : public QWidget {
public:
    struct Hooks {
        std::function<QStringList()> favorites;
        std::function<void(const QString&)> add;
        std::function<void(int)> removeAt;
        std::function<void(int, int)> move;
    };
    explicit FavoritesEditor(Hooks hooks, QWidget* parent = nullptr);

    QLineEdit* addEdit() const { return addEdit_; }
    QStringList suggestions() const;
    QAbstractButton* suggestion(const QString& symbol) const;
    ui_kit::ReorderableList* list() const { return list_; }
    QStringList shownFavorites() const;
    QAbstractButton* removeButton(const QString& symbol) const;
    QWidget* dragHandle(const QString& symbol) const;
    QAbstractButton* closeButton() const { return close_; }

    // Reads the favourites again and shows them.
    void refresh();

private:
    void refreshSuggestions();

    Hooks hooks_;
    QAbstractButton* close_;
    QLineEdit* addEdit_;
    QWidget* suggestionBox_;
    QVBoxLayout* suggestionList_;
    QList<SymbolLine*> suggestionRows_;
    ui_kit::ReorderableList* list_;
};

// --- Quick actions
// --------------------------------------------------------------------------------

class QuickActionsSheet : public QWidget {
public:
    struct Hooks {
        std::function<void()> chart;
        std::function<void()> details;
        std::function<void()> copy;
        std::function<void()> alert;
        std::function<void()> remove; // none: no remove button
    };
    QuickActionsSheet(const QString& symbol, int digits, double bid, Hooks hooks,
                      QWidget* parent = nullptr);

    QString priceText() const { return priceText_; }
    // "Chart", "Details", "Copy" or "Alert".
    QAbstractButton* tile(const QString& label) const;
    QAbstractButton* removeButton() const { return remove_; }

private:
    QString priceText_;
    QAbstractButton* remove_ = nullptr;
};

// --- Account switch
// -------------------------------------------------------------------------------

// Follows the accounts list and the selection while it is open; a tap on a row selects that
// account and closes the sheet.
class AccountSwitchSheet : public QWidget {
public:
    explicit AccountSwitchSheet(QWidget* parent = nullptr);

    // The shown rows' account ids, top to bottom.
    QList<qint64> shownIds() const;
    QAbstractButton* row(qint64 id) const;
    // What the list shows instead of rows: "Error", "No trading accounts", or empty.
    QString message() const;
    bool isLoading() const;

private:
    void rebuild();
    void closeSheet();

    QVBoxLayout* body_;
    QPointer<QWidget> shown_;
};

// --- Inbox
// ----------------------------------------------------------------------------------------

class InboxSheet : public QWidget {
public:
    // `changed` runs after each of the sheet's own changes of the inbox.
    explicit InboxSheet(std::function<void()> changed, QWidget* parent = nullptr);

    // The shown cards, top to bottom.
    QList<ui_kit::SwipeRow*> cards() const;
    QAbstractButton* clearAllButton() const { return clearAll_; }
    bool isShowingEmpty() const;
    // Reads the inbox again and shows it.
    void rebuild();

private:
    void removeShown(const InboxItemRecord& item);

    std::function<void()> changed_;
    QAbstractButton* clearAll_;
    QVBoxLayout* body_;
    QPointer<QWidget> shown_;
};

} // namespace markets
