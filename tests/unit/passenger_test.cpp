// The passenger job of free roam: the offer 140 s after the city is enabled, only to a player on
// foot and only once; accepting with its fade; the carrier's pick-up and drop-off.
#include <gtest/gtest.h>

#include <string>

#include "city_fixture.h"
#include "world/UberPickDrop.h"

using namespace host;
using namespace vyk;
using vyktest::Child;

namespace {

// ---- the offer --------------------------------------------------------------------------------

struct OfferCase {
    const char* name;
    int mode;
    bool shooters;   // the on-foot rig is on
    bool character;  // the selected character is on
    // Whether the panel is expected to be showing 140.5 s after the start; of the table's rows,
    // just "Walking" has it true.
    bool offered;
};

class Offer : public vyktest::CityTest, public ::testing::WithParamInterface<OfferCase> {
  protected:
    // gtest constructs the fixture before it calls SetUp, so the mode is already chosen when the
    // set-up runs.
    Offer() { mode = GetParam().mode; }
};

TEST_P(Offer, ShowsAt140SecondsOnlyToAPlayerOnFootInFreeRoamAndNeverAgain) {
    const OfferCase& c = GetParam();
    // The seat at the moment of the offer (a driver has the rig off, a pilot the character).
    seats->shooters->SetActive(c.shooters);
    hero->SetActive(c.character);
    // The two runs bracket the 140 s mark by half a second each way: the panel is still off at
    // 139.5 s and is judged at 140.5 s.
    world().RunSeconds(139.5);
    EXPECT_FALSE(seats->UberPanel->activeSelf());
    world().RunSeconds(1);
    EXPECT_EQ(seats->UberPanel->activeSelf(), c.offered);
    // The log line depends on the mode alone: the "Driving" and "Flying" rows expect it too,
    // although no panel shows for them.
    EXPECT_EQ(LogHas("3"), c.mode == 3);
    // Once per enabling: walking later brings no second offer.
    seats->UberReject();
    // With both back on, nothing about the seat could hold an offer back, and 300 s is longer than
    // two more waits of 140 s.
    seats->shooters->SetActive(true);
    hero->SetActive(true);
    world().RunSeconds(300);
    EXPECT_FALSE(seats->UberPanel->activeSelf());
}

// The first three rows stay in mode 3 and vary the seat, the last three stay on foot and vary the
// mode, so each refused row fails one condition only.
INSTANTIATE_TEST_SUITE_P(Seats, Offer,
                         ::testing::Values(OfferCase{"Walking", 3, true, true, true},
                                           OfferCase{"Driving", 3, false, true, false},
                                           OfferCase{"Flying", 3, true, false, false},
                                           OfferCase{"Story", 1, true, true, false},
                                           OfferCase{"Hunt", 2, true, true, false},
                                           OfferCase{"Stunts", 4, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

using Passenger = vyktest::CityTest;

// The wait starts afresh with the second enabling: if the first 141 s still counted, the panel
// would already be on at the 139.5 s check.
TEST_F(Passenger, EnablingTheCityAgainOffersTheJobAgain140SecondsLater) {
    world().RunSeconds(141);
    seats->UberReject();
    seats->gameObject().SetActive(false);
    seats->gameObject().SetActive(true);
    world().RunSeconds(139.5);
    EXPECT_FALSE(seats->UberPanel->activeSelf());
    world().RunSeconds(1);
    EXPECT_TRUE(seats->UberPanel->activeSelf());
}

// ---- accepting and the carrier ---------------------------------------------------------------

class Job : public vyktest::CityTest {
  protected:
    void Build() override {
        carrier = Child(level, "Taxi");
        body = carrier->AddComponent<Rigidbody>();
        carrier->AddComponent<BoxCollider>();
        job = carrier->AddComponent<UberPickDrop>();
        // The job gets the very object that the seats use, so what it does to its customer can be
        // read through seats->uberpassanger.
        job->UberCustomer = seats->uberpassanger;
    }
    // Opens the panel by hand instead of waiting out the 140 s. The 3 s come first so that the
    // fade read afterwards belongs to the accepting.
    void Accept() {
        world().RunSeconds(3);  // the level's own opening fade is over
        seats->UberPanel->SetActive(true);
        seats->UberAccept();
    }
    // The stop must carry a BoxCollider, since the result is dereferenced unchecked. Tests pass it
    // straight to OnTriggerEnter, with no need to drive there.
    Collider& At(const Ref<GameObject>& stop) { return *stop->GetComponent<BoxCollider>(); }

    Ref<GameObject> carrier;
    Ref<Rigidbody> body;
    Ref<UberPickDrop> job;
};

// Counted from the accepting, the image is opaque at 0 and 0.25 s, the briefing is up at 0.35 s
// and the image is clear at 2.45 s.
TEST_F(Job, AcceptingPutsThePlayerAtTheStartShowsThePointsAndBriefsAfterAFade) {
    Accept();
    EXPECT_EQ(hero->transform().position(), Vector3(50, 0, 50));
    for (auto* on : {&seats->uberPickpoint, &seats->UberStartPoint, &seats->uberpassanger})
        EXPECT_TRUE((*on)->activeSelf()) << (*on)->name();
    EXPECT_FALSE(seats->UberEndPoint->activeSelf());
    EXPECT_FALSE(seats->UberPanel->activeSelf());
    EXPECT_FLOAT_EQ(fade->color.a, 1);
    world().RunSeconds(0.25);
    EXPECT_FLOAT_EQ(fade->color.a, 1);
    world().RunSeconds(0.1);
    EXPECT_TRUE(gm->msnPanel->activeSelf());
    EXPECT_EQ(gm->gameMsgs->text,
              "pick the passenger from pickup point and take to the destination point safely. ");
    world().RunSeconds(2.1);
    EXPECT_NEAR(fade->color.a, 0, 1e-3f);
}

TEST_F(Job, PickUpHoldsTheCarrierUnderTheFadeThenDropOffEndsTheJobWithNoPay) {
    Accept();
    // Set after the accepting, so that an unchanged 700 at the end covers both the pick-up and the
    // drop-off.
    SetCash(700);
    world().RunSeconds(3);
    job->OnTriggerEnter(At(seats->uberPickpoint));
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FLOAT_EQ(fade->color.a, 1);
    EXPECT_EQ(gm->gameMsgs->text, "Drop the Passenger near Ice-Cream Shop. ");
    EXPECT_FALSE(seats->uberPickpoint->activeSelf());
    EXPECT_FALSE(seats->uberPickpoint->GetComponent<MapItem>()->hasIcon());
    EXPECT_TRUE(seats->UberEndPoint->activeSelf());
    // Still held at 0.65 s and free at 0.75 s: the release must fall between the two.
    world().RunSeconds(0.65);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_TRUE(seats->uberpassanger->activeSelf());
    // Released as the image starts to clear, not when it is clear.
    world().RunSeconds(0.1);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FALSE(seats->uberpassanger->activeSelf());
    EXPECT_GT(fade->color.a, 0.5f);

    world().RunSeconds(3);
    job->OnTriggerEnter(At(seats->UberEndPoint));
    EXPECT_TRUE(body->isKinematic);
    EXPECT_EQ(gm->gameMsgs->text, "Mission Successful. ");
    EXPECT_FALSE(seats->UberEndPoint->activeSelf());
    EXPECT_FALSE(seats->UberEndPoint->GetComponent<MapItem>()->hasIcon());
    world().RunSeconds(0.75);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FALSE(seats->uberpassanger->activeSelf());
    EXPECT_EQ(Cash(), 700);
}

TEST_F(Job, OtherVolumesLeaveTheCarrierAlone) {
    Accept();
    world().RunSeconds(3);
    auto wall = Child(level, "Wall");
    wall->setTag("Untagged");
    job->OnTriggerEnter(*wall->AddComponent<BoxCollider>());
    EXPECT_FALSE(body->isKinematic);
    EXPECT_EQ(gm->gameMsgs->text,
              "pick the passenger from pickup point and take to the destination point safely. ");
    EXPECT_TRUE(seats->uberPickpoint->activeSelf());
}

// Unlike the tests above, this one moves the carrier and lets the physics step call the job's
// handler.
TEST_F(Job, DrivingThroughTheDropOffBeforeThePickUpDoesNothing) {
    Accept();
    world().RunSeconds(3);
    // Without gravity the carrier stays at the height it is put at while the frames run.
    body->useGravity = false;
    // Through the drop-off's place first, then the pick-up's, then the drop-off's again.
    for (Vector3 at : {Vector3(90, 0, 50), Vector3(0, 0, 0), Vector3(60, 0, 50)}) {
        carrier->transform().setPosition(at);
        world().RunFrames(3);
    }
    EXPECT_EQ(gm->gameMsgs->text, "Drop the Passenger near Ice-Cream Shop. ");
    world().RunSeconds(1);
    // The second before this lets the pick-up's hold run out, and the stop at the origin takes the
    // carrier clear of both places before it enters the drop-off.
    carrier->transform().setPosition({0, 0, 0});
    world().RunFrames(3);
    carrier->transform().setPosition({90, 0, 50});
    world().RunFrames(3);
    EXPECT_EQ(gm->gameMsgs->text, "Mission Successful. ");
}

}  // namespace
