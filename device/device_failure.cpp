/*
 * Sorts the exception being handled into a kind, a text and a pointer to the original, so that
 * callers can decide by kind and still rethrow it unchanged.
 */
#include "device/device_failure.h"

#include <opencv2/core.hpp>

namespace tarnell::device {

DeviceFailure CurrentFailure() {
  const auto error = std::current_exception();
  try {
    // Rethrowing lets the catch clauses sort by type; with no exception in flight it would end the
    // program. DeviceError and cv::Exception derive from std::exception, so they must come before
    // it.
    throw;
  } catch (const DeviceError& e) {
    return {e.kind(), e.what(), error};
  } catch (const cv::Exception& e) {
    return {DeviceErrorKind::ImageLibrary, e.what(), error};
  } catch (const std::exception& e) {
    return {DeviceErrorKind::Other, e.what(), error};
  } catch (...) {
    return {DeviceErrorKind::Other, "unknown failure", error};
  }
}

std::string KindName(DeviceErrorKind kind) {
  switch (kind) {
    case DeviceErrorKind::Timeout:
      return "TimeoutError";
    case DeviceErrorKind::ConnectionReset:
      return "ConnectionResetError";
    case DeviceErrorKind::ClientFailure:
      return "RuntimeError";
    case DeviceErrorKind::ImageLibrary:
      return "error";
    case DeviceErrorKind::AbsentHandle:
      return "AbsentHandle";
    // Leaves the switch for the shared return below, which also serves a value outside the enum.
    case DeviceErrorKind::Other:
      break;
  }
  return "Exception";
}

}  // namespace tarnell::device
