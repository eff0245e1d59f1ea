/*
 * Hangs providers on widgets of a small tree and checks what the find functions answer for widgets
 * at other places in it. A lookup climbs from its context through the parents and stops at the
 * nearest match, or answers null when it runs out of parents.
 */
#include "app/kit/glue/provider_lookups.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

// Stand-ins of the app-wide state objects, enough to be provided and found.
namespace qm {
class ApiProvider : public QObject {
    Q_OBJECT
};
class TlxProvider : public QObject {
    Q_OBJECT
};
class SettingsStore : public QObject {
    Q_OBJECT
};
}  // namespace qm

namespace qm {
namespace {

TEST(ProviderLookupsTest, FindsTheNearestProvidedObjectAboveTheContext) {
    auto root = std::make_unique<QWidget>();
    ApiProvider* api = nullptr;
    TlxProvider* tlx = nullptr;
    ui::provide<ApiProvider>(root.get(), [&] { return api = new ApiProvider; });
    ui::provide<TlxProvider>(root.get(), [&] { return tlx = new TlxProvider; });
    auto* section = new QWidget(root.get());
    auto* page = new QWidget(section);

    EXPECT_EQ(findApiProvider(page), api);
    EXPECT_NE(api, nullptr);
    EXPECT_EQ(findTlxProvider(page), tlx);
    EXPECT_EQ(findSettingsStore(page), nullptr);
    // The root itself is above its providers.
    EXPECT_EQ(findApiProvider(root.get()), nullptr);

    // section lies between page and root, so the climb from page meets this provider before the
    // one on root.
    ApiProvider* nearer = nullptr;
    ui::provide<ApiProvider>(section, [&] { return nearer = new ApiProvider; });
    EXPECT_EQ(findApiProvider(page), nearer);
    EXPECT_NE(nearer, api);
}

TEST(ProviderLookupsTest, DialogOutsideTheProvidersFindsNothing) {
    auto root = std::make_unique<QWidget>();
    ui::provide<SettingsStore>(root.get(), [] { return new SettingsStore; });
    // dialog has no parent, so the climb from content ends here and never reaches root.
    QWidget dialog;
    auto* content = new QWidget(&dialog);
    EXPECT_EQ(findSettingsStore(content), nullptr);
}

}  // namespace
}  // namespace qm

#include "provider_lookups_test.moc"
