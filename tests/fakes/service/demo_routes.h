#pragma once

namespace qm::test {

class FakeService;

// The sample data a local run and the end-to-end tests start from.
void addDemoRoutes(FakeService& service);

}  // namespace qm::test
