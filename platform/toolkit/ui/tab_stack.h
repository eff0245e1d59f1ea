#pragma once

#include "platform/toolkit/ui/route.h"

#include <QStackedWidget>
#include <QHash>

namespace qm::ui {

// The tab pages of a shell route, each made on its first visit and kept until the shell closes.
class TabStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit TabStack(QWidget* parent = nullptr);

    void showTab(const Route& route, const RouteState& state);
    Page* page(const QString& path) const { return m_pages.value(path); }
    RouteState current() const { return m_current; }
    void closeAll();

Q_SIGNALS:
    void tabChanged(const qm::ui::RouteState& state);

private:
    QHash<QString, Page*> m_pages;
    RouteState m_current;
};

}  // namespace qm::ui
