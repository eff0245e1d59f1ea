#include "macos/host/first_frame_probe.h"

#include <QApplication>
#include <QEvent>
#include <QFile>

#include <cstdio>

namespace qm {

namespace {

// Resident memory from /proc/self/status, in kB; -1 when it cannot be read.
long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

}  // namespace

void FirstFrameProbe::installFromEnvironment(QWidget& window, QWidget& content) {
    const QString file = qEnvironmentVariable("QM_FIRST_FRAME_FILE");
    if (file.isEmpty()) return;
    auto* probe = new FirstFrameProbe(window, content, file, qEnvironmentVariable("QM_EXIT_AFTER_FIRST_FRAME") == QLatin1String("1"));
    probe->setParent(&window);
    qApp->installEventFilter(probe);
}

FirstFrameProbe::FirstFrameProbe(QWidget& window, QWidget& content, QString file, bool exitAfter)
    : m_window(&window), m_content(&content), m_file(std::move(file)), m_exitAfter(exitAfter) {}

bool FirstFrameProbe::eventFilter(QObject* watched, QEvent* event) {
    if (m_seen || event->type() != QEvent::Paint || !m_content) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !countsAsContent(widget)) return false;
    m_seen = true;
    // Queued: the report runs once the whole paint pass has been drawn and flushed.
    QMetaObject::invokeMethod(this, &FirstFrameProbe::report, Qt::QueuedConnection);
    return false;
}

bool FirstFrameProbe::countsAsContent(const QWidget* widget) const {
    // Inside a window, the content view paints blank until App has attached its root; only a
    // view that is the whole window draws its first frame itself.
    if (widget == m_content) return m_content == m_window;
    return m_content->isAncestorOf(widget);
}

void FirstFrameProbe::report() {
    qApp->removeEventFilter(this);
    std::fprintf(stderr, "%s VmRSS %ld kB\n", kFirstFrameMarker, residentKb());
    std::fflush(stderr);
    if (m_window && !m_window->grab().save(m_file, "PNG"))
        std::fprintf(stderr, "cannot write the first frame to %s\n", qPrintable(m_file));
    if (m_exitAfter) QCoreApplication::exit(0);
}

}  // namespace qm
