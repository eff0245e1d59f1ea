#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace qm {

// Hook for end-to-end tests, armed by $QM_FRAME_FILE: after every painted frame of
// `content` it replaces that file with a PNG of `window`, so a test can look at what the
// app shows long after the first frame. The file is replaced whole, never seen half written.
class FrameRecorder : public QObject {
    Q_OBJECT
public:
    static void installFromEnvironment(QWidget& window, QWidget& content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FrameRecorder(QWidget& window, QWidget& content, QString file);
    void save();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_content;
    QString m_file;
    bool m_pending = false;
};

}  // namespace qm
