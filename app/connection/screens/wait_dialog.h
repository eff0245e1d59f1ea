#pragma once

#include "common/clock.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace qm {

class DialogBody;
class TlxProvider;
namespace ui {
class ModalOverlay;
class Page;
}  // namespace ui

// The dialog that explains a slow first connection: an information icon, the title, a
// close button and the explanation.
DialogBody* waitDialog(QWidget* context);

// Opens the waiting dialog once per start when the start is still under way 5 s after it
// began (later when the app was in the background, within 1 s of its return), and closes
// it as soon as the start is over.
class WaitDialogWatch : public QObject {
    Q_OBJECT
public:
    static constexpr Millis kFirstCheck{5000};
    static constexpr Millis kRecheck{1000};

    // `connecting` reads the connect flow's flag.
    WaitDialogWatch(ui::Page* page, std::function<bool()> connecting);
    ~WaitDialogWatch() override;

    void attach(TlxProvider* provider);
    void detach();
    void updateWaitDialog();
    void cancel();

    bool waitDialogShown() const { return m_waitDialogShown; }
    // One waiting dialog at a time, whichever dashboard opened it.
    static bool waitDialogOpen();

private:
    bool shouldShow() const;
    void checkWaitDialog();
    void showWaitDialog();
    void rearmWaitDialogCheck();
    static void closeWaitDialog();

    QPointer<ui::Page> m_page;
    std::function<bool()> m_connecting;
    QPointer<TlxProvider> m_provider;
    QMetaObject::Connection m_listener;
    Timer m_waitTimer;
    bool m_waitDialogShown = false;
    std::optional<bool> m_lastWaitCondition;
};

}  // namespace qm
