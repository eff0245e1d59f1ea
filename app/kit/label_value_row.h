#pragma once

#include <QWidget>

class QLabel;

namespace qm {

// One row: the label over two fifths of the width, the value (a view, or the text
// right-aligned) over three fifths, 16 between them and 8 below.
class LabelValueRow : public QWidget {
    Q_OBJECT
public:
    LabelValueRow(QString label, QString valueText, QWidget* valueView = nullptr, QWidget* parent = nullptr);

private:
    void applyTheme();

    QLabel* m_label;
    QLabel* m_value = nullptr;
};

}  // namespace qm
