#pragma once

#include <QString>

namespace qm::ui {

// The system clipboard's plain text.
class Clipboard {
public:
    static void setText(const QString& text);
    static QString text();
};

}  // namespace qm::ui
