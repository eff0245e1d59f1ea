#pragma once

#include <QWidget>

namespace qm {

// A section heading: a short bar in a gradient from the secondary to the primary colour,
// then the title in extra-bold.
class HeaderCard : public QWidget {
    Q_OBJECT
public:
    explicit HeaderCard(QString title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    QString m_title;
};

}  // namespace qm
