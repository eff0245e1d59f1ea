#pragma once

#include <QWidget>

namespace qm::ui {

// A horizontal rule centred in its space.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qm::ui
