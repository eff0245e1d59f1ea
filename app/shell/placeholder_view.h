#pragma once

#include <QWidget>

namespace qm {

// App's root view until the routed application exists: the product's name on the
// window background, so a started App never shows an empty window.
class PlaceholderView : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qm
