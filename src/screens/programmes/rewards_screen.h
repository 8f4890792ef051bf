#pragma once

// The loyalty rewards page of the phone layout: the user's tier with the equity still needed
// for the next one, the tier's perks, the tier ladder, the trading contests with their
// leaderboards, and the cashback and deposit-bonus credits. Everything is read with five
// requests one after the other when the page opens, on a pull, on "Retry" and after a join;
// the page does not poll. A section whose read has never been answered shows "Error loading data"
// with a "Retry" rather than an empty list or zeros; a later failed read leaves the last figures.

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class PageView;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace ui_kit {
class PullToRefresh;
class SegmentedTabs;
} // namespace ui_kit

class RewardsScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { overviewTab, tiersTab, contestsTab, historyTab };

    explicit RewardsScreen(QWidget* parent = nullptr);
    ~RewardsScreen() override;

    bool isLoading() const { return loading_; }
    // Reads everything again; the page shows its spinner until the reads are done.
    QCoro::Task<> loadAll();

    ui_kit::SegmentedTabs* tabBar() const { return tabs_; }
    PageView* pages() const { return pages_; }
    int tabIndex() const;
    // The list shown on one tab and its pull to refresh.
    QWidget* tabContent(int tab) const;
    ui_kit::PullToRefresh* tabPull(int tab) const;
    QWidget* headerCard() const { return header_; }

private:
    template <class T, class F>
    static QCoro::Task<> readInto(QPointer<RewardsScreen> self, QString name,
                                  QCoro::Task<T> pending, F RewardsScreen::*field);
    // Whether `name`'s read failed before it was ever answered: its section cannot be shown.
    bool unread(const QString& name) const { return unread_.contains(name); }
    QWidget* readErrorView();

    qint64 userId() const;
    void showLoading();
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildOverview();
    QWidget* buildOverviewContests(QWidget* content);
    QWidget* buildTiers();
    QWidget* buildContests();
    QWidget* buildHistory();
    QWidget* contestCard(const QJsonObject& record);
    void setTabContent(int tab, QWidget* content);

    // Started from a click; each catches everything itself.
    QCoro::Task<> joinContest(qint64 contestId);
    // A join whose answer never came and that the re-read did not show: while the attempt stays
    // open the page says that its result is unknown; once the back end answers for it, the
    // contests are read again and the page says that it was joined.
    void followUnknownJoin(const QByteArray& key);
    QCoro::Task<> settleJoin(bool done);
    QCoro::Task<> showLeaderboard(qint64 contestId, QString title);
    void openLeaderboardSheet(const QString& title, const QJsonArray& rows);

    std::optional<QJsonObject> status_;
    QJsonArray tiers_;
    QJsonArray contests_;
    QJsonArray cashbackHistory_;
    QJsonArray bonusHistory_;
    bool loading_ = true;
    // Reads answered at least once, and reads that failed with no answer to fall back on.
    QSet<QString> read_;
    QSet<QString> unread_;
    // Contests whose join is on its way: a second press sends nothing.
    QSet<qint64> joining_;

    QStackedWidget* stack_;
    QVBoxLayout* frame_;
    QWidget* header_ = nullptr;
    ui_kit::SegmentedTabs* tabs_;
    PageView* pages_;
    QList<ui_kit::PullToRefresh*> pulls_;
    QList<QScrollArea*> areas_;
};
