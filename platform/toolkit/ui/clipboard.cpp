/*
 * Forwards to Qt's application-wide clipboard, so a QGuiApplication must exist before either call.
 */
#include "platform/toolkit/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qm::ui {

void Clipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }
QString Clipboard::text() { return QGuiApplication::clipboard()->text(); }

}  // namespace qm::ui
