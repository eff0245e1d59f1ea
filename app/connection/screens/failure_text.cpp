/*
 * Rethrows the captured exception to read its message; the pointer must not be null, as
 * std::rethrow_exception requires.
 */
#include "app/connection/screens/failure_text.h"

namespace qm {

QString describeFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace qm
