#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <array>

class QLabel;

namespace qm {

namespace ui {
class AssetImage;
class Button;
class TabStack;
}  // namespace ui

class BottomNavigationBar;

struct ShellTab {
    QString path;
    ui::Icon icon;
};

// The three tabs in their order: dashboard, shop, profile.
const std::array<ShellTab, 3>& shellTabs();
// The tab a location path belongs to: "/shop…" 1, "/profile…" 2, anything else 0.
int currentTabIndex(const QString& path);

// The frame around the current tab page: a top bar with the brand and three tab buttons
// from a window width of 960, a bottom navigation bar below it. The current tab follows
// the router's location; nothing else is kept here.
class NavigationShell : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWideFrom = 960;
    static constexpr double kLogoSize = 44;
    static constexpr double kLogoRadius = 9.68;

    explicit NavigationShell(ui::TabStack* tabs, QWidget* parent = nullptr);

    int currentIndex() const { return m_current; }
    bool isWide() const { return m_wide; }
    // Goes to the tab's path unless it is the current tab.
    void selectTab(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void elideTagline();
    void build();
    void retranslate();
    void restyleTabButtons();
    QWidget* makeTopBar();

    ui::TabStack* m_tabs;
    QWidget* m_topBar;
    QLabel* m_brandTitle = nullptr;
    QLabel* m_tagline = nullptr;
    QString m_taglineText;
    std::array<ui::Button*, 3> m_tabButtons{};
    BottomNavigationBar* m_bottomBar;
    int m_current = 0;
    bool m_wide = false;
};

}  // namespace qm
