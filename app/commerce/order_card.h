#pragma once

#include <QPointer>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <functional>

namespace qm {

namespace ui { class AnimationController; }

// One order of the orders page, painted: status box, product name and age, the order id,
// then the status badge and the line total. It enters with its own slice of the page's
// list animation (fade and a 20 px rise) and opens the details on a tap.
class OrderCard : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString productName;
        QString timeText;
        QString orderId;
        QString status;       // as the service sent it
        QString statusLabel;
        QString totalText;
    };

    OrderCard(Content content, int index, ui::AnimationController* listAnimation, std::function<void()> onTap,
              QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    // How far this card has entered, 0 to 1, from the list animation's value.
    static double entryProgress(int index, double listValue);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Geometry;
    Geometry geometryFor(double width) const;

    Content m_content;
    int m_index;
    QPointer<ui::AnimationController> m_listAnimation;
    std::function<void()> m_onTap;
};

}  // namespace qm
