#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace qm::ui {

// An object that a view provides to the views below it. It is made on first use (the
// factory runs at the first look-up) and deleted with the providing view.
class Provider : public QObject {
    Q_OBJECT
public:
    Provider(const QMetaObject& type, std::function<QObject*()> factory, QWidget* host);
    ~Provider() override;

    const QMetaObject& type() const { return m_type; }
    QObject* get();

private:
    const QMetaObject& m_type;
    std::function<QObject*()> m_factory;
    std::unique_ptr<QObject> m_object;
};

// Makes `host` provide a T to the views below it; providers of one host are searched in
// the order they were added.
template <class T>
Provider* provide(QWidget* host, std::function<T*()> factory) {
    return new Provider(T::staticMetaObject, [f = std::move(factory)]() -> QObject* { return f(); }, host);
}

// The nearest provider of `type` among the ancestors of `context` (its parent first), or null.
QObject* findProvidedObject(const QWidget* context, const QMetaObject& type);

// Walks up from `context` to the nearest provided T. The caller is not subscribed to it.
template <class T>
T* findProvided(const QWidget* context) {
    return static_cast<T*>(findProvidedObject(context, T::staticMetaObject));
}

}  // namespace qm::ui
