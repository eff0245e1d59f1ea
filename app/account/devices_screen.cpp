/*
 * Shows the account's devices under a header and a count, and lets the user refresh the list, open
 * a device's details and remove a device. The provider from api() holds the data; this page keeps
 * only its views and m_shownState, a text of what they last showed. build() makes the views once,
 * and stateChanged() later replaces the header, the summary and the list content when that text
 * differs. The list's animation controller has to exist before a card is built, because each card
 * connects to it. Loading and removing are coroutines that check after waiting whether the page is
 * still there.
 */
#include "app/account/devices_screen.h"

#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/account_buttons.h"
#include "app/account/device_card.h"
#include "app/account/device_rules.h"
#include "app/account/sheet_buttons.h"
#include "app/l10n/app_localizations.h"
#include "app/service/api_provider.h"
#include "app/kit/active_theme.h"
#include "app/kit/app_bottom_sheet.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/branded_page_background.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_button.h"
#include "app/kit/icon_disc.h"
#include "app/kit/tappable.h"
#include "app/kit/kit_painting.h"
#include "app/kit/label_value_row.h"
#include "app/kit/loading_spinner.h"
#include "app/kit/padded_list_view.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/section_card.h"
#include "app/kit/glue/tlx_messenger.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/clipboard.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/router.h"
#include "platform/toolkit/ui/transition_effect.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace qm {
namespace {

using namespace std::chrono_literals;

// The length of the whole run, shared by all cards: a card that takes 0.3 of it moves for 360 ms.
constexpr Millis kListDuration = 1200ms;
constexpr double kItemRise = 20;

// The count against the limit on a soft primary gradient.
class DeviceSummary : public QWidget {
public:
    DeviceSummary(const QString& count, const QString& caption) {
        setObjectName(QStringLiteral("device-summary"));
        auto* icon = new IconDisc(tintedDiscStyle(Text::primary(), scaledSpacing(40), scaledSpacing(12), 20),
                                  ui::Icon::material(u"smartphone"));
        auto* numbers = new Text(count, accountFont(22, QFont::Bold), Text::primary());
        numbers->setObjectName(QStringLiteral("device-count"));
        numbers->setAlignment(Qt::AlignRight);
        auto* label = new Text(caption, accountFont(13), Text::onSurface(0.6));
        label->setAlignment(Qt::AlignRight);
        auto* texts = new QVBoxLayout;
        texts->addWidget(numbers);
        texts->addWidget(label);
        auto* row = new QHBoxLayout(this);
        const int padding = int(scaledSpacing(18));
        row->setContentsMargins(padding, padding, padding, padding);
        row->setSpacing(int(scaledSpacing(12)));
        row->addWidget(icon);
        row->addStretch(1);
        row->addLayout(texts);
        // QWidget::update has several overloads, and the empty qOverload picks the one without
        // arguments. A repaint is enough, since paintEvent() reads the colours anew.
        connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = ActiveTheme::instance().colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Runs from corner to corner, so the tint fades diagonally whatever the widget's size.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, ui::withOpacity(colors.primary, 0.14));
        gradient.setColorAt(1, ui::withOpacity(colors.secondary, 0.06));
        paintBox(painter, QRectF(rect()), 16, gradient, ui::withOpacity(colors.primary, 0.12), 1);
    }
};

// A centred column of parts for the empty and the failed list.
QWidget* centred(const QList<QWidget*>& parts) {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    // The stretches of 1 and 2 place the parts above the middle: of 300 spare pixels, 100 go above
    // and 200 below.
    column->addStretch(1);
    for (QWidget* part : parts) column->addWidget(part, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return view;
}

}  // namespace

DevicesScreen::DevicesScreen() : AccountPage("devices-screen") {}

// Reads 0 until shown() has created the controller.
double DevicesScreen::listProgress() const { return m_listController ? m_listController->value() : 0; }

void DevicesScreen::shown() {
    runEntryAnimationKept(this, m_entry);
    // Created before the base class goes on, as deviceItem() connects to it. The page is its
    // parent and deletes it.
    m_listController = new ui::AnimationController(kListDuration, this);
    AccountPage::shown();
}

void DevicesScreen::afterFirstFrame() {
    // Without a provider build() shows only a message, so there is nothing to load or animate.
    if (!api()) return;
    detach(api()->loadDevices(), "loadDevices");
    // The run starts without waiting for the load. Cards that arrive midway take up the progress
    // the controller has by then, and cards that arrive after the end stand in place at once.
    m_listController->forward(0);
}

void DevicesScreen::build() {
    QWidget* content = freshContent();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // This check lets buildHeader(), buildSummary() and fillList() use api() without one of their
    // own.
    if (!api()) {
        auto* icon = new IconDisc(bareIconStyle(Text::onSurface(0.3), 48), ui::Icon::material(u"error_outline"));
        auto* text = new Text(texts().serviceUnavailable(), accountFont(16), Text::onSurface(0.5));
        layout->addWidget(new BrandedPageBackground(centred({icon, text})));
        return;
    }
    m_list = new QScrollArea;
    m_list->setObjectName(QStringLiteral("device-list"));
    // Lets the content grow to the viewport. The stretches in centred() and below the cards need
    // that room to have an effect.
    m_list->setWidgetResizable(true);
    auto* column = new QWidget;
    m_header = buildHeader();
    m_summary = buildSummary();
    auto* parts = new QVBoxLayout(column);
    const int side = int(scaledSpacing(16));
    // No margin at the bottom, so the list scrolls right to the page's edge; fillList() puts the
    // space after the last card instead.
    parts->setContentsMargins(side, side, side, 0);
    parts->setSpacing(int(scaledSpacing(16)));
    parts->addWidget(m_header);
    parts->addWidget(m_summary);
    // Only the list takes the spare height; the header and the summary stay put above it while it
    // scrolls.
    parts->addWidget(m_list, 1);
    fillList();
    // Records what has just been built, so that a notification without news does not rebuild it.
    m_shownState = shownState();

    auto* effect = ui::TransitionEffect::of(column);
    // Missing animations count as finished: full opacity and no shift.
    const auto follow = [entry = &m_entry, effect] {
        effect->setOpacity(entry->fadeAnimation ? entry->fadeAnimation->value() : 1);
        effect->setSlide(entry->slideAnimation ? entry->slideAnimation->value() : QPointF());
    };
    // With the effect as its context, the connection ends when the effect is destroyed.
    if (m_entry.entryController) connect(m_entry.entryController, &ui::AnimationController::valueChanged, effect, follow);
    // Applied once by hand, as valueChanged only reports later steps and the first frame needs the
    // right state too.
    follow();
    // The pull awaits refreshDevices(), so its task lasts until the load is done. The guarded
    // pointer turns it into a no-op once the page is gone.
    auto* refresh = new PullToRefresh(column, [page = QPointer(this)]() -> QCoro::Task<> {
        if (page) co_await page->refreshDevices();
    }, QStringLiteral("assets/logo.png"));
    layout->addWidget(new BrandedPageBackground(refresh));
}

QString DevicesScreen::shownState() const {
    if (!api()) return {};
    // Everything the header, the summary and the list take from the provider has to be in this
    // text; a value left out would change without the views following. An empty list that is
    // loading, with a limit of 5, gives "[]||5|1", and "[]||5|0" once the load ends.
    return QString::fromStdString(api()->devices().dump()) + QLatin1Char('|') + api()->errorMessage().value_or(QString()) +
           QLatin1Char('|') + QString::number(api()->deviceLimit()) + QLatin1Char('|') + QString::number(api()->isLoading());
}

void DevicesScreen::stateChanged() {
    // The provider notifies often and in bursts: the views follow once per turn, and only
    // when what they show has changed. The pull wrapper stays.
    if (std::exchange(m_statePending, true)) return;
    // Waiting for the next turn also keeps fillList() from deleting the retry button while its own
    // click is still being handled. With the page as context the call is dropped if the page is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Reset before the work and before each early return; left set, it would block every later
        // update.
        m_statePending = false;
        if (!isStillShown() || !m_list || !m_header) return;
        const QString state = shownState();
        if (state == m_shownState) return;
        m_shownState = state;
        // The cast holds because build() puts the header into the column's QVBoxLayout, and each
        // replacement goes into the same place.
        auto* parts = static_cast<QVBoxLayout*>(m_header->parentWidget()->layout());
        QWidget* header = buildHeader();
        QWidget* summary = buildSummary();
        // The layout hands back the items it held for the old widgets; they are ours to free.
        delete parts->replaceWidget(m_header, header);
        delete parts->replaceWidget(m_summary, summary);
        // Replacing a widget in a layout neither hides nor deletes it, so the old ones would stay
        // visible over the new until they are freed.
        m_header->hide();
        m_summary->hide();
        // Freed later rather than at once, since code of a button in the old header may still be
        // running.
        m_header->deleteLater();
        m_summary->deleteLater();
        // The members have to point at the new widgets before the next update, which looks for the
        // layout through m_header.
        m_header = header;
        m_summary = summary;
        fillList();
    });
}

