/*
 * Checks that a provider call still waiting for its answer does no harm once the provider and its
 * settings store are destroyed. Each case gives the route to hold back, the call to start and the
 * cached key its answer would write. One test body runs them all: it delays the route, starts the
 * call, closes both objects, then drives the call to its end.
 */
#include "app/service/api_provider.h"
#include "app/service/settings_store.h"
#include "tests/app/service_data/provider_fixture.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// A call that waits for its answer while the app root closes: the provider and its settings
// store go first, the answer comes later.
struct InFlightCase {
    const char* name;
    Route held;
    // A plain function pointer, so the lambdas can capture nothing and the provider is all they
    // reach.
    QCoro::Task<> (*start)(ApiProvider&);
    const char* unwrittenKey;  // a copy the answer would have stored
};

const InFlightCase kInFlight[] = {
    {"bonus_claim", Route{"POST", QStringLiteral("/v1/bonus")},
     [](ApiProvider& provider) -> QCoro::Task<> {
         auto claim = provider.claimBonus(QStringLiteral("welcome_bonus"));
         co_await std::move(claim);
     },
     "cached_membership"},
    {"referral_stats", Route{"POST", QStringLiteral("/v1/affiliate")},
     [](ApiProvider& provider) -> QCoro::Task<> { co_await provider.loadReferralStats(); }, "cached_referral_stats"},
    {"membership", Route{"GET", QStringLiteral("/v1/member")},
     [](ApiProvider& provider) -> QCoro::Task<> { co_await provider.refreshMembership(); }, "cached_membership"},
    {"wallet", Route{"GET", QStringLiteral("/v1/wallet")},
     [](ApiProvider& provider) -> QCoro::Task<> { co_await provider.loadWallet(); }, nullptr},
};

class ProviderClosedInFlightTest : public ProviderTest, public testing::WithParamInterface<InFlightCase> {};

// The call's end, whatever it ended with.
QCoro::Task<> runToEnd(QCoro::Task<> call) {
    // How the call ends is left open, so an exception is swallowed; the test looks only at side
    // effects.
    try {
        co_await std::move(call);
    } catch (...) {
    }
}

TEST_P(ProviderClosedInFlightTest, AnswerAfterTheProviderWentTouchesNothingOfIt) {
    const auto& c = GetParam();
    signedIn();
    drain();
    int presented = 0;
    provider->setErrorPresenter([&](QObject*, const QString&) { ++presented; });
    service.on(c.held, [this](const RecordedRequest& request) { return backend->answer(request).after(3s); });
    // Signing in may already have used this route, so the wait below compares with this count, not
    // with zero.
    const std::size_t before = service.requestsTo(c.held).size();
    const QString key = c.unwrittenKey ? kPrefix + QLatin1String(c.unwrittenKey) : QString();
    if (!key.isEmpty()) {
        // A copy left by the sign-in would make the last check fail for the wrong reason.
        ASSERT_TRUE(drive(store->remove(key)));
    }

    auto call = runToEnd(c.start(*provider));
    // Up to 500 waits of 5 ms, about 2.5 s, ending once the request is recorded; closing earlier
    // would leave no answer in flight.
    for (int i = 0; i < 500 && service.requestsTo(c.held).size() == before; ++i) QTest::qWait(5);
    ASSERT_GT(service.requestsTo(c.held).size(), before) << "the call never asked";

    provider.reset();
    settingsStore.reset();
    drive(std::move(call));

    EXPECT_EQ(presented, 0);
    if (!key.isEmpty()) {
        EXPECT_FALSE(store->contains(key)) << "a closed provider still stored its copy";
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, ProviderClosedInFlightTest, testing::ValuesIn(kInFlight),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::test
