/*
 * Posts one webhook request and blocks the calling thread until it is answered, times out or is
 * cancelled. A local event loop drives Qt's asynchronous network call, and the reply's end, the
 * deadline timer and the cancel poll each quit it. What state the reply is in afterwards decides
 * the result.
 */
#include "notify/webhook_post.h"

#include <fmt/format.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace tarnell::notify {

namespace {
constexpr int kCancelPollMs = 100;
}  // namespace

std::optional<std::string> PostWebhook(const std::string& url, const WebhookRequest& request,
                                       std::chrono::milliseconds limit, const std::atomic<bool>& cancel) {
  const QUrl address(QString::fromStdString(url));
  // Qt also reads file: and other local schemes; a setting must not reach those.
  if (!address.isValid() || (address.scheme() != "http" && address.scheme() != "https"))
    return "地址不是http或https";
  QNetworkRequest message(address);
  message.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromStdString(request.content_type));
  message.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

  QNetworkAccessManager manager;
  QEventLoop loop;
  // Declared after the manager so that it is destroyed first; the manager, as its parent, would
  // otherwise delete it too.
  const std::unique_ptr<QNetworkReply> reply(manager.post(message, QByteArray::fromStdString(request.body)));
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  bool timed_out = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
    timed_out = true;
    loop.quit();
  });
  QTimer cancel_poll;
  QObject::connect(&cancel_poll, &QTimer::timeout, &loop, [&] {
    // The flag cannot wake the loop by itself, so it is looked at every 100 ms.
    if (cancel) loop.quit();
  });
  deadline.start(static_cast<int>(limit.count()));
  cancel_poll.start(kCancelPollMs);
  // A reply that is already finished will not signal again, and the loop would run until the
  // deadline.
  if (!reply->isFinished()) loop.exec();

  if (!reply->isFinished()) {
    reply->abort();
    return timed_out ? fmt::format("{}秒内无应答", limit.count() / 1000.0) : "已取消";
  }
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Status 0 means no HTTP answer came, as with a refused connection. Qt also reports an error for
  // a 404, but that has a status and is described by it below.
  if (reply->error() != QNetworkReply::NoError && status == 0) {
    // Some of Qt's texts quote the whole address, token and all.
    QString text = reply->errorString();
    text.replace(address.toString(), QString::fromStdString(AddressForLog(url)));
    text.replace(QString::fromStdString(url), QString::fromStdString(AddressForLog(url)));
    return text.toStdString();
  }
  if (status < 200 || status >= 300) return fmt::format("服务器答复HTTP {}", status);
  return std::nullopt;
}

}  // namespace tarnell::notify
