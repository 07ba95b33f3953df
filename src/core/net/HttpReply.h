#pragma once

#include <QNetworkReply>

#include <memory>

namespace nbr {

// A reply owned by the coroutine that sent it, released through the event loop.
struct DeleteLater {
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, DeleteLater>;

// The HTTP status of a finished reply. Throws NetworkError when no HTTP answer came back at all
// (no connection, a time-out, an abort).
int httpStatus(const QNetworkReply &reply);

} // namespace nbr
