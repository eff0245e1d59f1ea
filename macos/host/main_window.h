#pragma once

#include "common/result.h"
#include "platform/toolkit/engine.h"

#include <QMainWindow>

namespace qm {

// The host's only window: its content is the engine's view, in which App draws.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    toolkit::Engine& engine() { return m_engine; }

    // Runs App in the engine and shows the engine's view as the window's content.
    Result<void> startApp();

private:
    toolkit::Engine m_engine{QStringLiteral("main engine")};
};

}  // namespace qm
