#include "macos/host/ui_driver.h"

#include "macos/host/ui_audit.h"

#include "common/json.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/animation_ticker.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

namespace qm {

// A painted row of a list view has no widget: "<list>#<row>" names it and "<list>#<row>/<target>"
// a target painted in it; "<list>#" names the rows as a whole, for counting them.
struct RowAddress {
    QString list;
    std::optional<int> row;
    QString target;
};

namespace {

using Json = nlohmann::ordered_json;

// A long press is a second or so; anything far longer is a mistake of the test.
constexpr std::int64_t kMaxHoldMs = 10'000;
// Still for this many frames: an animation that ends may start the next one (a page's
// entry after its route's transition) within a frame or two.
constexpr int kStillFrames = 3;
// The client waits 15 s for any answer.
constexpr std::int64_t kMaxSettleMs = 10'000;

Json failure(const QString& text) { return Json{{"ok", false}, {"error", text.toStdString()}}; }

void send(QLocalSocket* socket, const Json& answer) {
    socket->write(encodeJson(answer) + '\n');
    socket->flush();
}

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

QWidget* firstViewWithKey(const QString& key) {
    const QList<QWidget*> views = viewsWithKey(key, false);
    return views.isEmpty() ? nullptr : views.first();
}

// Scrolls every enclosing scroll area so the view is on screen, as a person would first,
// and lets the app catch up. Events run meanwhile, and a page that rebuilds then deletes the
// view it had: so the view is looked up by its key again afterwards, and the one found then
// is brought into view in turn. Answers the view to use, or none when the key has gone.
QWidget* viewBroughtIntoView(const QString& key) {
    constexpr int kRebuildsFollowed = 3;
    QWidget* view = firstViewWithKey(key);
    for (int pass = 0; view && pass < kRebuildsFollowed; ++pass) {
        const QPointer<QWidget> scrolled(view);
        for (QWidget* parent = view->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(parent)) area->ensureWidgetVisible(view, 0, 0);
        }
        QApplication::processEvents();
        view = firstViewWithKey(key);
        if (view && view == scrolled) break;
    }
    return view;
}

std::optional<RowAddress> rowAddressOf(const QString& key) {
    const qsizetype hash = key.indexOf(QLatin1Char('#'));
    if (hash < 0) return std::nullopt;
    RowAddress address{key.left(hash), std::nullopt, {}};
    const QString rest = key.mid(hash + 1);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash >= 0) address.target = rest.mid(slash + 1);
    bool number = false;
    const int row = rest.left(slash).toInt(&number);
    if (number && row >= 0) address.row = row;
    return address;
}

QAbstractItemView* listWithKey(const QString& key) {
    for (QWidget* view : viewsWithKey(key, false)) {
        if (auto* list = qobject_cast<QAbstractItemView*>(view)) return list;
    }
    return nullptr;
}

QModelIndex rowIndex(QAbstractItemView* list, const RowAddress& address) {
    if (!list || !list->model() || !address.row) return {};
    return list->model()->index(*address.row, 0);
}

QString rowText(const QModelIndex& index) {
    const QVariant accessible = index.data(Qt::AccessibleTextRole);
    return accessible.isValid() ? accessible.toString() : index.data(Qt::DisplayRole).toString();
}

// Where the addressed row or target lies in the list's viewport; empty when it has none.
QRect addressedRect(QAbstractItemView* list, const RowAddress& address) {
    const QModelIndex index = rowIndex(list, address);
    if (!index.isValid()) return {};
    // A list that paints targets in its rows (or more than the row in a row's rect) says where they lie.
    QRect rect;
    const bool told = QMetaObject::invokeMethod(list, "targetRect", Qt::DirectConnection, Q_RETURN_ARG(QRect, rect),
                                                Q_ARG(int, *address.row), Q_ARG(QString, address.target));
    if (told) return rect;
    return address.target.isEmpty() ? list->visualRect(index) : QRect();
}

