#include "platform/toolkit/first_frame.h"

#include <QApplication>
#include <QEvent>

namespace qm::toolkit {

FirstFrameWatch::FirstFrameWatch(QWidget* root, std::function<void()> painted, QObject* parent)
    : QObject(parent), m_root(root), m_painted(std::move(painted)) {
    qApp->installEventFilter(this);
}

FirstFrameWatch::~FirstFrameWatch() { qApp->removeEventFilter(this); }

bool FirstFrameWatch::eventFilter(QObject* watched, QEvent* event) {
    if (m_seen || event->type() != QEvent::Paint || !m_root) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // isAncestorOf() holds for the widget itself as well.
    if (!widget || widget == m_root || !m_root->isAncestorOf(widget)) return false;
    m_seen = true;
    qApp->removeEventFilter(this);
    // Queued: the frame is drawn and flushed first.
    QMetaObject::invokeMethod(this, [this] { m_painted(); }, Qt::QueuedConnection);
    return false;
}

}  // namespace qm::toolkit
