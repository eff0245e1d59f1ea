#include "macos/host/main_window.h"

namespace qm {

Result<void> MainWindow::startApp() {
    auto ran = m_engine.run();
    if (!ran) return ran;
    setCentralWidget(m_engine.view());
    return {};
}

}  // namespace qm