// Scrolls the list, then the row within it, into view, as for a view with a key.
QAbstractItemView* rowBroughtIntoView(const RowAddress& address) {
    if (!viewBroughtIntoView(address.list)) return nullptr;
    QAbstractItemView* list = listWithKey(address.list);
    const QModelIndex index = rowIndex(list, address);
    if (!index.isValid()) return nullptr;
    const QPointer<QAbstractItemView> scrolled(list);
    list->scrollTo(index);
    QApplication::processEvents();
    return scrolled ? scrolled.data() : listWithKey(address.list);
}

QString textOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    if (auto* edit = widget->findChild<QLineEdit*>()) return edit->text();
    // Painted lists name their rows through a "lines" property.
    if (const QVariant lines = widget->property("lines"); lines.isValid()) return lines.toStringList().join(QLatin1Char('\n'));
    if (auto* list = qobject_cast<QAbstractItemView*>(widget); list && list->model()) {
        QStringList rows;
        for (int row = 0; row < list->model()->rowCount(); ++row) rows << rowText(list->model()->index(row, 0));
        return rows.join(QLatin1Char('\n'));
    }
    return {};
}

// Whether `widget`, painted as part of the view with `key`, shows that view's rows: a list view
// at or inside the view paints rows from its model, or the widget is a row view (its key
// starts with `row`, when given) or the view names painted rows through its "lines".
bool paintsRows(QWidget* widget, const QString& key, const QString& row) {
    bool inRow = false;
    const QAbstractItemView* rows = nullptr;
    QWidget* view = widget;
    for (; view; view = view->parentWidget()) {
        if (!rows) rows = qobject_cast<const QAbstractItemView*>(view);
        if (view->objectName() == key) break;
        inRow = inRow || (!row.isEmpty() && view->objectName().startsWith(row));
    }
    if (!view) return false;
    if (rows) return rows->model() && rows->model()->rowCount() > 0;
    if (inRow) return true;
    if (const QVariant lines = view->property("lines"); lines.isValid() && !lines.toStringList().isEmpty()) return true;
    if (row.isEmpty()) return false;
    const auto views = view->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(row)));
    return std::any_of(views.begin(), views.end(), [](const QWidget* v) { return v->isVisible(); });
}

std::int64_t monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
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
    // A request runs events, and the client may hang up in them.
    const QPointer guard(socket);
    while (guard && guard->canReadLine()) {
        const QByteArray line = guard->readLine().trimmed();
        if (!line.isEmpty()) handle(guard, line);
    }
}