QWidget* DevicesScreen::buildHeader() {
    const AppLocalizations& t = texts();
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(scaledSpacing(12)));
    row->addWidget(backCircleButton([this] {
        if (auto* router = ui::Router::of(this)) router->pop();
    }));
    row->addWidget(new Text(t.devices(), accountFont(22, QFont::Bold), Text::onSurface()), 1);
    // While a load runs, the spinner takes the button's place, so the header cannot start a second
    // one.
    if (api()->isLoading()) {
        auto* spinner = new LoadingSpinner(16, std::nullopt, 2);
        spinner->setObjectName(QStringLiteral("devices-loading"));
        row->addWidget(spinner);
    } else {
        auto* refresh = new IconButton(QStringLiteral("devices-refresh"), ui::Icon::material(u"refresh"), IconButtonStyle::compact(20, 20),
                                       [this] { detach(refreshDevices(), "refreshDevices"); });
        refresh->setTooltip(t.refresh());
        row->addWidget(refresh);
    }
    return header;
}

QWidget* DevicesScreen::buildSummary() {
    // Counts the entries that readDeviceEntries() yields, the same ones fillList() makes cards of,
    // so the number and the cards agree. Two devices with a limit of 5 show "2 / 5".
    const QString count = QStringLiteral("%1 / %2").arg(readDeviceEntries(api()->devices()).size()).arg(api()->deviceLimit());
    return new DeviceSummary(count, texts().totalDevices());
}

