#pragma once

#include <QWidget>

namespace qm {

// The shop's bordered box for a section without content: a centred progress ring while
// loading, else a centred muted text.
class StatusBox : public QWidget {
    Q_OBJECT
public:
    // A box with a progress ring.
    explicit StatusBox(QWidget* parent = nullptr);
    // A box with `text`.
    explicit StatusBox(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qm
