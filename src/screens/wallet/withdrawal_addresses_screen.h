#pragma once

// The withdrawal-address whitelist: the crypto addresses the user registered for withdrawals,
// each with its place in the approval process (confirmed by a link e-mailed to the user, then
// reviewed by the broker; only approved ones can receive withdrawals). The page adds addresses,
// resends the confirmation e-mail, removes and copies them. It takes no parameters and stores
// nothing of its own: every action that succeeds reads the list again.

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QVBoxLayout;

namespace ui_kit {
class BottomSheet;
class PageHeader;
class PullToRefresh;
} // namespace ui_kit

class WithdrawalAddressesScreen : public QWidget {
    Q_OBJECT
public:
    explicit WithdrawalAddressesScreen(QWidget* parent = nullptr);
    ~WithdrawalAddressesScreen() override;

    enum class View { loading, error, empty, list };
    View view() const;
    const QJsonArray& addresses() const { return addresses_; }
    QString errorText() const { return error_; }

    // Reads the list again. Loads are not serialised: the last to finish writes its result.
    QCoro::Task<> load();
    // Opens the add sheet (the floating button and the empty state's button do this).
    ui_kit::BottomSheet* showAddDialog();
    // Asks first; removes the address after a yes, unless its "id" is not a whole number.
    QCoro::Task<> confirmDelete(QJsonObject address);
    QCoro::Task<> resend(qint64 id);

    // Clears earlier snack bars and shows the message on the colour; with an owner, it goes when
    // the owner does.
    void snack(const QString& message, const QColor& color, int durationMs = 3000,
               QObject* owner = nullptr);
    // After the re-read that followed an address change whose outcome is unknown (`key` its
    // attempt): while the attempt stays open the page keeps saying that the result of `action`
    // is unknown; once the back end answers for it, the page says `doneText` or the refusal and
    // reads the list again.
    void followUnknown(const QByteArray& key, const QString& action, const QString& doneText);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void placeAddButton();
    QWidget* addressCard(const QJsonObject& address);
    QWidget* emptyState();
    QWidget* errorState();
    QWidget* loadingState();
    QCoro::Task<> submitAddress(QPointer<ui_kit::BottomSheet> sheet);

    QJsonArray addresses_;
    bool loading_ = true;
    QString error_;
    // Addresses whose e-mail is being sent again: a second tap meanwhile sends nothing.
    QSet<qint64> resending_;

    ui_kit::PageHeader* header_ = nullptr;
    ui_kit::PullToRefresh* pull_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* addButton_ = nullptr;
};
