/*
 * Hashes a file in blocks of 4096 bytes, so memory use does not grow with its size, and compares
 * the hex digest with the expected text. False means a mismatch; a file that cannot be read throws
 * instead.
 */
#include <fmt/format.h>

#include <QCryptographicHash>
#include <QFile>
#include <stdexcept>

#include "common/utf8_path.h"
#include "update/auto_updater.h"

namespace tarnell::update {
using namespace tarnell::common;

bool AutoUpdater::_verify_md5(const std::filesystem::path& file, const std::string& expected) {
  QFile input(QString::fromStdString(PathUtf8(file)));
  if (!input.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(fmt::format("{}: {}", PathUtf8(file), input.errorString().toStdString()));
  }
  QCryptographicHash digest(QCryptographicHash::Md5);
  while (!input.atEnd()) {
    const QByteArray block = input.read(4096);
    // Nothing read before the end means an error; without the throw the loop could spin forever.
    if (block.isEmpty()) {
      throw std::runtime_error(fmt::format("{}: {}", PathUtf8(file), input.errorString().toStdString()));
    }
    digest.addData(block);
  }
  // Exact, case-sensitive: an upper-case digest in the manifest never matches.
  return digest.result().toHex().toStdString() == expected;
}

}  // namespace tarnell::update
