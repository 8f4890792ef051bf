#pragma once

// The specification page of one instrument, pushed over the phone layout: its name, category
// and currency pair on a header card, then four cards (contract, spread and commission, swaps,
// margin). The details are read once when the page opens, and again by Retry after a failure;
// an answer that arrives after the page has closed is dropped.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QWidget>

#include <optional>

class QVBoxLayout;

class InstrumentDetailScreen : public QWidget {
    Q_OBJECT
public:
    InstrumentDetailScreen(QString symbol, QString name, QWidget* parent = nullptr);
    ~InstrumentDetailScreen() override;

    QString symbol() const { return symbol_; }
    bool isLoading() const { return loading_; }
    const std::optional<QJsonObject>& details() const { return details_; }
    const std::optional<QString>& error() const { return error_; }

    // Reads the details and shows what came back; completes once the page has taken the answer.
    QCoro::Task<> loadDetails();

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void rebuild();
    void retry();
    QWidget* buildSpinner();
    QWidget* buildError();
    QWidget* buildContent();

    QString symbol_;
    QString name_;
    bool loading_ = true;
    std::optional<QJsonObject> details_;
    std::optional<QString> error_;

    QVBoxLayout* body_ = nullptr;
    QWidget* view_ = nullptr;
};
