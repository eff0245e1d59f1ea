#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QFont>
#include <QList>
#include <QWidget>

namespace qm {

// The narrow window's tab bar: one destination per tab with its icon and label; the
// selected one sits on a pill of the secondary container colour.
class BottomNavigationBar : public QWidget {
    Q_OBJECT
public:
    struct Destination {
        ui::Icon icon;
        QString label;
    };

    static constexpr int kHeight = 68;
    // The font of the destinations' labels, for measuring them.
    static QFont labelFont();

    explicit BottomNavigationBar(QWidget* parent = nullptr);

    void setDestinations(QList<Destination> destinations);
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    // Where destination `index` is drawn, for input and for tests.
    QRect destinationRect(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void destinationSelected(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<Destination> m_destinations;
    int m_selected = 0;
};

}  // namespace qm
