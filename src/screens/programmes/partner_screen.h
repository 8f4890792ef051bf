#pragma once

// The introducing-broker partner page of the phone layout: the partner's rate and code, the
// tier with the way to the next one, lifetime rebate totals, the recent rebates and a short
// explanation (the Overview tab), and the referred traders (the Referees tab). It only reads.
// The programme is keyed by the user's first wallet.

#include "state/providers.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QStackedWidget;
class ThemedLabel;

namespace ui_kit {
class PullToRefresh;
class SegmentedTabs;
} // namespace ui_kit

// The partner wallet's summary with "_walletId" added; an empty map without a user or wallet.
extern const state::FutureProvider<QJsonObject> ibSummaryProvider;
// The whole referees reply of one partner wallet, or an empty map.
extern const state::Family<qint64, state::FutureProvider<QJsonObject>> ibRefereesProvider;

namespace partner_page {

enum class Body { loading, error, empty, content };

// The Referees tab for one partner wallet.
class RefereesView : public QWidget {
    Q_OBJECT
public:
    RefereesView(qint64 walletId, QWidget* parent = nullptr);
    qint64 walletId() const { return walletId_; }
    Body body() const { return body_; }
    ui_kit::PullToRefresh* pull() const { return pull_; }
    QWidget* content() const;
    QCoro::Task<> refresh();

private:
    void rebuild();
    qint64 walletId_;
    Body body_ = Body::loading;
    QStackedWidget* stack_;
    QWidget* spinnerPage_;
    QScrollArea* area_;
    ui_kit::PullToRefresh* pull_;
};

} // namespace partner_page

class IbPartnerScreen : public QWidget {
    Q_OBJECT
public:
    explicit IbPartnerScreen(QWidget* parent = nullptr);
    ~IbPartnerScreen() override;

    partner_page::Body body() const { return body_; }
    ui_kit::SegmentedTabs* tabBar() const { return tabs_; }
    int tabIndex() const;
    void setTabIndex(int index);
    // The Overview's list and its pull to refresh; the page-level error state's.
    QWidget* overviewContent() const;
    ui_kit::PullToRefresh* overviewPull() const { return overviewPull_; }
    ui_kit::PullToRefresh* errorPull() const { return errorPull_; }
    // Built when the Referees tab is first shown.
    partner_page::RefereesView* referees() const { return referees_; }

    QCoro::Task<> refreshSummary();

private:
    void rebuild();
    void buildOverview(const QJsonObject& summary);
    void showReferees();
    qint64 walletId() const;

    partner_page::Body body_ = partner_page::Body::loading;
    ui_kit::SegmentedTabs* tabs_;
    QStackedWidget* stack_;    // spinner, error state, tabs
    QStackedWidget* tabPages_; // Overview, Referees
    QScrollArea* overviewArea_;
    ui_kit::PullToRefresh* overviewPull_;
    ui_kit::PullToRefresh* errorPull_;
    QPointer<partner_page::RefereesView> referees_;
    QJsonObject shownSummary_;
};
