/*
 * Builds the inputs of the updater's tests and collects what the code under test leaves behind.
 * Archives, filler bytes, files and certificates are made or loaded on one side; recorded pauses,
 * queued messages and captured output are read back on the other. The message helpers are meant to
 * be chained: TakeAll empties the queue, then Commands and Counts pick from the resulting list,
 * which can be examined repeatedly.
 */
#include "tests/unit/update/update_test_support.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <QCryptographicHash>
#include <QFile>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tarnell::tests {
using namespace tarnell::common;

// Locked because the code under test may sleep on a background thread while the test reads the
// pauses.
void RecordingClock::Sleep(double seconds) {
  std::lock_guard lock(mutex_);
  pauses_.push_back(seconds);
}

std::vector<double> RecordingClock::Pauses() const {
  std::lock_guard lock(mutex_);
  return pauses_;
}

std::string MakeZip(const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  // zip_close gives up the archive's reference to the buffer; this extra one keeps the bytes
  // readable afterwards, until zip_source_free.
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error(zip_error_strerror(&error));
  for (const ZipEntry& entry : entries) {
    // The content is not copied (last argument 0) and is read only in zip_close, so the entries
    // must stay alive until then.
    zip_source_t* content = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    if (zip_file_add(archive, entry.name.c_str(), content, ZIP_FL_ENC_UTF_8) < 0) {
      throw std::runtime_error(zip_strerror(archive));
    }
  }
  // The archive is written into the buffer here, so its size and bytes can be read only after this
  // call.
  if (zip_close(archive) != 0) throw std::runtime_error(zip_strerror(archive));
  zip_stat_t stat;
  zip_source_stat(buffer, &stat);
  std::string bytes(stat.size, '\0');
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), stat.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  return bytes;
}

std::string Incompressible(std::size_t size) {
  // Seeded with the size, so the same size gives the same bytes on every run.
  std::mt19937 random(static_cast<std::mt19937::result_type>(size));
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string Md5Hex(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5)
      .toHex()
      .toStdString();
}

// A file that cannot be opened reads as an empty string, with no error.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream is closed at the end of this statement, so the file is complete when the
  // function returns.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::filesystem::path FixturePath(const std::string& name) {
  return std::filesystem::path(TARNELL_UPDATE_FIXTURES) / name;
}

ServerTls LoadFixtureTls(const std::string& which) {
  // For "trusted" this reads loopback_trusted_cert.pem, and the key from loopback_trusted_key.pem.
  const std::string certificate = ReadFile(FixturePath("loopback_" + which + "_cert.pem"));
  const std::string key = ReadFile(FixturePath("loopback_" + which + "_key.pem"));
  return ServerTls{QSslCertificate(QByteArray::fromStdString(certificate)),
                   QSslKey(QByteArray::fromStdString(key), QSsl::Rsa)};
}

void RunOnBackgroundThread(const std::function<void()>& work) { std::thread(work).join(); }

// Stops at the first moment the queue is empty, so call it once the sender has finished.
std::vector<Message> TakeAll(MessageQueue& queue) {
  std::vector<Message> messages;
  while (std::optional<Message> message = queue.TryTake()) messages.push_back(std::move(*message));
  return messages;
}

std::vector<std::string> Commands(const std::vector<Message>& messages) {
  std::vector<std::string> commands;
  for (const Message& message : messages) commands.push_back(message.command);
  return commands;
}

std::vector<std::int64_t> Counts(const std::vector<Message>& messages, const std::string& command) {
  std::vector<std::int64_t> counts;
  for (const Message& message : messages) {
    // std::get throws if a message with this command holds another type.
    if (message.command == command) counts.push_back(std::get<std::int64_t>(message.value));
  }
  return counts;
}

std::vector<std::string> StdoutLines(const std::function<void()>& work) {
  testing::internal::CaptureStdout();
  work();
  std::istringstream text(testing::internal::GetCapturedStdout());
  std::vector<std::string> lines;
  // A final line break adds no empty line: "a\nb\n" gives two lines.
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

}  // namespace tarnell::tests
