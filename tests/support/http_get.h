#pragma once

#include <memory>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

// One HTTP GET, waited for (at most 10 s): its status (0 when nothing came), type and body.
struct HttpGot {
    int status = 0;
    QByteArray type;
    QByteArray body;
};

inline HttpGot HttpGet(const QString& url) {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!finished.wait(10000)) {
        return {};
    }
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
}
