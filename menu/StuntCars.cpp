/*
 * Fills the shop texts for the car at the carousel's index and moves between the mode, car and
 * level panels. The purchase listener added at creation leads to BuyCharacters, and OnStart draws
 * the stats before it confirms the character.
 */
#include "menu/StuntCars.h"

#include "host/registry.h"

namespace vyk {

void StuntCars::OnCreated() {
    host::Ref<StuntCars> self(this);
    Listen(purchase, [self] { self->BuyCharacters(); });
}

void StuntCars::OnStart() {
    CarStats();
    ConfirmCharacter();
}

void StuntCars::CarStats() {
    if (!HasItem()) return;
    const Cars& car = stuntcar[size_t(index)];
    if (car.Playername) car.Playername->text = car.CarName;
    if (Pricetext) Pricetext->text = " " + std::to_string(car.price);
    if (speedtext) speedtext->text = " " + std::to_string(car.speed);
}

void StuntCars::ShowShortOfCash() {
    if (enoughcash) enoughcash->text = " " + std::to_string(ItemPrice(index));
}

void StuntCars::OnNext() {
    // The choice is stored before the level list appears and this object goes inactive.
    StoreSelection();
    host::SetActive(stuntlevel, true);
    gameObject().SetActive(false);
}

void StuntCars::Back() {
    host::SetActive(ModeSelection, true);
    gameObject().SetActive(false);
    host::SetActive(carpanel, false);
}

}  // namespace vyk

VYK_REGISTER_AS(StuntCars, vyk::StuntCars, "StuntCars") {
    // DescribeCarousel registers the base shop's part; only this class's own fields follow.
    vyk::DescribeCarousel(type);
    VYK_FIELDS(type, stuntcar, speedtext, enoughcash, ModeSelection, carpanel, stuntlevel);
    VYK_HANDLERS(type, BuyCharacters, CarStats, OnNext, Back, OK);
}
