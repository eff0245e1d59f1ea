#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace qm {

class Button;

// The filled action of a sheet that closes the sheet holding it.
Button* closeSheetAction(const QString& label);

// The body of a message sheet ("message-sheet"): the text at body size 14, line height 1.5,
// scrolling when long.
QWidget* messageSheet(const QString& text);

// A bottom sheet with a title, an information icon, one text and a filled close action;
// completes when the sheet is closed.
QCoro::Task<> showMessageSheet(QString title, QString text, QWidget* context);

// The explanation of the monthly usage limit.
QCoro::Task<> showUsageLimitSheet(QWidget* context);

}  // namespace qm
