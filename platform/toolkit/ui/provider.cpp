/*
 * Creates provided objects at the first request and finds them by climbing the parent chain, where
 * the first matching provider among an ancestor's direct children wins.
 */
#include "platform/toolkit/ui/provider.h"

#include <QWidget>

namespace qm::ui {

Provider::Provider(const QMetaObject& type, std::function<QObject*()> factory, QWidget* host)
    : QObject(host), m_type(type), m_factory(std::move(factory)) {}

Provider::~Provider() = default;

QObject* Provider::get() {
    // Only a non-null object is kept, so a factory that returned null runs again at the next call.
    if (!m_object && m_factory) m_object.reset(m_factory());
    return m_object.get();
}

QObject* findProvidedObject(const QWidget* context, const QMetaObject& type) {
    if (!context) return nullptr;
    for (const QWidget* w = context->parentWidget(); w; w = w->parentWidget()) {
        for (auto* provider : w->findChildren<Provider*>(Qt::FindDirectChildrenOnly)) {
            // A provider of a derived class matches too, and a match ends the search even when
            // get() returns null.
            if (provider->type().inherits(&type)) return provider->get();
        }
    }
    return nullptr;
}

}  // namespace qm::ui
