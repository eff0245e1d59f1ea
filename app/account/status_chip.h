#pragma once

#include <QWidget>

namespace qm {

// The membership chip of the profile card: the label in capitals, white, on its gradient.
class StatusChip : public QWidget {
    Q_OBJECT
public:
    explicit StatusChip(const QString& label, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QString m_text;
};

}  // namespace qm
