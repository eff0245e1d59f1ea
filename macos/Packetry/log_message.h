#pragma once

#include <QString>
#include <QStringView>

namespace qm::packetry {

// An engine message made fit for the log: colour codes (with or without their escape
// character), bracketed counters and every other bracketed tag removed, white space runs made
// one blank, the ends trimmed.
QString cleanLogMessage(const QString& message);

// True for the engine's DEBUG and TRACE lines, bare or behind a colour code; the log drops them.
bool isVerboseEngineLine(QStringView line);

// Splits engine log text at every kind of line break, trims each piece and drops empty ones.
QStringList engineLogLines(const QString& text);

}  // namespace qm::packetry
