#include "common/async.h"

#include "common/log.h"

#include <stdexcept>

namespace qm {

void logEscaped(const char* label, std::exception_ptr exception) {
    QString what = QStringLiteral("unknown exception");
    // A call abandoned because its window closed is expected, not a fault.
    log::Level level = log::Level::Error;
    try {
        std::rethrow_exception(std::move(exception));
    } catch (const Abandoned& e) {
        what = QString::fromUtf8(e.what());
        level = log::Level::Info;
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    log::write(level, QStringLiteral("[async] %1 failed: %2").arg(QLatin1String(label), what));
}

}  // namespace qm
