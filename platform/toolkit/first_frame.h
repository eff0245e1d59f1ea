#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace qm::toolkit {

// Calls `painted` once a widget inside `root` has been painted and that paint pass has been
// drawn and flushed; not at all when the watch goes first. A paint of `root` alone does not
// count: a view paints blank before its content is attached (the host's view before App's
// root).
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget* root, std::function<void()> painted, QObject* parent = nullptr);
    ~FirstFrameWatch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_root;
    std::function<void()> m_painted;
    bool m_seen = false;
};

}  // namespace qm::toolkit
