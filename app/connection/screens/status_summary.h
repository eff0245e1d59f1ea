#pragma once

#include <QWidget>

class QLabel;

namespace qm {

// The status panel's three lines: "Status", the state in large bold type, and what a press
// of the card would do.
class StatusSummary : public QWidget {
    Q_OBJECT
public:
    explicit StatusSummary(QWidget* parent = nullptr);

    void setContent(const QString& label, const QString& state, const QString& action);
    QString stateText() const;

private:
    void applyTheme();

    QLabel* m_label;
    QLabel* m_state;
    QLabel* m_action;
};

}  // namespace qm
