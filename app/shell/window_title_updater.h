#pragma once

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

namespace qm {

namespace toolkit {
class BinaryMessenger;
class MethodChannel;
}  // namespace toolkit

// Keeps the host window's title in the user's language: after the frame in which a new
// title was recorded it sends "setTitle" on the branding channel, at most once per distinct
// title; a title superseded before its frame is never sent.
class WindowTitleUpdater : public QWidget {
    Q_OBJECT
public:
    static inline const QString kChannel = QStringLiteral("tarbeck/branding");

    WindowTitleUpdater(QWidget* child, toolkit::BinaryMessenger& messenger, QWidget* parent = nullptr);
    ~WindowTitleUpdater() override;

    const std::optional<QString>& lastTitle() const { return m_lastTitle; }
    // Reads the title from the catalogue again; called on the first build and on every change of language.
    void updateTitle();

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> sendTitle(QString title);

    std::unique_ptr<toolkit::MethodChannel> m_channel;
    std::optional<QString> m_lastTitle;
};

}  // namespace qm
