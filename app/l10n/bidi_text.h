#pragma once

#include <QString>
#include <QStringList>

// Keeping the pieces of a composed line in reading order when the line is laid out right to
// left. An English phrase, a number with its unit, a code or a date dropped into an Arabic,
// Persian or Urdu line otherwise has its words reordered with their neighbours ("2 hours ago"
// after a bullet reads "hours ago 2 •").
namespace qm {

inline constexpr char16_t kFirstStrongIsolate = 0x2068;
inline constexpr char16_t kPopDirectionalIsolate = 0x2069;

// The piece wrapped in a first-strong isolate (FSI piece PDI): it keeps its own direction, set by
// its first strong letter (left to right when it has none, as for digits and dates), and the text
// around it sees it as one neutral character. An empty piece stays empty.
QString isolated(const QString& piece);

// The pieces, each isolated, joined by `separator`: "x • y", a date with its time. Empty pieces
// are left out, with their separator.
QString joinIsolated(const QStringList& pieces, const QString& separator);

}  // namespace qm
