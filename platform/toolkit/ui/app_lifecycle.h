#pragma once

#include <QObject>

#include <vector>

namespace qm::ui {

enum class LifecycleState { detached, resumed, inactive, hidden, paused };

class LifecycleObserver {
public:
    virtual ~LifecycleObserver() = default;
    virtual void lifecycleStateChanged(LifecycleState state) = 0;
};

// The application's lifecycle as the window system reports it, told to registered observers.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    // Null until a Qt application object exists: there is no binding to register with yet.
    static AppLifecycle* instance();

    LifecycleState state() const { return m_state; }
    // The host reports states the window system does not (detached at shut-down).
    void setState(LifecycleState state);

    void addObserver(LifecycleObserver* observer);
    void removeObserver(LifecycleObserver* observer);

private:
    AppLifecycle();
    std::vector<LifecycleObserver*> m_observers;
    LifecycleState m_state = LifecycleState::detached;
};

// False when the binding does not exist yet (no application object).
bool addLifecycleObserver(LifecycleObserver* observer);
void removeLifecycleObserver(LifecycleObserver* observer);

// Maps the window system's application state.
LifecycleState lifecycleStateOf(Qt::ApplicationState state);

}  // namespace qm::ui
