#pragma once

#include "app/account/account_page.h"
#include "app/account/account_records.h"
#include "app/shell/kit/entry_animation.h"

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
};

}  // namespace qm
