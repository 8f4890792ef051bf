#pragma once

// Counts the answers the terminal has received on one path, so that a test waits until an answer
// (a held one, a failure, a time-out) has come in and been handled instead of waiting a fixed
// time.

#include "services/api_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QString>

namespace testing {

// Looks at both clients of ApiService, and on each at both connections: the one for reads and
// the one for actions. A reply counts when it finishes, answered or not; the code awaiting it
// has run up to its next wait by the time the test looks at the count.
class AnswerCounter {
public:
    explicit AnswerCounter(QString path)
        : path_(std::move(path)) {
        for (ApiClient* client :
             {&ApiService::instance().mainClient(), &ApiService::instance().feedClient()}) {
            for (QNetworkAccessManager* manager : {&client->manager(), &client->actionManager()})
                QObject::connect(manager, &QNetworkAccessManager::finished, &guard_,
                                 [this](QNetworkReply* reply) {
                                     if (!reply->url().path().endsWith(path_))
                                         return;
                                     ++count_;
                                     if (reply->error() == QNetworkReply::NoError)
                                         ++answered_;
                                 });
        }
    }
    int count() const { return count_; }
    // Of those, the ones that came back without a transport error.
    int answered() const { return answered_; }

private:
    QString path_;
    int count_ = 0;
    int answered_ = 0;
    QObject guard_;
};

} // namespace testing
