#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QRect;
class QWidget;

namespace qm {

struct RowAddress;

// Hook for end-to-end tests, armed by $QM_UI_DRIVER_SOCKET: a local socket (owner only)
// on which a test asks, one JSON line per request, for what a person would do and see:
// press a view by its key (at its centre or at a point given as fractions of its area, for
// views that paint several targets, and held down for a long press), type into it, press
// a key, read its text, count views. Input arrives as real, spontaneous mouse and key
// events delivered to the view by the application; views are found by objectName among
// the visible ones, and found again after the app has run events, so a page that rebuilds
// meanwhile has its new view pressed and one that drops the view gets an error back.
// Painted rows of a list view are named "<list key>#<row>" (and "<list key>#<row>/<target>" for
// a target painted in a row): they are pressed, read and counted ("<list key>#") like views.
// It answers "settle" once the window stands still: no animation that ends (a page's
// transition, a sheet rising, a bar entering) has run for a few frames.
// For benchmarks it also scrolls a list by a page and watches for the frame that paints a
// list with rows, answering when that frame was drawn on the system's monotonic clock.
class UiDriver : public QObject {
    Q_OBJECT
public:
    static void installFromEnvironment(QWidget& window);

private:
    UiDriver(QWidget& window, QLocalServer* server);
    void onConnection();
    void onReadable(QLocalSocket* socket);
    // Answers at once, or later for a press that is held: the client waits for each answer.
    void handle(QLocalSocket* socket, const QByteArray& line);
    using Reply = std::function<void(const nlohmann::ordered_json& answer)>;
    void handleRow(const Reply& reply, const QString& command, const RowAddress& address,
                   const nlohmann::ordered_json& request);
    // Presses `view` within `area`, at the request's fractions of the area.
    void press(const Reply& reply, QWidget* view, const QRect& area, const nlohmann::ordered_json& request);
    // Besides: "resize" the window and "audit" it (ui_audit.h), and "rect", a view's place in it.
    nlohmann::ordered_json resized(const nlohmann::ordered_json& request);
    // Answers when no animation that ends has run for a few frames, or a failure after the
    // request's "timeoutMs".
    void settle(const Reply& reply, const nlohmann::ordered_json& request);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void framePainted();

    QPointer<QWidget> m_window;
    QLocalServer* m_server;
    // The armed watch for a painted list: its key, the key its rows start with, when its frame
    // was drawn (ns of the monotonic clock) and the answer waiting for that.
    struct PaintWatch {
        QString key;
        QString row;
        bool seen = false;
        std::optional<std::int64_t> paintedAt;
        Reply waiting;
    };
    std::optional<PaintWatch> m_watch;
};

}  // namespace qm
