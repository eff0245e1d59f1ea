#pragma once

#include "app/account/account_page.h"
#include "app/account/account_records.h"
#include "app/kit/glue/entry_animation.h"

#include <QCoroTask>
#include <QPointer>

class QScrollArea;

namespace qm {

namespace ui { class AnimationController; }

class PullToRefresh;

// The page of "/device": the devices signed in to the account against the allowed number,
// each device's details with its masked serial, and the removal of any device but this
// computer. Cards come in one after another when the page opens.
class DevicesScreen : public AccountPage {
    Q_OBJECT
public:
    DevicesScreen();

    // 0..1 of the cards' entry run.
    double listProgress() const;

protected:
    void shown() override;
    void afterFirstFrame() override;
    void build() override;
    void stateChanged() override;

private:
    // What the views show, to tell a notification that changes them from one that does not.
    QString shownState() const;
    QWidget* buildHeader();
    QWidget* buildSummary();
    void fillList();
    QWidget* deviceItem(int index, const DeviceEntry& device);
    QWidget* emptyOrErrorView();
    void showDeviceDetails(const DeviceEntry& device);
    void copySerial(const QString& serial);
    QCoro::Task<> removeDeviceAction(DeviceEntry device);
    QCoro::Task<> refreshDevices();

    EntryAnimation m_entry;
    ui::AnimationController* m_listController = nullptr;

    QPointer<QWidget> m_header;
    QPointer<QWidget> m_summary;
    QPointer<QScrollArea> m_list;
    QString m_shownState;
    bool m_statePending = false;
};

}  // namespace qm