QWidget* DevicesScreen::emptyOrErrorView() {
    const AppLocalizations& t = texts();
    // An error goes before emptiness: a failed load must not read as an account without devices.
    if (const auto error = api()->errorMessage()) {
        auto* icon = new IconDisc(bareIconStyle(Text::error(), 48), ui::Icon::material(u"error_outline"));
        auto* title = new Text(t.somethingWentWrong(), accountFont(16, QFont::DemiBold), Text::onSurface());
        auto* message = new Text(*error, accountFont(14), Text::onSurface(0.6));
        message->setObjectName(QStringLiteral("devices-error"));
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        auto* retry = new ui::Button(ui::ButtonKind::tonal, t.retry());
        retry->setObjectName(QStringLiteral("devices-retry"));
        retry->setIcon(ui::Icon::material(u"refresh"));
        // The provider is fetched again at the click, as it may have gone since the view was
        // built.
        connect(retry, &ui::Button::clicked, this, [this] {
            if (api()) detach(api()->loadDevices(), "loadDevices");
        });
        return centred({icon, title, message, retry});
    }
    auto* icon = new IconDisc(bareIconStyle(Text::primary(0.3), 48), ui::Icon::material(u"smartphone"));
    auto* title = new Text(t.noDevicesFound(), accountFont(16, QFont::DemiBold), Text::onSurface());
    title->setObjectName(QStringLiteral("devices-empty"));
    auto* message = new Text(t.noDevicesConnected(), accountFont(14), Text::onSurface(0.5));
    return centred({icon, title, message});
}

void DevicesScreen::fillList() {
    const QList<DeviceEntry> devices = readDeviceEntries(api()->devices());
    // An error replaces the cards even when the provider still has devices from before.
    if (api()->errorMessage() || devices.isEmpty()) {
        // The scroll area owns its content and deletes the previous one when a new one is set, so
        // the old cards need no clean-up here or below.
        m_list->setWidget(emptyOrErrorView());
        applyAppScrollBehavior(m_list);
        return;
    }
    auto* cards = new QWidget;
    auto* column = new QVBoxLayout(cards);
    column->setContentsMargins(0, 0, 0, int(scaledSpacing(24)));
    // Each tile brings its own gap below it, so spacing here would add to that.
    column->setSpacing(0);
    for (int i = 0; i < devices.size(); ++i) column->addWidget(deviceItem(i, devices[i]));
    // Keeps a short list at the top instead of spreading its cards over the height.
    column->addStretch(1);
    m_list->setWidget(cards);
    // A new content fills its background again unless told otherwise.
    applyAppScrollBehavior(m_list);
}

QWidget* DevicesScreen::deviceItem(int index, const DeviceEntry& device) {
    // The device is copied into the handler, because the list it comes from is local to
    // fillList().
    auto* card = deviceCard(texts(), device, [this, device] { showDeviceDetails(device); });
    // Each card rises 20 into place and fades in inside its own stretch of the list's run.
    const StaggerInterval interval = deviceItemInterval(index);
    // The interval maps the shared run to this card's part: card 1 stays at 0 until 0.08 of the
    // run and reaches 1 at 0.38.
    const ui::Curve curve = ui::Curve::easeOutCubic().interval(interval.begin, interval.end);
    auto* effect = ui::TransitionEffect::of(card);
    // If the controller is gone, 1 leaves the card in place and fully visible.
    const auto follow = [controller = QPointer(m_listController), card, effect, curve] {
        const double v = controller ? curve.transform(controller->value()) : 1;
        effect->setOpacity(v);
        // The slide is a fraction of the card's own height, hence the division. At scale 1, a 100
        // pixel card with v at 0.5 is shifted by 20 * 0.5 / 100 = 0.1 of its height, or 10 pixels.
        // Before layout the height can be 0, and no shift is set then.
        effect->setSlide(QPointF(0, card->height() > 0 ? scaledSpacing(kItemRise) * (1 - v) / card->height() : 0));
    };
    connect(m_listController, &ui::AnimationController::valueChanged, effect, follow);
    // A card built while no animation runs gets no valueChanged, so this call alone puts it in its
    // place.
    follow();
    return card;
}

