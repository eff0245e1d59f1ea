#include "macos/host/frame_recorder.h"

#include <QApplication>
#include <QEvent>
#include <QSaveFile>

#include <cstdio>

namespace qm {

void FrameRecorder::installFromEnvironment(QWidget& window, QWidget& content) {
    const QString file = qEnvironmentVariable("QM_FRAME_FILE");
    if (file.isEmpty()) return;
    auto* recorder = new FrameRecorder(window, content, file);
    recorder->setParent(&window);
    qApp->installEventFilter(recorder);
}

FrameRecorder::FrameRecorder(QWidget& window, QWidget& content, QString file)
    : m_window(&window), m_content(&content), m_file(std::move(file)) {}

bool FrameRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (m_pending || event->type() != QEvent::Paint || !m_content) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The content view's own blank paint before App's root exists is not App's frame.
    if (!widget || !m_content->isAncestorOf(widget)) return false;
    m_pending = true;
    // Queued: one save for the whole paint pass, once it is drawn.
    QMetaObject::invokeMethod(this, &FrameRecorder::save, Qt::QueuedConnection);
    return false;
}

void FrameRecorder::save() {
    // Grabbing paints the window again; that pass must not schedule another save.
    const QImage frame = m_window ? m_window->grab().toImage() : QImage();
    m_pending = false;
    if (frame.isNull()) return;
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly) || !frame.save(&file, "PNG") || !file.commit())
        std::fprintf(stderr, "cannot write the frame to %s\n", qPrintable(m_file));
}

}  // namespace qm