void UiDriver::handle(QLocalSocket* socket, const QByteArray& line) {
    // Events run below (a view is scrolled into place first): the client may hang up meanwhile.
    const auto reply = [socket = QPointer(socket)](const Json& answer) {
        if (socket) send(socket, answer);
    };
    const auto request = parseJson(line);
    if (!request || !request->is_object()) return reply(failure(QStringLiteral("not a JSON object")));
    const QString command = readText(*request, "command").value_or(QString());
    const QString key = readText(*request, "key").value_or(QString());
    if (const auto address = rowAddressOf(key)) return handleRow(reply, command, *address, *request);
    if (command == QLatin1String("count")) return reply(Json{{"ok", true}, {"count", viewsWithKey(key, true).size()}});
    if (command == QLatin1String("grab")) {
        const QString path = readText(*request, "path").value_or(QString());
        const bool saved = m_window && m_window->grab().save(path, "PNG");
        return reply(saved ? Json{{"ok", true}} : failure(QStringLiteral("cannot save ") + path));
    }
    if (command == QLatin1String("audit")) return reply(m_window ? auditWindow(*m_window) : failure(QStringLiteral("no window")));
    if (command == QLatin1String("resize")) return reply(resized(*request));
    if (command == QLatin1String("settle")) return settle(reply, *request);
    if (command == QLatin1String("rect")) {
        QWidget* view = firstViewWithKey(key);
        if (!view || !m_window) return reply(failure(QStringLiteral("no visible view ") + key));
        const QPoint at = view->mapTo(m_window, QPoint(0, 0));
        return reply(Json{{"ok", true}, {"rect", Json::array({at.x(), at.y(), view->width(), view->height()})}});
    }
    if (command == QLatin1String("find")) {
        QWidget* view = firstViewWithKey(key);
        Json found{{"ok", true}, {"found", view != nullptr}};
        if (view) found["text"] = textOf(view).toStdString();
        return reply(found);
    }
    if (command == QLatin1String("watchPaint")) {
        m_watch = PaintWatch{key, readText(*request, "row").value_or(QString())};
        qApp->installEventFilter(this);
        return reply(Json{{"ok", true}});
    }
    if (command == QLatin1String("paintedAt")) {
        if (!m_watch) return reply(failure(QStringLiteral("no paint is watched")));
        if (!m_watch->paintedAt) {
            m_watch->waiting = reply;
            return;
        }
        return reply(Json{{"ok", true}, {"at", *std::exchange(m_watch, std::nullopt)->paintedAt}});
    }
    if (command == QLatin1String("scroll")) {
        // A page down, as the key does it, to the list's scroll area (the list, the area around
        // it or the one inside it); the list stays where it is first, unlike a view pressed.
        QWidget* list = firstViewWithKey(key);
        QWidget* area = list;
        while (area && !qobject_cast<QAbstractScrollArea*>(area)) area = area->parentWidget();
        if (!area && list) area = list->findChild<QAbstractScrollArea*>();
        if (!area) return reply(failure(QStringLiteral("no scrolling view holds ") + key));
        // A list's keyboard cursor starts on its first row, as when the list takes the focus.
        if (auto* rows = qobject_cast<QAbstractItemView*>(area); rows && rows->model() && !rows->currentIndex().isValid()) {
            rows->setCurrentIndex(rows->model()->index(0, 0, rows->rootIndex()));
        }
        const QPointer<QAbstractScrollArea> scrolled(static_cast<QAbstractScrollArea*>(area));
        const int before = scrolled->verticalScrollBar()->value();
        QTest::keyClick(area, Qt::Key_PageDown);
        // A list whose key moves only its cursor (a header above its rows keeps the cursor's
        // row in view) is paged as its scroll bar's track pages it.
        if (scrolled && scrolled->verticalScrollBar()->value() == before) {
            scrolled->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        }
        return reply(Json{{"ok", true}});
    }
    const bool known = command == QLatin1String("click") || command == QLatin1String("type") || command == QLatin1String("key");
    if (!known) return reply(failure(QStringLiteral("unknown command ") + command));
    const QPointer guard(this);
    QWidget* view = viewBroughtIntoView(key);
    if (!guard) return;
    if (!view) return reply(failure(QStringLiteral("no visible view ") + key));
    if (command == QLatin1String("click")) return press(reply, view, view->rect(), *request);
    // What a key or a click sets off runs inside the call, so the target can go between two
    // events; the rest of the input is then the driver's error, never a freed view's.
    const QPointer<QWidget> target(typingTarget(view));
    if (command == QLatin1String("type")) {
        QTest::mousePress(target, Qt::LeftButton, {}, target->rect().center());
        if (target) QTest::mouseRelease(target, Qt::LeftButton, {}, target->rect().center());
        for (const QChar character : readText(*request, "text").value_or(QString())) {
            if (!target) break;
            QTest::keyClick(target, character.toLatin1());
        }
    } else {
        QTest::keyClick(target, Qt::Key(int(readInt(*request, "code").value_or(0))));
    }
    reply(target ? Json{{"ok", true}} : failure(QStringLiteral("the view closed while it took the input")));
}

void UiDriver::handleRow(const Reply& reply, const QString& command, const RowAddress& address, const Json& request) {
    if (command == QLatin1String("count")) {
        QAbstractItemView* list = listWithKey(address.list);
        return reply(Json{{"ok", true}, {"count", list && list->model() ? list->model()->rowCount() : 0}});
    }
    if (command == QLatin1String("find")) {
        QAbstractItemView* list = listWithKey(address.list);
        const QModelIndex index = rowIndex(list, address);
        const bool found = index.isValid() && (address.target.isEmpty() || !addressedRect(list, address).isEmpty());
        Json answer{{"ok", true}, {"found", found}};
        if (found) answer["text"] = rowText(index).toStdString();
        return reply(answer);
    }
    if (command != QLatin1String("click")) return reply(failure(QStringLiteral("a row takes clicks only")));
    const QPointer guard(this);
    QAbstractItemView* list = rowBroughtIntoView(address);
    if (!guard) return;
    const QRect area = list ? addressedRect(list, address).intersected(list->viewport()->rect()) : QRect();
    if (area.isEmpty()) {
        const QString row = address.row ? QString::number(*address.row) : QString();
        const QString target = address.target.isEmpty() ? QString() : QLatin1Char('/') + address.target;
        return reply(failure(QStringLiteral("no visible row ") + address.list + QLatin1Char('#') + row + target));
    }
    press(reply, list->viewport(), area, request);
}

