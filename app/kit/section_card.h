#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace qm::ui { class IconView; }

namespace qm {

// A card of rows: surface colour, thin outline, corners 16; a header with the optional
// icon and the title in the primary colour over a rule (no header for an empty title),
// then the children in a column.
class SectionCard : public QWidget {
    Q_OBJECT
public:
    SectionCard(QString title, const QList<QWidget*>& children, ui::Icon icon = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();

    ui::IconView* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_header = nullptr;
};

}  // namespace qm
