/*
 * Turns Qt's application state into a LifecycleState and tells registered observers of each
 * change. Qt's signal and direct calls meet in setState(), which drops repeats. Observers are held
 * as raw pointers and not owned, so each must be removed before it is destroyed.
 */
#include "platform/toolkit/ui/app_lifecycle.h"

#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace qm::ui {

LifecycleState lifecycleStateOf(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive: return LifecycleState::resumed;
    case Qt::ApplicationInactive: return LifecycleState::inactive;
    case Qt::ApplicationHidden: return LifecycleState::hidden;
    case Qt::ApplicationSuspended: return LifecycleState::paused;
    }
    return LifecycleState::inactive;
}

AppLifecycle::AppLifecycle() : QObject(qApp), m_state(lifecycleStateOf(QGuiApplication::applicationState())) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState s) { setState(lifecycleStateOf(s)); });
}

AppLifecycle* AppLifecycle::instance() {
    if (!qGuiApp) return nullptr;
    static QPointer<AppLifecycle> lifecycle;
    // The object is a child of the application and dies with it; the QPointer then reads null, and
    // a later application object gets a fresh one.
    if (!lifecycle) lifecycle = new AppLifecycle;
    return lifecycle;
}

void AppLifecycle::setState(LifecycleState state) {
    // The new state is stored before anyone is told, so an observer calling state() already sees
    // it.
    if (std::exchange(m_state, state) == state) return;
    // Observers may unregister while being told.
    const auto observers = m_observers;
    for (auto* o : observers) {
        // One removed during this round is skipped; one added during it is not in the copy and
        // hears the next change first.
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end()) o->lifecycleStateChanged(state);
    }
}

void AppLifecycle::addObserver(LifecycleObserver* observer) {
    // A second registration is ignored, so an observer is told once per change.
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) m_observers.push_back(observer);
}

void AppLifecycle::removeObserver(LifecycleObserver* observer) {
    std::erase(m_observers, observer);
}

bool addLifecycleObserver(LifecycleObserver* observer) {
    auto* lifecycle = AppLifecycle::instance();
    if (!lifecycle) return false;
    lifecycle->addObserver(observer);
    return true;
}

void removeLifecycleObserver(LifecycleObserver* observer) {
    if (auto* lifecycle = AppLifecycle::instance()) lifecycle->removeObserver(observer);
}

}  // namespace qm::ui
