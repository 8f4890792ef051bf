#pragma once

// The signed-in home. On every layout pass it picks the desktop workspace (1200 px wide or more)
// or the phone layout: five tab pages kept built in a stack, with the bottom tab bar. It keeps
// the selected tab and the symbol of the chart tab ("chart_last_symbol", "EURUSD" by default).

#include <QPointer>
#include <QWidget>

class ChartScreen;
class PhoneTabBar;
class QStackedWidget;

class MainScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int desktopBreakpoint = 1200;

    explicit MainScreen(QWidget* parent = nullptr);

    int currentTab() const { return tab_; }
    QString lastSymbol() const { return lastSymbol_; }
    bool showsDesktop() const { return desktop_ == 1; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadLastSymbol();
    void onWatchlistTap(const QString& symbol);
    void selectTab(int index);
    void updateLayout();
    QWidget* buildMobileLayout();
    void refreshMobile();

    int tab_ = 0;
    QString lastSymbol_ = QStringLiteral("EURUSD");
    int desktop_ = -1; // -1 before the first layout pass
    QWidget* layout_ = nullptr;
    QPointer<QStackedWidget> tabs_;
    QPointer<PhoneTabBar> tabBar_;
    QPointer<ChartScreen> chart_;
    QPointer<QWidget> watchedWindow_;
};
