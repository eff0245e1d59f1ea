#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace qm {

// What the probe writes to standard error once the first frame is painted, followed by
// " VmRSS <kB> kB"; tests and the start-up benchmark wait for it.
inline constexpr char kFirstFrameMarker[] = "first frame painted;";

// Hook for tests and the start-up benchmark, armed by $QM_FIRST_FRAME_FILE: once the first
// frame of `content` is painted, it reports on standard error, saves a PNG of `window` to
// that file and, with $QM_EXIT_AFTER_FIRST_FRAME=1, ends the program with status 0.
class FirstFrameProbe : public QObject {
    Q_OBJECT
public:
    static void installFromEnvironment(QWidget& window, QWidget& content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FirstFrameProbe(QWidget& window, QWidget& content, QString file, bool exitAfter);
    bool countsAsContent(const QWidget* widget) const;
    void report();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_content;
    QString m_file;
    bool m_exitAfter;
    bool m_seen = false;
};

}  // namespace qm
