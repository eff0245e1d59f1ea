#pragma once

#include "app/community/referral_tab_loader.h"
#include "app/community/referral_tabs.h"
#include "platform/toolkit/ui/page.h"

#include <QCoroTask>
#include <QPointer>

#include <array>
#include <bitset>

class QScrollArea;
class QStackedWidget;

namespace qm {

class ApiProvider;
class IconButton;
class ReferralPoster;
class TabBar;
class Text;
namespace ui { class AnimationController; }

// The referral page ("/referral"): the header, four tabs (overview, rewards, network,
// earnings), each loaded once per visit after its tab animation ends, and pull-to-refresh.
class ReferralScreen : public ui::Page {
    Q_OBJECT
public:
    explicit ReferralScreen(QWidget* parent = nullptr);
    ~ReferralScreen() override;

    int currentTab() const { return m_tab; }
    const std::set<int>& loadedTabs() const { return m_loader.loadedTabs(); }
    const QString& earningsPeriod() const { return m_earningsPeriod; }
    ReferralPoster* poster() const;

    void selectTab(int index);
    QCoro::Task<> loadReferralTab(int index, bool force = false);
    QCoro::Task<> refreshReferralScreen();

    // The invitation actions; each reports to the message bar while the page is shown.
    QCoro::Task<> sharePosterImage(QString link, QString code);
    QCoro::Task<> savePosterToGallery(QString code);
    QCoro::Task<> shareReferralLink(QString code, QString link);
    void copyReferralLink(const QString& link);
    void copyReferralCode(const QString& code);

    static constexpr int kTabCount = 4;

protected:
    void shown() override;
    void afterFirstFrame() override;
    void closed() override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void rebuild();
    // Builds tab `index` from the provider when something changed since it was last built.
    void fillTab(int index);
    void onReferralTabChanged();
    void updateRise();
    ReferralActions actions();
    // The poster's panel as PNG bytes; empty (after telling the person) when it cannot be had.
    QByteArray capturePoster();
    QRect shareAnchor() const;

    ApiProvider* m_api = nullptr;
    ReferralTabLoader m_loader;
    int m_tab = 0;
    QString m_earningsPeriod = QStringLiteral("month");
    QPointer<ReferralPoster> m_posterKey;
    ui::AnimationController* m_tabAnimation = nullptr;
    ui::AnimationController* m_entry = nullptr;
    ui::AnimationController* m_rise = nullptr;
    QWidget* m_body = nullptr;
    Text* m_title = nullptr;
    IconButton* m_refresh = nullptr;
    QWidget* m_spinner = nullptr;
    QStackedWidget* m_stack = nullptr;
    TabBar* m_tabs = nullptr;
    std::array<QScrollArea*, kTabCount> m_tabViews{};
    std::bitset<kTabCount> m_stale;
};

}  // namespace qm