Json UiDriver::resized(const Json& request) {
    const std::int64_t width = readInt(request, "width").value_or(0);
    const std::int64_t height = readInt(request, "height").value_or(0);
    if (!m_window || width <= 0 || height <= 0 || width > 10'000 || height > 10'000) return failure(QStringLiteral("a size is two lengths in pixels"));
    const QSize size = resizeWindow(*m_window, QSize(int(width), int(height)));
    return Json{{"ok", true}, {"width", size.width()}, {"height", size.height()}};
}

void UiDriver::settle(const Reply& reply, const Json& request) {
    const std::int64_t limitMs = readInt(request, "timeoutMs", 5'000).value_or(-1);
    if (limitMs < 0 || limitMs > kMaxSettleMs) return reply(failure(QStringLiteral("a settle waits at most 10 s")));
    auto* frames = new QTimer(this);
    frames->setInterval(ui::AnimationTicker::frameInterval);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    connect(frames, &QTimer::timeout, this, [frames, deadline, reply, still = 0]() mutable {
        still = ui::AnimationController::anyRunning() ? 0 : still + 1;
        const bool timedOut = std::chrono::steady_clock::now() >= deadline;
        if (still < kStillFrames && !timedOut) return;
        frames->stop();
        frames->deleteLater();
        reply(still >= kStillFrames ? Json{{"ok", true}} : failure(QStringLiteral("the window still moves")));
    });
    frames->start();
}

void UiDriver::press(const Reply& reply, QWidget* view, const QRect& area, const Json& request) {
    const double x = readReal(request, "x", 0.5).value_or(-1);
    const double y = readReal(request, "y", 0.5).value_or(-1);
    const std::int64_t holdMs = readInt(request, "holdMs", 0).value_or(-1);
    if (x < 0 || x > 1 || y < 0 || y > 1 || holdMs < 0 || holdMs > kMaxHoldMs) {
        return reply(failure(QStringLiteral("a press point is a fraction of the view, held at most 10 s")));
    }
    // Inside the area: a fraction of 1 would name the first pixel past its edge.
    const QPoint point(area.left() + std::min(int(x * area.width()), area.width() - 1),
                       area.top() + std::min(int(y * area.height()), area.height() - 1));
    const QPointer<QWidget> pressed(view);
    QTest::mousePress(view, Qt::LeftButton, {}, point);
    const auto release = [pressed, point, reply] {
        // The release belongs to the view that took the press; a rebuilt one never saw it.
        if (!pressed) return reply(failure(QStringLiteral("the view closed while it was pressed")));
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, point);
        reply(Json{{"ok", true}});
    };
    if (holdMs == 0) return release();
    // The release comes later from the event loop, so the app runs its timers meanwhile.
    QTimer::singleShot(int(holdMs), this, release);
}

bool UiDriver::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint || !m_watch || m_watch->seen) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !paintsRows(widget, m_watch->key, m_watch->row)) return false;
    m_watch->seen = true;
    qApp->removeEventFilter(this);
    // Queued: the frame is done once the whole paint pass has been drawn.
    QMetaObject::invokeMethod(this, &UiDriver::framePainted, Qt::QueuedConnection);
    return false;
}

void UiDriver::framePainted() {
    if (!m_watch) return;
    m_watch->paintedAt = monotonicNs();
    if (!m_watch->waiting) return;
    const Reply waiting = std::move(m_watch->waiting);
    const std::int64_t at = *m_watch->paintedAt;
    m_watch.reset();
    waiting(Json{{"ok", true}, {"at", at}});
}

}  // namespace qm
