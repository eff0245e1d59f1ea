/*
 * Turns a captured exception into one error line in the log, rethrowing it locally so that the
 * handlers can separate a std::exception, whose text is kept, from anything else.
 */
#include "common/async.h"

#include "common/log.h"

#include <stdexcept>

namespace qm {

void logEscaped(const char* label, std::exception_ptr exception) {
    QString what = QStringLiteral("unknown exception");
    try {
        std::rethrow_exception(std::move(exception));
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    log::write(log::Level::Error, QStringLiteral("[async] %1 failed: %2").arg(QLatin1String(label), what));
}

}  // namespace qm
