#pragma once

#include <QSize>

#include <nlohmann/json.hpp>

class QWidget;

namespace qm {

// What a look-over of the window finds, for the UI driver's "audit" request: texts that do
// not fit their views, views partly outside the window, the fill of every primary button,
// where each header keeps its actions, right to left whether each row leads from the right,
// and what a message bar covers. Views inside a scroll area are judged by the area.
nlohmann::ordered_json auditWindow(QWidget& window);

// Resizes the window as a person would drag its corner; the window keeps its own rules (its
// shape, its least size), so the answer is the size it took.
QSize resizeWindow(QWidget& window, QSize wanted);

}  // namespace qm
