#pragma once

// The content of the markets tab's two alert dialogs. "Manage Alerts" holds the asset field with
// its catalogue suggestions, the target field, "Set Alert" and the list of active alerts with a
// delete icon on each; the quick alert holds the one target field. Both forms only gather what
// the user typed and picked: the tab sends the requests and hands the list back to show.

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace ui_kit {
class SpinnerButton;
}

namespace markets {

// A painted input box around a frameless line edit, with an optional magnifier at its end.
class AlertField : public QWidget {
public:
    AlertField(const QString& name, const QString& hint, bool searchIcon, QWidget* parent);
    QLineEdit* edit() const { return edit_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    bool searchIcon_;
};

class ManageAlertsForm : public QWidget {
    Q_OBJECT
public:
    explicit ManageAlertsForm(QWidget* parent = nullptr);

    QLineEdit* assetEdit() const;
    QLineEdit* targetEdit() const;
    ui_kit::SpinnerButton* setAlertButton() const { return setAlert_; }
    QString chosenSymbol() const { return chosen_; }
    // The symbols offered under the asset field now.
    QStringList shownSuggestions() const { return shownSuggestions_; }
    void pickSuggestion(const QString& symbol);

    // Shows `alerts` (the tab's kept alert maps) as the list.
    void setAlerts(const QJsonArray& alerts);
    const QJsonArray& shownAlerts() const { return alerts_; }
    // After a created alert: no symbol chosen and an empty target; the asset text stays.
    void resetAfterCreate();

    // While a create runs the button shows its spinner and a second press sends nothing.
    void setCreating(bool creating);
    bool isCreating() const { return creating_; }
    void setDeleting(const QJsonValue& id, bool deleting);
    bool isDeleting(const QJsonValue& id) const;

signals:
    void setAlertPressed();
    void deletePressed(const QJsonObject& alert);

private:
    void showSuggestions(const QString& typed);
    void rebuildList();

    AlertField* asset_;
    AlertField* target_;
    QWidget* suggestionBox_;
    QVBoxLayout* suggestionList_;
    ui_kit::SpinnerButton* setAlert_;
    QVBoxLayout* list_;
    QString chosen_;
    QStringList shownSuggestions_;
    QJsonArray alerts_;
    bool creating_ = false;
    QSet<QString> deleting_; // ids of the deletes in flight, as JSON text
};

// The quick alert's target field, prefilled and drawn in the positive colour.
class QuickAlertForm : public QWidget {
    Q_OBJECT
public:
    QuickAlertForm(const QString& prefilled, QWidget* parent = nullptr);
    QLineEdit* targetEdit() const;

private:
    AlertField* target_;
};

} // namespace markets
