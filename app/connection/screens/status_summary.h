#pragma once

#include <QString>

class QWidget;

namespace qm {

class Text;

// The status panel's three lines: "Status", the state in large bold type, and what a press
// of the card would do. Kit texts in a column ("status-summary"); the handle reaches them.
struct StatusSummary {
    QWidget* view = nullptr;
    Text* label = nullptr;
    Text* state = nullptr;
    Text* action = nullptr;

    static StatusSummary make();
    void setContent(const QString& labelText, const QString& stateText, const QString& actionText) const;
};

}  // namespace qm
