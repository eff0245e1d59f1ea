#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace qm {

// Hook for end-to-end tests, armed by $QM_UI_DRIVER_SOCKET: a local socket (owner only)
// on which a test asks, one JSON line per request, for what a person would do and see:
// press a view by its key, type into it, press a key, read its text, count views. Input
// goes through the window system as real mouse and key events; views are found by
// objectName among the visible ones.
class UiDriver : public QObject {
    Q_OBJECT
public:
    static void installFromEnvironment(QWidget& window);

private:
    UiDriver(QWidget& window, QLocalServer* server);
    void onConnection();
    void onReadable(QLocalSocket* socket);
    QByteArray answer(const QByteArray& line);

    QPointer<QWidget> m_window;
    QLocalServer* m_server;
};

}  // namespace qm
