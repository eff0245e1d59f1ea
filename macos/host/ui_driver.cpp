#include "macos/host/ui_driver.h"

#include "common/json.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScrollArea>
#include <QTest>

#include <cstdio>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

Json failure(const QString& text) { return Json{{"ok", false}, {"error", text.toStdString()}}; }

// The visible views with this key, topmost window first.
QList<QWidget*> viewsWithKey(const QString& key, bool prefix) {
    QList<QWidget*> found;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        QList<QWidget*> all = top->findChildren<QWidget*>();
        all.prepend(top);
        for (QWidget* widget : all) {
            const QString name = widget->objectName();
            const bool match = prefix ? name.startsWith(key) : name == key;
            if (match && widget->isVisible()) found.append(widget);
        }
    }
    return found;
}

// Scrolls every enclosing scroll area so the view is on screen, as a person would first.
void bringIntoView(QWidget* widget) {
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent)) area->ensureWidgetVisible(widget, 0, 0);
    }
    QApplication::processEvents();
}

QString textOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    if (auto* edit = widget->findChild<QLineEdit*>()) return edit->text();
    // Painted lists name their rows through a "lines" property.
    if (const QVariant lines = widget->property("lines"); lines.isValid()) return lines.toStringList().join(QLatin1Char('\n'));
    return {};
}

// Typing goes to the view's own line editor when it wraps one.
QWidget* typingTarget(QWidget* widget) {
    if (qobject_cast<QLineEdit*>(widget)) return widget;
    if (auto* edit = widget->findChild<QLineEdit*>()) return edit;
    return widget;
}

}  // namespace

void UiDriver::installFromEnvironment(QWidget& window) {
    const QString path = qEnvironmentVariable("QM_UI_DRIVER_SOCKET");
    if (path.isEmpty()) return;
    auto* server = new QLocalServer;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QFile::remove(path);
    if (!server->listen(path)) {
        std::fprintf(stderr, "ui driver: cannot listen on %s\n", qPrintable(path));
        delete server;
        return;
    }
    new UiDriver(window, server);
}

UiDriver::UiDriver(QWidget& window, QLocalServer* server) : QObject(&window), m_window(&window), m_server(server) {
    m_server->setParent(this);
    connect(m_server, &QLocalServer::newConnection, this, &UiDriver::onConnection);
}

void UiDriver::onConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void UiDriver::onReadable(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine().trimmed();
        if (line.isEmpty()) continue;
        socket->write(answer(line) + '\n');
        socket->flush();
    }
}

QByteArray UiDriver::answer(const QByteArray& line) {
    const auto request = parseJson(line);
    if (!request || !request->is_object()) return encodeJson(failure(QStringLiteral("not a JSON object")));
    const QString command = readText(*request, "command").value_or(QString());
    const QString key = readText(*request, "key").value_or(QString());
    if (command == QLatin1String("count")) {
        return encodeJson(Json{{"ok", true}, {"count", viewsWithKey(key, true).size()}});
    }
    if (command == QLatin1String("grab")) {
        const QString path = readText(*request, "path").value_or(QString());
        const bool saved = m_window && m_window->grab().save(path, "PNG");
        return encodeJson(saved ? Json{{"ok", true}} : failure(QStringLiteral("cannot save ") + path));
    }
    const QList<QWidget*> views = viewsWithKey(key, false);
    if (command == QLatin1String("find")) {
        Json found{{"ok", true}, {"found", !views.isEmpty()}};
        if (!views.isEmpty()) found["text"] = textOf(views.first()).toStdString();
        return encodeJson(found);
    }
    if (views.isEmpty()) return encodeJson(failure(QStringLiteral("no visible view ") + key));
    QWidget* view = views.first();
    bringIntoView(view);
    if (command == QLatin1String("click")) {
        QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    } else if (command == QLatin1String("type")) {
        QWidget* target = typingTarget(view);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        QTest::keyClicks(target, readText(*request, "text").value_or(QString()));
    } else if (command == QLatin1String("key")) {
        const int code = int(readInt(*request, "code").value_or(0));
        QTest::keyClick(typingTarget(view), Qt::Key(code));
    } else {
        return encodeJson(failure(QStringLiteral("unknown command ") + command));
    }
    return encodeJson(Json{{"ok", true}});
}

}  // namespace qm
