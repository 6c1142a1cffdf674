/*
 * Exercises how services live: made on first use, kept until a drop or a reset, then made afresh.
 * Small structs whose count starts at 0 serve as probes, so a count that is kept or back at 0
 * tells which instance answered. A destructor, a component's teardown and a reset step show what a
 * reset runs and in what order.
 */
#include "platform/core/Services.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Object.h"
#include "support/EngineTest.h"

using namespace platform;

namespace {

struct Tally {
    int count = 0;
};

struct Other {
    int count = 0;
};

// Reached by nothing but UsesLateAsItGoes, which first uses it as a reset
// drops it.
struct Late {
    int count = 0;
};
struct UsesLateAsItGoes {
    ~UsesLateAsItGoes() { ++service<Late>().count; }
};

// Reads the tally as its object is destroyed, as a scene's controller
// reaches the shared sounds from its teardown.
struct ReadsTallyOnDestroy : ComponentOf<ReadsTallyOnDestroy> {
    // Must be set before the object is destroyed, since OnDestroy writes through it unchecked.
    int* seen = nullptr;
    void OnDestroy() override { *seen = service<Tally>().count; }
};

struct Kept : ComponentOf<Kept> {};

std::string lastName = "first";
const ResetStep firstName([] { lastName = "first"; });

class ServicesTest : public pomtik::test::EngineTest {};

TEST_F(ServicesTest, AServiceIsMadeOnFirstUseAndAResetMakesTheNextOneFresh) {
    Tally& tally = service<Tally>();
    tally.count = 3;
    EXPECT_EQ(&service<Tally>(), &tally);
    EXPECT_EQ(service<Tally>().count, 3);
    resetServices();
    EXPECT_EQ(service<Tally>().count, 0);
}

TEST_F(ServicesTest, DroppingOneServiceLeavesTheOthers) {
    service<Tally>().count = 3;
    service<Other>().count = 4;
    dropService<Tally>();
    EXPECT_EQ(service<Tally>().count, 0);
    EXPECT_EQ(service<Other>().count, 4);
}

TEST_F(ServicesTest, ObjectsGoFirstSoTheirTeardownStillReachesTheServicesAsTheyWere) {
    // No tally here holds -1, so 7 proves that OnDestroy ran, and ran while the old tally still
    // existed.
    int seen = -1;
    Object::create("Controller")->addComponent<ReadsTallyOnDestroy>()->seen = &seen;
    service<Tally>().count = 7;
    resetServices();
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(service<Tally>().count, 0);
}

TEST_F(ServicesTest, AServiceFirstUsedWhileAResetRunsIsMadeAndKeptTillTheNext) {
    service<UsesLateAsItGoes>();
    resetServices();
    EXPECT_EQ(service<Late>().count, 1);
    resetServices();
    // UsesLateAsItGoes was not made again, so the second reset drops Late with nothing to raise
    // the new count.
    EXPECT_EQ(service<Late>().count, 0);
}

TEST_F(ServicesTest, TheLiveComponentReadsEmptyAfterAReset) {
    Ref<Kept>& kept = live<Kept>();
    Object* host = Object::create("Kept");
    Object::DontDestroyOnLoad(host);
    kept = host->addComponent<Kept>();
    ASSERT_TRUE(kept);
    EXPECT_EQ(&live<Kept>(), &kept);
    resetServices();
    EXPECT_FALSE(live<Kept>());
}

TEST_F(ServicesTest, AResetStepPutsItsValueBack) {
    lastName = "second";
    resetServices();
    EXPECT_EQ(lastName, "first");
}

}  // namespace