void DevicesScreen::showDeviceDetails(const DeviceEntry& device) {
    const AppLocalizations& t = texts();
    auto* serial = new QWidget;
    auto* serialRow = new QHBoxLayout(serial);
    serialRow->setContentsMargins(0, 0, 0, 0);
    serialRow->setSpacing(int(scaledSpacing(8)));
    QFont mono = accountFont(14, QFont::Medium);
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    // Only the display is shortened; the copy button beside it captures the full serial.
    auto* masked = new Text(maskSerial(device.serial), mono, Text::onSurface());
    masked->setObjectName(QStringLiteral("device-serial"));
    masked->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    serialRow->addStretch(1);
    serialRow->addWidget(masked);
    serialRow->addWidget(new IconButton(QStringLiteral("device-serial-copy"), ui::Icon::material(u"content_copy"),
                                        IconButtonStyle::compact(16, 16, role(&ColorScheme::primary)),
                                        [this, full = device.serial] { copySerial(full); }));
    auto* information = new SectionCard(t.deviceInformation(),
                                        {new LabelValueRow(t.name(), device.name),
                                         new LabelValueRow(t.systemAlt(), platformName(t, device.system)),
                                         new LabelValueRow(t.serialNumber(), QString(), serial)});
    auto* history = new SectionCard(t.activityHistory(), {new LabelValueRow(t.created(), device.createdAt),
                                                          new LabelValueRow(t.updated(), device.updatedAt)});
    auto* scroll = new PaddedListView({information, history}, scaledPaddingAll(16));
    scroll->widget()->layout()->setSpacing(int(scaledSpacing(20)));

    // The current device gets only a close button, so this sheet offers no way to remove the
    // computer in use.
    Button* action = device.isCurrent
        ? sheetButton(QStringLiteral("device-sheet-close"), {.label = t.close()})
        : sheetButton(QStringLiteral("device-sheet-remove"),
                      {.label = t.removeDevice(),
                       .onPressed = [page = QPointer(this), device] {
                           // The sheet's button may outlive the page, hence the guarded pointer
                           // and the handler's own copy of the device.
                           if (page) detach(page->removeDeviceAction(device), "removeDevice");
                       },
                       .fill = ButtonFill::destructive});
    detach(showAppBottomSheet(this, t.deviceDetails(), platformIcon(device.system), scroll, action), "deviceDetails");
}

void DevicesScreen::copySerial(const QString& serial) {
    tapHaptic();
    ui::Clipboard::setText(serial);
    showSuccessMessage(this, texts().copiedToClipboard());
}

QCoro::Task<> DevicesScreen::removeDeviceAction(DeviceEntry device) {
    // The device is taken by value, since a reference could dangle once the coroutine is
    // suspended. The page may go during the wait too, which this pointer notices.
    QPointer guard(this);
    // The serial is the only key sent for the removal, so without one no call is made.
    if (device.serial.isEmpty()) {
        showErrorMessage(this, QStringLiteral("Device ID not found"));
        co_return;
    }
    QPointer<ApiProvider> provider = api();
    if (!provider) co_return;
    auto call = provider->removeDevice(device.serial);
    const bool removed = co_await std::move(call);
    // Has to come before any use of the page after the wait. A page that is gone or no longer
    // shown gets no message, though the removal itself may have succeeded.
    if (!guard || !isStillShown()) co_return;
    // The cards are not touched here; they follow through stateChanged() when the provider's list
    // differs.
    if (removed) {
        showSuccessMessage(this, texts().deviceRemovedSuccessfully());
        co_return;
    }
    // The provider may also have gone during the wait. Then, or when it gives no reason, the
    // general text is shown.
    const QString failure = provider ? provider->errorMessage().value_or(QString()) : QString();
    showErrorMessage(this, failure.isEmpty() ? texts().somethingWentWrong() : failure);
}

QCoro::Task<> DevicesScreen::refreshDevices() {
    // Both the page and the provider can be destroyed while the load is awaited, so the page is
    // checked again before it is used.
    QPointer guard(this);
    QPointer<ApiProvider> provider = api();
    if (!provider) co_return;
    co_await provider->loadDevices();
    if (guard && isStillShown()) stateChanged();  // also when nothing notified
}

}  // namespace qm
