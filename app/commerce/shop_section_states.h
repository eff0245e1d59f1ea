#pragma once

class QString;
class QWidget;

namespace qm {

// What a shop section shows without content: an outlined box with a progress ring while it
// loads, else an empty state with one muted line.
QWidget* shopLoadingBox();
QWidget* shopEmptyBox(const QString& text);

}  // namespace qm
