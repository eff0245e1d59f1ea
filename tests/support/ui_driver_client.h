#pragma once

#include <QLocalSocket>
#include <QRect>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace qm::test {

// The test's side of the host's UI driver: each call sends one request and waits for its
// answer. Views are named by their keys (objectName); waits poll until the view shows.
class UiDriverClient {
public:
    using Json = nlohmann::ordered_json;

    // Connects, retrying while the app starts; false when it never listens.
    bool connectTo(const QString& socketPath, int timeoutMs = 30'000);

    bool click(const QString& key);
    // Presses the view at a point given as fractions of its width and height, for views
    // that paint several targets (the narrow window's tab bar).
    bool clickAt(const QString& key, double x, double y);
    // Holds the press at the view's centre for `holdMs` before letting go.
    bool longPress(const QString& key, int holdMs);
    bool type(const QString& key, const QString& text);
    bool pressKey(const QString& key, Qt::Key code);
    // The view's text when it shows, else none.
    std::optional<QString> text(const QString& key);
    bool exists(const QString& key) { return text(key).has_value(); }
    int count(const QString& keyPrefix);
    // A painted row of the list view with key `list`, or a target painted in it, as the driver
    // names them ("<list>#<row>", "<list>#<row>/<target>").
    static QString rowKey(const QString& list, int row, const QString& target = {});
    // The number of rows of the list view with key `list`.
    int rowCount(const QString& list) { return count(list + QLatin1Char('#')); }
    // The first row of the list whose text holds `text`, or -1.
    int rowWith(const QString& list, const QString& text);
    bool grab(const QString& path);
    // The window looked over (see macos/host/ui_audit.h), or none when the driver failed.
    std::optional<Json> audit();
    // Resizes the window; the size it took, which keeps the window's own rules.
    std::optional<QSize> resize(QSize size);
    // Waits until no animation that ends runs in the window; false when it still moves after `timeoutMs`.
    bool settle(int timeoutMs = 5'000);
    // Where the view stands in the window.
    std::optional<QRect> rect(const QString& key);

    // Polls until the view with `key` shows; false after `timeoutMs`.
    bool waitFor(const QString& key, int timeoutMs = 20'000);
    // Polls until the view's text is `expected`; false after `timeoutMs`.
    bool waitForText(const QString& key, const QString& expected, int timeoutMs = 20'000);
    // The last failure the driver reported.
    const QString& lastError() const { return m_lastError; }

private:
    std::optional<Json> ask(const Json& request);

    QLocalSocket m_socket;
    QString m_lastError;
};

}  // namespace qm::test
