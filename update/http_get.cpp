#include "update/http_get.h"

#include <fmt/format.h>

#include "update/byte_string.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>

namespace tarnell::update {

namespace {

int StatusCode(const QNetworkReply& reply) {
  return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool IsSuccess(int status) { return status >= 200 && status < 300; }

QNetworkRequest MakeRequest(const std::string& url, const HttpGetOptions& options) {
  const QUrl address(QString::fromStdString(url));
  // Qt also reads file: and other local schemes; an address from a manifest
  // must not reach those.
  if (address.scheme() != "http" && address.scheme() != "https") {
    // Not a TransferError, so the download's retry loop does not repeat it.
    throw std::invalid_argument(fmt::format("not an http or https address: {}", url));
  }
  QNetworkRequest request(address);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  for (const auto& [name, value] : options.headers) {
    request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
  request.setTransferTimeout(static_cast<int>(options.transfer_timeout.count()));
  return request;
}

// One transfer; lives on the calling thread for the length of HttpGet.
class Transfer {
 public:
  Transfer(const HttpGetOptions& options, const std::function<void(std::int64_t)>& on_response,
           const std::function<void(std::string_view)>& on_chunk)
      : options_(options), on_response_(on_response), on_chunk_(on_chunk) {}

  void Run(const std::string& url) {
    QNetworkAccessManager manager;
    QEventLoop loop;
    // Destroyed before the manager, its parent.
    const std::unique_ptr<QNetworkReply> reply(manager.get(MakeRequest(url, options_)));
    reply_ = reply.get();
    QObject::connect(reply_, &QNetworkReply::metaDataChanged, [this] {
      if (IsSuccess(StatusCode(*reply_))) response_arrived_ = true;
    });
    QObject::connect(reply_, &QNetworkReply::readyRead, [this] { Deliver(false); });
    QObject::connect(reply_, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer stall;
    WatchForStall(stall);
    QTimer deadline;
    ArmFailure<DeadlineError>(deadline, options_.deadline, "{:g}秒内未能完成请求");
    if (!reply_->isFinished()) loop.exec();

    if (failure_) std::rethrow_exception(failure_);
    if (reply_->error() != QNetworkReply::NoError) {
      if (StatusCode(*reply_) == 0 && !response_arrived_)
        throw UnreachableError(reply_->errorString().toStdString(), false);
      throw HttpError(reply_->errorString().toStdString(), response_arrived_);
    }
    const int status = StatusCode(*reply_);
    if (!IsSuccess(status)) {
      throw HttpError(fmt::format("{}: unexpected HTTP status {}", url, status), response_arrived_);
    }
    Deliver(true);
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // Fails the transfer with an `Error` saying `text` (the seconds in place of
  // "{}") once the single-shot `timer` of `limit` runs out; false for no limit.
  template <typename Error>
  bool ArmFailure(QTimer& timer, std::chrono::milliseconds limit, const char* text) {
    if (limit.count() <= 0) return false;
    timer.setSingleShot(true);
    timer.setInterval(limit);
    QObject::connect(&timer, &QTimer::timeout, [this, limit, text] {
      const double seconds = std::chrono::duration<double>(limit).count();
      Fail(std::make_exception_ptr(Error(fmt::format(fmt::runtime(text), seconds), response_arrived_)));
    });
    timer.start();
    return true;
  }

  // Every arrival, headers or body, starts the stall time again.
  void WatchForStall(QTimer& stall) {
    if (!ArmFailure<StallError>(stall, options_.stall_timeout, "{:g}秒未收到任何数据")) return;
    const auto restart = [&stall] { stall.start(); };
    QObject::connect(reply_, &QNetworkReply::metaDataChanged, &stall, restart);
    QObject::connect(reply_, &QNetworkReply::downloadProgress, &stall, restart);
    QObject::connect(reply_, &QNetworkReply::redirected, &stall, restart);
  }

  [[noreturn]] void ThrowTooLarge() const {
    throw BodyTooLargeError(fmt::format("{}的大小超过{}的上限", reply_->url().toString().toStdString(),
                                        short_byte_string(options_.max_body)));
  }

  void Fail(std::exception_ptr failure) {
    // The first failure wins. It is stored before abort(), which can emit signals at once and lead
    // back into Deliver, where a set failure_ stops further chunks.
    if (failure_) return;
    failure_ = std::move(failure);
    reply_->abort();
  }

  // Hands over whole chunks as they arrive and the tail at the end. Bodies of
  // redirections and error pages are not the response.
  void Deliver(bool at_end) {
    if (failure_ || !IsSuccess(StatusCode(*reply_))) return;
    try {
      if (!started_) {
        started_ = true;
        response_arrived_ = true;
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        total_ = length.isValid() ? length.toLongLong() : 0;
        if (options_.max_body > 0 && total_ > options_.max_body) ThrowTooLarge();
        on_response_(total_);
      }
      if (options_.max_body > 0 && received_ + reply_->bytesAvailable() > options_.max_body) ThrowTooLarge();
      // A connection closed early can end the reply without an error.
      if (at_end && total_ > 0 && received_ + reply_->bytesAvailable() != total_) {
        throw HttpError(
            fmt::format("{}: the body ended after {} of {} bytes", reply_->url().toString().toStdString(),
                        received_ + reply_->bytesAvailable(), total_),
            true);
      }
      const auto chunk = static_cast<qint64>(options_.chunk_size);
      while (reply_->bytesAvailable() >= chunk || (at_end && reply_->bytesAvailable() > 0)) {
        const QByteArray data = reply_->read(chunk);
        received_ += data.size();
        on_chunk_(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
      }
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  // References are enough, since HttpGet's arguments outlive the temporary Transfer.
  const HttpGetOptions& options_;
  const std::function<void(std::int64_t)>& on_response_;
  const std::function<void(std::string_view)>& on_chunk_;
  QNetworkReply* reply_ = nullptr;
  std::exception_ptr failure_;
  bool started_ = false;
  bool response_arrived_ = false;
  std::int64_t total_ = 0;
  std::int64_t received_ = 0;
};

}  // namespace

void HttpGet(const std::string& url, const HttpGetOptions& options,
             const std::function<void(std::int64_t)>& on_response,
             const std::function<void(std::string_view)>& on_chunk) {
  Transfer(options, on_response, on_chunk).Run(url);
}

std::string HttpGetBody(const std::string& url, const HttpGetOptions& options) {
  std::string body;
  HttpGet(
      url, options, [](std::int64_t) {}, [&body](std::string_view chunk) { body.append(chunk); });
  return body;
}

}  // namespace tarnell::update
