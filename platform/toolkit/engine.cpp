#include "platform/toolkit/engine.h"

#include "common/log.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QThreadPool>

namespace qm::toolkit {

namespace {

const Logger kLog(QStringLiteral("[Engine] "));
constexpr char kEntryPointSymbol[] = "qm_app_main";

}  // namespace

Engine::Engine(QString name)
    : m_name(std::move(name)), m_view(new QWidget), m_context(m_appMessenger, m_plugins, *m_view) {
    BinaryMessenger::link(m_hostMessenger, m_appMessenger);
}

// The view belongs to the window once shown; only a view nobody took is ours to delete.
Engine::~Engine() {
    if (m_view && !m_view->parent()) delete m_view;
}

QString Engine::appLibraryPath() {
    const QString overridden = qEnvironmentVariable("QM_APP_LIBRARY");
    if (!overridden.isEmpty()) return overridden;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libquillmoor_app.so");
}

Result<void> Engine::run() {
    if (std::exchange(m_ran, true)) return Error::format(QStringLiteral("%1 already runs App").arg(m_name));
    // The font database reads the system's font configuration the first time a text is
    // measured: on a worker, while App loads and builds its first frame, not after.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
    m_library.setFileName(appLibraryPath());
    // Bound lazily: App is linked with no undefined symbol left (-z defs), so none can be
    // missing at first use, and resolving its imports all at once would hold up the first frame.
    if (!m_library.load()) {
        const QString why = QStringLiteral("%1 cannot load App from %2: %3").arg(m_name, m_library.fileName(), m_library.errorString());
        kLog.error(why);
        return Error::format(why);
    }
    using EntryPoint = decltype(&qm_app_main);
    const auto entry = reinterpret_cast<EntryPoint>(m_library.resolve(kEntryPointSymbol));
    if (!entry) {
        const QString why = QStringLiteral("%1 finds no entry point %2 in %3").arg(m_name, QLatin1String(kEntryPointSymbol), m_library.fileName());
        kLog.error(why);
        return Error::format(why);
    }
    entry(&m_context);
    return {};
}

}  // namespace qm::toolkit
